// ini_writer FILE SECTION PREFIX COUNT
//
// A second program writing the same settings file: COUNT writes of the keys
// PREFIX_0 .. PREFIX_<COUNT-1> in SECTION, each value the key's own number.
// Exit 0 when every write went through, 1 with the error on standard error.
#include "base/inifile.h"
#include "base/verixaerror.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: ini_writer FILE SECTION PREFIX COUNT\n", stderr);
        return 2;
    }
    const TIniFile ini(args[1]);
    const int count = args[4].toInt();
    try {
        for (int i = 0; i < count; ++i)
            ini.WriteString(args[2], args[3] + u'_' + QString::number(i), QString::number(i));
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
