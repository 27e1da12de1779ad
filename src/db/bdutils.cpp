/*
 * Runs stored procedures with positional values and keeps small in-memory tables. A table's
 * columns are declared first, then rows are appended and checked against them, and cells are read
 * by row number and column name. Failures are raised as VerixaError, carrying the database's text
 * for procedures.
 */
#include "bdutils.h"

#include "base/verixaerror.h"

#include <QSqlDriver>
#include <QSqlError>

// Builds one placeholder per value and binds by position. With name P and two values, a QIBASE
// driver gets "EXECUTE PROCEDURE P(?, ?)" and others "CALL P(?, ?)"; without values the
// parentheses are left out as well.
void TBDStoredProcedure::ExecProc()
{
    QStringList marks;
    for (qsizetype i = 0; i < Params.size(); ++i) marks << QStringLiteral("?");
    const QString args = marks.isEmpty() ? QString() : "(" + marks.join(", ") + ")";
    // Firebird calls procedures with EXECUTE PROCEDURE; the other SQL engines with CALL.
    const bool firebird = db_.driverName().startsWith(QLatin1String("QIBASE"));
    const QString statement =
        (firebird ? QStringLiteral("EXECUTE PROCEDURE ") : QStringLiteral("CALL ")) + StoredProcName +
        args;
    QSqlQuery query(db_);
    if (!query.prepare(statement)) throw VerixaError(query.lastError().text().trimmed());
    for (qsizetype i = 0; i < Params.size(); ++i) query.bindValue(int(i), Params[i]);
    if (!query.exec()) throw VerixaError(query.lastError().text().trimmed());
}

// Declare the columns before the first Append, since rows already stored are not widened.
TDynamicClientDataSet& TDynamicClientDataSet::AddField(const QString& FieldName, TFieldType DataType,
                                                       int Size, bool Required)
{
    fieldDefs_.push_back({FieldName, DataType, Size, Required});
    return *this;
}

// Names are not checked for duplicates when declared; the first match wins here.
int TDynamicClientDataSet::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < fieldDefs_.size(); ++i)
        if (fieldDefs_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Both checks run before the row is stored, so a refused row leaves the table unchanged.
void TDynamicClientDataSet::Append(const QVariantList& values)
{
    // This must come first, as the loop below indexes the values by column. The number in the
    // message is the count of values received.
    if (values.size() != qsizetype(fieldDefs_.size()))
        throw VerixaError(QStringLiteral("List index out of bounds (%1)").arg(values.size()));
    for (size_t i = 0; i < fieldDefs_.size(); ++i)
        if (fieldDefs_[i].Required && values[qsizetype(i)].isNull())
            throw VerixaError(QStringLiteral("Field '%1' must have a value").arg(fieldDefs_[i].Name));
    rows_.push_back(values);
}

QVariant TDynamicClientDataSet::Value(int row, const QString& fieldName) const
{
    const int col = FieldIndex(fieldName);
    if (col < 0) throw VerixaError(QStringLiteral("Field '%1' not found").arg(fieldName));
    if (row < 0 || row >= RecordCount())
        throw VerixaError(QStringLiteral("List index out of bounds (%1)").arg(row));
    return rows_[size_t(row)][col];
}

std::unique_ptr<TDynamicClientDataSet> TBDUtils::CriarClientDataSet() const
{
    return std::make_unique<TDynamicClientDataSet>();
}
