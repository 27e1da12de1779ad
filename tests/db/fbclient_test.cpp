// The Firebird data module against a real server on loopback: transaction
// parameters, exact numbers, NULLs, code-page text, named parameters,
// prepared statements and the client's error texts.

#include "fbtestdb.h"

#include "base/verixaerror.h"

#include <functional>

namespace {

// Fixture for tests that need more than the data module's own connections. Session adds
// independent connections to the same database, so that one test can play two clients, and ErrorOf
// turns a VerixaError into its text for comparing.
class FbClientTest : public FirebirdSuite {
protected:
    // A connection of its own to the back-office database.
    struct Session {
        // The order of these members matters: the transaction is built on the connection and the
        // query on both. C++ destroys them in reverse, so the query goes first and never outlives
        // what it refers to.
        FbConnection connection;
        FbTransaction transaction{connection};
        FbQuery query{connection, transaction};

        explicit Session(const QString& name)
        {
            FbTestServer::Login(connection);
            connection.SetDatabaseName(name);
        }
        // Opens a select and hands back the query for reading its first row. It neither commits
        // nor rolls back, so several calls in a row run in one transaction, which the
        // read-committed test relies on.
        FbQuery& Run(const QString& sql)
        {
            query.Close();
            query.SetSql(sql);
            query.Open();
            return query;
        }
        // Runs a write and leaves it pending. Other connections don't see it until the caller
        // commits the session's transaction.
        void Exec(const QString& sql)
        {
            query.Close();
            query.SetSql(sql);
            query.ExecSQL();
        }
    };

    // Gives the message of the VerixaError that f throws, or an empty text if f throws nothing, so
    // a comparison with an expected message also fails when no error came. Exceptions of other
    // types pass through to the test.
    static QString ErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const VerixaError& e) {
            return e.Message();
        }
        return QString();
    }
};

// Two sessions write the same row. The first leaves its update uncommitted, and the second must
// get an error at once instead of waiting for the first to end.
TEST_F(FbClientTest, ConflictingWriteFailsAtOnceWithTheUpdateConflictError)
{
    BackOfficeDb().Execute("insert into conftela (sigla, status) values ('CONFLICT', 'NAO')");
    Session a(BackOfficeDb().Name());
    Session b(BackOfficeDb().Name());
    // This update stays uncommitted on purpose: the pending row version is what the second session
    // collides with.
    a.Exec("update conftela set status = 'SIM' where sigla = 'CONFLICT'");

    // With a waiting transaction this statement would block until a ends.
    const QString error = ErrorOf([&] { b.Exec("update conftela set status = 'XXX' where sigla = 'CONFLICT'"); });
    EXPECT_TRUE(error.contains("update conflicts with concurrent update")) << error.toStdString();
    EXPECT_TRUE(error.startsWith("deadlock")) << error.toStdString();

    // Record version: the reader sees the last committed value, without waiting.
    EXPECT_EQ(b.Run("select status from conftela where sigla = 'CONFLICT'").FieldByName("status").AsString(), "NAO");
    a.transaction.Commit();
    b.transaction.Rollback();
    // SIM is the value of the session that committed. The refused XXX has left no trace.
    EXPECT_EQ(BackOfficeDb().QueryValue("select status from conftela where sigla = 'CONFLICT'").AsString(), "SIM");
}

TEST_F(FbClientTest, NextStatementSeesWhatAnotherConnectionCommitted)
{
    BackOfficeDb().Execute("insert into conftela (sigla, status) values ('READCOMMITTED', 'NAO')");
    Session reader(BackOfficeDb().Name());
    const QString sql = "select status from conftela where sigla = 'READCOMMITTED'";
    EXPECT_EQ(reader.Run(sql).FieldByName("STATUS").AsString(), "NAO");
    // The transaction must still be open here. If it had ended, the last read would run in a new
    // transaction and would see the new value at any isolation level.
    ASSERT_TRUE(reader.transaction.InTransaction());

    Session writer(BackOfficeDb().Name());
    writer.Exec("update conftela set status = 'SIM' where sigla = 'READCOMMITTED'");
    EXPECT_EQ(reader.Run(sql).FieldByName("STATUS").AsString(), "NAO");  // not committed yet
    writer.transaction.Commit();

    // Same reader transaction, next statement.
    EXPECT_TRUE(reader.transaction.InTransaction());
    // A snapshot transaction would go on reading NAO until it ended. Getting SIM inside the same
    // transaction shows that each statement reads what is committed when it starts.
    EXPECT_EQ(reader.Run(sql).FieldByName("STATUS").AsString(), "SIM");
}

