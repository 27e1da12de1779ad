// The database utility layer on a real SQLite file.

#include "base/uiservices.h"
#include "base/verixaerror.h"
#include "db/bdutilsdbexpress.h"
#include "db/bdutilsfactory.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <cmath>
#include <vector>

namespace {

// Records every message box; questions are answered No.
class RecordingMessages : public IMessages {
public:
    // ShowMessage leaves the caption empty, while ShowError and Confirm keep theirs. The boxes
    // stay in the order shown, so a test can check which failure came first.
    struct Box { QString caption, text; };
    std::vector<Box> boxes;
    void ShowMessage(const QString& text) override { boxes.push_back({QString(), text}); }
    void ShowError(const QString& caption, const QString& text) override { boxes.push_back({caption, text}); }
    bool Confirm(const QString& caption, const QString& text) override
    {
        boxes.push_back({caption, text});
        return false;
    }
};

// Gives each test its own SQLite file, connection and message recorder. Tests act through utils_
// and check the stored result through Value, which goes straight to the connection.
class BDUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Qt keeps connections in one table for the whole process, and adding a name twice
        // replaces the earlier connection, hence a fresh name for each test.
        name_ = QUuid::createUuid().toString();
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(dir_.filePath(QStringLiteral("bdutils.db")));
        ASSERT_TRUE(db_.open());
        Run("create table raw (v)");  // no declared type: keeps the bound value's type
        Run("create table t (id integer primary key, nome text, valor real, quando text, ativo integer)");
        // Row 1 is complete, row 2 is NULL in every column but id, and row 3 has a date without a
        // time and ativo 0. The expected values of the tests below rest on these three rows.
        Run("insert into t values (1, 'UM', 1.5, '2023-06-01 10:30:00', 1)");
        Run("insert into t values (2, NULL, NULL, NULL, NULL)");
        Run("insert into t values (3, 'TRES', 3.25, '2023-06-03', 0)");
        utils_ = TBDUtilsFactory::BuildBDUtils(TBDUtilsType::bdutDBExpress, messages_);
        utils_->SetConexao(db_);
    }
    void TearDown() override
    {
        // Order matters: utils_ was given the connection, so it goes first, and db_ must be
        // emptied before removeDatabase, which expects that nothing still uses the connection.
        utils_.reset();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // ASSERT_TRUE needs a function returning void. On failure it leaves only Run: the calling test
    // is marked failed but goes on.
    void Run(const char* sql)
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    QVariant Value(const QString& sql)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    QTemporaryDir dir_;
    QString name_;
    QSqlDatabase db_;
    RecordingMessages messages_;
    std::unique_ptr<TBDUtils> utils_;
};

TEST(BDUtilsFactoryTest, BuildsByKind)
{
    RecordingMessages messages;
    auto dbx = TBDUtilsFactory::BuildBDUtils(TBDUtilsType::bdutDBExpress, messages);
    ASSERT_NE(dbx, nullptr);
    auto* impl = dynamic_cast<TBDUtilsDBExpress*>(dbx.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->ListaTransacoesAtivas().Count(), 0);
    EXPECT_TRUE(dbx->EmTransacao(7));  // no transaction started
    // A number outside the kinds tested here gives a null pointer, whereas bdutIBX, tried next,
    // raises an error.
    EXPECT_EQ(TBDUtilsFactory::BuildBDUtils(static_cast<TBDUtilsType>(5), messages), nullptr);
    try {
        TBDUtilsFactory::BuildBDUtils(TBDUtilsType::bdutIBX, messages);
        FAIL() << "IBX built";
    } catch (const VerixaError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Estrutura ainda não foi desenvolvida para IBX"));
    }
}

