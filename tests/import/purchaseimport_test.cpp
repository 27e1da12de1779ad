// The purchase import against a real back-office database on the loopback
// server: every column of header and item rows, supplier and product
// registration, duplicates, rollback of a failed invoice, and two processes
// importing into one database at once.
#include "fbtestdb.h"
#include "import/purchaseimport.h"
#include "purchasexml.h"

#include "base/verixaerror.h"
#include "db/fbconnection.h"
#include "db/fbquery.h"
#include "db/fbtransaction.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = TInvoiceImportResult::Outcome;
using PurchaseXml::Invoice;
using PurchaseXml::Item;
using PurchaseXml::Party;

// Written as digits alone, while SetUp stores the same number in empresa as '12.345.678/0001-95',
// so the invoices and the company row carry it in two different forms.
const QString kCompany = QStringLiteral("12345678000195");
const QString kSupplier = QStringLiteral("98765432000110");

// Dereferences the parse result without a check, so the argument must be a well-formed decimal
// literal such as "80.00".
Decimal D(const char* text) { return *Decimal::Parse(QString::fromLatin1(text)); }

// The party on the back office's own side. Its state is MG and the supplier's is SP, so every
// invoice between the two crosses a state border, which shows in the header codes 2102 and 6102
// that the tests expect.
Party Company()
{
    Party p;
    p.cnpj = kCompany;
    p.name = QStringLiteral("MERCADO VERIXA LTDA");
    p.state = QStringLiteral("MG");
    return p;
}

// Several values are chosen to need conversion. The street is longer than the 40 characters that
// get stored, the district longer than 20, the number is not numeric, and the accents show how far
// upper-casing reaches.
Party Supplier()
{
    Party p;
    p.cnpj = kSupplier;
    p.name = QStringLiteral("Comércio de Bebidas Ltda");
    p.street = QStringLiteral("Avenida dos Bandeirantes, trecho industrial norte 4500");  // 54 characters
    p.number = QStringLiteral("S/N");
    p.district = QStringLiteral("Distrito Industrial Fernão Dias");
    p.city = QStringLiteral("São Paulo");
    p.state = QStringLiteral("SP");
    p.cep = QStringLiteral("01001000");
    p.cityCode = 3550308;
    p.ie = QStringLiteral("110042490114");
    return p;
}

// Builds the invoice most tests start from: the supplier sells two items to the company. Tests
// change items by position, so A-100 must stay first and B-200 second. The item amounts also feed
// the header totals checked in the first test, so a change here has to be followed there.
Invoice Received(int number, int series = 1)
{
    Invoice inv;
    inv.number = number;
    inv.series = series;
    inv.emitter = Supplier();
    inv.recipient = Company();
    Item a;
    a.code = QStringLiteral("A-100");
    a.ean = QStringLiteral("7891000000001");
    a.name = QStringLiteral("Água mineral 500ml");
    a.quantity = QStringLiteral("0.1250");
    // Ten decimal places on purpose: the item row is expected to hold 1.2346, rounded to four. The
    // quantity 0.1250 above fits its column and comes back as 0.125.
    a.unitPrice = QStringLiteral("1.2345678901");
    a.total = D("100.00");
    // The origin digit goes in front of the tax code in the CST column: this item is expected as
    // 100, while B-200, with code 10 and no origin set, is expected as 010.
    a.origin = 1;
    // Less than the item total on purpose: 80.00 of 100.00 gives the reduced base percentage 80
    // expected in BCR, while B-200 has its base equal to its total and gives 100.
    a.icmsBase = D("80.00");
    a.icmsRate = D("12.00");
    a.icmsValue = D("9.60");
    a.ipiValue = D("5.00");  // per unit: no base
    a.discount = D("1.50");
    a.freight = D("2.25");
    Item b;
    b.code = QStringLiteral("B-200");
    b.ean = QStringLiteral("7891000000002");
    b.name = QStringLiteral("Suco de uva 1L");
    // Its own row in tabcfop turns this into 1403, so the two items of one invoice end up with
    // different converted codes.
    b.cfop = QStringLiteral("5405");
    b.quantity = QStringLiteral("3.0000");
    b.unitPrice = QStringLiteral("4.50");
    b.total = D("13.50");
    b.cst = QStringLiteral("10");
    b.icmsBase = D("13.50");
    b.icmsRate = D("18.00");
    b.icmsValue = D("2.43");
    b.stBase = D("20.00");
    b.stValue = D("1.17");
    b.ipiBase = D("13.50");
    b.ipiRate = D("10.00");
    b.ipiValue = D("1.35");
    inv.items = {a, b};
    return inv;
}

