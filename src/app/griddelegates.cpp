/*
 * Paints the cells of two grids, both through paintCell, which fills the cell and draws its text.
 * The listing delegate uses it for header rows and leaves the rest to Qt's standard painting. The
 * comparison delegate uses it for every cell and takes colours and text offsets from
 * ComparisonPaint, turning that answer into palette or fixed colours.
 */
#include "griddelegates.h"

#include "audit/comparisonpaint.h"
#include "base/stringgrid.h"

#include <QPainter>

namespace {

bool isHeader(const QModelIndex& index)
{
    // Any other model, a proxy included, fails the cast and counts as having one header row.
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
    // Only the left and top edges move: in a cell starting at x = 100, a left of 2 puts the text
    // at 102. The clip to the full cell keeps long text off its neighbours, and restore() lifts it
    // again for the next cell.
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

namespace {

// The tested painting rule of the comparison grid, for one cell.
TCellPaint comparisonPaint(const QString& text, int column, bool header, bool selected)
{
    // The rule sees only row 0 for a header or 1 for a body cell, not the real row number.
    return ComparisonPaint::StringGrid2DrawCell(column, header ? 0 : 1, text, selected);
}

}

QColor TComparisonGridDelegate::CellBackground(const QString& text, int column, bool header, bool selected,
                                               const QPalette& palette)
{
    const TCellPaint p = comparisonPaint(text, column, header, selected);
    switch (p.background) {
    case TCellPaint::Background::Colour: return QColor(p.colour.r, p.colour.g, p.colour.b);
    case TCellPaint::Background::Selection: return palette.color(QPalette::Highlight);
    case TCellPaint::Background::Own: break;
    }
    // Own means that the rule sets no colour, so the grid's normal background is used.
    return palette.color(QPalette::Base);
}

QColor TComparisonGridDelegate::CellTextColor(const QString& text, bool header, bool selected,
                                              const QPalette& palette)
{
    const TCellPaint p = comparisonPaint(text, 0, header, selected);
    // White takes precedence over the palette's highlighted text colour, even in a selected cell.
    if (p.whiteText) return Qt::white;
    if (p.background == TCellPaint::Background::Selection) return palette.color(QPalette::HighlightedText);
    return palette.color(QPalette::Text);
}

void TComparisonGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QString text = index.data().toString();
    const bool header = isHeader(index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const TCellPaint p = comparisonPaint(text, index.column(), header, selected);
    paintCell(painter, option, CellBackground(text, index.column(), header, selected, option.palette),
              CellTextColor(text, header, selected, option.palette), text, p.textLeft, p.textTop);
}
