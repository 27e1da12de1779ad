/*
 * Lists temporary folders of generated invoices and checks what a listing leaves behind: grid
 * texts, totals, messages, status texts, the CSV export and the cache. The fixture writes
 * documents into its folder and runs the audit over the XML files there; results are read from the
 * audit's grid and from the recording view and services. Row 0 is the heading, the files follow in
 * list order, and an empty row closes the grid. Some tests act in the middle of a listing through
 * the status recorder's hook, and the last ones compare runs with several threads or a filled
 * cache.
 */
#include "nfcexml.h"
#include "recorders.h"

#include "audit/listinggrid.h"
#include "audit/nfceaudit.h"
#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/invoiceloader.h"
#include "nfe/nfcesummary.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using TestNfce::Doc;
using TestNfce::Item;

class Listing : public ::testing::Test, protected AuditUnderTest {
protected:

    QString write(const QString& name, const Doc& d) { return TestNfce::Write(dir.path(), name, TestNfce::Xml(d)); }
    // The folder is read anew at each call, so files written or changed since the last listing are
    // taken in.
    bool list() { return audit.List(TNFCeAudit::XmlFilesOf(dir.path())); }
    const TStringGrid& g() { return audit.Listing(); }
};

// The amounts agree with each other: 125.90 less 5.00 is 120.90, and the items net 95.90 for 5102
// and 25.00 for 5405, again 120.90. Documents differ only in their number, so totals over several
// files are multiples of these.
Doc sample(int nNF)
{
    Doc d;
    d.nNF = nNF;
    d.vProd = "125.90";
    d.vDesc = "5.00";
    d.vNF = "120.90";
    d.items = {{"5102", "100.90", "5.00"}, {"5405", "25.00", ""}};
    return d;
}

TEST_F(Listing, FillsOneRowPerFileWithTheTextFormsOfEveryColumn)
{
    write("a.xml", sample(1234));
    ASSERT_TRUE(list());
    ASSERT_EQ(g().RowCount(), 3);
    // Columns 2 to 4 are padded on the left to twelve characters, unlike the CFOP amounts in
    // columns 10 and 12. Columns 6 to 8 stay empty after a listing.
    const QStringList expected = {"14/11/2026", "000001234", "      125,90", "        5,00", "      120,90",
                                  TestNfce::Key(1234), "", "", "", "5102", "95,90", "5405", "25,00"};
    for (int c = 0; c < 13; ++c) EXPECT_EQ(g().Cell(c, 1), expected[c]) << "column " << c;
    // Row 2 is the closing empty row; the one file must not spill into it.
    for (int c = 0; c < 13; ++c) EXPECT_EQ(g().Cell(c, 2), "") << "column " << c;
    EXPECT_EQ(g().Cell(1, 0), "  NFCe");
    EXPECT_EQ(g().Cell(9, 0), "     5102");
    EXPECT_EQ(view.Figures().listedCount, 1);
    EXPECT_EQ(view.Figures().listedTotal, Amount("120,90"));
    EXPECT_EQ(view.Figures().listedDiscount, Amount("5,00"));
    EXPECT_EQ(view.Figures().listed5102, Amount("95,90"));
    EXPECT_EQ(view.Figures().listed5405, Amount("25,00"));
    EXPECT_EQ(audit.State().lastEmitCNPJCPF, "12345678000195");
    EXPECT_EQ(status.texts.first(), "Aguarde, alimentando tabela");
    EXPECT_EQ(status.texts.last(), "");
    EXPECT_EQ(notas.Count(), 0) << "the listing keeps no document";
}

