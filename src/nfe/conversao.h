/*
 * Translates between the short code texts of the invoice layout and one-byte enumerations. A text
 * goes through the short TextToMember, whose CodesFor overload picks the table by type; the table
 * version then scans the pairs with SameCode. A member goes back through TextCodesFor and a scan
 * that keeps the last hit. Reading stops at the first matching pair and printing at the last, so
 * pair order is part of each table's meaning. The tables are compile-time constants and the
 * functions keep no state, so conversions need no set-up, can come in any order and may run on
 * several threads at once.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Enumerated fiscal codes of the invoice document and their conversion tables.
//
// Each enumeration is one byte; its members take the ordinals 0, 1, 2 ... in
// declaration order. TDeterminacaoBaseIcmsST, TMotivoDesoneracaoICMS and
// TBandeiraCartao also use the ordinal 255, "not informed", which is what an
// absent code gives and which prints as an empty text.
//
// Each enumeration has one table of (code text, member) pairs that serves both
// directions; TCSTIcms has a second table for member to text.
//   TextToMember: case-insensitive (ASCII letters) exact match against each
//     code in table order; no match gives the first pair's member and ok=false.
//   MemberToText: the code of the last pair naming the member; "" when none.

enum TIndicadorPagamento : std::uint8_t { ipVista, ipPrazo, ipOutras, ipNenhum };
// These enumerations are unscoped, so their members share the global namespace. A new member's
// name must differ from those of the other enumerations too, not just its own: the prefix ii
// already starts members of TindIntermed, TindImport, TindISS and TindIncentivo.
enum TTipoNFe : std::uint8_t { tnEntrada, tnSaida };
enum TDestinoOperacao : std::uint8_t { doInterna, doInterestadual, doExterior };
enum TTipoImpressao : std::uint8_t {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica
};
enum TTipoEmissao : std::uint8_t {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine
};
enum TTipoAmbiente : std::uint8_t { taProducao, taHomologacao };
enum TFinalidadeNFe : std::uint8_t { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
enum TConsumidorFinal : std::uint8_t { cfNao, cfConsumidorFinal };
// An ordinal is not the code. The two agree here from 0 to 5, but pcOutros has ordinal 6 and code
// "9", so a member has to go through its table rather than be cast to or from a number.
enum TPresencaComprador : std::uint8_t {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros
};
enum TindIntermed : std::uint8_t {
    iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador
};
enum TProcessoEmissao : std::uint8_t {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
enum TECFModRef : std::uint8_t { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
enum TCRT : std::uint8_t { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
enum TindIEDest : std::uint8_t { inContribuinte, inIsento, inNaoContribuinte };
enum TIndEscala : std::uint8_t { ieRelevante, ieNaoRelevante, ieNenhum };
// Ordinals run opposite to the codes: itSomaTotalNFe is 0 with code "1", itNaoSomaTotalNFe is 1
// with code "0". Testing the member as a boolean therefore gives the reverse of its code; compare
// with the member by name.
enum TIndicadorTotal : std::uint8_t { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TTipoViaTransp : std::uint8_t {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria,
    tvConduto, tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
enum TTipoIntermedio : std::uint8_t { tiContaPropria, tiContaOrdem, tiEncomenda };
enum TTipoOperacao : std::uint8_t {
    toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros
};
enum TCondicaoVeiculo : std::uint8_t { cvAcabado, cvInacabado, cvSemiAcabado };
enum TTipoArma : std::uint8_t { taUsoPermitido, taUsoRestrito };
enum TindImport : std::uint8_t { iiNacional, iiImportado };
enum TOrigemMercadoria : std::uint8_t {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo, oeVazio
};
// A value-initialized TCSTIcms is cst00, a real code, while an empty or unknown text reads as
// cstVazio, whose ordinal is 17. The last four members follow the special ones, so ordinals do not
// rise with the codes.
enum TCSTIcms : std::uint8_t {
    cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81,
    cst90, cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60,
    cst02, cst15, cst53, cst61
};
// Unlike TCSTIcms, the empty member comes first here, so a value-initialized variable and an
// unreadable text both give csosnVazio.
enum TCSOSNIcms : std::uint8_t {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300,
    csosn400, csosn500, csosn900
};
enum TDeterminacaoBaseIcms : std::uint8_t {
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum
};
// The value 255 lies far outside the run 0 to 6, so an array indexed by ordinal or a loop over the
// members must treat dbisNaoInformado separately. A value-initialized variable is
// dbisPrecoTabelado, not the uninformed member.
enum TDeterminacaoBaseIcmsST : std::uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
    dbisMargemValorAgregado, dbisPauta, dbisValordaOperacao,
    dbisNaoInformado = 255
};
enum TMotivoDesoneracaoICMS : std::uint8_t {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
    mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos,
    mdiOutros, mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento,
    mdiOlimpiadaRio2016, mdiSolicitadoFisco,
    mdiNaoInformado = 255
};
enum TmotRedAdRem : std::uint8_t { motTranspColetivo, motOutros };
// Declaration order is not numeric order: ipi99 has ordinal 3 and ipi01 has ordinal 4. Range tests
// such as "less than ipi50" would not follow the codes.
enum TCstIpi : std::uint8_t {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53,
    ipi54, ipi55
};
// Ordinals close the gaps between the code groups: pis09 is 8, pis49 is 9, pis56 is 16 and pis60
// is 17.
enum TCstPis : std::uint8_t {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
    pis49, pis50, pis51, pis52, pis53, pis54, pis55, pis56,
    pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
    pis70, pis71, pis72, pis73, pis74, pis75, pis98, pis99
};
enum TIndSomaPISST : std::uint8_t { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
// Runs parallel to TCstPis, with the same codes in the same order, so equal ordinals mean equal
// code texts. A member added to one and not the other ends that match.
enum TCstCofins : std::uint8_t {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
    cof49, cof50, cof51, cof52, cof53, cof54, cof55, cof56,
    cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
    cof70, cof71, cof72, cof73, cof74, cof75, cof98, cof99
};
enum TIndSomaCOFINSST : std::uint8_t { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
enum TISSQNcSitTrib : std::uint8_t {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
enum TindISS : std::uint8_t {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade,
    iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm
};
// The "yes" member is ordinal 0 here and in TindISSRet, so used as a boolean iiSim is false and
// iiNao is true. Compare by name.
enum TindIncentivo : std::uint8_t { iiSim, iiNao };
enum TindISSRet : std::uint8_t { iirSim, iirNao };
enum TRegTribISSQN : std::uint8_t {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais,
    RTISSCooperativa, RTISSMEI, RTISSMEEPP, RTISSNenhum
};
enum TModalidadeFrete : std::uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete
};
// Codes jump from "05" to "10" while ordinals run on: fpCreditoLoja is 4 and fpValeAlimentacao is
// 5.
enum TFormaPagamento : std::uint8_t {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil,
    fpBoletoBancario, fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario,
    fpProgramaFidelidade, fpSemPagamento, fpRegimeEspecial, fpOutro
};
enum TtpIntegra : std::uint8_t { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
// For codes "01" to "27" the ordinal is the code less one; bcOutros breaks the run with ordinal 27
// and code "99".
enum TBandeiraCartao : std::uint8_t {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard,
    bcAura, bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard,
    bcGreenCard, bcHiper, bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo,
    bcValeCard, bcVerocheque, bcVR, bcTicket, bcOutros,
    bcNaoInformado = 255
};
enum TIndicadorProcesso : std::uint8_t {
    ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros
};
enum TtpAto : std::uint8_t { taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica };
enum TModeloDF : std::uint8_t { moNFe, moNFCe };
enum TVersaoDF : std::uint8_t { ve200, ve300, ve310, ve400 };

// An aggregate, so that the tables can be written as plain brace lists and built at compile time.
template <typename E>
struct CodePair {
    // A view, not a copy: it points into a string literal, which lives as long as the program.
    // Text from a temporary string must not be put here. Plain ASCII is required because SameCode
    // compares byte by byte with UTF-16 units.
    std::string_view text;  // ASCII
    E member;
};

// ---- tables, pairs in table order -------------------------------------------

inline constexpr CodePair<TIndicadorPagamento> TIndicadorPagamentoCodes[] = {
    {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum}};
// There is no pair for an empty text, so an absent code gives tnEntrada with ok=false, the same
// answer as an unknown one. A caller that must tell a real "0" from either has to look at ok.
inline constexpr CodePair<TTipoNFe> TTipoNFeCodes[] = {{"0", tnEntrada}, {"1", tnSaida}};
inline constexpr CodePair<TDestinoOperacao> TDestinoOperacaoCodes[] = {
    {"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}};
inline constexpr CodePair<TTipoImpressao> TTipoImpressaoCodes[] = {
    {"0", tiSemGeracao}, {"1", tiRetrato}, {"2", tiPaisagem}, {"3", tiSimplificado},
    {"4", tiNFCe}, {"5", tiMsgEletronica}};
inline constexpr CodePair<TTipoEmissao> TTipoEmissaoCodes[] = {
    {"1", teNormal}, {"2", teContingencia}, {"3", teSCAN}, {"4", teDPEC}, {"5", teFSDA},
    {"6", teSVCAN}, {"7", teSVCRS}, {"8", teSVCSP}, {"9", teOffLine}};
// The fallback for an empty or unknown text is taProducao, the first pair; ok=false is the sole
// sign that the file did not say so.
inline constexpr CodePair<TTipoAmbiente> TTipoAmbienteCodes[] = {
    {"1", taProducao}, {"2", taHomologacao}};
inline constexpr CodePair<TFinalidadeNFe> TFinalidadeNFeCodes[] = {
    {"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao}};
inline constexpr CodePair<TConsumidorFinal> TConsumidorFinalCodes[] = {
    {"0", cfNao}, {"1", cfConsumidorFinal}};
inline constexpr CodePair<TPresencaComprador> TPresencaCompradorCodes[] = {
    {"0", pcNao}, {"1", pcPresencial}, {"2", pcInternet}, {"3", pcTeleatendimento},
    {"4", pcEntregaDomicilio}, {"5", pcPresencialForaEstabelecimento}, {"9", pcOutros}};
// Absent and "0" are different answers: "" gives iiSemOperacao and "0" gives
// iiOperacaoSemIntermediador, both with ok=true. An unknown text such as "5" also gives
// iiSemOperacao, but with ok=false.
inline constexpr CodePair<TindIntermed> TindIntermedCodes[] = {
    {"", iiSemOperacao}, {"0", iiOperacaoSemIntermediador}, {"1", iiOperacaoComIntermediador}};
inline constexpr CodePair<TProcessoEmissao> TProcessoEmissaoCodes[] = {
    {"0", peAplicativoContribuinte}, {"1", peAvulsaFisco}, {"2", peAvulsaContribuinte},
    {"3", peContribuinteAplicativoFisco}};
inline constexpr CodePair<TECFModRef> TECFModRefCodes[] = {
    {"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D}};
// crtRegimeNormal stands twice on purpose of the two scan directions: the leading "" makes it the
// result for absent and unknown texts, and the closing "3" makes it print as "3". If "3" were
// moved before "", the member would print as an empty text.
inline constexpr CodePair<TCRT> TCRTCodes[] = {
    {"", crtRegimeNormal}, {"1", crtSimplesNacional}, {"2", crtSimplesExcessoReceita},
    {"3", crtRegimeNormal}};
inline constexpr CodePair<TindIEDest> TindIEDestCodes[] = {
    {"1", inContribuinte}, {"2", inIsento}, {"9", inNaoContribuinte}};
// Empty and unknown part ways here: "" matches the last pair and gives ieNenhum with ok=true,
// while "X" matches nothing and gives ieRelevante with ok=false.
inline constexpr CodePair<TIndEscala> TIndEscalaCodes[] = {
    {"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}};
// Pairs are in code order, not member order, which makes itNaoSomaTotalNFe the fallback although
// itSomaTotalNFe is the member with ordinal 0. Swapping the pairs would change what an absent code
// means.
inline constexpr CodePair<TIndicadorTotal> TIndicadorTotalCodes[] = {
    {"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}};
// These codes carry no leading zero. "07" does not match "7" and falls back to tvMaritima with
// ok=false.
inline constexpr CodePair<TTipoViaTransp> TTipoViaTranspCodes[] = {
    {"1", tvMaritima}, {"2", tvFluvial}, {"3", tvLacustre}, {"4", tvAerea}, {"5", tvPostal},
    {"6", tvFerroviaria}, {"7", tvRodoviaria}, {"8", tvConduto}, {"9", tvMeiosProprios},
    {"10", tvEntradaSaidaFicta}, {"11", tvCourier}, {"12", tvEmMaos}, {"13", tvPorReboque}};
inline constexpr CodePair<TTipoIntermedio> TTipoIntermedioCodes[] = {
    {"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}};
// toOutros has the lowest code but stands last, so that an unmatched text falls back to
// toVendaConcessionaria, not to toOutros.
inline constexpr CodePair<TTipoOperacao> TTipoOperacaoCodes[] = {
    {"1", toVendaConcessionaria}, {"2", toFaturamentoDireto}, {"3", toVendaDireta},
    {"0", toOutros}};
inline constexpr CodePair<TCondicaoVeiculo> TCondicaoVeiculoCodes[] = {
    {"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}};
inline constexpr CodePair<TTipoArma> TTipoArmaCodes[] = {
    {"0", taUsoPermitido}, {"1", taUsoRestrito}};
inline constexpr CodePair<TindImport> TindImportCodes[] = {{"0", iiNacional}, {"1", iiImportado}};
// An empty text gives oeVazio through the last pair; an unknown one gives oeNacional with
// ok=false.
inline constexpr CodePair<TOrigemMercadoria> TOrigemMercadoriaCodes[] = {
    {"0", oeNacional}, {"1", oeEstrangeiraImportacaoDireta},
    {"2", oeEstrangeiraAdquiridaBrasil}, {"3", oeNacionalConteudoImportacaoSuperior40},
    {"4", oeNacionalProcessosBasicos}, {"5", oeNacionalConteudoImportacaoInferiorIgual40},
    {"6", oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", oeEstrangeiraAdquiridaBrasilSemSimilar},
    {"8", oeNacionalConteudoImportacaoSuperior70}, {"9", oeReservadoParaUsoFuturo},
    {"", oeVazio}};
// Text to member. "91" and the four suffixed texts are not layout codes: the
// partition and repasse members arise from the reader's sub-group adjustment.
inline constexpr CodePair<TCSTIcms> TCSTIcmsCodes[] = {
    {"", cstVazio}, {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30},
    {"40", cst40}, {"41", cst41}, {"45", cst45}, {"50", cst50}, {"51", cst51},
    {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81}, {"90", cst90},
    {"91", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10part", cstPart10},
    {"90part", cstPart90}, {"41rep", cstRep41}, {"60rep", cstRep60}, {"02", cst02},
    {"15", cst15}, {"53", cst53}, {"61", cst61}};
// Member to text: partition and repasse members print as their plain codes.
inline constexpr CodePair<TCSTIcms> TCSTIcmsTextCodes[] = {
    {"", cstVazio}, {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30},
    {"40", cst40}, {"41", cst41}, {"45", cst45}, {"50", cst50}, {"51", cst51},
    {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81}, {"90", cst90},
    {"90", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10", cstPart10}, {"90", cstPart90},
    {"41", cstRep41}, {"60", cstRep60}, {"02", cst02}, {"15", cst15}, {"53", cst53},
    {"61", cst61}};
inline constexpr CodePair<TCSOSNIcms> TCSOSNIcmsCodes[] = {
    {"", csosnVazio}, {"101", csosn101}, {"102", csosn102}, {"103", csosn103},
    {"201", csosn201}, {"202", csosn202}, {"203", csosn203}, {"300", csosn300},
    {"400", csosn400}, {"500", csosn500}, {"900", csosn900}};
inline constexpr CodePair<TDeterminacaoBaseIcms> TDeterminacaoBaseIcmsCodes[] = {
    {"0", dbiMargemValorAgregado}, {"1", dbiPauta}, {"2", dbiPrecoTabelado},
    {"3", dbiValorOperacao}, {"", dbiNenhum}};
// The "" pair is what maps an absent code to dbisNaoInformado. Without it an empty text would fall
// back to dbisPrecoTabelado and look like code "0" to a caller that ignores ok.
inline constexpr CodePair<TDeterminacaoBaseIcmsST> TDeterminacaoBaseIcmsSTCodes[] = {
    {"0", dbisPrecoTabelado}, {"1", dbisListaNegativa}, {"2", dbisListaPositiva},
    {"3", dbisListaNeutra}, {"4", dbisMargemValorAgregado}, {"5", dbisPauta},
    {"6", dbisValordaOperacao}, {"", dbisNaoInformado}};
// Codes have gaps after "12": "13" matches nothing and gives mdiTaxi with ok=false, not
// mdiNaoInformado, which answers the empty text alone.
inline constexpr CodePair<TMotivoDesoneracaoICMS> TMotivoDesoneracaoICMSCodes[] = {
    {"1", mdiTaxi}, {"2", mdiDeficienteFisico}, {"3", mdiProdutorAgropecuario},
    {"4", mdiFrotistaLocadora}, {"5", mdiDiplomaticoConsular},
    {"6", mdiAmazoniaLivreComercio}, {"7", mdiSuframa}, {"8", mdiVendaOrgaosPublicos},
    {"9", mdiOutros}, {"10", mdiDeficienteCondutor}, {"11", mdiDeficienteNaoCondutor},
    {"12", mdiOrgaoFomento}, {"16", mdiOlimpiadaRio2016}, {"90", mdiSolicitadoFisco},
    {"", mdiNaoInformado}};
inline constexpr CodePair<TmotRedAdRem> TmotRedAdRemCodes[] = {
    {"1", motTranspColetivo}, {"9", motOutros}};
inline constexpr CodePair<TCstIpi> TCstIpiCodes[] = {
    {"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01},
    {"02", ipi02}, {"03", ipi03}, {"04", ipi04}, {"05", ipi05}, {"51", ipi51},
    {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55}};
// With no "" pair, a missing code reads as pis01 with ok=false. The leading zero is part of the
// code, so "1" is not found either, though it falls back to the same member.
inline constexpr CodePair<TCstPis> TCstPisCodes[] = {
    {"01", pis01}, {"02", pis02}, {"03", pis03}, {"04", pis04}, {"05", pis05},
    {"06", pis06}, {"07", pis07}, {"08", pis08}, {"09", pis09}, {"49", pis49},
    {"50", pis50}, {"51", pis51}, {"52", pis52}, {"53", pis53}, {"54", pis54},
    {"55", pis55}, {"56", pis56}, {"60", pis60}, {"61", pis61}, {"62", pis62},
    {"63", pis63}, {"64", pis64}, {"65", pis65}, {"66", pis66}, {"67", pis67},
    {"70", pis70}, {"71", pis71}, {"72", pis72}, {"73", pis73}, {"74", pis74},
    {"75", pis75}, {"98", pis98}, {"99", pis99}};
inline constexpr CodePair<TIndSomaPISST> TIndSomaPISSTCodes[] = {
    {"", ispNenhum}, {"0", ispPISSTNaoCompoe}, {"1", ispPISSTCompoe}};
inline constexpr CodePair<TCstCofins> TCstCofinsCodes[] = {
    {"01", cof01}, {"02", cof02}, {"03", cof03}, {"04", cof04}, {"05", cof05},
    {"06", cof06}, {"07", cof07}, {"08", cof08}, {"09", cof09}, {"49", cof49},
    {"50", cof50}, {"51", cof51}, {"52", cof52}, {"53", cof53}, {"54", cof54},
    {"55", cof55}, {"56", cof56}, {"60", cof60}, {"61", cof61}, {"62", cof62},
    {"63", cof63}, {"64", cof64}, {"65", cof65}, {"66", cof66}, {"67", cof67},
    {"70", cof70}, {"71", cof71}, {"72", cof72}, {"73", cof73}, {"74", cof74},
    {"75", cof75}, {"98", cof98}, {"99", cof99}};
inline constexpr CodePair<TIndSomaCOFINSST> TIndSomaCOFINSSTCodes[] = {
    {"", iscNenhum}, {"0", iscCOFINSSTNaoCompoe}, {"1", iscCOFINSSTCompoe}};
inline constexpr CodePair<TISSQNcSitTrib> TISSQNcSitTribCodes[] = {
    {"", ISSQNcSitTribVazio}, {"N", ISSQNcSitTribNORMAL}, {"R", ISSQNcSitTribRETIDA},
    {"S", ISSQNcSitTribSUBSTITUTA}, {"I", ISSQNcSitTribISENTA}};
inline constexpr CodePair<TindISS> TindISSCodes[] = {
    {"1", iiExigivel}, {"2", iiNaoIncidencia}, {"3", iiIsencao}, {"4", iiExportacao},
    {"5", iiImunidade}, {"6", iiExigSuspDecisaoJudicial}, {"7", iiExigSuspProcessoAdm}};
inline constexpr CodePair<TindIncentivo> TindIncentivoCodes[] = {{"1", iiSim}, {"2", iiNao}};
// Never read from a file; the layout's codes (1 yes, 2 no) for display.
inline constexpr CodePair<TindISSRet> TindISSRetCodes[] = {{"1", iirSim}, {"2", iirNao}};
// RTISSNenhum is declared last but listed first, so code "0", an empty text and an unknown text
// all give it; ok is true just for "0".
inline constexpr CodePair<TRegTribISSQN> TRegTribISSQNCodes[] = {
    {"0", RTISSNenhum}, {"1", RTISSMicroempresaMunicipal}, {"2", RTISSEstimativa},
    {"3", RTISSSociedadeProfissionais}, {"4", RTISSCooperativa}, {"5", RTISSMEI},
    {"6", RTISSMEEPP}};
inline constexpr CodePair<TModalidadeFrete> TModalidadeFreteCodes[] = {
    {"0", mfContaEmitente}, {"1", mfContaDestinatario}, {"2", mfContaTerceiros},
    {"3", mfProprioRemetente}, {"4", mfProprioDestinatario}, {"9", mfSemFrete}};
// Codes are matched as two-character texts. "3" is not "03": it falls back to fpDinheiro with
// ok=false instead of giving fpCartaoCredito.
inline constexpr CodePair<TFormaPagamento> TFormaPagamentoCodes[] = {
    {"01", fpDinheiro}, {"02", fpCheque}, {"03", fpCartaoCredito}, {"04", fpCartaoDebito},
    {"05", fpCreditoLoja}, {"10", fpValeAlimentacao}, {"11", fpValeRefeicao},
    {"12", fpValePresente}, {"13", fpValeCombustivel}, {"14", fpDuplicataMercantil},
    {"15", fpBoletoBancario}, {"16", fpDepositoBancario}, {"17", fpPagamentoInstantaneo},
    {"18", fpTransfBancario}, {"19", fpProgramaFidelidade}, {"90", fpSemPagamento},
    {"98", fpRegimeEspecial}, {"99", fpOutro}};
inline constexpr CodePair<TtpIntegra> TtpIntegraCodes[] = {
    {"", tiNaoInformado}, {"1", tiPagIntegrado}, {"2", tiPagNaoIntegrado}};
inline constexpr CodePair<TBandeiraCartao> TBandeiraCartaoCodes[] = {
    {"01", bcVisa}, {"02", bcMasterCard}, {"03", bcAmericanExpress}, {"04", bcSorocred},
    {"05", bcDinersClub}, {"06", bcElo}, {"07", bcHipercard}, {"08", bcAura},
    {"09", bcCabal}, {"10", bcAlelo}, {"11", bcBanesCard}, {"12", bcCalCard},
    {"13", bcCredz}, {"14", bcDiscover}, {"15", bcGoodCard}, {"16", bcGreenCard},
    {"17", bcHiper}, {"18", bcJcB}, {"19", bcMais}, {"20", bcMaxVan}, {"21", bcPolicard},
    {"22", bcRedeCompras}, {"23", bcSodexo}, {"24", bcValeCard}, {"25", bcVerocheque},
    {"26", bcVR}, {"27", bcTicket}, {"99", bcOutros}, {"", bcNaoInformado}};
inline constexpr CodePair<TIndicadorProcesso> TIndicadorProcessoCodes[] = {
    {"0", ipSEFAZ}, {"1", ipJusticaFederal}, {"2", ipJusticaEstadual}, {"3", ipSecexRFB},
    {"9", ipOutros}};
// "8" does not match "08" and gives taNenhum with ok=false, whereas an empty text gives the same
// member with ok=true.
inline constexpr CodePair<TtpAto> TtpAtoCodes[] = {
    {"", taNenhum}, {"08", taTermoAcordo}, {"10", taRegimeEspecial},
    {"12", taAutorizacaoEspecifica}};
// Any other model, "57" for instance, comes back as moNFe with ok=false. Code that must accept
// model 55 alone has to check ok and not just the member.
inline constexpr CodePair<TModeloDF> TModeloDFCodes[] = {{"55", moNFe}, {"65", moNFCe}};
// The text must have both decimals: "4.0" is not "4.00" and falls back to ve200 with ok=false,
// which VersaoDFNumero would then turn into 2.0.
inline constexpr CodePair<TVersaoDF> TVersaoDFCodes[] = {
    {"2.00", ve200}, {"3.00", ve300}, {"3.10", ve310}, {"4.00", ve400}};

// ---- which table belongs to which enumeration --------------------------------
// CodesFor(E) is the text-to-member table; TextCodesFor(E) the member-to-text
// table (the same one except for TCSTIcms).

#define VERIXA_CODES(E) \
    constexpr const auto& CodesFor(E) { return E##Codes; } \
    constexpr const auto& TextCodesFor(E) { return E##Codes; }
// The macro pastes the enumeration's name and "Codes", so a table must be named exactly that way.
// The functions return the array by reference, which keeps its length for the templates below to
// deduce. An enumeration without an entry here does not compile in the short conversions. TCSTIcms
// is left out of the list because its two functions return different tables.
VERIXA_CODES(TIndicadorPagamento)
VERIXA_CODES(TTipoNFe)
VERIXA_CODES(TDestinoOperacao)
VERIXA_CODES(TTipoImpressao)
VERIXA_CODES(TTipoEmissao)
VERIXA_CODES(TTipoAmbiente)
VERIXA_CODES(TFinalidadeNFe)
VERIXA_CODES(TConsumidorFinal)
VERIXA_CODES(TPresencaComprador)
VERIXA_CODES(TindIntermed)
VERIXA_CODES(TProcessoEmissao)
VERIXA_CODES(TECFModRef)
VERIXA_CODES(TCRT)
VERIXA_CODES(TindIEDest)
VERIXA_CODES(TIndEscala)
VERIXA_CODES(TIndicadorTotal)
VERIXA_CODES(TTipoViaTransp)
VERIXA_CODES(TTipoIntermedio)
VERIXA_CODES(TTipoOperacao)
VERIXA_CODES(TCondicaoVeiculo)
VERIXA_CODES(TTipoArma)
VERIXA_CODES(TindImport)
VERIXA_CODES(TOrigemMercadoria)
VERIXA_CODES(TCSOSNIcms)
VERIXA_CODES(TDeterminacaoBaseIcms)
VERIXA_CODES(TDeterminacaoBaseIcmsST)
VERIXA_CODES(TMotivoDesoneracaoICMS)
VERIXA_CODES(TmotRedAdRem)
VERIXA_CODES(TCstIpi)
VERIXA_CODES(TCstPis)
VERIXA_CODES(TIndSomaPISST)
VERIXA_CODES(TCstCofins)
VERIXA_CODES(TIndSomaCOFINSST)
VERIXA_CODES(TISSQNcSitTrib)
VERIXA_CODES(TindISS)
VERIXA_CODES(TindIncentivo)
VERIXA_CODES(TindISSRet)
VERIXA_CODES(TRegTribISSQN)
VERIXA_CODES(TModalidadeFrete)
VERIXA_CODES(TFormaPagamento)
VERIXA_CODES(TtpIntegra)
VERIXA_CODES(TBandeiraCartao)
VERIXA_CODES(TIndicadorProcesso)
VERIXA_CODES(TtpAto)
VERIXA_CODES(TModeloDF)
VERIXA_CODES(TVersaoDF)
#undef VERIXA_CODES
constexpr const auto& CodesFor(TCSTIcms) { return TCSTIcmsCodes; }
// With separate tables the round trip is not exact: "10part" reads as cstPart10, prints as "10"
// and reads back as cst10. Likewise "91" reads as cstICMSOutraUF, which prints as "90".
constexpr const auto& TextCodesFor(TCSTIcms) { return TCSTIcmsTextCodes; }

// ---- conversions -------------------------------------------------------------

namespace conversao_detail {
// Equal ignoring the case of ASCII letters; other characters must be identical.
inline bool SameCode(QStringView text, std::string_view code)
{
    // Lengths must agree before the loop indexes both texts. Nothing is trimmed, so "55 " with a
    // trailing blank is not "55".
    if (std::size_t(text.size()) != code.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char16_t a = text[qsizetype(i)].unicode();
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a
        // different UTF-16 unit where char is signed.
        char16_t b = char16_t(static_cast<unsigned char>(code[i]));
        // Both sides are raised to upper case because a table may hold small letters: "10PART"
        // matches "10part". The shift is 32, so 's' (115) becomes 'S' (83). Letters outside a to z
        // are left alone, and no locale is involved.
        if (a >= u'a' && a <= u'z') a = char16_t(a - (u'a' - u'A'));
        if (b >= u'a' && b <= u'z') b = char16_t(b - (u'a' - u'A'));
        if (a != b) return false;
    }
    return true;
}
}

// Scans the given table from the front and returns at the first match, so if a code text appeared
// twice the earlier pair would win. `ok` may be null, but then an unknown text cannot be told from
// a real code of the first pair.
template <typename E, std::size_t N>
E TextToMember(const CodePair<E> (&table)[N], QStringView text, bool* ok = nullptr)
{
    // The fallback reads table[0], so a table needs at least one pair.
    static_assert(N > 0);
    for (const CodePair<E>& pair : table) {
        if (conversao_detail::SameCode(text, pair.text)) {
            if (ok) *ok = true;
            return pair.member;
        }
    }
    // Reached when no pair matched, including for an empty text in a table without a "" pair. The
    // result is still a valid member, so ok is the only sign of the failure.
    if (ok) *ok = false;
    return table[0].member;
}

// Unlike TextToMember, this reports no failure: a member without a pair and a member whose code is
// "" both give an empty text.
template <typename E, std::size_t N>
QString MemberToText(const CodePair<E> (&table)[N], E member)
{
    // Stays empty if no pair names the member. The loop below does not stop at a hit, so a later
    // pair overwrites an earlier one: for crtRegimeNormal it finds "" first and ends with "3".
    std::string_view found;
    for (const CodePair<E>& pair : table)
        if (pair.member == member) found = pair.text;
    // The length is passed along because a string_view does not promise a closing zero byte.
    return QString::fromLatin1(found.data(), qsizetype(found.size()));
}

// The conversions through the enumeration's own tables:
//   TextToMember<TCSTIcms>(u"sn") == cstICMSSN;  MemberToText(cstPart90) == "90".
template <typename E>
E TextToMember(QStringView text, bool* ok = nullptr)
{
    // E{} is there for its type alone: it selects the CodesFor overload and its value, ordinal 0,
    // is ignored. The caller must name E, since nothing in the arguments tells it.
    return TextToMember(CodesFor(E{}), text, ok);
}

// Here E is deduced from the argument, so the member must have its enumeration type; a plain
// integer finds no TextCodesFor overload meant for it.
template <typename E>
QString MemberToText(E member)
{
    return MemberToText(TextCodesFor(member), member);
}

// Display name of a document model: "NFe" or "NFCe".
inline QString ModeloDFNome(TModeloDF modelo)
{
    // Whatever is not moNFCe is named "NFe", including the fallback member of an unknown model
    // text.
    return modelo == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

// A layout version as a number: 2.0, 3.0, 3.1, 4.0.
constexpr double VersaoDFNumero(TVersaoDF versao)
{
    // There is no default branch, so a version added to TVersaoDF needs its own case here or it
    // yields 0. The results are doubles; 3.1 has no exact binary form, so compare with the double
    // 3.1 and not with a float.
    switch (versao) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve310: return 3.1;
    case ve400: return 4.0;
    }
    // Reached just for a value that is none of the four members, such as one cast from a number.
    return 0;
}
