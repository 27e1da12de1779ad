// Purchase import benchmark. Prints, for 1,000 and 2,000 purchase NF-e of 10
// items each imported into a fresh back-office database on the loopback
// server:
// - invoices per second of the import (TPurchaseImport, one file per
//   invoice, files written beforehand; only the import is timed);
// - the floor: the same header and item rows inserted through the client
//   alone, with the import's own insert statements prepared once and one
//   transaction per invoice, into another fresh database;
// - their ratio, and the time for 2,000 invoices against 1,000;
// - per invoice, the records the server read (sequentially and by index)
//   and wrote for each connection, and the time the XML reader alone takes.
//
//   import_bench [--invoices N] [--rounds R] [--single]
//
// Each round makes fresh databases; import and floor take turns in slices of
// 50 invoices, each side's time summed over its slices. The figures are the
// best and the middle value of the rounds (the ratio is taken per round). Suppliers and
// products are registered beforehand in both databases, so the import
// registers nothing: an item is found by its barcode the first time its
// supplier sends it and by the relation of the earlier import afterwards.
//
// Needs the loopback Firebird server (scripts/firebird.sh start).
#include "fbtestdb.h"
#include "purchasexml.h"

#include "base/tdatetime.h"
#include "base/texthelpers.h"
#include "base/verixaerror.h"
#include "db/fbconnection.h"
#include "db/fbquery.h"
#include "db/fbtransaction.h"
#include "import/purchaseimport.h"
#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Invoice i comes from supplier i % 10. Seed stores supplier s under the code s + 1, and
// FloorRunner works out the same code from the invoice index, so the three stay in step only while
// they share this constant.
constexpr int kSuppliers = 10;
constexpr int kProducts = 200;
// Workload gives the item with k == 9 the CFOP 5405, so with fewer than ten items no invoice would
// hold such an item.
constexpr int kItems = 10;
// The recipient of every invoice and the seeded empresa row share this value.
const QString kCompany = QStringLiteral("12345678000195");

// The number stored as produto.codigo. FloorRunner rebuilds it as 1000 + product instead of
// calling this, so the two have to change together.
QString productCode(int p) { return QString::number(1000 + p); }
// Starting the count at 100000 keeps the last part six digits wide and the whole code at 13:
// product 5 gives 7890000100005. Seed and Workload both call this, which is what lets an item be
// matched by its barcode.
QString productEan(int p) { return QStringLiteral("7890000%1").arg(100000 + p); }
QString productName(int p) { return QStringLiteral("PRODUTO DE TESTE %1").arg(p, 3, 10, QChar(u'0')); }

// Seed and Workload both build suppliers here, so the fornec row and the emitter of the invoices
// carry the same values. Even s gives a supplier in SP, odd s one in MG, with city and CEP chosen
// by the same test.
PurchaseXml::Party supplierParty(int s)
{
    PurchaseXml::Party p;
    p.cnpj = QStringLiteral("%1000190").arg(20000000 + s);
    p.name = QStringLiteral("FORNECEDOR %1 LTDA").arg(s + 1);
    // Half of them in the company's state.
    p.state = s % 2 == 0 ? QStringLiteral("SP") : QStringLiteral("MG");
    p.city = s % 2 == 0 ? QStringLiteral("SAO PAULO") : QStringLiteral("BELO HORIZONTE");
    p.cep = s % 2 == 0 ? QStringLiteral("01310100") : QStringLiteral("30110000");
    return p;
}

// The state decides which invoices count as same-state ones. Seed writes the name and the state
// again as literals in the empresa row, so a change here has to be made there too.
PurchaseXml::Party companyParty()
{
    PurchaseXml::Party p;
    p.cnpj = kCompany;
    p.name = QStringLiteral("MERCADO BENCH LTDA");
    p.state = QStringLiteral("SP");
    p.city = QStringLiteral("SAO PAULO");
    p.cep = QStringLiteral("01001000");
    return p;
}

