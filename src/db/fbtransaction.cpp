/*
 * Holds at most one live server transaction for a connection and ends it together with the queries
 * that run in it. A non-null transaction_ means active; starting an active transaction, or ending
 * an inactive one, returns at once. Commit, Rollback and both connection notices first tell the
 * registered queries to close, and only then touch the handle. The object registers itself with
 * the connection on construction and unregisters on destruction, so the connection must outlive
 * it.
 */
#include "fbtransaction.h"

#include "fbapi.h"
#include "fbconnection.h"
#include "fbquery.h"

#include <algorithm>
#include <vector>

using namespace Firebird;

FbTransaction::FbTransaction(FbConnection& connection) : connection_(connection)
{
    connection_.Register(this);
}

FbTransaction::~FbTransaction()
{
    // Never commit on the way out: only explicit commits make writes durable.
    RollbackQuietly();
    connection_.Unregister(this);
}

void FbTransaction::StartTransaction()
{
    if (transaction_) return;
    connection_.Connect();
    std::vector<unsigned char> tpb = {
        isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
    };
    if (lockWaitSeconds_ > 0) {
        tpb.push_back(isc_tpb_wait);
        tpb.push_back(isc_tpb_lock_timeout);
        tpb.push_back(4);
        // The time-out travels as four bytes, lowest first, matching the length 4 pushed before
        // it: 300 seconds becomes 44, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) tpb.push_back(static_cast<unsigned char>(lockWaitSeconds_ >> shift));
    } else {
        tpb.push_back(isc_tpb_nowait);
    }
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        transaction_ = connection_.Attachment()->startTransaction(status, unsigned(tpb.size()), tpb.data());
    } catch (const FbException& e) {
        FbApi::Raise(e);
    }
}

void FbTransaction::Commit()
{
    if (!transaction_) return;
    CloseQueries();
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        transaction_->commit(status);  // releases the handle on success
    } catch (const FbException& e) {
        FbApi::Raise(e);
    }
    transaction_ = nullptr;
}

void FbTransaction::Rollback()
{
    if (!transaction_) return;
    CloseQueries();
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        transaction_->rollback(status);
    } catch (const FbException& e) {
        FbApi::Raise(e);
    }
    transaction_ = nullptr;
}

void FbTransaction::CloseQueries()
{
    // The loop walks a copy, so a query that changes queries_ during the call cannot invalidate
    // the iteration.
    for (FbQuery* q : std::vector<FbQuery*>(queries_)) q->TransactionEnding();
}

void FbTransaction::ConnectionClosing()
{
    // Results close first, then prepared statements, and the rollback comes last.
    CloseQueries();
    for (FbQuery* q : std::vector<FbQuery*>(queries_)) q->ConnectionClosing();
    RollbackQuietly();
}

void FbTransaction::ConnectionLost()
{
    CloseQueries();
    for (FbQuery* q : std::vector<FbQuery*>(queries_)) q->ConnectionClosing();
    if (transaction_) transaction_->release();
    transaction_ = nullptr;
}

void FbTransaction::RollbackQuietly()
{
    if (!transaction_) return;
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        transaction_->rollback(status);
    } catch (const FbException&) {
        // A failed rollback leaves the handle referenced, so it is released here.
        transaction_->release();
    }
    transaction_ = nullptr;
}

void FbTransaction::Register(FbQuery* query)
{
    queries_.push_back(query);
}

void FbTransaction::Unregister(FbQuery* query)
{
    std::erase(queries_, query);
}