TEST_F(FbClientTest, NumericValuesAreExact)
{
    // Decimal keeps four decimal places as a whole number, so raw is the value times 10,000:
    // "0.10" is 1000 and "-0.01" is -100. The largest case, 9999999999999.99, has 15 significant
    // digits.
    struct Case {
        const char* text;  // bound as text, converted by the server
        std::int64_t raw;  // expected Decimal raw value
    } cases[] = {
        {"0.10", 1000}, {"0.20", 2000}, {"1234.50", 12345000}, {"-0.01", -100},
        {"9999999999999.99", 99999999999999900}, {"120.90", 1209000}, {"0.07", 700},
    };
    FbQuery& q = Dm().IbBuscas;
    // Raised before each insert, so the seven rows get 9001 to 9007. Reading them back with order
    // by nreg then gives them in the order of cases.
    int nreg = 9000;
    Decimal sum;
    for (const Case& c : cases) {
        q.Close();
        q.SetSql("insert into lancnf2 (nreg, nlanc, valortotal, qtde) values (:NREG, 77, :V, :Q)");
        q.ParamByName("NREG").SetInteger(++nreg);
        // The same amount goes in by two routes: V as text that the server converts, Q as a
        // Decimal. Both columns must read back with the same raw value.
        q.ParamByName("V").SetString(c.text);
        q.ParamByName("Q").SetDecimal(Decimal::FromRaw(c.raw));
        q.ExecSQL();
        sum += Decimal::FromRaw(c.raw);
    }
    q.Transaction().Commit();

    q.Close();
    q.SetSql("select nreg, valortotal, qtde from lancnf2 where nlanc = 77 order by nreg");
    q.Open();
    for (const Case& c : cases) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("VALORTOTAL").GetKind(), FbValue::Kind::Decimal);
        EXPECT_EQ(q.FieldByName("VALORTOTAL").AsDecimal().Raw(), c.raw) << c.text;
        EXPECT_EQ(q.FieldByName("QTDE").AsDecimal().Raw(), c.raw) << c.text;
        q.Next();
    }
    // No eighth row: the select returned just what the loop inserted.
    EXPECT_TRUE(q.Eof());

    q.Close();
    q.SetSql("select sum(valortotal) as total, sum(valortotal) * 3 as triple from lancnf2 where nlanc = 77");
    q.Open();
    EXPECT_EQ(q.FieldByName("total").AsDecimal(), sum);
    // The server adds up to 10000000001355.75 and its triple is 30000000004067.25. Both must equal
    // the sums made here with Decimal exactly, with no tolerance.
    EXPECT_EQ(q.FieldByName("triple").AsDecimal(), sum + sum + sum);  // scale 4 on the server
    q.Transaction().Commit();
}

TEST_F(FbClientTest, ScalesBeyondFourPlacesRoundHalfAwayFromZero)
{
    // A raw value has room for four places, so a fifth one has to be rounded. 1.23455 is 12345.5
    // ten-thousandths and becomes 12346, its negative becomes -12346, and 1.23454 goes down to
    // 12345. Scales below four are widened: 0.125 gives 1250 and 7.0 gives 70000. In the product,
    // 3 times 2.99 is 8.97, so 89700.
    struct Case {
        const char* expression;
        std::int64_t raw;
    } cases[] = {
        {"cast(1.23455 as numeric(18,5))", 12346},
        {"cast(-1.23455 as numeric(18,5))", -12346},
        {"cast(1.23454 as numeric(18,5))", 12345},
        {"cast(0.125 as numeric(9,3))", 1250},
        {"trunc(cast(3 as numeric(15,3)) * cast(2.99 as numeric(15,2)), 2)", 89700},
        {"cast(7 as numeric(4,1))", 70000},
    };
    for (const Case& c : cases) {
        // rdb$database is the system table that holds one row, so a select from it evaluates the
        // expression once.
        const FbValue v = BackOfficeDb().QueryValue(QString("select %1 from rdb$database").arg(c.expression));
        EXPECT_EQ(v.GetKind(), FbValue::Kind::Decimal) << c.expression;
        EXPECT_EQ(v.AsDecimal().Raw(), c.raw) << c.expression;
    }
}

