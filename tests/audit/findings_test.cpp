/*
 * Writes small invoice, event and voiding files and checks the finding lines drawn from them, the
 * root element that tells the files apart, and the explanations based on the listing and
 * comparison grids. The builders make the bytes; the table of cases writes them to a folder and
 * compares the findings computed from the files alone with those the audit gives before and after
 * a listing. After a listing the files are deleted first, so List must have run on the same list
 * before Findings is asked. Event and voiding files also pass through the listing itself, where
 * they must leave no trace.
 */
#include "nfcexml.h"
#include "recorders.h"

#include "audit/nfceaudit.h"
#include "audit/nfceeventfile.h"
#include "audit/nfcefindings.h"
#include "base/stringgrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <tuple>

namespace {

// An NFC-e as a terminal writes it, reduced to what the findings read.
struct Inv {
    // The cases fill this by position, as in {1, 3, "2026-11-14", 9, -1}, so a member added or
    // moved here changes what they mean.
    int serie = 1;
    int nNF = 1;
    const char* date = "2026-11-14";
    // The cases use 1 for normal emission and 9 for contingency; the value also goes into the key.
    int tpEmis = 1;
    int cStat = 100;  // -1: no protocol
    int model = 65;
};

// The series is padded to three digits and the number to nine, so series 1, number 2 gives
// 001000000002 after the model. Date and protocol status take no part: two invoices that differ
// only in those share one key.
QString key(const Inv& i)
{
    return QStringLiteral("35261112345678000195%1%2%3%4123456780")
        .arg(i.model)
        .arg(i.serie, 3, 10, QChar(u'0'))
        .arg(i.nNF, 9, 10, QChar(u'0'))
        .arg(i.tpEmis);
}

QByteArray invoice(const Inv& i)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                               "<NFe><infNFe versao=\"4.00\" Id=\"NFe%1\"><ide><cUF>35</cUF><mod>%2</mod><serie>%3</serie>"
                               "<nNF>%4</nNF><dhEmi>%5T10:00:00-03:00</dhEmi><tpEmis>%6</tpEmis></ide>"
                               "<total><ICMSTot><vNF>1.00</vNF></ICMSTot></total></infNFe></NFe>")
                    .arg(key(i))
                    .arg(i.model)
                    .arg(i.serie)
                    .arg(i.nNF)
                    .arg(QString::fromLatin1(i.date))
                    .arg(i.tpEmis);
    // A negative status leaves out the whole protNFe element, not just its cStat. For such an
    // invoice in normal emission the findings report the status as 0.
    if (i.cStat >= 0)
        x += QStringLiteral("<protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>%2</cStat></infProt></protNFe>")
                 .arg(key(i))
                 .arg(i.cStat);
    return (x + QStringLiteral("</nfeProc>")).toUtf8();
}

// Key and event type stand in both the request and the answer, but the status stands only in the
// answer (retEvento), so that is where an accepted cancellation differs from a refused one.
QByteArray cancellation(const QString& chNFe, int status, int type = 110111)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                          "<evento versao=\"1.00\"><infEvento Id=\"ID%2%101\"><chNFe>%1</chNFe><tpEvento>%2</tpEvento>"
                          "</infEvento></evento><retEvento versao=\"1.00\"><infEvento><cStat>%3</cStat><chNFe>%1</chNFe>"
                          "<tpEvento>%2</tpEvento></infEvento></retEvento></procEventoNFe>")
        .arg(chNFe)
        .arg(type)
        .arg(status)
        .toUtf8();
}

// With the default root the number range stands twice, in the request and in the answer; with any
// other root only the answer part is written. The status belongs to the answer: the cases count
// 102 as a voiding that holds and 241 as a refused one.
QByteArray voiding(int serie, int from, int to, int status = 102, const char* root = "procInutNFe")
{
    const QString range = QStringLiteral("<mod>65</mod><serie>%1</serie><nNFIni>%2</nNFIni><nNFFin>%3</nNFFin>")
                              .arg(serie)
                              .arg(from)
                              .arg(to);
    QString x = QStringLiteral("<%1 versao=\"4.00\">").arg(QLatin1String(root));
    // The view makes this a comparison of the characters; root == "procInutNFe" would compare two
    // pointers.
    if (QByteArrayView(root) == "procInutNFe")
        x += QStringLiteral("<inutNFe><infInut>") + range + QStringLiteral("</infInut></inutNFe><retInutNFe>");
    x += QStringLiteral("<infInut><cStat>%1</cStat>").arg(status) + range + QStringLiteral("</infInut>");
    if (QByteArrayView(root) == "procInutNFe") x += QStringLiteral("</retInutNFe>");
    return (x + QStringLiteral("</%1>").arg(QLatin1String(root))).toUtf8();
}

