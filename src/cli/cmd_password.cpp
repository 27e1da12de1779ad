// verixa-cli password: the password that unlocks the company registry's
// configuration page.

#include "command.h"

#include "db/configpassword.h"
#include "base/paths.h"
#include "base/verixaerror.h"

#include <cstdio>

namespace {

// Returns 2 so that callers can write return usage(); a failed set gives 1 instead.
int usage()
{
    std::fputs("usage: verixa-cli password set [--settings FILE]\n"
               "       verixa-cli password status [--settings FILE]\n"
               "  set     reads the new password twice from the terminal without echo, or once\n"
               "          from standard input (one line), and stores its salted hash\n"
               "  status  prints whether a password is set\n"
               "  FILE    the settings file (default C:\\Program Files\\BRUMO\\Verixa.ini)\n",
               stderr);
    return 2;
}

// The settings option is taken out first, wherever it stands, so the rest must be exactly one
// word. Both "set --settings X" and "--settings X set" reduce to "set"; a second --settings would
// stay behind and fail the size check.
int runPassword(const QStringList& argsIn)
{
    // A copy, because the option and its value are removed from the list below.
    QStringList args = argsIn;
    QString settings = TConfigPassword::DefaultSettingsFile();
    const qsizetype at = args.indexOf(QStringLiteral("--settings"));
    if (at >= 0) {
        // The option as last word has no value to read at the next index.
        if (at + 1 >= args.size()) return usage();
        settings = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1) return usage();
    const TConfigPassword password(settings);

    if (args[0] == QLatin1String("status")) {
        std::printf("%s\n", password.IsSet() ? "set" : "not set");
        return 0;
    }
    if (args[0] != QLatin1String("set")) return usage();

    const bool terminal = Paths::StdinIsTerminal();
    // Prompts go to standard error, which keeps them out of redirected standard output.
    if (terminal) std::fputs("New configuration password: ", stderr);
    std::optional<QString> first = Paths::ReadSecretLine();
    if (!first) {
        std::fputs("verixa-cli password: no password on standard input\n", stderr);
        return 1;
    }
    if (terminal) {
        std::fputs("Repeat the password: ", stderr);
        // An entry that cannot be read compares as an empty optional, which differs from the first
        // one, so it too stops here before anything is stored.
        if (Paths::ReadSecretLine() != first) {
            std::fputs("verixa-cli password: the two entries differ; nothing changed\n", stderr);
            return 1;
        }
    }
    try {
        password.Set(*first);
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "verixa-cli password: %s\n", e.what());
        return 1;
    }
    std::printf("password stored in %s\n", qPrintable(Paths::Display(settings)));
    return 0;
}

const CliCommand passwordCommand("password", "password set|status [--settings FILE]", runPassword);

}  // namespace