TEST_F(FbClientTest, NullsAreStoredAndRead)
{
    FbQuery& q = Dm().IbBuscas;
    q.SetSql("insert into fornec (codigo, nome, num_end, cep) values (:CODIGO, :NOME, :NUM_END, :CEP)");
    q.ParamByName("CODIGO").SetInteger(501);
    q.ParamByName("NOME").SetNull();
    q.ParamByName("NUM_END").SetString("");  // an empty text for a number stores NULL
    // CEP left unbound: NULL.
    q.ExecSQL();
    q.Transaction().Commit();
    // Asked of the server when read, also once the transaction has ended.
    EXPECT_EQ(q.RowsAffected(), 1);

    q.Close();
    q.SetSql("select nome, num_end, cep, codigo from fornec where codigo = 501");
    q.Open();
    ASSERT_TRUE(q.HasRow());
    // NULL reads as an empty text, zero or a zero Decimal, depending on the accessor. Only IsNull
    // tells it from a real zero or empty value.
    for (const char* column : {"nome", "num_end", "cep"}) {
        const FbValue& v = q.FieldByName(column);
        EXPECT_TRUE(v.IsNull()) << column;
        EXPECT_EQ(v.AsString(), "") << column;
        EXPECT_EQ(v.AsInteger(), 0) << column;
        EXPECT_EQ(v.AsDecimal(), Decimal()) << column;
    }
    EXPECT_EQ(q.FieldByName("codigo").AsInteger(), 501);

    // No row: every column reads as NULL; an unknown column is an error.
    q.Close();
    q.SetSql("select status from conftela where sigla = 'NO SUCH SWITCH' ");
    q.Open();
    EXPECT_TRUE(q.Eof());
    // A known column without a row gives NULL instead of an error, so callers that must tell a
    // missing row from an empty value need HasRow or Eof.
    EXPECT_TRUE(q.FieldByName("status").IsNull());
    EXPECT_EQ(ErrorOf([&] { q.FieldByName("nothing"); }), "Field 'nothing' not found");
}

TEST_F(FbClientTest, ColumnKindsAndCharPadding)
{
    // The server pads a CHAR(5) holding AB with blanks up to its length, and these are dropped on
    // reading. The blanks of a VARCHAR are data and stay. 4000000000 doesn't fit in 32 bits, so it
    // also checks that Integer values are read at full width.
    struct Case {
        const char* expression;
        FbValue::Kind kind;
        const char* text;
    } cases[] = {
        {"cast('AB' as char(5))", FbValue::Kind::Text, "AB"},
        {"cast('AB  ' as varchar(5))", FbValue::Kind::Text, "AB  "},
        {"cast(42 as smallint)", FbValue::Kind::Integer, "42"},
        {"cast(4000000000 as bigint)", FbValue::Kind::Integer, "4000000000"},
        {"cast(2.5 as double precision)", FbValue::Kind::Double, "2.5"},
        {"cast('2024-02-29' as date)", FbValue::Kind::Date, "29/02/2024"},
        {"cast('2024-05-03 14:30:15' as timestamp)", FbValue::Kind::Timestamp, "03/05/2024 14:30:15"},
        {"cast('14:30:15' as time)", FbValue::Kind::Time, "14:30:15"},
        {"count(*)", FbValue::Kind::Integer, "1"},
        {"cast(null as integer)", FbValue::Kind::Null, ""},
    };
    for (const Case& c : cases) {
        const FbValue v = BackOfficeDb().QueryValue(QString("select %1 from rdb$database").arg(c.expression));
        EXPECT_EQ(v.GetKind(), c.kind) << c.expression;
        EXPECT_EQ(v.AsString(), c.text) << c.expression;
    }
}

