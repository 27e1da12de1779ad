#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

// A grid of texts addressed as Cells(col, row), with row 0 the header row
// (fixed rows are part of the grid, as in a spreadsheet). The view shows every
// row; FixedRows tells it which to paint as headers. Resizing keeps the texts
// of the rows and columns that remain.
class TStringGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    TStringGrid(int colCount, int rowCount, QObject* parent = nullptr);

    int ColCount() const { return colCount_; }
    int RowCount() const { return int(rows_.size()); }
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows) { fixedRows_ = rows; }
    void SetRowCount(int rows);

    const QString& Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Every cell of the rows from `firstRow` on becomes empty.
    void ClearRows(int firstRow);

    // Between BeginUpdate and EndUpdate (nested in pairs) changed cells are
    // announced to views once, as one range, at the outer EndUpdate: filling
    // thousands of rows costs the views one update instead of one per cell.
    // Rows added or removed are announced at once, as always.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    // Announces the cells changed so far and goes on collecting.
    void FlushUpdate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int colCount_;
    int fixedRows_ = 1;
    std::vector<std::vector<QString>> rows_;
    int updating_ = 0;
    // Range of cells changed while updating; none when dirtyTop_ < 0.
    int dirtyTop_ = -1, dirtyBottom_ = -1, dirtyLeft_ = 0, dirtyRight_ = 0;
};
