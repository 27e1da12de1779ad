#include "fbapi.h"

#include "base/verixaerror.h"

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
    throw VerixaError(FormatStatus(error.getStatus()));
}

}
