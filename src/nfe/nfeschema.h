/*
 * Describes the invoice as a tree of constant tables that tie each member to its name and its
 * sources, while the invoice data stays in the objects of nfe.h. The root is kNFe; its group and
 * list rows point at the tables of the sub-groups, down to rows that fill one value each. A TXT
 * line reaches a value through the record identifiers in its row, so one group can be filled by
 * several records and one record can feed several groups. The version conditions then decide which
 * sources count for the layout at hand. A table has to be defined above the table that refers to
 * it, so the innermost groups come first and kNFe last.
 */
#pragma once

#include "nfe/nfe.h"
#include "nfe/schema.h"

// The fields of the invoice document: one table per group, one row per field,
// in the order of the group's declaration in nfe.h (the order of the JSON
// dump). A row names the member it fills and its model name, where the XML
// reader finds it (tag, versions, the sub-element it lies in, a reading kind
// when it is not the member's) and where the TXT reader finds it (records,
// layout field name as the layout writes it, versions). The XML reader, the
// TXT reader and the JSON dump iterate these tables; what they read in
// another way stays in their own code (nfer.cpp, nfertxt.cpp), next to the
// call for the group.
//
// To add an ordinary field: the member in nfe.h, one row here.
//
//   F<&TGroup::member[, kind]>("model name", {XML tag[, versions[, inside[, kind]]]},
//                              {"TXT records", "field"[, versions[, kind]]} ...)
//   Also<&TGroup::member, kind>(...)  the same member from another tag or kind
//   G<&TGroup::group>("name", kRows)   an owned group;  L<...> an owned list

namespace schema {

using K = ReadAs;

// ---- identification ----------------------------------------------------------

inline constexpr Field kInfNFe[] = {
    F<&TInfNFe::ID>("ID"),          // attribute Id, checked by each reader
    F<&TInfNFe::Versao>("Versao"),  // attribute versao, checked by each reader
};

// One BA03 record fills the whole group. AAMM and CNPJ ask for raw text in both sources, so a
// value such as 0905 keeps its leading zero; the kind is given twice because the XML and the TXT
// source each carry their own.
inline constexpr Field kRefNF[] = {
    F<&TRefNF::cUF>("cUF", {"cUF"}, {"BA03", "cUF"}),
    F<&TRefNF::AAMM>("AAMM", {"AAMM", Always, {}, K::RawText}, {"BA03", "AAMM", Always, K::RawText}),
    F<&TRefNF::CNPJ>("CNPJ", {"CNPJ", Always, {}, K::RawText}, {"BA03", "CNPJ", Always, K::RawText}),
    F<&TRefNF::modelo>("modelo", {"mod"}, {"BA03", "Mod"}),
    F<&TRefNF::serie>("serie", {"serie"}, {"BA03", "serie"}),
    F<&TRefNF::nNF>("nNF", {"nNF"}, {"BA03", "nNF"}),
};

// Three records work together here: BA10 carries the general data, then BA13 a CNPJ or BA14 a CPF,
// and both of these write the one member CNPJCPF. A kind set on one source does not reach the
// others: IE is raw text from XML but is read from BA10 with the member's own kind. The kind of
// modelo stands on the member itself, so it holds for both of its sources.
inline constexpr Field kRefNFP[] = {
    F<&TRefNFP::cUF>("cUF", {"cUF"}, {"BA10", "cUF"}),
    F<&TRefNFP::AAMM>("AAMM", {"AAMM", Always, {}, K::RawText}, {"BA10", "AAMM", Always, K::RawText}),
    F<&TRefNFP::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf},
                         {"BA13", "CNPJ", Always, K::RawText}, {"BA14", "CPF", Always, K::RawText}),
    F<&TRefNFP::IE>("IE", {"IE", Always, {}, K::RawText}, {"BA10", "IE"}),
    F<&TRefNFP::modelo, K::IntAsText>("modelo", {"mod"}, {"BA10", "Mod"}),
    F<&TRefNFP::serie>("serie", {"serie"}, {"BA10", "serie"}),
    F<&TRefNFP::nNF>("nNF", {"nNF"}, {"BA10", "nNF"}),
};

// One BA20 record fills the group in any layout version, and the three rows use the kind that
// follows from the member. The model number comes from a field spelled "mod" here and "Mod" in
// BA03 and BA10, as each record's layout writes it.
inline constexpr Field kRefECF[] = {
    F<&TRefECF::modelo>("modelo", {"mod"}, {"BA20", "mod"}),
    F<&TRefECF::nECF>("nECF", {"nECF"}, {"BA20", "nECF"}),
    F<&TRefECF::nCOO>("nCOO", {"nCOO"}, {"BA20", "nCOO"}),
};

// An entry has room for every kind of reference, and the record that arrives decides which part is
// filled. BA10 serves two purposes: its rows in kRefNFP hold for every version, while refCTe is
// taken from it only from 3.10 on. For version 200 the BA10 source of refCTe is therefore skipped
// and for 310 it is used; B20I supplies refCTe without a version limit. The row of refNFeSig has
// no TXT source.
inline constexpr Field kNFref[] = {
    F<&TNFrefCollectionItem::refNFe>("refNFe", {"refNFe", Always, {}, K::RawText},
                                     {"BA02", "refNFe", Always, K::RawText}),
    F<&TNFrefCollectionItem::refNFeSig>("refNFeSig", {"refNFeSig", Always, {}, K::RawText}),
    F<&TNFrefCollectionItem::refCTe>("refCTe", {"refCTe", Always, {}, K::RawText},
                                     {"BA10", "refCTe", Since310, K::RawText},
                                     {"B20I", "refCTe", Always, K::RawText}),
    G<&TNFrefCollectionItem::RefNF>("RefNF", kRefNF),
    G<&TNFrefCollectionItem::RefNFP>("RefNFP", kRefNFP),
    G<&TNFrefCollectionItem::RefECF>("RefECF", kRefECF),
};

// The issue and exit dates each have two rows for one member, a plain date for older versions and
// a date with time for newer ones. The conditions of a pair do not overlap, so one of the two
// applies: a TXT of version 200 takes dEmi as a date, one of 310 takes dhEmi as a date with time.
// XML changes over at 3.00 and TXT at 3.10, so the two limits must not be made equal. The TXT
// field indPag leaves record B in 4.00 and is then read per payment from YA01 (kPag).
inline constexpr Field kIde[] = {
    F<&TIde::cUF>("cUF", {"cUF"}, {"B", "cUF"}),
    F<&TIde::cNF>("cNF", {"cNF"}, {"B", "cNF"}),
    F<&TIde::natOp>("natOp", {"natOp"}, {"B", "NatOp"}),
    F<&TIde::indPag>("indPag", {"indPag"}, {"B", "indPag", Before400}),
    F<&TIde::modelo>("modelo", {"mod"}, {"B", "mod"}),
    F<&TIde::serie>("serie", {"serie"}, {"B", "serie"}),
    F<&TIde::nNF>("nNF", {"nNF"}, {"B", "nNF"}),
    F<&TIde::dEmi, K::Date>("dEmi", {"dEmi", Before300}, {"B", "dEmi", Before310}),
    Also<&TIde::dEmi, K::DateTime>({"dhEmi", Since300}, {"B", "dhEmi", Since310}),
    F<&TIde::dSaiEnt, K::Date>("dSaiEnt", {"dSaiEnt", Before300}, {"B", "dSaiEnt", Before310}),
    Also<&TIde::dSaiEnt, K::DateTime>({"dhSaiEnt", Since300}, {"B", "dhSaiEnt", Since310}),
    F<&TIde::hSaiEnt, K::Time>("hSaiEnt", {"hSaiEnt", Before300}, {"B", "hSaiEnt", Before310}),
    F<&TIde::tpNF>("tpNF", {"tpNF"}, {"B", "tpNF"}),
    F<&TIde::idDest>("idDest", {"idDest", Since300}, {"B", "idDest"}),
    F<&TIde::cMunFG>("cMunFG", {"cMunFG"}, {"B", "cMunFG"}),
    L<&TIde::NFref>("NFref", kNFref),
    F<&TIde::tpImp>("tpImp", {"tpImp"}, {"B", "tpImp"}),
    F<&TIde::tpEmis>("tpEmis", {"tpEmis"}, {"B", "tpEmis"}),
    F<&TIde::cDV>("cDV", {"cDV"}, {"B", "CDV"}),
    F<&TIde::tpAmb>("tpAmb", {"tpAmb"}, {"B", "tpAmb"}),
    F<&TIde::finNFe>("finNFe", {"finNFe"}, {"B", "finNFe"}),
    F<&TIde::indFinal>("indFinal", {"indFinal", Since300}, {"B", "indFinal"}),
    F<&TIde::indPres>("indPres", {"indPres", Since300}, {"B", "indPres"}),
    F<&TIde::indIntermed>("indIntermed", {"indIntermed", Since400}),
    F<&TIde::procEmi>("procEmi", {"procEmi"}, {"B", "procEmi"}),
    F<&TIde::verProc>("verProc", {"verProc"}, {"B", "verProc"}),
    F<&TIde::dhCont, K::DateTime>("dhCont", {"dhCont"}, {"B", "dhCont"}),
    F<&TIde::xJust>("xJust", {"xJust"}, {"B", "xJust"}),
};

// ---- parties -------------------------------------------------------------------

// enderEmit (record C05) and enderDest (record E05).
inline constexpr Field kEndereco[] = {
    F<&TEnderecoNFe::xLgr>("xLgr", {"xLgr"}, {"C05 E05", "XLgr"}),
    F<&TEnderecoNFe::nro>("nro", {"nro"}, {"C05 E05", "Nro"}),
    F<&TEnderecoNFe::xCpl>("xCpl", {"xCpl"}, {"C05 E05", "XCpl"}),
    F<&TEnderecoNFe::xBairro>("xBairro", {"xBairro"}, {"C05 E05", "XBairro"}),
    F<&TEnderecoNFe::cMun>("cMun", {"cMun"}, {"C05 E05", "CMun"}),
    F<&TEnderecoNFe::xMun>("xMun", {"xMun"}, {"C05 E05", "XMun"}),
    F<&TEnderecoNFe::UF>("UF", {"UF"}, {"C05 E05", "UF"}),
    F<&TEnderecoNFe::CEP>("CEP", {"CEP"}, {"C05 E05", "CEP"}),
    F<&TEnderecoNFe::cPais>("cPais", {"cPais"}, {"C05 E05", "CPais"}),
    F<&TEnderecoNFe::xPais>("xPais", {"xPais"}, {"C05 E05", "XPais"}),
    F<&TEnderecoNFe::fone>("fone", {"fone"}, {"C05 E05", "Fone"}),
};

