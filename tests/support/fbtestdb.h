#pragma once

// Firebird test databases on the loopback server.
//
// Each test suite gets fresh databases made from db/schema/*.sql on the
// server at localhost (start it with scripts/firebird.sh start), and drops
// them when it ends. The password is ISC_PASSWORD, or the test value
// "verixatest" when unset (the fixture then sets ISC_PASSWORD to it, so that
// a TDM built in the test logs in with it). When no server answers, the tests
// are skipped with a message, or fail when VERIXA_REQUIRE_DB is set.
//
// Whole suite with a back-office and a point-of-sale database:
//
//     class AuditTest : public FirebirdSuite {};
//     TEST_F(AuditTest, Something) {
//         PosDb().Execute("insert into vendas (cod_ven, ...) values (1, ...)");
//         DM->DB_FRENTE.SetDatabaseName(PosDb().Name());
//         ...
//     }
//
// One database of one's own (inside a test, after a FirebirdSuite SetUp or
// any check of FbTestServer::Available()):
//
//     auto db = FbTestDatabase::Create("pos");          // or "backoffice", ""
//     auto legacy = FbTestDatabase::Create("pos", "NONE");
//     db->Execute("insert into ...");
//     QString name = db->Name();   // "localhost:/tmp/verixa-fbtest-.../pos.fdb"
//
// The database is dropped when the object goes away; close the connections
// that use it first (a TDM in the fixture is destroyed before the suite's
// databases).

#include "db/dm.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace FbTestServer {
// The SYSDBA password for tests (ISC_PASSWORD or "verixatest").
QString Password();
// Whether the server at localhost answers; checked once per process.
bool Available();
// The message for a skip or a failure when it does not.
QString UnavailableMessage();
// Sets user name and password of a connection to the test account.
void Login(FbConnection& connection);
}

class FbTestDatabase {
public:
    // A fresh database with the tables of db/schema/<schema>.sql ("" for no
    // tables) and the given default character set (WIN1252, or NONE for a
    // legacy database). Raises VerixaError when the server refuses.
    static std::unique_ptr<FbTestDatabase> Create(const QString& schema,
                                                  const QString& charset = QStringLiteral("WIN1252"));
    ~FbTestDatabase();
    FbTestDatabase(const FbTestDatabase&) = delete;
    FbTestDatabase& operator=(const FbTestDatabase&) = delete;

    // The connection name ("localhost:/tmp/.../pos.fdb").
    const QString& Name() const { return name_; }
    // Runs statements in one transaction and commits them (definitions are
    // committed at once, for the statements after them); each item is one
    // statement (no terminating ';' needed). Texts travel as WIN1252. On an
    // error nothing of the call since the last definition is kept.
    void Execute(const QString& sql) const;
    void Execute(const QStringList& statements) const;
    // Runs a script of ';'-terminated statements (the schema file format).
    void ExecuteScript(const QString& script) const;
    // The first column of the first row of a query, for checks (NULL when no row).
    FbValue QueryValue(const QString& sql) const;

private:
    FbTestDatabase() = default;
    QString folder_;
    QString name_;
};

// Splits a script into statements: ';' at the end of a line ends one; lines
// starting with "--" are comments.
QStringList SplitSqlScript(const QString& script);

// A test suite with a back-office database (BackOfficeDb) and a point-of-sale
// database (PosDb), made once for the suite, and a fresh TDM per test (DM
// points at it; its IbConexaoNFe is named after BackOfficeDb and connected
// lazily, its DB_FRENTE named after PosDb).
class FirebirdSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static FbTestDatabase& BackOfficeDb() { return *backOffice_; }
    static FbTestDatabase& PosDb() { return *pos_; }
    TDM& Dm() { return *dm_; }

private:
    static inline std::unique_ptr<FbTestDatabase> backOffice_;
    static inline std::unique_ptr<FbTestDatabase> pos_;
    static inline QString setupError_;
    std::unique_ptr<TDM> dm_;
};

// In a test body: skip (or fail under VERIXA_REQUIRE_DB) when no server answers.
#define VERIXA_NEED_FIREBIRD()                                                     \
    do {                                                                           \
        if (!FbTestServer::Available()) {                                          \
            if (qEnvironmentVariableIsSet("VERIXA_REQUIRE_DB"))                    \
                FAIL() << FbTestServer::UnavailableMessage().toStdString();        \
            GTEST_SKIP() << FbTestServer::UnavailableMessage().toStdString();      \
        }                                                                          \
    } while (0)
