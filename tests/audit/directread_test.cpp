// Reading the listing's figures straight from a file's plain bytes must give
// what the full readers give, or decline: checked on the demo files, the
// reader fixtures, a table of edits that each touch one way the two could
// part, and random damage to a real file.

#include "demogen.h"
#include "nfcexml.h"
#include "nfe/invoiceloader.h"
#include "nfe/nfcesummary.h"
#include "nfe/notasfiscais.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

QString Describe(const std::vector<TNFCeSummary>& docs)
{
    QString s;
    for (const TNFCeSummary& d : docs) {
        s += QStringLiteral("[%1|%2|%3|%4|%5|%6|%7|%8|")
                 .arg(d.dhRecbto.Value, 0, 'g', 17)
                 .arg(d.nNF)
                 .arg(d.vProd.Raw())
                 .arg(d.vDesc.Raw())
                 .arg(d.vNF.Raw())
                 .arg(d.chNFe, d.emitCNPJCPF, d.emitXNome);
        for (const TNFCeItemSummary& i : d.items)
            s += QStringLiteral("(%1 %2 %3)").arg(i.CFOP).arg(i.vProd.Raw()).arg(i.vDesc.Raw());
        s += u']';
    }
    return s;
}

// What the full readers make of the bytes: "refused" or the figures.
QString Full(const QByteArray& bytes)
{
    TNotasFiscais notas;
    std::vector<TNFCeSummary> docs;
    return ReadNFCeDocumentsFully(notas, bytes, QStringLiteral("x.xml"), docs) ? Describe(docs)
                                                                              : QStringLiteral("refused");
}

// The property: an answer from the bytes equals the full readers' figures.
// Returns whether there was one.
bool CheckAgainstFull(const QByteArray& bytes, const char* what)
{
    const std::optional<TNFCeSummary> plain = ReadNFCeSummaryFromPlainBytes(bytes);
    if (plain) {
        EXPECT_EQ(Describe({*plain}), Full(bytes)) << what << "\n" << bytes.toStdString();
    }
    return plain.has_value();
}

// A small NFC-e; `ascii` leaves out its one accented name.
QByteArray Base(bool ascii = false)
{
    TestNfce::Doc d;
    d.nNF = 77;
    d.vProd = "30.50";
    d.vDesc = "1.25";
    d.vNF = "29.25";
    d.xNome = ascii ? "MERCADO SAO JOAO LTDA" : "MERCADO SÃO JOÃO LTDA";
    d.items = {{"5102", "10.00", "1.25"}, {"5405", "20.50", ""}};
    return TestNfce::Xml(d);
}

}  // namespace

TEST(DirectRead, EveryDemoFileIsReadDirectlyWithTheFullReadersFigures)
{
    DemoGen::Options o;
    o.sales = 120;
    const DemoGen::Data data = DemoGen::Generate(o);
    int files = 0;
    for (const DemoGen::Sale& sale : data.sales) {
        if (!sale.hasFile) continue;
        ++files;
        const QByteArray xml = DemoGen::NfceXml(data, sale);
        // The shortcut must take the files terminals write, or it gains nothing.
        EXPECT_TRUE(CheckAgainstFull(xml, "demo")) << sale.nfceNum;
    }
    EXPECT_GT(files, 100);
}

// Documents of many items list more elements than the reader first makes
// room for: read in turn with small ones (the room is kept between files),
// each still gives the full readers' figures.
TEST(DirectRead, LongDocumentsAgreeWithTheFullReaders)
{
    for (const int items : {1, 150, 400, 2, 900, 3}) {
        TestNfce::Doc d;
        d.nNF = items;
        // A name of its own length, so that no element of one document lies
        // where an element of another did.
        const QByteArray name = "LOJA " + QByteArray(items % 23 + 1, 'X');
        d.xNome = name.constData();
        std::vector<QByteArray> amounts;  // the items' texts point into these
        amounts.reserve(std::size_t(items));
        for (int i = 0; i < items; ++i) {
            amounts.push_back(QByteArray::number(i + 1) + ".25");
            d.items.push_back({i % 3 ? "5102" : "5405", amounts.back().constData(), i % 5 ? "" : "0.10"});
        }
        const QByteArray xml = TestNfce::Xml(d);
        // The longer documents make the reader grow its room while it lists them.
        EXPECT_TRUE(CheckAgainstFull(xml, "long")) << items;
    }
}