TEST(BDUtilsParamsTest, FindsParametersInOrderWithDeclaredTypes)
{
    using T = TParamDeclaredType;
    // One entry is expected for each position to bind: ":a" used twice gives a single entry, but
    // every "?" gives its own. Marks inside quotes, brackets, backticks and comments do not count,
    // so the third case yields only its last "?". In the last case the doubled quote keeps the
    // string open, which hides the first mark.
    struct Case {
        const char* sql;
        std::vector<TParamInfo> expected;
    } cases[] = {
        {"select 1", {}},
        {"select ?, :nome, @x, $y, ?7", {{"?", T::None}, {":nome", T::None}, {"@x", T::None},
                                         {"$y", T::None}, {"?7", T::None}}},
        {"select ':a', \"?\", [x?], `?` -- ?\n /* :b */ , ?", {{"?", T::None}}},
        {"update t set a = :a, b = :a, c = ?", {{":a", T::None}, {"?", T::None}}},
        {"insert into t values (CAST(? AS INTEGER), cast( :b  as blob), CAST(? AS VARCHAR(10)), ?)",
         {{"?", T::Integer}, {":b", T::Blob}, {"?", T::Other}, {"?", T::None}}},
        {"select 'it''s ?', ?", {{"?", T::None}}},
    };
    for (const Case& c : cases) {
        // The declared type comes from a CAST directly around the parameter, in upper or lower
        // case: INTEGER and BLOB have values of their own, VARCHAR(10) becomes Other, and a
        // parameter without a CAST is None.
        const auto got = ParametrosDaInstrucao(QString::fromUtf8(c.sql));
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.sql;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Name, c.expected[i].Name) << c.sql;
            EXPECT_EQ(got[i].DeclaredType, c.expected[i].DeclaredType) << c.sql << " #" << i;
        }
    }
}