// Gives each test a new back-office database with a small seed. Invoices are written to XML files
// in dir_, imported through connection_, and the result is read back over other connections. Tests
// therefore never depend on rows left by another test, and exact numbers such as entry 8 or
// product 4522 can be expected.
class PurchaseImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VERIXA_NEED_FIREBIRD();
        db_ = FbTestDatabase::Create(QStringLiteral("backoffice"));
        // The seed the expected values rest on. The tabcfop rows turn 5102 and 5405 into 1102 and
        // 1403. The aliq rows pair rate 17 with sequence 3 and rate 18 with sequence 4, which the
        // registration test expects for a recipient in ES and in MG respectively.
        db_->Execute(QStringList{
            QStringLiteral("insert into empresa (codigo, nome, cpf_cgc, estado) values (1, 'MERCADO VERIXA LTDA', "
                           "'12.345.678/0001-95', 'MG')"),
            QStringLiteral("insert into tabcfop (codfiscal, cfop_conv) values ('5102', '1102')"),
            QStringLiteral("insert into tabcfop (codfiscal, cfop_conv) values ('5405', '1403')"),
            QStringLiteral("insert into aliq (sequencia, aliq) values (3, 17)"),
            QStringLiteral("insert into aliq (sequencia, aliq) values (4, 18)"),
        });
        // The connection only gets its login and database name here; the fixture never calls
        // Connect itself.
        FbTestServer::Login(connection_);
        connection_.SetDatabaseName(db_->Name());
    }

    // gtest runs this even after a failed assertion, so the import's connection is closed while
    // db_ still exists.
    void TearDown() override { connection_.Disconnect(); }

    // Puts the bytes into a file in the test's temporary directory and returns its path. A second
    // call with the same name replaces the first file. The QFile closes on return, so the content
    // is complete before an importer or another process opens it.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void. After a failed open the path is still returned and the test
        // goes on, already marked as failed.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Writes the invoices into one file and imports it with a new TPurchaseImport. Since no
    // importer lives from one call to the next, a duplicate found by a later call must have been
    // recognised from the database. The optional hook lets a test break off the import at a chosen
    // item.
    TFileImportResult Import(const std::vector<Invoice>& invoices, TImportSwitches switches = {},
                             std::function<void(int)> beforeItem = {})
    {
        // Counts on across calls and tests in the process, so each call writes a file of its own:
        // nfe1.xml, nfe2.xml and so on.
        static int n = 0;
        const QString path = Write(QStringLiteral("nfe%1.xml").arg(++n), PurchaseXml::Documents(invoices));
        TPurchaseImport import(connection_, switches);
        import.BeforeItemInsert = std::move(beforeItem);
        return import.ImportFile(path);
    }

    // The rows of a query as column -> text (NULL as "<null>").
    std::vector<QMap<QString, QString>> Rows(const QString& sql)
    {
        // A separate connection sees only committed data, as Firebird has no dirty reads. A row
        // found here was therefore really committed by the import, and a row missing after a
        // failure was really rolled back.
        FbConnection c;
        FbTestServer::Login(c);
        c.SetDatabaseName(db_->Name());
        FbTransaction t(c);
        FbQuery q(c, t, sql);
        q.Open();
        std::vector<QMap<QString, QString>> rows;
        for (; !q.Eof(); q.Next()) {
            QMap<QString, QString> row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const FbValue& v = q.Value(q.CurrentRow(), i);
                // The marker keeps NULL apart from an empty string, which tests rely on: CSOSN is
                // expected as "" while CONDPGTO is expected as <null>. Rows are keyed by column
                // name, so two result columns of the same name would collapse into one.
                row.insert(q.FieldName(i), v.IsNull() ? QStringLiteral("<null>") : v.AsString());
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Counts through db_ and not through connection_, so the number does not come from the
    // import's own connection.
    int Count(const QString& table) { return int(db_->QueryValue("select count(*) from " + table).AsInteger()); }

    // Each expected column against the row; names in upper case.
    static void ExpectColumns(const QMap<QString, QString>& row, const std::vector<std::pair<const char*, QString>>& expected)
    {
        for (const auto& [column, value] : expected) {
            // Needed because QMap::value gives an empty string for a missing key, so a misspelt
            // column expected as "" would pass unnoticed. ASSERT leaves this function only: the
            // remaining columns are skipped, but the calling test continues.
            ASSERT_TRUE(row.contains(QString::fromLatin1(column))) << column;
            EXPECT_EQ(row.value(QString::fromLatin1(column)).toStdString(), value.toStdString()) << column;
        }
    }

    // Members are destroyed in reverse order, so connection_ goes before the database it points
    // to. Keep db_ declared first.
    std::unique_ptr<FbTestDatabase> db_;
    FbConnection connection_;
    QTemporaryDir dir_;
};

TEST_F(PurchaseImportTest, ReceivedInvoiceWritesEveryHeaderAndItemColumn)
{
    // An earlier import related the supplier's B-200 with product 4521.
    db_->Execute(QStringList{
        QStringLiteral("insert into lancnf1 (nlanc, ndoc, cnpj_destin) values (7, '000000001', '98765432000110')"),
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (30, 7, 4521, 'B-200')"),
        QStringLiteral("insert into produto (numero, codigo, codigobarra) values (1, 900, '7891000000001')"),
    });
    Invoice inv = Received(1234);
    // Clears the date that Received leaves at its default, so DATASAIDA must be NULL here; the
    // own-issued test keeps the default and expects 11/11/2026.
    inv.left = QDate();  // no exit date
    // The switches are, in order, barcode, relation and taxed. With only barcode on, item 1 is
    // found by its barcode. Item 2's barcode is in no produto row, yet its earlier relation to
    // 4521 supplies the product and keeps a new one from being registered, which the product count
    // below confirms.
    const TFileImportResult r = Import({inv}, TImportSwitches{true, false, false});
    ASSERT_TRUE(r.Loaded);
    ASSERT_EQ(r.Invoices.size(), 1u);
    EXPECT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
    // The row seeded above has entry 7 and was inserted with an explicit number, so the import
    // must continue after the highest existing entry: 7 + 1 = 8.
    EXPECT_EQ(r.Invoices[0].EntryNumber, 8);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(ImportMessages(r), QStringList{QStringLiteral("Importação completada ")});

    auto headers = Rows("select * from lancnf1 where nlanc = 8");
    ASSERT_EQ(headers.size(), 1u);
    // The supplier's code is assigned during the import, so it is read back here rather than
    // written into the expected header.
    const auto supplier = Rows("select codigo from fornec");
    ASSERT_EQ(supplier.size(), 1u);
    // The totals follow from the two items: 113.50 products - 1.50 discount + 2.25 freight + 6.35
    // IPI + 1.17 ST = 121.77. Upper-casing leaves the accented é as it is, the street is cut to 40
    // characters, the district to 20 including its trailing blank, and the number S/N becomes 1.
    // CFPO begins with 2 although the item rows keep 1102 and 1403.
    ExpectColumns(headers[0], {
        {"ENTRADA_SAIDA", "E"}, {"PROPRIO_TERCEIRO", "T"}, {"NDOC", "000001234"}, {"SERIE", "1"},
        {"MODELO", "55"}, {"TIPO_CLI_FOR", "F"}, {"CODFOR", supplier[0]["CODIGO"]},
        {"NOME_DESTIN", "COMéRCIO DE BEBIDAS LTDA"},
        {"ENDERECO_DESTIN", "AVENIDA DOS BANDEIRANTES, TRECHO INDUSTR"},
        {"BAIRRO_DESTIN", "Distrito Industrial "}, {"CIDADE_DESTIN", "São Paulo"}, {"UF_DESTIN", "SP"},
        {"CEP_DESTIN", "01001000"}, {"FONE_FAX_DESTIN", "3133334444"}, {"CNPJ_DESTIN", kSupplier},
        {"NUM_END", "1"}, {"INSCEST_DESTIN", "110042490114"}, {"CFPO", "2102"}, {"CONDPGTO", "<null>"},
        {"OBS", "XML"}, {"NATUREZAOPERACAO", "VENDA DE MERCADORIA"},
        {"DATAENTREGA", QDate::currentDate().toString("dd/MM/yyyy")}, {"DATAEMISSAO", "10/11/2026"},
        {"DATASAIDA", "<null>"}, {"TOTALNOTA", "121.77"}, {"TOTALPRODUTOS", "113.5"}, {"BASECALCULO", "93.5"},
        {"VALORICMS", "12.03"}, {"DESCONTO", "1.5"}, {"BASESUBSTITUICAO", "20"}, {"DIG_BCI_SUB", "20"},
        {"ICMSSUBSTITUICAO", "1.17"}, {"DIG_VRICMS_SUB", "1.17"}, {"IPI", "6.35"}, {"FRETE", "2.25"},
        {"SEGURO", "0"}, {"OUTRASDESPESAS", "0"}, {"SITUACAO_NFE", "Autorizado o uso da NF-e"},
        {"PROTOCOLO", "131260000000001"}, {"CHAVE_NFE", inv.Key()}, {"LOTE_NFE", "0"}, {"FRETE_BCI", "N"},
        {"DIG_FRETE_NF", "S"}, {"DIG_RATEIO_ST", "N"}, {"DIG_DESC_RATEIO", "N"}, {"DIG_DESCONTO_BCI", "N"},
        {"DIG_DESPESA_BCI", "N"}, {"DIG_SEGURO_BCI", "N"}, {"DIG_FRETE", "2.25"}, {"DIG_DESCONTO", "1.5"},
        {"DIG_DESPESAS", "0"}, {"DIG_SEGURO", "0"}, {"DIG_BCI", "93.5"}, {"DIG_VRICMS", "12.03"},
        {"DIG_IPI", "6.35"}, {"DIG_TOTPRODUTO", "113.5"}, {"DIG_TOTNF", "121.77"}, {"DIG_VRICMS_SUB_NF", "S"},
        {"VALORTOTALIPI", "6.35"}, {"CFOP_OPERACAO", "<null>"},
    });
    // A step of 0 reads the generator without advancing it. It must stand at 8 as well, or the
    // next number drawn from it could collide with an entry already used.
    EXPECT_EQ(db_->QueryValue("select gen_id(lancnf1_nlanc_gen, 0) from rdb$database").AsInteger(), 8);

    // Ordered by nreg so that the positions match the order of items in the invoice. The seeded
    // item has nreg 30, hence 31 and 32 for the new ones.
    auto items = Rows("select * from lancnf2 where nlanc = 8 order by nreg");
    ASSERT_EQ(items.size(), 2u);
    // Item 1: matched by barcode; quantity and price at the columns' own scale;
    // origin digit 1; IPI per unit kept; ICMS base 80 % of the item value.
    ExpectColumns(items[0], {
        {"NREG", "31"}, {"NLANC", "8"}, {"CODP", "900"}, {"COD_FORNEC", "A-100"},
        {"DESCRICAO", "ÁGUA MINERAL 500ML"}, {"REFCX", "UN"}, {"QTDE", "0.125"}, {"VALOR", "1.2346"},
        {"VALORTOTAL", "100"}, {"CFOP", "1102"}, {"CST", "100"}, {"CSOSN", ""}, {"NBM", "22021000"},
        {"DESCONTO_VALOR", "1.5"}, {"FRETE_IT", "2.25"}, {"ICMS", "12"}, {"BCI_IT", "80"}, {"VRICMS_IT", "9.6"},
        {"BASE_ICMSUB", "0"}, {"VALOR_ICMSUB", "0"}, {"BCR", "80"}, {"IPI", "0"}, {"IPI_IT", "5"},
    });
    // Item 2: matched by the earlier relation; ST and IPI with base.
    ExpectColumns(items[1], {
        {"NREG", "32"}, {"CODP", "4521"}, {"COD_FORNEC", "B-200"}, {"DESCRICAO", "SUCO DE UVA 1L"},
        {"QTDE", "3"}, {"VALOR", "4.5"}, {"VALORTOTAL", "13.5"}, {"CFOP", "1403"}, {"CST", "010"},
        {"BASE_ICMSUB", "20"}, {"VALOR_ICMSUB", "1.17"}, {"BCR", "100"}, {"IPI", "10"}, {"IPI_IT", "1.35"},
    });
    // Nothing was registered beyond the supplier.
    EXPECT_EQ(Count("produto"), 1);
    // The supplier row is not a copy of the header: here district and city are upper-cased too,
    // and S/N is stored as NULL, where the header has 1.
    ExpectColumns(Rows("select * from fornec")[0], {
        {"NOME", "COMéRCIO DE BEBIDAS LTDA"}, {"ENDERECO", "AVENIDA DOS BANDEIRANTES, TRECHO INDUSTR"},
        {"BAIRRO", "DISTRITO INDUSTRIAL "}, {"CIDADE", "SãO PAULO"}, {"ESTADO", "SP"}, {"CEP", "01001000"},
        {"TELEFONE", "3133334444"}, {"CPF_CGC", kSupplier}, {"INSCEST", "110042490114"}, {"NUM_END", "<null>"},
        {"NOMEFANTASIA", "COMéRCIO DE BEBIDAS LTDA"}, {"CODIGOCIDADE", "3550308"},
    });
}

TEST_F(PurchaseImportTest, OwnIssuedInvoiceUsesTheRecipientAndTheInvoiceCodes)
{
    // Client 55 carries the recipient's number and client 56 the company's own. Expecting CODFOR
    // 55 shows that the look-up used the recipient, not the emitter.
    db_->Execute(QStringList{
        QStringLiteral("insert into clientes (codigo, nome, cpf) values (55, 'CLIENTE', '98765432000110')"),
        QStringLiteral("insert into clientes (codigo, nome, cpf) values (56, 'A EMPRESA', '12345678000195')"),
    });
    Invoice inv = Received(77);
    inv.emitter = Company();
    inv.recipient = Supplier();
    // No produto row is seeded in this test, so the 4521 expected in CODP is this code itself,
    // taken over as the product's number.
    inv.items[0].code = QStringLiteral("4521");
    inv.items[1].code = QStringLiteral("ABC-9");  // not a back-office code: unmatched
    // With the CST empty and a CSOSN set, the CST column is expected to hold the origin digit
    // alone, "2", and the CSOSN goes to its own column.
    inv.items[1].cst.clear();
    inv.items[1].csosn = QStringLiteral("102");
    inv.items[1].origin = 2;
    const TFileImportResult r = Import({inv});
    ASSERT_EQ(r.Invoices.size(), 1u);
    ASSERT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
    auto header = Rows("select * from lancnf1")[0];
    // Compared with a received invoice, the direction flags are S and P, the other party is a
    // client, name and street keep their case (the street is still cut to 40), the CFPO is 6102,
    // and CONDPGTO is filled with 3 instead of NULL.
    ExpectColumns(header, {
        {"ENTRADA_SAIDA", "S"}, {"PROPRIO_TERCEIRO", "P"}, {"TIPO_CLI_FOR", "C"}, {"CODFOR", "55"},
        {"NOME_DESTIN", "Comércio de Bebidas Ltda"}, {"ENDERECO_DESTIN", "Avenida dos Bandeirantes, trecho industr"},
        {"CNPJ_DESTIN", kSupplier}, {"UF_DESTIN", "SP"}, {"CEP_DESTIN", "01001000"}, {"NUM_END", "1"},
        {"INSCEST_DESTIN", "110042490114"}, {"CFPO", "6102"}, {"CONDPGTO", "3"}, {"DATASAIDA", "11/11/2026"},
    });
    auto items = Rows("select * from lancnf2 order by nreg");
    ASSERT_EQ(items.size(), 2u);
    // Both tables start empty here, so item numbers begin at 1. An own-issued item stores no
    // supplier code, whether it was matched or not.
    ExpectColumns(items[0], {{"NREG", "1"}, {"CODP", "4521"}, {"COD_FORNEC", "<null>"}});
    ExpectColumns(items[1], {{"CODP", "<null>"}, {"COD_FORNEC", "<null>"}, {"CST", "2"}, {"CSOSN", "102"}});
    // The emitter is registered as a supplier whoever issued the invoice.
    EXPECT_EQ(Count("fornec"), 1);
}

// An item takes the product of the latest earlier item of the same supplier
// code from this supplier with a product; codes travel to the server in
// batches, and a relation in a later batch counts as one in the first.
TEST_F(PurchaseImportTest, RelationIsTheLatestItemOfTheSupplierInEveryBatchOfCodes)
{
    const QString longCode = QStringLiteral("C").repeated(55);
    // Pads the number to five digits, so each code is 55 + 5 = 60 characters long and the codes
    // differ only at the end; code(7) ends in 00007.
    auto code = [&](int n) { return longCode + QString::number(n).rightJustified(5, u'0'); };
    const int kItems = 600;  // 600 codes of 60 characters: more than one batch
    db_->Execute(QStringList{
        QStringLiteral("insert into lancnf1 (nlanc, ndoc, cnpj_destin) values (1, '000000001', '%1')").arg(kSupplier),
        QStringLiteral("insert into lancnf1 (nlanc, ndoc, cnpj_destin) values (2, '000000002', '11222333000181')"),
        // First code: an older and a newer relation, a newer one of another
        // supplier and a newest one without a product.
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (10, 1, 501, '%1')").arg(code(0)),
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (20, 1, 502, '%1')").arg(code(0)),
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (30, 2, 503, '%1')").arg(code(0)),
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (40, 1, 0, '%1')").arg(code(0)),
        // Last code, in the last batch.
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (50, 1, 599, '%1')")
            .arg(code(kItems - 1)),
        // A code of the other supplier only.
        QStringLiteral("insert into lancnf2 (nreg, nlanc, codp, cod_fornec) values (60, 2, 777, '%1')").arg(code(7)),
    });
    Invoice inv = Received(70);
    const Item model = inv.items.front();
    inv.items.clear();
    for (int n = 0; n < kItems; ++n) {
        Item it = model;
        it.code = code(n);
        // Leaves the barcode path with nothing to look up or register, although its switch is on.
        // A CODP in the result can therefore only come from an earlier relation, and items without
        // one stay NULL.
        it.ean = QStringLiteral("SEM GTIN");
        inv.items.push_back(it);
    }
    const TFileImportResult r = Import({inv}, TImportSwitches{true, false, false});
    ASSERT_EQ(r.Invoices.size(), 1u);
    ASSERT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
    const QString entry = QString::number(r.Invoices[0].EntryNumber);
    // Reads the product stored for one code within this entry alone, so the seeded items with the
    // same code are left out. at(0) throws if the item row is missing, which fails the test
    // instead of reading past the end.
    auto product = [&](int n) {
        return Rows(QStringLiteral("select codp from lancnf2 where nlanc = %1 and cod_fornec = '%2'").arg(entry, code(n)))
            .at(0)["CODP"];
    };
    // Item 40 is the newest but has product 0, and item 30 belongs to the other supplier's entry,
    // so item 20 with product 502 wins over item 10 with 501.
    EXPECT_EQ(product(0), "502");
    EXPECT_EQ(product(kItems - 1), "599");
    // Code 7 is related only in the other supplier's entry and code 300 nowhere, so both stay
    // without a product.
    EXPECT_EQ(product(7), "<null>");
    EXPECT_EQ(product(300), "<null>");
}

// Files imported one after another with the next one read ahead import as
// they would alone: an unreadable file in the run is reported for itself,
// and a file read ahead but not asked for next is not imported.
TEST_F(PurchaseImportTest, FilesReadAheadImportAsTheyWouldAlone)
{
    // Files 81, 83 and 84 are good and the second is cut off in the middle of a tag. Each call
    // below names the file to import and, as its second argument, the one expected next.
    const QString first = Write(QStringLiteral("a.xml"), PurchaseXml::Documents({Received(81)}));
    const QString broken = Write(QStringLiteral("b.xml"), "<nfeProc><NFe><infNFe");
    const QString third = Write(QStringLiteral("c.xml"), PurchaseXml::Documents({Received(83)}));
    const QString skipped = Write(QStringLiteral("d.xml"), PurchaseXml::Documents({Received(84)}));
    TPurchaseImport import(connection_, {});
    EXPECT_EQ(import.ImportFile(first, broken).Invoices.at(0).Result, Outcome::Imported);
    // The broken file was already named as the next one in the call before. Its error must appear
    // here, in its own result, and must not disturb the good file read ahead behind it.
    const TFileImportResult b = import.ImportFile(broken, third);
    EXPECT_FALSE(b.Loaded);
    EXPECT_EQ(ImportMessages(b), QStringList{QStringLiteral("Arquivo NFe Inválido")});
    const TFileImportResult c = import.ImportFile(third, skipped);
    ASSERT_EQ(c.Invoices.size(), 1u);
    EXPECT_EQ(c.Invoices[0].DocumentNumber, "000000083");
    // By now invoice 84 has been named for reading ahead, but the documents on show must still be
    // those of the file just imported.
    EXPECT_EQ(import.Documents().Items(0).NFe.Ide.nNF, 83);
    // Asks for another file than the one read ahead. The result Duplicate proves that a.xml itself
    // was read: had the waiting d.xml been used, invoice 84 would have been imported as new.
    EXPECT_EQ(import.ImportFile(first).Invoices.at(0).Result, Outcome::Duplicate);
    // Only 81 and 83 are stored; 84 was read ahead but never asked for.
    EXPECT_EQ(Rows("select ndoc from lancnf1 order by ndoc").size(), 2u);
}

// Product registration: barcode path, relation path (plain or taxed), and
// nothing at all, item by item.
TEST_F(PurchaseImportTest, ProductRegistrationFollowsTheSwitches)
{
    // Supplier 40 is stored with a punctuated number and must be found for the digits in the
    // invoice. Product 10 holds the highest code, so a new product is expected as 4522. Product 11
    // has a barcode but code 0, which must not count as a match.
    db_->Execute(QStringList{
        QStringLiteral("insert into fornec (codigo, nome, cpf_cgc, inscest) values (40, 'FORNECEDOR', "
                       "'98.765.432/0001-10', 'ISENTO')"),
        QStringLiteral("insert into produto (numero, codigo, codigobarra) values (10, 4521, '7891000000002')"),
        QStringLiteral("insert into produto (numero, codigo, codigobarra) values (11, 0, '7891000000009')"),
    });
    // One row per path through product registration; switches are given as barcode, relation,
    // taxed. A product without a usable barcode gets its own code padded to 13 digits,
    // 0000000004522. The rate is filled in only on the relation path with the taxed switch on: 17
    // for ES, 18 otherwise.
    struct Case {
        const char* name;
        TImportSwitches switches;
        QString ean;
        QString recipientState;
        QString expectCodp;          // CODP of the item
        int newProducts;             // PRODUTO rows added
        QString expectBarcode;       // CODIGOBARRA of the new product
        QString expectAliq;          // ALIQ of the new product
        QString expectSequencia;
    } cases[] = {
        {"barcode found", {true, true, true}, "7891000000002", "MG", "4521", 0, "", "", ""},
        {"barcode not found, plain even when taxed", {true, false, true}, "7891000000003", "MG", "4522", 1,
         "7891000000003", "<null>", "<null>"},
        {"empty barcode registered at once", {true, false, false}, "", "MG", "4522", 1, "0000000004522", "<null>",
         "<null>"},
        {"barcode with code 0, then relation", {true, true, false}, "7891000000009", "MG", "4522", 1,
         "7891000000009", "<null>", "<null>"},
        {"SEM GTIN on the relation path, taxed in ES", {true, true, true}, "SEM GTIN", "ES", "4522", 1,
         "0000000004522", "17", "3"},
        {"taxed elsewhere", {false, true, true}, "7891000000004", "MG", "4522", 1, "7891000000004", "18", "4"},
        {"no switch", {false, false, false}, "7891000000004", "MG", "<null>", 0, "", "", ""},
    };
    int number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the tables back to the seed before each case, so a new product is again number 12
        // with code 4522. Emptying lancnf2 matters as well: the A-100 item of an earlier case
        // would otherwise count as a relation and supply its product.
        db_->Execute(QStringList{QStringLiteral("delete from produto where numero > 11"),
                                 QStringLiteral("delete from lancnf2"), QStringLiteral("delete from lancnf1")});
        Invoice inv = Received(++number);
        inv.recipient.state = c.recipientState;
        // Keeps only A-100, so the row checks below can take the first row without ordering.
        inv.items.resize(1);
        inv.items[0].ean = c.ean;
        // Taken after the clean-up, so the difference is what this case alone registered.
        const int before = Count("produto");
        const TFileImportResult r = Import({inv}, c.switches);
        ASSERT_EQ(r.Invoices.size(), 1u);
        ASSERT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
        EXPECT_EQ(Rows("select codp from lancnf2")[0]["CODP"], c.expectCodp);
        ASSERT_EQ(Count("produto"), before + c.newProducts);
        // A supplier registered with "ISENTO" gives an empty state registration.
        EXPECT_EQ(Rows("select inscest_destin from lancnf1")[0]["INSCEST_DESTIN"], "");
        if (c.newProducts) {
            // The seeded products are numbers 10 and 11, so the next one is 12. The row is there
            // to index because the product count was asserted just above.
            auto p = Rows("select * from produto where numero = 12")[0];
            ExpectColumns(p, {
                {"CODIGO", "4522"}, {"CODFOR", "40"}, {"CODIGOBARRA", c.expectBarcode},
                {"DESCRICAO", "ÁGUA MINERAL 500ML"}, {"ABREVIACAO", "ÁGUA MINERAL 500ML"}, {"REF", "UN"},
                {"NBM", "22021000"}, {"MODEL_EXTERNO", "A-100"}, {"DESATIVA", "NAO"}, {"ALIQ", c.expectAliq},
                {"ALIQ_ECF", c.expectAliq}, {"SEQUENCIA", c.expectSequencia},
            });
        }
    }
    // The supplier written by hand with punctuation was found, not registered again.
    EXPECT_EQ(Count("fornec"), 1);
}