TEST_F(FbClientTest, DatesAndTimestampsRoundTrip)
{
    const TDateTime at = EncodeDateTime(QDate(2024, 5, 3), QTime(14, 30, 15));
    PosDb().Execute("insert into cliente (cod_cli, nome_cli) values (1, 'Consumidor')");
    FbQuery& q = Dm().QVenNFCe;
    q.SetSql("insert into vendas (cod_ven, nfce_num, nfce_data_aut, total_ven, cod_cli) "
             "values (:COD, :NUM, :AUT, :TOTAL, 1)");
    q.ParamByName("COD").SetInteger(1);
    q.ParamByName("NUM").SetInteger(15);
    q.ParamByName("AUT").SetDateTime(at);
    q.ParamByName("TOTAL").SetDecimal(*Decimal::Parse(u"120.90"));
    q.ExecSQL();
    q.Transaction().Commit();

    q.Close();
    // The casts drop the time of day. Without them the upper bound '03.05.2024' would mean
    // midnight, and the sale authorised at 14:30:15 that day would fall outside the range.
    q.SetSql("select nfce_data_aut, total_ven from vendas where CAST(NFCE_DATA_AUT AS DATE) >= '01.05.2024' "
             "and CAST(NFCE_DATA_AUT AS DATE) <= '03.05.2024' and nfce_num = :NUM");
    q.ParamByName("NUM").SetInteger(15);
    q.Open();
    ASSERT_TRUE(q.HasRow());
    // The full moment comes back to the second, and AsDate takes just the day from the same value.
    EXPECT_EQ(q.FieldByName("nfce_data_aut").AsDateTime(), at);
    EXPECT_EQ(q.FieldByName("nfce_data_aut").AsDate(), QDate(2024, 5, 3));
    EXPECT_EQ(q.FieldByName("total_ven").AsDecimal().Raw(), 1209000);
}

TEST_F(FbClientTest, Win1252TextRoundTrip)
{
    // The dash and the euro sign exist in Windows-1252 but not in Latin-1, so a conversion through
    // the wrong one of these two code pages would show up here.
    const QString text = QString::fromUtf8("Comércio São João – Ação ÇÃÕ € ü");
    FbQuery& q = Dm().IbBuscas;
    q.SetSql("insert into empresa (codigo, nome) values (7, :NOME)");
    q.ParamByName("NOME").SetString(text);
    q.ExecSQL();
    // An accented literal in the statement text travels the same way.
    q.SetSql(QString::fromUtf8("insert into empresa (codigo, nome) values (8, 'Padaria Pão de Açúcar')"));
    q.ExecSQL();
    q.Transaction().Commit();

    q.SetSql("select nome, octet_length(nome) as bytes from empresa where codigo = :C");
    struct Case {
        int codigo;
        QString expected;
    } cases[] = {{7, text}, {8, QString::fromUtf8("Padaria Pão de Açúcar")}};
    // The statement text is set once and only the value of :C changes. The query is closed before
    // each new value, then opened again to run with it.
    for (const Case& c : cases) {
        q.Close();
        q.ParamByName("C").SetInteger(c.codigo);
        q.Open();
        EXPECT_EQ(q.FieldByName("nome").AsString(), c.expected);
        // One byte per character: stored in WIN1252, not as UTF-8.
        EXPECT_EQ(q.FieldByName("bytes").AsInteger(), c.expected.size());
    }
    q.Transaction().Commit();
}