TEST_F(BDUtilsTest, CriarQueryOpensOnlySelectStatements)
{
    // Only a statement whose first word is select is opened, whatever its case and leading spaces.
    // A query that begins with "with" stays unopened although it would return rows.
    struct Case {
        const char* sql;
        bool opened;
    } cases[] = {
        {"  select nome from t where id = 1", true},
        {"SELECT nome FROM t WHERE id = 1  ", true},
        {"update t set nome = 'X' where id = 1", false},
        {"with a as (select 1) select * from a", false},
    };
    for (const Case& c : cases) {
        auto q = utils_->CriarQuery(QString::fromUtf8(c.sql));
        EXPECT_EQ(q->Tag, 999999);
        EXPECT_EQ(q->isActive(), c.opened) << c.sql;
    }
    // The update was prepared, not run.
    EXPECT_EQ(Value("select nome from t where id = 1").toString(), "UM");
    EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(BDUtilsTest, CriarQueryBindsByPositionAndBlobsAsBytes)
{
    // Values go by position, and the parameter's name plays no part: 3 goes to :qualquer and finds
    // TRES, 1.5 goes to the "?" and finds UM.
    auto q = utils_->CriarQuery("select nome from t where id = :qualquer or valor = ?", {3, 1.5});
    std::vector<QString> names;
    while (q->next()) names.push_back(q->value(0).toString());
    EXPECT_EQ(names, (std::vector<QString>{"UM", "TRES"}));

    // A blob parameter gets the text as bytes of the Windows code page; the
    // caller runs the prepared insert.
    auto ins = utils_->CriarQuery("insert into raw (v) values (CAST(? AS BLOB))",
                                  {QString::fromUtf8("Olá")});
    ASSERT_TRUE(ins->exec());
    EXPECT_EQ(Value("select typeof(v) from raw").toString(), "blob");
    // 4F is O, 6C is l and E1 is á in one byte; as UTF-8 the last letter would take two bytes,
    // C3A1.
    EXPECT_EQ(Value("select hex(v) from raw").toString(), "4F6CE1");
    // An untyped parameter gets the value unchanged, even a text of digits.
    auto ins2 = utils_->CriarQuery("insert into raw (v) values (?)", {QString("42")});
    ASSERT_TRUE(ins2->exec());
    // Row 1 still holds the blob inserted above, so the second insert is picked by its rowid.
    EXPECT_EQ(Value("select typeof(v) from raw where rowid = 2").toString(), "text");
}

TEST_F(BDUtilsTest, ExecutarSqlBindsByDeclaredType)
{
    // Without a CAST, a text that is a whole number is stored as an integer, while "42A" and "4.5"
    // stay text. With CAST AS INTEGER the text must convert, so "42A" is an error and no row is
    // written.
    struct Case {
        const char* sql;
        QVariant value;
        const char* storedType;  // nullptr: the statement fails
        const char* error;
    } cases[] = {
        {"insert into raw (v) values (?)", QVariant(42), "integer", nullptr},
        {"insert into raw (v) values (?)", QVariant(QString("42")), "integer", nullptr},
        {"insert into raw (v) values (?)", QVariant(QString("42A")), "text", nullptr},
        {"insert into raw (v) values (?)", QVariant(QString("4.5")), "text", nullptr},
        {"insert into raw (v) values (?)", QVariant(), "null", nullptr},
        {"insert into raw (v) values (CAST(? AS INTEGER))", QVariant(QString("42")), "integer", nullptr},
        {"insert into raw (v) values (CAST(? AS INTEGER))", QVariant(QString("42A")), nullptr,
         "'42A' is not a valid integer value"},
        {"insert into raw (v) values (CAST(? AS BLOB))", QVariant(QString("42")), "blob", nullptr},
        {"insert into raw (v) values (CAST(? AS TEXT))", QVariant(QString("42")), "text", nullptr},
    };
    for (const Case& c : cases) {
        // Emptying the table leaves at most the row of this case, so the typeof and count queries
        // below need no condition.
        Run("delete from raw");
        messages_.boxes.clear();
        // The last argument, false, asks for an error box and a result of 0 in place of an
        // exception.
        const int rows = utils_->ExecutarSQL(QString::fromUtf8(c.sql), {c.value}, false);
        // The command text is kept even when the statement fails.
        EXPECT_EQ(utils_->SQLCommand(), QString::fromUtf8(c.sql));
        if (c.storedType) {
            EXPECT_EQ(rows, 1) << c.sql;
            EXPECT_TRUE(messages_.boxes.empty()) << c.sql;
            EXPECT_EQ(Value("select typeof(v) from raw").toString(), c.storedType) << c.sql;
        } else {
            EXPECT_EQ(rows, 0);
            ASSERT_EQ(messages_.boxes.size(), 1u) << c.sql;
            EXPECT_EQ(messages_.boxes[0].caption, "Erro");
            EXPECT_EQ(messages_.boxes[0].text, c.error);
            EXPECT_EQ(Value("select count(*) from raw").toInt(), 0);
        }
    }
}

TEST_F(BDUtilsTest, ExecutarSqlCountsRowsAndReportsErrorsAsAsked)
{
    // All three rows have id 1 or more, so 3 rows are counted, and 3 times 5 gives the sum of 15.
    EXPECT_EQ(utils_->ExecutarSQL("update t set ativo = ? where id >= ?", {5, 1}, true), 3);
    EXPECT_EQ(Value("select sum(ativo) from t").toInt(), 15);
    EXPECT_TRUE(messages_.boxes.empty());

    // In the second case two values meet one parameter: value 0 has its place, value 1 has none,
    // and the message names that index.
    struct Case {
        const char* sql;
        QVariantList values;
        const char* error;
    } cases[] = {
        {"delete from nada", {}, "no such table: nada"},
        {"update t set ativo = ?", {1, 2}, "List index out of bounds (1)"},
    };
    for (const Case& c : cases) {
        messages_.boxes.clear();
        EXPECT_EQ(utils_->ExecutarSQL(c.sql, c.values, false), 0);
        ASSERT_EQ(messages_.boxes.size(), 1u);
        EXPECT_EQ(messages_.boxes[0].caption, "Erro");
        EXPECT_EQ(messages_.boxes[0].text, c.error);

        messages_.boxes.clear();
        // The same failure with true raises the error and shows no box, so it is reported once, by
        // one way or the other.
        try {
            utils_->ExecutarSQL(c.sql, c.values, true);
            ADD_FAILURE() << c.sql << " did not raise";
        } catch (const VerixaError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        EXPECT_TRUE(messages_.boxes.empty());
    }
    EXPECT_EQ(Value("select sum(ativo) from t").toInt(), 15);  // the refused update changed nothing
}

TEST_F(BDUtilsTest, ObterValorCampoReadsTheFirstColumnOrGivesZeroValues)
{
    // No rows and NULL give the zero value silently; a failure gives the zero
    // value after an "Erro" box. The defaults are never returned.
    struct Case {
        // Each statement is read four times, as text, integer, real and boolean. UM is good text
        // and a false boolean but neither number, which makes two boxes; a missing table fails all
        // four reads and makes four.
        const char* sql;
        QString text;
        // The fraction is dropped in the integer read: 3.25 gives 3.
        int integer;
        double real;
        // Numbers other than zero and the text T read as true; 0, UM and an empty result read as
        // false.
        bool boolean;
        size_t boxes;  // over the four reads
        const char* firstError;
    } cases[] = {
        {"select id, nome from t where id = 3", "3", 3, 3, true, 0, nullptr},
        {"select valor from t where id = 3", "3.25", 3, 3.25, true, 0, nullptr},
        {"select ativo from t where id = 3", "0", 0, 0, false, 0, nullptr},
        {"select nome from t where id = 2", "", 0, 0, false, 0, nullptr},
        {"select nome from t where id = 99", "", 0, 0, false, 0, nullptr},
        {"select nome from t where id = 1", "UM", 0, 0, false, 2, "'UM' is not a valid integer value"},
        {"select 'T'", "T", 0, 0, true, 2, "'T' is not a valid integer value"},
        {"select nome from nada", "", 0, 0, false, 4, "no such table: nada"},
        {"update t set nome = nome", "", 0, 0, false, 4, "List index out of bounds (0)"},
    };
    for (const Case& c : cases) {
        messages_.boxes.clear();
        // The type of the default picks the kind of value read. Each default differs from the
        // expected result wherever zero values are due, so a default returned by mistake would
        // show.
        EXPECT_EQ(utils_->ObterValorCampo(c.sql, "padrão"), c.text) << c.sql;
        EXPECT_EQ(utils_->ObterValorCampo(c.sql, 77), c.integer) << c.sql;
        EXPECT_EQ(utils_->ObterValorCampo(c.sql, 7.7), c.real) << c.sql;
        EXPECT_EQ(utils_->ObterValorCampo(c.sql, true), c.boolean) << c.sql;
        ASSERT_EQ(messages_.boxes.size(), c.boxes) << c.sql;
        for (const auto& box : messages_.boxes) EXPECT_EQ(box.caption, "Erro");
        // The first box belongs to the first read that fails. For UM that is the integer read,
        // since the text read before it succeeds.
        if (c.firstError) EXPECT_EQ(messages_.boxes[0].text, c.firstError) << c.sql;
    }
    EXPECT_EQ(Value("select count(*) from t where nome is not null").toInt(), 2);
}

TEST_F(BDUtilsTest, ObterValorCampoDataReadsDates)
{
    // A date other than zero, so that the TDateTime{} results below prove the default was not
    // returned.
    const TDateTime defaultDate{45000};
    const TDateTime withTime = utils_->ObterValorCampoData("select quando from t where id = 1", defaultDate);
    EXPECT_EQ(ToQDateTime(withTime), QDateTime(QDate(2023, 6, 1), QTime(10, 30)));
    const TDateTime dayOnly = utils_->ObterValorCampoData("select quando from t where id = 3", defaultDate);
    EXPECT_EQ(ToQDate(dayOnly), QDate(2023, 6, 3));
    // NULL gives the zero date without a box, unlike the text UM further down, which cannot be a
    // date and gives the zero date with one.
    EXPECT_EQ(utils_->ObterValorCampoData("select quando from t where id = 2", defaultDate), TDateTime{});
    EXPECT_TRUE(messages_.boxes.empty());
    EXPECT_EQ(utils_->ObterValorCampoData("select nome from t where id = 1", defaultDate), TDateTime{});
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].text, "'UM' is not a valid date and time");
}