// Barcodes are looked up with the invoice's other look-ups, yet each item
// sees the products the items before it registered: two codes sharing a new
// barcode register one product, and a known barcode of a third item is found.
TEST_F(PurchaseImportTest, ItemsSharingANewBarcodeRegisterItOnce)
{
    // The one known product. Its code 4521 makes 4522 the code expected for the newly registered
    // one, and its barcode is the one item 3 looks for.
    db_->Execute(QStringList{
        QStringLiteral("insert into produto (numero, codigo, codigobarra) values (10, 4521, '7891000000002')")});
    Invoice inv = Received(150);
    // Received gives two items, so this appends a third with default values; it gets only a code
    // and a barcode below.
    inv.items.resize(3);
    inv.items[0].code = QStringLiteral("X-1");
    inv.items[0].ean = QStringLiteral("7891000000077");
    // Copied after the new barcode is set, so both items share it; only the supplier code is
    // changed afterwards.
    inv.items[1] = inv.items[0];
    inv.items[1].code = QStringLiteral("X-2");
    inv.items[2].code = QStringLiteral("X-3");
    inv.items[2].ean = QStringLiteral("7891000000002");
    const TFileImportResult r = Import({inv}, TImportSwitches{true, false, false});
    ASSERT_EQ(r.Invoices.size(), 1u);
    ASSERT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
    // The seeded product plus one new one. A second look-up that missed the product registered for
    // item 1 would make this 3.
    EXPECT_EQ(Count("produto"), 2);
    const auto items = Rows("select cod_fornec, codp from lancnf2 order by nreg");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["CODP"], "4522");
    EXPECT_EQ(items[1]["CODP"], "4522");
    EXPECT_EQ(items[2]["CODP"], "4521");
}