TEST_F(FbClientTest, CharsetNoneDatabaseReadsWindowsCodePageText)
{
    // With character set NONE the server stores bytes without knowing their code page, so reading
    // them as Windows-1252 is left to the client side.
    auto legacy = FbTestDatabase::Create("pos", "NONE");
    // "Comércio Água" as Windows-1252 bytes, written without any conversion.
    legacy->Execute("insert into cliente (cod_cli, nome_cli) values (1, x'436F6DE97263696F20C167756120E2809380')");
    FbConnection c;
    FbTestServer::Login(c);
    c.SetDatabaseName(legacy->Name());
    FbTransaction t(c);
    FbQuery q(c, t, "select nome_cli from cliente where cod_cli = 1");
    q.Open();
    // Each byte becomes one character. The closing bytes hold a sequence that UTF-8 would join
    // into a single character, so the expected text shows that the reader doesn't try UTF-8 first.
    EXPECT_EQ(q.FieldByName("nome_cli").AsString(), QString::fromUtf8("Comércio Água â€“€"));

    // A text written through the data module reads back the same.
    q.SetSql("insert into cliente (cod_cli, nome_cli) values (2, :N)");
    q.ParamByName("N").SetString(QString::fromUtf8("José Conceição"));
    q.ExecSQL();
    q.SetSql("select nome_cli, octet_length(nome_cli) as bytes from cliente where cod_cli = 2");
    q.Open();
    EXPECT_EQ(q.FieldByName("nome_cli").AsString(), QString::fromUtf8("José Conceição"));
    // The name has 14 characters, three of them accented. In UTF-8 it would take 17 bytes, so 14
    // shows that the data module wrote one byte per character here too.
    EXPECT_EQ(q.FieldByName("bytes").AsInteger(), 14);
    t.Commit();
}

TEST_F(FbClientTest, EmptyDatabaseNameIsMissing)
{
    BackOfficeDb().Execute("insert into terminal (nreg, terminal, endereco) values (1, 'CAIXA 01', '')");
    Dm().TBTerminal.Open();
    // FieldByName reads as an empty text when there is no row as well. This check makes sure that
    // the empty name used below really comes from the terminal's ENDERECO.
    ASSERT_TRUE(Dm().TBTerminal.HasRow());

    // The audit points the point-of-sale connection at the terminal's ENDERECO.
    Dm().DB_FRENTE.Disconnect();
    Dm().DB_FRENTE.SetDatabaseName(Dm().TBTerminal.FieldByName("ENDERECO").AsString());
    EXPECT_EQ(ErrorOf([&] { Dm().DB_FRENTE.Connect(); }), "Database name is missing");
    // A query of the unconnected connection connects first and fails the same way.
    EXPECT_EQ(ErrorOf([&] { Dm().QVenNFCe.Open(); }), "Database name is missing");
    EXPECT_FALSE(Dm().DB_FRENTE.Connected());
}

TEST_F(FbClientTest, MissingFileGivesTheClientsMessage)
{
    Dm().DB_FRENTE.SetDatabaseName("localhost:/tmp/verixa-no-such-folder/PDV.FDB");
    const QString error = ErrorOf([&] { Dm().DB_FRENTE.Connect(); });
    const QStringList lines = error.split('\n');
    ASSERT_GE(lines.size(), 2) << error.toStdString();
    // The client's error has several lines, of which the first names the file as the server sees
    // it, without the "localhost:" in front. The rest is only searched for its key phrase.
    EXPECT_EQ(lines[0], "I/O error during \"open\" operation for file \"/tmp/verixa-no-such-folder/PDV.FDB\"");
    EXPECT_TRUE(error.contains("-Error while trying to open file")) << error.toStdString();
    EXPECT_FALSE(Dm().DB_FRENTE.Connected());
}

TEST_F(FbClientTest, WrongPasswordGivesTheClientsMessage)
{
    // A connection of the test's own, so the wrong login doesn't touch the account that the data
    // module's connections use.
    FbConnection c;
    c.SetDatabaseName(BackOfficeDb().Name());
    c.SetUserName("SYSDBA");
    c.SetPassword("not-the-password");
    const QString error = ErrorOf([&] { c.Connect(); });
    EXPECT_TRUE(error.startsWith("Your user name and password are not defined")) << error.toStdString();
}