TEST_F(Listing, CfopColumnsFollowTheItems)
{
    // Columns 9 and 10 show 5102 and its net amount, columns 11 and 12 the same for 5405. A CFOP
    // that occurs but nets to zero shows its code with an empty amount. The code must match
    // exactly, so 5.102 counts for neither column nor total.
    struct Case {
        const char* what;
        // Each item is rounded before it is added: 10.005 becomes 10.01, and two of them give
        // 20,02, where rounding the sum 20.010 would give 20,01.
        std::vector<Item> items;
        const char* col9; const char* col10; const char* col11; const char* col12;
        const char* total5102; const char* total5405;
    } cases[] = {
        {"all 5405, grouped thousands", {{"5405", "1000.00", ""}, {"5405", "234.50", ""}}, "", "", "5405", "1.234,50",
         "0,00", "1.234,50"},
        {"5102 discount equal to its value", {{"5102", "10.00", "10.00"}}, "5102", "", "", "", "0,00", "0,00"},
        {"5.102 is not 5102", {{"5.102", "10.00", ""}}, "", "", "", "", "0,00", "0,00"},
        {"net value rounded per item", {{"5102", "10.005", ""}, {"5102", "10.005", ""}}, "5102", "20,02", "", "",
         "20,02", "0,00"},
        {"other CFOP only", {{"5101", "10.00", ""}}, "", "", "", "", "0,00", "0,00"},
    };
    for (const Case& c : cases) {
        // This removes the folder itself along with its files, so it has to be made again before
        // the next write.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        Doc d = sample(7);
        d.items = c.items;
        write("x.xml", d);
        ASSERT_TRUE(list()) << c.what;
        EXPECT_EQ(g().Cell(9, 1), c.col9) << c.what;
        EXPECT_EQ(g().Cell(10, 1), c.col10) << c.what;
        EXPECT_EQ(g().Cell(11, 1), c.col11) << c.what;
        EXPECT_EQ(g().Cell(12, 1), c.col12) << c.what;
        EXPECT_EQ(view.Figures().listed5102, Amount(c.total5102)) << c.what;
        EXPECT_EQ(view.Figures().listed5405, Amount(c.total5405)) << c.what;
    }
}

// A TXT-layout invoice is offered to the TXT reader first and listed like
// its XML twin, whatever the file's extension.
TEST_F(Listing, TxtLayoutFileIsListedLikeItsXmlTwin)
{
    // A failed ASSERT here leaves only the lambda: the missing source file is reported and the
    // test goes on.
    auto copy = [&](const char* from, const char* to) {
        QFile in(QStringLiteral(VERIXA_TEST_DATA "/txt/") + from);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << from;
        TestNfce::Write(dir.path(), to, in.readAll());
    };
    // The TXT invoice is stored under an .xml name, because the folder's list takes only that
    // extension.
    copy("nfe400.txt", "a.xml");
    copy("nfe400.xml", "b.xml");
    ASSERT_TRUE(list());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    EXPECT_EQ(view.Figures().listedCount, 2);
    EXPECT_EQ(g().Cell(1, 1), "000004321");
    EXPECT_EQ(g().Cell(4, 2), "      277,50");
    // The date and the key, columns 0 and 5, are not part of the comparison.
    for (int c : {1, 2, 3, 4, 9, 10, 11, 12}) EXPECT_EQ(g().Cell(c, 1), g().Cell(c, 2)) << "column " << c;
}

TEST_F(Listing, EmptyFolderShowsHeaderAndOneEmptyRow)
{
    ASSERT_TRUE(list());
    EXPECT_EQ(g().RowCount(), 2);
    EXPECT_EQ(g().Cell(0, 0), "Data Aut.");
    for (int c = 0; c < 13; ++c) EXPECT_EQ(g().Cell(c, 1), "");
    const TAuditFigures& f = view.Figures();
    for (int count : {f.listedCount, f.bookCount, f.countDifference}) EXPECT_EQ(count, 0);
    EXPECT_EQ(f.listedTotal, Decimal());
    EXPECT_EQ(f.listedDiscount, Decimal());
}

TEST_F(Listing, InvalidFileLeavesItsRowEmptyAndSaysSoOnce)
{
    write("1.xml", sample(1));
    TestNfce::Write(dir.path(), "2.xml", "<html>not an invoice</html>");
    write("3.xml", sample(3));
    ASSERT_TRUE(list());
    EXPECT_EQ(messages.messages, QStringList{"Arquivo NFe Inválido"});
    ASSERT_EQ(g().RowCount(), 5);
    EXPECT_EQ(g().Cell(1, 1), "000000001");
    EXPECT_EQ(g().Cell(1, 2), "");
    // The invalid file keeps its place, so number 3 is in row 3 and not in row 2: rows go on
    // matching the list of files. Only the count leaves the file out.
    EXPECT_EQ(g().Cell(1, 3), "000000003");
    EXPECT_EQ(g().Cell(1, 4), "");
    EXPECT_EQ(view.Figures().listedCount, 2);
}