TEST_F(PurchaseImportTest, DuplicatesAreRecognisedByKeyOrByModelSeriesNumberAndParty)
{
    // Stores the invoice that the following imports are compared with.
    ASSERT_EQ(Import({Received(500)}).Invoices[0].Result, Outcome::Imported);

    // The same invoice again (same key).
    TFileImportResult again = Import({Received(500)});
    ASSERT_EQ(again.Invoices.size(), 1u);
    EXPECT_EQ(again.Invoices[0].Result, Outcome::Duplicate);
    EXPECT_EQ(ImportMessages(again), QStringList{QStringLiteral("Nota: 000000500 Já importada, VERIFIQUE!")});

    // Without the protocol, the key from the Id still matches.
    Invoice noProtocol = Received(500);
    // Leaves out the protocol, so the key has to be taken from another place in the file.
    noProtocol.protocol = false;
    EXPECT_EQ(Import({noProtocol}).Invoices[0].Result, Outcome::Duplicate);

    // The same number in another series, or from another supplier: new invoices.
    EXPECT_EQ(Import({Received(500, 2)}).Invoices[0].Result, Outcome::Imported);
    Invoice other = Received(500);
    // Another emitter with the same series and number must not be taken for the stored invoice.
    other.emitter.cnpj = QStringLiteral("11222333000181");
    EXPECT_EQ(Import({other}).Invoices[0].Result, Outcome::Imported);

    // Two invoices in one file, the second a duplicate: the first stays, no completion.
    TFileImportResult two = Import({Received(501), Received(500)});
    // The duplicate does not undo the new invoice in front of it, yet the file as a whole does not
    // count as completed.
    ASSERT_EQ(two.Invoices.size(), 2u);
    EXPECT_EQ(two.Invoices[0].Result, Outcome::Imported);
    EXPECT_EQ(two.Invoices[1].Result, Outcome::Duplicate);
    EXPECT_FALSE(two.Completed);
    // The four headers are 500 in series 1, 500 in series 2, 500 from the other supplier, and 501;
    // with two items each, that makes 8 item rows.
    EXPECT_EQ(Count("lancnf1"), 4);
    EXPECT_EQ(Count("lancnf2"), 8);
    // An invoice without protocol keeps its key from the Id.
    Invoice fresh = Received(502);
    fresh.protocol = false;
    ASSERT_EQ(Import({fresh}).Invoices[0].Result, Outcome::Imported);
    EXPECT_EQ(Rows("select chave_nfe, protocolo from lancnf1 where ndoc = '000000502'")[0]["CHAVE_NFE"], fresh.Key());
}