// The name matters beyond telling files apart: it sets the file's place in the list, and so which
// of several duplicates is named first.
struct File {
    const char* name;
    QByteArray bytes;
};

// The expected lines are in the order the findings must give them; an empty list means that
// nothing may be reported.
struct Case {
    const char* what;
    std::vector<File> files;
    QStringList expected;
};

// The form in which the listing's number column holds a number: 4 becomes 000000004.
QString n9(int n) { return QString::number(n).rightJustified(9, u'0'); }

// Each case three ways: the folder read by the findings alone; the files of
// a listing (one thread and four), taken from the listing's reading and then
// again from its cache, the files removed before the findings so that
// nothing is read twice; and, before the case is listed, the audit's
// findings of files it did not list last, which reads them.
class FindingsOf : public ::testing::Test, protected AuditUnderTest {};

TEST_F(FindingsOf, EachKindWithItsEdges)
{
    // Named because the expected lines need the key of the same invoice that is written to the
    // file. With tpEmis 9 the protocol decides only between AUTORIZADA and PENDENTE; none of the
    // three is reported as SEM_AUTORIZACAO.
    const Inv offAuth{1, 2, "2026-11-14", 9, 100}, offNone{1, 3, "2026-11-14", 9, -1}, offRefused{1, 4, "2026-11-14", 9, 110};
    // With tpEmis 1 the protocol decides whether there is a line at all: none (-1) and 302 give
    // one, 150 does not.
    const Inv noProt{1, 2, "2026-11-14", 1, -1}, denied{1, 3, "2026-11-14", 1, 302}, late{1, 4, "2026-11-14", 1, 150};
    // A LACUNA line gives the series and the first and last missing number, both included. Numbers
    // 1 and 10 leave 2 to 9; voiding 4 to 6 splits that into 2 to 3 and 7 to 9, and the refused
    // voiding of 8 changes nothing. In the last case both series hold 1 and 3 inside the period,
    // so each lacks only 2; number 20 of series 2 is dated December and does not stretch the range
    // to 19.
    const Case cases[] = {
        {"a gap just after the first number; numbers below the lowest are no gap",
         {{"a.xml", invoice({1, 5})}, {"b.xml", invoice({1, 8})}, {"c.xml", invoice({1, 9})}},
         {"LACUNA;001;000000006;000000007"}},
        {"two series, each between its own lowest and highest",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice({1, 3})}, {"c.xml", invoice({2, 10})}, {"d.xml", invoice({2, 14})}},
         {"LACUNA;001;000000002;000000002", "LACUNA;002;000000011;000000013"}},
        {"a voided range covering the middle of a gap splits it; refused voidings and other series do not count",
         {{"a.xml", invoice({1, 1})},
          {"b.xml", invoice({1, 10})},
          {"inut.xml", voiding(1, 4, 6)},
          {"refused.xml", voiding(1, 8, 8, 241)},
          {"other.xml", voiding(2, 2, 3)}},
         {"LACUNA;001;000000002;000000003", "LACUNA;001;000000007;000000009"}},
        {"two voided ranges in one gap, the later numbers in the file first by name",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice({1, 10})}, {"inut-a.xml", voiding(1, 7, 8)}, {"inut-b.xml", voiding(1, 3, 4)}},
         {"LACUNA;001;000000002;000000002", "LACUNA;001;000000005;000000006", "LACUNA;001;000000009;000000009"}},
        {"a voiding answer alone covering the start and past the end of a gap",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice({1, 5})}, {"ret.xml", voiding(1, 2, 9, 102, "retInutNFe")}},
         {}},
        {"a file of another date fills its number but does not widen the range",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice({1, 2, "2026-10-31"})}, {"c.xml", invoice({1, 3})},
          {"d.xml", invoice({1, 9, "2026-12-01"})}},
         {"FORA_DO_PERIODO;000000002;31/10/2026", "FORA_DO_PERIODO;000000009;01/12/2026"}},
        {"numbers of other dates below the lowest and above the highest of the period open no gap",
         {{"a.xml", invoice({1, 1, "2026-10-31"})}, {"b.xml", invoice({1, 4})}, {"c.xml", invoice({1, 5})},
          {"d.xml", invoice({1, 9, "2026-12-01"})}},
         {"FORA_DO_PERIODO;000000001;31/10/2026", "FORA_DO_PERIODO;000000009;01/12/2026"}},
        {"cancellations: accepted (also by substitution, also out of time); refused, other event, unknown key: none",
         {{"a.xml", invoice({1, 1})},
          {"b.xml", invoice({1, 2})},
          {"c.xml", invoice({1, 3})},
          {"d.xml", invoice({1, 4})},
          {"e1.xml", cancellation(key({1, 1}), 135)},
          {"e2.xml", cancellation(key({1, 2}), 155, 110112)},
          {"e3.xml", cancellation(key({1, 3}), 501)},
          {"e4.xml", cancellation(key({1, 4}), 135, 110110)},
          {"e5.xml", cancellation(key({1, 77}), 135)}},
         {"CANCELADA;000000001;" + key({1, 1}), "CANCELADA;000000002;" + key({1, 2})}},
        {"contingency: authorised, no protocol, a protocol that does not authorise",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice(offAuth)}, {"c.xml", invoice(offNone)}, {"d.xml", invoice(offRefused)}},
         {"CONTINGENCIA;000000002;" + key(offAuth) + ";AUTORIZADA", "CONTINGENCIA;000000003;" + key(offNone) + ";PENDENTE",
          "CONTINGENCIA;000000004;" + key(offRefused) + ";PENDENTE"}},
        {"normal emission without an authorising protocol; 150 authorises",
         {{"a.xml", invoice({1, 1})}, {"b.xml", invoice(noProt)}, {"c.xml", invoice(denied)}, {"d.xml", invoice(late)}},
         {"SEM_AUTORIZACAO;000000002;" + key(noProt) + ";0", "SEM_AUTORIZACAO;000000003;" + key(denied) + ";302"}},
        {"one number in three files gives two lines; the same number in another series is no duplicate",
         {{"z.xml", invoice({1, 7})}, {"b.xml", invoice({1, 7})}, {"m.xml", invoice({1, 7})}, {"s2.xml", invoice({2, 7})}},
         {"DUPLICADA;001;000000007;b.xml;m.xml", "DUPLICADA;001;000000007;b.xml;z.xml"}},
        {"duplicates wholly outside the period are only outside the period",
         {{"a.xml", invoice({1, 7, "2026-10-01"})}, {"b.xml", invoice({1, 7, "2026-10-01"})}},
         {"FORA_DO_PERIODO;000000007;01/10/2026", "FORA_DO_PERIODO;000000007;01/10/2026"}},
        {"other models are left out",
         {{"a.xml", invoice({1, 1, "2026-11-14", 1, -1, 55})}, {"b.xml", invoice({1, 5, "2026-11-14", 1, -1, 55})}},
         {}},
        {"kinds sorted in their order, then series, then number",
         {{"a.xml", invoice({2, 20, "2026-12-02"})},
          {"b.xml", invoice({2, 1})},
          {"c.xml", invoice({2, 3})},
          {"d.xml", invoice({1, 1, "2026-11-14", 9, -1})},
          {"e.xml", invoice({1, 3})},
          {"f.xml", invoice({1, 3})},
          {"g.xml", cancellation(key({2, 3}), 135)}},
         {"LACUNA;001;000000002;000000002", "LACUNA;002;000000002;000000002", "CANCELADA;000000003;" + key({2, 3}),
          "CONTINGENCIA;000000001;" + key({1, 1, "2026-11-14", 9, -1}) + ";PENDENTE", "DUPLICADA;001;000000003;e.xml;f.xml",
          "FORA_DO_PERIODO;000000020;02/12/2026"}},
    };
    // The default invoice date lies inside this period; the October and December dates of the
    // cases lie outside it.
    const QDate from(2026, 11, 1), to(2026, 11, 30);
    for (const Case& c : cases) {
        // A folder for each case keeps the files of one case out of the list of the next.
        QTemporaryDir caseDir;
        // Called again before every listing pass, since each pass ends by deleting the files. It
        // returns the paths in name order, not in the order of writing.
        auto write = [&] {
            for (const File& f : c.files) TestNfce::Write(caseDir.path(), QString::fromLatin1(f.name), f.bytes);
            return TNFCeAudit::XmlFilesOf(caseDir.path());
        };
        const QStringList files = write();
        EXPECT_EQ(TNFCeFindings::Lines(TNFCeFindings::Compute(files, from, to)), c.expected) << c.what;
        // From the second case on, the audit's last listing was of the previous case's files; its
        // facts must not be used to answer for this list.
        EXPECT_EQ(TNFCeFindings::Lines(audit.Findings(files, from, to)), c.expected) << c.what << ", not listed";
        for (int threads : {1, 4}) {
            audit.SetListingThreads(threads);
            // Cleared once for each thread count, so that the first pass has to parse the files
            // and the second finds them known.
            audit.ListingCache().Clear();
            for (const char* pass : {"listed", "listed again, from the cache"}) {
                // The rewritten files must have the same paths in the same order, because the
                // findings are asked for with the list made at the start.
                ASSERT_EQ(write(), files);
                ASSERT_TRUE(audit.List(files)) << c.what;
                for (const QString& f : files) ASSERT_TRUE(QFile::remove(f));
                EXPECT_EQ(TNFCeFindings::Lines(audit.Findings(files, from, to)), c.expected)
                    << c.what << ", " << pass << ", threads " << threads;
            }
        }
    }
}

