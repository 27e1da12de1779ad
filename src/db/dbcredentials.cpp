/*
 * Finds the database login and saves it in the system's credential store. LoadDbCredentials starts
 * from the defaults, fills in the stored entry if needed and lets the environment win;
 * StoreDbCredentials writes the same one-entry format. Both wait for the store's asynchronous job
 * through RunJob.
 */
#include "dbcredentials.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#ifdef VERIXA_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString Service = QStringLiteral("Verixa");
const QString Key = QStringLiteral("firebird");
// The secret service may have to start (or ask to unlock) first.
constexpr int StoreTimeoutMs = 30000;

#ifdef VERIXA_HAVE_KEYCHAIN
// Runs a keychain job to its end; the jobs report through the event loop.
// Returns an empty text or the store's error.
QString RunJob(QKeychain::Job& job)
{
    if (!QCoreApplication::instance())
        return QStringLiteral("the credential store needs a running application object");
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);  // never a plain-text file
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] { done = true; loop.quit(); });
    QTimer::singleShot(StoreTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A job that finished inside start has already called quit, which does nothing on a loop not
    // yet running; without the check exec would wait for the timeout.
    if (!done) loop.exec();
    if (!done) return QStringLiteral("the credential store did not answer");
    if (job.error() == QKeychain::NoError) return QString();
    if (job.error() == QKeychain::EntryNotFound) return QStringLiteral("no credentials stored");
    // Typically a machine without a desktop session (no Secret Service).
    return QStringLiteral("the credential store is not usable here (%1); "
                          "set ISC_USER and ISC_PASSWORD instead")
        .arg(job.errorString());
}
#endif

}

bool CredentialStoreBuiltIn()
{
#ifdef VERIXA_HAVE_KEYCHAIN
    return true;
#else
    return false;
#endif
}

DbCredentials LoadDbCredentials()
{
    DbCredentials result;
    const QString envUser = qEnvironmentVariable("ISC_USER");
    const QString envPassword = qEnvironmentVariable("ISC_PASSWORD");
#ifdef VERIXA_HAVE_KEYCHAIN
    // With both variables set the store is not asked at all. A failed read is ignored and leaves
    // the defaults.
    if (envUser.isEmpty() || envPassword.isEmpty()) {
        QKeychain::ReadPasswordJob job(Service);
        job.setKey(Key);
        if (RunJob(job).isEmpty()) {
            // Stored as "USER\nPASSWORD".
            const QString data = job.textData();
            const qsizetype newline = data.indexOf(u'\n');
            // "APP\npw" splits at 3 into APP and pw; with nothing before the newline the default
            // user name stays, and without a newline the whole text is the password.
            if (newline > 0) result.UserName = data.left(newline);
            result.Password = newline >= 0 ? data.mid(newline + 1) : data;
        }
    }
#endif
    if (!envUser.isEmpty()) result.UserName = envUser;
    if (!envPassword.isEmpty()) result.Password = envPassword;
    return result;
}

QString StoreDbCredentials(const DbCredentials& credentials)
{
#ifdef VERIXA_HAVE_KEYCHAIN
    // The first newline ends the user name when the entry is read, so only the password may
    // contain one.
    if (credentials.UserName.contains(u'\n')) return QStringLiteral("the user name must be one line");
    QKeychain::WritePasswordJob job(Service);
    job.setKey(Key);
    job.setTextData(credentials.UserName + u'\n' + credentials.Password);
    return RunJob(job);
#else
    Q_UNUSED(credentials);
    return QStringLiteral("this build has no credential store; set ISC_USER and ISC_PASSWORD instead");
#endif
}
