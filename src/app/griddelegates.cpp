#include "griddelegates.h"

#include "base/stringgrid.h"

#include <QPainter>

namespace {

bool isHeader(const QModelIndex& index)
{
    auto* grid = qobject_cast<const TStringGrid*>(index.model());
    int fixed = grid ? grid->FixedRows() : 1;
    return index.row() < fixed;
}

void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QColor& background,
               const QColor& textColor, const QString& text, int left, int top)
{
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(textColor);
    painter->setFont(option.font);
    QRect area = option.rect.adjusted(left, top, 0, 0);
    painter->setClipRect(option.rect);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

}

void TListingGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    if (!isHeader(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paintCell(painter, option, option.palette.color(QPalette::Button), option.palette.color(QPalette::ButtonText),
              index.data().toString(), 2, 2);
}

QColor TComparisonGridDelegate::CellBackground(const QString& text, int column, bool header, bool selected,
                                               const QPalette& palette)
{
    if (text == QStringLiteral("<- DIF")) return QColor(255, 0, 0);
    if (header) return QColor(192, 192, 192);
    if (selected) return palette.color(QPalette::Highlight);
    if (column >= 0 && column <= 7) return QColor(192, 220, 192);
    if (column >= 9 && column <= 15) return QColor(166, 202, 240);
    return palette.color(QPalette::Base);
}

QColor TComparisonGridDelegate::CellTextColor(const QString& text, bool header, bool selected,
                                              const QPalette& palette)
{
    if (text == QStringLiteral("<- DIF")) return Qt::white;
    if (!header && selected) return palette.color(QPalette::HighlightedText);
    return palette.color(QPalette::Text);
}

void TComparisonGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QString text = index.data().toString();
    const bool header = isHeader(index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool dif = text == QStringLiteral("<- DIF");
    paintCell(painter, option, CellBackground(text, index.column(), header, selected, option.palette),
              CellTextColor(text, header, selected, option.palette), text, dif ? 2 : 3, 2);
}