// The TXT spreads the issuer over C (names and registrations), C02 or C02A (CNPJ or CPF) and C05
// (address). XML needs one source for the CNPJ or CPF because the kind CnpjCpf covers both,
// whereas TXT needs one source per record. The address rows are shared with the recipient and list
// C05 and E05 together, so the row alone does not tell whose address is meant; that follows from
// the object being filled.
inline constexpr Field kEmit[] = {
    F<&TEmit::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf}, {"C02", "CNPJ"}, {"C02A", "CPF"}),
    F<&TEmit::xNome>("xNome", {"xNome"}, {"C", "XNome"}),
    F<&TEmit::xFant>("xFant", {"xFant"}, {"C", "XFant"}),
    G<&TEmit::EnderEmit>("EnderEmit", kEndereco),
    F<&TEmit::IE>("IE", {"IE"}, {"C", "IE"}),
    F<&TEmit::IEST>("IEST", {"IEST"}, {"C", "IEST"}),
    F<&TEmit::IM>("IM", {"IM"}, {"C", "IM"}),
    F<&TEmit::CNAE>("CNAE", {"CNAE"}, {"C", "CNAE"}),
    F<&TEmit::CRT>("CRT", {"CRT"}, {"C", "CRT"}),
};

// One D record fills the group. The two dates state K::Date because the member alone cannot tell
// how to read it: TIde::dEmi, for one, is read as a plain date or as a date with time depending on
// the version. A new date row needs its kind stated in the same way.
inline constexpr Field kAvulsa[] = {
    F<&TAvulsa::CNPJ>("CNPJ", {"CNPJ"}, {"D", "CNPJ"}),
    F<&TAvulsa::xOrgao>("xOrgao", {"xOrgao"}, {"D", "XOrgao"}),
    F<&TAvulsa::matr>("matr", {"matr"}, {"D", "Matr"}),
    F<&TAvulsa::xAgente>("xAgente", {"xAgente"}, {"D", "XAgente"}),
    F<&TAvulsa::fone>("fone", {"fone"}, {"D", "Fone"}),
    F<&TAvulsa::UF>("UF", {"UF"}, {"D", "UF"}),
    F<&TAvulsa::nDAR>("nDAR", {"nDAR"}, {"D", "NDAR"}),
    F<&TAvulsa::dEmi, K::Date>("dEmi", {"dEmi"}, {"D", "DEmi"}),
    F<&TAvulsa::vDAR>("vDAR", {"vDAR"}, {"D", "VDAR"}),
    F<&TAvulsa::repEmi>("repEmi", {"repEmi"}, {"D", "RepEmi"}),
    F<&TAvulsa::dPag, K::Date>("dPag", {"dPag"}, {"D", "DPag"}),
};

// Identification comes from one of three records, E02 for a CNPJ, E03 for a CPF or E03A for a
// foreign identifier, apart from the general data in E and the address in E05. XML limits
// idEstrangeiro, indIEDest and IM to 3.00 and later. Their TXT sources have no limit, because the
// layout of the version settles whether a field exists, and one it does not have gives empty text.
inline constexpr Field kDest[] = {
    F<&TDest::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf}, {"E02", "CNPJ"}, {"E03", "CPF"}),
    F<&TDest::idEstrangeiro>("idEstrangeiro", {"idEstrangeiro", Since300}, {"E03A", "idEstrangeiro"}),
    F<&TDest::xNome>("xNome", {"xNome"}, {"E", "XNome"}),
    G<&TDest::EnderDest>("EnderDest", kEndereco),
    F<&TDest::indIEDest>("indIEDest", {"indIEDest", Since300}, {"E", "indIEDest"}),
    F<&TDest::IE>("IE", {"IE"}, {"E", "IE"}),
    F<&TDest::ISUF>("ISUF", {"ISUF"}, {"E", "ISUF"}),
    F<&TDest::IM>("IM", {"IM", Since300}, {"E", "IM"}),
    F<&TDest::Email>("Email", {"email"}, {"E", "EMAIL"}),
};

// retirada (records F...) and entrega (records G...).
inline constexpr Field kLocal[] = {
    F<&TLocalNFe::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf}, {"F G", "CNPJ", Only110},
                           {"F02 G02", "CNPJ"}, {"F02A G02A", "CPF"}),
    F<&TLocalNFe::xNome>("xNome", {"xNome"}, {"F02B G02B", "XNome"}),
    F<&TLocalNFe::xLgr>("xLgr", {"xLgr"}, {"F G", "XLgr"}),
    F<&TLocalNFe::nro>("nro", {"nro"}, {"F G", "Nro"}),
    F<&TLocalNFe::xCpl>("xCpl", {"xCpl"}, {"F G", "XCpl"}),
    F<&TLocalNFe::xBairro>("xBairro", {"xBairro"}, {"F G", "XBairro"}),
    F<&TLocalNFe::cMun>("cMun", {"cMun"}, {"F G", "CMun"}),
    F<&TLocalNFe::xMun>("xMun", {"xMun"}, {"F G", "XMun"}),
    F<&TLocalNFe::UF>("UF", {"UF"}, {"F G", "UF"}),
    F<&TLocalNFe::CEP>("CEP", {"CEP"}, {"F G", "CEP"}),
    F<&TLocalNFe::cPais>("cPais", {"cPais"}, {"F G", "CPais"}),
    F<&TLocalNFe::xPais>("xPais", {"xPais"}, {"F G", "XPais"}),
    F<&TLocalNFe::fone>("fone", {"fone"}, {"F G", "Fone"}),
    F<&TLocalNFe::Email>("Email", {"email"}, {"F G", "Email"}),
    F<&TLocalNFe::IE>("IE", {"IE"}, {"F G", "IE"}),
};

// An entry holds a single value, brought by GA02 as a CNPJ or by GA03 as a CPF. Both records write
// the same member, so code that reads the list afterwards need not know which of them an entry
// came from.
inline constexpr Field kAutXML[] = {
    F<&TautXMLCollectionItem::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf}, {"GA02", "CNPJ"},
                                       {"GA03", "CPF"}),
};

// ---- items: product --------------------------------------------------------------

inline constexpr Field kAdi[] = {
    F<&TAdiCollectionItem::nAdicao>("nAdicao", {"nAdicao"}, {"I25", "NAdicao"}),
    F<&TAdiCollectionItem::nSeqAdi>("nSeqAdi", {"nSeqAdic"}, {"I25", "NSeqAdic"}),
    F<&TAdiCollectionItem::cFabricante>("cFabricante", {"cFabricante"}, {"I25", "CFabricante"}),
    F<&TAdiCollectionItem::vDescDI>("vDescDI", {"vDescDI"}, {"I25", "VDescDI"}),
    F<&TAdiCollectionItem::nDraw>("nDraw", {"nDraw"}, {"I25", "nDraw"}),
};

// The additions are a list inside each import declaration, so an I25 record needs an I18 ahead of
// it to have an entry to go into. Four fields of I18 (vAFRMM, tpIntermedio, CNPJ and UFTerceiro)
// are taken only from 3.10 on; in version 200 their rows are passed over and the members are left
// alone. The kinds CodeOfInt and CnpjCpf apply to XML only, and the TXT sources use the member's
// own kind.
inline constexpr Field kDI[] = {
    F<&TDICollectionItem::nDi>("nDi", {"nDI"}, {"I18", "NDI"}),
    F<&TDICollectionItem::dDi, K::Date>("dDi", {"dDI"}, {"I18", "DDI"}),
    F<&TDICollectionItem::xLocDesemb>("xLocDesemb", {"xLocDesemb"}, {"I18", "XLocDesemb"}),
    F<&TDICollectionItem::UFDesemb>("UFDesemb", {"UFDesemb"}, {"I18", "UFDesemb"}),
    F<&TDICollectionItem::dDesemb, K::Date>("dDesemb", {"dDesemb"}, {"I18", "DDesemb"}),
    F<&TDICollectionItem::tpViaTransp>("tpViaTransp", {"tpViaTransp", Always, {}, K::CodeOfInt},
                                       {"I18", "tpViaTransp"}),
    F<&TDICollectionItem::vAFRMM>("vAFRMM", {"vAFRMM"}, {"I18", "vAFRMM", Since310}),
    F<&TDICollectionItem::tpIntermedio>("tpIntermedio", {"tpIntermedio", Always, {}, K::CodeOfInt},
                                        {"I18", "tpIntermedio", Since310}),
    F<&TDICollectionItem::CNPJ>("CNPJ", {"CNPJ", Always, {}, K::CnpjCpf}, {"I18", "CNPJ", Since310}),
    F<&TDICollectionItem::UFTerceiro>("UFTerceiro", {"UFTerceiro"}, {"I18", "UFTerceiro", Since310}),
    F<&TDICollectionItem::cExportador>("cExportador", {"cExportador"}, {"I18", "CExportador"}),
    L<&TDICollectionItem::adi>("adi", kAdi),
};

// Each I05A record brings one code. Even with a single value per entry the codes have a table, so
// that the list can be handled by the same row walk as the other lists of the product.
inline constexpr Field kNVE[] = {
    F<&TNVECollectionItem::NVE>("NVE", {"NVE"}, {"I05A", "NVE"}),
};

// XML puts nRE, chNFe and qExport in a sub-element exportInd, and TXT puts them in a second
// record, I52. The model has no such level: the values land beside nDraw in the same entry. An I52
// therefore completes an entry instead of standing for one of its own.
inline constexpr Field kDetExport[] = {
    F<&TdetExportCollectionItem::nDraw>("nDraw", {"nDraw"}, {"I50", "nDraw"}),
    F<&TdetExportCollectionItem::nRE>("nRE", {"nRE", Always, "exportInd"}, {"I52", "nRE"}),
    F<&TdetExportCollectionItem::chNFe>("chNFe", {"chNFe", Always, "exportInd"}, {"I52", "chNFe"}),
    F<&TdetExportCollectionItem::qExport>("qExport", {"qExport", Always, "exportInd"}, {"I52", "qExport"}),
};

