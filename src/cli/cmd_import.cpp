// verixa-cli import [--backoffice DATABASE] [--barcode on|off] [--relation on|off]
//                   [--taxed on|off] FILE...
//
// "Carregar XML" without a window: imports each purchase invoice file into
// the back-office database. The database is --backoffice, else
// DADOS/Caminho_Dados of the settings file (with a company registry present,
// --backoffice is required: the registry's choice is the user's). Each switch
// is its option, else the back office's CONFTELA setting. One line per
// invoice on standard output:
//     FILE: NDOC: importada, lançamento NLANC, N itens
//     FILE: MESSAGE                        (the message the window shows)
// A file that stops goes no further; the next file is imported all the same.
// Exit 0 when every invoice of every file was imported, 1 when any invoice or
// file was refused or rolled back, 2 on a usage or connection error.
#include "command.h"

#include "audit/auditconsole.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "base/verixaerror.h"
#include "db/fbconnection.h"
#include "db/dbcredentials.h"
#include "import/purchaseimport.h"

#include <optional>

namespace {

int usage()
{
    AuditConsole::Err(QStringLiteral(
        "usage: verixa-cli import [--backoffice DATABASE] [--barcode on|off] [--relation on|off] "
        "[--taxed on|off] FILE..."));
    return 2;
}

std::optional<bool> onOff(const QString& text)
{
    if (text == u"on") return true;
    if (text == u"off") return false;
    return std::nullopt;
}

int runImport(const QStringList& args)
{
    QString backOffice;
    std::optional<bool> barcode, relation, taxed;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        auto switchValue = [&](std::optional<bool>& into) {
            into = onOff(value());
            return into.has_value();
        };
        if (a == u"--backoffice") backOffice = value();
        else if (a == u"--barcode") { if (!switchValue(barcode)) return usage(); }
        else if (a == u"--relation") { if (!switchValue(relation)) return usage(); }
        else if (a == u"--taxed") { if (!switchValue(taxed)) return usage(); }
        else if (a.startsWith(u"--")) return usage();
        else files << a;
    }
    if (files.isEmpty()) return usage();

    FbConnection connection;
    try {
        if (backOffice.isEmpty()) {
            if (Paths::FileExists(Paths::CompanyRegistry)) {
                AuditConsole::Err(QStringLiteral(
                    "verixa-cli import: com o cadastro de empresas, informe o banco com --backoffice"));
                return 2;
            }
            backOffice = TIniFile(Paths::ConfIni).ReadString(QStringLiteral("DADOS"), QStringLiteral("Caminho_Dados"));
        }
        const DbCredentials credentials = LoadDbCredentials();
        connection.SetUserName(credentials.UserName);
        connection.SetPassword(credentials.Password);
        connection.SetDatabaseName(backOffice);
        connection.Connect();
    } catch (const VerixaError& e) {
        AuditConsole::Err(QStringLiteral("Não foi possível conectar no Banco!"));
        AuditConsole::Err(e.Message());
        return 2;
    }

    TImportSwitches switches;
    try {
        switches = ReadImportSwitches(connection);
    } catch (const VerixaError& e) {
        AuditConsole::Err(e.Message());
        return 2;
    }
    if (barcode) switches.Barcode = *barcode;
    if (relation) switches.Relation = *relation;
    if (taxed) switches.Taxed = *taxed;

    // The settings file keeps the last document number imported, as the
    // window does, when it is there to be written.
    std::function<void(const QString&)> note;
    if (Paths::FileExists(Paths::ConfIni))
        note = [](const QString& ndoc) {
            TIniFile(Paths::ConfIni).WriteString(QStringLiteral("NFE"), QStringLiteral("NDOC_XML"), ndoc);
        };

    TPurchaseImport import(connection, switches, nullptr, note);
    bool allImported = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        const TFileImportResult result =
            import.ImportFile(Paths::Local(file), i + 1 < files.size() ? Paths::Local(files[i + 1]) : QString());
        if (!result.Loaded) {
            AuditConsole::Out(file + QStringLiteral(": ") + result.Message + QStringLiteral(": ") + result.LoadError);
            allImported = false;
            continue;
        }
        if (result.Invoices.empty()) allImported = false;
        for (const TInvoiceImportResult& invoice : result.Invoices) {
            if (invoice.Result == TInvoiceImportResult::Outcome::Imported) {
                AuditConsole::Out(file + QStringLiteral(": ") + invoice.DocumentNumber
                                  + QStringLiteral(": importada, lançamento ") + QString::number(invoice.EntryNumber)
                                  + QStringLiteral(", ") + QString::number(invoice.Items) + QStringLiteral(" itens"));
            } else {
                AuditConsole::Out(file + QStringLiteral(": ") + invoice.Message);
                allImported = false;
            }
        }
    }
    return allImported ? 0 : 1;
}

const CliCommand importCommand("import", "import [--backoffice DATABASE] [--barcode|--relation|--taxed on|off] FILE...",
                         runImport);

}