// Invoice i: supplier i mod 10, ten distinct products, received invoices only.
std::vector<PurchaseXml::Invoice> Workload(int count)
{
    std::vector<PurchaseXml::Invoice> invoices;
    invoices.reserve(size_t(count));
    const PurchaseXml::Party company = companyParty();
    for (int i = 0; i < count; ++i) {
        PurchaseXml::Invoice inv;
        // Invoice 13, for example, comes from supplier 3, which is one in MG.
        const int s = i % kSuppliers;
        inv.number = 1000 + i;
        inv.emitter = supplierParty(s);
        inv.recipient = company;
        inv.protocolNumber = QStringLiteral("1352600%1").arg(i, 8, 10, QChar(u'0'));
        const bool sameState = inv.emitter.state == company.state;
        for (int k = 0; k < kItems; ++k) {
            // Invoice 1, item 2 gives (3 + 34) % 200 = 37. Within an invoice the products differ
            // because the steps of 17 stay below 200. Over the first 200 invoices each of the ten
            // suppliers sends each of the 200 products exactly once, 2,000 pairs in all; from
            // invoice 200 on the pairs repeat. So with 1,000 invoices a fifth of the items are
            // first-time ones, with 2,000 a tenth.
            const int p = (i * 3 + k * 17) % kProducts;
            PurchaseXml::Item it;
            // Supplier 3 and product 54 give F3-54. The prefix keeps the codes of different
            // suppliers apart for the same product, and FloorRunner reads the product number back
            // from behind the dash.
            it.code = QStringLiteral("F%1-%2").arg(s).arg(p);
            it.ean = productEan(p);
            it.name = productName(p);
            // A same-state invoice has nine items with 5102 and a last one with 5405; an invoice
            // from the other state has 6102 throughout. Each of the three codes needs its row in
            // tabcfop, written by Seed.
            it.cfop = k == 9 && sameState ? QStringLiteral("5405") : sameState ? QStringLiteral("5102") : QStringLiteral("6102");
            // Whole quantities from 1 to 12, written with four decimals.
            it.quantity = QStringLiteral("%1.0000").arg(1 + (i + k) % 12);
            // Product 37 costs 39.59: 2 + 37 before the point and 259 % 100 behind it. The cents
            // are padded to two digits, so product 1 costs 3.07 and not 3.7.
            it.unitPrice = QStringLiteral("%1.%2").arg(2 + p % 40).arg((p * 7) % 100, 2, 10, QChar(u'0'));
            // Four pieces at 39.59 make 158.36. The parse results are used without a check because
            // both texts were put together in a fixed numeric form just above.
            it.total = (*Decimal::Parse(it.quantity) * *Decimal::Parse(it.unitPrice)).Round(2);
            // Items with 5405 get no ICMS base, rate or value, so the ICMS base of such an invoice
            // is smaller than its product total.
            if (it.cfop == u"5405") {
                it.cst = QStringLiteral("60");
            } else {
                it.icmsBase = it.total;
                it.icmsRate = Decimal::FromInt(sameState ? 18 : 12);
                it.icmsValue = (it.total * Decimal::FromRaw(sameState ? 1800 : 1200)).Round(2);
            }
            inv.items.push_back(it);
        }
        invoices.push_back(std::move(inv));
    }
    return invoices;
}

// The rows an import needs, the suppliers and the products.
void Seed(const FbTestDatabase& db)
{
    QStringList sql;
    sql << QStringLiteral("insert into empresa (codigo, nome, cpf_cgc, estado) values (1, 'MERCADO BENCH LTDA', '%1', 'SP')")
               .arg(kCompany);
    // Pairs of the supplier's CFOP and the one used for the purchase. FloorRunner has the same
    // three pairs written out in its item loop, so both places must agree for the two databases to
    // receive the same codes.
    for (auto [from, to] : {std::pair{"5102", "1102"}, std::pair{"6102", "2102"}, std::pair{"5405", "1403"}})
        sql << QStringLiteral("insert into tabcfop (codfiscal, cfop_conv) values ('%1', '%2')").arg(QLatin1String(from), QLatin1String(to));
    sql << QStringLiteral("insert into aliq (sequencia, aliq) values (1, 17)")
        << QStringLiteral("insert into aliq (sequencia, aliq) values (2, 18)");
    for (int s = 0; s < kSuppliers; ++s) {
        const PurchaseXml::Party p = supplierParty(s);
        // The number fills %1 first; the eight texts then go in through one call, which replaces
        // %2 to %9 in a single pass, so a percent sign inside a value could not be taken for a
        // marker.
        sql << QStringLiteral("insert into fornec (codigo, nome, endereco, bairro, cidade, estado, cep, cpf_cgc, inscest, "
                              "num_end) values (%1, '%2', '%3', '%4', '%5', '%6', '%7', '%8', '%9', 100)")
                   .arg(s + 1)
                   .arg(p.name, p.street, p.district, p.city, p.state, p.cep, p.cnpj, p.ie);
    }
    // Product p gets the row number p + 1 but the code 1000 + p; it is the code that FloorRunner
    // writes as CODP.
    for (int p = 0; p < kProducts; ++p)
        sql << QStringLiteral("insert into produto (numero, codigo, descricao, codigobarra, desativa) values "
                              "(%1, %2, '%3', '%4', 'NAO')")
                   .arg(p + 1)
                   .arg(productCode(p), productName(p), productEan(p));
    db.Execute(sql);
}

