// The text-search primitives of the XML reader, one table per step.
#include "base/verixaerror.h"
#include "nfe/xmlscanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <QDateTime>

namespace {

// One row of the extraction table: the whole text, the start tag without its '<', the occurrence
// counted from 1, and the name of the end tag. An empty fim closes the group at the end tag named
// by inicio, so fim is needed only when inicio carries attributes, as in det nItem="1" closed by
// det. An empty esperado means nothing was found.
struct ExtraiCase {
    const char* texto;
    const char* inicio;
    int occurrence;
    const char* fim;
    const char* esperado;
};

// The prefixed row pins how the end is measured. For "b" the text "<b:x>1</b:x>" gives
// "<b:x>1</b:", because the group runs from the opening through as many characters as "</b>" has,
// four after the "1", whatever the fourth one is.
TEST(XmlScannerExtract, GroupsByStartTagOccurrenceAndEndTag)
{
    const ExtraiCase cases[] = {
        {"<a><b>1</b></a>", "b", 1, "", "<b>1</b>"},
        {"<a><b x=\"1\">2</b></a>", "b", 1, "", "<b x=\"1\">2</b>"},
        {"<a><B>1</B></a>", "b", 1, "", ""},                        // groups match case-sensitively
        {"<d>1</d> <d>2</d> <d>3</d>", "d", 2, "", "<d>2</d>"},
        {"<d>1</d> <d>2</d> <d>3</d>", "d", 3, "", "<d>3</d>"},
        {"<d>1</d> <d>2</d> <d>3</d>", "d", 4, "", ""},
        {"<b>1", "b", 1, "", ""},                                    // no closing tag
        {"<x></b><b>1</b>", "b", 1, "", ""},                          // start after the first closing tag
        {"<b:x>1</b:x>", "b", 1, "", "<b:x>1</b:"},                  // prefixed form
        {"<det nItem=\"1\"><p/></det>", "det nItem=\"1\"", 1, "det", "<det nItem=\"1\"><p/></det>"},
        {"<det nItem=\"01\"><p/></det>", "det nItem=\"1\"", 1, "det", ""},
        {"<ICMS><ICMSST><CST>60</CST></ICMSST></ICMS>", "ICMSST", 1, "", "<ICMSST><CST>60</CST></ICMSST>"},
        {"<ICMS><ICMS60/></ICMS>", "ICMSST", 1, "", ""},
        {"", "b", 1, "", ""},
    };
    // A new scanner for each row keeps groups and occurrence positions of one row out of the next.
    for (const ExtraiCase& c : cases) {
        TXmlScanner L;
        L.SetText(c.texto);
        EXPECT_EQ(L.Extract(1, c.inicio, c.occurrence, c.fim), QByteArrayView(c.esperado))
            << c.texto << " / " << c.inicio << " #" << c.occurrence;
    }
}

// Level 1 looks in the whole text and level n in the last group found at level n - 1. Each
// successful call also makes its result the group that Str and the other field readers use.
TEST(XmlScannerExtract, LevelsNestAndSetTheGroup)
{
    TXmlScanner L;
    L.SetText("<emit><xNome>E</xNome><ender><xNome>R</xNome></ender></emit><dest><ender>D</ender></dest>");
    const QByteArrayView emitGroup = L.Extract(1, "emit");
    EXPECT_EQ(emitGroup, QByteArrayView("<emit><xNome>E</xNome><ender><xNome>R</xNome></ender></emit>"));
    // Comparing addresses, not contents, shows that the group is a view of the same bytes and no
    // copy.
    EXPECT_EQ(L.GroupBytes().data(), emitGroup.data());
    // The group holds two xNome tags, and the field reader takes the first, E.
    EXPECT_EQ(L.Str("xNome"), u"E");
    EXPECT_EQ(L.Extract(2, "ender"), QByteArrayView("<ender><xNome>R</xNome></ender>"));
    // Now R, since the group has shrunk to the ender element and the E outside it is no longer
    // seen.
    EXPECT_EQ(L.Str("xNome"), u"R");
    // A failed extraction empties the group but keeps the level's last group:
    // level 3 still searches inside <ender>.
    EXPECT_TRUE(L.Extract(2, "nada").isEmpty());
    EXPECT_TRUE(L.GroupBytes().isEmpty());
    EXPECT_EQ(L.Extract(3, "xNome"), QByteArrayView("<xNome>R</xNome>"));
    // Level 1 searches the whole text.
    EXPECT_EQ(L.Extract(1, "dest"), QByteArrayView("<dest><ender>D</ender></dest>"));
}

// Occurrence i holds the number i - 1, so a skipped or repeated occurrence shows at once as a
// wrong nDup.
TEST(XmlScannerExtract, ManyOccurrencesReadInOnePass)
{
    QByteArray texto = "<cobr>";
    for (int i = 0; i < 20000; ++i) texto += "<dup><nDup>" + QByteArray::number(i) + "</nDup></dup>";
    texto += "</cobr>";
    TXmlScanner L;
    L.SetText(texto);
    int n = 0;
    // The first empty result ends the loop, which happens at occurrence 20001.
    for (int i = 1; !L.Extract(1, "dup", i).isEmpty(); ++i) {
        ASSERT_EQ(L.Int("nDup"), i - 1);
        ++n;
    }
    EXPECT_EQ(n, 20000);
    // Going back to an earlier occurrence still finds it.
    L.Extract(1, "dup", 3);
    EXPECT_EQ(L.Int("nDup"), 2);
}

// One row of the field table. An empty parada ends the value at the closing form of tag; otherwise
// the value runs up to the opening of parada and keeps what lies between, so a with stop b gives
// "1</a>".
struct CampoCase {
    const char* grupo;
    const char* tag;
    const char* parada;
    const char* esperado;
};

// The first closing tag decides where the value ends. With a closing tag before the opening one
// the value is empty, while "<g>livre</v></g>" with no opening at all still gives the text after
// the last '>', "livre".
TEST(XmlScannerField, ValueOfTheFirstTagInsideTheGroup)
{
    const CampoCase cases[] = {
        {"<g><xNome>Ana</xNome></g>", "xNome", "", "Ana"},
        {"<g><UFcons>SP</UFcons></g>", "UFCons", "", "SP"},           // tags match in any case
        {"<g><xnome>Ana Maria</XNOME></g>", "xNome", "", "Ana Maria"},
        {"<g><xNome>  Ana \r\n</xNome></g>", "xNome", "", "Ana"},     // trimmed
        {"<g><xNome></xNome></g>", "xNome", "", ""},
        {"<g><xNome/></g>", "xNome", "", ""},
        {"<g></g>", "xNome", "", ""},
        {"<g><xNome a=\"1\">Ana</xNome></g>", "xNome", "", "Ana"},    // attributes: after the last '>'
        {"<g></xNome><xNome>Ana</xNome></g>", "xNome", "", ""},       // closing before opening
        {"<g><a>1</a><b>2</b></g>", "a", "b", "1</a>"},               // up to the stop tag
        {"<g><a>1</a></g>", "a", "b", ""},                            // stop tag absent
        {"<g><v>1</v><v>2</v></g>", "v", "", "1"},
        {"<g>livre</v></g>", "v", "", "livre"},
    };
    for (const CampoCase& c : cases) {
        TXmlScanner L;
        L.SetText(c.grupo);
        // The field readers look in the current group, and no Extract has chosen one here.
        L.GroupWholeText();
        EXPECT_EQ(L.Str(c.tag, c.parada), QString::fromUtf8(c.esperado))
            << c.grupo << " / " << c.tag;
    }
}

// The same text reads differently by kind: "1.500" is 1500 as an integer, where separators are
// dropped, but 1.5 as a decimal, where a lone dot is the decimal point. The raw values count
// ten-thousandths, so 1.234,56 is 12345600.
TEST(XmlScannerField, KindsConvertTheValue)
{
    TXmlScanner L;
    L.SetText("<g><i>-3</i><j>1.500</j><d>1.234,56</d><x>abc</x><c>5102</c>"
                 "<t>&amp;lt;b&amp;gt;</t><h>10:20:30</h><e>1</e></g>");
    L.GroupWholeText();
    // The sign is dropped along with every other character that is not a digit.
    EXPECT_EQ(L.Int("i"), 3);
    EXPECT_EQ(L.Int("j"), 1500);
    EXPECT_EQ(L.Int("nada"), 0);
    EXPECT_EQ(L.Dec("d"), Decimal::FromRaw(12345600));
    EXPECT_EQ(L.Dec("j"), Decimal::FromRaw(15000));
    EXPECT_EQ(L.Dec("x"), Decimal());
    EXPECT_EQ(L.RawStr("c"), u"5102");
    // The two steps of decoding show here: "&amp;lt;" becomes "&lt;" and then "<". RawStr below
    // leaves the text as it stands.
    EXPECT_EQ(L.Str("t"), u"<b>");
    EXPECT_EQ(L.RawStr("t"), u"&amp;lt;b&amp;gt;");
    EXPECT_EQ(ToQTime(L.Time("h")), QTime(10, 20, 30));
}

// A CNPJ that holds only a blank counts as absent and the CPF is used; when both are filled, the
// CNPJ wins.
TEST(XmlScannerField, CnpjOrCpf)
{
    TXmlScanner L;
    L.SetText("<g><CNPJ> </CNPJ><CPF>123</CPF></g>");
    L.GroupWholeText();
    EXPECT_EQ(L.CNPJCPF(), u"123");
    L.SetText("<g><CNPJ>456</CNPJ><CPF>123</CPF></g>");
    L.GroupWholeText();
    EXPECT_EQ(L.CNPJCPF(), u"456");
}

struct TextoCase {
    const char* entrada;
    const char* esperado;  // UTF-8 of the expected text
};

// The order of replacement is visible in the results. "&amp;" is resolved before the named
// references, hexadecimal ones are read two digits at a time ("4142" is 41 and 42, "AB"), and what
// a hexadecimal reference yields is not read again. CDATA loses its markers but keeps its content,
// inner blanks and references included.
TEST(XmlScannerDecode, FieldText)
{
    const TextoCase cases[] = {
        {"A &amp; B", "A & B"},
        {"&amp;lt;", "<"},                    // "&amp;" first, then "&lt;"
        {"&lt;&gt;&quot;&#39;", "<>\"'"},
        {"&#45;", "&#45;"},                   // decimal references other than &#39; stay
        {"Caf&#xE9;", "Café"},
        {"&#x4142;", "AB"},                   // successive pairs of digits
        {"&#xZZ;", "ZZ"},                     // not hex: the digits themselves
        {"&#x26;#x41;", "&#x41;"},            // no second pass over a replacement
        {"<![CDATA[a &amp; b]]>", "a &amp; b"},
        {"x<![CDATA[ y ]]>z", "x y z"},
        {"  a  ", "a"},
        {"&#x", "&#x"},
    };
    for (const TextoCase& c : cases) {
        QByteArray out = xmlscan::DecodeFieldText(c.entrada);
        // The decoded bytes are Latin-1, so "é" is the single byte E9 there and two bytes in the
        // expected UTF-8; both sides are compared as QString.
        EXPECT_EQ(QString::fromLatin1(out), QString::fromUtf8(c.esperado)) << c.entrada;
    }
}

struct NumeroCase {
    const char* texto;
    std::int64_t raw;  // ten-thousandths
};

// The last separator is the decimal one and earlier ones are dropped, so "1.2.3" is 12.3, raw
// 123000. Text that is no number, has a blank inside or exceeds the range gives zero. The fifth
// decimal place rounds: 0.12346 gives 1235 and 0.12344 gives 1234.
TEST(XmlScannerNumber, DecimalFieldsAcceptDotAndComma)
{
    const NumeroCase cases[] = {
        {"10.5", 105000},      {"10,5", 105000},      {"1.234,56", 12345600},
        {"1,234.56", 12345600}, {"1234.56", 12345600}, {" 7 ", 70000},
        {"-0.25", -2500},      {"1.2.3", 123000},     {"abc", 0},
        {"", 0},               {"1,", 10000},         {",5", 5000},
        {"1e3", 10000000},     {"0.12344", 1234},     {"0.12346", 1235},
        {"1 000", 0},          {"1e999", 0},          {"nan", 0},
        {"99999999999999999999", 0},                  {"+2", 20000},
    };
    for (const NumeroCase& c : cases)
        EXPECT_EQ(xmlscan::ParseDecimal(c.texto).Raw(), c.raw) << c.texto;
    // ParseNumber tells "no number" apart from zero, which ParseDecimal does not.
    EXPECT_FALSE(xmlscan::ParseNumber("x").has_value());
    EXPECT_DOUBLE_EQ(*xmlscan::ParseNumber("4.00"), 4.0);
    EXPECT_DOUBLE_EQ(*xmlscan::ParseNumber("6,4900000000"), 6.49);
}

// Plain amounts are read without going through a double; the result must be
// the double reading rounded to four places, for every shape near the edges
// of that shortcut (15 digits, four places, signs, a lone separator).
TEST(XmlScannerNumber, PlainAmountsEqualTheDoubleReading)
{
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 rng(20261216);
    // The nine stands four times among the 18 characters, which makes long runs of nines and their
    // carries more frequent.
    const char alphabet[] = "0123456789999.,-+ ";
    // The reference result: scale by 10000 and round to an integer. The negated comparison also
    // turns away NaN, and 9.2e18 lies just below the largest 64-bit integer, so llrint gets only
    // values it can return.
    auto viaDouble = [](const QByteArray& t) -> std::int64_t {
        const std::optional<double> v = xmlscan::ParseNumber(t);
        if (!v || !(std::fabs(*v * 1e4) < 9.2e18)) return 0;
        return std::llrint(*v * 1e4);
    };
    for (int n = 0; n < 200000; ++n) {
        QByteArray t;
        // Lengths of 1 to 19 fall on both sides of the 15-digit limit.
        const int len = 1 + int(rng() % 19);
        // sizeof counts the closing zero byte of the literal, which must not be drawn.
        for (int k = 0; k < len; ++k) t += alphabet[rng() % (sizeof alphabet - 1)];
        ASSERT_EQ(xmlscan::ParseDecimal(t).Raw(), viaDouble(t)) << t.constData();
    }
    for (const char* t : {"999999999999999", "99999999999.9999", "-99999999999.9999", "123456789012345.6",
                          "0.0001", "-0", "5.", ".5", "-.5", "+.0001", "00000000000000000001",
                          "5555555555555555555555555555555555555555555555555555555555555555"})
        EXPECT_EQ(xmlscan::ParseDecimal(t).Raw(), viaDouble(t)) << t;
}

// The digits left after the others are dropped form the number; none at all, or a number above
// 2147483647, gives 0.
TEST(XmlScannerNumber, IntegerFieldsKeepOnlyDigits)
{
    const struct {
        const char* texto;
        int valor;
    } cases[] = {{"-3", 3}, {"1.500", 1500}, {"00012", 12}, {"", 0},
                 {"abc", 0}, {"2147483647", 2147483647}, {"2147483648", 0}};
    for (const auto& c : cases) EXPECT_EQ(xmlscan::ParseIntDigits(c.texto), c.valor) << c.texto;
}

struct DataCase {
    const char* texto;
    const char* esperado;  // "yyyy-MM-dd HH:mm:ss", "" for an empty date, "!" for an error
};

// Runs one table against any of the three date parsers, which share a signature. Each row expects
// an error, the empty date or an exact moment to the second.
void CheckDates(TDateTime (*parse)(QByteArrayView), std::initializer_list<DataCase> cases)
{
    for (const DataCase& c : cases) {
        if (std::string(c.esperado) == "!") {
            EXPECT_THROW(parse(c.texto), VerixaError) << c.texto;
            continue;
        }
        TDateTime v = parse(c.texto);
        // The empty date is the value 0.0, which is tested directly because it would otherwise
        // print as a real day.
        if (*c.esperado == 0) {
            EXPECT_EQ(v.Value, 0.0) << c.texto;
            continue;
        }
        EXPECT_EQ(ToQDateTime(v).toString(u"yyyy-MM-dd HH:mm:ss"), QString::fromUtf8(c.esperado))
            << c.texto;
    }
}

// The offset is cut off and not applied: 10:05:00-03:00 stays 10:05. Seconds that are missing or
// not digits count as zero, but digits out of range, as in :61, are an error, and so is a day
// without a time.
TEST(XmlScannerDate, DateTimeForms)
{
    CheckDates(&xmlscan::ParseDateTime, {
        {"2023-07-17T10:05:00-03:00", "2023-07-17 10:05:00"},
        {"2023-07-17T10:05", "2023-07-17 10:05:00"},
        {"2023-07-17T10:05:xx", "2023-07-17 10:05:00"},
        {"17/07/2023 10:05:00", "2023-07-17 10:05:00"},
        {"17/07/2023T10:05:09", "2023-07-17 10:05:09"},
        {"17/07/202310:05:09", "2023-07-17 10:05:09"},
        {"", ""},
        {"2023-07-17", "!"},
        {"2023-13-01T00:00:00", "!"},
        {"2023-02-29T00:00:00", "!"},
        {"2024-02-29T23:59:59", "2024-02-29 23:59:59"},
        {"2023-07-17T24:00:00", "!"},
        {"2023-07-17T10:05:61", "!"},
        {"abc", "!"},
        {"17/07/2023", "!"},
    });
}

TEST(XmlScannerDate, DateAndTimeForms)
{
    CheckDates(&xmlscan::ParseDate, {
        {"2023-07-17", "2023-07-17 00:00:00"},
        {"2023-07-17T10:00:00", "2023-07-17 00:00:00"},  // cut after the day
        {"", ""},
        {"17/07/2023", "!"},
        {"2023-02-30", "!"},
        {"2023-7-17", "!"},
        {"0000-01-01", "!"},
    });
    // A time alone falls on day zero of TDateTime, 1899-12-30. Seconds are required here, unlike
    // in ParseDateTime.
    CheckDates(&xmlscan::ParseTime, {
        {"08:30:15", "1899-12-30 08:30:15"},
        {"", ""},
        {"25:00:00", "!"},
        {"08:30", "!"},
    });
}

// Without a tag the first such attribute in the group is taken, 9.99 from nfeProc; naming infNFe
// skips to 4.00. The name may come with its '=', blanks around '=' are allowed, and the value is
// trimmed and decoded.
TEST(XmlScannerAttribute, QuotesTagAndForms)
{
    const struct {
        const char* grupo;
        const char* atributo;
        const char* tag;
        const char* esperado;
    } cases[] = {
        {"<infNFe Id=\"NFe1\" versao=\"4.00\">", "Id", "", "NFe1"},
        {"<infNFe Id='NFe1' versao='4.00'>", "versao", "", "4.00"},
        {"<nfeProc versao=\"9.99\"><infNFe versao=\"4.00\">", "versao", "infNFe", "4.00"},
        {"<nfeProc versao=\"9.99\"><infNFe versao=\"4.00\">", "versao", "", "9.99"},
        {"<obsCont xCampo = 'a b'>", "xCampo", "", "a b"},
        {"<obsCont xCampo=' x '>", "xCampo=", "", "x"},
        {"<obsCont xCampo='a&amp;b'>", "xCampo", "", "a&b"},
        {"<obsCont xcampo='a'>", "xCampo", "", ""},       // attributes match case-sensitively
        {"<obsCont xCampo=a>", "xCampo", "", ""},         // no quote
        {"<obsCont xCampo='a>", "xCampo", "", ""},        // no closing quote
        {"<Reference URI=\"#NFe1\">", "URI", "Reference", "#NFe1"},
    };
    for (const auto& c : cases) {
        TXmlScanner L;
        L.SetText(c.grupo);
        L.GroupWholeText();
        EXPECT_EQ(L.Attribute(c.atributo, c.tag), QString::fromUtf8(c.esperado))
            << c.grupo;
    }
}

// Only the first 50 characters count. In the standalone row "UTF-8" takes characters 48 to 52 and
// is therefore missed. The row with both words in the element's text is short enough, yet is no
// declaration.
TEST(XmlScannerUtil, Utf8Declaration)
{
    const struct {
        const char* texto;
        bool utf8;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
        {"<?xml version='1.0' ENCODING='utf-8'?>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", false},
        {"<?xml version=\"1.0\"?><a>utf-8 encoding</a>", false},
        {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>", false},  // past 50 characters
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
    };
    for (const auto& c : cases) EXPECT_EQ(xmlscan::IsUtf8Declared(c.texto), c.utf8) << c.texto;
}

}  // namespace

// The block searches must find what a plain search finds: every needle
// length, every position relative to the blocks and to the text's end.
TEST(XmlScannerUtil, SearchesEqualThePlainSearch)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 79, so empty texts and texts shorter than the needle occur too.
        std::string hay(std::size_t(rng() % 80), 'a');
        // With only three letters, partial and overlapping matches are frequent.
        for (char& c : hay) c = "ab<"[rng() % 3];
        std::string needle(std::size_t(1 + rng() % 5), 'a');
        for (char& c : needle) c = "ab<"[rng() % 3];
        // The start may lie one past the end of the text, where nothing can be found.
        const qsizetype from = qsizetype(rng() % (hay.size() + 2));
        const std::size_t want = from <= qsizetype(hay.size()) ? hay.find(needle, std::size_t(from)) : std::string::npos;
        const QByteArrayView h(hay.data(), qsizetype(hay.size()));
        ASSERT_EQ(bytesearch::IndexOf(h, QByteArrayView(needle.data(), qsizetype(needle.size())), from),
                  want == std::string::npos ? -1 : qsizetype(want))
            << hay << " / " << needle << " from " << from;
        // Clamped to the length, because the pointer passed to NextTagStart below must not go
        // beyond the end of the text.
        const std::size_t lt = hay.find('<', std::size_t(std::min<qsizetype>(from, qsizetype(hay.size()))));
        const char* hit = xmlscan::NextTagStart(hay.data() + std::min<qsizetype>(from, qsizetype(hay.size())),
                                               hay.data() + hay.size());
        ASSERT_EQ(hit ? qsizetype(hit - hay.data()) : -1, lt == std::string::npos ? -1 : qsizetype(lt)) << hay;
    }
}
