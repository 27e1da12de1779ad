// verixa-cli findings FOLDER --from DD/MM/YYYY --to DD/MM/YYYY
//
// The findings of the folder's NFC-e files for the period, one line each
// (see TNFCeFindings), without any database. Exit 0 when there are none,
// 1 when there are, 2 on an error (its message on standard error).
#include "command.h"

#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "audit/nfcefindings.h"
#include "base/paths.h"

#include <QDate>

namespace {

int usage()
{
    AuditConsole::Err(QStringLiteral("usage: verixa-cli findings FOLDER --from DD/MM/YYYY --to DD/MM/YYYY"));
    return 2;
}

int runFindings(const QStringList& args)
{
    QString folder, from, to;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--from") from = value();
        else if (a == u"--to") to = value();
        else if (folder.isEmpty() && !a.startsWith(u"--")) folder = a;
        else return usage();
    }
    if (folder.isEmpty() || from.isEmpty() || to.isEmpty()) return usage();
    const QDate start = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
    const QDate end = QDate::fromString(to, QStringLiteral("dd/MM/yyyy"));
    if (!start.isValid()) {
        AuditConsole::Err(QStringLiteral("Data inicial inválida"));
        return 2;
    }
    if (!end.isValid()) {
        AuditConsole::Err(QStringLiteral("Data final inválida"));
        return 2;
    }
    if (!Paths::FolderExists(folder)) {
        AuditConsole::Err(QStringLiteral("Pasta não encontrada: ") + folder);
        return 2;
    }
    const std::vector<TAuditFinding> findings =
        TNFCeFindings::Compute(TNFCeAudit::XmlFilesOf(Paths::Local(folder)), start, end);
    for (const QString& line : TNFCeFindings::Lines(findings)) AuditConsole::Out(line);
    return findings.empty() ? 0 : 1;
}

const CliCommand findingsCommand("findings", "findings FOLDER --from DD/MM/YYYY --to DD/MM/YYYY", runFindings);

}
