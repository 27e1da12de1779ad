/*
 * Compares NFC-e XML files with the sales of a point-of-sale database and checks the grids, memo,
 * figures and messages that result. A test writes rows with sale and files with file, then run
 * builds a request from the folder and carries out the comparison. The first grid judges each file
 * against the sale of its number; the second sets each sale of the output book beside its file. A
 * true result from run only means the command was accepted, so ComparisonCompleted has to be asked
 * as well. Messages pile up over the runs of one test unless they are cleared.
 */
#include "fbtestdb.h"
#include "nfcexml.h"
#include "recorders.h"

#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "base/brformat.h"
#include "base/inifile.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using TestNfce::Doc;

// Amounts are text that goes straight into the SQL, so no binary rounding touches them. The book
// takes quant times valor cut to two decimals, less both discounts: 1.5 x 12.33 = 18.495, cut to
// 18.49, less 1.00 gives 17.49. A cancelled item adds nothing.
struct SaleItem {
    const char* cfop;
    const char* quant;
    const char* valor;
    const char* desconto = "0";
    const char* rateio = "0";
    int cancelado = 0;
};

// The defaults describe a sale that belongs in the output book for November 2026: authorised
// within the period, online, not cancelled, with protocol, key and a known customer. A test
// changes one field to see what that condition alone does.
struct Sale {
    int num;
    const char* total;
    std::vector<SaleItem> items;
    const char* dataAut = "2026-11-14 10:15:00";
    int offline = 0;
    int canceladaVen = 0;
    const char* nfceCancelada = "N";
    bool protocol = true;
    // Customer 1 is the only one SetUp creates, so 99 stands for a sale whose customer is missing.
    int codCli = 1;
    bool key = true;
};

class Comparison : public FirebirdSuite, protected AuditUnderTest {
protected:
    // Gives each sale its own cod_ven, since several sales may share one NFC-e number. It starts
    // at 1 in each test, and SecondRunReplacesTheFirst counts on its second sale having code 2.
    int nextCod = 1;

    void SetUp() override
    {
        FirebirdSuite::SetUp();
        VERIXA_NEED_FIREBIRD();
        PosDb().Execute(QStringList{"delete from itens_venda", "delete from vendas", "delete from cliente",
                                    "delete from usuario", "insert into cliente (cod_cli, nome_cli) values (1, 'CONSUMIDOR')",
                                    "insert into usuario (cod_usu, nome_usu) values (1, 'ANA')"});
        // The comparison goes ahead only if this CNPJ is that of the files' emitter;
        // EarlyExitsShowTheirMessage changes it to provoke the refusal.
        BackOfficeDb().Execute(QStringList{
            "delete from empresa",
            "insert into empresa (nome, cpf_cgc, estado) values ('MERCADO TESTE LTDA', '12345678000195', 'SP')"});
    }

    void sale(const Sale& s)
    {
        const int cod = nextCod++;
        // The markers for key and protocol stand outside quotes because either value may be the
        // bare word null; the quotes are added with the value when there is one.
        PosDb().Execute(QStringLiteral(
            "insert into vendas (cod_ven, nfce_num, nfce_data_aut, total_ven, cod_cli, cod_usu, chave_nfce, offline, "
            "cancelada_ven, nfce_cancelada, nfce_protocolo) values (%1, %2, '%3', %4, %5, 1, %6, %7, %8, '%9', %10)")
                            .arg(cod).arg(s.num).arg(s.dataAut).arg(s.total).arg(s.codCli)
                            .arg(s.key ? "'" + TestNfce::Key(s.num) + "'" : QStringLiteral("null")).arg(s.offline).arg(s.canceladaVen).arg(s.nfceCancelada)
                            .arg(s.protocol ? "'135260000000001'" : "null"));
        // Items are tied to their sale by cod_ven and not by NFC-e number, so two sales of one
        // number keep separate items here and any summing is left to the comparison.
        for (const SaleItem& i : s.items)
            PosDb().Execute(QStringLiteral("insert into itens_venda (cod_ven, cfop_vendas_cf_est_v, quant, valor, "
                                           "desconto, rateio_valordesc, cancelado) values (%1, '%2', %3, %4, %5, %6, %7)")
                                .arg(cod).arg(i.cfop, i.quant, i.valor, i.desconto, i.rateio).arg(i.cancelado));
    }

    // Pads the number to at least four digits, so NFC-e 2 becomes 0002.xml. For the numbers used
    // here, name order then equals number order (0036.xml before 500000.xml), which is the order
    // the listing rows are expected in.
    void file(const Doc& d) { TestNfce::Write(dir.path(), QStringLiteral("%1.xml").arg(d.nNF, 4, 10, QChar('0')), TestNfce::Xml(d)); }