// Running totals of one connection, or, after a subtraction, what was counted between two
// readings. The order of the fields matters, as Stats and operator- fill them by position.
struct RecordStats {
    qint64 seqReads = 0, idxReads = 0, inserts = 0, updates = 0;
};

// What the server counted for this connection so far.
RecordStats Stats(FbConnection& c)
{
    // Firebird freezes the monitoring tables at their first use in a transaction, so each reading
    // needs a transaction of its own; a second query in the same one would return the old counts.
    FbTransaction t(c);
    // The join by stat_id with the filter on current_connection leaves the one row of this
    // attachment, so work done over the other runner's connection is not counted here.
    FbQuery q(c, t,
              QStringLiteral("select r.mon$record_seq_reads, r.mon$record_idx_reads, r.mon$record_inserts, "
                             "r.mon$record_updates from mon$attachments a join mon$record_stats r on "
                             "r.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection"));
    q.Open();
    RecordStats s{q.Value(0, 0).AsInteger(), q.Value(0, 1).AsInteger(), q.Value(0, 2).AsInteger(),
                  q.Value(0, 3).AsInteger()};
    t.Commit();
    return s;
}

// Takes the later reading first. Both have to come from the same connection, since the counts
// start anew with each attachment.
RecordStats operator-(const RecordStats& a, const RecordStats& b)
{
    return {a.seqReads - b.seqReads, a.idxReads - b.idxReads, a.inserts - b.inserts, a.updates - b.updates};
}

// Used by both runners, so that import and floor reach the server in the same way. The database
// name has to be set before the connection is opened.
void Connect(FbConnection& c, const FbTestDatabase& db)
{
    FbTestServer::Login(c);
    c.SetDatabaseName(db.Name());
    c.Connect();
}

// What one runner hands back to Round: the summed seconds of its slices and the records counted
// over its connection.
struct Timing {
    double seconds = 0;
    RecordStats stats;
};

// A fresh back-office database with the seed rows.
std::unique_ptr<FbTestDatabase> SeededDatabase()
{
    auto db = FbTestDatabase::Create(QStringLiteral("backoffice"));
    Seed(*db);
    return db;
}

// The import, one file after another, the time of the calls summed.
class ImportRunner {
public:
    // Keeps a reference to the file list, which must outlive the runner. The first counter reading
    // comes before the import object is made, so whatever that object reads while it is set up is
    // part of the record counts, though not of the time.
    ImportRunner(const FbTestDatabase& db, const QStringList& files) : files_(files)
    {
        Connect(connection_, db);
        before_ = Stats(connection_);
        TImportSwitches switches;
        switches.Barcode = true;
        import_ = std::make_unique<TPurchaseImport>(connection_, switches);
    }
    // Imports the files from index from up to but not including to. Slices are expected in rising
    // order without overlap, each adding to the same total.
    void Run(int from, int to)
    {
        QElapsedTimer timer;
        timer.start();
        for (int n = from; n < to; ++n) {
            // The import is also told which file comes next. The last file of a slice gets an
            // empty name, even when another slice follows: Run(0, 50) passes file 49 as the
            // successor of 48 and nothing as the successor of 49.
            const TFileImportResult r = import_->ImportFile(files_[n], n + 1 < to ? files_[n + 1] : QString());
            // Each file holds one invoice, so any other count, like an import that did not
            // complete, ends the whole program with code 1: a speed measured over missing invoices
            // would mean nothing.
            if (!r.Completed || r.Invoices.size() != 1) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(files_[n]), qPrintable(ImportMessages(r).join(u' ')));
                std::exit(1);
            }
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    // The counters belong to the attachment, so they are read before disconnecting. The import
    // object works on the connection and is therefore released before that is closed. To be called
    // once, after the last slice.
    RecordStats Finish()
    {
        const RecordStats s = Stats(connection_) - before_;
        import_.reset();
        connection_.Disconnect();
        return s;
    }
    double seconds = 0;

private:
    const QStringList& files_;
    FbConnection connection_;
    RecordStats before_;
    // Declared after the connection so that it is destroyed before it, should the runner end
    // without Finish.
    std::unique_ptr<TPurchaseImport> import_;
};

