// Reading speed of the invoice XML reader against just reading the files.
//
// Generates a corpus of NFC-e 4.00 files with protocol (about 5 KB, several
// items, accented names) in a temporary folder, then times, over the same
// files: (a) opening and reading each file's bytes, (b) loading each file into
// a cleared invoice collection. Prints documents per second and the ratio.
//
//   xml_reader_bench [files=2000] [rounds=5]
#include "nfe/notasfiscais.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// One article of the generated receipts. The texts are put into the XML as they stand, without
// escaping, so they must not contain characters such as & or <.
struct Produto {
    const char* ean;
    const char* nome;
    const char* ncm;
    const char* cfop;
    const char* un;
    double preco;
};

// Two columns steer the generator: a unit starting with K makes the article a weighed one, and a
// CFOP ending in 5 selects CSOSN 500. The accented names go out with the bytes they have in this
// source, which therefore has to stay UTF-8 to agree with the XML declaration.
constexpr Produto Produtos[] = {
    {"7891000100103", "LEITE CONDENSADO 395G", "04029900", "5102", "UN", 6.49},
    {"7896004000014", "REFRIGERANTE COLA 2L", "22021000", "5405", "UN", 9.99},
    {"SEM GTIN", "PÃO FRANCÊS KG", "19059090", "5102", "KG", 15.90},
    {"7891910000197", "AÇÚCAR REFINADO 1KG", "17019900", "5102", "UN", 4.79},
    {"7896036090244", "CAFÉ TORRADO MOÍDO 500G", "09012100", "5102", "UN", 17.98},
    {"7891150040205", "SABÃO EM PÓ 1KG", "34022000", "5405", "UN", 12.45},
    {"7894900011517", "ÁGUA MINERAL 500ML", "22011000", "5405", "UN", 2.20},
    {"7896005800019", "FEIJÃO CARIOCA 1KG", "07133319", "5102", "UN", 8.99},
};

// Two decimals with a point, whatever the locale of the machine.
QByteArray Money(double v) { return QByteArray::number(v, 'f', 2); }

