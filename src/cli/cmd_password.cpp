// verixa-cli password: the password that unlocks the company registry's
// configuration page.

#include "command.h"

#include "app/configpassword.h"
#include "base/paths.h"
#include "base/verixaerror.h"

#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

bool StdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// One line of standard input with the terminal's echo switched off while it is typed.
bool ReadLineWithoutEcho(std::string& line)
{
#ifdef _WIN32
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool restore = GetConsoleMode(in, &mode) && SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    const bool ok = bool(std::getline(std::cin, line));
    if (restore) SetConsoleMode(in, mode);
#else
    termios old{};
    const bool restore = tcgetattr(STDIN_FILENO, &old) == 0;
    if (restore) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = bool(std::getline(std::cin, line));
    if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
#endif
    std::fputs("\n", stderr);
    return ok;
}

QString StripLineEnd(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

int Usage()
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

int Run(const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString settings = TConfigPassword::DefaultSettingsFile();
    const qsizetype at = args.indexOf(QStringLiteral("--settings"));
    if (at >= 0) {
        if (at + 1 >= args.size()) return Usage();
        settings = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1) return Usage();
    const TConfigPassword password(settings);

    if (args[0] == QLatin1String("status")) {
        std::printf("%s\n", password.IsSet() ? "set" : "not set");
        return 0;
    }
    if (args[0] != QLatin1String("set")) return Usage();

    QString first;
    std::string line;
    if (StdinIsTerminal()) {
        std::fputs("New configuration password: ", stderr);
        if (!ReadLineWithoutEcho(line)) return 1;
        first = StripLineEnd(line);
        std::fputs("Repeat the password: ", stderr);
        if (!ReadLineWithoutEcho(line)) return 1;
        if (StripLineEnd(line) != first) {
            std::fputs("verixa-cli password: the two entries differ; nothing changed\n", stderr);
            return 1;
        }
    } else {
        if (!std::getline(std::cin, line)) {
            std::fputs("verixa-cli password: no password on standard input\n", stderr);
            return 1;
        }
        first = StripLineEnd(line);
    }
    try {
        password.Set(first);
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "verixa-cli password: %s\n", e.what());
        return 1;
    }
    std::printf("password stored in %s\n", qPrintable(Paths::Display(settings)));
    return 0;
}

const CliCommand command("password", "password set|status [--settings FILE]", Run);

}  // namespace