QString Amount(Decimal d) { return FormatDecimalDot(d); }

// The same rows through the client alone: the two inserts prepared once, one
// transaction per invoice, values known beforehand (no look-ups).
class FloorRunner {
public:
    // The queries are tied to the connection and the transaction while the connection is still
    // closed; it is opened in the body. The statement texts come from the import itself, so a
    // change to its inserts reaches the floor too, and a new parameter has to be given a value in
    // Run.
    FloorRunner(const FbTestDatabase& db, const std::vector<PurchaseXml::Invoice>& invoices)
        : invoices_(invoices),
          tr(connection_),
          header(connection_, tr, QString::fromLatin1(PurchaseImportStatements::HeaderInsert)),
          item(connection_, tr, QString::fromLatin1(PurchaseImportStatements::ItemInsert))
    {
        Connect(connection_, db);
        before_ = Stats(connection_);
    }
    void Run(int from, int to)
    {
        QElapsedTimer timer;
        timer.start();
        for (int n = from; n < to; ++n) {
            const PurchaseXml::Invoice& inv = invoices_[size_t(n)];
            // Derived from the invoice index, so the numbers run on from slice to slice and stay
            // unique as long as no slice is run twice.
            const qint64 nlanc = qint64(n) + 1;
            // Invoice 13 belongs to supplier code 4, the row that Seed wrote for s = 3.
            const int supplier = int(n % kSuppliers) + 1;
            const bool sameState = inv.emitter.state == inv.recipient.state;
            // Summed inside the timed part, but without any call to the server. Items with 5405
            // add to the product total only.
            Decimal vProd, vBC, vICMS;
            for (const PurchaseXml::Item& it : inv.items) {
                vProd += it.total;
                vBC += it.icmsBase;
                vICMS += it.icmsValue;
            }
            // One transaction per invoice, covering the header and its items.
            tr.StartTransaction();
            auto p = [&](const char* name) -> FbValue& { return header.ParamByName(QString::fromLatin1(name)); };
            p("NLANC").SetInteger(nlanc);
            p("Entrada_Saida").SetString(QStringLiteral("E"));
            p("PROPRIO_TERCEIRO").SetString(QStringLiteral("T"));
            p("NDOC").SetString(ZeroPadNumber(9, 0, inv.number));
            p("SERIE").SetString(QString::number(inv.series));
            p("modelo").SetString(QString::number(inv.model));
            p("TIPO_CLI_FOR").SetString(QStringLiteral("F"));
            p("CodFor").SetInteger(supplier);
            p("Nome_Destin").SetString(inv.emitter.name);
            p("Endereco_Destin").SetString(inv.emitter.street);
            p("Bairro_Destin").SetString(inv.emitter.district);
            p("Cidade_Destin").SetString(inv.emitter.city);
            p("UF_Destin").SetString(inv.emitter.state);
            p("Cep_Destin").SetString(inv.emitter.cep);
            p("Fone_Fax_Destin").SetString(inv.emitter.phone);
            p("CNPJ_Destin").SetString(inv.emitter.cnpj);
            p("NUM_END").SetString(inv.emitter.number);
            p("InscEst_Destin").SetString(inv.emitter.ie);
            // One code for the whole invoice, chosen by the state alone, even where the last item
            // is entered with 1403.
            p("CFPO").SetString(sameState ? QStringLiteral("1102") : QStringLiteral("2102"));
            p("OBS").SetString(QStringLiteral("XML"));
            p("NaturezaOperacao").SetString(inv.nature);
            p("DataEntrega").SetDate(today);
            p("DataEmissao").SetDate(EncodeDateTime(inv.issued));
            p("DataSaida").SetDate(EncodeDateTime(inv.left));
            // The note total equals the product total here, because the discount, freight,
            // insurance, tax and other charges below are written as zero.
            for (const char* name : {"TotalNota", "TotalProdutos", "DIG_TOTPRODUTO", "DIG_TOTNF"})
                p(name).SetString(Amount(vProd));
            for (const char* name : {"BASECALCULO", "DIG_BCI"}) p(name).SetString(Amount(vBC));
            for (const char* name : {"ValorICMS", "DIG_VRICMS"}) p(name).SetString(Amount(vICMS));
            for (const char* name : {"Desconto", "BaseSubstituicao", "DIG_BCI_SUB", "ICMSSubstituicao", "DIG_VRICMS_SUB",
                                     "ipi", "FRETE", "Seguro", "OUTRASDESPESAS", "DIG_FRETE", "DIG_DESCONTO",
                                     "DIG_DESPESAS", "DIG_SEGURO", "DIG_IPI", "ValorTotalIPI"})
                p(name).SetString(Amount(Decimal()));
            p("situacao_nfe").SetString(QStringLiteral("Autorizado o uso da NF-e"));
            p("protocolo").SetString(inv.protocolNumber);
            p("chave_nfe").SetString(inv.Key());
            p("Lote_NFE").SetInteger(0);
            p("FRETE_BCI").SetString(QStringLiteral("N"));
            p("DIG_FRETE_NF").SetString(QStringLiteral("S"));
            for (const char* name : {"DIG_RATEIO_ST", "DIG_DESC_RATEIO", "DIG_DESCONTO_BCI", "DIG_DESPESA_BCI",
                                     "DIG_SEGURO_BCI"})
                p(name).SetString(QStringLiteral("N"));
            // The header goes in first; the item rows that follow refer to it by NLANC.
            header.ExecSQL();
            for (const PurchaseXml::Item& it : inv.items) {
                auto v = [&](const char* name) -> FbValue& { return item.ParamByName(QString::fromLatin1(name)); };
                // F3-54 gives 54 and so the code 1054. This takes the place of the product
                // look-up, which the floor leaves out.
                const int product = (it.code.mid(it.code.indexOf(u'-') + 1)).toInt();
                // Counts on across invoices and slices, starting with 1, which is possible without
                // asking the server because the database is fresh.
                v("NREG").SetInteger(++nreg);
                v("NLANC").SetInteger(nlanc);
                v("CODP").SetInteger(1000 + product);
                v("COD_FORNEC").SetString(it.code);
                v("DESCRICAO").SetString(it.name);
                v("Refcx").SetString(it.unit);
                v("QTDE").SetDecimal(*Decimal::Parse(it.quantity));
                v("VALOR").SetDecimal(*Decimal::Parse(it.unitPrice));
                v("VALORTOTAL").SetString(Amount(it.total));
                // The CFOP pairs of Seed, applied without reading tabcfop.
                v("CFOP").SetString(it.cfop == u"5405" ? QStringLiteral("1403")
                                    : it.cfop == u"5102" ? QStringLiteral("1102") : QStringLiteral("2102"));
                // The origin digit stands in front of the tax code: origin 0 with 60 gives 060.
                v("CST").SetString(QString::number(it.origin) + it.cst);
                v("NBM").SetString(it.ncm);
                v("DESCONTO_VALOR").SetString(Amount(it.discount));
                v("frete_it").SetString(Amount(it.freight));
                v("ICMS").SetString(Amount(it.icmsRate));
                v("BCI_IT").SetString(Amount(it.icmsBase));
                v("VRICMS_IT").SetString(Amount(it.icmsValue));
                v("BASE_ICMSUB").SetString(Amount(it.stBase));
                v("VALOR_ICMSUB").SetString(Amount(it.stValue));
                // The same query object serves every item, so the parameter is set in both cases:
                // 100.00 for an item with an ICMS base, null for one without.
                if (it.icmsBase > Decimal()) v("BCR").SetString(QStringLiteral("100.00"));
                else v("BCR").SetNull();
                v("IPI").SetString(Amount(it.ipiRate));
                v("IPI_IT").SetString(Amount(it.ipiValue));
                item.ExecSQL();
            }
            tr.Commit();
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
    }
    RecordStats Finish()
    {
        // Read while still attached, as the counts are kept per attachment.
        const RecordStats s = Stats(connection_) - before_;
        connection_.Disconnect();
        return s;
    }
    double seconds = 0;

private:
    const std::vector<PurchaseXml::Invoice>& invoices_;
    FbConnection connection_;
    RecordStats before_;
    // Taken once per runner, so a run that passes midnight still writes one delivery date.
    const TDateTime today = EncodeDateTime(QDate::currentDate());
    qint64 nreg = 0;
    // Members are built in the order of declaration, whatever the initialiser list says. The
    // transaction needs the connection, and the queries need both, so these two lines have to stay
    // below connection_ and in this order.
    FbTransaction tr;
    FbQuery header, item;
};

// The files of the workload in a temporary folder, one invoice each.
QStringList WriteFiles(const QTemporaryDir& dir, const std::vector<PurchaseXml::Invoice>& invoices)
{
    // The list keeps the order of the invoices, so index n means the same invoice to both runners.
    // Files are named by the access key; two invoices with the same key would end up in one file.
    QStringList files;
    for (const PurchaseXml::Invoice& inv : invoices) {
        const QString name = dir.filePath(inv.Key() + QStringLiteral("-procNFe.xml"));
        QFile f(name);
        // Caught in main, which prints the message and ends with code 2.
        if (!f.open(QIODevice::WriteOnly)) throw VerixaError(QStringLiteral("cannot write ") + name);
        f.write(PurchaseXml::Document(inv));
        files << name;
    }
    return files;
}

// The XML reader alone over the files (part of the import's time).
double TimeReading(const QStringList& files)
{
    TNotasFiscais notas;
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) LoadInvoiceFile(notas, file);
    return double(timer.nsecsElapsed()) / 1e9;
}