// One NFC-e 4.00 with protocol; the number varies the key, items and totals.
QByteArray Nfce(int numero)
{
    // Three to six items: number 2 gives five. The check in main relies on the minimum of three.
    const int itens = 3 + numero % 4;
    // Makes 44 digits: 25 fixed ones, the number padded to nine, a 1, the number times 7 padded to
    // eight, and a 5. Number 12 ends in 000000012 1 00000084 5. The last digit is fixed, not
    // calculated, and is repeated in cDV.
    QByteArray chave = "3524061234567800019565001" + QByteArray::number(numero).rightJustified(9, '0')
                       + "1" + QByteArray::number(numero * 7 % 100000000).rightJustified(8, '0') + "5";
    QByteArray det;
    double total = 0, desconto = 0;
    for (int i = 1; i <= itens; ++i) {
        // Moves through the table with the number and the item, starting again after the last row:
        // the first item of document 1 is row 2, the bread sold by weight.
        const Produto& p = Produtos[(numero + i) % std::size(Produtos)];
        // Weighed articles get 0.535 for the first item and 0.1 more for each further position;
        // the others get 1 to 3 pieces.
        const double q = (p.un[0] == 'K') ? 0.435 + i * 0.1 : double(1 + (numero + i) % 3);
        // Rounds to whole cents by adding a half and cutting off: 0.535 at 15.90 is 8.5065, thus
        // 850.65 + 0.5 cut to 851, which is 8.51. The totals add up these rounded values, so they
        // agree with the printed lines.
        const double v = int(q * p.preco * 100 + 0.5) / 100.0;
        // Only the second item has a discount, so every document contains the optional vDesc
        // element exactly once among its items.
        const double d = (i == 2) ? 0.50 : 0.0;
        total += v;
        desconto += d;
        // vDesc is left out altogether when there is no discount. The CSOSN depends on the fourth
        // character of the CFOP: 5405 gives 500, 5102 gives 102.
        det += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>" + QByteArray::number(1000 + i)
               + "</cProd><cEAN>" + p.ean + "</cEAN><xProd>" + p.nome + "</xProd><NCM>" + p.ncm
               + "</NCM><CFOP>" + p.cfop + "</CFOP><uCom>" + p.un + "</uCom><qCom>"
               + QByteArray::number(q, 'f', 4) + "</qCom><vUnCom>" + QByteArray::number(p.preco, 'f', 10)
               + "</vUnCom><vProd>" + Money(v) + "</vProd><cEANTrib>" + p.ean + "</cEANTrib><uTrib>" + p.un
               + "</uTrib><qTrib>" + QByteArray::number(q, 'f', 4) + "</qTrib><vUnTrib>"
               + QByteArray::number(p.preco, 'f', 10) + "</vUnTrib>"
               + (d > 0 ? "<vDesc>" + Money(d) + "</vDesc>" : QByteArray())
               + "<indTot>1</indTot></prod><imposto><vTotTrib>" + Money(v * 0.24)
               + "</vTotTrib><ICMS><ICMSSN102><orig>0</orig><CSOSN>"
               + (p.cfop[3] == '5' ? "500" : "102") + "</CSOSN></ICMSSN102></ICMS>"
               "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>"
               "<COFINS><COFINSOutr><CST>99</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS>"
               "</COFINSOutr></COFINS></imposto></det>";
    }
    // Item total less discount. The payment below is 0.50 higher and the change is 0.50, so the
    // two balance.
    const double vnf = total - desconto;
    // The same key is written into the Id, the QR code, the signature reference and the protocol.
    // Signature value and certificate are runs of 344 and 600 equal letters, which give the
    // document bulk but cannot be verified.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + chave
           + "\" versao=\"4.00\"><ide><cUF>35</cUF><cNF>" + QByteArray::number(numero * 7 % 100000000)
           + "</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>"
           + QByteArray::number(numero) + "</nNF><dhEmi>2024-06-15T14:32:10-03:00</dhEmi><tpNF>1</tpNF>"
           "<idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>5</cDV>"
           "<tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
           "<verProc>PDV 5.2.1</verProc></ide><emit><CNPJ>12345678000195</CNPJ><xNome>MERCADO SÃO JOÃO LTDA"
           "</xNome><xFant>Mercadinho São João</xFant><enderEmit><xLgr>RUA DAS ACÁCIAS</xLgr><nro>120</nro>"
           "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SÃO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP>"
           "<cPais>1058</cPais><xPais>BRASIL</xPais><fone>1133334444</fone></enderEmit><IE>123456789110</IE>"
           "<CRT>1</CRT></emit>" + det + "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00"
           "</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>"
           "0.00</vFCPSTRet><vProd>" + Money(total) + "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>"
           + Money(desconto) + "</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00"
           "</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>" + Money(vnf) + "</vNF><vTotTrib>"
           + Money(vnf * 0.24) + "</vTotTrib></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag>"
           "<detPag><indPag>0</indPag><tPag>01</tPag><vPag>" + Money(vnf + 0.5) + "</vPag></detPag><vTroco>0.50"
           "</vTroco></pag><infAdic><infCpl>Trib aprox R$ " + Money(vnf * 0.24) + " Fonte IBPT</infCpl>"
           "</infAdic></infNFe><infNFeSupl><qrCode><![CDATA[https://www.nfce.fazenda.sp.gov.br/qrcode?p="
           + chave + "|2|1|1|ABCDEF0123456789]]></qrCode><urlChave>https://www.nfce.fazenda.sp.gov.br/consulta"
           "</urlChave></infNFeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
           "<Reference URI=\"#NFe" + chave + "\"><DigestValue>q1w2e3r4t5y6u7i8o9p0AbCdEfG=</DigestValue>"
           "</Reference></SignedInfo><SignatureValue>" + QByteArray(344, 'S') + "</SignatureValue><KeyInfo>"
           "<X509Data><X509Certificate>" + QByteArray(600, 'C') + "</X509Certificate></X509Data></KeyInfo>"
           "</Signature></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFCE_PL_009_V400"
           "</verAplic><chNFe>" + chave.mid(0) + "</chNFe><dhRecbto>2024-06-15T14:32:12-03:00</dhRecbto><nProt>"
           "1352400" + QByteArray::number(numero).rightJustified(8, '0') + "</nProt><digVal>q1w2e3r4t5y6u7i8o9p0"
           "AbCdEfG=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
           "</nfeProc>";
}

