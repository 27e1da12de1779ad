#pragma once

#include "bdutils.h"

#include <memory>
#include <vector>

// One transaction a caller announced; kept for callers that track their own.
struct TTransacao {
    int IDTransacao = 0;
    TBdUtTransIsolationLevel NivelIsolamento = TBdUtTransIsolationLevel::tilREADCOMMITTED;
};

// A list that owns its transaction records.
class TListaTransacoes {
public:
    int Count() const { return int(items_.size()); }
    void Add(std::unique_ptr<TTransacao> item) { items_.push_back(std::move(item)); }
    TTransacao& Items(int i) { return *items_.at(size_t(i)); }

private:
    std::vector<std::unique_ptr<TTransacao>> items_;
};

// How a statement's parameter declares its type. Qt's SQLite driver describes no
// parameter, so a type is declared only by writing the parameter as
// CAST(? AS type): a type name containing INT is an integer, one containing BLOB
// a blob, any other a declared type of another kind.
enum class TParamDeclaredType { None, Integer, Blob, Other };

struct TParamInfo {
    QString Name;  // "?" for an anonymous parameter, otherwise ":name", "@name", "$name" or "?NNN"
    TParamDeclaredType DeclaredType = TParamDeclaredType::None;
};

// The parameters of a statement in the order the database numbers them (a named
// parameter that occurs again is the same parameter); literals, quoted names and
// comments are skipped.
std::vector<TParamInfo> ParametrosDaInstrucao(const QString& statement);

// The utility layer on a Qt SQL connection (the kind the company registry uses).
class TBDUtilsDBExpress : public TBDUtils {
public:
    explicit TBDUtilsDBExpress(IMessages& messages);
    ~TBDUtilsDBExpress() override;

    std::unique_ptr<TBDQuery> CriarQuery(const QString& Query,
                                         const QVariantList& Parametros = {}) override;
    std::unique_ptr<TBDStoredProcedure> CriarStoredProcedure(
        const QString& NomeStoredProcedure, const QVariantList& Parametros = {}) override;
    int ExecutarSQL(const QString& Query, const QVariantList& Parametros,
                    bool lancarExcecao) override;
    using TBDUtils::ObterValorCampo;
    QString ObterValorCampo(const QString& ExprSQL, const QString& ValorDefault) override;
    int ObterValorCampo(const QString& ExprSQL, int ValorDefault) override;
    double ObterValorCampo(const QString& ExprSQL, double ValorDefault) override;
    bool ObterValorCampo(const QString& ExprSQL, bool ValorDefault) override;
    TDateTime ObterValorCampoData(const QString& ExprSQL, TDateTime ValorDefault) override;
    int ObterValorGenerator(const QString& NomeGenerator, int Incremento) override;
    void IniciarTransacao(int IDTransacao, TBdUtTransIsolationLevel NivelIsolamento) override;
    void ConfirmarTransacao(int IDTransacao) override;
    void CancelarTransacao(int IDTransacao) override;
    bool EmTransacao(int IDTransacao) override;

    // The statement ObterValorGenerator runs.
    static QString GeneratorStatement(const QString& NomeGenerator, int Incremento);

    TListaTransacoes& ListaTransacoesAtivas() { return *listaTransacoesAtivas_; }

private:
    // The connection as a Qt SQL connection; throws "Invalid class typecast" for any other.
    QSqlDatabase SqlConnection() const;
    // First column of the first row of ExprSQL: null when there is no row; throws on error.
    QVariant FirstValue(const QString& ExprSQL);
    void ShowError(const QString& message);

    std::unique_ptr<TListaTransacoes> listaTransacoesAtivas_;
};
