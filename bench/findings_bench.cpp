// Findings and the audit report against "Comparar BD x XML" on the demo's
// sales (10 000 by default, with every planted finding): each best of three.
//
//   findings_bench [--sales N]
#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "audit/nfcefindings.h"
#include "fbtestdb.h"
#include "findingsdemo.h"
#include "report/auditreport.h"

#include "db/fbconnection.h"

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
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == u"--sales" && i + 1 < args.size()) sales = args[++i].toInt();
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

    double compare = 1e9, findings = 1e9, report = 1e9;
    std::vector<TAuditFinding> found;
    const QString pdf = folder.filePath(QStringLiteral("auditoria.pdf"));
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        audit.Compare(req, dm, nullptr);
        compare = std::min(compare, t.nsecsElapsed() / 1e9);
        t.restart();
        found = TNFCeFindings::Compute(req.files, data.periodStart(), data.periodEnd());
        findings = std::min(findings, t.nsecsElapsed() / 1e9);
        t.restart();
        AuditReport::Write(pdf, TAuditReportHeader{QStringLiteral("DEMO"), data.options.cnpj, data.options.terminal,
                                                   req.periodStart, req.periodEnd, QDateTime::currentDateTime()},
                           audit, found);
        report = std::min(report, t.nsecsElapsed() / 1e9);
    }
    dm.DB_FRENTE.Disconnect();
    dm.IbConexaoNFe.Disconnect();
    DM = nullptr;
    std::printf("\"Comparar BD x XML\" on %d files (listing included): %.3f s\n", int(req.files.size()), compare);
    std::printf("findings (%d): %.3f s; report: %.3f s; together %.1f%% of the comparison (target <= 10%%)\n",
                int(found.size()), findings, report, 100.0 * (findings + report) / compare);
    return 0;
}
