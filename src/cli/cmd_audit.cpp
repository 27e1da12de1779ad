// verixa-cli audit FOLDER --from DD/MM/YYYY --to DD/MM/YYYY
//                  [--backoffice DATABASE] [--terminal NAME | --pos DATABASE] [--report FILE.pdf]
//
// "Comparar BD x XML" without a window. The back-office database is
// --backoffice, else DADOS/Caminho_Dados of the settings file. The
// point-of-sale database is --pos, else the ENDERECO of the active terminal
// named by --terminal, else of the first active terminal. Prints the listing,
// the comparison grid, the memo, the labels and the findings of the files
// (see TNFCeFindings) in five sections. Exit 0 when nothing differs, 1 when a
// difference was found, 2 on an error or a comparison that ended early (its
// message on standard error, nothing on standard output). The settings file
// is only read. --report writes the audit report (PDF) of a comparison that
// ran to its end; failing to write it is an error.
#include "command.h"

#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "audit/nfcefindings.h"
#include "base/inifile.h"
#include "reportloader.h"
#include "base/paths.h"
#include "base/verixaerror.h"
#include "db/dbcredentials.h"
#include "db/dm.h"

#include <QDate>
#include <QDateTime>
#include <exception>
#include <future>
#include "nfe/notasfiscais.h"