TEST_F(FbClientTest, NamedParameters)
{
    BackOfficeDb().Execute({"insert into terminal (nreg, terminal, endereco) values (31, 'T31', 'a:b')",
                            "insert into terminal (nreg, terminal, endereco) values (32, 'T32', ':N')"});
    FbQuery& q = Dm().IbBuscas;
    // :N twice is one parameter; ':N' inside a literal, a quoted name or a
    // comment is text.
    q.SetSql("select count(*) as n from terminal -- :COMMENT\n"
             "where (nreg = :N or nreg = :n + 1) and endereco <> ':X' /* :Y */ and \"ENDERECO\" is not null");
    // Parameter names ignore case: :N and :n are one parameter, listed under the spelling of its
    // first use. The names in the comments and in the literal ':X' add none.
    EXPECT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.ParamName(0), "N");
    q.ParamByName("N").SetInteger(31);
    EXPECT_EQ(q.ParamByName("n").AsInteger(), 31);  // read back
    q.Open();
    // With 31 bound, the condition matches nreg 31 and 32, so both rows count. This N is the
    // column alias of the select, not the parameter of the same name.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    EXPECT_EQ(ErrorOf([&] { q.ParamByName("Y"); }), "Parameter 'Y' not found");

    // Lines added one by one form the same statement.
    q.Close();
    q.ClearSql();
    q.AddSql("select terminal from terminal");
    q.AddSql("where endereco = :E");
    // A bound value is data and isn't searched for names, so ":N" finds the row whose ENDERECO is
    // literally :N, which is T32.
    q.ParamByName("E").SetString(":N");
    q.Open();
    EXPECT_EQ(q.Sql(), "select terminal from terminal\nwhere endereco = :E");
    EXPECT_EQ(q.FieldByName("terminal").AsString(), "T32");

    // In an EXECUTE BLOCK only the input list names parameters; ":name" in
    // the body is the block's variable.
    q.Close();
    q.SetSql("  EXECUTE BLOCK (first_reg integer = :FROM, step integer = :STEP) returns (terminal varchar(20), n integer) "
             "as declare variable r integer; begin r = first_reg; "
             "select count(*) from terminal where nreg >= :r into :n; "
             "select terminal from terminal where nreg = :r + :step into :terminal; suspend; end");
    // Only FROM and STEP count. In the body, :r, :n, :terminal and also :step stay in the text for
    // the server, although STEP is the name of a parameter too.
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName("FROM").SetInteger(31);
    q.ParamByName("STEP").SetInteger(1);
    q.Open();
    // The block starts from 31 and adds the step of 1, so it looks up nreg 32. Its count covers
    // the registers from 31 on, which are the two inserted above.
    EXPECT_EQ(q.FieldByName("terminal").AsString(), "T32");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);
}

TEST_F(FbClientTest, PreparedStatementIsReusedWhileTheTextStaysTheSame)
{
    // The monitoring tables give the server's id of the statement that asks.
    const QString sql = "select first 1 s.mon$statement_id from mon$statements s "
                        "where s.mon$attachment_id = current_connection and s.mon$state = 1 and s.mon$attachment_id <> :N";
    FbQuery& q = Dm().IbBuscas;
    // Runs the text once and returns the server's id of the statement that was running. The state
    // filter picks the active statement of this connection, which is the query itself. Attachment
    // ids are positive, so comparing with a negative number is always true: :N changes from run to
    // run without changing the result.
    auto statementId = [&](const QString& text, int n) {
        q.Close();
        q.SetSql(text);
        q.ParamByName("N").SetInteger(-n);
        q.Open();
        const std::int64_t id = q.FieldByName("MON$STATEMENT_ID").AsInteger();
        q.Transaction().Commit();  // a new monitoring snapshot for the next run
        return id;
    };
    const std::int64_t first = statementId(sql, 1);
    ASSERT_NE(first, 0);
    // A new value for :N must not cause a new prepare, so runs 2 to 49 all report the id of the
    // first.
    for (int n = 2; n < 50; ++n) EXPECT_EQ(statementId(sql, n), first);
    // One blank more makes it a different text. That is enough for a new statement with an id of
    // its own.
    EXPECT_NE(statementId(sql + " ", 1), first);

    // After a reconnect the statement is prepared again and still runs.
    Dm().IbConexaoNFe.Disconnect();
    Dm().IbConexaoNFe.Connect();
    // Only a valid id is asked for. The new attachment has statements of its own, so its id need
    // not differ from the earlier ones.
    EXPECT_NE(statementId(sql, 1), 0);
}

