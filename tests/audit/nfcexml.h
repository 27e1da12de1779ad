/*
 * Turns a plain description of a sale into NFC-e bytes and puts them on disk. A test fills a Doc
 * with its Items, Xml builds the text from it, and Write stores the bytes under a chosen name.
 * Totals come from Doc as given and are not summed from the items, so a test can state figures
 * that disagree.
 */
#pragma once

// Small NFC-e XML texts for the audit tests, written the way terminals write
// them (nfeProc with NFe and protNFe).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <vector>

namespace TestNfce {

// Amounts are text so that they reach the XML digit for digit, with no number formatting in
// between.
struct Item {
    const char* cfop;
    const char* vProd;
    const char* vDesc;  // "" for none
};

struct Doc {
    int nNF = 1;
    const char* dhRecbto = "2026-11-14T10:15:00-03:00";  // "" for no protocol
    const char* vProd = "0.00";
    const char* vDesc = "0.00";
    const char* vNF = "0.00";
    std::vector<Item> items;
    const char* cnpj = "12345678000195";
    const char* xNome = "MERCADO TESTE LTDA";
};

// The number is padded with zeros to nine digits, so 7 becomes 000000007. Nothing else in the key
// varies: another Doc::cnpj leaves it unchanged.
inline QString Key(int nNF)
{
    return QStringLiteral("3526111234567800019565001%1112345678").arg(nNF, 9, 10, QChar(u'0')) + u'0';
}

inline QByteArray Xml(const Doc& d)
{
    QString x;
    // One flag governs the opening nfeProc tag here and the protocol with the closing tag at the
    // end, which keeps the text well formed either way.
    const bool proc = d.dhRecbto[0] != 0;
    if (proc) x += QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
    x += QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">")
             .arg(Key(d.nNF));
    x += QStringLiteral("<ide><cUF>35</cUF><cNF>12345678</cNF><mod>65</mod><serie>1</serie><nNF>%1</nNF>"
                        "<dhEmi>2026-11-14T10:14:00-03:00</dhEmi><tpNF>1</tpNF><tpEmis>1</tpEmis></ide>")
             .arg(d.nNF);
    x += QStringLiteral("<emit><CNPJ>%1</CNPJ><xNome>%2</xNome><enderEmit><xMun>SAO PAULO</xMun><UF>SP</UF>"
                        "</enderEmit><IE>1</IE><CRT>1</CRT></emit>")
             .arg(QString::fromLatin1(d.cnpj), QString::fromUtf8(d.xNome));
    int n = 0;
    for (const Item& it : d.items) {
        ++n;
        // The first arg fills both %1 markers; %2 and %3 are then the lowest left, so they take
        // cfop and vProd in that order. Quantity is fixed at 1, which lets vProd serve as the unit
        // price too.
        x += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><xProd>ITEM</xProd><CFOP>%2</CFOP>"
                            "<qCom>1.0000</qCom><vUnCom>%3</vUnCom><vProd>%3</vProd>")
                 .arg(n)
                 .arg(QString::fromLatin1(it.cfop), QString::fromLatin1(it.vProd));
        if (it.vDesc[0]) x += QStringLiteral("<vDesc>%1</vDesc>").arg(QString::fromLatin1(it.vDesc));
        x += QStringLiteral("<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN>"
                            "</ICMSSN102></ICMS></imposto></det>");
    }
    x += QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vProd>%1</vProd><vDesc>%2</vDesc><vNF>%3</vNF></ICMSTot>"
                        "</total><transp><modFrete>9</modFrete></transp></infNFe></NFe>")
             .arg(QString::fromLatin1(d.vProd), QString::fromLatin1(d.vDesc), QString::fromLatin1(d.vNF));
    if (proc)
        x += QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>%1</chNFe><dhRecbto>%2</dhRecbto>"
                            "<nProt>135260000000001</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>")
                 .arg(Key(d.nNF), QString::fromLatin1(d.dhRecbto));
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + x.toUtf8();
}

// Replaces a file of the same name. The folder must exist already, and the bytes are flushed when
// f is destroyed on return.
inline QString Write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

}