// One I80 record fills one entry. The lot number, quantity and two dates also exist in kMed, where
// they are read from K before 4.00 only; the rows here have no version limit. The two sets write
// different lists, so a change to one does not carry over to the other.
inline constexpr Field kRastro[] = {
    F<&TrastroCollectionItem::nLote>("nLote", {"nLote"}, {"I80", "nLote"}),
    F<&TrastroCollectionItem::qLote>("qLote", {"qLote"}, {"I80", "qLote"}),
    F<&TrastroCollectionItem::dFab, K::Date>("dFab", {"dFab"}, {"I80", "dFab"}),
    F<&TrastroCollectionItem::dVal, K::Date>("dVal", {"dVal"}, {"I80", "dVal"}),
    F<&TrastroCollectionItem::cAgreg>("cAgreg", {"cAgreg"}, {"I80", "cAgreg"}),
};

// One JA record fills the whole group. The layout's spelling often differs from the XML tag in
// letter case only, as in tpOp against tpOP or Cilin against cilin. XML tags are case-sensitive
// and must match exactly, whereas the TXT reader looks positions up by the upper-case name, where
// both spellings of the first pair become TPOP.
inline constexpr Field kVeicProd[] = {
    F<&TveicProd::tpOP>("tpOP", {"tpOP"}, {"JA", "tpOp"}),
    F<&TveicProd::chassi>("chassi", {"chassi"}, {"JA", "chassi"}),
    F<&TveicProd::cCor>("cCor", {"cCor"}, {"JA", "cCor"}),
    F<&TveicProd::xCor>("xCor", {"xCor"}, {"JA", "xCor"}),
    F<&TveicProd::pot>("pot", {"pot"}, {"JA", "pot"}),
    F<&TveicProd::Cilin>("Cilin", {"cilin"}, {"JA", "Cilin"}),
    F<&TveicProd::pesoL>("pesoL", {"pesoL"}, {"JA", "pesoL"}),
    F<&TveicProd::pesoB>("pesoB", {"pesoB"}, {"JA", "pesoB"}),
    F<&TveicProd::nSerie>("nSerie", {"nSerie"}, {"JA", "NSerie"}),
    F<&TveicProd::tpComb>("tpComb", {"tpComb"}, {"JA", "TpComb"}),
    F<&TveicProd::nMotor>("nMotor", {"nMotor"}, {"JA", "NMotor"}),
    F<&TveicProd::CMT>("CMT", {"CMT"}, {"JA", "CMT"}),
    F<&TveicProd::dist>("dist", {"dist"}, {"JA", "Dist"}),
    F<&TveicProd::anoMod>("anoMod", {"anoMod"}, {"JA", "AnoMod"}),
    F<&TveicProd::anoFab>("anoFab", {"anoFab"}, {"JA", "AnoFab"}),
    F<&TveicProd::tpPint>("tpPint", {"tpPint"}, {"JA", "TpPint"}),
    F<&TveicProd::tpVeic>("tpVeic", {"tpVeic"}, {"JA", "TpVeic"}),
    F<&TveicProd::espVeic>("espVeic", {"espVeic"}, {"JA", "EspVeic"}),
    F<&TveicProd::VIN>("VIN", {"VIN"}, {"JA", "VIN"}),
    F<&TveicProd::condVeic>("condVeic", {"condVeic"}, {"JA", "CondVeic"}),
    F<&TveicProd::cMod>("cMod", {"cMod"}, {"JA", "CMod"}),
    F<&TveicProd::cCorDENATRAN>("cCorDENATRAN", {"cCorDENATRAN"}, {"JA", "cCorDENATRAN"}),
    F<&TveicProd::lota>("lota", {"lota"}, {"JA", "lota"}),
    F<&TveicProd::tpRest>("tpRest", {"tpRest"}, {"JA", "tpRest"}),
};

// Record K has two shapes. For version 310 the Before400 rows apply and K gives nLote, qLote,
// dFab, dVal and vPMC; for 400 it gives cProdANVISA, xMotivoIsencao and vPMC. Without these
// conditions a row would ask for a field of the other shape. XML has no limits here, since an
// element is found by its tag and not by its position.
inline constexpr Field kMed[] = {
    F<&TMedCollectionItem::cProdANVISA>("cProdANVISA", {"cProdANVISA"}, {"K", "cProdANVISA", Since400}),
    F<&TMedCollectionItem::xMotivoIsencao>("xMotivoIsencao", {"xMotivoIsencao"},
                                           {"K", "xMotivoIsencao", Since400}),
    F<&TMedCollectionItem::nLote>("nLote", {"nLote"}, {"K", "NLote", Before400}),
    F<&TMedCollectionItem::qLote>("qLote", {"qLote"}, {"K", "QLote", Before400}),
    F<&TMedCollectionItem::dFab, K::Date>("dFab", {"dFab"}, {"K", "DFab", Before400}),
    F<&TMedCollectionItem::dVal, K::Date>("dVal", {"dVal"}, {"K", "DVal", Before400}),
    F<&TMedCollectionItem::vPMC>("vPMC", {"vPMC"}, {"K", "vPMC"}),
};

// One L record describes one weapon and fills one entry. The "L" in these rows is the identifier
// of the TXT record and has nothing to do with the L<...> rows that declare lists.
inline constexpr Field kArma[] = {
    F<&TArmaCollectionItem::tpArma>("tpArma", {"tpArma"}, {"L", "TpArma"}),
    F<&TArmaCollectionItem::nSerie>("nSerie", {"nSerie"}, {"L", "NSerie"}),
    F<&TArmaCollectionItem::nCano>("nCano", {"nCano"}, {"L", "NCano"}),
    F<&TArmaCollectionItem::descr>("descr", {"descr"}, {"L", "Descr"}),
};

// Filled from LA07 and not from the fuel record LA itself, although the group lies inside the fuel
// group. The three values are a quantity, a rate and the resulting amount, each read as written;
// the table computes nothing.
inline constexpr Field kCIDE[] = {
    F<&TCIDE::qBCProd>("qBCProd", {"qBCProd"}, {"LA07", "QBCProd"}),
    F<&TCIDE::vAliqProd>("vAliqProd", {"vAliqProd"}, {"LA07", "VAliqProd"}),
    F<&TCIDE::vCIDE>("vCIDE", {"vCIDE"}, {"LA07", "VCIDE"}),
};

// The record is L109, with the digit one after the L, unlike LA, LA07 and LA11, which feed the
// rest of the fuel group. Because the identifier selects the layout, writing LA09 here would leave
// the group empty without an error at compile time.
inline constexpr Field kICMSComb[] = {
    F<&TICMSComb::vBCICMS>("vBCICMS", {"vBCICMS"}, {"L109", "VBCICMS"}),
    F<&TICMSComb::vICMS>("vICMS", {"vICMS"}, {"L109", "VICMS"}),
    F<&TICMSComb::vBCICMSST>("vBCICMSST", {"vBCICMSST"}, {"L109", "VBCICMSST"}),
    F<&TICMSComb::vICMSST>("vICMSST", {"vICMSST"}, {"L109", "VICMSST"}),
};

// Record L114 has the two amounts for the destination. TICMS::vICMSSTDest in kICMS has a similar
// name but is a different member, read from the N records of the item's tax.
inline constexpr Field kICMSInter[] = {
    F<&TICMSInter::vBCICMSSTDest>("vBCICMSSTDest", {"vBCICMSSTDest"}, {"L114", "VBCICMSSTDest"}),
    F<&TICMSInter::vICMSSTDest>("vICMSSTDest", {"vICMSSTDest"}, {"L114", "VICMSSTDest"}),
};

// Record L117 fills this group. Its UFcons is separate from the member of the same name in kComb,
// which comes from LA; an L117 record leaves that one alone. The member is written UFcons and the
// XML tag UFCons, and the tag must keep the capital C to be found.
inline constexpr Field kICMSCons[] = {
    F<&TICMSCons::vBCICMSSTCons>("vBCICMSSTCons", {"vBCICMSSTCons"}, {"L117", "VBCICMSSTCons"}),
    F<&TICMSCons::vICMSSTCons>("vICMSSTCons", {"vICMSSTCons"}, {"L117", "VICMSSTCons"}),
    F<&TICMSCons::UFcons>("UFcons", {"UFCons"}, {"L117", "UFCons"}),
};

// One LA11 record fills the group. The pump readings vEncIni and vEncFin are stored side by side
// as they come, and no row checks that the final one is the larger.
inline constexpr Field kEncerrante[] = {
    F<&Tencerrante::nBico>("nBico", {"nBico"}, {"LA11", "nBico"}),
    F<&Tencerrante::nBomba>("nBomba", {"nBomba"}, {"LA11", "nBomba"}),
    F<&Tencerrante::nTanque>("nTanque", {"nTanque"}, {"LA11", "nTanque"}),
    F<&Tencerrante::vEncIni>("vEncIni", {"vEncIni"}, {"LA11", "vEncIni"}),
    F<&Tencerrante::vEncFin>("vEncFin", {"vEncFin"}, {"LA11", "vEncFin"}),
};

// These rows have XML sources only, so the table gives the TXT reader nothing to put in an entry.
// Reading the list from TXT would take a record and field name on each row as well as the record
// in the layout.
inline constexpr Field kOrigComb[] = {
    F<&TorigCombCollectionItem::indImport>("indImport", {"indImport"}),
    F<&TorigCombCollectionItem::cUFOrig>("cUFOrig", {"cUFOrig"}),
    F<&TorigCombCollectionItem::pOrig>("pOrig", {"pOrig"}),
};