namespace {

int usage()
{
    AuditConsole::Err(QStringLiteral(
        "usage: verixa-cli audit FOLDER --from DD/MM/YYYY --to DD/MM/YYYY [--backoffice DATABASE] "
        "[--terminal NAME | --pos DATABASE] [--report FILE.pdf]"));
    return 2;
}

const QString kTerminalSql = QStringLiteral(
    "Select * from TERMINAL where (desativar = 'NAO' OR DESATIVAR IS NULL) ORDER BY NREG");

// The findings of the audited files for the period, from the comparison's
// listing; none when a date is not one (the comparison has said so).
std::vector<TAuditFinding> auditFindings(const TNFCeAudit& audit, const TAuditRequest& request)
{
    const QDate from = QDate::fromString(request.periodStart, QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(request.periodEnd, QStringLiteral("dd/MM/yyyy"));
    if (!from.isValid() || !to.isValid()) return {};
    return audit.Findings(request.files, from, to);
}

int runAudit(const QStringList& args)
{
    QString folder, from, to, backOffice, terminalName, pos, report;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--from") from = value();
        else if (a == u"--to") to = value();
        else if (a == u"--backoffice") backOffice = value();
        else if (a == u"--terminal") terminalName = value();
        else if (a == u"--pos") pos = value();
        else if (a == u"--report") report = value();
        else if (folder.isEmpty() && !a.startsWith(u"--")) folder = a;
        else return usage();
    }
    if (folder.isEmpty() || from.isEmpty() || to.isEmpty()) return usage();
    if (!terminalName.isEmpty() && !pos.isEmpty()) return usage();
    if (!Paths::FolderExists(folder)) {
        AuditConsole::Err(QStringLiteral("Pasta não encontrada: ") + folder);
        return 2;
    }

    // The report's fonts are made ready while the comparison waits on the
    // databases.
    if (!report.isEmpty()) CliReport::Prepare();

    try {
        if (backOffice.isEmpty())
            backOffice = TIniFile(Paths::ConfIni).ReadString(QStringLiteral("DADOS"), QStringLiteral("Caminho_Dados"));
        TDM dm;
        DM = &dm;
        TConsoleAudit console;
        TNFCeAudit& audit = console.audit;
        const TAuditViewMemory& view = console.view;

        // What the comparison asks of the point-of-sale database whatever the
        // files is asked from the moment its terminal is known; the folder's
        // files are found meanwhile, and the back office connected.
        TAuditRequest request;
        request.listFirst = true;
        request.periodStart = from;
        request.periodEnd = to;
        if (!pos.isEmpty()) {
            request.terminal = TAuditTerminal{QString(), pos};
            audit.StartFetch(request, dm);
        }
        std::future<QStringList> files =
            std::async(std::launch::async, [&folder] { return TNFCeAudit::XmlFilesOf(Paths::Local(folder)); });
        dm.IbConexaoNFe.SetDatabaseName(backOffice);
        try {
            dm.IbConexaoNFe.Connect();
        } catch (const VerixaError& e) {
            AuditConsole::Err(QStringLiteral("Não foi possível conectar no Banco!"));
            AuditConsole::Err(e.Message());
            DM = nullptr;
            return 2;
        }

        std::exception_ptr terminalError;
        if (pos.isEmpty()) {
            try {
                FbQuery& t = dm.TBTerminal;
                t.Close();
                t.SetSql(kTerminalSql);
                t.Open();
                for (t.First(); !t.Eof(); t.Next()) {
                    const QString name = t.FieldByName(QStringLiteral("TERMINAL")).AsString();
                    if (terminalName.isEmpty() || name == terminalName) {
                        request.terminal = TAuditTerminal{name, t.FieldByName(QStringLiteral("ENDERECO")).AsString()};
                        break;
                    }
                }
                t.Close();
            } catch (...) {
                terminalError = std::current_exception();
            }
            if (request.terminal) audit.StartFetch(request, dm);
        }
        // A folder that cannot be read is reported first, as when it was
        // read before the terminal was looked up.
        request.files = files.get();
        if (terminalError) std::rethrow_exception(terminalError);
        if (!terminalName.isEmpty() && !request.terminal) {
            AuditConsole::Err(QStringLiteral("Terminal não encontrado: ") + terminalName);
            DM = nullptr;
            return 2;
        }

        int rc = 2;
        try {
            audit.Compare(request, dm, nullptr);
            rc = !audit.ComparisonCompleted() ? 2 : audit.DifferenceFound() ? 1 : 0;
        } catch (const VerixaError& e) {
            AuditConsole::Err(e.Message());
        }
        if (rc == 2) {
            // What the grids hold is no result of the audit: nothing is
            // printed. (A lost connection is closed already.)
            dm.DB_FRENTE.Disconnect();
            dm.IbConexaoNFe.Disconnect();
            DM = nullptr;
            return 2;
        }

        // Neither connection is needed any more: both are closed while the
        // result is written.
        std::future<void> closings[] = {
            std::async(std::launch::async, [&dm] { dm.DB_FRENTE.Disconnect(); }),
            std::async(std::launch::async, [&dm] { dm.IbConexaoNFe.Disconnect(); }),
        };
        QByteArray text = AuditConsole::ComparisonText(audit, view.Memo());
        text += "[findings]\n";
        const std::vector<TAuditFinding> findings = auditFindings(audit, request);
        AuditConsole::AppendLines(text, TNFCeFindings::Lines(findings));
        AuditConsole::Print(text);
        if (!report.isEmpty() && audit.ComparisonCompleted()) {
            TAuditReportHeader header{view.StatusPanel(0), audit.State().lastEmitCNPJCPF,
                                      request.terminal ? (request.terminal->TERMINAL.isEmpty() ? request.terminal->ENDERECO : request.terminal->TERMINAL) : QString(), from, to,
                                      QDateTime::currentDateTime()};
            QString error;
            if (!CliReport::Write(Paths::Local(report), header, audit, findings, &error)) {
                AuditConsole::Err(error);
                rc = 2;
            }
        }
        for (std::future<void>& closing : closings) closing.get();
        DM = nullptr;
        return rc;
    } catch (const VerixaError& e) {
        AuditConsole::Err(e.Message());
        DM = nullptr;
        return 2;
    }
}

const CliCommand auditCommand("audit",
                              "audit FOLDER --from DD/MM/YYYY --to DD/MM/YYYY [--backoffice DATABASE] "
                              "[--terminal NAME | --pos DATABASE] [--report FILE.pdf]",
                              runAudit);

}