TEST_F(Listing, FileWithTwoDocumentsCountsBothAndShowsTheSecond)
{
    TestNfce::Write(dir.path(), "two.xml", TestNfce::Xml(sample(10)) + "\n" + TestNfce::Xml(sample(11)));
    ASSERT_TRUE(list());
    EXPECT_EQ(g().RowCount(), 3);
    // The file has a single row, which ends up with the later document, while the totals take
    // both: twice 120.90 is 241.80.
    EXPECT_EQ(g().Cell(1, 1), "000000011");
    EXPECT_EQ(view.Figures().listedCount, 2);
    EXPECT_EQ(view.Figures().listedTotal, Amount("241,80"));
}

TEST_F(Listing, NoProtocolGivesDayZeroAndNoKey)
{
    Doc d = sample(5);
    d.dhRecbto = "";
    write("p.xml", d);
    ASSERT_TRUE(list());
    // A missing date is the value zero, which as a date is 30/12/1899; the cell shows that day and
    // is not left blank.
    EXPECT_EQ(g().Cell(0, 1), "30/12/1899");
    EXPECT_EQ(g().Cell(5, 1), "");
}

// A long listing keeps showing how far it got, at most every tenth of a
// second; here the status window itself takes that long to appear.
TEST_F(Listing, ProgressIsShownWhileTheFilesAreRead)
{
    write("1.xml", sample(1));
    write("2.xml", sample(2));
    // The wait of 150 ms outlasts the tenth of a second between progress texts, so one is due
    // before the first file counts as done: 0 de 2. The progress text itself does not equal the
    // compared text and so causes no second wait.
    status.onStatus = [](const QString& text) {
        if (text == "Aguarde, alimentando tabela") QThread::msleep(150);
    };
    ASSERT_TRUE(list());
    EXPECT_EQ(status.texts.value(0), "Aguarde, alimentando tabela");
    EXPECT_EQ(status.texts.value(1), "Aguarde, alimentando tabela (0 de 2)");
    EXPECT_EQ(status.texts.last(), "");
}