// A listing that stopped at a file it could not read took no facts of the
// files after it: the findings of its files are then read from the files.
TEST_F(FindingsOf, AListingStoppedEarlyAreReadFromTheFiles)
{
    // The middle file is only named and not written, so opening it fails. The gap at 2 can be
    // reported only if number 3 was taken from 3.xml, which the listing did not reach.
    const QStringList files{TestNfce::Write(dir.path(), "1.xml", invoice({1, 1})), dir.filePath("gone.xml"),
                            TestNfce::Write(dir.path(), "3.xml", invoice({1, 3}))};
    for (int threads : {1, 4}) {
        audit.SetListingThreads(threads);
        ASSERT_FALSE(audit.List(files));
        EXPECT_EQ(TNFCeFindings::Lines(audit.Findings(files, QDate(2026, 11, 1), QDate(2026, 11, 30))),
                  QStringList{"LACUNA;001;000000002;000000002"})
            << threads;
    }
}

// A byte order mark, blanks, the XML declaration and comments may come before the root, and a
// prefix such as nfe: does not count. The name must match in full, so procEventoNFeX is Other, and
// so are an element named only inside a comment, text without XML, empty input and a declaration
// cut short.
TEST(Findings, FileRootsAreToldByTheRootElementOnly)
{
    const struct {
        QByteArray bytes;
        TNFeFileRoot root;
    } cases[] = {
        {cancellation(key({1, 1}), 135), TNFeFileRoot::Event},
        {voiding(1, 1, 2), TNFeFileRoot::Voiding},
        {voiding(1, 1, 2, 102, "retInutNFe"), TNFeFileRoot::Voiding},
        {"\xEF\xBB\xBF <?xml version=\"1.0\"?>\r\n<!-- exported --><nfe:procEventoNFe xmlns:nfe=\"x\"/>", TNFeFileRoot::Event},
        {invoice({1, 1}), TNFeFileRoot::Other},
        {TestNfce::Xml({}), TNFeFileRoot::Other},
        {"<nfeProc><!-- <procEventoNFe> --></nfeProc>", TNFeFileRoot::Other},
        {"<procEventoNFeX/>", TNFeFileRoot::Other},
        {"NOTAFISCAL|1|\r\nA|4.00|NFe35|", TNFeFileRoot::Other},
        {"", TNFeFileRoot::Other},
        {"<?xml version=\"1.0\"", TNFeFileRoot::Other},
    };
    // The shortened copy lives until the end of the statement, long enough for the message to
    // print from its pointer.
    for (const auto& c : cases) EXPECT_EQ(NFeFileRootOf(c.bytes), c.root) << c.bytes.left(80).constData();
}

