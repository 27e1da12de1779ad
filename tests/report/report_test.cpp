// The demo end to end through the programs a user runs: verixa-gendemo
// fills a folder and two databases, verixa-cli prints the findings and
// writes the audit report, whose text (pdftotext) must tell every
// discrepancy the demo planted.
#include "fbtestdb.h"
#include "findingsdemo.h"
#include "report/auditreport.h"

#include "audit/auditconsole.h"
#include "base/brformat.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

namespace {

struct Outcome {
    int code = -1;
    QString out, err;
};

Outcome run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(300000)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

class DemoReport : public FirebirdSuite {
protected:
    QTemporaryDir dir;
    QString xml() const { return dir.filePath(QStringLiteral("xml")); }
    // The demo's data as verixa-gendemo makes it with its default options.
    DemoGen::Data demo() const
    {
        DemoGen::Data data = DemoGen::Generate(DemoGen::Options{});
        DemoGen::PlantFindings(data);
        return data;
    }
};

TEST_F(DemoReport, FindingsAndReportTellEveryPlantedDiscrepancy)
{
    const Outcome gen = run(QStringLiteral(VERIXA_GENDEMO),
                        {"--xml", xml(), "--pos", PosDb().Name(), "--backoffice", BackOfficeDb().Name()});
    ASSERT_EQ(gen.code, 0) << gen.err.toStdString();
    const DemoGen::Data data = demo();
    const QStringList expected = DemoGen::FindingLines(data);
    ASSERT_EQ(expected.size(), 9) << "one line per planted finding";
    for (const QString& note : data.notes) EXPECT_TRUE(gen.out.contains(note)) << note.toStdString();

    // Without a database.
    const Outcome findings = run(QStringLiteral(VERIXA_CLI), {"findings", xml(), "--from", "01/11/2026", "--to", "30/11/2026"});
    EXPECT_EQ(findings.code, 1);
    EXPECT_EQ(findings.out.split(u'\n', Qt::SkipEmptyParts), expected);
    EXPECT_EQ(findings.err, "") << "event and voiding files are no invalid files";
    const Outcome none = run(QStringLiteral(VERIXA_CLI), {"findings", xml(), "--from", "01/01/2020", "--to", "31/01/2020"});
    EXPECT_EQ(none.code, 1) << "every file of the folder is then outside the period";
    EXPECT_TRUE(none.out.startsWith("FORA_DO_PERIODO;")) << none.out.toStdString();
    QTemporaryDir empty;
    EXPECT_EQ(run(QStringLiteral(VERIXA_CLI), {"findings", empty.path(), "--from", "01/11/2026", "--to", "30/11/2026"}).code, 0);
    EXPECT_EQ(run(QStringLiteral(VERIXA_CLI), {"findings", xml(), "--from", "31/02/2026", "--to", "30/11/2026"}).code, 2);
    EXPECT_EQ(run(QStringLiteral(VERIXA_CLI), {"findings", xml()}).code, 2);

    // The audit: its last section and the report.
    const QString pdf = dir.filePath(QStringLiteral("auditoria.pdf"));
    const Outcome audit = run(QStringLiteral(VERIXA_CLI), {"audit", xml(), "--from", "01/11/2026", "--to", "30/11/2026",
                                                       "--backoffice", BackOfficeDb().Name(), "--pos", PosDb().Name(),
                                                       "--report", pdf});
    ASSERT_EQ(audit.code, 1) << audit.err.toStdString();
    const qsizetype section = audit.out.indexOf(QStringLiteral("[findings]\n"));
    ASSERT_GE(section, 0);
    EXPECT_EQ(audit.out.mid(section + 11).split(u'\n', Qt::SkipEmptyParts), expected);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the report";
    const Outcome text = run(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    const QString report = text.out;
    const QString flat = squeezed(report);
    for (const char* heading : {"Relatório de auditoria NFC-e", "MERCADO VERIXA DEMO LTDA", "12.345.678/0001-95",
                                "Terminal:", "01/11/2026 a 30/11/2026", "Resumo", "Totais diários", "Diferenças", "Achados"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(heading))) << heading;
    for (const QString& line : expected) EXPECT_TRUE(flat.contains(squeezed(line))) << line.toStdString();
    // The discrepancies of the comparison, each under its heading.
    auto after = [&](const char* heading) { return flat.mid(flat.indexOf(squeezed(QString::fromUtf8(heading)))); };
    EXPECT_TRUE(after("NFC-e com valor diferente no banco (DIF)").contains("NFC-e000000051")) << "total_ven 2,00 above";
    EXPECT_TRUE(after("Vendas do livro sem XML").contains("NFC-e000000101")) << "sale without its file";
    EXPECT_TRUE(after("XML sem venda no livro").contains("NFC-e000000301")) << "file without a sale";
    EXPECT_TRUE(flat.contains("<-DIF")) << "the book rows the breakdown does not cover";
    EXPECT_TRUE(flat.contains(squeezed(QStringLiteral("ainda consta no livro de saída")))) << "the cancelled sale still sold";
    EXPECT_TRUE(report.contains(QStringLiteral("Dias com diferença: ")));
    EXPECT_FALSE(report.contains(QStringLiteral("Dias com diferença: nenhum")));

    // Set in the module's own typeface alone: one font in the file.
    const Outcome fonts = run(QStandardPaths::findExecutable(QStringLiteral("pdffonts")), {pdf});
    ASSERT_EQ(fonts.code, 0) << fonts.err.toStdString();
    const QStringList listed = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(listed.size(), 1) << fonts.out.toStdString();
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("VerixaSans "))) << fonts.out.toStdString();
}