// Record LA changes shape at 4.00: the single field pMixGN gives way to descANP, pGLP, pGNn, pGNi
// and vPart. Version 310 therefore takes five values from LA (cProdANP, pMixGN, CODIF, qTemp,
// UFcons) and version 400 takes nine. The member pMixGN is read from an XML tag with another first
// letter, qMixGN, so the tag cannot be derived from the member's name. The sub-groups have records
// of their own, and pBio and origComb have no TXT source.
inline constexpr Field kComb[] = {
    F<&TComb::cProdANP>("cProdANP", {"cProdANP"}, {"LA", "cProdANP"}),
    F<&TComb::pMixGN>("pMixGN", {"qMixGN"}, {"LA", "pMixGN", Before400}),
    F<&TComb::descANP>("descANP", {"descANP"}, {"LA", "descANP", Since400}),
    F<&TComb::pGLP>("pGLP", {"pGLP"}, {"LA", "pGLP", Since400}),
    F<&TComb::pGNn>("pGNn", {"pGNn"}, {"LA", "pGNn", Since400}),
    F<&TComb::pGNi>("pGNi", {"pGNi"}, {"LA", "pGNi", Since400}),
    F<&TComb::vPart>("vPart", {"vPart"}, {"LA", "vPart", Since400}),
    F<&TComb::CODIF>("CODIF", {"CODIF", Always, {}, K::RawText}, {"LA", "CODIF", Always, K::RawText}),
    F<&TComb::qTemp>("qTemp", {"qTemp"}, {"LA", "qTemp"}),
    F<&TComb::UFcons>("UFcons", {"UFCons"}, {"LA", "UFCons"}),
    G<&TComb::CIDE>("CIDE", kCIDE),
    G<&TComb::ICMS>("ICMS", kICMSComb),
    G<&TComb::ICMSInter>("ICMSInter", kICMSInter),
    G<&TComb::ICMSCons>("ICMSCons", kICMSCons),
    G<&TComb::encerrante>("encerrante", kEncerrante),
    F<&TComb::pBio>("pBio", {"pBio"}),
    L<&TComb::origComb>("origComb", kOrigComb),
};

inline constexpr Field kProd[] = {
    F<&TProd::cProd>("cProd", {"cProd"}, {"I", "CProd"}),
    F<&TProd::nItem>("nItem"),  // the item's number, set by each reader
    F<&TProd::cEAN>("cEAN", {"cEAN"}, {"I", "CEAN"}),
    F<&TProd::xProd>("xProd", {"xProd"}, {"I", "XProd"}),
    F<&TProd::NCM>("NCM", {"NCM"}, {"I", "NCM"}),
    F<&TProd::EXTIPI>("EXTIPI", {"EXTIPI"}, {"I", "EXTIPI"}),
    F<&TProd::CFOP>("CFOP", {"CFOP", Always, {}, K::RawText}, {"I", "CFOP", Always, K::RawText}),
    F<&TProd::uCom>("uCom", {"uCom"}, {"I", "UCom"}),
    F<&TProd::qCom>("qCom", {"qCom"}, {"I", "QCom"}),
    F<&TProd::vUnCom>("vUnCom", {"vUnCom"}, {"I", "VUnCom"}),
    F<&TProd::vProd>("vProd", {"vProd"}, {"I", "VProd"}),
    F<&TProd::cEANTrib>("cEANTrib", {"cEANTrib"}, {"I", "CEANTrib"}),
    F<&TProd::uTrib>("uTrib", {"uTrib"}, {"I", "UTrib"}),
    F<&TProd::qTrib>("qTrib", {"qTrib"}, {"I", "QTrib"}),
    F<&TProd::vUnTrib>("vUnTrib", {"vUnTrib"}, {"I", "VUnTrib"}),
    F<&TProd::vFrete>("vFrete", {"vFrete"}, {"I", "VFrete"}),
    F<&TProd::vSeg>("vSeg", {"vSeg"}, {"I", "VSeg"}),
    F<&TProd::vDesc>("vDesc", {"vDesc"}, {"I", "VDesc"}),
    F<&TProd::vOutro>("vOutro", {"vOutro"}, {"I", "VOutro"}),
    F<&TProd::IndTot>("IndTot", {"indTot", Always, {}, K::CodeOfDecimal}, {"I", "indTot"}),
    L<&TProd::DI>("DI", kDI),
    F<&TProd::xPed>("xPed", {"xPed"}, {"I", "xPed"}),
    F<&TProd::nItemPed>("nItemPed", {"nItemPed"}, {"I", "nItemPed"}),
    L<&TProd::detExport>("detExport", kDetExport),
    L<&TProd::rastro>("rastro", kRastro),
    G<&TProd::veicProd>("veicProd", kVeicProd),
    L<&TProd::med>("med", kMed),
    L<&TProd::arma>("arma", kArma),
    G<&TProd::comb>("comb", kComb),
    F<&TProd::nRECOPI>("nRECOPI", {"nRECOPI"}, {"LB", "nRECOPI"}),
    F<&TProd::nFCI>("nFCI", {"nFCI"}, {"I", "nFCI"}),
    L<&TProd::NVE>("NVE", kNVE),
    F<&TProd::CEST>("CEST", {"CEST"}, {"I05C", "CEST"}),
    F<&TProd::indEscala>("indEscala", {"indEscala", Since400}, {"I", "indEscala"}),
    F<&TProd::CNPJFab>("CNPJFab", {"CNPJFab", Since400}, {"I", "CNPJFab"}),
    F<&TProd::cBenef>("cBenef", {"cBenef", Since400}, {"I", "cBenef"}),
    F<&TProd::cBarra>("cBarra", {"cBarra"}),
    F<&TProd::cBarraTrib>("cBarraTrib", {"cBarraTrib"}),
};

// ---- items: taxes ------------------------------------------------------------------

// Every ICMS record (the CST or CSOSN variants) reads the fields it has by name.
inline constexpr std::string_view kRegistrosICMS =
    "N02 N03 N04 N05 N06 N07 N08 N09 N10 N10A N10B N10C N10D N10E N10F N10G N10H";
// A short name that keeps the rows of kICMS on one line. It views the same text as kRegistrosICMS,
// so a record added there reaches every row that uses kN. The blanks separate whole identifiers:
// N10 is also the beginning of N10A to N10H, so a search for it as a mere piece of text would
// match the wrong records.
inline constexpr std::string_view kN = kRegistrosICMS;

// The rows with a TXT source name the full list of ICMS records, so a row is not tied to one
// variant: the layout of the current record decides whether the field exists there and at which
// position. The nine FCP rows, from vBCFCP to vFCPSTRet, are taken from TXT from 4.00 on only.
// From vICMSSTDeson to the end the rows have an XML source alone. CST and CSOSN are separate
// members, and the code in CSOSN is converted through an integer in XML.
inline constexpr Field kICMS[] = {
    F<&TICMS::orig>("orig", {"orig"}, {kN, "Orig"}),
    F<&TICMS::CST>("CST", {"CST"}, {kN, "CST"}),
    F<&TICMS::CSOSN>("CSOSN", {"CSOSN", Always, {}, K::CodeOfInt}, {kN, "CSOSN"}),
    F<&TICMS::modBC>("modBC", {"modBC"}, {kN, "ModBC"}),
    F<&TICMS::pRedBC>("pRedBC", {"pRedBC"}, {kN, "PRedBC"}),
    F<&TICMS::vBC>("vBC", {"vBC"}, {kN, "VBC"}),
    F<&TICMS::pICMS>("pICMS", {"pICMS"}, {kN, "PICMS"}),
    F<&TICMS::vICMS>("vICMS", {"vICMS"}, {kN, "VICMS"}),
    F<&TICMS::modBCST>("modBCST", {"modBCST"}, {kN, "ModBCST"}),
    F<&TICMS::pMVAST>("pMVAST", {"pMVAST"}, {kN, "PMVAST"}),
    F<&TICMS::pRedBCST>("pRedBCST", {"pRedBCST"}, {kN, "PRedBCST"}),
    F<&TICMS::vBCST>("vBCST", {"vBCST"}, {kN, "VBCST"}),
    F<&TICMS::pICMSST>("pICMSST", {"pICMSST"}, {kN, "PICMSST"}),
    F<&TICMS::vICMSST>("vICMSST", {"vICMSST"}, {kN, "VICMSST"}),
    F<&TICMS::UFST>("UFST", {"UFST"}, {kN, "UFST"}),
    F<&TICMS::pBCOp>("pBCOp", {"pBCOp"}, {kN, "pBCOp"}),
    F<&TICMS::vBCSTRet>("vBCSTRet", {"vBCSTRet"}, {kN, "VBCSTRet"}),
    F<&TICMS::vICMSSTRet>("vICMSSTRet", {"vICMSSTRet"}, {kN, "VICMSSTRet"}),
    F<&TICMS::motDesICMS>("motDesICMS", {"motDesICMS"}, {kN, "MotDesICMS"}),
    F<&TICMS::pCredSN>("pCredSN", {"pCredSN"}, {kN, "pCredSN"}),
    F<&TICMS::vCredICMSSN>("vCredICMSSN", {"vCredICMSSN"}, {kN, "vCredICMSSN"}),
    F<&TICMS::vBCSTDest>("vBCSTDest", {"vBCSTDest"}, {kN, "vBCSTDest"}),
    F<&TICMS::vICMSSTDest>("vICMSSTDest", {"vICMSSTDest"}, {kN, "vICMSSTDest"}),
    F<&TICMS::vICMSDeson>("vICMSDeson", {"vICMSDeson"}, {kN, "VICMSDeson"}),
    F<&TICMS::vICMSOp>("vICMSOp", {"vICMSOp"}, {kN, "VICMSOp"}),
    F<&TICMS::pDif>("pDif", {"pDif"}, {kN, "PDif"}),
    F<&TICMS::vICMSDif>("vICMSDif", {"vICMSDif"}, {kN, "VICMSDif"}),
    F<&TICMS::vBCFCP>("vBCFCP", {"vBCFCP"}, {kN, "vBCFCP", Since400}),
    F<&TICMS::pFCP>("pFCP", {"pFCP"}, {kN, "pFCP", Since400}),
    F<&TICMS::vFCP>("vFCP", {"vFCP"}, {kN, "vFCP", Since400}),
    F<&TICMS::vBCFCPST>("vBCFCPST", {"vBCFCPST"}, {kN, "vBCFCPST", Since400}),
    F<&TICMS::pFCPST>("pFCPST", {"pFCPST"}, {kN, "pFCPST", Since400}),
    F<&TICMS::vFCPST>("vFCPST", {"vFCPST"}, {kN, "vFCPST", Since400}),
    F<&TICMS::vBCFCPSTRet>("vBCFCPSTRet", {"vBCFCPSTRet"}, {kN, "vBCFCPSTRet", Since400}),
    F<&TICMS::pFCPSTRet>("pFCPSTRet", {"pFCPSTRet"}, {kN, "pFCPSTRet", Since400}),
    F<&TICMS::vFCPSTRet>("vFCPSTRet", {"vFCPSTRet"}, {kN, "vFCPSTRet", Since400}),
    F<&TICMS::pST>("pST", {"pST"}, {kN, "pST"}),
    F<&TICMS::pRedBCEfet>("pRedBCEfet", {"pRedBCEfet"}, {kN, "pRedBCEfet"}),
    F<&TICMS::vBCEfet>("vBCEfet", {"vBCEfet"}, {kN, "vBCEfet"}),
    F<&TICMS::pICMSEfet>("pICMSEfet", {"pICMSEfet"}, {kN, "pICMSEfet"}),
    F<&TICMS::vICMSEfet>("vICMSEfet", {"vICMSEfet"}, {kN, "vICMSEfet"}),
    F<&TICMS::vICMSSubstituto>("vICMSSubstituto", {"vICMSSubstituto"}, {kN, "vICMSSubstituto"}),
    F<&TICMS::vICMSSTDeson>("vICMSSTDeson", {"vICMSSTDeson"}),
    F<&TICMS::motDesICMSST>("motDesICMSST", {"motDesICMSST"}),
    F<&TICMS::vFCPDif>("vFCPDif", {"vFCPDif"}),
    F<&TICMS::vFCPEfet>("vFCPEfet", {"vFCPEfet"}),
    F<&TICMS::pFCPDif>("pFCPDif", {"pFCPDif"}),
    F<&TICMS::adRemICMS>("adRemICMS", {"adRemICMS"}),
    F<&TICMS::vICMSMono>("vICMSMono", {"vICMSMono"}),
    F<&TICMS::adRemICMSReten>("adRemICMSReten", {"adRemICMSReten"}),
    F<&TICMS::vICMSMonoReten>("vICMSMonoReten", {"vICMSMonoReten"}),
    F<&TICMS::adRemICMSDif>("adRemICMSDif", {"adRemICMSDif"}),
    F<&TICMS::vICMSMonoDif>("vICMSMonoDif", {"vICMSMonoDif"}),
    F<&TICMS::adRemICMSRet>("adRemICMSRet", {"adRemICMSRet"}),
    F<&TICMS::vICMSMonoRet>("vICMSMonoRet", {"vICMSMonoRet"}),
    F<&TICMS::qBCMono>("qBCMono", {"qBCMono"}),
    F<&TICMS::qBCMonoReten>("qBCMonoReten", {"qBCMonoReten"}),
    F<&TICMS::pRedAdRem>("pRedAdRem", {"pRedAdRem"}),
    F<&TICMS::motRedAdRem>("motRedAdRem", {"motRedAdRem"}),
    F<&TICMS::qBCMonoDif>("qBCMonoDif", {"qBCMonoDif"}),
    F<&TICMS::qBCMonoRet>("qBCMonoRet", {"qBCMonoRet"}),
};