    // The folder is read when the request is built, so files must be written first and a kept
    // request does not notice later ones. The dates are passed as text because checking them is
    // part of what is tested.
    TAuditRequest request(const char* from = "01/11/2026", const char* to = "30/11/2026")
    {
        TAuditRequest r;
        r.listFirst = true;
        r.files = TNFCeAudit::XmlFilesOf(dir.path());
        r.periodStart = from;
        r.periodEnd = to;
        r.terminal = TAuditTerminal{"CAIXA01", PosDb().Name()};
        return r;
    }

    // False means refused because another command is running. A comparison that stops early with a
    // message still returns true. The null settings file means that the period is not saved.
    bool run(const TAuditRequest& r) { return audit.Compare(r, Dm(), nullptr); }
    bool run() { return run(request()); }
    // Row 0 holds the headings, so file i is in row i + 1. Column 1 is the number, 6 the verdict,
    // 7 the amount in the database and 8 the difference.
    const TStringGrid& g1() { return audit.Listing(); }
    const TStringGrid& g2() { return audit.Comparison(); }
    // Columns 0 to 7 are the book's side: number, CFOP 5102 and its net, CFOP 5405 and its net,
    // item discount, apportioned discount, total. Columns 9 to 15 are the file's side, with a
    // single discount column. Column 16 is book discount less file discount, and 17 the mark "<-
    // DIF".
    QStringList row2(int r)
    {
        QStringList cells;
        for (int c = 0; c < 18; ++c) cells.append(g2().Cell(c, r));
        return cells;
    }
};

Doc doc(int num, const char* vNF, std::vector<TestNfce::Item> items = {}, const char* vDesc = "0.00",
        const char* vProd = nullptr)
{
    Doc d;
    d.nNF = num;
    d.vNF = vNF;
    d.vDesc = vDesc;
    // Without a discount the goods total equals the invoice total. A test with a discount has to
    // pass vProd itself, such as 9.00 for an invoice of 8.00 with 1.00 off.
    d.vProd = vProd ? vProd : vNF;
    d.items = std::move(items);
    return d;
}

TEST_F(Comparison, FileByFileMarksEachRowOkOrDif)
{
    // A null dbTotal means that no sale is written, which has to read as 0,00 in the database and
    // leave the whole file total as the difference.
    struct Case { int num; const char* fileTotal; const char* dbTotal; const char* conf; const char* vrBd; const char* vrDif; };
    const Case cases[] = {
        {1, "120.90", "120.90", "OK", "120,90", ""},
        {2, "120.90", "118.90", "DIF", "118,90", "2,00"},
        {3, "50.00", nullptr, "DIF", "0,00", "50,00"},
        {4, "1234.50", "1234.50", "OK", "1234,50", ""},
    };
    for (const Case& c : cases) {
        file(doc(c.num, c.fileTotal, {{"5102", c.fileTotal, ""}}));
        if (c.dbTotal) sale({c.num, c.dbTotal, {{"5102", "1", c.dbTotal}}});
    }
    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(g1().Cell(6, i + 1), c.conf) << c.num;
        EXPECT_EQ(g1().Cell(7, i + 1), c.vrBd) << c.num;
        // The difference is file less database, 120,90 - 118,90 = 2,00, and the cell stays empty
        // when the two agree.
        EXPECT_EQ(g1().Cell(8, i + 1), c.vrDif) << c.num;
    }
    const QStringList memo = view.Memo();
    ASSERT_GE(memo.size(), 3);
    // Only rows marked DIF get a memo line, so the first two lines belong to files 2 and 3.
    EXPECT_EQ(memo[0], "NFC-e com diferença: 000000002  XML: 120,90  BD: 118,90  Dif2,00");
    EXPECT_EQ(memo[1], "NFC-e com diferença: 000000003  XML: 50,00  BD: 0,00  Dif50,00");
    EXPECT_EQ(memo[2], QString(61, '_'));
    EXPECT_EQ(memo[3], "Comparado LIVRO DE SAÍDA  x  XML");
    // The sum of the database column: 120,90 + 118,90 + 0,00 + 1234,50.
    EXPECT_EQ(view.Figures().databaseTotal, Amount("1474,30"));
    EXPECT_TRUE(audit.DifferenceFound());
}

