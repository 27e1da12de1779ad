#pragma once

#include <QStyledItemDelegate>

// Cell painting of the two string grids (TStringGrid models shown in table
// views). Both paint the model's fixed rows as headers.

// The listing grid: every cell in the grid's default colours.
class TListingGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The comparison grid: a cell reading "<- DIF" red with white text; header
// cells silver; unselected cells money green in columns 0 to 7 and sky blue
// in columns 9 to 15; columns 8, 16 and 17 in the grid's own background; a
// selected cell in the selection colours.
class TComparisonGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The background a cell gets (without painting), for the window and its tests.
    static QColor CellBackground(const QString& text, int column, bool header, bool selected,
                                 const QPalette& palette);
    static QColor CellTextColor(const QString& text, bool header, bool selected, const QPalette& palette);
};
