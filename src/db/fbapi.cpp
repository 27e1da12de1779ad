#include "fbapi.h"

#include "fberror.h"

#include <ibase.h>
#include <iberror.h>

using namespace Firebird;

namespace FbApi {

IMaster* Master()
{
    static IMaster* master = fb_get_master_interface();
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
    if (length >= sizeof buffer) length = sizeof buffer - 1;
    // The client's messages are in the system's code page.
    return QString::fromLocal8Bit(buffer, length).trimmed();
}

void Raise(const FbException& error)
{
    std::vector<long> codes;
    // The status vector is a list of (argument kind, value) pairs ended by
    // isc_arg_end; every isc_arg_gds pair names one error code.
    const intptr_t* v = error.getStatus()->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds) codes.push_back(static_cast<long>(v[1]));
        if (v[0] == isc_arg_cstring) v += 3;
        else v += 2;
    }
    throw FbError(FormatStatus(error.getStatus()), std::move(codes));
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
    return Has(isc_deadlock) || Has(isc_lock_conflict) || Has(isc_update_conflict)
        || Has(isc_unique_key_violation) || Has(isc_no_dup);
}