// TBTerminal and IbBuscas share IBTransaction1, while IBEmpresa runs in TransEmpresa. A commit
// through IbBuscas therefore closes the open TBTerminal as well, and code that still reads from it
// must open it again.
TEST_F(FbClientTest, CommitClosesTheQueriesOfItsTransactionOnly)
{
    BackOfficeDb().Execute("insert into terminal (nreg, terminal, endereco) values (41, 'T41', 'x')");
    TDM& dm = Dm();
    dm.TBTerminal.Open();
    dm.IBEmpresa.SetSql("select * from empresa");
    dm.IBEmpresa.Open();
    dm.IbBuscas.SetSql("update terminal set desativar = 'NAO' where nreg = 41");
    dm.IbBuscas.ExecSQL();
    ASSERT_TRUE(dm.TBTerminal.Active());
    dm.IbBuscas.Transaction().Commit();
    EXPECT_FALSE(dm.TBTerminal.Active());
    // A query closed by the commit reports the end of its rows, so a loop that tests Eof stops
    // instead of reading on.
    EXPECT_TRUE(dm.TBTerminal.Eof());
    EXPECT_TRUE(dm.IBEmpresa.Active());
    EXPECT_EQ(dm.TBTerminal.Sql(), "select * from Terminal");  // the text stays
    dm.TBTerminal.Open();
    EXPECT_TRUE(dm.TBTerminal.Active());
}

TEST_F(FbClientTest, DataModuleObjects)
{
    TDM& dm = Dm();
    // The wiring of the data module: which connection and transaction each query uses and the text
    // it starts with. Queries that share a transaction are committed and closed together, so
    // moving one to another transaction changes what a commit reaches.
    struct Case {
        FbQuery* query;
        FbConnection* connection;
        FbTransaction* transaction;
        const char* sql;
    } cases[] = {
        {&dm.IbBuscas, &dm.IbConexaoNFe, &dm.IBTransaction1, ""},
        {&dm.IBBuscaTela, &dm.IbConexaoNFe, &dm.IBTransaction1, ""},
        {&dm.IBEmpresa, &dm.IbConexaoNFe, &dm.TransEmpresa, ""},
        {&dm.TBLancNF1, &dm.IbConexaoNFe, &dm.IbTransNFe, "select * from lancnf1"},
        {&dm.TBTerminal, &dm.IbConexaoNFe, &dm.IBTransaction1, "select * from Terminal"},
        {&dm.QVenNFCe, &dm.DB_FRENTE, &dm.TransfFrente, "select * from vendas"},
        {&dm.QVenNFCe_itens, &dm.DB_FRENTE, &dm.TransfFrente, "select * from vendas"},
    };
    for (const Case& c : cases) {
        // The addresses are compared, because the query must refer to the data module's own object
        // and not to one that merely looks alike.
        EXPECT_EQ(&c.query->Database(), c.connection) << c.sql;
        EXPECT_EQ(&c.query->Transaction(), c.transaction) << c.sql;
        EXPECT_EQ(c.query->Sql(), c.sql);
        // Queries that start with an empty text get their statement from the code that uses them,
        // so there is nothing to open yet.
        if (*c.sql) {
            EXPECT_NO_THROW(c.query->Open()) << c.sql;
        }
    }
    // TBLancNF1 is still open from the loop. It selects every column, so the index also shows that
    // CFOP_OPERACAO is the last column of the table.
    EXPECT_EQ(dm.TBLancNF1.FieldIndex("CFOP_OPERACAO"), dm.TBLancNF1.FieldCount() - 1);
    EXPECT_EQ(dm.DB_FRENTE.UserName(), qEnvironmentVariable("ISC_USER"));
}

}

namespace {

TEST_F(FbClientTest, GeneratorIsSetByAStatementAndReadBack)
{
    FbQuery& q = Dm().IbBuscas;
    q.Close();
    q.SetSql("Select max(nlanc) as nlanc from lancnf1");
    q.Open();
    // max over an empty table still returns one row, holding NULL. AsInteger turns that into 0,
    // and adding 1 gives the first number without a special case.
    EXPECT_TRUE(q.FieldByName("nlanc").IsNull());
    EXPECT_EQ(q.FieldByName("nlanc").AsInteger() + 1, 1);  // an empty table numbers from 1

    q.Close();
    q.SetSql("set generator lancnf1_nlanc_gen to 4521");
    q.ExecSQL();
    q.Transaction().Commit();
    // GEN_ID with a step of 0 returns the current value without advancing it, so the answer is
    // 4521 and not 4522.
    q.SetSql("SELECT FIRST 1 CAST(GEN_ID(lancnf1_nlanc_gen, 0) AS INTEGER) AS NOVASEQUENCIA FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOVASEQUENCIA").AsInteger(), 4521);
    q.Transaction().Commit();
}

}