TEST_F(Listing, FilesAreTheXmlOnesInNameOrderWithoutRegardToCase)
{
    // The names are written out of order and with mixed extensions; d.txt and e.xml.bak must not
    // be listed, since .xml has to be the end of the name.
    for (const char* name : {"b.XML", "A.xml", "c.Xml", "d.txt", "e.xml.bak"})
        TestNfce::Write(dir.path(), name, "x");
    QStringList names;
    for (const QString& f : TNFCeAudit::XmlFilesOf(dir.path())) names.append(QFileInfo(f).fileName());
    EXPECT_EQ(names, (QStringList{"A.xml", "b.XML", "c.Xml"}));

    // Letters beyond ASCII, names that differ only in case (the upper-case
    // one first) and signs between the letters: the order of comparing the
    // names without regard to case, then with it, and each file's full path.
    QStringList written;
    // Pairs such as SS.xml and ss.xml need a file system that keeps names differing only in case
    // apart.
    for (const char* name : {"a.xml", "É.xml", "e.xml", "ß.xml", "SS.xml", "ss.xml", "Ω.xml", "ω.xml", "Ä.xml",
                             "z.xml", "_.xml", "[.xml", "İ.xml", "ı.xml", "i.xml", "ǅ.xml", "ǆ.xml"}) {
        TestNfce::Write(dir.path(), QString::fromUtf8(name), "x");
        written.append(QString::fromUtf8(name));
    }
    // These three are still in the folder from the first half of the test, so they belong to the
    // expected list as well.
    written += QStringList{"A.xml", "b.XML", "c.Xml"};
    // The second comparison settles names that are equal without regard to case: A.xml comes
    // before a.xml because the capital has the lower code. Without it their order would be left
    // open.
    std::sort(written.begin(), written.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList expected;
    for (const QString& name : written) expected.append(dir.path() + u'/' + name);
    EXPECT_EQ(TNFCeAudit::XmlFilesOf(dir.path()), expected);
}

TEST_F(Listing, RepeatedListingGivesTheSameGrid)
{
    write("1.xml", sample(1));
    write("2.xml", sample(2));
    ASSERT_TRUE(list());
    // The CSV carries only the first five columns, so the equality below speaks for those; the row
    // count shows that the second listing replaced the rows and did not add to them.
    QByteArray first = ListingGrid::CsvBytes(g());
    ASSERT_TRUE(list());
    EXPECT_EQ(ListingGrid::CsvBytes(g()), first);
    EXPECT_EQ(g().RowCount(), 4);
    EXPECT_EQ(view.Figures().listedCount, 2);
}

TEST_F(Listing, CsvIsByteForByte)
{
    write("1.xml", sample(1234));
    Doc d = sample(1235);
    // In this column 1234.50 is written without a thousands separator, unlike the CFOP amounts.
    d.vProd = "1234.50"; d.vDesc = "0.00"; d.vNF = "1234.50";
    write("2.xml", d);
    ASSERT_TRUE(list());
    const QString path = dir.filePath("out/NFCe.csv");
    QDir().mkpath(dir.filePath("out"));
    TestNfce::Write(dir.filePath("out"), "NFCe.csv", QByteArray(5000, 'z'));  // replaced, not appended to
    ASSERT_TRUE(audit.ExportCsv(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Cells keep their padding, lines end in CR and LF, and the grid's closing empty row is
    // written too, as four bare semicolons.
    const QByteArray expected =
        "Data Aut.;  NFCe;Tot Produto;  Desconto;  Vr XML\r\n"
        "14/11/2026;000001234;      125,90;        5,00;      120,90\r\n"
        "14/11/2026;000001235;     1234,50;        0,00;     1234,50\r\n"
        ";;;;\r\n";
    EXPECT_EQ(f.readAll(), expected);
}

TEST_F(Listing, CsvIntoAMissingFolderFailsWithTheErrorText)
{
    ASSERT_TRUE(list());
    try {
        audit.ExportCsv(dir.filePath("missing/NFCe.csv"));
        FAIL() << "no error";
    } catch (const VerixaError& e) {
        EXPECT_TRUE(e.Message().contains("NFCe.csv")) << e.Message().toStdString();
    }
    // The busy state must end even when the command leaves by an exception, or the commands after
    // it would be refused.
    EXPECT_FALSE(audit.Busy());
}

TEST_F(Listing, LimparClearsGridsCountersAndMemoButKeepsOtherFigures)
{
    write("1.xml", sample(1));
    ASSERT_TRUE(list());
    // Gives the memo a line, so that finding it empty afterwards proves something.
    view.MemoAdd("x");
    ASSERT_TRUE(audit.Clear());
    EXPECT_EQ(g().RowCount(), 2);
    EXPECT_EQ(g().Cell(1, 1), "");
    EXPECT_EQ(g().Cell(1, 0), "  NFCe");
    EXPECT_EQ(audit.Comparison().Cell(0, 0), "NFCe BD");
    const TAuditFigures& f = view.Figures();
    for (int count : {f.listedCount, f.bookCount, f.countDifference}) EXPECT_EQ(count, 0);
    for (Decimal total : {f.listedTotal, f.databaseTotal, f.bookTotal, f.bookDifference}) EXPECT_EQ(total, Decimal());
    EXPECT_TRUE(view.Memo().isEmpty());
    // These two keep the values of the one file listed before: 5.00 of discount and 100.90 less
    // 5.00 for 5102.
    EXPECT_EQ(view.Figures().listedDiscount, Amount("5,00"));
    EXPECT_EQ(view.Figures().listed5102, Amount("95,90"));
}

// Mended fault: a file that cannot be read stops the listing with a message
// that names the file and the error; the figures match the rows shown.
TEST_F(Listing, UnreadableFileStopsTheListingAndSaysWhichAndWhy)
{
    // The second path is only named, so opening it fails, while 3.xml exists and could be read.
    // Its row must stay empty all the same, because the listing ends at the failure.
    QStringList files = {write("1.xml", sample(1)), dir.filePath("2-gone.xml"), write("3.xml", sample(3))};
    EXPECT_FALSE(audit.List(files));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].contains("2-gone.xml")) << messages.messages[0].toStdString();
    EXPECT_TRUE(messages.messages[0].startsWith("Erro ao ler o arquivo ")) << messages.messages[0].toStdString();
    EXPECT_EQ(g().Cell(1, 1), "000000001");
    EXPECT_EQ(g().Cell(1, 2), "");
    EXPECT_EQ(g().Cell(1, 3), "");
    EXPECT_EQ(view.Figures().listedCount, 1);
    EXPECT_EQ(view.Figures().listedTotal, Amount("120,90"));
    // A stopped listing closes like a finished one, with an empty status text and the busy state
    // ended.
    EXPECT_EQ(status.texts.last(), "");
    EXPECT_FALSE(audit.Busy());
}

// The listing reads every file into one buffer per thread: each read gives
// exactly that file's bytes, whether the buffer held a longer, a shorter or
// no file before, and a file that cannot be opened gives the error text.
TEST_F(Listing, OneBufferReadsEachFileExactly)
{
    QByteArray buffer;
    // In this order the shared buffer shrinks to nothing, grows, shrinks and grows again, so bytes
    // left over from a longer file or a length not adjusted would show.
    for (const qsizetype size : {5000, 0, 70000, 3, 4096, 1}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Every byte is set here, as the array starts uninitialised. Steps of 7 go through all 26
        // letters before repeating, and 4096 is no multiple of 26, so a block of that size read
        // twice or skipped would shift the letters.
        for (qsizetype i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7 + size) % 26);
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out what the file object still buffers; the reads below need the full
        // contents on disk.
        f.close();
        ReadInvoiceFileBytes(path, buffer);
        EXPECT_EQ(buffer, bytes) << size;
        EXPECT_EQ(ReadInvoiceFileBytes(path), bytes) << size;
    }
    try {
        ReadInvoiceFileBytes(dir.filePath("gone.xml"), buffer);
        ADD_FAILURE() << "no error";
    } catch (const VerixaError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("gone.xml")) << e.Message().toStdString();
    }
}

