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
    int RowCount() const { return rowCount_; }
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows) { fixedRows_ = rows; }
    void SetRowCount(int rows);
    // Adds `count` empty rows at the end. Inside a batch (see BeginUpdate)
    // views learn of rows added this way at the next flush, together with the
    // changed cells, so that a grid filled row by row costs them one insertion
    // per flush; outside a batch, and before any other change of the rows
    // (SetRowCount, SetCell past the last row, ClearRows), at once.
    void AddRows(int count);
    // Makes room for `rows` rows, so that growing up to them moves no text;
    // the grid does not change.
    void ReserveRows(int rows);

    const QString& Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetCell(int col, int row, QString&& text);
    // Every cell of the rows from `firstRow` on becomes empty.
    void ClearRows(int firstRow);

    // Between BeginUpdate and EndUpdate (nested in pairs) changed cells are
    // announced to views once, as one range, at the outer EndUpdate: filling
    // thousands of rows costs the views one update instead of one per cell.
    // Rows added or removed are announced at once, as always, except those
    // added by AddRows.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    // Announces the rows added and the cells changed so far and goes on
    // collecting.
    void FlushUpdate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString& at(int col, int row) { return cells_[std::size_t(row) * std::size_t(colCount_) + std::size_t(col)]; }
    template <typename Text> void setCell(int col, int row, Text&& text);
    // Announces the rows AddRows added and views do not know of yet.
    void announceRows();

    int colCount_;
    int rowCount_ = 0;   // rows of the grid
    int shownRows_ = 0;  // rows views know of: rowCount_ but for rows AddRows added in a batch
    int fixedRows_ = 1;
    // Row by row; the storage is kept when rows are removed, so that a grid
    // filled again after a reset does not allocate it anew.
    std::vector<QString> cells_;
    int updating_ = 0;
    // Range of cells changed while updating; none when dirtyTop_ < 0.
    int dirtyTop_ = -1, dirtyBottom_ = -1, dirtyLeft_ = 0, dirtyRight_ = 0;
};