// The vectors gain one entry per round: seconds for import, floor and reading, and the quotient of
// the two sides for ratio. The record counts are overwritten each time, so they describe the last
// round.
struct Figures {
    std::vector<double> import, floor, ratio, reading;
    RecordStats importStats, floorStats;
};

// Needs at least one value, which main guarantees by refusing fewer than one round.
double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
// Sorts its own copy, so the caller's order of rounds is kept. With an even number of rounds it
// takes the upper of the two middle values: of four, the third smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Round(int invoices, int round, Figures& f)
{
    const std::vector<PurchaseXml::Invoice> workload = Workload(invoices);
    QTemporaryDir dir;
    const QStringList files = WriteFiles(dir, workload);
    // Done before the import, so each file has already been read once when the import opens it.
    f.reading.push_back(TimeReading(files));
    // New databases for every round, so that no round starts with tables filled by an earlier one.
    // Both are held until the end of Round, as the matched items are counted after the runners are
    // gone.
    const auto importDb = SeededDatabase();
    const auto floorDb = SeededDatabase();
    // Import and floor take turns in slices of the workload (each slice
    // starting with the other one than the last), so that the load of a
    // shared machine weighs on both sides alike.
    Timing imp, flo;
    {
        // The block ends the runners, and with them their connections, before the check below
        // queries the import database.
        ImportRunner importRunner(*importDb, files);
        FloorRunner floorRunner(*floorDb, workload);
        constexpr int kSlice = 50;
        // Starting k at the round number also changes who opens the round: the import in round 0,
        // the floor in round 1. With 120 invoices the slices are 0 to 50, 50 to 100 and a short
        // one from 100 to 120.
        for (int from = 0, k = round; from < invoices; from += kSlice, ++k) {
            const int to = std::min(invoices, from + kSlice);
            if (k % 2 == 0) {
                importRunner.Run(from, to);
                floorRunner.Run(from, to);
            } else {
                floorRunner.Run(from, to);
                importRunner.Run(from, to);
            }
        }
        imp = {importRunner.seconds, importRunner.Finish()};
        flo = {floorRunner.seconds, floorRunner.Finish()};
    }
    // Every item must have been given a product code: 1,000 invoices need 10,000 such rows. An
    // import that left items unmatched would have done less work than the floor is compared with,
    // so the figures are dropped and the program ends with code 1.
    const qint64 matched =
        importDb->QueryValue(QStringLiteral("select count(*) from lancnf2 where codp is not null")).AsInteger();
    if (matched != qint64(invoices) * kItems) {
        std::fprintf(stderr, "the import matched %lld of %lld items\n", matched, qint64(invoices) * kItems);
        std::exit(1);
    }
    f.import.push_back(imp.seconds);
    f.floor.push_back(flo.seconds);
    // Divided within the round, so both times were taken under much the same load.
    f.ratio.push_back(imp.seconds / flo.seconds);
    f.importStats = imp.stats;
    f.floorStats = flo.stats;
    std::printf("  %d invoices, round %d: import %.0f invoices/s (%.2f s), floor %.0f invoices/s (%.2f s), "
                "ratio %.2f\n",
                invoices, round + 1, invoices / imp.seconds, imp.seconds, invoices / flo.seconds, flo.seconds,
                imp.seconds / flo.seconds);
}