TEST_F(PurchaseImportTest, AFailedInvoiceLeavesNothingAndImportsWholeOnRetry)
{
    Invoice inv = Received(900);
    inv.items[1].ean = QStringLiteral("7891000000077");
    const TImportSwitches registerAll{true, true, false};
    // Item indexes start at 0, so this throws at the second item, when the import is already part
    // of the way through the invoice. That makes the test cover a rollback and not merely an early
    // refusal.
    TFileImportResult failed = Import({inv}, registerAll, [](int item) {
        if (item == 1) throw VerixaError(QStringLiteral("falha simulada"));
    });
    ASSERT_EQ(failed.Invoices.size(), 1u);
    EXPECT_EQ(failed.Invoices[0].Result, Outcome::Failed);
    EXPECT_EQ(ImportMessages(failed), QStringList{QStringLiteral("Nota: 000000900 não importada: falha simulada")});
    // Supplier and products belong to the same unit of work as the invoice: nothing registered on
    // its behalf may outlive the failure.
    for (const char* table : {"lancnf1", "lancnf2", "fornec", "produto"}) EXPECT_EQ(Count(table), 0) << table;

    // The same invoice and switches without the hook. It must come out as Imported, not Duplicate,
    // since the failed attempt left no header to be recognised by.
    TFileImportResult retried = Import({inv}, registerAll);
    ASSERT_EQ(retried.Invoices[0].Result, Outcome::Imported) << retried.Invoices[0].Message.toStdString();
    EXPECT_EQ(Count("lancnf1"), 1);
    EXPECT_EQ(Count("lancnf2"), 2);
    // Neither barcode is known in this database, so each of the two items registers a product.
    EXPECT_EQ(Count("produto"), 2);
    EXPECT_EQ(Count("fornec"), 1);
}

