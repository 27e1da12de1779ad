/*
 * Tests the tables that pair enumeration members with the code texts of an NF-e, in both
 * directions. A generic check walks the reading and printing tables of one enumeration, works out
 * the expected results by plain linear search and compares them with TextToMember and
 * MemberToText. Literal cases then pin particular codes and members, which the generic check
 * cannot do because it takes its expectations from the tables themselves. The last tests fix
 * ordinals, table sizes and the names and numbers given for document models and versions. The
 * tests share no state, so their order does not matter.
 */
#include "nfe/conversao.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks one enumeration's tables against the conversion rules:
// - every code (as written, lower- and upper-cased) gives the member of the
//   first pair with that code, with ok = true;
// - a text that is no code gives the first pair's member with ok = false;
// - every member prints as the code of the last pair naming it;
// - the members 0 .. n-1 are all named by the output table, so no member
//   silently prints as an empty text, and printing then reading a member
//   gives a member that prints the same.
template <typename E>
void CheckTables(const char* name)
{
    SCOPED_TRACE(name);
    const auto& in = CodesFor(E{});
    // The two tables may differ: for ICMS the reading table holds "90part", while the printing
    // table gives "90" for the same member.
    const auto& out = TextCodesFor(E{});

    for (const auto& pair : in) {
        QString code = QString::fromLatin1(pair.text.data(), qsizetype(pair.text.size()));
        E expected{};
        // Searching from the top and stopping at the first hit settles which member wins if two
        // pairs share a code.
        for (const auto& p : in)
            if (QString::fromLatin1(p.text.data(), qsizetype(p.text.size())).compare(code, Qt::CaseInsensitive) == 0) {
                expected = p.member;
                break;
            }
        for (const QString& text : {code, code.toLower(), code.toUpper()}) {
            // Starts false here and true before the fallback check below, so in both places the
            // expected value can only have been written by the call.
            bool ok = false;
            EXPECT_EQ(TextToMember<E>(text, &ok), expected) << qPrintable(text);
            EXPECT_TRUE(ok) << qPrintable(text);
        }
    }

    bool ok = true;
    // "?x" must not be a code in a table checked here, and in[0] needs the table to hold at least
    // one pair.
    EXPECT_EQ(TextToMember<E>(u"?x", &ok), in[0].member);
    EXPECT_FALSE(ok);

    std::set<int> named;
    for (const auto& pair : out) {
        // Unlike the search above there is no break, so later pairs overwrite earlier ones. This
        // matters for a member with several codes: crtRegimeNormal is read from both "" and "3"
        // but prints as "3".
        std::string_view last;
        for (const auto& p : out)
            if (p.member == pair.member) last = p.text;
        EXPECT_EQ(MemberToText(pair.member).toStdString(), std::string(last));
        // 255 is the value of the "NaoInformado" members, such as bcNaoInformado. It lies outside
        // the run of ordinals, so counting it would break the gap check below.
        if (int(pair.member) != 255) named.insert(int(pair.member));
    }
    // Has to be fatal, because begin() and rbegin() of an empty set must not be dereferenced.
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(*named.begin(), 0);
    // The set is sorted and free of duplicates, so starting at 0 and ending at size - 1 leaves no
    // room for a gap. With {0, 1, 3} the last ordinal is 3 but size - 1 is 2, and the check fails.
    EXPECT_EQ(*named.rbegin(), int(named.size()) - 1) << "members without a code";
    for (int ordinal : named) {
        QString text = MemberToText(E(ordinal));
        // Compares texts and not members, because two members can share a printed code: cstPart90
        // and cstICMSOutraUF both print "90", so reading that text back cannot return both.
        EXPECT_EQ(MemberToText(TextToMember<E>(text)), text) << ordinal;
    }
}

// #E turns the enumeration's name into the trace text, which tells apart failures that all come
// from the same lines of the template.
#define CHECK_TABLES(E) CheckTables<E>(#E)

template <typename E>
std::pair<int, bool> Convert(QStringView text)
{
    bool ok = false;
    // Stored as int so that cases from different enumerations fit in one array. This relies on the
    // enumerations converting to int implicitly.
    int member = TextToMember<E>(text, &ok);
    return {member, ok};
}

}