TEST_F(BDUtilsTest, GeneratorStatementAndItsFailureOnSqlite)
{
    // GEN_ID advances a Firebird generator by its second argument and returns the new value, so 1
    // takes the next number. RDB$DATABASE is a system table with a single row, which makes the
    // select return one value.
    EXPECT_EQ(TBDUtilsDBExpress::GeneratorStatement("lancnf1_nlanc_gen", 1),
              "SELECT FIRST 1 CAST(GEN_ID(lancnf1_nlanc_gen, 1) AS INTEGER) AS NOVASEQUENCIA "
              "  FROM RDB$DATABASE");
    // SQLite has no generators: the "Erro" box and 0.
    EXPECT_EQ(utils_->ObterValorGenerator("lancnf1_nlanc_gen", 0), 0);
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].caption, "Erro");
    // Only the presence of a text is checked, because its wording comes from the database.
    EXPECT_FALSE(messages_.boxes[0].text.isEmpty());
}

TEST_F(BDUtilsTest, TransactionsCommitAndRollBack)
{
    // ExecutarSQL takes no transaction number: the insert falls within the transaction open on the
    // connection, and cancelling it leaves the table empty.
    utils_->IniciarTransacao(1, TBdUtTransIsolationLevel::tilREPEATABLEREAD);
    utils_->ExecutarSQL("insert into raw (v) values (?)", {1}, true);
    utils_->CancelarTransacao(1);
    EXPECT_EQ(Value("select count(*) from raw").toInt(), 0);

    utils_->IniciarTransacao(2, TBdUtTransIsolationLevel::tilREADCOMMITTED);
    utils_->ExecutarSQL("insert into raw (v) values (?)", {2}, true);
    utils_->ConfirmarTransacao(2);
    // Seen from a connection of its own.
    {
        // A second connection sees only committed rows, so reading 2 here proves the commit. The
        // block ends the life of the query and the connection object before removeDatabase is
        // called.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name_ + "-other");
        other.setDatabaseName(db_.databaseName());
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("select v from raw") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(name_ + "-other");

    // Committing with no transaction open is the database's error.
    EXPECT_THROW(utils_->ConfirmarTransacao(3), VerixaError);
}

TEST_F(BDUtilsTest, ConnectionOfAnotherKindIsAnInvalidTypecast)
{
    // A default-constructed QSqlDatabase has no driver and stands for a connection of the wrong
    // kind. db_ itself stays open for TearDown.
    utils_->SetConexao(QSqlDatabase());
    const QString cast = "Invalid class typecast";
    // The plus sign turns each lambda into a plain function pointer; lambdas have distinct types
    // and could not otherwise share one list.
    for (auto raise : {+[](TBDUtils& u) { u.CriarQuery("select 1"); },
                       +[](TBDUtils& u) { u.CriarStoredProcedure("P"); },
                       +[](TBDUtils& u) { u.IniciarTransacao(0, TBdUtTransIsolationLevel::tilCUSTOM); }}) {
        try {
            raise(*utils_);
            ADD_FAILURE() << "no error";
        } catch (const VerixaError& e) {
            EXPECT_EQ(e.Message(), cast);
        }
    }
    EXPECT_TRUE(messages_.boxes.empty());
    // These two calls report the same failure with a box and return 0, where the three above raise
    // it.
    EXPECT_EQ(utils_->ExecutarSQL("delete from t", {}, false), 0);
    EXPECT_EQ(utils_->ObterValorCampo("select 1", 5), 0);
    ASSERT_EQ(messages_.boxes.size(), 2u);
    EXPECT_EQ(messages_.boxes[0].text, cast);
    EXPECT_EQ(messages_.boxes[1].text, cast);
}

TEST_F(BDUtilsTest, StoredProcedureIsBuiltNotRun)
{
    auto proc = utils_->CriarStoredProcedure("ATUALIZA_SALDO", {1, QString("x")});
    EXPECT_EQ(proc->StoredProcName, "ATUALIZA_SALDO");
    // The values keep their order and their types, an integer and a text.
    EXPECT_EQ(proc->Params, (QVariantList{1, QString("x")}));
    EXPECT_TRUE(messages_.boxes.empty());
    // SQLite has no stored procedures: running it is the database's error.
    EXPECT_THROW(proc->ExecProc(), VerixaError);
}

TEST_F(BDUtilsTest, DynamicClientDataSetDeclaresColumnsAtRunTime)
{
    auto ds = utils_->CriarClientDataSet();
    // AddField takes the name, type, size and whether a value is required, and returns the same
    // data set, so calls can be chained.
    TDynamicClientDataSet& same = ds->AddField("ID", TFieldType::ftInteger, 0, true)
                                      .AddField("NOME", TFieldType::ftString, 40, false);
    EXPECT_EQ(&same, ds.get());
    ASSERT_EQ(ds->FieldDefs().size(), 2u);
    EXPECT_EQ(ds->FieldDefs()[1].Name, "NOME");
    EXPECT_EQ(ds->FieldDefs()[1].DataType, TFieldType::ftString);
    EXPECT_EQ(ds->FieldDefs()[1].Size, 40);
    EXPECT_TRUE(ds->FieldDefs()[0].Required);
    ds->Append({1, QString("UM")});
    // Column names are matched without regard to case: NOME is found as nome.
    EXPECT_EQ(ds->Value(0, "nome").toString(), "UM");
    // ID is required, so a row with a null ID is refused whole and the count below stays at 1.
    EXPECT_THROW(ds->Append({QVariant(), QString("SEM ID")}), VerixaError);
    EXPECT_EQ(ds->RecordCount(), 1);
}

}  // namespace