TEST_F(PurchaseImportTest, FilesThatAreNoPurchaseAreRefusedWithoutWriting)
{
    TPurchaseImport import(connection_, {});
    // Text that is no XML at all; the next file is well-formed XML without an invoice in it. Both
    // must fail at loading, before there is any invoice result.
    const TFileImportResult garbage = import.ImportFile(Write("lixo.xml", "isto não é uma nota"));
    EXPECT_FALSE(garbage.Loaded);
    EXPECT_EQ(ImportMessages(garbage), QStringList{QStringLiteral("Arquivo NFe Inválido")});
    const TFileImportResult empty = import.ImportFile(Write("vazio.xml", "<?xml version=\"1.0\"?><nada/>"));
    EXPECT_FALSE(empty.Loaded);

    Invoice nfce = Received(12);
    // This file does load and gives one invoice result, but model 65 is refused, where the other
    // invoices are stored as model 55.
    nfce.model = 65;
    const TFileImportResult r = Import({nfce});
    ASSERT_EQ(r.Invoices.size(), 1u);
    EXPECT_EQ(r.Invoices[0].Result, Outcome::Refused);

    Invoice longNumber = Received(13);
    // Twelve characters in the street number lead to a refusal, while an overlong street or
    // district is simply cut.
    longNumber.emitter.number = QStringLiteral("123456789012");
    EXPECT_EQ(Import({longNumber}).Invoices[0].Result, Outcome::Refused);
    // A refusal comes before registration too: the supplier and product tables stay empty along
    // with the invoice tables.
    for (const char* table : {"lancnf1", "lancnf2", "fornec", "produto"}) EXPECT_EQ(Count(table), 0) << table;
}

