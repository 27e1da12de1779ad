/*
 * Gives the tests throw-away Firebird databases on the server at localhost and a fixture that
 * connects a TDM to them. The server is probed once per process, and the suite creates its two
 * databases only when the probe succeeds. Each database gets its own temporary folder and is
 * filled from a schema script that is split into statements. The SQL helpers open a connection of
 * their own per call, so work passes between them only once committed. The databases last for the
 * whole suite while the TDM is new for each test, so rows one test commits are still there for the
 * next.
 */
#include "fbtestdb.h"

#include "base/verixaerror.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString UserName()
{
    const QString user = qEnvironmentVariable("ISC_USER");
    return user.isEmpty() ? QStringLiteral("SYSDBA") : user;
}

struct ServerCheck {
    bool available = false;
    QString message;
};

// The static local runs the probe on the first call only; a server started later in the same
// process goes unnoticed.
const ServerCheck& Check()
{
    static const ServerCheck check = [] {
        // A TDM made in a test takes its account from the same variables.
        if (qEnvironmentVariable("ISC_PASSWORD").isEmpty())
            qputenv("ISC_PASSWORD", FbTestServer::Password().toLocal8Bit());
        // Set for the whole process, and before the probe, so that every later login uses the same
        // account.
        if (qEnvironmentVariable("ISC_USER").isEmpty()) qputenv("ISC_USER", "SYSDBA");
        ServerCheck result;
        // Any answer of the server, even a refusal of this name, is an answer;
        // only a failed network connection means there is no server.
        FbConnection probe;
        FbTestServer::Login(probe);
        probe.SetDatabaseName(QStringLiteral("localhost:/verixa-no-such-database.fdb"));
        // The database name is meant not to exist, so the usual outcome is an exception whose text
        // tells whether a server answered.
        try {
            probe.Connect();
            result.available = true;
        } catch (const VerixaError& e) {
            const QString text = e.Message();
            const bool unreachable = text.contains(QLatin1String("Unable to complete network request"))
                || text.contains(QLatin1String("Failed to establish a connection"));
            const bool refused = text.contains(QLatin1String("user name and password are not defined"));
            // A refused login also counts as unavailable, since no test database could be created
            // with it.
            result.available = !unreachable && !refused;
            if (unreachable)
                result.message = QStringLiteral("no Firebird server answers at localhost "
                                                "(start one with scripts/firebird.sh start): ") + text;
            else if (refused)
                result.message = QStringLiteral("the Firebird server at localhost refuses SYSDBA with "
                                                "ISC_PASSWORD (or the test value): ") + text;
        }
        return result;
    }();
    return check;
}

QString NewFolder()
{
    // Writable by the server's own user: the server, not this process,
    // creates the database files.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/verixa-fbtest-XXXXXX"));
    if (!dir.isValid()) throw VerixaError(QStringLiteral("cannot create a temporary folder"));
    // Without this the folder would vanish when dir goes out of scope on return. The caller takes
    // over its removal, which ~FbTestDatabase does.
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return dir.path();
}

}

namespace FbTestServer {

QString Password()
{
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    return password.isEmpty() ? QStringLiteral("verixatest") : password;
}

bool Available()
{
    return Check().available;
}

QString UnavailableMessage()
{
    return Check().message;
}

// Only fills in the account; the callers set the database name and connect afterwards.
void Login(FbConnection& connection)
{
    connection.SetUserName(UserName());
    connection.SetPassword(Password());
}

}

// Works by lines: a statement ends only where a line ends in ';', so a script must not put two
// statements on one line or a comment behind the ';'. Blank lines and lines starting with "--" are
// dropped, even inside a statement.
QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))) continue;
        current += line;
        current += u'\n';
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            statements.append(current);
            current.clear();
        }
    }
    // The last statement may lack its ';'.
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

std::unique_ptr<FbTestDatabase> FbTestDatabase::Create(const QString& schema, const QString& charset)
{
    std::unique_ptr<FbTestDatabase> db(new FbTestDatabase);
    db->folder_ = NewFolder();
    db->name_ = QStringLiteral("localhost:%1/%2.fdb")
                    .arg(db->folder_, schema.isEmpty() ? QStringLiteral("empty") : schema);
    {
        // From here on an exception destroys db, whose destructor tries to drop the database and
        // removes the folder. The block ends this connection before the script opens another.
        FbConnection c;
        FbTestServer::Login(c);
        c.SetDatabaseName(db->name_);
        c.CreateDatabase(charset, false);  // throw-away data: commits need not wait for the disk
    }
    if (!schema.isEmpty()) {
        // The schema name serves both as the script's file name and as the database's.
        QFile file(QStringLiteral(VERIXA_SCHEMA_DIR "/%1.sql").arg(schema));
        if (!file.open(QIODevice::ReadOnly))
            throw VerixaError(QStringLiteral("cannot read %1").arg(file.fileName()));
        db->ExecuteScript(QString::fromUtf8(file.readAll()));
    }
    return db;
}

