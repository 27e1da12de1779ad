#include "fbconnection.h"

#include "base/paths.h"
#include "base/verixaerror.h"
#include "fbapi.h"
#include "fbtransaction.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace Firebird;

FbConnection::FbConnection() = default;

FbConnection::~FbConnection()
{
    Disconnect();
}

bool FbConnection::Connected() const
{
    return attachment_ != nullptr;
}

void FbConnection::Connect()
{
    Attach(false, QString());
}

void FbConnection::CreateDatabase(const QString& defaultCharSet, bool forcedWrites)
{
    if (attachment_) throw VerixaError(QStringLiteral("Database already connected"));
    Attach(true, defaultCharSet, forcedWrites);
}

void FbConnection::DropDatabase()
{
    Connect();
    for (FbTransaction* t : std::vector<FbTransaction*>(transactions_)) t->ConnectionClosing();
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        attachment_->dropDatabase(status);  // releases the handle on success
    } catch (const FbException& e) {
        FbApi::Raise(e);
    }
    attachment_ = nullptr;
    ++generation_;
}

void FbConnection::Attach(bool create, const QString& defaultCharSet, bool forcedWrites)
{
    if (attachment_) return;
    if (databaseName_.isEmpty()) throw VerixaError(QStringLiteral("Database name is missing"));

    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    IXpbBuilder* dpb = nullptr;
    QElapsedTimer clock;
    clock.start();
    try {
        dpb = FbApi::Util()->getXpbBuilder(status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(status, isc_dpb_sql_dialect, 3);
        dpb->insertInt(status, isc_dpb_connect_timeout, FbApi::ConnectTimeoutSeconds);
        dpb->insertString(status, isc_dpb_lc_ctype, FbApi::ConnectionCharSet);
        // Names and passwords as the client expects them: in the system's
        // code page, like the database path.
        if (!userName_.isEmpty())
            dpb->insertString(status, isc_dpb_user_name, userName_.toLocal8Bit().constData());
        if (!password_.isEmpty())
            dpb->insertString(status, isc_dpb_password, password_.toLocal8Bit().constData());
        if (create) {
            dpb->insertInt(status, isc_dpb_page_size, 16384);
            dpb->insertString(status, isc_dpb_set_db_charset, defaultCharSet.toLatin1().constData());
            dpb->insertInt(status, isc_dpb_force_write, forcedWrites ? 1 : 0);
        }
        const QByteArray name = databaseName_.toLocal8Bit();
        IAttachment* attachment = create ? FbApi::Dispatcher()->createDatabase(status, name.constData(),
                                                                               dpb->getBufferLength(status),
                                                                               dpb->getBuffer(status))
                                         : FbApi::Dispatcher()->attachDatabase(status, name.constData(),
                                                                               dpb->getBufferLength(status),
                                                                               dpb->getBuffer(status));
        {
            // CancelOperation may look at it from another thread.
            std::lock_guard lock(cancelMutex_);
            attachment_ = attachment;
        }
        dpb->dispose();
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        Termination::Reclaim();
        // Not "lost": there was no connection yet.
        QString text = FbApi::FormatStatus(e.getStatus());
        if (clock.elapsed() >= FbApi::ConnectTimeoutSeconds * 1000 - 500)
            text = QStringLiteral("O servidor do banco de dados não respondeu em %1 segundos (%2).\n")
                       .arg(FbApi::ConnectTimeoutSeconds)
                       .arg(databaseName_) + text;
        throw VerixaError(text);
    }
    // The client installs its own SIGINT and SIGTERM handlers when it first
    // attaches; the program's own take them back.
    Termination::Reclaim();
    ++generation_;
}

void FbConnection::Lost()
{
    if (!attachment_) return;
    // No detach: the server does not answer. The transactions' handles go
    // with the attachment; the server rolls the transactions back when it
    // sees the connection gone.
    for (FbTransaction* t : std::vector<FbTransaction*>(transactions_)) t->ConnectionLost();
    IAttachment* attachment = attachment_;
    {
        std::lock_guard lock(cancelMutex_);
        attachment_ = nullptr;
    }
    attachment->release();
    ++generation_;
}

void FbConnection::CancelOperation(bool abort)
{
    std::lock_guard lock(cancelMutex_);
    IAttachment* attachment = attachment_;
    if (!attachment) return;
    FbApi::Status statusHolder;
    try {
        attachment->cancelOperation(statusHolder.Get(), abort ? fb_cancel_abort : fb_cancel_raise);
    } catch (const FbException&) {
        // Nothing running, or the connection is gone already.
    }
}

void FbConnection::Disconnect()
{
    if (!attachment_) return;
    for (FbTransaction* t : std::vector<FbTransaction*>(transactions_)) t->ConnectionClosing();
    IAttachment* attachment = attachment_;
    {
        std::lock_guard lock(cancelMutex_);
        attachment_ = nullptr;
    }
    ++generation_;
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        attachment->detach(status);
    } catch (const FbException&) {
        // The server is gone or refused; the handle is dropped all the same.
        attachment->release();
    }
}

void FbConnection::Register(FbTransaction* transaction)
{
    transactions_.push_back(transaction);
}

void FbConnection::Unregister(FbTransaction* transaction)
{
    std::erase(transactions_, transaction);
}