// The CST of IPI is read from IPITrib here and from IPINT by the reader.
inline constexpr Field kIPI[] = {
    F<&TIPI::clEnq>("clEnq", {"clEnq"}, {"O", "ClEnq", Before400}),
    F<&TIPI::CNPJProd>("CNPJProd", {"CNPJProd"}, {"O", "CNPJProd"}),
    F<&TIPI::cSelo>("cSelo", {"cSelo"}, {"O", "CSelo"}),
    F<&TIPI::qSelo>("qSelo", {"qSelo"}, {"O", "QSelo"}),
    F<&TIPI::cEnq>("cEnq", {"cEnq"}, {"O", "CEnq"}),
    F<&TIPI::CST>("CST", {"CST", Always, "IPITrib"}, {"O07 O08", "CST"}),
    F<&TIPI::vBC>("vBC", {"vBC", Always, "IPITrib"}, {"O10", "VBC"}),
    F<&TIPI::qUnid>("qUnid", {"qUnid", Always, "IPITrib"}, {"O11", "QUnid"}),
    F<&TIPI::vUnid>("vUnid", {"vUnid", Always, "IPITrib"}, {"O11", "VUnid"}),
    F<&TIPI::pIPI>("pIPI", {"pIPI", Always, "IPITrib"}, {"O10", "PIPI"}),
    // A record that continues the group leaves vIPI alone in the versions
    // whose layout does not carry it there.
    F<&TIPI::vIPI>("vIPI", {"vIPI", Always, "IPITrib"}, {"O07", "VIPI"}, {"O10 O11", "VIPI", Since310}),
};

// One P record fills the group in any version. The member is spelled vBc but the tag is vBC, so
// the model name in the dump and the XML tag differ in the last letter.
inline constexpr Field kII[] = {
    F<&TII::vBc>("vBc", {"vBC"}, {"P", "VBC"}),
    F<&TII::vDespAdu>("vDespAdu", {"vDespAdu"}, {"P", "VDespAdu"}),
    F<&TII::vII>("vII", {"vII"}, {"P", "VII"}),
    F<&TII::vIOF>("vIOF", {"vIOF"}, {"P", "VIOF"}),
};

// The CST comes with the record that opens the group: Q02 for a percentage, Q03 for a quantity,
// Q04 with the CST alone, Q05 for the other cases. Q05 brings no base and is continued by Q07 (vBC
// and pPIS) or Q10 (qBCProd and vAliqProd). The lines Q05 and Q07 together thus fill CST, vPIS,
// vBC and pPIS. Q07 and Q10 are left out of the CST row because the code has already been read by
// then.
inline constexpr Field kPIS[] = {
    F<&TPIS::CST>("CST", {"CST"}, {"Q02 Q03 Q04 Q05", "CST"}),
    F<&TPIS::vBC>("vBC", {"vBC"}, {"Q02 Q07", "VBC"}),
    F<&TPIS::pPIS>("pPIS", {"pPIS"}, {"Q02 Q07", "PPIS"}),
    // vPIS of the other-rate PIS comes with record Q05 in every version.
    F<&TPIS::vPIS>("vPIS", {"vPIS"}, {"Q02 Q03 Q05", "VPIS"}),
    F<&TPIS::qBCProd>("qBCProd", {"qBCProd"}, {"Q03 Q10", "QBCProd"}),
    F<&TPIS::vAliqProd>("vAliqProd", {"vAliqProd"}, {"Q03 Q10", "VAliqProd"}),
};

inline constexpr Field kPISST[] = {
    F<&TPISST::vBc>("vBc", {"vBC"}, {"R02", "VBC"}),
    F<&TPISST::pPis>("pPis", {"pPIS"}, {"R02", "PPIS"}),
    F<&TPISST::qBCProd>("qBCProd", {"qBCProd"}, {"R04", "QBCProd"}),
    F<&TPISST::vAliqProd>("vAliqProd", {"vAliqProd"}, {"R04", "VAliqProd"}),
    F<&TPISST::vPIS>("vPIS", {"vPIS"}, {"R", "VPIS"}, {"R02 R04", "VPIS", Since400}),
    F<&TPISST::indSomaPISST>("indSomaPISST", {"indSomaPISST"}),
};

// Works like kPIS with S records: S02, S03, S04 and S05 bring the CST, and S07 or S09 continue
// S05. The quantity record is S09 here, where PIS has Q10, so the numbers cannot be copied from
// one table to the other. The row of vBCProd has no source in either format; it is listed so that
// the member appears in the dump.
inline constexpr Field kCOFINS[] = {
    F<&TCOFINS::CST>("CST", {"CST"}, {"S02 S03 S04 S05", "CST"}),
    F<&TCOFINS::vBC>("vBC", {"vBC"}, {"S02 S07", "VBC"}),
    F<&TCOFINS::pCOFINS>("pCOFINS", {"pCOFINS"}, {"S02 S07", "PCOFINS"}),
    F<&TCOFINS::vCOFINS>("vCOFINS", {"vCOFINS"}, {"S02 S03 S05", "VCOFINS"}),
    F<&TCOFINS::vBCProd>("vBCProd"),
    F<&TCOFINS::vAliqProd>("vAliqProd", {"vAliqProd"}, {"S03 S09", "VAliqProd"}),
    F<&TCOFINS::qBCProd>("qBCProd", {"qBCProd"}, {"S03 S09", "QBCProd"}),
};

// T gives the amount, T02 base and percentage, T04 quantity and rate. Unlike kPISST, the amount
// has T as its only TXT source in every version, so T02 and T04 leave vCOFINS as it is. The row of
// indSomaCOFINSST is read from XML only.
inline constexpr Field kCOFINSST[] = {
    F<&TCOFINSST::vBC>("vBC", {"vBC"}, {"T02", "VBC"}),
    F<&TCOFINSST::pCOFINS>("pCOFINS", {"pCOFINS"}, {"T02", "PCOFINS"}),
    F<&TCOFINSST::qBCProd>("qBCProd", {"qBCProd"}, {"T04", "QBCProd"}),
    F<&TCOFINSST::vAliqProd>("vAliqProd", {"vAliqProd"}, {"T04", "VAliqProd"}),
    F<&TCOFINSST::vCOFINS>("vCOFINS", {"vCOFINS"}, {"T", "VCOFINS"}),
    F<&TCOFINSST::indSomaCOFINSST>("indSomaCOFINSST", {"indSomaCOFINSST"}),
};