TEST(Conversao, EveryTableFollowsTheConversionRules)
{
    // An enumeration is checked only if it is listed here, so a new one needs its own line.
    CHECK_TABLES(TIndicadorPagamento);
    CHECK_TABLES(TTipoNFe);
    CHECK_TABLES(TDestinoOperacao);
    CHECK_TABLES(TTipoImpressao);
    CHECK_TABLES(TTipoEmissao);
    CHECK_TABLES(TTipoAmbiente);
    CHECK_TABLES(TFinalidadeNFe);
    CHECK_TABLES(TConsumidorFinal);
    CHECK_TABLES(TPresencaComprador);
    CHECK_TABLES(TindIntermed);
    CHECK_TABLES(TProcessoEmissao);
    CHECK_TABLES(TECFModRef);
    CHECK_TABLES(TCRT);
    CHECK_TABLES(TindIEDest);
    CHECK_TABLES(TIndEscala);
    CHECK_TABLES(TIndicadorTotal);
    CHECK_TABLES(TTipoViaTransp);
    CHECK_TABLES(TTipoIntermedio);
    CHECK_TABLES(TTipoOperacao);
    CHECK_TABLES(TCondicaoVeiculo);
    CHECK_TABLES(TTipoArma);
    CHECK_TABLES(TindImport);
    CHECK_TABLES(TOrigemMercadoria);
    CHECK_TABLES(TCSTIcms);
    CHECK_TABLES(TCSOSNIcms);
    CHECK_TABLES(TDeterminacaoBaseIcms);
    CHECK_TABLES(TDeterminacaoBaseIcmsST);
    CHECK_TABLES(TMotivoDesoneracaoICMS);
    CHECK_TABLES(TmotRedAdRem);
    CHECK_TABLES(TCstIpi);
    CHECK_TABLES(TCstPis);
    CHECK_TABLES(TIndSomaPISST);
    CHECK_TABLES(TCstCofins);
    CHECK_TABLES(TIndSomaCOFINSST);
    CHECK_TABLES(TISSQNcSitTrib);
    CHECK_TABLES(TindISS);
    CHECK_TABLES(TindIncentivo);
    CHECK_TABLES(TindISSRet);
    CHECK_TABLES(TRegTribISSQN);
    CHECK_TABLES(TModalidadeFrete);
    CHECK_TABLES(TFormaPagamento);
    CHECK_TABLES(TtpIntegra);
    CHECK_TABLES(TBandeiraCartao);
    CHECK_TABLES(TIndicadorProcesso);
    CHECK_TABLES(TtpAto);
    CHECK_TABLES(TModeloDF);
    CHECK_TABLES(TVersaoDF);
}

// Text to member: case, fallback to the first pair, empty texts, the members
// whose code order differs from their ordinal order.
TEST(Conversao, TextToMemberCases)
{
    // The flag is what tells a real empty code from a fallback: for ICMS both "" and the unknown
    // "5" give cstVazio, but only "" sets ok. IPI has no empty code, so "" falls back to ipi00
    // with ok = false. The fallback follows table order and not ordinals, since cstVazio has
    // ordinal 17. Texts are not trimmed, so " 00" is unknown although "00" without the blank would
    // be a different text.
    struct Case { const char* what; std::pair<int, bool> got; int expected; bool ok; } cases[] = {
        {"CST sn", Convert<TCSTIcms>(u"sn"), cstICMSSN, true},
        {"CST 5", Convert<TCSTIcms>(u"5"), cstVazio, false},
        {"CST 90part", Convert<TCSTIcms>(u"90PART"), cstPart90, true},
        {"CST 91", Convert<TCSTIcms>(u"91"), cstICMSOutraUF, true},
        {"CST empty", Convert<TCSTIcms>(u""), cstVazio, true},
        {"CRT empty", Convert<TCRT>(u""), crtRegimeNormal, true},
        {"CRT 3", Convert<TCRT>(u"3"), crtRegimeNormal, true},
        {"indTot 1", Convert<TIndicadorTotal>(u"1"), itSomaTotalNFe, true},
        {"indTot 0", Convert<TIndicadorTotal>(u"0"), itNaoSomaTotalNFe, true},
        {"tpEmis 0", Convert<TTipoEmissao>(u"0"), teNormal, false},
        {"modBCST empty", Convert<TDeterminacaoBaseIcmsST>(u""), 255, true},
        {"motDesICMS empty", Convert<TMotivoDesoneracaoICMS>(u""), 255, true},
        {"tBand empty", Convert<TBandeiraCartao>(u""), 255, true},
        {"tBand 27", Convert<TBandeiraCartao>(u"27"), bcTicket, true},
        {"cRegTrib 0", Convert<TRegTribISSQN>(u"0"), RTISSNenhum, true},
        {"tpOP 0", Convert<TTipoOperacao>(u"0"), toOutros, true},
        {"indIEDest empty", Convert<TindIEDest>(u""), inContribuinte, false},
        {"IPI empty", Convert<TCstIpi>(u""), ipi00, false},
        {"IPI 53", Convert<TCstIpi>(u"53"), ipi53, true},
        {"PIS 75", Convert<TCstPis>(u"75"), pis75, true},
        {"COFINS 99", Convert<TCstCofins>(u"99"), cof99, true},
        {"indPag empty", Convert<TIndicadorPagamento>(u""), ipNenhum, true},
        {"orig empty", Convert<TOrigemMercadoria>(u""), oeVazio, true},
        {"CST blank-padded", Convert<TCSTIcms>(u" 00"), cstVazio, false},
        {"ECF 2b", Convert<TECFModRef>(u"2b"), ECFModRef2B, true},
        {"cSitTrib i", Convert<TISSQNcSitTrib>(u"i"), ISSQNcSitTribISENTA, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.first, c.expected) << c.what;
        EXPECT_EQ(c.got.second, c.ok) << c.what;
    }
}

