#pragma once

#include <vector>

namespace Firebird { class ITransaction; }
class FbConnection;
class FbQuery;

// A transaction of one connection with the parameters write, read_committed,
// rec_version, nowait (unless SetLockWait asks for a bounded wait): every statement sees the latest committed data, and a
// write that meets a row locked by another transaction fails at once with the
// server's update-conflict message instead of waiting.
//
// It starts by itself when one of its queries is first opened or executed.
// Commit and Rollback close every open query of the transaction (their
// statement texts and parameters stay).
class FbTransaction {
public:
    explicit FbTransaction(FbConnection& connection);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    FbConnection& Connection() const { return connection_; }

    // With a positive value, a write that meets a row locked by another
    // transaction waits up to that many seconds for it to end (then fails with
    // the server's lock time-out) instead of failing at once. Takes effect at
    // the next start.
    void SetLockWait(int seconds) { lockWaitSeconds_ = seconds; }

    // Connects the connection first when needed; starting a transaction that
    // is already active leaves it as it is.
    void StartTransaction();
    // Nothing happens when the transaction is not active.
    void Commit();
    void Rollback();
    bool InTransaction() const { return transaction_ != nullptr; }

    // Client layer.
    Firebird::ITransaction* Handle() const { return transaction_; }
    void Register(FbQuery* query);
    void Unregister(FbQuery* query);
    // The connection is going away: close the queries and drop the handle.
    void ConnectionClosing();
    // The connection is gone: queries closed, the handle dropped without a
    // word to the server.
    void ConnectionLost();

private:
    void CloseQueries();
    // Rolls back an active transaction; a failed rollback only releases it.
    void RollbackQuietly();

    FbConnection& connection_;
    Firebird::ITransaction* transaction_ = nullptr;
    std::vector<FbQuery*> queries_;
    int lockWaitSeconds_ = 0;
};