// One U record covers the group for every version, and the layout decides which of these fields it
// holds; the others give empty text. The row of indISSRet has no source, so neither reader fills
// it from this table, yet the dump lists it between vDescCond and vISSRet.
inline constexpr Field kISSQN[] = {
    F<&TISSQN::vBC>("vBC", {"vBC"}, {"U", "VBC"}),
    F<&TISSQN::vAliq>("vAliq", {"vAliq"}, {"U", "VAliq"}),
    F<&TISSQN::vISSQN>("vISSQN", {"vISSQN"}, {"U", "VISSQN"}),
    F<&TISSQN::cMunFG>("cMunFG", {"cMunFG"}, {"U", "CMunFG"}),
    F<&TISSQN::cListServ>("cListServ", {"cListServ"}, {"U", "CListServ"}),
    F<&TISSQN::cSitTrib>("cSitTrib", {"cSitTrib"}, {"U", "CSitTrib"}),
    F<&TISSQN::vDeducao>("vDeducao", {"vDeducao"}, {"U", "VDeducao"}),
    F<&TISSQN::vOutro>("vOutro", {"vOutro"}, {"U", "VOutro"}),
    F<&TISSQN::vDescIncond>("vDescIncond", {"vDescIncond"}, {"U", "VDescIncond"}),
    F<&TISSQN::vDescCond>("vDescCond", {"vDescCond"}, {"U", "VDescCond"}),
    F<&TISSQN::indISSRet>("indISSRet"),
    F<&TISSQN::vISSRet>("vISSRet", {"vISSRet"}, {"U", "VISSRet"}),
    F<&TISSQN::indISS>("indISS", {"indISS"}, {"U", "IndISS"}),
    F<&TISSQN::cServico>("cServico", {"cServico"}, {"U", "CServico"}),
    F<&TISSQN::cMun>("cMun", {"cMun"}, {"U", "CMun"}),
    F<&TISSQN::cPais>("cPais", {"cPais"}, {"U", "CPais"}),
    F<&TISSQN::nProcesso>("nProcesso", {"nProcesso"}, {"U", "NProcesso"}),
    F<&TISSQN::indIncentivo>("indIncentivo", {"indIncentivo"}, {"U", "IndIncentivo"}),
};

// Record NA fills the group, with the three FCP values (vBCFCPUFDest, pFCPUFDest, vFCPUFDest)
// taken from 4.00 on only. In version 310 six of the nine values are therefore read from the
// record. XML has no such limit, as an element that is absent is simply not found.
inline constexpr Field kICMSUFDest[] = {
    F<&TICMSUFDest::vBCUFDest>("vBCUFDest", {"vBCUFDest"}, {"NA", "vBCUFDest"}),
    F<&TICMSUFDest::vBCFCPUFDest>("vBCFCPUFDest", {"vBCFCPUFDest"}, {"NA", "vBCFCPUFDest", Since400}),
    F<&TICMSUFDest::pFCPUFDest>("pFCPUFDest", {"pFCPUFDest"}, {"NA", "pFCPUFDest", Since400}),
    F<&TICMSUFDest::pICMSUFDest>("pICMSUFDest", {"pICMSUFDest"}, {"NA", "pICMSUFDest"}),
    F<&TICMSUFDest::pICMSInter>("pICMSInter", {"pICMSInter"}, {"NA", "pICMSInter"}),
    F<&TICMSUFDest::pICMSInterPart>("pICMSInterPart", {"pICMSInterPart"}, {"NA", "pICMSInterPart"}),
    F<&TICMSUFDest::vFCPUFDest>("vFCPUFDest", {"vFCPUFDest"}, {"NA", "vFCPUFDest", Since400}),
    F<&TICMSUFDest::vICMSUFDest>("vICMSUFDest", {"vICMSUFDest"}, {"NA", "vICMSUFDest"}),
    F<&TICMSUFDest::vICMSUFRemet>("vICMSUFRemet", {"vICMSUFRemet"}, {"NA", "vICMSUFRemet"}),
};

// The only plain value is vTotTrib, from record M; each tax below it is filled by its own family
// of records. The identifier NA starts with the same letter as the ICMS records but belongs to
// ICMSUFDest and is not part of kRegistrosICMS.
inline constexpr Field kImposto[] = {
    F<&TImposto::vTotTrib>("vTotTrib", {"vTotTrib"}, {"M", "VTotTrib"}),
    G<&TImposto::ICMS>("ICMS", kICMS),
    G<&TImposto::IPI>("IPI", kIPI),
    G<&TImposto::II>("II", kII),
    G<&TImposto::PIS>("PIS", kPIS),
    G<&TImposto::PISST>("PISST", kPISST),
    G<&TImposto::COFINS>("COFINS", kCOFINS),
    G<&TImposto::COFINSST>("COFINSST", kCOFINSST),
    G<&TImposto::ISSQN>("ISSQN", kISSQN),
    G<&TImposto::ICMSUFDest>("ICMSUFDest", kICMSUFDest),
};

// obsCont / obsFisco of an item (records none) and of infAdic (Z04, Z07).
inline constexpr Field kObs[] = {
    F<&TobsItem::xCampo>("xCampo", {"xCampo", Always, {}, K::Attribute}, {"Z04 Z07", "XCampo"}),
    F<&TobsItem::xTexto>("xTexto", {"xTexto"}, {"Z04 Z07", "XTexto"}),
};

// The amount of returned IPI moves between records: version 3.10 reads it from UA, next to pDevol,
// while the source UA3 has no version limit. In XML both values lie in the sub-element
// impostoDevol, which the model does not keep as a group. The two observation groups share kObs,
// whose TXT records Z04 and Z07 belong to the invoice's additional information, so those lines are
// not meant for an item.
inline constexpr Field kDet[] = {
    G<&TDetCollectionItem::Prod>("Prod", kProd),
    G<&TDetCollectionItem::Imposto>("Imposto", kImposto),
    F<&TDetCollectionItem::pDevol>("pDevol", {"pDevol", Always, "impostoDevol"}, {"UA", "PDevol"}),
    F<&TDetCollectionItem::vIPIDevol>("vIPIDevol", {"vIPIDevol", Always, "impostoDevol"},
                                      {"UA", "VIPIDevol", Only310}, {"UA3", "vIPIDevol"}),
    F<&TDetCollectionItem::infAdProd>("infAdProd", {"infAdProd"}, {"H", "InfAdProd"}),
    G<&TDetCollectionItem::obsCont>("obsCont", kObs),
    G<&TDetCollectionItem::obsFisco>("obsFisco", kObs),
};

// ---- totals ------------------------------------------------------------------------

inline constexpr Field kICMSTot[] = {
    F<&TICMSTot::vBC>("vBC", {"vBC"}, {"W02", "vBC"}),
    F<&TICMSTot::vICMS>("vICMS", {"vICMS"}, {"W02", "vICMS"}),
    F<&TICMSTot::vICMSDeson>("vICMSDeson", {"vICMSDeson"}, {"W02", "vICMSDeson"}),
    F<&TICMSTot::vFCPUFDest>("vFCPUFDest", {"vFCPUFDest"}, {"W04C", "vFCPUFDest"}),
    F<&TICMSTot::vICMSUFDest>("vICMSUFDest", {"vICMSUFDest"}, {"W04E", "vICMSUFDest"}),
    F<&TICMSTot::vICMSUFRemet>("vICMSUFRemet", {"vICMSUFRemet"}, {"W04G", "vICMSUFRemet"}),
    F<&TICMSTot::vFCP>("vFCP", {"vFCP"}, {"W02", "vFCP"}),
    F<&TICMSTot::vBCST>("vBCST", {"vBCST"}, {"W02", "vBCST"}),
    F<&TICMSTot::vST>("vST", {"vST"}, {"W02", "vST"}),
    F<&TICMSTot::vFCPST>("vFCPST", {"vFCPST"}, {"W02", "vFCPST"}),
    F<&TICMSTot::vFCPSTRet>("vFCPSTRet", {"vFCPSTRet"}, {"W02", "vFCPSTRet"}),
    F<&TICMSTot::vProd>("vProd", {"vProd"}, {"W02", "vProd"}),
    F<&TICMSTot::vFrete>("vFrete", {"vFrete"}, {"W02", "vFrete"}),
    F<&TICMSTot::vSeg>("vSeg", {"vSeg"}, {"W02", "vSeg"}),
    F<&TICMSTot::vDesc>("vDesc", {"vDesc"}, {"W02", "vDesc"}),
    F<&TICMSTot::vII>("vII", {"vII"}, {"W02", "vII"}),
    F<&TICMSTot::vIPI>("vIPI", {"vIPI"}, {"W02", "vIPI"}),
    F<&TICMSTot::vIPIDevol>("vIPIDevol", {"vIPIDevol"}, {"W02", "vIPIDevol"}),
    F<&TICMSTot::vPIS>("vPIS", {"vPIS"}, {"W02", "vPIS"}),
    F<&TICMSTot::vCOFINS>("vCOFINS", {"vCOFINS"}, {"W02", "vCOFINS"}),
    F<&TICMSTot::vOutro>("vOutro", {"vOutro"}, {"W02", "vOutro"}),
    F<&TICMSTot::vNF>("vNF", {"vNF"}, {"W02", "vNF"}),
    F<&TICMSTot::vTotTrib>("vTotTrib", {"vTotTrib"}, {"W02", "vTotTrib"}),
    F<&TICMSTot::vICMSMono>("vICMSMono", {"vICMSMono"}),
    F<&TICMSTot::vICMSMonoReten>("vICMSMonoReten", {"vICMSMonoReten"}),
    F<&TICMSTot::vICMSMonoRet>("vICMSMonoRet", {"vICMSMonoRet"}),
    F<&TICMSTot::qBCMono>("qBCMono", {"qBCMono"}),
    F<&TICMSTot::qBCMonoReten>("qBCMonoReten", {"qBCMonoReten"}),
    F<&TICMSTot::qBCMonoRet>("qBCMonoRet", {"qBCMonoRet"}),
};

// For XML older than 3.00 only the first five values are read; the seven from dCompet on start
// with 3.00. The TXT sources carry no limit, so the layout of W17 in each version decides, and a
// field it does not have gives empty text.
inline constexpr Field kISSQNtot[] = {
    F<&TISSQNtot::vServ>("vServ", {"vServ"}, {"W17", "VServ"}),
    F<&TISSQNtot::vBC>("vBC", {"vBC"}, {"W17", "VBC"}),
    F<&TISSQNtot::vISS>("vISS", {"vISS"}, {"W17", "VISS"}),
    F<&TISSQNtot::vPIS>("vPIS", {"vPIS"}, {"W17", "VPIS"}),
    F<&TISSQNtot::vCOFINS>("vCOFINS", {"vCOFINS"}, {"W17", "VCOFINS"}),
    F<&TISSQNtot::dCompet, K::Date>("dCompet", {"dCompet", Since300}, {"W17", "dCompet"}),
    F<&TISSQNtot::vDeducao>("vDeducao", {"vDeducao", Since300}, {"W17", "vDeducao"}),
    F<&TISSQNtot::vOutro>("vOutro", {"vOutro", Since300}, {"W17", "vOutro"}),
    F<&TISSQNtot::vDescIncond>("vDescIncond", {"vDescIncond", Since300}, {"W17", "vDescIncond"}),
    F<&TISSQNtot::vDescCond>("vDescCond", {"vDescCond", Since300}, {"W17", "vDescCond"}),
    F<&TISSQNtot::vISSRet>("vISSRet", {"vISSRet", Since300}, {"W17", "vISSRet"}),
    F<&TISSQNtot::cRegTrib>("cRegTrib", {"cRegTrib", Since300}, {"W17", "cRegTrib"}),
};

