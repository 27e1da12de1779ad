#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace Firebird { class IAttachment; }
class FbTransaction;

// A client/server connection to one Firebird database (SQL dialect 3,
// connection character set WIN1252, no login dialog).
//
// The database name is in the client's connection-string form
// ("127.0.0.1:C:\Data\DADOS.FDB", "localhost:/tmp/x.fdb"). Connect raises
// VerixaError with the client's own message when the database cannot be
// opened, and "Database name is missing" when the name is empty. Queries of
// a connection that is not connected connect it first.
//
// The connection does not own its transactions; they register themselves and
// must not outlive it.
class FbConnection {
public:
    FbConnection();
    ~FbConnection();
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    void SetDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& DatabaseName() const { return databaseName_; }
    void SetUserName(const QString& name) { userName_ = name; }
    const QString& UserName() const { return userName_; }
    // Kept in memory only; there is no getter.
    void SetPassword(const QString& password) { password_ = password; }

    // Connecting a connected database does nothing.
    void Connect();
    // Closes the open queries and rolls back the transactions still active,
    // then detaches. Nothing happens when not connected. A failure of the
    // server while detaching still leaves the connection closed.
    void Disconnect();
    bool Connected() const;

    // Connecting gives up after FbApi::ConnectTimeoutSeconds when the server
    // does not answer, with the client's message.

    // Asks the server to stop the statement running on this connection (it
    // then fails with DbOperationCancelled); with `abort`, closes the
    // connection on the client's side at once, for a server that does not
    // answer (the statement fails with DbConnectionLost; the server rolls
    // back). Callable from any thread, also while a statement runs; does
    // nothing when not connected.
    void CancelOperation(bool abort = false);
    // After DbConnectionLost: forgets the attachment without talking to the
    // server, closing the queries and transactions; the next use connects
    // again.
    void Lost();

    // For tools and tests (the program itself creates no database): creates
    // the database named by DatabaseName (SQL dialect 3, page size 16384, the
    // given default character set) and stays connected to it. Without forced
    // writes a commit does not wait for the disk: for throw-away test data only.
    void CreateDatabase(const QString& defaultCharSet = QStringLiteral("WIN1252"), bool forcedWrites = true);
    // Drops the connected database; the connection is then closed.
    void DropDatabase();

    // Client layer.
    Firebird::IAttachment* Attachment() const { return attachment_; }
    // Changes on every connect, so that statements prepared on an earlier
    // attachment are recognised as gone.
    unsigned Generation() const { return generation_; }
    void Register(FbTransaction* transaction);
    void Unregister(FbTransaction* transaction);

private:
    void Attach(bool create, const QString& defaultCharSet, bool forcedWrites = true);

    QString databaseName_;
    QString userName_ = QStringLiteral("SYSDBA");
    QString password_;
    Firebird::IAttachment* attachment_ = nullptr;
    unsigned generation_ = 0;
    std::vector<FbTransaction*> transactions_;
    std::mutex cancelMutex_;  // attachment_ against CancelOperation from other threads
};
