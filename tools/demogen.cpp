/*
 * Builds a made-up month of NFC-e sales from a seed and a fixed set of purchase invoices, and puts
 * both into XML files and Firebird tables. Generate fills one Data value; WriteXmlFiles, LoadPos
 * and LoadBackOffice read it without changing it, so files and rows agree except where Generate
 * planted a difference. PurchaseFiles works from Options alone, and LoadPurchaseBackOffice stores
 * the products, suppliers and earlier purchase its invoices refer to. That loader updates conftela
 * rows which LoadBackOffice inserts, so LoadBackOffice has to run before it on the same database.
 */
#include "demogen.h"
#include "purchasexml.h"

#include "base/texthelpers.h"
#include "base/verixaerror.h"
#include "db/fbconnection.h"
#include "db/fbquery.h"
#include "db/fbtransaction.h"

#include <QDir>
#include <QFile>
#include <random>

namespace DemoGen {

namespace {

// mt19937's sequence is fixed by the standard; the distributions of <random>
// are not, so values are drawn from it by plain arithmetic.
class Rng {
public:
    // The engine's state is the seed plus the number of draws so far: adding, removing or skipping
    // one draw in Generate changes what comes after it.
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    // Both ends are included: Between(0, 11) is a draw modulo 12, so 0 to 11. high must not be
    // below low; with high = low - 1 the divisor would be zero. Takes one draw.
    int Between(int low, int high) { return low + int(engine_() % std::uint32_t(high - low + 1)); }
    // True when the draw is a multiple of n, so about once in n calls. Takes one draw whatever the
    // outcome; n must not be zero.
    bool OneIn(int n) { return engine_() % std::uint32_t(n) == 0; }

private:
    std::mt19937 engine_;
};

// A catalogue row. weighed selects fractional quantities and the unit KG; the cfop 5405 marks
// goods whose tax was charged before, which changes their tax columns in LoadPurchaseBackOffice.
struct Product {
    const char* name;
    const char* cfop;
    const char* ncm;
    bool weighed;
};

// A row's position is its identity: index i gives code 1000 + i, the barcode and numero i + 1.
// PurchaseFiles names rows by fixed index and LoadPurchaseBackOffice books codes 1000 and 1001, so
// reordering breaks those links. A new row at the end keeps them, but changes the sales drawn from
// a seed, since Generate takes the draw modulo the table size.
const Product kProducts[] = {
    {"ARROZ TIPO 1 5KG", "5102", "10063021", false},
    {"FEIJAO CARIOCA 1KG", "5102", "07133399", false},
    {"OLEO DE SOJA 900ML", "5102", "15079011", false},
    {"CAFE TORRADO 500G", "5102", "09012100", false},
    {"ACUCAR CRISTAL 5KG", "5102", "17011400", false},
    {"REFRIGERANTE COLA 2L", "5405", "22021000", false},
    {"CERVEJA LATA 350ML", "5405", "22030000", false},
    {"AGUA MINERAL 1,5L", "5405", "22011000", false},
    {"QUEIJO MUSSARELA KG", "5102", "04069090", true},
    {"BANANA PRATA KG", "5102", "08039000", true},
    {"SABAO EM PO 1KG", "5405", "34022000", false},
    {"PAPEL HIGIENICO 12UN", "5405", "48181000", false},
};

// The company's own code and the barcode of a demo product.
QString productCode(std::ptrdiff_t index) { return QString::number(1000 + index); }
// Thirteen digits, different for each index: index 2 gives 1000000000 + 15838, so 7891000015838.
// The sales XML, the purchase invoices and the produto rows take the barcode from here, which is
// what lets an invoice item be matched to a product.
QString productEan(std::ptrdiff_t index)
{
    return QStringLiteral("789") + QString::number(1000000000 + index * 7919).rightJustified(10, u'0');
}

QString amount2(Decimal d)
{
    d = d.Round(2);
    std::int64_t cents = d.Raw() / 100;
    QString sign = cents < 0 ? QStringLiteral("-") : QString();
    if (cents < 0) cents = -cents;
    return sign + QString::number(cents / 100) + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
}

// Like amount2, but with n decimals, n from 0 to 4, since Decimal holds four. The fraction is
// padded to four digits before it is cut: 1.05 has the remainder 500, padded to "0500", so
// places(1.05, 4) gives "1.0500". With n = 0 the point is left out too.
QString places(Decimal d, int n)
{
    std::int64_t raw = d.Round(n).Raw();
    QString sign = raw < 0 ? QStringLiteral("-") : QString();
    if (raw < 0) raw = -raw;
    QString frac = QString::number(raw % Decimal::Scale).rightJustified(4, u'0').left(n);
    return sign + QString::number(raw / Decimal::Scale) + (n > 0 ? u'.' + frac : QString());
}

// Appends a fixed offset to the clock time without converting it, so the text does not depend on
// the time zone of the machine that runs this.
QString isoLocal(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// Modulo 11 check digit with weights 2 to 9 repeating from the right. For "123": 3*2 + 2*3 + 1*4 =
// 16, remainder 5, digit 6. Remainders 0 and 1 give 0, since 11 - r would have two digits. The
// text must be digits only.
int checkDigit(const QString& digits)
{
    int weight = 2, sum = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// The 44-digit key: state 35, year and month, CNPJ, model 65, series 001, number, tpEmis, cNF and
// check digit. o.cnpj must be 14 bare digits, or the later fields shift; NfceXml and Generate cut
// tpEmis from position 34 and cNF from 35 to 42, counted from 0. State, model and series are also
// literals in NfceXml, so change them in both places.
QString accessKey(const Options& o, const Sale& s, int cNF, int tpEmis)
{
    QString k = QStringLiteral("35") + s.dataEmi.toString(QStringLiteral("yyMM")) + o.cnpj + QStringLiteral("65")
                + QStringLiteral("001") + QString::number(s.nfceNum).rightJustified(9, u'0')
                + QString::number(tpEmis) + QString::number(cNF).rightJustified(8, u'0');
    return k + QString::number(checkDigit(k));
}

}

// Example: 1.255 x 15.99 gives q = 1255 and v = 1599, product 2006745, 2006 cents, so 20.06, where
// rounding would give 20.07. NfceXml uses this same result for vProd, so a change here moves files
// and database totals together.
Decimal Item::Gross() const
{
    // trunc(quant * valor, 2): the product is exact at 4 places for three-place
    // quantities and two-place prices only up to rounding, so work in
    // thousandths x cents.
    __int128 q = quant.Raw() / 10;      // thousandths
    // Places of the price beyond the cents are dropped here, as places of the quantity beyond the
    // thousandths are in the line before.
    __int128 v = valor.Raw() / 100;     // cents
    // 128 bits, so that the product of two 64-bit values cannot overflow.
    __int128 product = q * v;           // 1e-5 units
    __int128 cents = product / 1000;    // truncated toward zero
    return Decimal::FromRaw(std::int64_t(cents * 100));
}

// The total LoadPos stores in vendas. It leaves out cancelled items, as NfceXml does, but starts
// from totalAdjust, which the XML ignores: an adjustment of 2,00 therefore shows as a difference
// of 2,00 between database and file.
Decimal Sale::TotalVen() const
{
    Decimal total = totalAdjust;
    for (const Item& item : items)
        if (!item.cancelado) total += item.Net();
    return total;
}

// Draws the sales one after the other, then plants the discrepancies in the finished list without
// drawing again. options.month must be the first day of a month, because days are added to it by
// their number. A negative sales count is treated as zero and gives no sales.
Data Generate(const Options& options)
{
    Data data;
    data.options = options;
    Rng rng(options.seed);
    const int n = std::max(options.sales, 0);
    const int days = options.month.daysInMonth();

    for (int i = 0; i < n; ++i) {
        Sale s;
        // Sale codes start at 1, which leaves 0 for the orphan below; the invoice numbers run on
        // from firstNumber without gaps.
        s.codVen = i + 1;
        s.nfceNum = options.firstNumber + i;
        // Sales spread over the month in number order.
        int day = 1 + int((std::int64_t(i) * days) / std::max(n, 1));
        // From 08:00:00 to 19:59:59. Times within a day are not sorted, so the numbers follow the
        // dates by day but not by hour.
        QTime time(8 + rng.Between(0, 11), rng.Between(0, 59), rng.Between(0, 59));
        s.dataEmi = QDateTime(options.month.addDays(day - 1), time);
        // One to five seconds after the issue. The latest issue is 19:59:59, so the authorisation
        // stays on the same day and in the same month.
        s.dataAut = s.dataEmi.addSecs(rng.Between(1, 5));
        // About three sales in four go to customer 1, the final consumer. The ranges 1 to 20 here
        // and 1 to 3 for the user match the rows LoadPos inserts, so widen both sides together.
        s.codCli = rng.OneIn(4) ? rng.Between(2, 20) : 1;
        s.codUsu = rng.Between(1, 3);
        // Drawn whatever the options, so that the rest of the data does not
        // depend on them.
        const bool withRateio = rng.OneIn(100) && options.discrepancies;
        // The draw has to stand left of the &&. With the option first, a false value would skip
        // the draw and shift the numbers for the rest of the data.
        const bool withOther = rng.OneIn(100) && options.discrepancies;
        // At least one item, which the call of front() further down relies on.
        const int itemCount = rng.Between(1, 5);
        for (int k = 0; k < itemCount; ++k) {
            // p has to be a reference into kProducts: the code and barcode below are found from
            // its address, as &p - kProducts. A copy would make that subtraction meaningless.
            const Product& p = kProducts[rng.Between(0, int(std::size(kProducts)) - 1)];
            Item item;
            item.code = productCode(&p - kProducts);
            item.ean = productEan(&p - kProducts);
            item.name = QString::fromLatin1(p.name);
            item.cfop = QString::fromLatin1(p.cfop);
            item.ncm = QString::fromLatin1(p.ncm);
            // A weighed product gets 0.250 to 2.500: a draw of 250 thousandths times 10 is Raw
            // 2500. The others get 1 to 4 whole units.
            item.quant = p.weighed ? Decimal::FromRaw(std::int64_t(rng.Between(250, 2500)) * 10)
                                   : Decimal::FromInt(rng.Between(1, 4));
            // Prices from 1.50 to 49.99, drawn in cents; times 100 turns cents into Raw.
            item.valor = Decimal::FromRaw(std::int64_t(rng.Between(150, 4999)) * 100);
            // About one item in eight has a discount of 0.10 to 1.00.
            if (rng.OneIn(8)) item.desconto = Decimal::FromRaw(std::int64_t(rng.Between(10, 100)) * 100);
            // A small weighed item can be worth less than its discount: 0.250 at 1.50 is 0.37, so
            // a discount of 0.50 is dropped. This keeps the item's value above zero.
            if (item.desconto >= item.Gross()) item.desconto = Decimal();
            // The item of a one-item sale is not cancelled, and no number is drawn for it.
            item.cancelado = itemCount > 1 && rng.OneIn(30);
            s.items.push_back(item);
        }
        // Gives the first item a CFOP that kProducts does not contain. It is set on the item
        // itself, so the database row and, unless the item is cancelled, the XML both carry it.
        if (withOther) s.items.front().cfop = QStringLiteral("5101");
        if (withRateio) {
            // A sale discount of 1,00 apportioned to the first item not cancelled.
            for (Item& item : s.items)
                if (!item.cancelado && item.Gross() - item.desconto > Decimal::FromInt(2)) {
                    // The test above leaves more than 1,00 of the item after this discount. If no
                    // item passes it, the sale stays without a rateio.
                    item.rateio = Decimal::FromInt(1);
                    break;
                }
        }
        // Eight digits without a leading zero, so the number can be read back from the key with
        // toInt and written again unchanged.
        const int cNF = rng.Between(10000000, 99999999);
        s.chave = accessKey(options, s, cNF, 1);
        // Fifteen digits: 135, the two-digit year and the sale's position padded to ten.
        s.protocolo = QStringLiteral("135") + s.dataAut.toString(QStringLiteral("yy"))
                      + QString::number(i + 1).rightJustified(10, u'0');
        data.sales.push_back(std::move(s));
    }

    // From 12 sales on the chosen positions are distinct: with n = 12 they are 2, 4, 6, 8 and 10,
    // and the orphan is copied from 11. Each discrepancy thus has a sale of its own and a line in
    // notes, apart from the rateio and CFOP 5101 cases above, which are not noted.
    if (options.discrepancies && n >= 12) {
        auto note = [&](const Sale& s, const QString& what) {
            data.notes.append(QStringLiteral("NFC-e %1: %2").arg(s.nfceNum).arg(what));
        };
        Sale& dif = data.sales[size_t(n / 6)];
        dif.totalAdjust = Decimal::FromInt(2);
        note(dif, QStringLiteral("total_ven 2,00 acima do XML"));

        Sale& noFile = data.sales[size_t(n / 3)];
        // WriteXmlFiles passes over this sale while LoadPos still stores it, which makes a sale
        // without a file.
        noFile.hasFile = false;
        note(noFile, QStringLiteral("venda sem XML"));

        Sale& cancelled = data.sales[size_t(n / 2)];
        // Both cancellation columns are set. NfceXml does not look at them, so the file still
        // shows an authorised invoice with its full value.
        cancelled.canceladaVen = 1;
        cancelled.nfceCancelada = QStringLiteral("S");
        note(cancelled, QStringLiteral("venda cancelada, com XML"));

        Sale& offline = data.sales[size_t((2 * n) / 3)];
        offline.offline = 1;
        // tpEmis is part of the key, so the key is rebuilt with 9 in place of 1 and a new check
        // digit. cNF is cut from the old key first, to keep it the same.
        const int cNF = offline.chave.mid(35, 8).toInt();
        offline.chave = accessKey(options, offline, cNF, 9);
        note(offline, QStringLiteral("venda offline (contingência), com XML"));

        Sale& outside = data.sales[size_t(n - 2)];
        // The first day of the next month at 09:00. dataAut has to move too, since it is the date
        // LoadPos stores.
        outside.dataEmi = QDateTime(options.month.addMonths(1), QTime(9, 0, 0));
        outside.dataAut = outside.dataEmi.addSecs(2);
        note(outside, QStringLiteral("autorizada fora do período, com XML"));

        // A copy, not a reference: the last sale itself must stay as it is. The copy takes the
        // number after the last one, and that number must be set before accessKey runs, because it
        // is part of the key. With inDatabase false LoadPos leaves it out, so just the file
        // exists.
        Sale orphan = data.sales.back();
        orphan.codVen = 0;
        orphan.nfceNum = options.firstNumber + n;
        orphan.inDatabase = false;
        orphan.chave = accessKey(options, orphan, 12345678, 1);
        note(orphan, QStringLiteral("XML sem venda"));
        // Appended last, when the references into data.sales taken above are no longer used;
        // growing the list may invalidate them.
        data.sales.push_back(std::move(orphan));
    }
    return data;
}

// The extension depends on the number and not on a draw, so a sale gets the same name on each
// call: number 107 ends in .XML, 108 in .xml.
QString FileName(const Sale& sale)
{
    // One file in a hundred carries the extension in capitals, as some
    // terminals write it.
    return sale.chave + (sale.nfceNum % 100 == 7 ? QStringLiteral("-nfe.XML") : QStringLiteral("-nfe.xml"));
}

// Builds the authorised document of one sale as text. Items are written and summed in one pass,
// and the totals and the payment come from those sums, not from TotalVen, so a planted totalAdjust
// stays out of the file. The protocol block reports status 100 whatever the sale's flags say.
QByteArray NfceXml(const Data& data, const Sale& s)
{
    const Options& o = data.options;
    QString x;
    x.reserve(6000);
    x += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    x += QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">");
    x += QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">").arg(s.chave);
    // cNF, tpEmis and the check digit are cut from the key instead of being passed in, so the
    // header agrees with the Id, also for the offline sale whose key was rebuilt.
    x += QStringLiteral("<ide><cUF>35</cUF><cNF>%1</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>%2</nNF>"
                        "<dhEmi>%3</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp>"
                        "<tpEmis>%4</tpEmis><cDV>%5</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
                        "<indPres>1</indPres><procEmi>0</procEmi><verProc>VERIXA-DEMO 1.0</verProc></ide>")
             .arg(s.chave.mid(35, 8))
             .arg(s.nfceNum)
             .arg(isoLocal(s.dataEmi))
             .arg(s.chave.mid(34, 1))
             .arg(s.chave.right(1));
    x += QStringLiteral("<emit><CNPJ>%1</CNPJ><xNome>%2</xNome><xFant>MERCADO DEMO</xFant><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
                        "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                        "<CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>111222333444</IE>"
                        "<CRT>1</CRT></emit>")
             .arg(o.cnpj, o.companyName);
    Decimal vProd, vDesc;
    // Counts written items only, so nItem runs 1, 2, 3 without a gap where a cancelled item was
    // passed over.
    int n = 0;
    for (const Item& item : s.items) {
        if (item.cancelado) continue;
        ++n;
        const Decimal gross = item.Gross();
        // The file has one discount field per item, so the item's own discount and its share of
        // the sale discount are added: 0.50 and 1.00 give a vDesc of 1.50. The database keeps them
        // in two columns.
        const Decimal itemDesc = item.desconto + item.rateio;
        vProd += gross;
        vDesc += itemDesc;
        // The first arg fills %1; the eight strings then fill %2 to %9 in one step, so a percent
        // sign in a name is not taken for a marker. The unit follows from the quantity: 0.750 has
        // a fraction and gives KG, 2 gives UN.
        x += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd><NCM>%5</NCM>"
                            "<CFOP>%6</CFOP><uCom>%7</uCom><qCom>%8</qCom><vUnCom>%9</vUnCom>")
                 .arg(n)
                 .arg(item.code, item.ean, item.name, item.ncm, item.cfop,
                      item.quant.Raw() % Decimal::Scale ? QStringLiteral("KG") : QStringLiteral("UN"),
                      places(item.quant, 4), places(item.valor, 4));
        x += QStringLiteral("<vProd>%1</vProd><cEANTrib>%2</cEANTrib><uTrib>UN</uTrib><qTrib>%3</qTrib>"
                            "<vUnTrib>%4</vUnTrib>")
                 .arg(amount2(gross), item.ean, places(item.quant, 4), places(item.valor, 4));
        // The element is left out when there is no discount; the vDesc in the totals is written
        // even as 0.00.
        if (itemDesc > Decimal()) x += QStringLiteral("<vDesc>%1</vDesc>").arg(amount2(itemDesc));
        x += QStringLiteral("<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>%1</CSOSN>"
                            "</ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS>"
                            "<vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC>"
                            "<pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>")
                 .arg(item.cfop == u"5405" ? QStringLiteral("500") : QStringLiteral("102"));
    }
    // Sums of values already in whole cents, so amount2 rounds nothing away: items of 10.00 and
    // 5.00 with 1.50 discount give 13.50.
    const Decimal vNF = vProd - vDesc;
    x += QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                        "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
                        "<vProd>%1</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>%2</vDesc><vII>0.00</vII>"
                        "<vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                        "<vOutro>0.00</vOutro><vNF>%3</vNF></ICMSTot></total>")
             .arg(amount2(vProd), amount2(vDesc), amount2(vNF));
    x += QStringLiteral("<transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>%1</vPag></detPag>"
                        "<vTroco>0.00</vTroco></pag>")
             .arg(amount2(vNF));
    x += QStringLiteral("<infAdic><infCpl>Caixa %1</infCpl></infAdic></infNFe>").arg(o.terminal);
    x += QStringLiteral("<infNFeSupl><qrCode><![CDATA[https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=%1|2|1|1|0]]>"
                        "</qrCode><urlChave>https://www.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl>")
             .arg(s.chave);
    x += QStringLiteral("</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                        "<chNFe>%1</chNFe><dhRecbto>%2</dhRecbto><nProt>%3</nProt><digVal>ZGVtbw==</digVal>"
                        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
             .arg(s.chave, isoLocal(s.dataAut), s.protocolo);
    return x.toUtf8();
}

// Creates the folder with its parents, overwrites files of the same name and leaves other files in
// it alone. Returns the number of files written, which is lower than the number of sales when some
// have hasFile false. Raises VerixaError at the first file that cannot be opened; those written
// before it remain.
int WriteXmlFiles(const Data& data, const QString& folder)
{
    QDir().mkpath(folder);
    QDir dir(folder);
    int written = 0;
    for (const Sale& s : data.sales) {
        if (!s.hasFile) continue;
        QFile f(dir.filePath(FileName(s)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(f.fileName(), f.errorString()));
        f.write(NfceXml(data, s));
        ++written;
    }
    return written;
}

// Fills the point-of-sale database: customers and users first, then each sale followed by its
// items. Cancelled items are stored too, marked 1, although the XML leaves them out. The issue
// date is not stored, just the authorisation date.
void LoadPos(const Data& data, FbConnection& pos)
{
    pos.Connect();
    FbTransaction tr(pos);
    FbQuery q(pos, tr);
    q.SetSql(QStringLiteral("insert into cliente (cod_cli, nome_cli) values (:COD, :NOME)"));
    // The 20 customers that Generate chooses from; 1 is the final consumer.
    for (int c = 1; c <= 20; ++c) {
        q.ParamByName(QStringLiteral("COD")).SetInteger(c);
        q.ParamByName(QStringLiteral("NOME")).SetString(
            c == 1 ? QStringLiteral("CONSUMIDOR FINAL") : QStringLiteral("CLIENTE %1").arg(c));
        q.ExecSQL();
    }
    q.SetSql(QStringLiteral("insert into usuario (cod_usu, nome_usu) values (:COD, :NOME)"));
    const char* users[] = {"ANA", "BRUNO", "CARLA"};
    for (int u = 1; u <= 3; ++u) {
        q.ParamByName(QStringLiteral("COD")).SetInteger(u);
        q.ParamByName(QStringLiteral("NOME")).SetString(QString::fromLatin1(users[u - 1]));
        q.ExecSQL();
    }
    // The two inserts have a query each, so both statements and their parameters stay set up while
    // the loop alternates between them.
    FbQuery sale(pos, tr,
                 QStringLiteral("insert into vendas (cod_ven, nfce_num, NFCE_DATA_AUT, total_ven, cod_cli, cod_usu, "
                                "chave_nfce, offline, cancelada_ven, nfce_cancelada, NFCE_PROTOCOLO) values (:COD_VEN, "
                                ":NFCE_NUM, :DATA_AUT, :TOTAL, :COD_CLI, :COD_USU, :CHAVE, :OFFLINE, :CANCELADA, "
                                ":NFCE_CANCELADA, :PROTOCOLO)"));
    FbQuery item(pos, tr,
                 QStringLiteral("insert into itens_venda (cod_ven, CFOP_VENDAS_CF_EST_V, quant, valor, desconto, "
                                "RATEIO_VALORDESC, cancelado) values (:COD_VEN, :CFOP, :QUANT, :VALOR, :DESCONTO, "
                                ":RATEIO, :CANCELADO)"));
    int done = 0;
    for (const Sale& s : data.sales) {
        if (!s.inDatabase) continue;
        sale.ParamByName(QStringLiteral("COD_VEN")).SetInteger(s.codVen);
        sale.ParamByName(QStringLiteral("NFCE_NUM")).SetInteger(s.nfceNum);
        sale.ParamByName(QStringLiteral("DATA_AUT")).SetDateTime(FromQDateTime(s.dataAut));
        sale.ParamByName(QStringLiteral("TOTAL")).SetDecimal(s.TotalVen());
        sale.ParamByName(QStringLiteral("COD_CLI")).SetInteger(s.codCli);
        sale.ParamByName(QStringLiteral("COD_USU")).SetInteger(s.codUsu);
        sale.ParamByName(QStringLiteral("CHAVE")).SetString(s.chave);
        sale.ParamByName(QStringLiteral("OFFLINE")).SetInteger(s.offline);
        sale.ParamByName(QStringLiteral("CANCELADA")).SetInteger(s.canceladaVen);
        sale.ParamByName(QStringLiteral("NFCE_CANCELADA")).SetString(s.nfceCancelada);
        sale.ParamByName(QStringLiteral("PROTOCOLO")).SetString(s.protocolo);
        sale.ExecSQL();
        for (const Item& it : s.items) {
            item.ParamByName(QStringLiteral("COD_VEN")).SetInteger(s.codVen);
            item.ParamByName(QStringLiteral("CFOP")).SetString(it.cfop);
            item.ParamByName(QStringLiteral("QUANT")).SetDecimal(it.quant);
            item.ParamByName(QStringLiteral("VALOR")).SetDecimal(it.valor);
            item.ParamByName(QStringLiteral("DESCONTO")).SetDecimal(it.desconto);
            item.ParamByName(QStringLiteral("RATEIO")).SetDecimal(it.rateio);
            item.ParamByName(QStringLiteral("CANCELADO")).SetInteger(it.cancelado ? 1 : 0);
            item.ExecSQL();
        }
        // The count goes up after the items are in, so a commit does not part a sale from its
        // items. 12000 sales are committed at 5000, at 10000 and at the end; an error in between
        // leaves the earlier batches in the database.
        if (++done % 5000 == 0) tr.Commit();
    }
    // Commits what came after the last full batch, and the customers and users when there were
    // fewer than 5000 sales.
    tr.Commit();
}

// Stores the company, the terminals and the import switches in one transaction.
// data.options.posDatabase must name the database given to LoadPos, because the terminal row is
// what leads from the back office to the sales.
void LoadBackOffice(const Data& data, FbConnection& backOffice)
{
    backOffice.Connect();
    FbTransaction tr(backOffice);
    FbQuery q(backOffice, tr);
    q.SetSql(QStringLiteral("insert into empresa (nome, cpf_cgc, estado) values (:NOME, :CNPJ, 'SP')"));
    // Cut to 40 characters here, while the XML carries the name in full; a longer name differs
    // between the two.
    q.ParamByName(QStringLiteral("NOME")).SetString(data.options.companyName.left(40));
    q.ParamByName(QStringLiteral("CNPJ")).SetString(data.options.cnpj);
    q.ExecSQL();
    q.SetSql(QStringLiteral("insert into terminal (terminal, endereco, desativar, nreg) values (:T, :E, :D, :N)"));
    struct Row { QString name, address, off; int nreg; };
    // The second terminal has SIM in desativar and an address that nothing here creates, so a
    // reader that ignored the flag would try to connect to it.
    const Row rows[] = {
        {data.options.terminal, data.options.posDatabase, QStringLiteral("NAO"), 1},
        {QStringLiteral("CAIXA99"), QStringLiteral("localhost:/nao/existe/caixa99.fdb"), QStringLiteral("SIM"), 2},
    };
    for (const Row& r : rows) {
        q.ParamByName(QStringLiteral("T")).SetString(r.name);
        q.ParamByName(QStringLiteral("E")).SetString(r.address);
        q.ParamByName(QStringLiteral("D")).SetString(r.off);
        q.ParamByName(QStringLiteral("N")).SetInteger(r.nreg);
        q.ExecSQL();
    }
    q.SetSql(QStringLiteral("insert into conftela (sigla, status) values (:S, :V)"));
    // LoadPurchaseBackOffice changes these rows with an update that names the same three codes. A
    // switch added here has to be added there as well if the import demo needs it on.
    const std::pair<const char*, const char*> switches[] = {
        {"IMPXML_CAD_BARRA", "SIM"}, {"IMPXML_CAD_P", "NAO"}, {"IMPXML_CAD_TRIB", "SIM"}};
    for (auto [sigla, status] : switches) {
        q.ParamByName(QStringLiteral("S")).SetString(QString::fromLatin1(sigla));
        q.ParamByName(QStringLiteral("V")).SetString(QString::fromLatin1(status));
        q.ExecSQL();
    }
    tr.Commit();
}


// Purchase invoices of the import demo.
namespace {

using PurchaseXml::Party;

// A CNPJ from its first twelve digits, with its two check digits.
QString cnpj(const char* base)
{
    QString digits = QString::fromLatin1(base);
    for (int round = 0; round < 2; ++round) {
        int sum = 0, weight = 2;
        for (qsizetype i = digits.size() - 1; i >= 0; --i) {
            sum += digits[i].digitValue() * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int rest = sum % 11;
        digits += QString::number(rest < 2 ? 0 : 11 - rest);
    }
    return digits;
}

// Name, street, district and city are read as UTF-8 because some hold accents; as Latin-1 an
// accented letter would become two characters. The other texts are plain ASCII. The phone is not
// set here.
Party party(QString document, const char* name, const char* street, const char* number, const char* district,
            int cityCode, const char* city, const char* state, const char* cep, const char* ie)
{
    Party p;
    p.cnpj = std::move(document);
    p.name = QString::fromUtf8(name);
    p.street = QString::fromUtf8(street);
    p.number = QString::fromLatin1(number);
    p.district = QString::fromUtf8(district);
    p.cityCode = cityCode;
    p.city = QString::fromUtf8(city);
    p.state = QString::fromLatin1(state);
    p.cep = QString::fromLatin1(cep);
    p.ie = QString::fromLatin1(ie);
    return p;
}

// The demo company as the recipient (and, once, the emitter) of the invoices.
Party company(const Options& o)
{
    // The same address and state registration as in the emit block of NfceXml, so that the company
    // looks alike in sales and purchases; change both together.
    Party p = party(o.cnpj, "", "RUA DAS FLORES", "100", "CENTRO", 3550308, "SAO PAULO", "SP", "01001000",
                    "111222333444");
    // Set afterwards because companyName is a QString and party takes a literal.
    p.name = o.companyName;
    return p;
}

// Suppliers: 1 and 2 are registered beforehand (1 with its CNPJ punctuated),
// the others are registered by the import.
Party supplier(int n)
{
    // A number other than 1 to 4 gives the fifth supplier.
    switch (n) {
    case 1:
        return party(cnpj("112223330001"), "DISTRIBUIDORA PAULISTA DE ALIMENTOS LTDA", "AV. JOHN BOYD DUNLOP", "3500",
                     "JD IPAUSSURAMA", 3509502, "CAMPINAS", "SP", "13060000", "244123456119");
    case 2:
        return party(cnpj("223334440001"), "LATICINIOS SERRA MINEIRA LTDA", "RODOVIA BR-040", "1200", "DISTRITO INDUSTRIAL",
                     3136702, "JUIZ DE FORA", "MG", "36092000", "3670123450087");
    case 3:
        return party(cnpj("334445550001"), "BEBIDAS PIRATININGA LTDA", "RUA TAQUARI", "546", "MOOCA", 3550308,
                     "SAO PAULO", "SP", "03166000", "110987654321");
    case 4:
        return party(cnpj("445556660001"), "EMPÓRIO D'ÁVILA DOCES E SALGADOS ME", "ESTRADA DO MOINHO", "77",
                     "PORTÃO", 3504107, "ATIBAIA", "SP", "12942000", "190456789110");
    default:
        return party(cnpj("556667770001"), "HIGIENE SUL INDUSTRIA DE PAPEIS LTDA", "RUA EMILIO ROMANI", "1630",
                     "CIDADE INDUSTRIAL", 4106902, "CURITIBA", "PR", "81460020", "9012345678");
    }
}

// One item: quantity and unit price as the supplier writes them, ICMS at
// `rate` % of the value (CST 00), or the CST alone when it is 60 (charged
// before by substitution).
PurchaseXml::Item item(const char* code, QString ean, const char* name, const char* ncm, const char* cfop,
                       const char* unit, const char* quantity, const char* unitPrice, int rate, const char* cst = "00")
{
    PurchaseXml::Item it;
    it.code = QString::fromLatin1(code);
    it.ean = ean.isEmpty() ? QStringLiteral("SEM GTIN") : std::move(ean);
    it.name = QString::fromUtf8(name);
    it.ncm = QString::fromLatin1(ncm);
    it.cfop = QString::fromLatin1(cfop);
    it.unit = QString::fromLatin1(unit);
    it.quantity = QString::fromLatin1(quantity);
    it.unitPrice = QString::fromLatin1(unitPrice);
    // The texts must be numbers with a decimal point, since the result of Parse is dereferenced at
    // once. 12.1250 x 31.90 is 386.7875, rounded to 386.79; Item::Gross of the sales truncates
    // instead.
    it.total = (*Decimal::Parse(it.quantity) * *Decimal::Parse(it.unitPrice)).Round(2);
    it.cst = QString::fromLatin1(cst);
    if (it.cst != u"60") {
        it.icmsBase = it.total;
        it.icmsRate = Decimal::FromInt(rate);
        // rate * 100 as Raw is the percentage as a fraction: 18 gives Raw 1800, or 0.18. On 386.79
        // that is 69.6222, rounded to 69.62.
        it.icmsValue = (it.total * Decimal::FromRaw(rate * 100)).Round(2);
    }
    return it;
}

// The company is the recipient by default, and issue and departure fall on the same day. Callers
// that need something else change the result before passing it to add, which renders the document
// at once.
PurchaseXml::Invoice invoice(const Options& o, const Party& emitter, int number, int series, QDate issued,
                             std::vector<PurchaseXml::Item> items)
{
    PurchaseXml::Invoice inv;
    inv.number = number;
    inv.series = series;
    inv.issued = issued;
    inv.left = issued;
    inv.emitter = emitter;
    inv.recipient = company(o);
    inv.items = std::move(items);
    // The number is padded to eight digits: 4501 gives 135260000004501.
    inv.protocolNumber = QStringLiteral("1352600%1").arg(number, 8, 10, QChar(u'0'));
    return inv;
}

// Takes an index into kProducts, not a product code: ean(8) is the cheese, code 1008.
QString ean(int product) { return productEan(product); }

}

// Returns the invoices with their notes in a fixed order. The notes describe an import into a back
// office prepared by LoadPurchaseBackOffice, so supplier numbers, item codes and barcodes here
// must stay in step with the rows stored there.
std::vector<PurchaseFile> PurchaseFiles(const Options& o)
{
    const QDate m = o.month;
    // Days count from 1. The latest used is 21, so the dates stay inside any month.
    auto day = [&](int d) { return m.addDays(d - 1); };
    std::vector<PurchaseFile> files;
    // Names the file after the invoice's own key and renders it immediately; later changes to the
    // invoice would not reach the file.
    auto add = [&](const PurchaseXml::Invoice& inv, const QString& suffix, const QString& note) {
        files.push_back({inv.Key() + suffix, PurchaseXml::Document(inv), note});
    };

    const Party s1 = supplier(1), s2 = supplier(2), s3 = supplier(3), s4 = supplier(4), s5 = supplier(5);

    // The first two items have no barcode, and their supplier codes differ from the company's.
    // Their link to products 1000 and 1001 is the earlier purchase in LoadPurchaseBackOffice. The
    // last two have other codes but a known barcode.
    const PurchaseXml::Invoice first = invoice(
        o, s1, 4501, 1, day(3),
        {item("DP-0101", {}, "ARROZ TIPO 1 5KG", "10063021", "5102", "FD", "10.0000", "22.90", 18),
         item("DP-0102", {}, "FEIJAO CARIOCA 1KG", "07133399", "5102", "FD", "20.0000", "7.45", 18),
         item("DP-0103", ean(2), "OLEO DE SOJA 900ML", "15079011", "5102", "CX", "24.0000", "6.89", 18),
         item("DP-0104", ean(3), "CAFE TORRADO 500G", "09012100", "5102", "CX", "12.0000", "15.20", 18)});
    add(first, QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 4501 (SP): fornecedor cadastrado com o CNPJ pontuado; arroz e feijão pela relação "
                       "de uma compra anterior, óleo e café pelo código de barras"));

    // The barcode of the third item is written out because it must differ from what productEan
    // gives for the rows of kProducts.
    add(invoice(o, s1, 4502, 1, day(17),
                {item("DP-0103", ean(2), "OLEO DE SOJA 900ML", "15079011", "5102", "CX", "12.0000", "6.95", 18),
                 item("DP-0109", ean(8), "QUEIJO MUSSARELA KG", "04069090", "5102", "KG", "12.1250", "31.90", 18),
                 item("DP-0150", QStringLiteral("7891000055123"), "MACARRAO ESPAGUETE 500G", "19021900", "5102", "PCT",
                      "30.0000", "4.39", 18)}),
        QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 4502 (SP): 12,125 kg de queijo; macarrão com código de barras desconhecido: "
                       "cadastrado"));

    PurchaseXml::Item doce =
        item("LSM-09", {}, "DOCE DE LEITE 400G", "04029900", "6102", "UN", "24.0000", "9.60", 12);
    doce.ipiValue = Decimal::FromRaw(24000);  // IPI per unit: 1,00 on each of 24
    add(invoice(o, s2, 77120, 1, day(5),
                {item("LSM-01", ean(8), "QUEIJO MUSSARELA KG", "04069090", "6102", "KG", "25.5000", "29.80", 12),
                 item("LSM-07", {}, "MANTEIGA COM SAL 200G", "04051000", "6102", "UN", "48.0000", "8.75", 12), doce}),
        QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 77120 (MG): fornecedor de outro estado; manteiga e doce de leite sem GTIN: "
                       "cadastrados na forma tributada; IPI por unidade"));