// One W23 record fills the group. These are the federal amounts withheld on the whole invoice; the
// ISS withheld is kept apart in kISSQNtot, and the ICMS withheld on transport in kRetTransp.
inline constexpr Field kRetTrib[] = {
    F<&TretTrib::vRetPIS>("vRetPIS", {"vRetPIS"}, {"W23", "VRetPIS"}),
    F<&TretTrib::vRetCOFINS>("vRetCOFINS", {"vRetCOFINS"}, {"W23", "VRetCOFINS"}),
    F<&TretTrib::vRetCSLL>("vRetCSLL", {"vRetCSLL"}, {"W23", "VRetCSLL"}),
    F<&TretTrib::vBCIRRF>("vBCIRRF", {"vBCIRRF"}, {"W23", "VBCIRRF"}),
    F<&TretTrib::vIRRF>("vIRRF", {"vIRRF"}, {"W23", "VIRRF"}),
    F<&TretTrib::vBCRetPrev>("vBCRetPrev", {"vBCRetPrev"}, {"W23", "VBCRetPrev"}),
    F<&TretTrib::vRetPrev>("vRetPrev", {"vRetPrev"}, {"W23", "VRetPrev"}),
};

// This level has no values of its own, so each total is stored one group further down: ICMSTot
// from W02 with W04C, W04E and W04G, ISSQNtot from W17, retTrib from W23. A new total belongs in
// one of those tables unless TTotal itself gains a member.
inline constexpr Field kTotal[] = {
    G<&TTotal::ICMSTot>("ICMSTot", kICMSTot),
    G<&TTotal::ISSQNtot>("ISSQNtot", kISSQNtot),
    G<&TTotal::retTrib>("retTrib", kRetTrib),
};

// ---- transport ---------------------------------------------------------------------

inline constexpr Field kTransporta[] = {
    F<&TTransporta::CNPJCPF>("CNPJCPF", {"CNPJ", Always, {}, K::CnpjCpf}, {"X04", "CNPJ"}, {"X05", "CPF"}),
    F<&TTransporta::xNome>("xNome", {"xNome"}, {"X03", "XNome"}),
    F<&TTransporta::IE>("IE", {"IE"}, {"X03", "IE"}),
    F<&TTransporta::xEnder>("xEnder", {"xEnder"}, {"X03", "XEnder"}),
    F<&TTransporta::xMun>("xMun", {"xMun"}, {"X03", "XMun"}),
    F<&TTransporta::UF>("UF", {"UF"}, {"X03", "UF"}),
};

// One X11 record fills the group. In XML cMunFG asks for the kind StrictInt, whereas its TXT
// source keeps the member's own kind, so the same text may be treated differently by the two
// readers. CFOP stays raw text in both.
inline constexpr Field kRetTransp[] = {
    F<&TretTransp::vServ>("vServ", {"vServ"}, {"X11", "VServ"}),
    F<&TretTransp::vBCRet>("vBCRet", {"vBCRet"}, {"X11", "VBCRet"}),
    F<&TretTransp::pICMSRet>("pICMSRet", {"pICMSRet"}, {"X11", "PICMSRet"}),
    F<&TretTransp::vICMSRet>("vICMSRet", {"vICMSRet"}, {"X11", "VICMSRet"}),
    F<&TretTransp::CFOP>("CFOP", {"CFOP", Always, {}, K::RawText}, {"X11", "CFOP", Always, K::RawText}),
    F<&TretTransp::cMunFG>("cMunFG", {"cMunFG", Always, {}, K::StrictInt}, {"X11", "CMunFG"}),
};

// veicTransp (X18) and each reboque (X22).
inline constexpr Field kVeicTransp[] = {
    F<&TveicTransp::placa>("placa", {"placa"}, {"X18 X22", "Placa"}),
    F<&TveicTransp::UF>("UF", {"UF"}, {"X18 X22", "UF"}),
    F<&TveicTransp::RNTC>("RNTC", {"RNTC"}, {"X18 X22", "RNTC"}),
};

// One X33 record holds one seal. The list belongs to a volume and not to the transport group, so
// an X26 has to come first; a record whose list entry was not opened earlier makes the TXT reader
// throw.
inline constexpr Field kLacres[] = {
    F<&TLacresCollectionItem::nLacre>("nLacre", {"nLacre"}, {"X33", "NLacre"}),
};

// Each X26 record is one volume, and the seals after it are its own list. In the sequence X26,
// X33, X33, X26 there are two volumes and both seals belong to the first, so the order of lines in
// the file carries meaning that no field repeats.
inline constexpr Field kVol[] = {
    F<&TVolCollectionItem::qVol>("qVol", {"qVol"}, {"X26", "QVol"}),
    F<&TVolCollectionItem::esp>("esp", {"esp"}, {"X26", "Esp"}),
    F<&TVolCollectionItem::marca>("marca", {"marca"}, {"X26", "Marca"}),
    F<&TVolCollectionItem::nVol>("nVol", {"nVol"}, {"X26", "NVol"}),
    F<&TVolCollectionItem::pesoL>("pesoL", {"pesoL"}, {"X26", "PesoL"}),
    F<&TVolCollectionItem::pesoB>("pesoB", {"pesoB"}, {"X26", "PesoB"}),
    L<&TVolCollectionItem::Lacres>("Lacres", kLacres),
};

// The towing vehicle and the trailers use the same table, once as a single group and once as a
// list. Its rows accept X18 and X22 alike, so the choice between veicTransp and a new Reboque
// entry has to be made from the record, outside the table. The rows vagao and balsa have a record
// each, X25A and X25B, apart from modFrete in X.
inline constexpr Field kTransp[] = {
    F<&TTransp::modFrete>("modFrete", {"modFrete"}, {"X", "ModFrete"}),
    G<&TTransp::Transporta>("Transporta", kTransporta),
    G<&TTransp::retTransp>("retTransp", kRetTransp),
    G<&TTransp::veicTransp>("veicTransp", kVeicTransp),
    L<&TTransp::Vol>("Vol", kVol),
    L<&TTransp::Reboque>("Reboque", kVeicTransp),
    F<&TTransp::vagao>("vagao", {"vagao"}, {"X25A", "Vagao"}),
    F<&TTransp::balsa>("balsa", {"balsa"}, {"X25B", "Balsa"}),
};

// ---- billing and payment -------------------------------------------------------------

inline constexpr Field kFat[] = {
    F<&TFat::nFat>("nFat", {"nFat"}, {"Y02", "NFat"}),
    F<&TFat::vOrig>("vOrig", {"vOrig"}, {"Y02", "VOrig"}),
    F<&TFat::vDesc>("vDesc", {"vDesc"}, {"Y02", "VDesc"}),
    F<&TFat::vLiq>("vLiq", {"vLiq"}, {"Y02", "VLiq"}),
};

// One Y07 record is one instalment and one entry. The due date states K::Date, as the other plain
// dates do, so no time of day is expected in its text.
inline constexpr Field kDup[] = {
    F<&TDupCollectionItem::nDup>("nDup", {"nDup"}, {"Y07", "NDup"}),
    F<&TDupCollectionItem::dVenc, K::Date>("dVenc", {"dVenc"}, {"Y07", "DVenc"}),
    F<&TDupCollectionItem::vDup>("vDup", {"vDup"}, {"Y07", "VDup"}),
};

// The invoice total is a single group filled by Y02, and the instalments are a list filled by Y07.
// Both hang directly from the billing group, so an instalment is not nested in Fat and nothing in
// the tables links the sum of the instalments to vLiq.
inline constexpr Field kCobr[] = {
    G<&TCobr::Fat>("Fat", kFat),
    L<&TCobr::Dup>("Dup", kDup),
};

// Before 4.00 one YA record is one payment with its card; from 4.00 on YA01
// is a payment and YA04 its card.
inline constexpr Field kPag[] = {
    F<&TpagCollectionItem::tPag>("tPag", {"tPag"}, {"YA", "TPag"}, {"YA01", "tPag"}),
    F<&TpagCollectionItem::xPag>("xPag", {"xPag"}),
    F<&TpagCollectionItem::vPag>("vPag", {"vPag"}, {"YA", "VPag"}, {"YA01", "vPag"}),
    F<&TpagCollectionItem::tpIntegra>("tpIntegra", {"tpIntegra", Always, "card"}, {"YA", "Card"}),
    F<&TpagCollectionItem::CNPJ>("CNPJ", {"CNPJ", Always, "card"}, {"YA YA04", "CNPJ"}),
    F<&TpagCollectionItem::tBand>("tBand", {"tBand", Always, "card"}, {"YA", "TBand"}, {"YA04", "tBand"}),
    F<&TpagCollectionItem::cAut>("cAut", {"cAut", Always, "card"}, {"YA", "CAut"}, {"YA04", "cAut"}),
    F<&TpagCollectionItem::indPag>("indPag", {"indPag"}, {"YA01", "indPag"}),
};

// The change given, a field of the payments' list itself (4.00).
inline constexpr Field kTroco[] = {
    F<&TpagCollection::vTroco>("vTroco", {"vTroco"}, {"YA09", "vTroco"}),
};

// Both rows have XML sources only. The flag that goes with this group, indIntermed in kIde, has no
// TXT source either, so the tables give the TXT reader nothing about an intermediary.
inline constexpr Field kInfIntermed[] = {
    F<&TinfIntermed::CNPJ>("CNPJ", {"CNPJ"}),
    F<&TinfIntermed::idCadIntTran>("idCadIntTran", {"idCadIntTran"}),
};