TEST(DirectRead, ReaderFixturesAgreeOrAreLeftToTheFullReaders)
{
    struct Case {
        const char* file;
        bool direct;  // the usual shape: must be read directly
    } cases[] = {
        {"xml/nfce400_proc.xml", true},
        {"xml/two_nfce.xml", false},  // two documents
        {"xml/nfe400_proc.xml", false},
        {"xml/nfe310.xml", false},
        {"xml/nfe200_latin1.xml", false},
        {"txt/nfe400.txt", false},
    };
    // Without a protocol: no key and day zero, read directly too.
    TestNfce::Doc semProtocolo;
    semProtocolo.dhRecbto = "";
    semProtocolo.items = {{"5102", "1.00", ""}};
    EXPECT_TRUE(CheckAgainstFull(TestNfce::Xml(semProtocolo), "no protocol"));
    for (const Case& c : cases) {
        QFile f(QStringLiteral(VERIXA_TEST_DATA "/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray bytes = f.readAll();
        const bool direct = CheckAgainstFull(bytes, c.file);
        if (c.direct) {
            EXPECT_TRUE(direct) << c.file;
        }
    }
}

// One edit of the base file per way the shortcut and the substring searches
// could read differently; `direct` says whether the shortcut still answers.
TEST(DirectRead, EditsThatChangeHowTheTextIsReadAgreeWithTheFullReaders)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool direct;
        const char* from2 = "";  // a second edit, after the first
        const char* to2 = "";
    } cases[] = {
        {"unchanged", "", "", true},
        {"byte-order mark", "<?xml", "\xEF\xBB\xBF<?xml", false},
        {"pretty-printed", "<ide>", "\r\n  <ide>\r\n    ", true, "<total>", "\r\n  <total>"},
        {"CPF emitter", "<CNPJ>12345678000195</CNPJ>", "<CPF>12345678909</CPF>", true},
        {"blank CNPJ then CPF", "<CNPJ>12345678000195</CNPJ>", "<CNPJ> </CNPJ><CPF>12345678909</CPF>", true},
        {"item without prod", "<prod><cProd>1</cProd>", "<prodX><cProd>1</cProd>", true, "</prod>", "</prodX>"},
        {"item prod in other case", "<prod><cProd>1</cProd>", "<Prod><cProd>1</cProd>", true, "</prod>", "</Prod>"},
        {"field in other case", "<vProd>10.00</vProd>", "<VPROD>10.00</VPROD>", true},
        {"field with attribute", "<vProd>10.00</vProd>", "<vProd a=\"1\">10.00</vProd>", false},
        {"blank before tag end", "<vNF>29.25</vNF>", "<vNF >29.25</vNF>", false},
        {"thousands separators", "<vNF>29.25</vNF>", "<vNF>1.029,25</vNF>", true},
        {"blanks around amount", "<vNF>29.25</vNF>", "<vNF>  29.25 \n</vNF>", true},
        {"empty amount", "<vDesc>1.25</vDesc><vNF>", "<vDesc></vDesc><vNF>", true},
        {"leading zero item number", "<det nItem=\"1\">", "<det nItem=\"01\">", false},
        {"item number quoted apart", "<det nItem=\"1\">", "<det nItem='1'>", false},
        {"item number not a number", "<det nItem=\"1\">", "<det nItem=\"x\">", false},
        {"item with two attributes", "<det nItem=\"1\">", "<det nItem=\"1\" b=\"2\">", false},
        {"unparsable emission date", "2026-11-14T10:14:00", "2026-13-14T10:14:00", false},
        {"unparsable receipt date", "<dhRecbto>2026-11-14T10:15:00", "<dhRecbto>14/11/2026 99", false},
        {"bad date elsewhere", "<indTot>1</indTot></prod>", "<indTot>1</indTot><rastro><dVal>20xx</dVal></rastro></prod>", false},
        {"good date elsewhere", "<indTot>1</indTot></prod>", "<indTot>1</indTot><rastro><dVal>2027-01-31</dVal></rastro></prod>", true},
        {"slash receipt date", "<dhRecbto>2026-11-14T10:15:00-03:00", "<dhRecbto>14/11/2026 10:15:00", true},
        {"id without digits", "Id=\"NFe", "Id=\"NFeX\" k=\"", false},
        {"versao only on other groups", "<infNFe versao=\"4.00\"", "<infNFe", true},
        {"no versao from infNFe on", "<infNFe versao=\"4.00\"", "<infNFe", false, "<protNFe versao=\"4.00\"", "<protNFe"},
        {"entity in name", "SÃO JOÃO", "A &amp; B &amp;amp; C &atilde; &amp;ccedil;", true},
        {"entity in a text not read", "<xProd>ITEM</xProd>", "<xProd>P&amp;G &#45; &lt;</xProd>", false},
        {"entities that keep the structure, not read", "<xProd>ITEM</xProd>", "<xProd>P&amp;G &#45; &x;</xProd>", true},
        {"entity making a quote", "SÃO JOÃO", "versao=&quot;9", false},
        {"entity made of two making a '>'", "SÃO JOÃO", "A &amp;gt; B", false},
        {"entity in an amount", "<vNF>29.25</vNF>", "<vNF>&#45;29.25</vNF>", false},
        {"entity in an attribute", "Id=\"NFe", "Id=\"&amp;NFe", false},
        {"Id with an entity in a text before the document's", "<infNFe", "<x>infNFe Id=\"&#45;\"</x><infNFe", false},
        {"entities decoded twice make a tag", "SÃO JOÃO", "&amp;lt;C&amp;gt;", false},
        {"hex reference in key", "<chNFe>3", "<chNFe>&#x33;", true},
        {"entity that makes a tag", "SÃO JOÃO", "&lt;b&gt;X&lt;/b&gt;", false},
        {"comment", "<tpNF>1</tpNF>", "<!-- x --><tpNF>1</tpNF>", false},
        {"cdata field", "<xProd>ITEM</xProd>", "<xProd><![CDATA[IT]]></xProd>", true},
        {"cdata in a read field", "<CFOP>5102</CFOP>", "<CFOP><![CDATA[5102]]></CFOP>", false},
        {"nested same name", "<xProd>ITEM</xProd>", "<xProd><XPROD>I</XPROD></xProd>", false},
        {"namespace prefix", "<tpNF>1</tpNF>", "<n:tpNF>1</n:tpNF>", false},
        {"empty element", "<tpNF>1</tpNF>", "<tpNF>1</tpNF><x a=\"1\"/>", true},
        {"empty element named like a group", "<tpNF>1</tpNF>", "<tpNF>1</tpNF><total a=\"1\"/>", false},
        {"item after the totals", "</ICMSTot></total>", "</ICMSTot></total><det nItem=\"9\"><prod><CFOP>5102</CFOP></prod></det>", false},
        {"line breaks between items", "</det><det", "</det>\r\n<det", true},
        {"line break inside an item value", "<CFOP>5405</CFOP>", "<CFOP>54\r\n05</CFOP>", false},
        {"line break inside an item value, items on lines", "<CFOP>5405</CFOP>", "<CFOP>54\r\n05</CFOP>", false,
         "</det><det", "</det>\r\n<det"},
        // Bytes beyond ASCII: UTF-8 is decoded to the reader's code page,
        // other bytes are taken as code page bytes.
        {"name outside the code page", "SÃO JOÃO", "SÃO \xC5\x90" "DON", true},
        {"byte-order mark inside a name", "SÃO JOÃO", "S\xEF\xBB\xBFO", true},
        {"code page bytes, not UTF-8", "SÃO JOÃO", "S\xC3O JO\xC3O", true},
        {"accent in a read amount", "<vNF>29.25</vNF>", "<vNF>29.25\xC3\xA3</vNF>", false},
        {"accent in the key", "<chNFe>3", "<chNFe>\xC3\x83", true},
        {"accent in an item's CFOP", "<CFOP>5405</CFOP>", "<CFOP>54\xC3\x83" "05</CFOP>", true},
        {"accent in versao", "<infNFe versao=\"4.00\"", "<infNFe versao=\"4.00\xC3\xA3\"", false},
        {"accent in a tag name", "<tpNF>1</tpNF>", "<tp\xC3\x83>1</tp\xC3\x83>", false},
        {"latin-1 declaration", "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"", false},
        {"line break inside a date", "<dhEmi>2026-11-14T10", "<dhEmi>2026-11-\r\n14T10", false},
        {"retTransp", "<modFrete>9</modFrete>", "<modFrete>9</modFrete><retTransp><cMunFG>1</cMunFG></retTransp>", false},
        {"txt header word", "ITEM", "NOTAFISCAL", false},
        {"text after the document", "</nfeProc>", "</nfeProc>x", false},
        {"text before the root", "<nfeProc", "x<nfeProc", false},
        {"unclosed element", "<tpNF>1</tpNF>", "<tpNF>1", false},
        {"end tag in other case", "<tpNF>1</tpNF>", "<tpNF>1</TPNF>", false},
        {"stray end marker after the document", "</nfeProc>", "</nfeProc>" "</nfeProc>", false},
        {"end marker inside the document", "<tpNF>1</tpNF>", "<tpNF>1</tpNF></NFe>", false},
        // Default namespace declarations the reader's text goes without: read
        // in place as attributes only.
        {"namespace on an item", "<det nItem=\"1\">", "<det nItem=\"1\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">", false},
        {"namespace on a read field", "<vNF>", "<vNF xmlns=\"http://www.portalfiscal.inf.br/nfe\">", true},
        {"namespace on the protocol", "<protNFe versao", "<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao", true},
        {"namespace and a blank on a read field", "<vNF>", "<vNF xmlns=\"http://www.portalfiscal.inf.br/nfe\" >", false},
        {"namespace in a text", "ITEM", "I xmlns=\"http://www.portalfiscal.inf.br/nfe\" M", false},
        {"namespace splitting an attribute", "Id=\"NFe", "Id=\"NFe\" xmlns=\"http://www.portalfiscal.inf.br/nfe\" k=\"", false},
        {"namespace on infNFe", "<infNFe versao", "<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao", true},
        {"namespace and blanks in the root tag", "<nfeProc", "<nfeProc  xmlns=\"http://www.portalfiscal.inf.br/nfe\" ", false},
    };
    // Each edit on the accented base, and on the plain ASCII one where it applies.
    for (const bool ascii : {false, true}) {
        const QByteArray base = Base(ascii);
        for (const Case& c : cases) {
            QByteArray bytes = base;
            bool applies = true;
            for (auto [from, to] : {std::pair{c.from, c.to}, std::pair{c.from2, c.to2}}) {
                if (!from[0]) continue;
                applies = applies && bytes.contains(from);
                if (!applies) break;
                bytes.replace(bytes.indexOf(from), qsizetype(std::strlen(from)), to);
            }
            if (!ascii) {
                ASSERT_TRUE(applies) << c.name;
            }
            if (applies) {
                EXPECT_EQ(CheckAgainstFull(bytes, c.name), c.direct) << c.name << (ascii ? " (ascii)" : "");
            }
        }
    }
}

TEST(DirectRead, RandomDamageNeverMakesTheShortcutDisagree)
{
    const QByteArray bases[] = {Base(), Base(true)};
    static const char* pieces[] = {"<", ">", "/", "</det>", "<det nItem=\"3\">", "<prod>", "</prod>",
                                   "<vProd>", "</vProd>", "<![CDATA[", "]]>", "\"", " ", "\r\n",
                                   "<total>", "</NFe>", "<CFOP>5405</CFOP>", "<dVal>2026-02-30</dVal>"};
    std::mt19937 rng(20261216);
    int direct = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = bases[round % 2];
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(rng() % std::uint32_t(bytes.size()));
            switch (rng() % 3) {
            case 0: bytes.remove(at, 1 + qsizetype(rng() % 12)); break;
            case 1: bytes.insert(at, pieces[rng() % std::size(pieces)]); break;
            default: {
                // A piece of the file copied elsewhere: whole elements move.
                const qsizetype from = qsizetype(rng() % std::uint32_t(bytes.size()));
                bytes.insert(at, bytes.mid(from, 1 + qsizetype(rng() % 80)));
            }
            }
        }
        if (CheckAgainstFull(bytes, "random")) ++direct;
        if (HasFailure()) break;
    }
    // Some damage leaves a file of the plain shape: both ways were compared.
    EXPECT_GT(direct, 50);
}

