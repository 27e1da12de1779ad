#pragma once

#include "fbvalue.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class FbConnection;
class FbTransaction;

// One statement at a time on a connection, run in a transaction.
//
// Use: Close(), replace the statement text (SetSql, or ClearSql and AddSql
// line by line), bind parameters, then Open() a statement that returns rows
// or ExecSQL() one that does not, and read columns of the current row by
// name:
//
//     q.Close();
//     q.SetSql("select status from conftela where sigla = :SIGLA");
//     q.ParamByName("SIGLA").SetString("IMPXML_CAD_P");
//     q.Open();
//     if (!q.Eof()) status = q.FieldByName("status").AsString();
//     q.Transaction().Commit();
//
// Parameters are named ":NAME" in the text (letters, digits, '_' and '$';
// names are case-insensitive; a name used twice is one parameter); they are
// passed to the server as positional parameters, never written into the
// text. A parameter left unbound is NULL. The server converts a bound value
// to the type the statement needs (a text "12.50" into a NUMERIC column); an
// empty text bound where the statement needs a number or a date is NULL.
// In an EXECUTE BLOCK the parameters are named in the block's input list
// ("execute block (doc varchar(18) = :DOC) returns (...) as ..."); a ":name"
// in its body is the block's own variable and is left as written.
//
// Open connects the connection and starts the transaction when needed, runs
// the statement and fetches the whole result into memory (the result sets of
// this program are at most a few tens of thousands of rows); the current row
// is the first. The statement is prepared once and reused for as long as the
// text stays the same (also across commits; a reconnect prepares it again).
// A changed text keeps the values of the parameters whose names it still
// has; the others start as NULL.
//
// Column values: CHAR columns come back without their trailing blanks (the
// back-office programs compare them as plain texts); VARCHAR values as
// stored. Texts are decoded from the connection character set WIN1252, which
// also reads databases in charset NONE that hold Windows-code-page bytes.
// NUMERIC/DECIMAL columns are exact Decimal values (more than four decimal
// places are rounded half away from zero to four). Reading a column when
// there is no current row (also after Close, which keeps the column names of
// the last result) gives NULL; an unknown column name raises VerixaError
// "Field 'NAME' not found". Text blobs read as texts, and a text bound to a
// blob parameter is written as a blob.
//
// The signals let a view follow the query: DataChanged after Open and Close,
// CurrentRowChanged when the current row moves.
class FbQuery : public QObject {
    Q_OBJECT
public:
    FbQuery(FbConnection& connection, FbTransaction& transaction, const QString& sql = QString());
    ~FbQuery() override;

    FbConnection& Database() const { return connection_; }
    FbTransaction& Transaction() const { return transaction_; }

    // Statement text.
    void SetSql(const QString& text);
    void ClearSql();
    void AddSql(const QString& line);
    // The lines joined with "\n".
    QString Sql() const;

    // Parameters. ParamByName raises VerixaError "Parameter 'NAME' not found"
    // for a name the text does not have. Bind with the setters of FbValue:
    //   q.ParamByName("N").SetInteger(5); .SetString(...); .SetDecimal(...);
    //   .SetDouble(...); .SetDate(...); .SetDateTime(...); .SetNull();
    // and read a bound value back the same way (AsString(), ...).
    FbValue& ParamByName(const QString& name);
    int ParamCount() const;
    QString ParamName(int index) const;

    void Open();
    // Runs a statement that returns no rows (insert, update, delete, DDL such
    // as "set generator"). A statement that returns one row through RETURNING
    // or EXECUTE PROCEDURE makes that row the current row.
    void ExecSQL();
    // Drops the result; nothing happens when not open.
    void Close();
    bool Active() const { return active_; }
    // Rows changed by the last ExecSQL, asked of the server on the first
    // call (a round trip most statements never need); 0 after an Open.
    int RowsAffected();

    // Navigation over the fetched rows.
    bool Eof() const { return current_ >= RecordCount(); }
    bool IsEmpty() const { return RecordCount() == 0; }
    bool HasRow() const { return !Eof(); }
    void First();
    void Next();
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // Index of the current row, 0-based; equals RecordCount() after the last.
    int CurrentRow() const { return current_; }
    void SetCurrentRow(int row);

    // Columns of the current row.
    const FbValue& FieldByName(const QString& name) const;
    // -1 when the result has no such column.
    int FieldIndex(const QString& name) const;
    int FieldCount() const { return static_cast<int>(fieldNames_.size()); }
    // The column's alias as the server gives it (upper case unless quoted).
    QString FieldName(int column) const { return fieldNames_.at(column); }
    const FbValue& Value(int row, int column) const { return rows_.at(row).at(column); }

    // How a statement's round trips to the server are waited for. Unset (the
    // default), they run on the calling thread. A window sets a waiter that
    // runs `work` on a thread of its own and keeps its event loop turning
    // until it ends (rethrowing what it threw), so that the user can cancel
    // a statement the server is slow to answer (FbConnection::CancelOperation).
    // Applies to every query of the process; pass an empty function to unset.
    using Waiter = std::function<void(const std::function<void()>& work)>;
    static void SetWaiter(Waiter waiter);
    // Runs `work` (a wait for the database, such as a statement run on
    // another thread) as a statement's round trips are run: through the
    // waiter when one is set and the caller is the application's thread, else
    // at once. Rethrows what `work` threw.
    static void Await(const std::function<void()>& work);

    // Client layer: the transaction ends, the query closes.
    void TransactionEnding();
    // The connection detaches: prepared statements become invalid.
    void ConnectionClosing();

signals:
    void DataChanged();
    void CurrentRowChanged(int row);

private:
    struct Statement;
    void Run(bool wantRows);
    void Prepare();
    void ParseParameters();

    FbConnection& connection_;
    FbTransaction& transaction_;
    QStringList lines_;
    // Parameters by position of first use; positions_ maps each "?" of the
    // translated text to its parameter.
    QStringList paramNames_;
    std::vector<FbValue> paramValues_;
    std::vector<int> positions_;
    QString translated_;
    bool parsed_ = false;
    std::unique_ptr<Statement> statement_;

    bool active_ = false;
    int rowsAffected_ = 0;  // -1: not yet asked of the server
    int current_ = 0;
    QStringList fieldNames_;
    std::vector<std::vector<FbValue>> rows_;
};