// A TXT-layout file is read as such and imported like its XML twin.
TEST_F(PurchaseImportTest, TxtLayoutFileImports)
{
    TPurchaseImport import(connection_, {});
    const TFileImportResult r = import.ImportFile(QStringLiteral(VERIXA_TEST_DATA "/txt/nfe400.txt"));
    ASSERT_TRUE(r.Loaded) << r.LoadError.toStdString();
    ASSERT_EQ(r.Invoices.size(), 1u);
    ASSERT_EQ(r.Invoices[0].Result, Outcome::Imported) << r.Invoices[0].Message.toStdString();
    auto header = Rows("select ndoc, cnpj_destin, cep_destin, chave_nfe from lancnf1")[0];
    EXPECT_EQ(header["NDOC"], "000004321");
    EXPECT_EQ(header["CNPJ_DESTIN"], "11222333000181");
    EXPECT_EQ(header["CEP_DESTIN"], "01430000");
    EXPECT_EQ(header["CHAVE_NFE"], "35230711222333000181550010000043211000043215");
    // The number of items reported must match the rows written. The next check keeps this from
    // passing with 0 on both sides.
    EXPECT_EQ(Count("lancnf2"), r.Invoices[0].Items);
    EXPECT_GT(r.Invoices[0].Items, 0);
}

