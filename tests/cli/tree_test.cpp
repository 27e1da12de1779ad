// verixa-cli tree, run as a program: the trees of every invoice of every
// file on standard output, a file that fails named on standard error.
#include "import/invoicetree.h"
#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun Cli(const QStringList& args)
{
    int argc = 1;
    char name[] = "test_cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QProcess p;
    p.start(QStringLiteral(VERIXA_CLI), QStringList{QStringLiteral("tree")} + args);
    CliRun r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Data(const char* relative)
{
    return QStringLiteral(VERIXA_TEST_DATA "/") + QString::fromLatin1(relative);
}

// The expected output of one file: the tree of each of its invoices in turn.
QString Trees(const QString& path)
{
    TNotasFiscais notas;
    LoadInvoiceFile(notas, path);
    QString text;
    for (int i = 0; i < notas.Count(); ++i) text += InvoiceTreeText(BuildInvoiceTree(notas[i].NFe));
    return text;
}

TEST(CliTree, PrintsEachInvoiceOfEachFileAndNamesTheFileThatFails)
{
    const QString two = Data("xml/two_nfce.xml");
    const QString txt = Data("txt/nfe200.txt");
    const QString bad = Data("tree/nfe400_proc.tree");  // not an invoice

    const CliRun ok = Cli({two, txt});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.err.toStdString(), "");
    EXPECT_EQ(ok.out.toStdString(), (Trees(two) + Trees(txt)).toStdString());
    EXPECT_EQ(ok.out.count(QStringLiteral("\ndhRecbto= ")) + 1, 3) << "two invoices, then one";
    EXPECT_TRUE(ok.out.contains(QStringLiteral("\nhSaiEnt= 14:30:00\n")));

    const CliRun withBad = Cli({bad, txt});
    EXPECT_EQ(withBad.exitCode, 1);
    EXPECT_TRUE(withBad.err.startsWith(bad + QStringLiteral(": Arquivo NFe Inválido: "))) << withBad.err.toStdString();
    EXPECT_EQ(withBad.out.toStdString(), Trees(txt).toStdString());

    EXPECT_EQ(Cli({}).exitCode, 2);
}

}  // namespace
