/*
 * Tests the JSON output from the bottom up: single values, the digits of doubles, the layout of
 * nested containers, and then a whole document through NFeToJson. Single values are written inside
 * an array and cut out of the finished text. The document test fills a TNFe, writes it in compact
 * and pretty style, parses both with Qt and looks up values by path. Number spelling and key order
 * are checked on the raw text, since parsing does not keep them.
 */
#include "nfe/nfejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    TDateTime date, time;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(TryEncodeDate(y, mo, d, date));
    EXPECT_TRUE(TryEncodeTime(h, mi, s, 0, time));
    // Value counts days, with the time of day as the fraction, so the two parts can be added:
    // 12:00 adds 0.5 to the day number.
    return TDateTime{date.Value + time.Value};
}

// The value at a path such as "Det.0.Prod.CFOP".
QJsonValue Get(QJsonValue value, const char* path)
{
    // A step that reads as a number indexes an array and any other step names an object key, so
    // "Det.0.Prod.CFOP" goes object, array, object, object. A missing key or an index out of range
    // gives an undefined value, which equals none of the expected ones, so a wrong path fails the
    // test instead of crashing it.
    for (const QString& step : QString::fromLatin1(path).split(u'.')) {
        bool isIndex = false;
        int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

// One value written alone inside an array, without the brackets.
template <typename F>
std::string WriteOne(F write)
{
    JsonWriter w;
    w.BeginArray();
    write(w);
    w.EndArray();
    QByteArray text = w.TakeText();
    // Drops the first and last characters: "[120.9]" has 7, and the 5 from position 1 are "120.9".
    // This needs the default style to add no line breaks or blanks.
    return text.mid(1, text.size() - 2).toStdString();
}

}

TEST(NFeJson, ValueForms)
{
    // FromRaw counts ten-thousandths, so 1209000 is 120.9 and 1 is 0.0001. Numbers are written
    // without trailing zeros, exponent or negative zero, and NaN, which JSON cannot express,
    // becomes null. Dates count days from 1899-12-30, so -1 is the day before, and 1e12, too far
    // for a calendar date, becomes null. Quotes, backslashes and control characters are escaped,
    // while "ç" and "/" stay as they are.
    struct Case { std::string got; const char* expected; } cases[] = {
        {WriteOne([](JsonWriter& w) { w.Number(Decimal::FromRaw(1209000)); }), "120.9"},
        {WriteOne([](JsonWriter& w) { w.Number(Decimal::FromRaw(32519200)); }), "3251.92"},
        {WriteOne([](JsonWriter& w) { w.Number(Decimal()); }), "0"},
        {WriteOne([](JsonWriter& w) { w.Number(Decimal::FromRaw(-5000)); }), "-0.5"},
        {WriteOne([](JsonWriter& w) { w.Number(Decimal::FromRaw(1)); }), "0.0001"},
        {WriteOne([](JsonWriter& w) { w.Int(-2); }), "-2"},
        {WriteOne([](JsonWriter& w) { w.Number(0.0); }), "0"},
        {WriteOne([](JsonWriter& w) { w.Number(-0.0); }), "0"},
        {WriteOne([](JsonWriter& w) { w.Number(4.0); }), "4"},
        {WriteOne([](JsonWriter& w) { w.Number(3.1); }), "3.1"},
        {WriteOne([](JsonWriter& w) { w.Number(0.1); }), "0.1"},
        {WriteOne([](JsonWriter& w) { w.Number(12.3456789); }), "12.3456789"},
        {WriteOne([](JsonWriter& w) { w.Number(1e21); }), "1000000000000000000000"},
        {WriteOne([](JsonWriter& w) { w.Number(1.5e-7); }), "0.00000015"},
        {WriteOne([](JsonWriter& w) { w.Number(std::nan("")); }), "null"},
        {WriteOne([](JsonWriter& w) { w.String(u"a\"b\\c"); }), R"("a\"b\\c")"},
        {WriteOne([](JsonWriter& w) { w.String(u"l1\nl2\tx\r"); }), R"("l1\nl2\tx\r")"},
        {WriteOne([](JsonWriter& w) { w.String(QString(QChar(1))); }), R"("\u0001")"},
        {WriteOne([](JsonWriter& w) { w.String(u"Inscrição </tag>"); }), "\"Inscrição </tag>\""},
        {WriteOne([](JsonWriter& w) { w.DateTime(TDateTime{}); }), R"("1899-12-30T00:00:00")"},
        {WriteOne([](JsonWriter& w) { w.DateTime(At(2023, 7, 17, 10, 5, 0)); }), R"("2023-07-17T10:05:00")"},
        {WriteOne([](JsonWriter& w) { w.DateTime(At(2024, 2, 29, 23, 59, 59)); }), R"("2024-02-29T23:59:59")"},
        {WriteOne([](JsonWriter& w) { w.DateTime(TDateTime{-1}); }), R"("1899-12-29T00:00:00")"},
        {WriteOne([](JsonWriter& w) { w.DateTime(TDateTime{1e12}); }), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(NFeJson, DoublesReadBackExactly)
{
    // The values stress the digit count: 2.0 / 3 has no finite decimal form, and 1e-300 without an
    // exponent needs some 300 places.
    for (double value : {2.0 / 3, 1234.5678901234567, 1e-300, 123456789012.345, 0.3}) {
        QByteArray text = FormatJsonDouble(value);
        EXPECT_FALSE(text.contains('e') || text.contains('E')) << text.constData();
        // Exact equality is intended, since a tolerance would hide a lost last digit.
        EXPECT_EQ(std::strtod(text.constData(), nullptr), value) << text.constData();
    }
}

TEST(NFeJson, CompactAndPrettyLayout)
{
    // One sequence of calls serves both styles, so the results may differ only in white space.
    // Inside an object a Key precedes its value, while array elements have none. The empty "b"
    // shows that an empty array stays "[]" even in the pretty form.
    auto write = [](JsonWriter::Style style) {
        JsonWriter w(style);
        w.BeginObject();
        w.Key("a");
        w.Int(1);
        w.Key("b");
        w.BeginArray();
        w.EndArray();
        w.Key("c");
        w.BeginArray();
        w.BeginObject();
        w.Key("d");
        w.String(u"x");
        w.EndObject();
        w.EndArray();
        w.EndObject();
        return w.TakeText().toStdString();
    };
    EXPECT_EQ(write(JsonWriter::Style::Compact), R"({"a":1,"b":[],"c":[{"d":"x"}]})");
    // Two blanks per level, one after the colon, and no line break at the end.
    EXPECT_EQ(write(JsonWriter::Style::Pretty),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [],\n"
              "  \"c\": [\n"
              "    {\n"
              "      \"d\": \"x\"\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(NFeJson, WholeDocumentFieldByField)
{
    TNFe nfe;
    nfe.infNFe.ID = QStringLiteral("NFe35230712345678000199650010000012341000012345");
    nfe.infNFe.Versao = 4.0;
    nfe.Ide.nNF = 1234;
    nfe.Ide.cNF = -2;
    nfe.Ide.dEmi = At(2023, 7, 17, 10, 5, 0);
    nfe.Ide.tpNF = tnSaida;
    nfe.Emit.xNome = QStringLiteral("Mercado \"Bom Preço\"");
    nfe.Emit.EnderEmit.xBairro = QStringLiteral("Centro");
    nfe.Emit.EnderEmit.CEP = 1310100;
    TDetCollectionItem& det = nfe.Det.New();
    det.Prod.nItem = 1;
    det.Prod.CFOP = QStringLiteral("5405");
    // Raw 15000 is 1.5, and 1.5 x 80.6 gives the 120.9 set as vProd.
    det.Prod.qCom = Decimal::FromRaw(15000);
    det.Prod.vUnCom = 80.6;
    det.Prod.vProd = Decimal::FromRaw(1209000);
    // Must come out as "90" and not "90part", which shows that the writer uses the printing table.
    det.Imposto.ICMS.CST = cstPart90;
    det.Imposto.ICMS.modBCST = dbisNaoInformado;
    nfe.Total.ICMSTot.vNF = Decimal::FromRaw(32519200);
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = fpCartaoCredito;
    pag.vPag = Decimal::FromRaw(32519200);
    // vTroco belongs to the pag collection itself. As "pag" is written as an array it cannot hold
    // a named value, so vTroco is expected as a separate key at the top level.
    nfe.pag.vTroco = Decimal::FromRaw(25000);
    nfe.procNFe.dhRecbto = At(2023, 7, 17, 10, 6, 30);
    nfe.procNFe.cStat = 100;

    const QString file = QStringLiteral("/tmp/notas/nota 1.xml");
    QByteArray compact = NFeToJson(nfe, file);
    QByteArray pretty = NFeToJson(nfe, file, JsonWriter::Style::Pretty);
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(compact, &error);
    // Fatal, because the lookups below would only repeat the failure on an empty document.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    // Parsed documents ignore white space, so this shows that both styles carry the same data.
    EXPECT_EQ(QJsonDocument::fromJson(pretty), doc);
    EXPECT_FALSE(compact.contains('\n'));

    QJsonValue root = doc.object();
    // Besides the fields set above, the cases cover untouched ones. A zero date is written as
    // 1899-12-30T00:00:00 and not left out, an empty collection as [], and a code as a string even
    // when it is all digits. Ide.indPag gives "0" from its first member, while pag.0.indPag gives
    // "" because a payment item starts at ipNenhum.
    struct Case { const char* path; QJsonValue expected; } cases[] = {
        {"file", file},
        {"infNFe.ID", nfe.infNFe.ID},
        {"infNFe.Versao", 4},
        {"Ide.nNF", 1234},
        {"Ide.cNF", -2},
        {"Ide.dEmi", "2023-07-17T10:05:00"},
        {"Ide.dSaiEnt", "1899-12-30T00:00:00"},
        {"Ide.tpNF", "1"},
        {"Ide.indPag", "0"},
        {"Ide.NFref", QJsonArray()},
        {"Emit.xNome", nfe.Emit.xNome},
        {"Emit.CRT", "3"},
        {"Emit.EnderEmit.xBairro", "Centro"},
        {"Emit.EnderEmit.CEP", 1310100},
        {"Emit.EnderEmit.xPais", "BRASIL"},
        {"Dest.EnderDest.cPais", 1058},
        {"Retirada.xPais", ""},
        {"Det.0.Prod.nItem", 1},
        {"Det.0.Prod.CFOP", "5405"},
        {"Det.0.Prod.qCom", 1.5},
        {"Det.0.Prod.vUnCom", 80.6},
        {"Det.0.Prod.vProd", 120.9},
        {"Det.0.Prod.indEscala", ""},
        {"Det.0.Prod.DI", QJsonArray()},
        {"Det.0.Prod.comb.encerrante.nBico", 0},
        {"Det.0.Imposto.ICMS.CST", "90"},
        {"Det.0.Imposto.ICMS.modBCST", ""},
        {"Det.0.Imposto.PIS.CST", "01"},
        {"Det.0.obsCont.xCampo", ""},
        {"Total.ICMSTot.vNF", 3251.92},
        {"Total.ISSQNtot.dCompet", "1899-12-30T00:00:00"},
        {"Transp.Vol", QJsonArray()},
        {"pag.0.tPag", "03"},
        {"pag.0.tBand", ""},
        {"pag.0.indPag", ""},
        {"pag.0.vPag", 3251.92},
        {"vTroco", 2.5},
        {"cana.qTotMes", 0},
        {"procNFe.dhRecbto", "2023-07-17T10:06:30"},
        {"procNFe.cStat", 100},
        {"procNFe.tpAmb", "1"},
        {"autXML", QJsonArray()},
        {"infRespTec.idCSRT", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Get(root, c.path), c.expected) << c.path;
    // Path "Det.0" would also succeed with surplus items, so the size is checked separately.
    EXPECT_EQ(Get(root, "Det").toArray().size(), 1);

    // The number texts themselves, not only their values.
    EXPECT_TRUE(compact.contains(R"("vNF":3251.92,)"));
    // The comma ends the number, so a longer spelling such as 80.60000001 would not match.
    EXPECT_TRUE(compact.contains(R"("vUnCom":80.6,)"));
    // The closing brace also shows that Versao is the last key of its group.
    EXPECT_TRUE(compact.contains(R"("Versao":4})"));

    // The document's groups in model order, as the first-level keys of the pretty form.
    QStringList keys;
    // With the multiline option ^ matches at each line start. Keys one level deeper have four
    // blanks, so a quote in third place marks a first-level key.
    QRegularExpression firstLevel(QStringLiteral("^  \"(\\w+)\":"),
                                  QRegularExpression::MultilineOption);
    for (auto it = firstLevel.globalMatch(QString::fromUtf8(pretty)); it.hasNext();)
        keys << it.next().captured(1);
    // Order is compared on the written text because QJsonObject keeps its keys sorted and would
    // lose it.
    EXPECT_EQ(keys.join(u' '),
              "file infNFe Ide Emit Avulsa Dest Retirada Entrega Det Total Transp Cobr pag "
              "vTroco infIntermed InfAdic exporta compra cana signature procNFe autXML "
              "infNFeSupl infRespTec");
}