// Mended fault: commands do not nest. A click handled while the status
// window lets events run is refused and changes nothing.
TEST_F(Listing, ACommandArrivingDuringAListingIsRefused)
{
    write("1.xml", sample(1));
    write("2.xml", sample(2));
    // The commands are kept as functions because they must run later, from inside the status
    // callback of a listing that is under way.
    struct Attempt { const char* what; std::function<bool()> run; } attempts[] = {
        {"listing", [&] { return audit.List(TNFCeAudit::XmlFilesOf(dir.path())); }},
        {"limpar", [&] { return audit.Clear(); }},
        {"csv", [&] { return audit.ExportCsv(dir.filePath("c.csv")); }},
    };
    for (const Attempt& a : attempts) {
        // The result starts as true, so a command that did not run cannot pass for one that was
        // refused.
        bool tried = false, result = true;
        int rowsSeen = -1;
        status.onStatus = [&](const QString& text) {
            if (tried || text.isEmpty()) return;
            // Set before the command runs, so that a status text coming from the command itself
            // does not start another attempt.
            tried = true;
            result = a.run();
            rowsSeen = g().RowCount();
        };
        ASSERT_TRUE(list()) << a.what;
        // The callback refers to variables of this round and must not outlive them.
        status.onStatus = nullptr;
        EXPECT_TRUE(tried) << a.what;
        EXPECT_FALSE(result) << a.what;
        // Two rows are the heading and one empty row. In the second and third rounds the grid
        // still held four rows from the round before, so this also shows that a listing empties
        // the grid before its first status text.
        EXPECT_EQ(rowsSeen, 2) << a.what << ": the refused command changed the grid";
        EXPECT_EQ(g().RowCount(), 4) << a.what;
        EXPECT_EQ(view.Figures().listedCount, 2) << a.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("c.csv"))) << a.what;
    }
    EXPECT_TRUE(audit.Clear()) << "after the listing, commands run again";
}

}

