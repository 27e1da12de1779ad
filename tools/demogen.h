#pragma once

#include "base/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class FbConnection;

// Demo and benchmark data for the NFC-e audit: NFC-e 4.00 XML files with
// their authorisation protocol for one company and one terminal, the
// matching point-of-sale database rows, and the back-office rows that point
// at that database. The same options give the same data, byte for byte.
//
// Deliberate discrepancies, each on its own sale (DemoData::notes lists
// them with their numbers):
// - a sale whose recorded total is 2,00 above its file's total ("DIF");
// - a sale of the period without its file ("XML não encontrado");
// - a file without a sale (database total 0,00, "DIF");
// - a cancelled sale, an offline (contingency) sale and a sale authorised
//   after the period, each with its file (outside the output book);
// - about one sale in a hundred carries an apportioned sale discount, and
//   about one in a hundred an item of CFOP 5101: the output book marks both
//   "<- DIF", as it marks every sale whose discounts or CFOPs its breakdown
//   does not cover.
namespace DemoGen {

struct Options {
    int sales = 300;
    std::uint32_t seed = 1;
    QDate month = QDate(2026, 11, 1);       // the audit period is this whole month
    int firstNumber = 1;                    // NFC-e number of the first sale
    QString cnpj = QStringLiteral("12345678000195");
    QString companyName = QStringLiteral("MERCADO VERIXA DEMO LTDA");
    QString terminal = QStringLiteral("CAIXA01");
    QString posDatabase;                    // ENDERECO of the terminal row
    // Off: none of the discrepancies below; every sale agrees with its file.
    bool discrepancies = true;
};

struct Item {
    QString code, ean, name, cfop, ncm;
    Decimal quant;      // three places used
    Decimal valor;      // unit price, two places
    Decimal desconto;   // item discount
    Decimal rateio;     // share of a sale discount
    bool cancelado = false;
    // trunc(quant * valor, 2), the item's gross value
    Decimal Gross() const;
    Decimal Net() const { return Gross() - desconto - rateio; }
};

struct Sale {
    int codVen = 0;
    int nfceNum = 0;
    QDateTime dataAut;      // authorisation, local time
    QDateTime dataEmi;
    int codCli = 1, codUsu = 1;
    QString chave, protocolo;
    int offline = 0, canceladaVen = 0;
    QString nfceCancelada = QStringLiteral("N");
    bool inDatabase = true;
    bool hasFile = true;
    Decimal totalAdjust;    // added to total_ven only
    std::vector<Item> items;
    Decimal TotalVen() const;   // sum of the net values of the items not cancelled, plus totalAdjust
};

struct Data {
    Options options;
    std::vector<Sale> sales;    // in number order; the file without a sale is the last
    QStringList notes;          // one line per deliberate discrepancy
    QDate periodStart() const { return options.month; }
    QDate periodEnd() const { return options.month.addMonths(1).addDays(-1); }
};

Data Generate(const Options& options);

// The XML text of one sale's NFC-e (UTF-8, one line).
QByteArray NfceXml(const Data& data, const Sale& sale);
// The file name of a sale's NFC-e.
QString FileName(const Sale& sale);
// Writes every file into the folder (created when missing); returns the count.
int WriteXmlFiles(const Data& data, const QString& folder);

// Rows of the point-of-sale database (cliente, usuario, vendas, itens_venda)
// and of the back-office database (empresa, terminal, conftela), written and
// committed through a connection that is already named.
void LoadPos(const Data& data, FbConnection& pos);
void LoadBackOffice(const Data& data, FbConnection& backOffice);

// Purchase NF-e files for the import demo, addressed to the company of the
// options (which issued one of them itself), and the back-office rows an
// import needs. The files show the import's cases, each named in `note`:
// suppliers of the company's state and of others, registered and not (one
// stored with its CNPJ punctuated), items found by an earlier import's
// relation, by barcode, and registered plain and taxed, a Simples Nacional
// item, an invoice without protocol, the same number in another series, a
// file with two invoices, a copy of another file and an invoice the company
// issued. Fixed data: the same every time.
struct PurchaseFile {
    QString name;
    QByteArray bytes;
    QString note;
};
std::vector<PurchaseFile> PurchaseFiles(const Options& options);
// Writes them into the folder (created when missing); returns the count.
int WritePurchaseFiles(const std::vector<PurchaseFile>& files, const QString& folder);
// After LoadBackOffice: CFOP conversions (TABCFOP), tax-rate rows (ALIQ), the
// product-registration switches (all three on), the demo products (the
// NFC-e products, by their codes and barcodes), two of the suppliers, a
// client for the invoice the company issued, and one purchase booked
// earlier whose items relate supplier codes to products.
void LoadPurchaseBackOffice(const Options& options, FbConnection& backOffice);

}