namespace {

TEST_F(FbClientTest, ReconnectingToAnotherDatabaseReadsThatDatabase)
{
    // A second database of the same kind gets the same cod_usu with a different name, so the name
    // read tells which of the two answered.
    auto other = FbTestDatabase::Create("pos");
    PosDb().Execute("insert into usuario (cod_usu, nome_usu) values (90, 'CAIXA SUITE')");
    other->Execute("insert into usuario (cod_usu, nome_usu) values (90, 'CAIXA OUTRO')");
    TDM& dm = Dm();
    FbQuery& q = dm.QVenNFCe;
    const QString sql = "select nome_usu from usuario where cod_usu = :C";
    // The cases go to the other database and back again. A statement kept from an earlier
    // attachment would fail or give the wrong name in the second or third step.
    struct Case {
        QString database;
        const char* expected;
    } cases[] = {{PosDb().Name(), "CAIXA SUITE"}, {other->Name(), "CAIXA OUTRO"}, {PosDb().Name(), "CAIXA SUITE"}};
    for (const Case& c : cases) {
        dm.DB_FRENTE.Disconnect();
        dm.DB_FRENTE.SetDatabaseName(c.database);
        dm.DB_FRENTE.Connect();
        dm.TransfFrente.StartTransaction();
        q.Close();
        q.SetSql(sql);  // the same text: prepared again on the new attachment
        q.ParamByName("C").SetInteger(90);
        q.Open();
        EXPECT_EQ(q.FieldByName("nome_usu").AsString(), c.expected);
    }
    dm.DB_FRENTE.Disconnect();
}

TEST_F(FbClientTest, DisconnectDoesNotCommitPendingWrites)
{
    FbQuery& q = Dm().IbBuscas;
    q.SetSql("insert into tabcfop (codfiscal, cfop_conv) values ('5999', '1999')");
    q.ExecSQL();
    EXPECT_TRUE(Dm().IBTransaction1.InTransaction());
    // The insert is still pending here. Disconnecting ends its transaction without a commit, so
    // writes that must last have to be committed before this call.
    Dm().IbConexaoNFe.Disconnect();
    EXPECT_FALSE(Dm().IBTransaction1.InTransaction());
    // Counted through BackOfficeDb(), since the data module's connection is down. Zero rows show
    // that the insert was dropped.
    EXPECT_EQ(BackOfficeDb().QueryValue("select count(*) from tabcfop where codfiscal = '5999'").AsInteger(), 0);
}

}

namespace {

TEST_F(FbClientTest, TextBlobsTravelAsTexts)
{
    struct Case {
        // The second text has 60,000 characters, far beyond the 32,765 bytes that a Firebird
        // VARCHAR can hold, so it can't pass through an ordinary text parameter. The first one
        // ends in a blank, which must survive.
        QString text;
    } cases[] = {{QString::fromUtf8("Observação: ")}, {QString::fromUtf8("ção").repeated(20000)}};
    FbQuery& q = Dm().IbBuscas;
    q.SetSql("select cast(:T as blob sub_type text) as b, char_length(cast(:T as blob sub_type text)) as n "
             "from rdb$database");
    for (const Case& c : cases) {
        q.Close();
        q.ParamByName("T").SetString(c.text);
        q.Open();
        EXPECT_EQ(q.FieldByName("b").AsString(), c.text);
        // char_length is worked out on the server, so this shows that the whole text arrived
        // there, apart from its coming back complete. :T appears twice in the statement but is set
        // once for both places.
        EXPECT_EQ(q.FieldByName("n").AsInteger(), c.text.size());
    }
}

}