namespace {

// A document as a tree, to rearrange whole elements and write it back.
struct Node {
    QByteArray name, attrs, text;  // text only for leaves
    std::vector<std::unique_ptr<Node>> kids;
    std::unique_ptr<Node> Clone() const
    {
        auto n = std::make_unique<Node>(Node{name, attrs, text, {}});
        for (const auto& k : kids) n->kids.push_back(k->Clone());
        return n;
    }
    void Write(QByteArray& out) const
    {
        out += '<' + name + attrs + '>';
        out += text;
        for (const auto& k : kids) k->Write(out);
        out += "</" + name + '>';
    }
};

std::unique_ptr<Node> Parse(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    std::vector<Node*> stack;
    std::unique_ptr<Node> root;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_unique<Node>();
            n->name = r.name().toUtf8();
            for (const QXmlStreamAttribute& a : r.attributes())
                n->attrs += ' ' + a.qualifiedName().toUtf8() + "=\"" + a.value().toUtf8() + '"';
            for (const QXmlStreamNamespaceDeclaration& ns : r.namespaceDeclarations())
                n->attrs += " xmlns=\"" + ns.namespaceUri().toUtf8() + '"';
            Node* raw = n.get();
            if (stack.empty()) root = std::move(n);
            else stack.back()->kids.push_back(std::move(n));
            stack.push_back(raw);
        } else if (r.isEndElement()) {
            stack.pop_back();
        } else if (r.isCharacters() && !stack.empty()) {
            stack.back()->text += r.text().toUtf8();
        }
    }
    return root;
}