class EventFiles : public ::testing::Test, protected AuditUnderTest {};

TEST_F(EventFiles, AreNeitherInvalidNorRowsOfTheListing)
{
    TestNfce::Doc d;
    d.vNF = "10.00";
    d.nNF = 1;
    TestNfce::Write(dir.path(), "1.xml", TestNfce::Xml(d));
    TestNfce::Write(dir.path(), "2-cancel.xml", cancellation(TestNfce::Key(1), 135));
    TestNfce::Write(dir.path(), "3-inut.xml", voiding(1, 5, 6));
    TestNfce::Write(dir.path(), "4-ret.xml", voiding(1, 7, 7, 102, "retInutNFe"));
    // The voiding of 5 to 6 written above names this number too; the listing still shows the
    // invoice and counts it.
    d.nNF = 5;
    TestNfce::Write(dir.path(), "5.xml", TestNfce::Xml(d));
    TestNfce::Write(dir.path(), "6.xml", "<html>not an invoice</html>");
    for (int threads : {1, 4}) {
        for (int pass = 0; pass < 2; ++pass) {  // the second pass meets the listing's cache
            // The recorder gathers messages over all runs, so it is emptied to let each pass be
            // judged by its own.
            messages.messages.clear();
            audit.SetListingThreads(threads);
            ASSERT_TRUE(audit.List(TNFCeAudit::XmlFilesOf(dir.path())));
            const TStringGrid& g = audit.Listing();
            // Five rows are the heading, the two invoices, the empty row of the invalid file and
            // the closing empty row. The cancellation and the two voidings take none.
            ASSERT_EQ(g.RowCount(), 5) << threads;
            EXPECT_EQ(g.Cell(1, 1), "000000001");
            EXPECT_EQ(g.Cell(1, 2), "000000005");
            EXPECT_EQ(g.Cell(1, 3), "") << "the invalid file's row";
            EXPECT_EQ(messages.messages, QStringList{"Arquivo NFe Inválido"}) << "only the invalid file";
            EXPECT_EQ(view.Figures().listedCount, 2);
            EXPECT_EQ(view.Figures().listedTotal, Amount("20,00"));
        }
    }
}

