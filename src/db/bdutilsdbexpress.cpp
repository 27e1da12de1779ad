/*
 * Runs SQL through a Qt connection and turns database errors into VerixaError.
 * ParametrosDaInstrucao scans the statement text for parameters; CriarQuery and ExecutarSQL both
 * use its list to check the number of values, bind by position and fill missing values with null.
 * The typed value readers go through FirstValue, which calls CriarQuery, then convert the one
 * value; they show a VerixaError to the user and return an empty, zero or false result.
 * ExecutarSQL shows or rethrows as its caller asks, while CriarQuery and the transaction methods
 * throw.
 */
#include "bdutilsdbexpress.h"

#include "base/cp1252.h"
#include "base/uiservices.h"
#include "base/verixaerror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <cmath>
#include <limits>

namespace {

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

QString ErrorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

QString IndexError(qsizetype index) { return QStringLiteral("List index out of bounds (%1)").arg(index); }

// The type declared by CAST(<param> AS type) around the parameter that spans
// [start, end) of the statement.
TParamDeclaredType DeclaredTypeAt(const QString& sql, qsizetype start, qsizetype end)
{
    // Both patterns are anchored to the parameter, one ending right before it and the other
    // starting right after it, so only a CAST wrapped directly around it counts; CAST(? + 1 AS
    // INTEGER) declares nothing.
    static const QRegularExpression before(QStringLiteral("CAST\\s*\\(\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral("^\\s+AS\\s+([A-Za-z_][A-Za-z0-9_ ]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!before.match(sql.left(start)).hasMatch()) return TParamDeclaredType::None;
    const QRegularExpressionMatch m = after.match(sql.mid(end));
    if (!m.hasMatch()) return TParamDeclaredType::None;
    // The capture stops at the first character that is not a letter, digit, underscore or space,
    // so VARCHAR(20) is read as VARCHAR and gives Other, while bigint gives Integer.
    const QString type = m.captured(1).toUpper();
    if (type.contains(QLatin1String("INT"))) return TParamDeclaredType::Integer;
    if (type.contains(QLatin1String("BLOB"))) return TParamDeclaredType::Blob;
    return TParamDeclaredType::Other;
}

// A value turned into the bytes of a blob parameter: texts in the Windows code
// page the back-office data uses, byte strings as they are.
QVariant AsByteString(const QVariant& value)
{
    // Null stays null, so the column receives NULL and not an empty blob.
    if (value.isNull()) return value;
    if (value.metaType().id() == QMetaType::QByteArray) return value;
    return QVariant(EncodeCp1252(value.toString()));
}

// Parses as 64 bits first and then checks the int range, so 2147483648 is refused and not wrapped.
// Use result only when the function returns true, because it is written in both cases.
bool IsIntegerText(const QString& text, qint64& result)
{
    bool ok = false;
    result = text.toLongLong(&ok);
    return ok && result >= std::numeric_limits<int>::min() && result <= std::numeric_limits<int>::max();
}

bool IsNumeric(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Walks the text once; each branch moves i past a whole token, so a parameter mark inside a
// literal or comment is not taken for one. For "SELECT ':x', :a, ?, :a, ?" the result is :a, ?, ?:
// the literal is skipped, the second :a is already listed, and each bare ? is a new entry.
std::vector<TParamInfo> ParametrosDaInstrucao(const QString& sql)
{
    std::vector<TParamInfo> result;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipQuoted = [&](QChar close) {
        ++i;
        while (i < n) {
            if (sql[i] == close) {
                // In 'it''s ?' the doubled quote is stepped over as a pair, so the literal goes on
                // and its ? is not taken for a parameter.
                if (i + 1 < n && sql[i + 1] == close) { i += 2; continue; }  // doubled quote
                ++i;
                return;
            }
            ++i;
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            skipQuoted(c);
        } else if (c == QLatin1Char('[')) {
            skipQuoted(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest of the statement.
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('?') || ((c == QLatin1Char(':') || c == QLatin1Char('@') ||
                                             c == QLatin1Char('$')) &&
                                            i + 1 < n && IsNameChar(sql[i + 1]))) {
            // The mark stays part of the name, so :a and @a are two parameters; a ? takes only
            // digits after it.
            const qsizetype start = i++;
            if (c == QLatin1Char('?'))
                while (i < n && sql[i].isDigit()) ++i;
            else
                while (i < n && IsNameChar(sql[i])) ++i;
            const QString name = sql.mid(start, i - start);
            bool seen = false;
            if (name != QLatin1String("?"))
                for (const TParamInfo& p : result) seen = seen || p.Name == name;
            if (!seen) result.push_back({name, DeclaredTypeAt(sql, start, i)});
        } else {
            ++i;
        }
    }
    return result;
}

TBDUtilsDBExpress::TBDUtilsDBExpress(IMessages& messages)
    : TBDUtils(messages), listaTransacoesAtivas_(std::make_unique<TListaTransacoes>())
{
}

TBDUtilsDBExpress::~TBDUtilsDBExpress() = default;

QSqlDatabase TBDUtilsDBExpress::SqlConnection() const
{
    if (!FConexao.isValid()) throw VerixaError(QStringLiteral("Invalid class typecast"));
    return FConexao;
}

void TBDUtilsDBExpress::ShowError(const QString& message)
{
    messages_.ShowError(QStringLiteral("Erro"), message);
}

// Returns a prepared query with its values bound, owned by the caller. Only a statement that
// begins with SELECT, after blanks and whatever its case, is also run here; the caller must call
// exec for any other.
std::unique_ptr<TBDQuery> TBDUtilsDBExpress::CriarQuery(const QString& Query,
                                                        const QVariantList& Parametros)
{
    auto query = std::make_unique<TBDQuery>(SqlConnection());
    query->Tag = 999999;
    query->SQL = Query;
    const std::vector<TParamInfo> params = ParametrosDaInstrucao(Query);
    // Too many values are an error, too few are not: the parameters left over are bound to null
    // below. Three values for two parameters report index 2.
    if (Parametros.size() > qsizetype(params.size())) throw VerixaError(IndexError(params.size()));
    if (!query->prepare(Query)) throw VerixaError(ErrorText(query->lastError()));
    for (size_t i = 0; i < params.size(); ++i) {
        QVariant value = qsizetype(i) < Parametros.size() ? Parametros[qsizetype(i)] : QVariant();
        if (params[i].DeclaredType == TParamDeclaredType::Blob) value = AsByteString(value);
        query->bindValue(int(i), value);
    }
    if (Query.trimmed().toUpper().startsWith(QLatin1String("SELECT")) && !query->exec())
        throw VerixaError(ErrorText(query->lastError()));
    return query;
}

std::unique_ptr<TBDStoredProcedure> TBDUtilsDBExpress::CriarStoredProcedure(
    const QString& NomeStoredProcedure, const QVariantList& Parametros)
{
    auto procedure = std::make_unique<TBDStoredProcedure>(SqlConnection());
    procedure->StoredProcName = NomeStoredProcedure;
    procedure->Params = Parametros;
    return procedure;
}

// Returns the number of rows the database reports as affected. With lancarExcecao false an error
// is shown and 0 comes back, so the result alone does not tell a failure from a statement that
// changed nothing.
int TBDUtilsDBExpress::ExecutarSQL(const QString& Query, const QVariantList& Parametros,
                                   bool lancarExcecao)
{
    try {
        QSqlQuery query(SqlConnection());
        FSQLCommand = Query;
        const std::vector<TParamInfo> params = ParametrosDaInstrucao(Query);
        if (Parametros.size() > qsizetype(params.size())) throw VerixaError(IndexError(params.size()));
        if (!query.prepare(Query)) throw VerixaError(ErrorText(query.lastError()));
        for (size_t i = 0; i < params.size(); ++i) {
            QVariant value = qsizetype(i) < Parametros.size() ? Parametros[qsizetype(i)] : QVariant();
            qint64 number = 0;
            switch (params[i].DeclaredType) {
            case TParamDeclaredType::Blob:
                value = AsByteString(value);
                break;
            case TParamDeclaredType::Integer:
                if (!value.isNull()) {
                    if (!IsIntegerText(value.toString(), number))
                        throw VerixaError(
                            QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
                    value = QVariant(int(number));
                }
                break;
            case TParamDeclaredType::None:
                // Without a declared type, a value whose text is a whole number within int is
                // bound as a number: "42" becomes 42, while "3000000000" and "4.2" keep the type
                // they came with.
                if (!value.isNull() && IsIntegerText(value.toString(), number)) value = QVariant(int(number));
                break;
            case TParamDeclaredType::Other:
                break;
            }
            query.bindValue(int(i), value);
        }
        if (!query.exec()) throw VerixaError(ErrorText(query.lastError()));
        return query.numRowsAffected();
    } catch (const VerixaError& e) {
        // A bare throw keeps the dynamic type, so a caller can still tell errors derived from
        // VerixaError apart.
        if (lancarExcecao) throw;
        ShowError(e.Message());
        return 0;
    }
}

QVariant TBDUtilsDBExpress::FirstValue(const QString& ExprSQL)
{
    std::unique_ptr<TBDQuery> query = CriarQuery(ExprSQL, {});
    // A statement that was not opened has no columns to read.
    if (!query->isActive() || !query->isSelect()) throw VerixaError(IndexError(0));
    // No row gives the same null as a NULL in the column, so the readers below treat both alike.
    if (!query->first()) return QVariant();
    return query->value(0);
}

QString TBDUtilsDBExpress::ObterValorCampo(const QString& ExprSQL, const QString&)
{
    try {
        const QVariant v = FirstValue(ExprSQL);
        return v.isNull() ? QString() : v.toString();
    } catch (const VerixaError& e) {
        ShowError(e.Message());
        return QString();
    }
}

int TBDUtilsDBExpress::ObterValorCampo(const QString& ExprSQL, int)
{
    try {
        const QVariant v = FirstValue(ExprSQL);
        if (v.isNull()) return 0;
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the range is checked
            // before the cast because converting a larger double to int is undefined. This applies
            // to floating values only: the text '2.5' is refused further down.
            const double d = std::round(v.toDouble());
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                throw VerixaError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
            return int(d);
        }
        qint64 number = 0;
        if (!IsIntegerText(v.toString(), number))
            throw VerixaError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return int(number);
    } catch (const VerixaError& e) {
        ShowError(e.Message());
        return 0;
    }
}

double TBDUtilsDBExpress::ObterValorCampo(const QString& ExprSQL, double)
{
    try {
        const QVariant v = FirstValue(ExprSQL);
        if (v.isNull()) return 0.0;
        bool ok = false;
        // Texts are trimmed and read with a point as the decimal sign in any locale, so ' 1.5 '
        // gives 1.5 and '1,5' is an error.
        const double d = IsNumeric(v) ? v.toDouble(&ok) : v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw VerixaError(
                QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    } catch (const VerixaError& e) {
        ShowError(e.Message());
        return 0.0;
    }
}

bool TBDUtilsDBExpress::ObterValorCampo(const QString& ExprSQL, bool)
{
    try {
        const QVariant v = FirstValue(ExprSQL);
        if (v.isNull()) return false;
        if (IsNumeric(v)) return v.toDouble() != 0;
        // A text is true when it starts like True, Yes or Sim, or is a non-zero number.
        const QString text = v.toString().trimmed();
        // The number is tried before the first letter, so '0' is false and '2' true; the empty
        // check must come before text[0], which needs at least one character.
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok) return d != 0;
        return !text.isEmpty() && QStringLiteral("TtYySs").contains(text[0]);
    } catch (const VerixaError& e) {
        ShowError(e.Message());
        return false;
    }
}

TDateTime TBDUtilsDBExpress::ObterValorCampoData(const QString& ExprSQL, TDateTime)
{
    try {
        const QVariant v = FirstValue(ExprSQL);
        if (v.isNull()) return TDateTime{};
        switch (v.metaType().id()) {
        case QMetaType::QDateTime: return FromQDateTime(v.toDateTime());
        case QMetaType::QDate: return EncodeDateTime(v.toDate());
        default: break;
        }
        if (IsNumeric(v)) return TDateTime{v.toDouble()};
        // SQLite keeps dates as ISO texts.
        const QString text = v.toString().trimmed();
        // Each format is tried only when the ones before it failed; the last reads a bare date and
        // sets its time to 00:00. A text none of them accepts is shown as an error and gives a
        // default TDateTime.
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            throw VerixaError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return FromQDateTime(dt);
    } catch (const VerixaError& e) {
        ShowError(e.Message());
        return TDateTime{};
    }
}

// Firebird SQL: RDB$DATABASE holds exactly one row, so GEN_ID runs once. An Incremento of 1
// advances the generator and returns the new value, 0 reads it without a change.
QString TBDUtilsDBExpress::GeneratorStatement(const QString& NomeGenerator, int Incremento)
{
    return QStringLiteral("SELECT FIRST 1 CAST(GEN_ID(") + NomeGenerator + QStringLiteral(", ") +
           QString::number(Incremento) + QStringLiteral(") AS INTEGER) AS NOVASEQUENCIA ") +
           QStringLiteral("  FROM RDB$DATABASE");
}

// The literal 0 selects the int overload, which shows errors and returns 0, so 0 can mean that no
// value was obtained.
int TBDUtilsDBExpress::ObterValorGenerator(const QString& NomeGenerator, int Incremento)
{
    return ObterValorCampo(GeneratorStatement(NomeGenerator, Incremento), 0);
}

void TBDUtilsDBExpress::IniciarTransacao(int, TBdUtTransIsolationLevel)
{
    QSqlDatabase db = SqlConnection();
    if (!db.transaction()) throw VerixaError(ErrorText(db.lastError()));
}

void TBDUtilsDBExpress::ConfirmarTransacao(int)
{
    QSqlDatabase db = SqlConnection();
    if (!db.commit()) throw VerixaError(ErrorText(db.lastError()));
}

void TBDUtilsDBExpress::CancelarTransacao(int)
{
    QSqlDatabase db = SqlConnection();
    if (!db.rollback()) throw VerixaError(ErrorText(db.lastError()));
}

bool TBDUtilsDBExpress::EmTransacao(int)
{
    return true;
}