// A row of the import held by another connection: the invoice waits, then is
// rolled back with the server's message; nothing of it stays.
TEST_F(PurchaseImportTest, ARowLockedByAnotherConnectionRollsTheInvoiceBack)
{
    FbConnection other;
    FbTestServer::Login(other);
    other.SetDatabaseName(db_->Name());
    FbTransaction holder(other);
    // The update has no condition, so it locks every empresa row. It changes no value, but the
    // lock lasts until this transaction ends.
    FbQuery lock(other, holder, QStringLiteral("update empresa set nome = nome"));
    lock.ExecSQL();
    const TFileImportResult r = Import({Received(321)});
    // Must come after the import, or there would be no conflict to test. Both run on this thread,
    // so nobody can release the lock while the import waits: its wait has to end by itself or the
    // test would hang.
    holder.Rollback();
    ASSERT_EQ(r.Invoices.size(), 1u);
    EXPECT_EQ(r.Invoices[0].Result, Outcome::Failed);
    // Only the beginning is compared, as the rest is the text of the server's error.
    EXPECT_TRUE(r.Invoices[0].Message.startsWith(QStringLiteral("Nota: 000000321 não importada: ")));
    EXPECT_EQ(Count("lancnf1"), 0);
    EXPECT_EQ(Count("fornec"), 0);
    // Once the other connection lets go, the same invoice imports.
    EXPECT_EQ(Import({Received(321)}).Invoices[0].Result, Outcome::Imported);
}

// Two stations (two verixa-cli processes) at the same moment: different
// invoices all land with distinct numbers; the same invoice lands once.
TEST_F(PurchaseImportTest, TwoProcessesImportingAtOnce)
{
    // Both processes get this directory as VERIXA_ROOT, so they work with the same one and stay
    // out of the one set in the user's environment.
    QTemporaryDir root;
    // Writes count invoices numbered upwards from a start. The first item of each gets its own
    // code and barcode: for 1000 the code is A-1000 and the barcode 78910 followed by 00001000, 13
    // digits in all. The second item stays the same in all of them, so the processes also compete
    // to register one shared product.
    auto files = [&](const QString& prefix, int from, int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            Invoice inv = Received(from + i);
            inv.items[0].code = QStringLiteral("A-%1").arg(from + i);
            inv.items[0].ean = QStringLiteral("78910%1").arg(from + i, 8, 10, QChar(u'0'));
            paths << Write(QStringLiteral("%1-%2.xml").arg(prefix).arg(i), PurchaseXml::Document(inv));
        }
        return paths;
    };
    // Starts the command-line import and returns without waiting, which is what lets two of them
    // overlap. The returned pointer owns the process, and QProcess ends a process that is still
    // running when it is destroyed, so a failed assertion leaves none behind.
    auto run = [&](const QStringList& paths) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VERIXA_ROOT"), root.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(VERIXA_CLI),
                 QStringList{QStringLiteral("import"), QStringLiteral("--backoffice"), db_->Name(),
                             QStringLiteral("--barcode"), QStringLiteral("on"), QStringLiteral("--relation"),
                             QStringLiteral("off"), QStringLiteral("--taxed"), QStringLiteral("off")}
                     + paths);
        return std::unique_ptr<QProcess>(p);
    };

    // The ranges 1000 to 1024 and 2000 to 2024 do not overlap, so no invoice may be reported as a
    // duplicate in this first round.
    auto a = run(files("a", 1000, 25));
    auto b = run(files("b", 2000, 25));
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardOutput().toStdString() << a->readAllStandardError().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardOutput().toStdString() << b->readAllStandardError().toStdString();
    EXPECT_EQ(Count("lancnf1"), 50);
    EXPECT_EQ(Count("lancnf2"), 100);
    // Equal to the number of headers, so the two processes never gave out the same entry number.
    EXPECT_EQ(db_->QueryValue("select count(distinct nlanc) from lancnf1").AsInteger(), 50);
    // Item 1 of each invoice is a product of its own, item 2 the same one:
    // 51 products, no code given twice.
    EXPECT_EQ(Count("produto"), 51);
    EXPECT_EQ(db_->QueryValue("select count(distinct codigo) from produto").AsInteger(), 51);
    // All 50 invoices name the same new supplier, and both processes start without it; it must
    // still be registered just once.
    EXPECT_EQ(Count("fornec"), 1);

    // The same ten invoices from both at once: each lands once.
    const QStringList same = files("s", 3000, 10);
    // Both processes get the same file list in the same order, which makes them meet on the same
    // invoice as often as possible.
    auto c = run(same);
    auto d = run(same);
    ASSERT_TRUE(c->waitForFinished(120000));
    ASSERT_TRUE(d->waitForFinished(120000));
    // Which process wins an invoice is not fixed, so the outputs are joined and only the sums
    // checked: 20 attempts give 10 imports and 10 duplicates.
    const QString out = QString::fromUtf8(c->readAllStandardOutput() + d->readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral(": importada, lançamento ")), 10) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("Já importada, VERIFIQUE!")), 10) << out.toStdString();
    EXPECT_EQ(Count("lancnf1"), 60);
    // 60 invoices with two items each: 120 different item numbers, so none was given out twice in
    // either round.
    EXPECT_EQ(db_->QueryValue("select count(distinct nreg) from lancnf2").AsInteger(), 120);
}

}