TEST(Findings, ExplanationsNameTheDifferenceTheyAccountFor)
{
    // Cells are addressed column first. The listing gives the invoice number in column 1 and the
    // mark in column 6; the comparison gives the book's number in column 0, without leading zeros.
    TStringGrid listing(13, 3), comparison(18, 3);
    listing.SetCell(1, 1, n9(4));
    listing.SetCell(6, 1, "DIF");
    comparison.SetCell(0, 1, "3");
    const TComparisonFacts facts = TComparisonFacts::Of(listing, comparison);
    ASSERT_TRUE(facts.compared);

    // Sale 3 is in the comparison's book column, so the text must say that the cancelled sale
    // still stands in the book. Number 9 is not there, which turns the explanation round.
    TAuditFinding cancelled{TAuditFinding::Kind::Cancelada, 1, 3};
    EXPECT_TRUE(TNFCeFindings::Explain(cancelled, facts).contains("ainda consta no livro de saída"));
    cancelled.number = 9;
    EXPECT_TRUE(TNFCeFindings::Explain(cancelled, facts).contains("fora do livro"));
    // Sale 4 is in the listing with the mark DIF but not in the book, so its explanation has to
    // name three things: the missing authorisation, the absence from the book and the mark.
    TAuditFinding pending{TAuditFinding::Kind::Contingencia, 1, 4};
    const QString text = TNFCeFindings::Explain(pending, facts);
    EXPECT_TRUE(text.contains("ainda não tem autorização")) << text.toStdString();
    EXPECT_TRUE(text.contains("não consta nele")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"DIF\"")) << text.toStdString();
    TAuditFinding gap{TAuditFinding::Kind::Lacuna, 1, 2, 3};
    // The gap runs from 2 to 3, and only 3 is in the book, hence one of these sales.
    EXPECT_TRUE(TNFCeFindings::Explain(gap, facts).contains("1 dessas vendas"));
    // Facts made by default stand for no comparison; the text may then not mention the book at
    // all.
    EXPECT_FALSE(TNFCeFindings::Explain(gap, TComparisonFacts{}).contains("livro"));
}

