// Findings and the audit report against "Comparar BD x XML" on the demo's
// sales (10 000 by default, with every planted finding): each best of three.
//
//   findings_bench [--sales N] [--no-prepare]
//
// The comparison is timed twice per round: with the listing's cache emptied
// first (every file parsed, as the first comparison of a folder) and again
// (the files known by their bytes). The findings come from the facts the
// listing took of each file; what taking them costs the listing is timed
// apart, on the files' bytes in memory on one thread, and counted with the
// findings of the first comparison. The report is timed alone: it is only
// drawn when asked for. The process's first report also loads the fonts; as
// verixa-cli audit --report and the window do, the first comparison starts
// with AuditReport::Prepare, which readies them beside it (--no-prepare: the
// first report readies them itself). Last, the findings of the folder read
// by themselves (verixa-cli findings), which must give the same lines.
#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "audit/nfceeventfile.h"
#include "audit/nfcefindings.h"
#include "fbtestdb.h"
#include "findingsdemo.h"
#include "report/auditreport.h"

#include "db/fbconnection.h"
#include "nfe/invoiceloader.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the report's fonts
    int sales = 10000;
    bool prepare = true;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--sales" && i + 1 < args.size()) sales = args[++i].toInt();
        else if (args[i] == u"--no-prepare") prepare = false;
    }
    if (!FbTestServer::Available()) {
        std::fprintf(stderr, "%s\n", qPrintable(FbTestServer::UnavailableMessage()));
        return 2;
    }

    QTemporaryDir folder;
    DemoGen::Options o;
    o.sales = sales;
    o.seed = 7;
    DemoGen::Data data = DemoGen::Generate(o);
    DemoGen::PlantFindings(data);
    DemoGen::WriteXmlFiles(data, folder.path());
    DemoGen::WriteFindingFiles(data, folder.path());
    auto pos = FbTestDatabase::Create(QStringLiteral("pos"));
    auto backOffice = FbTestDatabase::Create(QStringLiteral("backoffice"));
    data.options.posDatabase = pos->Name();
    for (auto [db, load] : {std::pair{pos.get(), &DemoGen::LoadPos}, std::pair{backOffice.get(), &DemoGen::LoadBackOffice}}) {
        FbConnection c;
        FbTestServer::Login(c);
        c.SetDatabaseName(db->Name());
        load(data, c);
        c.Disconnect();
    }

    TConsoleAudit console;
    TNFCeAudit& audit = console.audit;
    TDM dm;
    DM = &dm;
    FbTestServer::Login(dm.IbConexaoNFe);
    FbTestServer::Login(dm.DB_FRENTE);
    dm.IbConexaoNFe.SetDatabaseName(backOffice->Name());
    TAuditRequest req;
    req.listFirst = true;
    req.files = TNFCeAudit::XmlFilesOf(folder.path());
    req.periodStart = data.periodStart().toString(QStringLiteral("dd/MM/yyyy"));
    req.periodEnd = data.periodEnd().toString(QStringLiteral("dd/MM/yyyy"));
    req.terminal = TAuditTerminal{data.options.terminal, pos->Name()};

    const QDate from = data.periodStart(), to = data.periodEnd();
    double firstCompare = 1e9, knownCompare = 1e9, findings = 1e9, report = 1e9;
    double processFirstCompare = 0, firstReport = 0;
    std::vector<TAuditFinding> found;
    const QString pdf = folder.filePath(QStringLiteral("auditoria.pdf"));
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        audit.ListingCache().Clear();
        if (k == 0 && prepare) AuditReport::Prepare();
        t.start();
        audit.Compare(req, dm, nullptr);
        firstCompare = std::min(firstCompare, t.nsecsElapsed() / 1e9);
        if (k == 0) processFirstCompare = t.nsecsElapsed() / 1e9;
        t.restart();
        found = audit.Findings(req.files, from, to);
        findings = std::min(findings, t.nsecsElapsed() / 1e9);
        t.restart();
        AuditReport::Write(pdf, TAuditReportHeader{QStringLiteral("DEMO"), data.options.cnpj, data.options.terminal,
                                                   req.periodStart, req.periodEnd, QDateTime::currentDateTime()},
                           audit, found);
        report = std::min(report, t.nsecsElapsed() / 1e9);
        if (k == 0) firstReport = t.nsecsElapsed() / 1e9;  // with the process's first use of the fonts
        t.restart();
        audit.Compare(req, dm, nullptr);
        knownCompare = std::min(knownCompare, t.nsecsElapsed() / 1e9);
    }
    dm.DB_FRENTE.Disconnect();
    dm.IbConexaoNFe.Disconnect();
    DM = nullptr;

    // What the listing's workers spend on the findings' facts of a file
    // whose bytes they hold.
    std::vector<QByteArray> bytes;
    for (const QString& f : req.files) bytes.push_back(ReadInvoiceFileBytes(f));
    double facts = 1e9;
    int invoices = 0;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        invoices = 0;
        for (const QByteArray& b : bytes) invoices += ReadNFeFileFacts(b).invoice ? 1 : 0;
        facts = std::min(facts, t.nsecsElapsed() / 1e9);
    }
    double alone = 1e9;
    std::vector<TAuditFinding> readAlone;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        readAlone = TNFCeFindings::Compute(req.files, from, to);
        alone = std::min(alone, t.nsecsElapsed() / 1e9);
    }
    const bool same = TNFCeFindings::Lines(readAlone) == TNFCeFindings::Lines(found);

    auto percent = [](double part, double whole) { return 100.0 * part / whole; };
    std::printf("\"Comparar BD x XML\" on %d files (listing included): %.3f s first listing (cache emptied), "
                "%.3f s files known\n",
                int(req.files.size()), firstCompare, knownCompare);
    std::printf("findings' facts in the listing, on the bytes in memory, one thread: %.4f s (%d invoices)\n", facts,
                invoices);
    std::printf("findings (%d) from the listing's facts: %.4f s; report: %.4f s\n", int(found.size()), findings, report);
    std::printf("the process's first report: %.4f s, after the process's first comparison (%.3f s) %s\n", firstReport,
                processFirstCompare,
                prepare ? "with the report's fonts readied beside it (AuditReport::Prepare)" : "without AuditReport::Prepare");
    std::printf("comparison + findings: +%.1f%% first listing, +%.1f%% files known (target <= 10%%)\n",
                percent(facts + findings, firstCompare), percent(findings, knownCompare));
    std::printf("comparison + findings + report: +%.1f%% first listing, +%.1f%% files known (target <= 10%%)\n",
                percent(facts + findings + report, firstCompare), percent(findings + report, knownCompare));
    std::printf("comparison + findings + the process's first report: +%.1f%% first listing (target <= 10%%)\n",
                percent(facts + findings + firstReport, firstCompare));
    std::printf("findings reading the folder themselves (verixa-cli findings): %.3f s; same lines: %s\n", alone,
                same ? "yes" : "NO");
    return same ? 0 : 1;
}
