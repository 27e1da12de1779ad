/*
 * Presents the query's rows directly, keeping no copy: each cell is read from the query when a
 * view asks for it. The query's change signal resets the model, which makes views ask again for
 * everything.
 */
#include "terminalmodel.h"

#include "db/fbquery.h"

TTerminalModel::TTerminalModel(FbQuery& query, QObject* parent) : QAbstractTableModel(parent), query_(query)
{
    connect(&query_, &FbQuery::DataChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int TTerminalModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() || !query_.Active() ? 0 : query_.RecordCount();
}

int TTerminalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(Columns));
}

QVariant TTerminalModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !query_.Active()) return {};
    // Found by name, so the order of the statement's columns does not matter; a missing column
    // shows blank.
    int column = query_.FieldIndex(QString::fromLatin1(Columns[index.column()]));
    if (column < 0 || index.row() >= query_.RecordCount()) return {};
    return query_.Value(index.row(), column).AsString();
}

QVariant TTerminalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return QString::fromLatin1(Columns[section]);
}

void TTerminalModel::SetCurrentRow(int row)
{
    // A view without a selection may pass -1, which leaves the current row unchanged.
    if (query_.Active() && row >= 0 && row < query_.RecordCount()) query_.SetCurrentRow(row);
}