// The facts kept for the findings' own numbers explain each finding as the
// facts of every sale do, and keep no other number.
TEST(Findings, FactsOfTheFindingsNumbersExplainThemAsAllFactsDo)
{
    // Book sales 3 to 12 (sale 5 "<- DIF", sale 7 without a number in the
    // grid); listing rows 4 ("DIF"), 6, 11 and 20 ("DIF").
    TStringGrid listing(13, 5), comparison(18, 11);
    // Sale n goes into row n - 2: sale 3 into row 1 and sale 12 into row 10, the grid's last. Row
    // 5, where sale 7 would be, stays blank, and the mark set next in row 3 belongs to sale 5.
    for (int n = 3; n <= 12; ++n)
        if (n != 7) comparison.SetCell(0, n - 2, QString::number(n));
    comparison.SetCell(17, 3, "<- DIF");
    for (auto [row, n, mark] : {std::tuple{1, 4, "DIF"}, std::tuple{2, 6, "OK"}, std::tuple{3, 11, "OK"}, std::tuple{4, 20, "DIF"}}) {
        listing.SetCell(1, row, n9(n));
        listing.SetCell(6, row, mark);
    }
    using K = TAuditFinding::Kind;
    // Only gaps give a last number; for the other kinds it stays 0 and just the one number is
    // named.
    auto finding = [](K kind, int number, int numberTo = 0) {
        TAuditFinding f;
        f.kind = kind;
        f.serie = 1;
        f.number = number;
        f.numberTo = numberTo;
        return f;
    };
    const std::vector<TAuditFinding> findings{
        finding(K::Lacuna, 6, 8),       finding(K::Lacuna, 13, 13),         finding(K::Cancelada, 5),
        finding(K::Cancelada, 30),      finding(K::Contingencia, 4),        finding(K::SemAutorizacao, 20),
        finding(K::Duplicada, 11),      finding(K::ForaDoPeriodo, 12),
    };
    const TComparisonFacts all = TComparisonFacts::Of(listing, comparison);
    const TComparisonFacts named = TComparisonFacts::Of(listing, comparison, findings);
    EXPECT_TRUE(named.compared);
    // The findings name 4, 5, 6 to 8, 11, 12, 13, 20 and 30. Of these 7, 13, 20 and 30 have no
    // number in the book column, while 3, 9 and 10 are in the book but named by no finding, so
    // both groups are left out.
    EXPECT_EQ(named.inBook, (QSet<int>{4, 5, 6, 8, 11, 12}));
    EXPECT_EQ(named.listingDif, (QSet<int>{4, 20}));
    // A mark in the comparison's last column is kept apart from the listing's DIF, so sale 5
    // appears here and not in listingDif.
    EXPECT_EQ(named.bookRowDif, QSet<int>{5});
    for (const TAuditFinding& f : findings)
        EXPECT_EQ(TNFCeFindings::Explain(f, named), TNFCeFindings::Explain(f, all)) << f.Line().toStdString();

    // No finding: no number kept, the comparison still told.
    const TComparisonFacts none = TComparisonFacts::Of(listing, comparison, {});
    EXPECT_TRUE(none.compared);
    EXPECT_TRUE(none.inBook.isEmpty() && none.listingDif.isEmpty() && none.bookRowDif.isEmpty());
    // A heading row and one blank row are not a comparison, even when findings are passed along.
    EXPECT_FALSE(TComparisonFacts::Of(TStringGrid(13, 2), TStringGrid(18, 2), findings).compared);
}

}