// Averages over the whole connection. For the floor, 11 inserts per invoice come from its own
// statements, one header and ten items.
void PerInvoice(const char* who, const RecordStats& s, int invoices)
{
    std::printf("    %s: %.1f records read sequentially, %.1f read by index, %.1f inserted, %.1f updated\n", who,
                double(s.seqReads) / invoices, double(s.idxReads) / invoices, double(s.inserts) / invoices,
                double(s.updates) / invoices);
}

void Report(int invoices, const Figures& f)
{
    // The best speed comes from the smallest time: 1,000 invoices in 4 s are 250 per second. The
    // best ratio is the smallest ratio of any one round, not the quotient of the two best times.
    std::printf("%d invoices of %d items: import %.0f invoices/s best, %.0f middle; floor %.0f best, %.0f middle; "
                "import / floor per round, middle %.2f (target <= 1.50), best %.2f\n",
                invoices, kItems, invoices / Min(f.import), invoices / Median(f.import), invoices / Min(f.floor),
                invoices / Median(f.floor), Median(f.ratio), Min(f.ratio));
    std::printf("  of the import's time, reading the XML files alone: %.2f s (middle)\n", Median(f.reading));
    std::printf("  per invoice (last round):\n");
    PerInvoice("import", f.importStats, invoices);
    PerInvoice("floor ", f.floorStats, invoices);
}

}

