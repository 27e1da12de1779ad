/*
 * Keeps a grid of texts in one flat vector, row after row, and serves it to Qt views as a table
 * model. Inside a batch, appended rows raise rowCount_ but not shownRows_, the count the views are
 * given, and changed cells widen one dirty rectangle. A flush announces the rows first and the
 * rectangle second, because index() gives no valid index for a row the views do not know yet.
 */
#include "stringgrid.h"

#include <algorithm>
#include <utility>

TStringGrid::TStringGrid(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), colCount_(std::max(colCount, 0)), rowCount_(std::max(rowCount, 0)),
      shownRows_(rowCount_), cells_(std::size_t(rowCount_) * std::size_t(colCount_))
{
}

void TStringGrid::announceRows()
{
    if (shownRows_ >= rowCount_) return;
    // Both bounds are inclusive: with 3 rows shown and 5 in the grid, rows 3 to 4 are announced.
    beginInsertRows({}, shownRows_, rowCount_ - 1);
    shownRows_ = rowCount_;
    endInsertRows();
}

void TStringGrid::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    // The calls below count from rowCount_, so views must first catch up with the rows a batch
    // added; otherwise they could be told to remove rows they never received.
    announceRows();
    const int old = rowCount_;
    if (rows == old) return;
    if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        cells_.resize(std::size_t(rows) * std::size_t(colCount_));
        rowCount_ = shownRows_ = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, old - 1);
        cells_.resize(std::size_t(rows) * std::size_t(colCount_));
        rowCount_ = shownRows_ = rows;
        endRemoveRows();
    }
}

void TStringGrid::AddRows(int count)
{
    if (count <= 0) return;
    if (updating_ == 0) {
        SetRowCount(rowCount_ + count);
        return;
    }
    // No signal is sent here: rowCount() still answers shownRows_, so the new rows stay hidden
    // until announceRows.
    cells_.resize(std::size_t(rowCount_ + count) * std::size_t(colCount_));
    rowCount_ += count;
}

void TStringGrid::ReserveRows(int rows)
{
    if (rows > 0) cells_.reserve(std::size_t(rows) * std::size_t(colCount_));
}

const QString& TStringGrid::Cell(int col, int row) const
{
    // Static, so the returned reference stays valid after the call.
    static const QString empty;
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return empty;
    return cells_[std::size_t(row) * std::size_t(colCount_) + std::size_t(col)];
}

template <typename Text> void TStringGrid::setCell(int col, int row, Text&& text)
{
    if (row < 0 || col < 0 || col >= colCount_) return;
    // Growth is announced at once, even in a batch, and stays when the text turns out to be equal
    // below.
    if (row >= rowCount_) SetRowCount(row + 1);
    QString& cell = at(col, row);
    if (cell == text) return;
    cell = std::forward<Text>(text);
    if (updating_ > 0) {
        if (dirtyTop_ < 0) {
            dirtyTop_ = dirtyBottom_ = row;
            dirtyLeft_ = dirtyRight_ = col;
        } else {
            // The range is the box around all changes: cells (1, 2) and (3, 5) as column and row
            // give columns 1 to 3 of rows 2 to 5, unchanged cells included.
            dirtyTop_ = std::min(dirtyTop_, row);
            dirtyBottom_ = std::max(dirtyBottom_, row);
            dirtyLeft_ = std::min(dirtyLeft_, col);
            dirtyRight_ = std::max(dirtyRight_, col);
        }
        return;
    }
    QModelIndex i = index(row, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void TStringGrid::SetCell(int col, int row, const QString& text)
{
    setCell(col, row, text);
}

void TStringGrid::SetCell(int col, int row, QString&& text)
{
    setCell(col, row, std::move(text));
}

void TStringGrid::FlushUpdate()
{
    announceRows();
    if (dirtyTop_ < 0) return;
    // Rows removed since the change need no announcement of their cells.
    const int bottom = std::min(dirtyBottom_, rowCount_ - 1);
    const int top = dirtyTop_;
    // Reset before the signal, so that a cell changed by a receiver during a batch starts a new
    // range instead of being forgotten.
    dirtyTop_ = -1;
    if (top <= bottom)
        emit dataChanged(index(top, dirtyLeft_), index(bottom, dirtyRight_), {Qt::DisplayRole});
}

void TStringGrid::EndUpdate()
{
    // An EndUpdate without its BeginUpdate does nothing, which keeps the depth from going
    // negative.
    if (updating_ > 0 && --updating_ == 0) FlushUpdate();
}

void TStringGrid::ClearRows(int firstRow)
{
    announceRows();
    firstRow = std::max(firstRow, 0);
    if (firstRow >= rowCount_) return;
    for (auto c = cells_.begin() + std::ptrdiff_t(firstRow) * colCount_; c != cells_.end(); ++c) c->clear();
    emit dataChanged(index(firstRow, 0), index(rowCount_ - 1, colCount_ - 1), {Qt::DisplayRole});
}

int TStringGrid::rowCount(const QModelIndex& parent) const
{
    // A cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : shownRows_;
}

int TStringGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount_;
}

QVariant TStringGrid::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Cell(index.column(), index.row());
}