// A file's sale is the first row that the look-up of its number alone gives:
// any date or state, a protocol required; no row counts zero. The numbers
// lie in runs far apart, and a sale without a file lies among them.
TEST_F(Comparison, FileByFileTakesTheFirstSaleOfTheNumberThatHasAProtocol)
{
    // Two sales of number 31 have a protocol, and either may come first. Both differ from the
    // file's 6.00, so the verdict is DIF whichever is taken.
    sale({31, "11.00", {}, "2026-10-02 10:00:00"});
    sale({31, "12.00", {}});
    sale({32, "5.00", {}, "2026-11-14 10:15:00", 0, 0, "N", false});  // no protocol
    sale({32, "6.00", {}, "2026-08-01 10:00:00", 1, 1, "S"});         // offline and cancelled
    sale({34, "7.00", {}, "2026-11-14 10:15:00", 0, 0, "N", false});
    sale({35, "99.00", {}});                                            // no file
    sale({36, "6.00", {}});
    sale({500000, "9.00", {}});
    sale({500001, "98.00", {}});                                        // no file
    struct Case { int num; const char* conf; const char* vrBd; };
    // A null vrBd leaves the amount to the query in the loop below. Number 33 has no sale at all
    // and 34 only one without a protocol; both must give 0,00. The last number fills all nine
    // digits and lies far from the others.
    const Case cases[] = {{31, "DIF", nullptr}, {32, "OK", "6,00"},     {33, "DIF", "0,00"},        {34, "DIF", "0,00"},
                          {36, "OK", "6,00"},  {500000, "DIF", "9,00"}, {900000000, "DIF", "0,00"}};
    for (const Case& c : cases) file(doc(c.num, "6.00"));

    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    Decimal total;
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        // Asks the database for one number at a time and uses the answer as the reference, so the
        // comparison must agree with the single look-up however it gathers its sales. A number
        // without a row has to come out as zero.
        const Decimal alone = PosDb().QueryValue(QStringLiteral("select total_ven from vendas where nfce_num = %1 and "
                                                                "NFCE_PROTOCOLO is not null")
                                                     .arg(c.num, 9, 10, QChar('0')))
                                  .AsDecimal();
        total += alone;
        EXPECT_EQ(g1().Cell(1, i + 1).toInt(), c.num);
        EXPECT_EQ(g1().Cell(6, i + 1), c.conf) << c.num;
        EXPECT_EQ(g1().Cell(7, i + 1), BrFormat::Amount(alone)) << c.num;
        if (c.vrBd) {
            EXPECT_EQ(g1().Cell(7, i + 1), c.vrBd) << c.num;
        }
    }
    EXPECT_TRUE(g1().Cell(7, 1) == "11,00" || g1().Cell(7, 1) == "12,00") << g1().Cell(7, 1).toStdString();
    // The figure adds what each file's look-up gave: 11,00 or 12,00 for number 31, then 6,00 +
    // 6,00 + 9,00. The sales without a file, 99.00 and 98.00, stay out.
    EXPECT_EQ(view.Figures().databaseTotal, total);
}