// Works on a copy; with an even count it takes the upper middle value. It needs at least one
// entry, which the lower limit on rounds in main ensures.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number turns into 0 and is raised to 1, so there is always a file to
    // divide by.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    std::vector<QString> paths;
    qint64 bytes = 0;
    // Numbers start at 1 while paths starts at 0, so paths[i] holds document i + 1; the check
    // below counts on this.
    for (int i = 1; i <= files; ++i) {
        QString p = dir.filePath(QStringLiteral("nfce%1.xml").arg(i, 6, 10, QLatin1Char('0')));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        // Adds up the bytes written, for the average size printed at the end.
        bytes += f.write(Nfce(i));
        paths.push_back(p);
    }

    // Sanity: every file loads with its items and number.
    {
        TNotasFiscais notas;
        for (int i = 0; i < files; ++i) {
            // The collection is emptied first so that Items(0) is the file just loaded. The test
            // for a failed load comes first in the condition, so Items(0) is not touched after a
            // failure.
            notas.Clear();
            if (!notas.LoadFromFile(paths[std::size_t(i)]) || notas.Items(0).NFe.Ide.nNF != i + 1
                || notas.Items(0).NFe.Det.Count() < 3) {
                std::fprintf(stderr, "file %d did not load as expected\n", i + 1);
                return 1;
            }
        }
    }

    // The third measurement parses these copies. They are read before any clock starts, and the
    // whole corpus stays in memory until the end.
    std::vector<QByteArray> contents;
    for (const QString& p : paths) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        contents.push_back(f.readAll());
    }
    std::vector<double> readTimes, loadTimes, memTimes;
    // Process CPU time (user + system) beside wall time: on a busy machine the
    // wall figures swing with the load, the CPU figures much less.
    std::vector<double> readCpu, loadCpu, memCpu;
    // Scaled to nanoseconds, the unit of nsecsElapsed, so that CPU and wall figures can be treated
    // alike further down.
    auto cpuNow = [] { return double(std::clock()) / CLOCKS_PER_SEC * 1e9; };
    // Collects sizes and item counts from every pass, so that the measured work has a visible
    // result and cannot be dropped by the optimiser.
    qint64 sink = 0;
    // One collection serves all rounds and both kinds of loading; emptying it is part of the
    // measured time.
    TNotasFiscais notas;
    // Each round runs all three passes over the whole corpus and adds one entry to each of the six
    // lists, so a slow spell of the machine is not limited to one kind of measurement.
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        double c0 = cpuNow();
        for (const QString& p : paths) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            sink += f.readAll().size();
        }
        readTimes.push_back(double(t.nsecsElapsed()));
        readCpu.push_back(cpuNow() - c0);

        // Both clocks are set anew before each pass; otherwise the time of the pass before would
        // be counted again.
        t.restart();
        c0 = cpuNow();
        for (const QString& p : paths) {
            notas.Clear();
            notas.LoadFromFile(p);
            sink += notas.Items(0).NFe.Det.Count();
        }
        loadTimes.push_back(double(t.nsecsElapsed()));
        loadCpu.push_back(cpuNow() - c0);

        // The same parsing without opening files, so the distance to the pass above shows what
        // file access costs.
        t.restart();
        c0 = cpuNow();
        for (const QByteArray& c : contents) {
            notas.Clear();
            notas.LoadFromBytes(c);
            sink += notas.Items(0).NFe.Det.Count();
        }
        memTimes.push_back(double(t.nsecsElapsed()));
        memCpu.push_back(cpuNow() - c0);
    }

    // A list entry is the time of a whole pass, so the middle one is divided by the number of
    // files to give nanoseconds per document.
    const double read = Median(readTimes) / files;
    const double load = Median(loadTimes) / files;
    const double mem = Median(memTimes) / files;
    std::printf("files: %d, average size: %.0f bytes, rounds: %d (median shown)\n", files,
                double(bytes) / files, rounds);
    // 25,000 ns per file, for example, print as 25.00 us and 40,000 files per second.
    std::printf("read bytes only : %8.2f us/file  %10.0f files/s\n", read / 1000, 1e9 / read);
    std::printf("load documents  : %8.2f us/doc   %10.0f docs/s\n", load / 1000, 1e9 / load);
    std::printf("parse in memory : %8.2f us/doc   %10.0f docs/s  (same texts, no file access)\n",
                mem / 1000, 1e9 / mem);
    std::printf("ratio load/read : %8.2f (wall)\n", load / read);
    // The middle values are taken for each list on its own, so the CPU and wall figures shown need
    // not come from the same round.
    const double rc = Median(readCpu) / files, lc = Median(loadCpu) / files, mc = Median(memCpu) / files;
    std::printf("cpu time        : read %.2f us/file, load %.2f us/doc, parse %.2f us/doc; ratio load/read %.2f\n",
                rc / 1000, lc / 1000, mc / 1000, lc / rc);
    // Using the sum as the exit code keeps it alive; a run that read and loaded nothing ends with
    // 1.
    return sink == 0 ? 1 : 0;
}
