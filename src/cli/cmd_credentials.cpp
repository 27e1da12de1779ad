// verixa-cli credentials set [--user NAME]: stores the database account that
// both connections log in with in the operating system's credential store.
// The password is read from standard input: typed without echo on a
// terminal, or the first line of a pipe. It is never written anywhere else.

#include "command.h"

#include "db/dbcredentials.h"

#include "base/paths.h"

#include <cstdio>

namespace {

int runCredentials(const QStringList& args)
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
    if (Paths::StdinIsTerminal())
        std::fprintf(stderr, "Password for %s: ", qPrintable(credentials.UserName));
    credentials.Password = Paths::ReadSecretLine().value_or(QString());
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

const CliCommand credentialsCommand("credentials", "credentials set [--user NAME]   store the database account (password on standard input)", runCredentials);

}