TEST_F(Comparison, OutputBookSetsEachSaleBesideItsFile)
{
    // 5: book only. 15: agrees, 5102 with a thousands separator in the listing.
    // 16: a CFOP 5101 item is left out of the book. 17: equal discounts, totals differ.
    // 18: 5102 and 5405 with item discount and apportioned discount.
    sale({5, "10.00", {{"5102", "1", "10.00"}}});
    sale({15, "1234.50", {{"5102", "1", "1234.50"}}});
    file(doc(15, "1234.50", {{"5102", "1234.50", ""}}));
    sale({16, "30.00", {{"5102", "1", "20.00"}, {"5101", "1", "10.00"}}});
    file(doc(16, "30.00", {{"5102", "20.00", ""}, {"5101", "10.00", ""}}));
    // The sale nets 10.00 - 1.00 = 9.00 and the file 9.00 - 1.00 = 8.00. With 1,00 of discount on
    // both sides the discount difference stays blank, so the mark comes from the totals alone.
    sale({17, "9.00", {{"5405", "1", "10.00", "1.00"}}});
    file(doc(17, "8.00", {{"5405", "9.00", "1.00"}}, "1.00", "9.00"));
    // The third item is cancelled; its 99.00 would stand out in the 5405 column if it were
    // counted.
    sale({18, "26.00", {{"5102", "2", "5.00", "0.50"}, {"5405", "1.5", "12.33", "0", "1.00"},
                        {"5405", "1", "99.00", "0", "0", 1}}});
    file(doc(18, "26.99", {{"5102", "10.00", "0.50"}, {"5405", "18.49", "1.00"}}, "1.50", "28.49"));
    // trunc(1.5 * 12.33, 2) = 18.49: 5405 net 17.49, 5102 net 9.50, 26.99 on both sides; the
    // book's discount column leaves the apportioned discount out, the file's does not.
    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    // The headings, one row for each of the five sales, and an empty row at the end.
    ASSERT_EQ(g2().RowCount(), 7);
    EXPECT_EQ(g2().Cell(0, 0), "NFCe BD");
    // The file's discount and total are padded on the left to twelve characters, unlike the
    // book's. Sale 5 has no file, so its file side is blank except for a bare "0" as discount.
    // Sale 16 agrees on 5102 but is marked because its totals are 20,00 and 30,00.
    const QStringList expected[] = {
        {"5", "5102", "10,00", "", "", "0,00", "0,00", "10,00", "", "", "", "", "", "", "0", "", "", ""},
        {"15", "5102", "1234,50", "", "", "0,00", "0,00", "1234,50", "", "000000015", "5102", "1234,50", "", "",
         "        0,00", "     1234,50", "", ""},
        {"16", "5102", "20,00", "", "", "0,00", "0,00", "20,00", "", "000000016", "5102", "20,00", "", "",
         "        0,00", "       30,00", "", "<- DIF"},
        {"17", "", "", "5405", "9,00", "1,00", "0,00", "9,00", "", "000000017", "", "", "5405", "8,00",
         "        1,00", "        8,00", "", "<- DIF"},
        {"18", "5102", "9,50", "5405", "17,49", "0,50", "1,00", "26,99", "", "000000018", "5102", "9,50", "5405",
         "17,49", "        1,50", "       26,99", "-1,00", "<- DIF"},
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row2(i + 1), expected[i]) << "row " << i + 1;
    EXPECT_EQ(row2(6), QStringList(QList<QString>(18)));
    const QStringList memo = view.Memo();
    EXPECT_TRUE(memo.contains("XML não encontrado:  NFCe:5     Valor: 10,00")) << memo.join("\n").toStdString();
    EXPECT_EQ(view.Figures().bookCount, 5);
    // Five sales in the book against four files.
    EXPECT_EQ(view.Figures().countDifference, 1);
    // Sale 5 has no file, and its 10,00 is left out of the book total although the sale is counted
    // above.
    EXPECT_EQ(view.Figures().bookTotal, Amount("1290,49"));             // 1234,50 + 20 + 9 + 26,99
    EXPECT_EQ(view.Figures().summary->filesTotal, Amount("1299,49"));  // 1234,50 + 30 + 8 + 26,99
    EXPECT_EQ(view.Figures().bookDifference, Amount("-9,00"));
    // Item discounts of 1,00 from sale 17 and 0,50 from sale 18; the apportioned 1,00 of sale 18
    // is kept in the next figure.
    EXPECT_EQ(view.Figures().bookDiscount, Amount("1,50"));
    EXPECT_EQ(view.Figures().bookDiscountShare, Amount("1,00"));
    EXPECT_TRUE(view.Figures().summary.has_value());
    EXPECT_TRUE(view.Figures().summary->differ);
    EXPECT_EQ(view.Figures().summary->bookTotal - view.Figures().summary->filesTotal, Amount("-9,00"));
    EXPECT_TRUE(memo.contains("NFC-e com diferença:  XML: 1299,49  BD: 1290,49  Dif: -9,00"));
    EXPECT_EQ(view.Figures().summary->terminal, "CAIXA01");
}