// An exception must not leave a destructor, so a failed drop becomes a warning and the folder is
// removed all the same.
FbTestDatabase::~FbTestDatabase()
{
    try {
        FbConnection c;
        FbTestServer::Login(c);
        c.SetDatabaseName(name_);
        c.DropDatabase();
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "warning: test database %s not dropped: %s\n", qPrintable(name_), e.what());
    }
    QDir(folder_).removeRecursively();
}

void FbTestDatabase::Execute(const QString& sql) const
{
    Execute(QStringList{sql});
}

// Runs the statements in order on one connection. A lone "commit" is carried out on the
// transaction object instead of being sent as SQL, and what is still open at the end is committed.
void FbTestDatabase::Execute(const QStringList& statements) const
{
    FbConnection c;
    FbTestServer::Login(c);
    c.SetDatabaseName(name_);
    FbTransaction t(c);
    FbQuery q(c, t);
    // Matches only at the start of the statement; "set generator" is committed at once like a
    // definition.
    static const QRegularExpression ddl(QStringLiteral("^(create|alter|drop|recreate|set\\s+generator)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : statements) {
        QString s = statement.trimmed();
        if (s.endsWith(u';')) s.chop(1);
        if (s.isEmpty()) continue;
        if (s.compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0) {
            t.Commit();
            continue;
        }
        q.SetSql(s);
        q.ExecSQL();
        // Later statements may use what a definition made.
        if (ddl.match(s).hasMatch()) t.Commit();
    }
    t.Commit();
}

void FbTestDatabase::ExecuteScript(const QString& script) const
{
    Execute(SplitSqlScript(script));
}

// Returns the first column of the first row, or a default FbValue when the query yields no row or
// no column.
FbValue FbTestDatabase::QueryValue(const QString& sql) const
{
    FbConnection c;
    FbTestServer::Login(c);
    c.SetDatabaseName(name_);
    FbTransaction t(c);
    FbQuery q(c, t, sql);
    q.Open();
    // Taken before the commit, while the query's transaction is still open.
    FbValue value = q.Eof() || q.FieldCount() == 0 ? FbValue() : q.Value(0, 0);
    t.Commit();
    return value;
}

// A failure is kept as text instead of thrown, so that SetUp can report it in each test. The text
// is cleared first because the static member is shared by all suites derived from this fixture.
void FirebirdSuite::SetUpTestSuite()
{
    setupError_.clear();
    if (!FbTestServer::Available()) return;
    try {
        backOffice_ = FbTestDatabase::Create(QStringLiteral("backoffice"));
        pos_ = FbTestDatabase::Create(QStringLiteral("pos"));
    } catch (const VerixaError& e) {
        setupError_ = e.Message();
    }
}

void FirebirdSuite::TearDownTestSuite()
{
    pos_.reset();
    backOffice_.reset();
}

void FirebirdSuite::SetUp()
{
    VERIXA_NEED_FIREBIRD();
    // Returns from SetUp before the database pointers are used, which may be null after a failed
    // creation.
    ASSERT_TRUE(setupError_.isEmpty()) << "test databases not created: " << setupError_.toStdString();
    dm_ = std::make_unique<TDM>();
    for (FbConnection* c : {&dm_->IbConexaoNFe, &dm_->DB_FRENTE}) FbTestServer::Login(*c);
    dm_->IbConexaoNFe.SetDatabaseName(backOffice_->Name());
    dm_->DB_FRENTE.SetDatabaseName(pos_->Name());
    // DM is a plain pointer to the object dm_ owns, so it is valid only until TearDown.
    DM = dm_.get();
}

void FirebirdSuite::TearDown()
{
    // Cleared before the object is destroyed, and only if it still points to this one. After a
    // SetUp that stopped early both are null or DM is left alone.
    if (DM == dm_.get()) DM = nullptr;
    dm_.reset();
}