// Files are read ahead on worker threads; the grid, the figures and the
// messages must be those of reading every file in turn, also past the
// read-ahead window and when the listing stops at a file that cannot be read.
TEST_F(Listing, ReadingAheadOnThreadsListsExactlyAsReadingInTurn)
{
    QFile txtFile(QStringLiteral(VERIXA_TEST_DATA "/txt/nfe400.txt"));
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    const QByteArray txt = txtFile.readAll();
    QStringList files;
    for (int i = 1; i <= 300; ++i) {
        const QString name = QStringLiteral("%1.xml").arg(i, 4, 10, QLatin1Char('0'));
        // The order of these branches does not matter up to 300: the smallest number divisible by
        // two of 37, 45 and 50 is 450.
        if (i % 37 == 0) files.append(TestNfce::Write(dir.path(), name, "<html>not an invoice</html>"));
        else if (i % 45 == 0) files.append(TestNfce::Write(dir.path(), name, txt));
        else if (i % 50 == 0) files.append(TestNfce::Write(dir.path(), name, TestNfce::Xml(sample(i)) + TestNfce::Xml(sample(-i))));
        else files.append(write(name, sample(i)));
    }
    // Copies of all that a run leaves, since the next run overwrites the grid, the figures and the
    // messages.
    struct Run {
        QStringList cells, messages;
        TAuditFigures figures;
        bool result;
    };
    // Unless cached is set, the cache is emptied first, so the files are really parsed on the
    // given number of threads. With it set, the run depends on the one before having listed the
    // same files.
    auto run = [&](const QStringList& list, int threads, bool cached = false) {
        messages.messages.clear();
        if (!cached) audit.ListingCache().Clear();
        audit.SetListingThreads(threads);
        Run r;
        r.result = audit.List(list);
        for (int row = 0; row < g().RowCount(); ++row)
            for (int c = 0; c < 13; ++c) r.cells.append(g().Cell(c, row));
        r.messages = messages.messages;
        r.figures = view.Figures();
        return r;
    };
    QStringList stopping = files;
    // Put in after 250 files, far enough for threads reading ahead to have taken up files beyond
    // it; nothing of those may show in the result.
    stopping.insert(250, dir.filePath("gone.xml"));
    for (const QStringList& list : {files, stopping}) {
        // The run on one thread is the measure for all the others.
        const Run inTurn = run(list, 1);
        for (int threads : {2, 3, 8}) {
            const Run ahead = run(list, threads);
            EXPECT_EQ(ahead.result, inTurn.result) << threads;
            EXPECT_EQ(ahead.cells, inTurn.cells) << threads;
            EXPECT_EQ(ahead.messages, inTurn.messages) << threads;
            EXPECT_EQ(ahead.figures, inTurn.figures) << threads;
            // Again, with every file's figures known from the run before.
            const Run again = run(list, threads, true);
            EXPECT_EQ(again.cells, inTurn.cells) << threads;
            EXPECT_EQ(again.messages, inTurn.messages) << threads;
            EXPECT_EQ(again.figures, inTurn.figures) << threads;
        }
        EXPECT_EQ(inTurn.result, list.size() == files.size());
        // In the stopping list six invalid files, up to 222, come before the missing one, whose
        // error makes the seventh message.
        EXPECT_EQ(inTurn.messages.size(), list.size() == files.size() ? 8 : 7);  // 37, 74, ... 296
    }
    EXPECT_EQ(run(files, 3).figures.listedCount, 298);  // 300 - 8 invalid + 6 second documents (TXT: 45, 90, ...)
    EXPECT_FALSE(audit.Busy());
}

// Files listed before are known by their bytes: the same bytes give the
// figures stored for them without being read again, other bytes are read.
TEST_F(Listing, FilesListedBeforeAreKnownByTheirBytes)
{
    write("a.xml", sample(1));
    const QString b = write("b.xml", sample(2));
    ASSERT_TRUE(list());
    // One entry for each distinct content, here two.
    EXPECT_EQ(audit.ListingCache().Size(), 2u);

    // Proof that a known file is not parsed again: a stored figure for b's
    // bytes shows up in the grid.
    QFile in(b);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bBytes = in.readAll();
    in.close();
    TNFCeSummary planted;
    // No file in the folder has this number, so it can reach the grid only from the cache.
    planted.nNF = 4242;
    audit.ListingCache().Store(TNFCeListingCache::DigestOf(bBytes), true, {planted});
    ASSERT_TRUE(list());
    EXPECT_EQ(g().Cell(1, 1), "000000001");
    EXPECT_EQ(g().Cell(1, 2), "000004242");

    // A changed file is read again; a copy under another name is known.
    write("b.xml", sample(3));
    // These are the same bytes as in a.xml, so the name plays no part in recognising the file.
    TestNfce::Write(dir.path(), "c.xml", TestNfce::Xml(sample(1)));
    ASSERT_TRUE(list());
    EXPECT_EQ(g().Cell(1, 2), "000000003");
    EXPECT_EQ(g().Cell(1, 3), "000000001");
    // The three entries are the contents of numbers 1, 2 and 3: the copy in c.xml adds none, and
    // the entry for the former b.xml stays although no file has those bytes now.
    EXPECT_EQ(audit.ListingCache().Size(), 3u);
    EXPECT_EQ(view.Figures().listedCount, 3);
}