// The output book's figures of a sale are those of every authorised sale of
// its number, whatever the date, customer or user of the others; cancelled
// items and the sales the conditions leave out add nothing; a number the book
// lists twice shows the sums of both sales on each of its rows. Each left-out
// row carries its own amount, so any that slipped in would show.
TEST_F(Comparison, OutputBookSumsTheItemsOfEveryAuthorisedSaleOfTheNumber)
{
    // Number 21 gets one row, for its November sale, yet the row also sums the October sale's
    // items: 10,00 + 5,00 in 5102 and 3,00 in 5405.
    sale({21, "10.00", {{"5102", "1", "10.00"}}});
    sale({21, "8.00", {{"5102", "1", "5.00"}, {"5405", "1", "3.00"}}, "2026-10-20 09:00:00"});  // before the period
    sale({22, "8.00", {{"5102", "1", "8.00"}, {"5102", "1", "50.00", "0", "0", 1}, {"5405", "1", "40.00", "0", "0", 1}}});
    sale({23, "0.00", {}});
    // The 5405 figure of number 24 is 4,70: 2 x 2.00 less 0.10 and 0.20 gives 3,70, plus 1,00 from
    // the sale without a customer. The December sale supplies the 0,50 in 5102.
    sale({24, "4.00", {{"5405", "2", "2.00", "0.10", "0.20"}}});
    sale({24, "1.00", {{"5405", "1", "1.00"}}, "2026-11-15 10:00:00", 0, 0, "N", true, 99});  // customer missing
    sale({24, "0.50", {{"5102", "1", "0.50"}}, "2026-12-02 10:00:00"});                       // after the period
    sale({24, "2.00", {{"5405", "1", "2.00"}}, "2026-11-15 10:00:00", 1});                    // offline
    sale({24, "4.00", {{"5405", "1", "4.00"}}, "2026-11-15 10:00:00", 0, 1});                 // sale cancelled
    sale({24, "8.00", {{"5405", "1", "8.00"}}, "2026-11-15 10:00:00", 0, 0, "S"});            // NFC-e cancelled
    sale({24, "16.00", {{"5405", "1", "16.00"}}, "2026-11-15 10:00:00", 0, 0, "N", false});   // no protocol
    Sale noKey{24, "32.00", {{"5405", "1", "32.00"}}};
    noKey.key = false;
    sale(noKey);
    // Both sales of 25 lie in the period, so there are two rows, each showing 5,75 + 0,95 = 6,70.
    sale({25, "6.00", {{"5102", "1", "6.00", "0.25"}}});
    sale({25, "1.00", {{"5102", "1", "1.00", "0", "0.05"}}, "2026-11-20 08:00:00"});
    sale({26, "64.00", {{"5102", "1", "64.00"}}, "2026-10-01 08:00:00"});  // not in the book
    file(doc(22, "8.00", {{"5102", "8.00", ""}}));

    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    const QStringList expected[] = {
        {"21", "5102", "15,00", "5405", "3,00", "0,00", "0,00", "18,00"},
        {"22", "5102", "8,00", "", "", "0,00", "0,00", "8,00"},
        {"23", "", "", "", "", "0,00", "0,00", "0,00"},
        {"24", "5102", "0,50", "5405", "4,70", "0,10", "0,20", "5,20"},
        {"25", "5102", "6,70", "", "", "0,25", "0,05", "6,70"},
        {"25", "5102", "6,70", "", "", "0,25", "0,05", "6,70"},
    };
    ASSERT_EQ(g2().RowCount(), 8);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row2(i + 1).mid(0, 8), expected[i]) << "row " << i + 1;
    EXPECT_EQ(g2().Cell(17, 2), "") << "the file of NFC-e 22 agrees with its sale";
    EXPECT_EQ(view.Figures().bookCount, 6);
    // Sums the rows as shown, so number 25 counts twice: 0,10 + 0,25 + 0,25 here, and 0,20 + 0,05
    // + 0,05 for the apportioned discount.
    EXPECT_EQ(view.Figures().bookDiscount, Amount("0,60"));
    EXPECT_EQ(view.Figures().bookDiscountShare, Amount("0,30"));
    // Only number 22 has a file, so it alone enters the total.
    EXPECT_EQ(view.Figures().bookTotal, Amount("8,00"));
    const QStringList memo = view.Memo();
    // The message quotes the sale's own total and not the sum in its row: number 21 says 10,00
    // where the grid shows 18,00, and the two rows of 25 give 6,00 and 1,00.
    for (const char* line : {"XML não encontrado:  NFCe:21     Valor: 10,00", "XML não encontrado:  NFCe:23     Valor: 0,00",
                             "XML não encontrado:  NFCe:24     Valor: 4,00", "XML não encontrado:  NFCe:25     Valor: 6,00",
                             "XML não encontrado:  NFCe:25     Valor: 1,00"})
        EXPECT_TRUE(memo.contains(line)) << line << "\n" << memo.join("\n").toStdString();
}