    add(invoice(o, s2, 77120, 2, day(12),
                {item("LSM-07", {}, "MANTEIGA COM SAL 200G", "04051000", "6102", "UN", "24.0000", "8.75", 12)}),
        QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 77120 série 2 (MG): mesmo número em outra série: importada; manteiga pela relação"));

    {
        const PurchaseXml::Invoice a = invoice(
            o, s2, 77131, 1, day(19),
            {item("LSM-01", ean(8), "QUEIJO MUSSARELA KG", "04069090", "6102", "KG", "18.7500", "29.80", 12)});
        const PurchaseXml::Invoice b = invoice(o, s2, 77132, 1, day(20), {doce});
        // Pushed directly, without add: a file with two invoices has no single key to be named
        // after.
        files.push_back({QStringLiteral("LOTE-77131-77132.xml"), PurchaseXml::Documents({a, b}),
                         QStringLiteral("NF-e 77131 e 77132 (MG): duas notas no mesmo arquivo")});
    }

    // Tax on these goods was charged before, so the CST 60 makes item() leave the ICMS base, rate
    // and value unset; the rate 0 passed here is not used.
    PurchaseXml::Invoice drinks = invoice(
        o, s3, 310, 1, day(6),
        {item("REF2L", ean(5), "REFRIGERANTE COLA 2L", "22021000", "5405", "UN", "60.0000", "7.49", 0, "60"),
         item("CERV350", ean(6), "CERVEJA LATA 350ML", "22030000", "5405", "UN", "120.0000", "3.19", 0, "60"),
         item("AGUA15", ean(7), "AGUA MINERAL 1,5L", "22011000", "5405", "UN", "48.0000", "1.99", 0, "60")});
    // Has to come before add, which renders the document.
    drinks.protocol = false;
    add(drinks, QStringLiteral("-nfe.xml"),
        QStringLiteral("NF-e 310 (SP): sem protocolo (chave do Id); fornecedor não cadastrado: cadastrado; "
                       "CFOP 5405 lançado como 1403"));

    PurchaseXml::Item paoDeQueijo =
        item("PQ1", {}, "PÃO DE QUEIJO CONGELADO 1KG", "19012000", "5102", "PCT", "15.0000", "18.50", 0, "");
    // item() has no parameter for the CSOSN, so it is set on the finished item.
    paoDeQueijo.csosn = QStringLiteral("102");
    PurchaseXml::Item goiabada = item("GC600", {}, "GOIABADA CASCÃO 600G", "20079990", "5102", "UN", "20.0000", "11.80", 0, "");
    goiabada.csosn = QStringLiteral("102");
    add(invoice(o, s4, 1520, 1, day(10), {paoDeQueijo, goiabada}), QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 1520 (SP): Simples Nacional (CSOSN 102); nome com apóstrofo e acentos; "
                       "fornecedor e produtos cadastrados"));

