#include "command.h"
#include "reportloader.h"

#include "base/paths.h"

#include <QCoreApplication>
#include <memory>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<const CliCommand*>& commands()
{
    static std::vector<const CliCommand*> all;
    return all;
}

int usage()
{
    std::fputs("usage: verixa-cli COMMAND [ARGS]\n\ncommands:\n", stderr);
    for (const CliCommand* c : commands()) std::fprintf(stderr, "  %s\n", c->usage);
    return 2;
}

}

CliCommand::CliCommand(const char* name_, const char* usage_, Run run_)
    : name(name_), usage(usage_), run(run_)
{
    commands().push_back(this);
}

int main(int argc, char** argv)
{
    // Drawing a PDF report needs the fonts of a GUI application, which the
    // report module makes; without a display it runs on the offscreen
    // platform. Other commands start without the graphics libraries.
    bool gui = false;
    for (int i = 1; i < argc; ++i) gui = gui || std::strcmp(argv[i], "--report") == 0;
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (gui) app.reset(CliReport::MakeApplication(argc, argv));
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    // Arguments keep every byte (a file name that is not valid text names
    // the same file; see Paths::DecodeName).
    QStringList args = Paths::Arguments(argc, argv);
    // Ctrl+C and SIGTERM end the program at once with status 2, also while
    // it waits for a database server.
    Termination::ExitOnSignal("verixa-cli: interrompido", 2);
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") return usage();
    QString name = args.takeFirst();
    for (const CliCommand* c : commands())
        if (name == QLatin1String(c->name)) return c->run(args);
    std::fprintf(stderr, "verixa-cli: unknown command '%s'\n", qPrintable(name));
    return usage();
}