// A sale of the book without a number takes no items and meets the first
// listing row whose number has no digit other than zero: the file of NFC-e 0
// when there is one, else the empty row below the files (whose empty total is
// no amount).
TEST_F(Comparison, ASaleWithoutANumberMeetsTheListingRowWithoutOne)
{
    sale({7, "7.00", {{"5102", "1", "7.00"}}});
    // Inserted by hand because sale takes an int and cannot write a null number. Code 99 keeps
    // clear of those handed out by nextCod.
    PosDb().Execute(QStringList{
        "insert into vendas (cod_ven, nfce_num, nfce_data_aut, total_ven, cod_cli, cod_usu, chave_nfce, offline, "
        "cancelada_ven, nfce_cancelada, nfce_protocolo) values (99, null, '2026-11-14 11:00:00', 3.00, 1, 1, 'K99', 0, 0, "
        "'N', 'P')",
        "insert into itens_venda (cod_ven, cfop_vendas_cf_est_v, quant, valor, desconto, rateio_valordesc, cancelado) "
        "values (99, '5102', 1, 3.00, 0, 0, 0)"});
    file(doc(7, "7.00", {{"5102", "7.00", ""}}));
    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    ASSERT_EQ(g2().RowCount(), 4);
    const QStringList withoutNumber = {"", "", "", "", "", "0,00", "0,00", "0,00", "", "", "", "", "", "", "", "", "", ""};
    // The sale without a number comes first in the book, and its 3.00 item is not counted.
    EXPECT_EQ(row2(1), withoutNumber);
    EXPECT_EQ(row2(2).mid(0, 10), (QStringList{"7", "5102", "7,00", "", "", "0,00", "0,00", "7,00", "", "000000007"}));
    // Reading the empty total cell as a number gives this message, but the comparison still runs
    // to its end.
    EXPECT_EQ(messages.messages, QStringList{"Erro: '' is not a valid floating point value"});
    ASSERT_EQ(audit.BookSales().size(), 2u);
    // The missing number is held as 0 in the list of book sales.
    EXPECT_EQ(audit.BookSales()[0].number, 0);

    file(doc(0, "3.00", {{"5102", "3.00", ""}}));
    // Cleared so that the check at the end sees the second run alone.
    messages.messages.clear();
    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    // The sale now meets the file of number 0. It still has no items, so 0,00 stands against 3,00
    // and the row is marked.
    EXPECT_EQ(row2(1), (QStringList{"", "", "", "", "", "0,00", "0,00", "0,00", "", "000000000", "5102", "3,00", "", "",
                                    "        0,00", "        3,00", "", "<- DIF"}));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// StartFetch asks the point-of-sale database ahead of the comparison (as
// verixa-cli does while it connects the back office): the comparison of the
// same terminal and period takes it up, another drops it; either way the
// comparison's results are those of a comparison alone.
TEST_F(Comparison, AFetchStartedAheadGivesTheResultsOfTheComparisonAlone)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    sale({2, "20.00", {{"5405", "1", "20.00"}}});
    sale({3, "5.00", {{"5102", "1", "5.00"}}, "2026-10-10 10:00:00"});
    // Outside the period but with a file, so the look-up by number must find it although the book
    // of November does not hold it.
    sale({900, "9.00", {{"5102", "1", "9.00"}}, "2026-10-11 10:00:00"});
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    file(doc(2, "25.00", {{"5405", "25.00", ""}}));
    file(doc(900, "9.00", {{"5102", "9.00", ""}}));
    // Flattens both grids, the memo, the figures, the messages and the two flags into one list, so
    // a single comparison of lists covers whatever a fetch could disturb. Messages are not cleared
    // between the first runs, so a message caused by a fetch would show as a difference.
    auto results = [&] {
        QStringList all;
        for (const TStringGrid* g : {&g1(), &g2()})
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c) all.append(g->Cell(c, r));
        all += view.Memo();
        all += AuditConsole::FigureLines(audit.Figures());
        all += messages.messages;
        all.append(QString::number(audit.DifferenceFound()) + QString::number(audit.ComparisonCompleted()));
        return all;
    };
    ASSERT_TRUE(run());
    ASSERT_TRUE(audit.ComparisonCompleted()) << messages.messages.join("|").toStdString();
    const QStringList alone = results();

    audit.StartFetch(request(), Dm());
    ASSERT_TRUE(run());
    EXPECT_EQ(results(), alone) << "taken up";

    audit.StartFetch(request("01/10/2026", "31/10/2026"), Dm());
    ASSERT_TRUE(run());
    EXPECT_EQ(results(), alone) << "another period";

    // No database is expected at this address. The fetch is for a terminal that the comparison
    // does not ask for, so its failure must not surface as a message.
    TAuditRequest elsewhere = request();
    elsewhere.terminal->ENDERECO = QStringLiteral("localhost:/nowhere/none.fdb");
    audit.StartFetch(elsewhere, Dm());
    ASSERT_TRUE(run());
    EXPECT_EQ(results(), alone) << "another database";

    // A comparison that stops before the database drops the fetch.
    audit.StartFetch(request(), Dm());
    // With the folder emptied, the request has no files and the comparison stops before it would
    // take up the pending fetch.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    ASSERT_TRUE(run());
    EXPECT_FALSE(audit.ComparisonCompleted());
    EXPECT_EQ(messages.messages, QStringList{"XML não carregado no GRID, VERIFIQUE!"});
    messages.messages.clear();
    // The same three files as at the start, so the result can be held against the first one again.
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    file(doc(2, "25.00", {{"5405", "25.00", ""}}));
    file(doc(900, "9.00", {{"5102", "9.00", ""}}));
    ASSERT_TRUE(run());
    EXPECT_EQ(results(), alone) << "after a fetch dropped";
}