// The report reads the audit's amount texts digit by digit: for those the
// audit writes, and for the texts next to them that it leaves to the general
// reader, it must give what BrFormat::ParseAmount gives (zero for none).
TEST(ReportAmounts, ReadAsTheGeneralReaderReadsThem)
{
    QStringList texts;
    for (qint64 raw : {0LL, 100LL, 5000LL, 9999LL, 12345000LL, -1209000LL, -100LL, 10000000000LL, 999999999999990000LL,
                       -123456789012345600LL}) {
        const Decimal value = Decimal::FromRaw(raw);
        texts << BrFormat::Amount(value) << BrFormat::AmountGrouped(value) << "   " + BrFormat::Amount(value) + " ";
    }
    texts << "" << " " << "-" << "0" << "-0,00" << "7" << "1.234" << "12.34,5" << "1234.567,00" << ".123,00" << ",50"
          << "5," << "1,2345" << "1,23456" << "1,23455" << "+1,00" << "1..234,00" << "1.2345,00" << "1.23,00"
          << "abc" << "1,2a" << "1,2,3" << "--1,00" << "999999999999999,99" << "99.999.999.999.999,99"
          << "1 234,00" << "1.234,50-";
    for (const QString& text : texts)
        EXPECT_EQ(AuditReport::CellAmount(text), BrFormat::ParseAmount(text).value_or(Decimal())) << text.toStdString();
}

// Rows that start a page keep the font of their section: the page's footer,
// drawn in a font of its own when the page starts, leaves the painter as it
// was. A listing without a comparison puts every file under "XML sem venda
// no livro", over several pages.
TEST(ReportPages, RowsStartingAPageKeepTheirFont)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test_report";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);  // the report's fonts
    QTemporaryDir dir;
    DemoGen::Options options;
    options.sales = 150;
    DemoGen::WriteXmlFiles(DemoGen::Generate(options), dir.path());
    TConsoleAudit console;
    ASSERT_TRUE(console.audit.List(TNFCeAudit::XmlFilesOf(dir.path())));
    const QString pdf = dir.filePath(QStringLiteral("auditoria.pdf"));
    AuditReport::Write(pdf, TAuditReportHeader{QStringLiteral("DEMO"), options.cnpj, options.terminal, "01/11/2026",
                                               "30/11/2026", QDateTime::currentDateTime()},
                       console.audit, {});

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the report";
    const Outcome words = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_EQ(words.code, 0) << words.err.toStdString();
    // The height of each row's first word ("NFC-e" at the left margin, then
    // the number), by page.
    const QRegularExpression word(QStringLiteral("<page |<word xMin=\"40\\.0+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                                                 "yMax=\"([0-9.]+)\">NFC-e</word>\\s*<word [^>]*>[0-9]{9}</word>"));
    int page = 0;
    std::map<int, QSet<QString>> heights;
    for (auto m = word.globalMatch(words.out); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        if (w.captured(1).isEmpty()) ++page;
        else heights[page].insert(QString::number(w.captured(2).toDouble() - w.captured(1).toDouble(), 'f', 2));
    }
    ASSERT_GE(heights.size(), 2u) << "rows on more than one page";
    QSet<QString> all;
    for (const auto& [p, h] : heights) all.unite(h);
    EXPECT_EQ(all.size(), 1) << QStringList(all.begin(), all.end()).join(u' ').toStdString();
}

}
