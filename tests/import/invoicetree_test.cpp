// The invoice tree of whole invoices, compared line by line with trees
// written out by hand next to each fixture (tests/data/tree/*.tree).
#include "import/invoicetree.h"

#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <string>

namespace {

QString Data(const char* relative)
{
    return QStringLiteral(VERIXA_TEST_DATA "/") + QString::fromLatin1(relative);
}

QString ReadUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Where two texts first differ, as "line N: got ACTUAL, expected EXPECTED";
// empty when they are equal. A whole tree is hundreds of lines, so a failure
// names the line rather than printing both texts.
std::string FirstDifference(const QString& actual, const QString& expected)
{
    const QStringList a = actual.split(u'\n');
    const QStringList e = expected.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QString got = i < a.size() ? a[i] : QStringLiteral("(end)");
        const QString want = i < e.size() ? e[i] : QStringLiteral("(end)");
        if (got != want)
            return QStringLiteral("line %1: got \"%2\", expected \"%3\"").arg(i + 1).arg(got, want).toStdString();
    }
    return std::string();
}

struct TreeCase {
    const char* file;      // the invoice, under tests/data
    InvoiceReader reader;  // the reader that must take it
    const char* expected;  // the tree as the window shows it, under tests/data
};

// One fixture per family of groups:
//  - 4.00 with protocol: referenced documents, ICMS 00/10/60, IPI, PIS and
//    COFINS 01/04/06, volumes with seals, installments, contributor notes;
//  - imports and taxes: declarations with additions (the second one has no
//    number, so the third is not shown), II, every IPI line, PIS/COFINS
//    03/99/02 with their ST groups, ISSQN and its total, retained taxes, no
//    billing at all, a unit price that rounds up only through four places;
//  - special items: authority-issued invoice, vehicle, two medicine lots,
//    fuel on the third item (CIDE3 ...) with every subgroup, two weapons,
//    ICMS partition / simples 900 / 61 / 41, retained transport ICMS with
//    its city code, trailers, fiscal notes, process reference, an export
//    group without the embarkation state (not shown), purchase, a receipt
//    at midnight and a contingency time;
//  - 3.10 and 2.00 invoices (the 2.00 one with an exit time and no exit
//    date, a paper referenced document, a second volume with two seals);
//  - a TXT-layout invoice.
const TreeCase kCases[] = {
    {"xml/nfe400_proc.xml", InvoiceReader::Xml, "tree/nfe400_proc.tree"},
    {"tree/import_taxes.xml", InvoiceReader::Xml, "tree/import_taxes.tree"},
    {"tree/item_groups.xml", InvoiceReader::Xml, "tree/item_groups.tree"},
    {"xml/nfe310.xml", InvoiceReader::Xml, "tree/nfe310.tree"},
    {"tree/nfe200_exit.xml", InvoiceReader::Xml, "tree/nfe200_exit.tree"},
    {"txt/nfe400.txt", InvoiceReader::Txt, "tree/nfe400_txt.tree"},
};

TEST(InvoiceTree, WholeTreesOfEachFamilyOfGroupsMatchTheirWrittenTrees)
{
    for (const TreeCase& c : kCases) {
        SCOPED_TRACE(c.file);
        TNotasFiscais notas;
        ASSERT_EQ(LoadInvoiceFile(notas, Data(c.file)), c.reader);
        ASSERT_EQ(notas.Count(), 1);
        const TNFe& nfe = notas[0].NFe;

        const QString expected = ReadUtf8(Data(c.expected));
        ASSERT_FALSE(expected.isEmpty()) << c.expected;
        const QString text = InvoiceTreeText(BuildInvoiceTree(nfe));
        EXPECT_EQ(FirstDifference(text, expected), "");

        // The parts the import adds at different moments make up the same tree.
        std::vector<TInvoiceTreeNode> parts = BuildInvoiceTreeHead(nfe);
        for (int i = 0; i < nfe.Det.Count(); ++i) parts.push_back(BuildInvoiceTreeItem(nfe, i));
        for (TInvoiceTreeNode& n : BuildInvoiceTreeTail(nfe)) parts.push_back(std::move(n));
        EXPECT_EQ(FirstDifference(InvoiceTreeText(parts), text), "");
    }
}

// The text form: depth-first, two blanks per level, every line ended, one
// line per node even when a value holds line breaks.
TEST(InvoiceTree, TextIndentsTwoBlanksPerLevelBelowTheTop)
{
    const std::vector<TInvoiceTreeNode> nodes = {
        {QStringLiteral("nNF= 1"), {}},
        {QStringLiteral("Transp"),
         {{QStringLiteral("Volume1"),
           {{QStringLiteral("qVol=2"), {}}, {QStringLiteral("Lacre11"), {{QStringLiteral("nLacre=A"), {}}}}}},
          {QStringLiteral("Volume2"), {}}}},
        {QStringLiteral("Cobr"), {}},
        {QStringLiteral("InfAdic"), {{QStringLiteral("infCpl=A\r\nB\nC\rD\n"), {}}}},
    };
    EXPECT_EQ(InvoiceTreeText(nodes),
              QStringLiteral("nNF= 1\nTransp\n  Volume1\n    qVol=2\n    Lacre11\n      nLacre=A\n"
                             "  Volume2\nCobr\nInfAdic\n  infCpl=A B C D \n"));
    EXPECT_EQ(InvoiceTreeText({}), QString());
}

}  // namespace