TEST_F(Comparison, TotalsCountOnlyAuthorisedSalesOfThePeriod)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    // Authorised late on the last day of the period, which must be included up to its end. It
    // counts in the general total, 10,00 + 20,00 = 30,00, but not in the book, which needs the
    // customer.
    sale({2, "20.00", {{"5102", "1", "20.00"}}, "2026-11-30 23:59:00", 0, 0, "N", true, 99});  // customer missing
    sale({3, "40.00", {{"5102", "1", "40.00"}}, "2026-11-10 10:00:00", 1});                     // offline
    sale({4, "80.00", {{"5102", "1", "80.00"}}, "2026-11-10 10:00:00", 0, 1, "S"});             // cancelled
    sale({5, "160.00", {{"5102", "1", "160.00"}}, "2026-12-01 00:00:01"});                      // after the period
    sale({6, "320.00", {{"5102", "1", "320.00"}}, "2026-11-10 10:00:00", 0, 0, "N", false});    // no protocol
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    ASSERT_TRUE(run());
    EXPECT_EQ(view.Figures().generalTotal, Amount("30,00"));
    EXPECT_EQ(view.Figures().terminalCount, 1);
    EXPECT_EQ(view.Figures().bookCount, 1) << "the output book leaves out the sale without its customer";
    const QStringList memo = view.Memo();
    ASSERT_GE(memo.size(), 2);
    EXPECT_EQ(memo[memo.size() - 2], "Encontrado..........: 1 terminal NFC-e");
    EXPECT_EQ(memo.last(), "Valor total da NFC-e.: 30,00");
    // Sale 2 has no file either, but as it is not in the book it raises no difference.
    EXPECT_FALSE(audit.DifferenceFound());
    EXPECT_FALSE(view.Figures().summary->differ);
}

TEST_F(Comparison, EarlyExitsShowTheirMessage)
{
    struct Case { const char* what; bool withFile; const char* cnpj; const char* from; const char* to; QString endereco; QString message; };
    // Each case has one thing wrong. In "other emitter" both names are the same and only the CNPJ
    // differs, so the check goes by CNPJ.
    const Case cases[] = {
        {"no file", false, "12345678000195", "01/11/2026", "30/11/2026", {}, "XML não carregado no GRID, VERIFIQUE!"},
        {"other emitter", true, "99999999000199", "01/11/2026", "30/11/2026", {},
         "Diferença XML Emitente x Empresa \r\rEmitente XML.: MERCADO TESTE LTDA\rEmpresa BRUMO.: MERCADO TESTE LTDA"},
        {"start date", true, "12345678000195", "31/02/2026", "30/11/2026", {}, "Data inicial inválida"},
        {"end date", true, "12345678000195", "01/11/2026", "x", {}, "Data final inválida"},
        {"no database name", true, "12345678000195", "01/11/2026", "30/11/2026", "", "Database name is missing"},
    };
    for (const Case& c : cases) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        messages.messages.clear();
        BackOfficeDb().Execute(QStringLiteral("update empresa set cpf_cgc = '%1'").arg(c.cnpj));
        if (c.withFile) file(doc(1, "10.00"));
        TAuditRequest r = request(c.from, c.to);
        // A null endereco keeps the terminal's real database, while "" is empty but not null and
        // blanks it. Testing with isEmpty would lose that distinction.
        if (c.endereco.isNull() == false) r.terminal->ENDERECO = c.endereco;
        ASSERT_TRUE(run(r)) << c.what;
        EXPECT_FALSE(audit.ComparisonCompleted()) << c.what;
        EXPECT_EQ(messages.messages, QStringList{c.message}) << c.what;
        // Each early exit has to release the busy state, or later commands would be refused.
        EXPECT_FALSE(audit.Busy()) << c.what;
    }
}

TEST_F(Comparison, SecondRunReplacesTheFirst)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    sale({2, "20.00", {{"5102", "1", "20.00"}}});
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    file(doc(2, "25.00", {{"5102", "25.00", ""}}));
    ASSERT_TRUE(run());
    EXPECT_TRUE(view.Figures().summary->differ);
    EXPECT_TRUE(audit.DifferenceFound());

    // The name that file gives to number 2. With the file and its sale both gone, the second run
    // sees only the pair that agrees.
    QFile::remove(dir.filePath("0002.xml"));
    PosDb().Execute("delete from itens_venda where cod_ven = 2");
    PosDb().Execute("delete from vendas where cod_ven = 2");
    ASSERT_TRUE(run());
    EXPECT_EQ(g2().RowCount(), 3);
    EXPECT_EQ(g2().Cell(0, 0), "NFCe BD");
    EXPECT_EQ(g2().Cell(0, 1), "1");
    // The row after sale 1 is the empty closing one; a "2" here would be left over from the first
    // run.
    EXPECT_EQ(g2().Cell(0, 2), "");
    EXPECT_FALSE(view.Figures().summary->differ);
    EXPECT_FALSE(audit.DifferenceFound());
    // The line about the difference of number 2 would stand first if the memo had not been
    // emptied.
    EXPECT_EQ(view.Memo().first(), "Comparado LIVRO DE SAÍDA  x  XML");
}

