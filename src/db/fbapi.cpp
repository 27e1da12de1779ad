/*
 * Loads the Firebird client library on demand and turns its failures into the program's own
 * exceptions. Master is the root; Util and Dispatcher get their interfaces from it once and keep
 * them in function-local statics. Raise sorts an FbException by the codes in its status vector,
 * and FbError carries those codes on so that callers can still ask for them.
 */
#include "fbapi.h"

#include "base/verixaerror.h"
#include "dberrors.h"
#include "fberror.h"

#include <QLibrary>
#include <algorithm>
#include <vector>

using namespace Firebird;

namespace FbApi {

IMaster* Master()
{
    // The client library is loaded at its first use, not when the program
    // starts: a command that opens no database does not pay for loading it.
    // Its one entry point gives every interface.
    static IMaster* master = [] {
        QLibrary library(QStringLiteral("fbclient"), 2);
        using GetMaster = IMaster* (*)();
        const auto get = reinterpret_cast<GetMaster>(library.resolve("fb_get_master_interface"));
        // A throw leaves the static uninitialised, so the next call tries to load the library
        // again.
        if (!get)
            throw VerixaError(QStringLiteral("Biblioteca cliente do Firebird não encontrada: %1").arg(library.errorString()));
        return get();
    }();
    return master;
}

IUtil* Util()
{
    static IUtil* util = Master()->getUtilInterface();
    return util;
}

IProvider* Dispatcher()
{
    static IProvider* dispatcher = Master()->getDispatcher();
    return dispatcher;
}

QString FormatStatus(IStatus* status)
{
    char buffer[4096];
    unsigned length = Util()->formatStatus(buffer, sizeof buffer, status);
    // Clamped so that the conversion below stays inside the buffer.
    if (length >= sizeof buffer) length = sizeof buffer - 1;
    // The client's messages are in the system's code page.
    return QString::fromLocal8Bit(buffer, length).trimmed();
}

namespace {

// The error codes of a status vector, in order.
std::vector<ISC_STATUS> errorCodes(IStatus* status)
{
    std::vector<ISC_STATUS> codes;
    const ISC_STATUS* v = status->getErrors();
    // Entries are a tag and one value, except isc_arg_cstring, which takes three slots. The vector
    // {gds, A, string, s, gds, B, end} gives A, B.
    for (int i = 0; v && v[i] != isc_arg_end && i < 64;) {
        if (v[i] == isc_arg_gds) codes.push_back(v[i + 1]);
        i += v[i] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

bool hasCode(IStatus* status, std::initializer_list<ISC_STATUS> wanted)
{
    for (ISC_STATUS code : errorCodes(status))
        if (std::find(wanted.begin(), wanted.end(), code) != wanted.end()) return true;
    return false;
}

}

bool IsConnectionLost(const FbException& error)
{
    return hasCode(error.getStatus(), {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                       isc_conn_lost, isc_att_shutdown, isc_shutdown});
}

void Raise(const FbException& error)
{
    const QString text = FormatStatus(error.getStatus());
    // Tested before cancellation: a vector holding both kinds of code counts as a lost connection.
    if (IsConnectionLost(error))
        throw DbConnectionLost(QStringLiteral("A conexão com o banco de dados foi perdida.\n") + text);
    if (hasCode(error.getStatus(), {isc_cancelled}))
        throw DbOperationCancelled(QStringLiteral("Operação cancelada pelo usuário."));
    const std::vector<ISC_STATUS> codes = errorCodes(error.getStatus());
    throw FbError(text, std::vector<long>(codes.begin(), codes.end()));
}

}

bool FbError::Has(long code) const
{
    for (long c : codes_)
        if (c == code) return true;
    return false;
}

bool FbError::IsConflict() const
{
    // Has searches all the codes, so a conflict reported behind a more general first code is found
    // too.
    return Has(isc_deadlock) || Has(isc_lock_conflict) || Has(isc_update_conflict)
        || Has(isc_unique_key_violation) || Has(isc_no_dup);
}
