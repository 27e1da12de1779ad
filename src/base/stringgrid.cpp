#include "stringgrid.h"

#include <algorithm>

TStringGrid::TStringGrid(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), colCount_(colCount),
      rows_(size_t(std::max(rowCount, 0)), std::vector<QString>(size_t(colCount)))
{
}

void TStringGrid::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    int old = RowCount();
    if (rows == old) return;
    if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        rows_.resize(size_t(rows), std::vector<QString>(size_t(colCount_)));
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, old - 1);
        rows_.resize(size_t(rows));
        endRemoveRows();
    }
}

const QString& TStringGrid::Cell(int col, int row) const
{
    static const QString empty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return empty;
    return rows_[size_t(row)][size_t(col)];
}

void TStringGrid::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || col < 0 || col >= colCount_) return;
    if (row >= RowCount()) SetRowCount(row + 1);
    QString& cell = rows_[size_t(row)][size_t(col)];
    if (cell == text) return;
    cell = text;
    if (updating_ > 0) {
        if (dirtyTop_ < 0) {
            dirtyTop_ = dirtyBottom_ = row;
            dirtyLeft_ = dirtyRight_ = col;
        } else {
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

void TStringGrid::FlushUpdate()
{
    if (dirtyTop_ < 0) return;
    // Rows removed since the change need no announcement of their cells.
    const int bottom = std::min(dirtyBottom_, RowCount() - 1);
    const int top = dirtyTop_;
    dirtyTop_ = -1;
    if (top <= bottom)
        emit dataChanged(index(top, dirtyLeft_), index(bottom, dirtyRight_), {Qt::DisplayRole});
}

void TStringGrid::EndUpdate()
{
    if (updating_ > 0 && --updating_ == 0) FlushUpdate();
}

void TStringGrid::ClearRows(int firstRow)
{
    firstRow = std::max(firstRow, 0);
    if (firstRow >= RowCount()) return;
    for (size_t r = size_t(firstRow); r < rows_.size(); ++r)
        for (QString& cell : rows_[r]) cell.clear();
    emit dataChanged(index(firstRow, 0), index(RowCount() - 1, colCount_ - 1), {Qt::DisplayRole});
}

int TStringGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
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
