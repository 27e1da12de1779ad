#pragma once

#include <QAbstractTableModel>

class FbQuery;

// The terminal grid's model: the rows of the terminal query (TBTerminal) with
// its columns TERMINAL and ENDERECO. It follows the query (a new statement,
// close, reopen) and is read-only; the view's selected row is made the
// query's current row with SetCurrentRow, so that the audit reads the
// terminal the user chose.
class TTerminalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTerminalModel(FbQuery& query, QObject* parent = nullptr);

    static inline const char* const Columns[] = {"TERMINAL", "ENDERECO"};

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetCurrentRow(int row);

private:
    FbQuery& query_;
};
