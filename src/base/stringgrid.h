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

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int colCount_;
    int fixedRows_ = 1;
    std::vector<std::vector<QString>> rows_;
};