// A period that ends before it starts would compare an empty book and show
// no difference: it is refused, and nothing is compared.
TEST_F(Comparison, ReversedPeriodIsRefused)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    file(doc(2, "10.00", {{"5102", "10.00", ""}}));
    ASSERT_TRUE(run(request("30/11/2026", "01/11/2026")));
    EXPECT_FALSE(audit.ComparisonCompleted());
    EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8("Período inválido: a data final é anterior à data inicial")});
    // Only the headings and one empty row: no sale has reached the book grid.
    EXPECT_EQ(g2().RowCount(), 2);
    // The verdict stays blank, as file 1 was not compared either.
    EXPECT_EQ(g1().Cell(6, 1), "");
}

TEST_F(Comparison, AnotherTerminalIsAnotherDatabase)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    // Holds number 1 as well, but for 12.00 instead of 10.00, so the verdict and the amount show
    // which database was read.
    auto other = FbTestDatabase::Create("pos");
    other->Execute(QStringList{
        "insert into cliente (cod_cli, nome_cli) values (1, 'CONSUMIDOR')",
        "insert into usuario (cod_usu, nome_usu) values (1, 'ANA')",
        "insert into vendas (cod_ven, nfce_num, nfce_data_aut, total_ven, cod_cli, cod_usu, chave_nfce, offline, "
        "cancelada_ven, nfce_cancelada, nfce_protocolo) values (1, 1, '2026-11-14 10:00:00', 12.00, 1, 1, 'K', 0, 0, "
        "'N', 'P')",
        "insert into itens_venda (cod_ven, cfop_vendas_cf_est_v, quant, valor) values (1, '5102', 1, 12.00)"});

    ASSERT_TRUE(run());
    EXPECT_EQ(g1().Cell(6, 1), "OK");
    EXPECT_EQ(view.Figures().generalTotal, Amount("10,00"));

    TAuditRequest r = request();
    r.terminal = TAuditTerminal{"CAIXA02", other->Name()};
    ASSERT_TRUE(run(r));
    EXPECT_EQ(g1().Cell(6, 1), "DIF");
    EXPECT_EQ(g1().Cell(7, 1), "12,00");
    EXPECT_EQ(view.Figures().generalTotal, Amount("12,00"));
    EXPECT_EQ(view.Figures().summary->terminal, "CAIXA02");
    EXPECT_EQ(view.StatusPanel(1), other->Name());
    // The data module is still connected to the second database, so it is disconnected before
    // other goes out of scope.
    Dm().DB_FRENTE.Disconnect();
}

TEST_F(Comparison, PeriodIsSavedInTheSettingsFile)
{
    file(doc(1, "10.00"));
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    TIniFile ini(dir.filePath("Conf.ini"));
    // Called directly because run passes no settings file.
    ASSERT_TRUE(audit.Compare(request("01/11/2026", "30/11/2026"), Dm(), &ini));
    EXPECT_EQ(ini.ReadString("NFE", "DATA_INI"), "01/11/2026");
    EXPECT_EQ(ini.ReadString("NFE", "DATA_FIN"), "30/11/2026");
}

// Mended fault: a click arriving while the comparison runs is refused.
TEST_F(Comparison, CommandsArrivingDuringTheComparisonAreRefused)
{
    sale({1, "10.00", {{"5102", "1", "10.00"}}});
    file(doc(1, "10.00", {{"5102", "10.00", ""}}));
    int refused = 0, tried = 0;
    // Runs inside the comparison, on its own call stack, each time it reports progress; this is
    // how a click handled midway would arrive. Other status texts are ignored.
    status.onStatus = [&](const QString& text) {
        if (!text.startsWith("Comparando")) return;
        ++tried;
        if (!audit.Compare(request(), Dm(), nullptr)) ++refused;
        if (!audit.Clear()) ++refused;
        if (!audit.List({})) ++refused;
    };
    ASSERT_TRUE(run());
    // The callback refers to local variables of this test, so it is removed before they go out of
    // scope.
    status.onStatus = nullptr;
    // Without this check the next one would hold as 0 = 0 if no progress text had matched.
    EXPECT_GT(tried, 0);
    EXPECT_EQ(refused, 3 * tried);
    // The running comparison must finish undisturbed: a Clear or List that got through would have
    // emptied these cells.
    EXPECT_EQ(g1().Cell(6, 1), "OK");
    EXPECT_EQ(g2().Cell(0, 1), "1");
    EXPECT_TRUE(audit.ComparisonCompleted());
}

}