// ---- additional information ------------------------------------------------------------

inline constexpr Field kProcRef[] = {
    F<&TprocRefCollectionItem::nProc>("nProc", {"nProc"}, {"Z10", "NProc"}),
    F<&TprocRefCollectionItem::indProc>("indProc", {"indProc"}, {"Z10", "IndProc"}),
    F<&TprocRefCollectionItem::tpAto>("tpAto", {"tpAto"}),
};

// The two free texts come from Z, and each list from its own record: Z04 for obsCont, Z07 for
// obsFisco, Z10 for procRef. Since kObs names Z04 and Z07 in the same rows, the reader must pick
// the list from the record before it applies the table. In XML the name xCampo is an attribute,
// while in TXT it is an ordinary field.
inline constexpr Field kInfAdic[] = {
    F<&TInfAdic::infAdFisco>("infAdFisco", {"infAdFisco"}, {"Z", "InfAdFisco"}),
    F<&TInfAdic::infCpl>("infCpl", {"infCpl"}, {"Z", "InfCpl"}),
    L<&TInfAdic::obsCont>("obsCont", kObs),
    L<&TInfAdic::obsFisco>("obsFisco", kObs),
    L<&TInfAdic::procRef>("procRef", kProcRef),
};

// One ZA record serves every version, and its layout decides which of the five fields it holds; a
// field it does not have gives empty text, so a reader of the group should expect some members
// without content. The member is UFembarq but the tag UFEmbarq, with a capital E.
inline constexpr Field kExporta[] = {
    F<&TExporta::UFembarq>("UFembarq", {"UFEmbarq"}, {"ZA", "UFEmbarq"}),
    F<&TExporta::xLocEmbarq>("xLocEmbarq", {"xLocEmbarq"}, {"ZA", "XLocEmbarq"}),
    F<&TExporta::UFSaidaPais>("UFSaidaPais", {"UFSaidaPais"}, {"ZA", "UFSaidaPais"}),
    F<&TExporta::xLocExporta>("xLocExporta", {"xLocExporta"}, {"ZA", "XLocExporta"}),
    F<&TExporta::xLocDespacho>("xLocDespacho", {"xLocDespacho"}, {"ZA", "XLocDespacho"}),
};

inline constexpr Field kCompra[] = {
    F<&TCompra::xNEmp>("xNEmp", {"xNEmp"}, {"ZB", "XNEmp"}),
    F<&TCompra::xPed>("xPed", {"xPed"}, {"ZB", "XPed"}),
    F<&TCompra::xCont>("xCont", {"xCont"}, {"ZB", "XCont"}),
};

// One ZC04 record is one day's supply. In XML the day is an attribute of the element and not a
// child, hence the kind IntAttribute; leaving that out would make the reader look for a child tag.
// In TXT it is an ordinary field, read with the member's own kind.
inline constexpr Field kForDia[] = {
    F<&TForDiaCollectionItem::dia>("dia", {"dia", Always, {}, K::IntAttribute}, {"ZC04", "Dia"}),
    F<&TForDiaCollectionItem::qtde>("qtde", {"qtde"}, {"ZC04", "Qtde"}),
};

// One ZC10 record is one deduction and one entry. The total of the deductions is not summed from
// this list but read separately, as vTotDed in kCana.
inline constexpr Field kDeduc[] = {
    F<&TDeducCollectionItem::xDed>("xDed", {"xDed"}, {"ZC10", "XDed"}),
    F<&TDeducCollectionItem::vDed>("vDed", {"vDed"}, {"ZC10", "VDed"}),
};

// The row order follows the model and not the reading order: safra at the top and vLiqFor at the
// bottom come from the same ZC line, while the two lists between them are filled from the separate
// records ZC04 and ZC10. The totals are taken as written in the file and are not worked out from
// the entries.
inline constexpr Field kCana[] = {
    F<&TCana::safra>("safra", {"safra"}, {"ZC", "Safra"}),
    F<&TCana::ref>("ref", {"ref"}, {"ZC", "Ref"}),
    L<&TCana::fordia>("fordia", kForDia),
    F<&TCana::qTotMes>("qTotMes", {"qTotMes"}, {"ZC", "QTotMes"}),
    F<&TCana::qTotAnt>("qTotAnt", {"qTotAnt"}, {"ZC", "QTotAnt"}),
    F<&TCana::qTotGer>("qTotGer", {"qTotGer"}, {"ZC", "QTotGer"}),
    L<&TCana::deduc>("deduc", kDeduc),
    F<&TCana::vFor>("vFor", {"vFor"}, {"ZC", "VFor"}),
    F<&TCana::vTotDed>("vTotDed", {"vTotDed"}, {"ZC", "VTotDed"}),
    F<&TCana::vLiqFor>("vLiqFor", {"vLiqFor"}, {"ZC", "VLiqFor"}),
};

// The table has no TXT source, so it adds no signature to an invoice read from TXT. The values are
// stored as they are found; nothing in the table compares the digest or verifies the signature.
inline constexpr Field kSignature[] = {
    F<&TSignature::URI>("URI"),  // attribute of Reference, read by the XML reader
    F<&TSignature::DigestValue>("DigestValue", {"DigestValue"}),
    F<&TSignature::SignatureValue>("SignatureValue", {"SignatureValue"}),
    F<&TSignature::X509Certificate>("X509Certificate", {"X509Certificate"}),
};

// ---- protocol and supplements ------------------------------------------------------------

inline constexpr Field kProcNFe[] = {
    F<&TProcNFe::tpAmb>("tpAmb", {"tpAmb"}),
    F<&TProcNFe::verAplic>("verAplic", {"verAplic"}),
    F<&TProcNFe::chNFe>("chNFe", {"chNFe"}),
    F<&TProcNFe::dhRecbto, K::DateTime>("dhRecbto", {"dhRecbto"}),
    F<&TProcNFe::nProt>("nProt", {"nProt"}),
    F<&TProcNFe::digVal>("digVal", {"digVal"}),
    F<&TProcNFe::cStat>("cStat", {"cStat"}),
    F<&TProcNFe::xMotivo>("xMotivo", {"xMotivo"}),
    F<&TProcNFe::cMsg>("cMsg", {"cMsg"}),
    F<&TProcNFe::xMsg>("xMsg", {"xMsg"}),
    F<&TProcNFe::PathNFe>("PathNFe"),
    F<&TProcNFe::PathRetConsReciNFe>("PathRetConsReciNFe"),
    F<&TProcNFe::PathRetConsSitNFe>("PathRetConsSitNFe"),
    F<&TProcNFe::Versao>("Versao"),
    F<&TProcNFe::XML_NFe>("XML_NFe"),
    F<&TProcNFe::XML_prot>("XML_prot"),
};

// Both values have an XML source alone, so an invoice read from TXT gets neither of them through
// this table, and nothing here builds a QR code from the invoice's data.
inline constexpr Field kInfNFeSupl[] = {
    F<&TinfNFeSupl::qrCode>("qrCode", {"qrCode"}),
    F<&TinfNFeSupl::urlChave>("urlChave", {"urlChave"}),
};

// Two records share this group: ZD01 has the contact data and ZD07 adds idCSRT and hashCSRT. ZD07
// repeats nothing from ZD01, so it has to go into the same group without clearing it first.
inline constexpr Field kInfRespTec[] = {
    F<&TinfRespTec::CNPJ>("CNPJ", {"CNPJ"}, {"ZD01", "CNPJ"}),
    F<&TinfRespTec::xContato>("xContato", {"xContato"}, {"ZD01", "xContato"}),
    F<&TinfRespTec::email>("email", {"email"}, {"ZD01", "email"}),
    F<&TinfRespTec::fone>("fone", {"fone"}, {"ZD01", "fone"}),
    F<&TinfRespTec::idCSRT>("idCSRT", {"idCSRT"}, {"ZD07", "idCSRT"}),
    F<&TinfRespTec::hashCSRT>("hashCSRT", {"hashCSRT"}, {"ZD07", "hashCSRT"}),
};

// ---- the document ------------------------------------------------------------------------

inline void* AccessTroco(void* nfe) { return &static_cast<TNFe*>(nfe)->pag.vTroco; }

// Retirada and Entrega share one table, as do the two lists and groups of observations further
// down. The row vTroco is written out in full because the value lies inside the member pag, and a
// pointer to a member of TNFe cannot reach a member of a member. AccessTroco makes that step
// instead: it casts the untyped pointer back to TNFe, so it must be handed the invoice itself; the
// address of any other object would give undefined behaviour.
inline constexpr Field kNFe[] = {
    G<&TNFe::infNFe>("infNFe", kInfNFe),
    G<&TNFe::Ide>("Ide", kIde),
    G<&TNFe::Emit>("Emit", kEmit),
    G<&TNFe::Avulsa>("Avulsa", kAvulsa),
    G<&TNFe::Dest>("Dest", kDest),
    G<&TNFe::Retirada>("Retirada", kLocal),
    G<&TNFe::Entrega>("Entrega", kLocal),
    L<&TNFe::Det>("Det", kDet),
    G<&TNFe::Total>("Total", kTotal),
    G<&TNFe::Transp>("Transp", kTransp),
    G<&TNFe::Cobr>("Cobr", kCobr),
    L<&TNFe::pag>("pag", kPag),
    // The change follows the payments in the dump, a list carrying no fields
    // of its own there; its sources are in kTroco.
    Field{"vTroco", Kind::Decimal, ReadAs::Decimal, &AccessTroco},
    G<&TNFe::infIntermed>("infIntermed", kInfIntermed),
    G<&TNFe::InfAdic>("InfAdic", kInfAdic),
    G<&TNFe::exporta>("exporta", kExporta),
    G<&TNFe::compra>("compra", kCompra),
    G<&TNFe::cana>("cana", kCana),
    G<&TNFe::signature>("signature", kSignature),
    G<&TNFe::procNFe>("procNFe", kProcNFe),
    L<&TNFe::autXML>("autXML", kAutXML),
    G<&TNFe::infNFeSupl>("infNFeSupl", kInfNFeSupl),
    G<&TNFe::infRespTec>("infRespTec", kInfRespTec),
};

}  // namespace schema
