// verixa-cli credentials set [--user NAME]: stores the database account that
// both connections log in with in the operating system's credential store.
// The password is read from standard input: typed without echo on a
// terminal, or the first line of a pipe. It is never written anywhere else.

#include "command.h"

#include "db/dbcredentials.h"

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

bool ReadLine(std::string& line, bool hide)
{
    if (!hide) return bool(std::getline(std::cin, line));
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

int Run(const QStringList& args)
{
    DbCredentials credentials;
    if (args.value(0) != u"set") {
        std::fputs("usage: verixa-cli credentials set [--user NAME]\n", stderr);
        return 2;
    }
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--user" && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            credentials.UserName = args[++i];
        } else {
            std::fputs("usage: verixa-cli credentials set [--user NAME]\n", stderr);
            return 2;
        }
    }
    const bool terminal = StdinIsTerminal();
    if (terminal) std::fprintf(stderr, "Password for %s: ", qPrintable(credentials.UserName));
    std::string line;
    if (!ReadLine(line, terminal)) {
        std::fputs("verixa-cli: no password given\n", stderr);
        return 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    credentials.Password = QString::fromUtf8(line.data(), qsizetype(line.size()));
    if (credentials.Password.isEmpty()) {
        std::fputs("verixa-cli: no password given\n", stderr);
        return 1;
    }
    const QString error = StoreDbCredentials(credentials);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "verixa-cli: credentials not stored: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stdout, "credentials of %s stored in the system's credential store\n",
                 qPrintable(credentials.UserName));
    return 0;
}

const CliCommand command("credentials", "credentials set [--user NAME]   store the database account (password on standard input)", Run);

}
