// verixa-cli list FOLDER [--csv FILE]
//
// The NFC-e listing of a folder as the window shows it: one line per row of
// the listing grid (header to trailing empty row, 13 cells joined by ";"),
// then NAME=TEXT for the count and totals labels. Messages such as
// "Arquivo NFe Inválido" go to standard error with the file's name. Exit 2,
// with the CSV file untouched, when the folder cannot be read or the listing
// stopped at a file; 2 also when the CSV file cannot be written.
#include "command.h"

#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "base/paths.h"
#include "base/verixaerror.h"
#include "nfe/notasfiscais.h"

namespace {

int runList(const QStringList& args)
{
    QString folder, csv;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--csv" && i + 1 < args.size()) csv = args[++i];
        else if (folder.isEmpty() && !args[i].startsWith(u"--")) folder = args[i];
        else {
            AuditConsole::Err(QStringLiteral("usage: verixa-cli list FOLDER [--csv FILE]"));
            return 2;
        }
    }
    if (folder.isEmpty()) {
        AuditConsole::Err(QStringLiteral("usage: verixa-cli list FOLDER [--csv FILE]"));
        return 2;
    }
    if (!Paths::FolderExists(folder)) {
        AuditConsole::Err(QStringLiteral("Pasta não encontrada: ") + folder);
        return 2;
    }

    TConsoleAudit console;
    TNFCeAudit& audit = console.audit;

    QStringList files;
    try {
        files = TNFCeAudit::XmlFilesOf(Paths::Local(folder));
    } catch (const VerixaError& e) {
        // Nothing is printed and the CSV file is not touched.
        AuditConsole::Err(e.Message());
        return 2;
    }
    const bool complete = audit.List(files);
    QByteArray text;
    AuditConsole::AppendGrid(text, audit.Listing());
    AuditConsole::AppendLines(text, AuditConsole::ListingFigureLines(audit.Figures()));
    AuditConsole::Print(text);
    if (!complete) return 2;
    if (!csv.isEmpty()) {
        try {
            audit.ExportCsv(Paths::Local(csv));
        } catch (const VerixaError& e) {
            AuditConsole::Err(e.Message());
            return 2;
        }
    }
    return 0;
}

const CliCommand listCommand("list", "list FOLDER [--csv FILE]", runList);

}
