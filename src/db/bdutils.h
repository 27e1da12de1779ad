#pragma once

#include "base/tdatetime.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class IMessages;

// Kinds of utility implementation the factory can build.
enum class TBDUtilsType { bdutDBExpress, bdutIBX };

// Isolation levels callers may name; the implementations accept and ignore them.
enum class TBdUtTransIsolationLevel { tilREADCOMMITTED, tilREPEATABLEREAD, tilDIRTYREAD, tilCUSTOM };

// Column types of an in-memory data set.
enum class TFieldType { ftUnknown, ftString, ftInteger, ftLargeint, ftFloat, ftCurrency, ftBoolean,
                        ftDate, ftTime, ftDateTime, ftMemo, ftBlob };

// A query made by the utility layer. It belongs to whoever asked for it.
// Tag marks queries the layer built itself.
class TBDQuery : public QSqlQuery {
public:
    explicit TBDQuery(const QSqlDatabase& db) : QSqlQuery(db) {}
    int Tag = 0;
    QString SQL;  // the statement text as handed in
};

// A stored-procedure call with its positional values, not yet run. It belongs
// to whoever asked for it.
class TBDStoredProcedure {
public:
    explicit TBDStoredProcedure(const QSqlDatabase& db) : db_(db) {}
    QString StoredProcName;
    QVariantList Params;
    // Runs the procedure; throws VerixaError with the database's message.
    void ExecProc();

private:
    QSqlDatabase db_;
};

// An in-memory table whose columns are declared at run time.
class TDynamicClientDataSet {
public:
    struct TFieldDef {
        QString Name;
        TFieldType DataType = TFieldType::ftUnknown;
        int Size = 0;
        bool Required = false;
    };

    // Declares one more column; returns this data set so calls can be chained.
    TDynamicClientDataSet& AddField(const QString& FieldName, TFieldType DataType, int Size,
                                    bool Required);

    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // Index of the column of that name (compared without regard to case), -1 when none.
    int FieldIndex(const QString& name) const;

    // Rows: one value per declared column, in declaration order. Append throws
    // VerixaError when a required column is null or the count does not match.
    void Append(const QVariantList& values);
    int RecordCount() const { return int(rows_.size()); }
    QVariant Value(int row, const QString& fieldName) const;

private:
    std::vector<TFieldDef> fieldDefs_;
    std::vector<QVariantList> rows_;
};

// A small layer over one database connection: queries and stored-procedure
// calls with positional values, statements that report the rows they touched,
// single values of a first column, generator values and transaction brackets.
// Operations that show an error do so through the message service handed in.
class TBDUtils {
public:
    explicit TBDUtils(IMessages& messages) : messages_(messages) {}
    virtual ~TBDUtils() = default;
    TBDUtils(const TBDUtils&) = delete;
    TBDUtils& operator=(const TBDUtils&) = delete;

    // The connection the operations use; not owned.
    const QSqlDatabase& Conexao() const { return FConexao; }
    void SetConexao(const QSqlDatabase& conexao) { FConexao = conexao; }
    // The text of the last statement run by ExecutarSQL.
    const QString& SQLCommand() const { return FSQLCommand; }

    virtual std::unique_ptr<TBDQuery> CriarQuery(const QString& Query,
                                                 const QVariantList& Parametros = {}) = 0;
    virtual std::unique_ptr<TBDStoredProcedure> CriarStoredProcedure(
        const QString& NomeStoredProcedure, const QVariantList& Parametros = {}) = 0;
    virtual int ExecutarSQL(const QString& Query, const QVariantList& Parametros,
                            bool lancarExcecao) = 0;
    virtual QString ObterValorCampo(const QString& ExprSQL, const QString& ValorDefault) = 0;
    virtual int ObterValorCampo(const QString& ExprSQL, int ValorDefault) = 0;
    virtual double ObterValorCampo(const QString& ExprSQL, double ValorDefault) = 0;
    virtual bool ObterValorCampo(const QString& ExprSQL, bool ValorDefault) = 0;
    // A text literal is a text default, not a boolean one.
    QString ObterValorCampo(const QString& ExprSQL, const char* ValorDefault)
    {
        return ObterValorCampo(ExprSQL, QString::fromUtf8(ValorDefault));
    }
    virtual TDateTime ObterValorCampoData(const QString& ExprSQL, TDateTime ValorDefault) = 0;
    virtual int ObterValorGenerator(const QString& NomeGenerator, int Incremento) = 0;
    virtual void IniciarTransacao(int IDTransacao, TBdUtTransIsolationLevel NivelIsolamento) = 0;
    virtual void ConfirmarTransacao(int IDTransacao) = 0;
    virtual void CancelarTransacao(int IDTransacao) = 0;
    virtual bool EmTransacao(int IDTransacao) = 0;

    // A new empty in-memory data set, owned by the caller.
    std::unique_ptr<TDynamicClientDataSet> CriarClientDataSet() const;

protected:
    IMessages& messages_;
    QSqlDatabase FConexao;
    QString FSQLCommand;
};