// Member to text: the last pair wins, the second ICMS table, 255.
TEST(Conversao, MemberToTextCases)
{
    // An empty result has two sources: a member whose code is the empty text, such as cstVazio,
    // and a value that no pair names, such as TTipoNFe(7). The overload taking a table searches
    // that table instead of the enumeration's printing table.
    struct Case { QString got; const char* expected; } cases[] = {
        {MemberToText(crtRegimeNormal), "3"},
        {MemberToText(itSomaTotalNFe), "1"},
        {MemberToText(cstPart90), "90"},
        {MemberToText(cstPart10), "10"},
        {MemberToText(cstRep41), "41"},
        {MemberToText(cstRep60), "60"},
        {MemberToText(cstICMSOutraUF), "90"},
        {MemberToText(cstVazio), ""},
        {MemberToText(cstICMSSN), "SN"},
        {MemberToText(dbisNaoInformado), ""},
        {MemberToText(mdiNaoInformado), ""},
        {MemberToText(bcNaoInformado), ""},
        {MemberToText(RTISSNenhum), "0"},
        {MemberToText(ipi55), "55"},
        {MemberToText(ipNenhum), ""},
        {MemberToText(fpOutro), "99"},
        {MemberToText(ve310), "3.10"},
        // The text-to-member table of ICMS still prints the suffixed texts.
        {MemberToText(TCSTIcmsCodes, cstPart90), "90part"},
        // A member that no pair names.
        {MemberToText(TTipoNFeCodes, TTipoNFe(7)), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.toStdString(), c.expected);
}

TEST(Conversao, OrdinalsFollowTheDeclaredMemberOrder)
{
    // Inserting or reordering members shifts these numbers even where the codes still convert
    // correctly, which the table checks would not notice.
    struct Case { int ordinal; int expected; } cases[] = {
        {cstVazio, 17}, {cstRep60, 20}, {cst61, 24},
        {crtRegimeNormal, 2}, {itNaoSomaTotalNFe, 1}, {RTISSNenhum, 6}, {toOutros, 3},
        {ipi01, 4}, {ipi55, 13}, {pis49, 9}, {pis99, 32}, {cof99, 32},
        {csosnVazio, 0}, {ECFModRefVazio, 0}, {ipNenhum, 3}, {oeVazio, 10}, {dbiNenhum, 4},
        {bcOutros, 27}, {mdiSolicitadoFisco, 13}, {dbisValordaOperacao, 6},
        {dbisNaoInformado, 255}, {mdiNaoInformado, 255}, {bcNaoInformado, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ordinal, c.expected);
    // One byte of storage still has room for the value 255.
    static_assert(sizeof(TCSTIcms) == 1 && sizeof(TBandeiraCartao) == 1);
    // 33 pairs agree with the ordinals 0 to 32, pis99 and cof99 being 32.
    EXPECT_EQ(std::size(TCstPisCodes), 33u);
    EXPECT_EQ(std::size(TCstCofinsCodes), 33u);
}

TEST(Conversao, DocumentModelAndVersionNames)
{
    EXPECT_EQ(ModeloDFNome(moNFe), "NFe");
    EXPECT_EQ(ModeloDFNome(moNFCe), "NFCe");
    EXPECT_EQ(MemberToText(moNFCe), "65");
    // The number drops the trailing zero that the code keeps: ve310 prints as "3.10" but counts as
    // 3.1.
    EXPECT_DOUBLE_EQ(VersaoDFNumero(ve310), 3.1);
    EXPECT_DOUBLE_EQ(VersaoDFNumero(ve400), 4.0);
}
