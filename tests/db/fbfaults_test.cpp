// The data module when a statement is cancelled or the connection goes
// away while it runs, and when the server does not answer a connect.
#include "fbtestdb.h"

#include "base/verixaerror.h"
#include "db/dberrors.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <chrono>
#include <thread>

namespace {

class FbFaultsTest : public FirebirdSuite {
protected:
    struct Session {
        FbConnection connection;
        FbTransaction transaction{connection};
        FbQuery query{connection, transaction};

        explicit Session(const QString& name)
        {
            FbTestServer::Login(connection);
            connection.SetDatabaseName(name);
        }
        FbQuery& Run(const QString& sql)
        {
            query.Close();
            query.SetSql(sql);
            query.Open();
            return query;
        }
    };
};

// A statement that runs for many seconds on the server.
const QString kLongSql = QStringLiteral(
    "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$relations d");

// Cancelling from another thread while the statement runs: the statement
// ends at once, as cancelled (the connection stays) or, aborted, as a lost
// connection; the query runs again afterwards, on the same connection or on
// a new one, never with "Attempt to reopen an open cursor".
TEST_F(FbFaultsTest, ARunningStatementIsCancelledOrItsConnectionDropped)
{
    struct Case {
        const char* name;
        bool abort;
        bool stillConnected;
    } cases[] = {{"cancel", false, true}, {"abort", true, false}};
    for (const Case& c : cases) {
        Session s(BackOfficeDb().Name());
        s.Run("select 1 from rdb$database");
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            s.connection.CancelOperation(c.abort);
        });
        QElapsedTimer clock;
        clock.start();
        QString error, kind;
        try {
            s.Run(kLongSql);
        } catch (const DbOperationCancelled& e) {
            kind = "cancelled", error = e.Message();
        } catch (const DbConnectionLost& e) {
            kind = "lost", error = e.Message();
        } catch (const VerixaError& e) {
            kind = "other", error = e.Message();
        }
        canceller.join();
        EXPECT_LT(clock.elapsed(), 20000) << c.name;
        if (c.abort) {
            EXPECT_EQ(kind, "lost") << c.name << ": " << error.toStdString();
            EXPECT_TRUE(error.startsWith(QString::fromUtf8("A conexão com o banco de dados foi perdida.")))
                << error.toStdString();
        } else {
            EXPECT_EQ(kind, "cancelled") << c.name << ": " << error.toStdString();
            EXPECT_EQ(error, QString::fromUtf8("Operação cancelada pelo usuário."));
        }
        EXPECT_EQ(s.connection.Connected(), c.stillConnected) << c.name;
        EXPECT_EQ(s.Run("select 7 as n from rdb$database").FieldByName("n").AsInteger(), 7) << c.name;
    }
}

// A server that takes the connection and never answers: connecting gives up
// after the bound with a message that says so.
TEST_F(FbFaultsTest, ConnectingToAServerThatDoesNotAnswerGivesUp)
{
    QTcpServer silent;  // listens; the system accepts connections, nobody answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FbConnection connection;
    FbTestServer::Login(connection);
    connection.SetDatabaseName(QStringLiteral("127.0.0.1/%1:/nowhere.fdb").arg(silent.serverPort()));
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        connection.Connect();
    } catch (const VerixaError& e) {
        error = e.Message();
    }
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("O servidor do banco de dados não respondeu em 10 segundos ("))) << error.toStdString();
    EXPECT_FALSE(connection.Connected());
}

}

namespace {

// A cancel that finds nothing running leaves the next statement alone.
TEST_F(FbFaultsTest, ACancelWithNothingRunningCancelsNothingLater)
{
    Session s(BackOfficeDb().Name());
    s.Run("select 1 from rdb$database");
    s.connection.CancelOperation();
    EXPECT_EQ(s.Run("select 7 as n from rdb$database").FieldByName("n").AsInteger(), 7);
}

}