void Collect(Node* n, std::vector<Node*>& all)
{
    all.push_back(n);
    for (auto& k : n->kids) Collect(k.get(), all);
}

}  // namespace

// Well-formed documents whose elements are renamed, repeated, moved, nested
// or emptied: the shape the direct reading takes, with the groups and fields
// where substring searches could find something else than the first element.
TEST(DirectRead, RearrangedElementsAgreeWithTheFullReaders)
{
    static const char* names[] = {"det", "Det", "DET", "prod", "Prod", "total", "totalX", "ICMSTot", "vProd", "VPROD",
                                  "vDesc", "vNF", "CFOP", "cfop", "nNF", "ide", "emit", "CNPJ", "CPF", "xNome",
                                  "protNFe", "chNFe", "dhRecbto", "infProt", "imposto", "NFe", "x"};
    static const char* texts[] = {"", " 12.50 ", "1.234,56", "2026-11-14T10:15:00-03:00", "14/11/2026 10:15:00",
                                  "2026-02-30", "abc", "5405", "5102", "7"};
    static const char* attrs[] = {"", " a=\"1\"", " nItem=\"1\"", " nItem=\"01\"", " nItem=\"2\"", " nItem='3'"};
    const std::unique_ptr<Node> bases[] = {Parse(Base()), Parse(Base(true))};
    ASSERT_TRUE(bases[0] && bases[1]);
    std::mt19937 rng(1612);
    int direct = 0;
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        auto doc = bases[round % 2]->Clone();
        for (int e = 0, edits = 1 + int(rng() % 4); e < edits; ++e) {
            std::vector<Node*> all;
            Collect(doc.get(), all);
            Node* n = all[rng() % all.size()];
            switch (rng() % 6) {
            case 0: n->name = names[rng() % std::size(names)]; break;
            case 1: n->attrs = attrs[rng() % std::size(attrs)]; break;
            case 2:
                if (n->kids.empty()) n->text = texts[rng() % std::size(texts)];
                break;
            case 3: {  // a copy of an element into another one
                Node* into = all[rng() % all.size()];
                if (!into->text.isEmpty()) break;
                into->kids.insert(into->kids.begin() + std::ptrdiff_t(rng() % (into->kids.size() + 1)), n->Clone());
                break;
            }
            case 4: {  // an element dropped
                for (Node* p : all)
                    for (std::size_t i = 0; i < p->kids.size(); ++i)
                        if (p->kids[i].get() == n && rng() % 2) p->kids.erase(p->kids.begin() + std::ptrdiff_t(i));
                break;
            }
            default: {  // a leaf's text wrapped in an element
                if (!n->kids.empty() || n->text.isEmpty()) break;
                auto w = std::make_unique<Node>(Node{names[rng() % std::size(names)], {}, n->text, {}});
                n->text.clear();
                n->kids.push_back(std::move(w));
            }
            }
        }
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        doc->Write(xml);
        if (CheckAgainstFull(xml, "rearranged")) ++direct;
    }
    EXPECT_GT(direct, 300);
}
