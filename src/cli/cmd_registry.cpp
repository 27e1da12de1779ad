// verixa-cli registry: creates a company registry file, for set-up and demos.

#include "command.h"

#include "db/companyregistry.h"
#include "base/paths.h"
#include "base/verixaerror.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives status 2 for a malformed command line, apart from the 1 of a registry that could not be
// written.
int usage()
{
    std::fputs("usage: verixa-cli registry create FILE\n"
               "       verixa-cli registry demo FILE BRUMO_IP BRUMO_DB [FRENTE_IP FRENTE_DB]\n"
               "  create  a new registry with an empty EMPRESAS table\n"
               "  demo    a new registry with two companies: \"MERCADO MODELO LTDA\" on the\n"
               "          back-office database BRUMO_IP:BRUMO_DB, and \"PADARIA EXEMPLO LTDA\"\n"
               "          on the same host with a database file that does not exist (its\n"
               "          connection fails); FRENTE_IP and FRENTE_DB default to BRUMO_IP and\n"
               "          BRUMO_DB. FILE may be in Windows form (C:\\Program Files\\BRUMO\\multiemp.db),\n"
               "          mapped as the program maps it. An existing FILE is refused.\n",
               stderr);
    return 2;
}

// Picks the action from the first word together with the exact argument count, so a known word
// with too few or too many arguments ends in the usage text before any file is created.
int runRegistry(const QStringList& args)
{
    // Both words and file must be there before args[1] is read.
    if (args.size() < 2) return usage();
    const QString& file = args[1];
    try {
        if (args[0] == QLatin1String("create") && args.size() == 2) {
            // The count of 2 covers the word and the file.
            CreateCompanyRegistry(file);
        } else if (args[0] == QLatin1String("demo") && (args.size() == 4 || args.size() == 6)) {
            const QString brumoIp = args[2], brumoDb = args[3];
            // The second address comes as a pair or not at all: 4 arguments reuse the first pair,
            // 6 supply their own, and 5 are refused by the condition above.
            const QString frenteIp = args.size() == 6 ? args[4] : brumoIp;
            const QString frenteDb = args.size() == 6 ? args[5] : brumoDb;
            // The same folder, a file name that does not exist there.
            const qsizetype cut = std::max(brumoDb.lastIndexOf(u'/'), brumoDb.lastIndexOf(u'\\'));
            const QString missing = brumoDb.left(cut + 1) + QStringLiteral("NAO_EXISTE.FDB");
            CreateCompanyRegistry(file);
            // The two rows differ in their identification and in the back-office database; host
            // and second pair are shared.
            AddCompanies(file, {{QStringLiteral("12345678000195"), QStringLiteral("MERCADO MODELO LTDA"),
                                 QStringLiteral("MERCADO MODELO"), brumoIp, brumoDb, frenteIp, frenteDb},
                                {QStringLiteral("98765432000110"), QStringLiteral("PADARIA EXEMPLO LTDA"),
                                 QStringLiteral("PADARIA EXEMPLO"), brumoIp, missing, frenteIp, frenteDb}});
        } else {
            return usage();
        }
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "verixa-cli registry: %s\n", e.what());
        return 1;
    }
    std::printf("registry written to %s\n", qPrintable(Paths::Display(file)));
    return 0;
}

const CliCommand registryCommand("registry", "registry create|demo FILE ...", runRegistry);

}  // namespace