    PurchaseXml::Item paper =
        item("PH-12", ean(11), "PAPEL HIGIENICO 12UN", "48181000", "6102", "FD", "40.0000", "18.90", 12);
    paper.ipiBase = paper.total;
    paper.ipiRate = Decimal::FromInt(5);
    // Raw 500 is 0.05: 40 x 18.90 = 756.00, and 5 % of it is 37.80.
    paper.ipiValue = (paper.total * Decimal::FromRaw(500)).Round(2);
    add(invoice(o, s5, 8800, 1, day(14),
                {paper, item("SP-1", ean(10), "SABAO EM PO 1KG", "34022000", "6102", "CX", "30.0000", "12.40", 12)}),
        QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 8800 (PR): fornecedor de outro estado cadastrado; IPI de 5 %"));

    // The company is the emitter here, so the item codes are its own: 1000 and 1003 are rows 0 and
    // 3 of kProducts, with the barcodes of the same rows.
    PurchaseXml::Invoice own = invoice(
        o, company(o), 123, 1, day(21),
        {item("1000", ean(0), "ARROZ TIPO 1 5KG", "10063021", "5102", "UN", "5.0000", "24.90", 18),
         item("1003", ean(3), "CAFE TORRADO 500G", "09012100", "5102", "UN", "10.0000", "17.50", 18)});
    // Replaces the company, which invoice() entered as recipient. The CNPJ base must stay the one
    // LoadPurchaseBackOffice uses for the clientes row, or the customer is no longer a registered
    // one.
    own.recipient = party(cnpj("667778880001"), "PADARIA BOM DIA LTDA", "RUA AUGUSTA", "900", "CONSOLACAO", 3550308,
                          "SAO PAULO", "SP", "01304001", "112233445566");
    own.nature = QStringLiteral("VENDA DE MERCADORIA A CONTRIBUINTE");
    add(own, QStringLiteral("-procNFe.xml"),
        QStringLiteral("NF-e 123: emitida pela própria empresa (saída para a Padaria Bom Dia, cliente cadastrado); "
                       "produtos pelo próprio código"));

    // Same bytes under another name, so a duplicate can be told by its content and not by its file
    // name. front() is invoice 4501 because it was added first; keep it first.
    files.push_back({QStringLiteral("NFe4501-copia.xml"), files.front().bytes,
                     QStringLiteral("cópia do arquivo da NF-e 4501: \"Já importada\"")});
    return files;
}

// Works like WriteXmlFiles, but writes what it is given without leaving any out, so the result is
// the size of the list. Two entries with the same name would overwrite each other and still count
// as two.
int WritePurchaseFiles(const std::vector<PurchaseFile>& files, const QString& folder)
{
    QDir().mkpath(folder);
    QDir dir(folder);
    for (const PurchaseFile& file : files) {
        QFile f(dir.filePath(file.name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(f.fileName(), f.errorString()));
        f.write(file.bytes);
    }
    return int(files.size());
}

// Prepares the back office for the files of PurchaseFiles, in one transaction: conversions and
// rates, switches, products, suppliers, a customer and an earlier purchase. The conftela rows must
// already exist, because the update below changes rows and adds none.
void LoadPurchaseBackOffice(const Options& o, FbConnection& backOffice)
{
    backOffice.Connect();
    FbTransaction tr(backOffice);
    FbQuery q(backOffice, tr);
    // Binds by position: the first value goes to the first parameter of the statement, so the list
    // must follow the order of the markers. A null QVariant becomes NULL and an int an integer;
    // other types travel as text, which is why the index below is cast to int.
    auto run = [&](const QString& sql, const QVariantList& values) {
        q.Close();
        q.SetSql(sql);
        for (int i = 0; i < values.size(); ++i) {
            FbValue& p = q.ParamByName(q.ParamName(i));
            if (values[i].isNull()) p.SetNull();
            else if (values[i].typeId() == QMetaType::Int) p.SetInteger(values[i].toInt());
            else p.SetString(values[i].toString());
        }
        q.ExecSQL();
    };

    const QString cfop = QStringLiteral("insert into tabcfop (codfiscal, cfop_conv) values (:C, :V)");
    // From the supplier's outgoing CFOP to the company's incoming one: 5102 becomes 1102, and 5405
    // becomes 1403. The CFOPs on the purchase invoices, 5102, 6102 and 5405, have a row here.
    for (auto [from, to] : {std::pair{"5102", "1102"}, std::pair{"6102", "2102"}, std::pair{"5405", "1403"},
                            std::pair{"6403", "2403"}, std::pair{"5101", "1101"}, std::pair{"6101", "2101"}})
        run(cfop, {QString::fromLatin1(from), QString::fromLatin1(to)});
    const QString rate = QStringLiteral("insert into aliq (sequencia, aliq) values (:S, :A)");
    // Sequence 4 is the 18 % rate, and the product rows below refer to it by that number together
    // with the text "18". Renumbering here means changing them too.
    for (auto [sequence, value] : {std::pair{1, "7"}, std::pair{2, "12"}, std::pair{3, "17"}, std::pair{4, "18"},
                                   std::pair{5, "25"}})
        run(rate, {sequence, QString::fromLatin1(value)});
    // Every registration switch on: unknown barcodes and items with none are
    // registered, in the taxed form.
    run(QStringLiteral("update conftela set status = 'SIM' where sigla in "
                       "('IMPXML_CAD_BARRA', 'IMPXML_CAD_P', 'IMPXML_CAD_TRIB')"),
        {});

    const QString product = QStringLiteral(
        "insert into produto (numero, codigo, descricao, abreviacao, ref, codigobarra, nbm, sittributaria, cst, "
        "sequencia, aliq, aliq_ecf, desativa) values (:N, :C, :D, :A, :R, :B, :NBM, :ST, :CST, :SEQ, :ALIQ, :ECF, "
        "'NAO')");
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(std::size(kProducts)); ++i) {
        const Product& p = kProducts[i];
        // Products with CFOP 5405 get F, CST 060 and no rate sequence; the others get ICMS, CST
        // 000, sequence 4 and 18. The cola at index 5 is thus numero 6, codigo 1005, with F in
        // both rate columns.
        const bool st = QLatin1String(p.cfop) == u"5405";
        const QString name = QString::fromLatin1(p.name);
        run(product, {int(i + 1), productCode(i).toInt(), name, name.left(28),
                      p.weighed ? QStringLiteral("KG") : QStringLiteral("UN"), productEan(i), QString::fromLatin1(p.ncm),
                      st ? QStringLiteral("F") : QStringLiteral("ICMS"), st ? QStringLiteral("060") : QStringLiteral("000"),
                      st ? QVariant() : QVariant(4), st ? QStringLiteral("F") : QStringLiteral("18"),
                      st ? QStringLiteral("F") : QStringLiteral("18")});
    }

    const QString fornec = QStringLiteral(
        "insert into fornec (codigo, nome, endereco, bairro, cidade, estado, cep, telefone, cpf_cgc, inscest, num_end, "
        "nomefantasia, codigocidade) values (:C, :N, :E, :B, :CID, :UF, :CEP, :T, :DOC, :IE, :NUM, :F, :CM)");
    // Just suppliers 1 and 2, so that the other invoices meet an unknown supplier. Supplier 1 is
    // stored as 11.222.333/0001-81 while its invoices carry bare digits; finding it takes a
    // comparison of the digits alone.
    for (int n : {1, 2}) {
        const Party s = supplier(n);
        const QString document = n == 1 ? s.cnpj.mid(0, 2) + u'.' + s.cnpj.mid(2, 3) + u'.' + s.cnpj.mid(5, 3) + u'/'
                                              + s.cnpj.mid(8, 4) + u'-' + s.cnpj.mid(12, 2)
                                        : s.cnpj;
        run(fornec, {n, s.name.left(47), s.street, s.district, s.city, s.state, s.cep, s.phone, document, s.ie,
                     s.number.toInt(), s.name.left(60), QString::number(s.cityCode)});
    }
    // The recipient of invoice 123, stored with punctuation. The check digits come from cnpj(), so
    // they agree with those on the invoice.
    run(QStringLiteral("insert into clientes (codigo, nome, cpf) values (1, :N, :DOC)"),
        {QStringLiteral("PADARIA BOM DIA LTDA"), QStringLiteral("66.777.888/0001-") + cnpj("667778880001").right(2)});

    // A purchase booked before: supplier 1's codes DP-0101 and DP-0102 are
    // the company's products 1000 and 1001.
    const Party s1 = supplier(1);
    // Dated on the 20th and 21st of the month before, ahead of the demo invoices. codfor 1 is the
    // supplier stored above, and the total of 378.00 is the sum of the two lines below, 225.00 and
    // 153.00.
    run(QStringLiteral("insert into lancnf1 (nlanc, entrada_saida, proprio_terceiro, ndoc, serie, modelo, tipo_cli_for, "
                       "codfor, nome_destin, cidade_destin, uf_destin, cnpj_destin, cfpo, obs, dataemissao, dataentrega, "
                       "totalnota, totalprodutos) values (1, 'E', 'T', '000004390', '1', '55', 'F', 1, :N, :CID, :UF, "
                       ":DOC, '1102', 'XML', :EMI, :ENT, 378.00, 378.00)"),
        {s1.name.left(60), s1.city, s1.state, s1.cnpj, o.month.addMonths(-1).addDays(19).toString(Qt::ISODate),
         o.month.addMonths(-1).addDays(20).toString(Qt::ISODate)});
    const QString line = QStringLiteral(
        "insert into lancnf2 (nreg, nlanc, codp, cod_fornec, descricao, refcx, qtde, valor, valortotal, cfop, cst, nbm) "
        "values (:R, 1, :P, :F, :D, 'FD', :Q, :V, :T, '1102', '000', :NBM)");
    // Columns codp and cod_fornec pair the company's product code with the supplier's. Quantity
    // times price must give the line total: 10 x 22.50 = 225.00.
    run(line, {1, 1000, QStringLiteral("DP-0101"), QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("10"),
               QStringLiteral("22.50"), QStringLiteral("225.00"), QStringLiteral("10063021")});
    // 20 x 7.65 = 153.00. The description and NCM are those of product 1001, the second row of
    // kProducts.
    run(line, {2, 1001, QStringLiteral("DP-0102"), QStringLiteral("FEIJAO CARIOCA 1KG"), QStringLiteral("20"),
               QStringLiteral("7.65"), QStringLiteral("153.00"), QStringLiteral("07133399")});
    q.Close();
    // The purchase above was stored with nlanc 1 written out, which does not move the generator.
    // Stepping it by one makes a fresh generator go on with 2, so the next purchase does not
    // collide with that row.
    q.SetSql(QStringLiteral("select gen_id(lancnf1_nlanc_gen, 1) from rdb$database"));
    q.Open();
    q.Close();
    tr.Commit();
}

}