// Ends with 2 for wrong arguments, an unavailable server or a VerixaError, and with 1 when an
// import fails or leaves items unmatched.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each round as it finishes, even when the output goes to a file or a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int invoices = 1000;
    int rounds = 3;
    bool single = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // An option without its value falls through to the usage message. A value that is not a
        // number becomes 0 and is refused by the range check after the loop.
        if (args[i] == u"--invoices" && i + 1 < args.size()) invoices = args[++i].toInt();
        else if (args[i] == u"--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
        else if (args[i] == u"--single") single = true;
        else {
            std::fputs("usage: import_bench [--invoices N] [--rounds R] [--single]\n", stderr);
            return 2;
        }
    }
    if (invoices < 1 || rounds < 1) return 2;
    if (!FbTestServer::Available()) {
        std::fprintf(stderr, "%s\n", qPrintable(FbTestServer::UnavailableMessage()));
        return 2;
    }
    std::printf("purchase import into a fresh back-office database on the loopback server; %d suppliers (half of "
                "the company's state) and %d products registered beforehand in both databases; nothing is "
                "registered: each item is found by its barcode the first time its supplier sends it, by the "
                "relation of the earlier import afterwards; %d rounds\n",
                kSuppliers, kProducts, rounds);
    try {
        Figures a, b;
        for (int r = 0; r < rounds; ++r) Round(invoices, r, a);
        Report(invoices, a);
        if (single) return 0;
        // All rounds of the single size are over before the double size begins, and each size
        // keeps its own Figures.
        for (int r = 0; r < rounds; ++r) Round(2 * invoices, r, b);
        Report(2 * invoices, b);
        // A value near 2 means that the time per invoice stays the same as the database fills; a
        // clearly higher one means that it grows.
        std::printf("%d against %d invoices: import %.2f times the time (middle of rounds; about 2 expected), "
                    "floor %.2f times\n",
                    2 * invoices, invoices, Median(b.import) / Median(a.import), Median(b.floor) / Median(a.floor));
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 2;
    }
    return 0;
}
