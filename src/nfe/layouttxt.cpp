/*
 * Builds the field layouts of four versions of the NF-e TXT format from constant tables and
 * answers at which position a field stands in a record. Version 4.00 is written out whole; an
 * older version is made by walking the 4.00 table, leaving out the records it lacks, swapping in
 * its own field lists and appending the records only it has. The first call of ForVersion builds
 * all four layouts, and later calls only search them. Each record is kept in two forms filled by
 * the same call of add: a text line for display of the layout, and a record with a
 * name-to-position table for lookups. Identifiers and field names are turned to upper case while
 * building, so a lookup must do the same to its arguments.
 */
#include "nfe/layouttxt.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// A record and its field names separated by "|", as they are written in the
// layout manual of the NF-e TXT format (letter case as given there).
struct LayoutRecord {
    // Letter case differs between the tables ("F02b" in the 4.00 table, "F02B" in the lists of
    // missing records), so identifiers have to be compared in upper case, as Find and Holds do.
    std::string_view id;
    // The order of the names is the data: a field's position is its place in this list, counted
    // from 1. Empty for a record that has no fields, such as "N" or "W" in version 4.00.
    std::string_view fields;
};

// Version 4.00, whole. The older versions are given by their differences: the
// records whose fields differ or that only they have, and the records of
// version 4.00 that they lack.
constexpr LayoutRecord kLayout400[] = {
    {"B", "cUF|cNF|NatOp|mod|serie|nNF|dhEmi|dhSaiEnt|tpNF|idDest|cMunFG|tpImp|tpEmis|CDV|tpAmb|finNFe|indFinal|indPres|procEmi|verProc|dhCont|xJust"},
    {"BA02", "refNFe"},
    {"BA03", "cUF|AAMM|CNPJ|Mod|serie|nNF"},
    {"BA10", "cUF|AAMM|IE|Mod|serie|nNF|refCTe"},
    {"BA13", "CNPJ"},
    {"BA14", "CPF"},
    {"BA20", "mod|nECF|nCOO"},
    {"C", "XNome|XFant|IE|IEST|IM|CNAE|CRT"},
    {"C02", "CNPJ"},
    {"C02a", "CPF"},
    {"C05", "XLgr|Nro|xCpl|xBairro|CMun|XMun|UF|CEP|CPais|XPais|Fone"},
    {"D", "CNPJ|XOrgao|Matr|XAgente|Fone|UF|NDAR|DEmi|VDAR|RepEmi|DPag"},
    {"E", "XNome|indIEDest|IE|ISUF|IM|EMAIL"},
    {"E02", "CNPJ"},
    {"E03", "CPF"},
    {"E03a", "idEstrangeiro"},
    {"E05", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF|CEP|CPais|XPais|Fone"},
    {"F", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF|CEP|CPais|XPais|Fone|Email|IE"},
    {"F02", "CNPJ"},
    {"F02a", "CPF"},
    {"F02b", "XNome"},
    {"G", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF|CEP|CPais|XPais|Fone|Email|IE"},
    {"G02", "CNPJ"},
    {"G02a", "CPF"},
    {"G02b", "XNome"},
    {"GA02", "CNPJ"},
    {"GA03", "CPF"},
    {"H", "NItem|InfAdProd"},
    {"I", "CProd|CEAN|XProd|NCM|EXTIPI|CFOP|UCom|QCom|VUnCom|VProd|CEANTrib|UTrib|QTrib|VUnTrib|VFrete|VSeg|VDesc|VOutro|indTot|xPed|nItemPed|nFCI|indEscala|CNPJFab|cBenef"},
    {"I05a", "NVE"},
    {"I05c", "CEST"},
    {"I18", "NDI|DDI|XLocDesemb|UFDesemb|DDesemb|tpViaTransp|vAFRMM|tpIntermedio|CNPJ|UFTerceiro|CExportador"},
    {"I25", "NAdicao|NSeqAdic|CFabricante|VDescDI|nDraw"},
    {"I50", "nDraw"},
    {"I52", "nRE|chNFe|qExport"},
    {"I80", "nLote|qLote|dFab|dVal|cAgreg"},
    {"JA", "tpOp|chassi|cCor|xCor|pot|Cilin|pesoL|pesoB|NSerie|TpComb|NMotor|CMT|Dist|AnoMod|AnoFab|TpPint|TpVeic|EspVeic|VIN|CondVeic|CMod|cCorDENATRAN|lota|tpRest"},
    {"K", "cProdANVISA|xMotivoIsencao|vPMC"},
    {"L", "TpArma|NSerie|NCano|Descr"},
    {"LA", "cProdANP|descANP|pGLP|pGNn|pGNi|vPart|CODIF|qTemp|UFCons"},
    {"LA07", "QBCProd|VAliqProd|VCIDE"},
    {"LA11", "nBico|nBomba|nTanque|vEncIni|vEncFin"},
    {"LB", "nRECOPI"},
    {"M", "VTotTrib"},
    {"N", ""},
    {"N02", "Orig|CST|ModBC|VBC|PICMS|VICMS|pFCP|vFCP"},
    {"N03", "Orig|CST|ModBC|VBC|PICMS|VICMS|vBCFCP|pFCP|vFCP|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|vBCFCPST|pFCPST|vFCPST"},
    {"N04", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|vBCFCP|pFCP|vFCP|VICMSDeson|MotDesICMS"},
    {"N05", "Orig|CST|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|vBCFCPST|pFCPST|vFCPST|VICMSDeson|MotDesICMS"},
    {"N06", "Orig|CST|vICMSDeson|MotDesICMS"},
    {"N07", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMSOp|PDif|VICMSDif|VICMS|vBCFCP|pFCP|vFCP"},
    {"N08", "Orig|CST|VBCSTRet|pST|vICMSSubstituto|vICMSSTRet|vBCFCPSTRet|pFCPSTRet|vFCPSTRet|pRedBCEfet|vBCEfet|pICMSEfet|vICMSEfet"},
    {"N09", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|vBCFCP|pFCP|vFCP|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|vBCFCPST|pFCPST|vFCPST|VICMSDeson|MotDesICMS"},
    {"N10", "Orig|CST|ModBC|VBC|PRedBC|PICMS|VICMS|vBCFCP|pFCP|vFCP|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|vBCFCPST|pFCPST|vFCPST|VICMSDeson|MotDesICMS"},
    {"N10a", "Orig|CST|ModBC|VBC|PRedBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|pBCOp|UFST"},
    {"N10b", "Orig|CST|vBCSTRet|pST|vICMSSubstituto|vICMSSTRet|vBCFCPSTRet|pFCPSTRet|vFCPSTRet|vBCSTDest|vICMSSTDest|pRedBCEfet|vBCEfet|pICMSEfet|vICMSEfet"},
    {"N10c", "Orig|CSOSN|pCredSN|vCredICMSSN"},
    {"N10d", "Orig|CSOSN"},
    {"N10e", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|vBCFCPST|pFCPST|vFCPST|pCredSN|vCredICMSSN"},
    {"N10f", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|vBCFCPST|pFCPST|vFCPST"},
    {"N10g", "Orig|CSOSN|vBCSTRet|pST|vICMSSubstituto|vICMSSTRet|vBCFCPSTRet|pFCPSTRet|vFCPSTRet|pRedBCEfet|vBCEfet|pICMSEfet|vICMSEfet"},
    {"N10h", "Orig|CSOSN|modBC|vBC|pRedBC|pICMS|vICMS|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|vBCFCPST|pFCPST|vFCPST|pCredSN|vCredICMSSN"},
    {"NA", "vBCUFDest|vBCFCPUFDest|pFCPUFDest|pICMSUFDest|pICMSInter|pICMSInterPart|vFCPUFDest|vICMSUFDest|vICMSUFRemet"},
    {"O", "CNPJProd|CSelo|QSelo|CEnq"},
    {"O07", "CST|VIPI"},
    {"O10", "VBC|PIPI|VIPI"},
    {"O11", "QUnid|VUnid|VIPI"},
    {"O08", "CST"},
    {"P", "VBC|VDespAdu|VII|VIOF"},
    {"Q", ""},
    {"Q02", "CST|VBC|PPIS|VPIS"},
    {"Q03", "CST|QBCProd|VAliqProd|VPIS"},
    {"Q04", "CST"},
    {"Q05", "CST|VPIS"},
    {"Q07", "VBC|PPIS|VPIS"},
    {"Q10", "QBCProd|VAliqProd"},
    {"R", "VPIS"},
    {"R02", "VBC|PPIS|VPIS"},
    {"R04", "QBCProd|VAliqProd|VPIS"},
    {"S", ""},
    {"S02", "CST|VBC|PCOFINS|VCOFINS"},
    {"S03", "CST|QBCProd|VAliqProd|VCOFINS"},
    {"S04", "CST"},
    {"S05", "CST|VCOFINS"},
    {"S07", "VBC|PCOFINS"},
    {"S09", "QBCProd|VAliqProd"},
    {"T", "VCOFINS"},
    {"T02", "VBC|PCOFINS"},
    {"T04", "QBCProd|VAliqProd"},
    {"U", "VBC|VAliq|VISSQN|CMunFG|CListServ|VDeducao|VOutro|VDescIncond|VDescCond|VISSRet|IndISS|CServico|CMun|CPais|NProcesso|IndIncentivo"},
    {"UA", "PDevol"},
    {"UA3", "vIPIDevol"},
    {"W", ""},
    {"W02", "vBC|vICMS|vICMSDeson|vFCP|vBCST|vST|vFCPST|vFCPSTRet|vProd|vFrete|vSeg|vDesc|vII|vIPI|vIPIDevol|vPIS|vCOFINS|vOutro|vNF|vTotTrib"},
    {"W04c", "vFCPUFDest"},
    {"W04e", "vICMSUFDest"},
    {"W04g", "vICMSUFRemet"},
    {"W17", "VServ|VBC|VISS|VPIS|VCOFINS|dCompet|vDeducao|vOutro|vDescIncond|vDescCond|vISSRet|cRegTrib"},
    {"W23", "VRetPIS|VRetCOFINS|VRetCSLL|VBCIRRF|VIRRF|VBCRetPrev|VRetPrev"},
    {"X", "ModFrete"},
    {"X03", "XNome|IE|XEnder|XMun|UF"},
    {"X04", "CNPJ"},
    {"X05", "CPF"},
    {"X11", "VServ|VBCRet|PICMSRet|VICMSRet|CFOP|CMunFG"},
    {"X18", "Placa|UF|RNTC"},
    {"X22", "Placa|UF|RNTC"},
    {"X25a", "Vagao"},
    {"X25b", "Balsa"},
    {"X26", "QVol|Esp|Marca|NVol|PesoL|PesoB"},
    {"X33", "NLacre"},
    {"Y", ""},
    {"Y02", "NFat|VOrig|VDesc|VLiq"},
    {"Y07", "NDup|DVenc|VDup"},
    {"YA", ""},
    {"YA01", "indPag|tPag|vPag"},
    {"YA04", "CNPJ|tBand|cAut"},
    {"YA09", "vTroco"},
    {"Z", "InfAdFisco|InfCpl"},
    {"Z04", "XCampo|XTexto"},
    {"Z07", "XCampo|XTexto"},
    {"Z10", "NProc|IndProc"},
    {"ZA", "UFSaidaPais|XLocExporta|XLocDespacho"},
    {"ZB", "XNEmp|XPed|XCont"},
    {"ZC", "Safra|Ref|QTotMes|QTotAnt|QTotGer|VFor|VTotDed|VLiqFor"},
    {"ZC04", "Dia|Qtde"},
    {"ZC10", "XDed|VDed"},
    {"ZD01", "CNPJ|xContato|email|fone"},
    {"ZD07", "idCSRT|hashCSRT"},
};

// Every identifier here also occurs in version 4.00, so these entries only replace field lists and
// none is appended. The YA group shows the effect: in 3.10 TPag is field 1 of record YA itself,
// while in 4.00 YA is empty and tPag is field 2 of YA01.
constexpr LayoutRecord kDifferences310[] = {
    {"B", "cUF|cNF|NatOp|indPag|mod|serie|nNF|dhEmi|dhSaiEnt|tpNF|idDest|cMunFG|tpImp|tpEmis|CDV|tpAmb|finNFe|indFinal|indPres|procEmi|verProc|dhCont|xJust"},
    {"F", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"G", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"I", "CProd|CEAN|XProd|NCM|EXTIPI|CFOP|UCom|QCom|VUnCom|VProd|CEANTrib|UTrib|QTrib|VUnTrib|VFrete|VSeg|VDesc|VOutro|indTot|xPed|nItemPed|nFCI"},
    {"K", "NLote|QLote|DFab|DVal|VPMC"},
    {"LA", "CProdANP|pMixGN|CODIF|QTemp|UFCons"},
    {"N02", "Orig|CST|ModBC|VBC|PICMS|VICMS"},
    {"N03", "Orig|CST|ModBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N04", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|VICMSDeson|MotDesICMS"},
    {"N05", "Orig|CST|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|VICMSDeson|MotDesICMS"},
    {"N07", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMSOp|PDif|VICMSDif|VICMS"},
    {"N08", "Orig|CST|VBCSTRet|VICMSSTRet"},
    {"N09", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|VICMSDeson|MotDesICMS"},
    {"N10", "Orig|CST|ModBC|VBC|PRedBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|VICMSDeson|MotDesICMS"},
    {"N10b", "Orig|CST|vBCSTRet|vICMSSTRet|vBCSTDest|vICMSSTDest"},
    {"N10e", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|pCredSN|vCredICMSSN"},
    {"N10f", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST"},
    {"N10g", "Orig|CSOSN|vBCSTRet|vICMSSTRet"},
    {"N10h", "Orig|CSOSN|modBC|vBC|pRedBC|pICMS|vICMS|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|pCredSN|vCredICMSSN"},
    {"NA", "vBCUFDest|pFCPUFDest|pICMSUFDest|pICMSInter|pICMSInterPart|vFCPUFDest|vICMSUFDest|vICMSUFRemet"},
    {"O", "ClEnq|CNPJProd|CSelo|QSelo|CEnq"},
    {"R02", "VBC|PPIS"},
    {"R04", "QBCProd|VAliqProd"},
    {"UA", "ImpostoDevol|PDevol|IPI|VIPIDevol"},
    {"W02", "vBC|vICMS|vICMSDeson|vBCST|vST|vProd|vFrete|vSeg|vDesc|vII|vIPI|vPIS|vCOFINS|vOutro|vNF|vTotTrib"},
    {"X22", "Placa|UF|RNTC|Vagao|Balsa"},
    {"YA", "TPag|VPag|Card|CNPJ|TBand|CAut"},
};

constexpr std::string_view kMissing310[] = {
    "F02B", "G02B", "I80", "LA11", "UA3", "X25A", "X25B", "YA01", "YA04", "YA09", "ZD01", "ZD07",
};

// The entries from B13 on have no 4.00 record of the same identifier and are added as records of
// their own. A record that changed its identifier is given this way: J has the same fields as JA
// of version 4.00, and JA is listed as missing. A change of order alone also needs an entry: in
// X03, UF is field 4 and XMun field 5 here, the reverse of 4.00.
constexpr LayoutRecord kDifferences200[] = {
    {"B", "cUF|cNF|NatOp|indPag|mod|serie|nNF|dEmi|dSaiEnt|hSaiEnt|tpNF|cMunFG|TpImp|TpEmis|CDV|TpAmb|FinNFe|ProcEmi|VerProc|dhCont|xJust"},
    {"E", "XNome|IE|ISUF|EMAIL"},
    {"F", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"G", "XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"I", "CProd|CEAN|XProd|NCM|EXTIPI|CFOP|UCom|QCom|VUnCom|VProd|CEANTrib|UTrib|QTrib|VUnTrib|VFrete|VSeg|VDesc|VOutro|indTot|xPed|nItemPed|nFCI"},
    {"I18", "NDI|DDI|XLocDesemb|UFDesemb|DDesemb|CExportador"},
    {"I25", "NAdicao|NSeqAdic|CFabricante|VDescDI"},
    {"K", "NLote|QLote|DFab|DVal|VPMC"},
    {"N02", "Orig|CST|ModBC|VBC|PICMS|VICMS"},
    {"N03", "Orig|CST|ModBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N04", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS"},
    {"N05", "Orig|CST|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N06", "Orig|CST"},
    {"N07", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS"},
    {"N08", "Orig|CST|VBCSTRet|VICMSSTRet"},
    {"N09", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N10", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N10a", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST|pBCOp|UFST"},
    {"N10b", "Orig|CST|vBCSTRet|vICMSSTRet|vBCSTDest|vICMSSTDest"},
    {"N10e", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|pCredSN|vCredICMSSN"},
    {"N10f", "Orig|CSOSN|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST"},
    {"N10g", "Orig|CSOSN|modBCST|vBCSTRet|vICMSSTRet"},
    {"N10h", "Orig|CSOSN|modBC|vBC|pRedBC|pICMS|vICMS|modBCST|pMVAST|pRedBCST|vBCST|pICMSST|vICMSST|pCredSN|vCredICMSSN"},
    {"O", "ClEnq|CNPJProd|CSelo|QSelo|CEnq"},
    {"O10", "VBC|PIPI"},
    {"O11", "QUnid|VUnid"},
    {"Q07", "VBC|PPIS"},
    {"R02", "VBC|PPIS"},
    {"R04", "QBCProd|VAliqProd"},
    {"U", "VBC|VAliq|VISSQN|CMunFG|CListServ|CSitTrib"},
    {"W02", "VBC|VICMS|VBCST|VST|VProd|VFrete|VSeg|VDesc|VII|VIPI|VPIS|VCOFINS|VOutro|VNF|VTotTrib"},
    {"W17", "VServ|VBC|VISS|VPIS|VCOFINS"},
    {"X03", "XNome|IE|XEnder|UF|XMun"},
    {"ZA", "UFEmbarq|XLocEmbarq"},
    {"B13", "refNFe"},
    {"B14", "cUF|AAMM|CNPJ|Mod|serie|nNF"},
    {"B20a", "cUF|AAMM|IE|Mod|serie|nNF"},
    {"B20d", "CNPJ"},
    {"B20e", "CPF"},
    {"B20i", "refCTe"},
    {"B20j", "mod|nECF|nCOO"},
    {"J", "tpOp|chassi|cCor|xCor|pot|Cilin|pesoL|pesoB|NSerie|TpComb|NMotor|CMT|Dist|AnoMod|AnoFab|TpPint|TpVeic|EspVeic|VIN|CondVeic|CMod|cCorDENATRAN|lota|tpRest"},
    {"L01", "CProdANP|CODIF|QTemp|UFCons"},
    {"L105", "QBCProd|VAliqProd|VCIDE"},
    {"L109", "VBCICMS|VICMS|VBCICMSST|VICMSST"},
    {"L114", "VBCICMSSTDest|VICMSSTDest"},
    {"L117", "VBCICMSSTCons|VICMSSTCons|UFCons"},
};

// Holds records whose content this version keeps under another identifier as well as records it
// has no counterpart for. BA02 is left out here while B13, with the same field refNFe, is added by
// the table above.
constexpr std::string_view kMissing200[] = {
    "BA02", "BA03", "BA10", "BA13", "BA14", "BA20", "E03A", "F02B", "G02B", "GA02", "GA03", "I05A",
    "I05C", "I50", "I52", "I80", "JA", "LA", "LA07", "LA11", "LB", "NA", "UA", "UA3", "W04C",
    "W04E", "W04G", "X25A", "X25B", "YA", "YA01", "YA04", "YA09", "ZC", "ZC04", "ZC10", "ZD01",
    "ZD07",
};

// In F and G the CNPJ is the first field of the record itself, where version 4.00 puts it in F02
// and G02. XLgr is thus field 2 here and field 1 in the later versions. As in 2.00, the entries
// from B13 on are records that 4.00 does not have.
constexpr LayoutRecord kDifferences110[] = {
    {"B", "cUF|cNF|NatOp|indPag|mod|serie|nNF|dEmi|dSaiEnt|tpNF|cMunFG|TpImp|TpEmis|CDV|TpAmb|FinNFe|ProcEmi|VerProc"},
    {"C", "XNome|XFant|IE|IEST|IM|CNAE"},
    {"E", "XNome|IE|ISUF"},
    {"F", "CNPJ|XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"G", "CNPJ|XLgr|Nro|XCpl|XBairro|CMun|XMun|UF"},
    {"I", "CProd|CEAN|XProd|NCM|EXTIPI|Genero|CFOP|UCom|QCom|VUnCom|VProd|CEANTrib|UTrib|QTrib|VUnTrib|VFrete|VSeg|VDesc"},
    {"I18", "NDI|DDI|XLocDesemb|UFDesemb|DDesemb|CExportador"},
    {"I25", "NAdicao|NSeqAdic|CFabricante|VDescDI"},
    {"K", "NLote|QLote|DFab|DVal|VPMC"},
    {"N02", "Orig|CST|ModBC|VBC|PICMS|VICMS"},
    {"N03", "Orig|CST|ModBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N04", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS"},
    {"N05", "Orig|CST|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N06", "Orig|CST"},
    {"N07", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS"},
    {"N08", "Orig|CST|VBCST|VICMSST"},
    {"N09", "Orig|CST|ModBC|PRedBC|VBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"N10", "Orig|CST|ModBC|VBC|PRedBC|PICMS|VICMS|ModBCST|PMVAST|PRedBCST|VBCST|PICMSST|VICMSST"},
    {"O", "ClEnq|CNPJProd|CSelo|QSelo|CEnq"},
    {"O10", "VBC|PIPI"},
    {"O11", "QUnid|VUnid"},
    {"Q07", "VBC|PPIS"},
    {"R02", "VBC|PPIS"},
    {"R04", "QBCProd|VAliqProd"},
    {"U", "VBC|VAliq|VISSQN|CMunFG|CListServ"},
    {"W02", "VBC|VICMS|VBCST|VST|VProd|VFrete|VSeg|VDesc|VII|VIPI|VPIS|VCOFINS|VOutro|VNF|VTotTrib"},
    {"W17", "VServ|VBC|VISS|VPIS|VCOFINS"},
    {"X03", "XNome|IE|XEnder|UF|XMun"},
    {"ZA", "UFEmbarq|XLocEmbarq"},
    {"B13", "refNFe"},
    {"B14", "cUF|AAMM|CNPJ|Mod|serie|nNF"},
    {"J", "TpOp|Chassi|CCor|XCor|Pot|CM3|PesoL|PesoB|NSerie|TpComb|NMotor|CMKG|Dist|RENAVAM|AnoMod|AnoFab|TpPint|TpVeic|EspVeic|VIN|CondVeic|CMod"},
    {"L01", "CProdANP|CODIF|QTemp"},
    {"L105", "QBCProd|VAliqProd|VCIDE"},
    {"L109", "VBCICMS|VICMS|VBCICMSST|VICMSST"},
    {"L114", "VBCICMSSTDest|VICMSSTDest"},
    {"L117", "VBCICMSSTCons|VICMSSTCons|UFCons"},
};

// F02, F02A, G02 and G02A are left out because F and G carry the CNPJ themselves in this version.
// Being listed here wins over an entry in the table of differences: such a record would be
// dropped, and not appended later either, since its identifier is known to 4.00.
constexpr std::string_view kMissing110[] = {
    "BA02", "BA03", "BA10", "BA13", "BA14", "BA20", "E03A", "F02", "F02A", "F02B", "G02", "G02A",
    "G02B", "GA02", "GA03", "I05A", "I05C", "I50", "I52", "I80", "JA", "LA", "LA07", "LA11", "LB",
    "N10A", "N10B", "N10C", "N10D", "N10E", "N10F", "N10G", "N10H", "NA", "UA", "UA3", "W04C",
    "W04E", "W04G", "X25A", "X25B", "YA", "YA01", "YA04", "YA09", "Z07", "ZC", "ZC04", "ZC10",
    "ZD01", "ZD07",
};
// Gives tables of different lengths one type, so that a single build function can take any older
// version. It only points at the tables and owns nothing; they are constants of this file and
// outlive it.
struct Differences {
    const char* version;
    // An entry's identifier decides its role: one that 4.00 has replaces that record's fields, any
    // other adds a record. A mistyped identifier would thus add a stray record and leave the
    // intended one with its 4.00 fields.
    const LayoutRecord* records;
    std::size_t nRecords;
    // Checked only against the records of version 4.00; it cannot suppress a record that the
    // differences add.
    const std::string_view* missing;
    std::size_t nMissing;
};

// Takes the arrays by reference so that the compiler supplies both lengths; entries can be added
// to a table without a count to keep in step.
template <std::size_t N, std::size_t M>
constexpr Differences DifferencesOf(const char* version, const LayoutRecord (&r)[N],
                            const std::string_view (&a)[M]) {
    return {version, r, N, a, M};
}

// The length is passed along because a string_view need not end in a zero byte. The table texts
// are plain ASCII, which Latin-1 decodes unchanged.
QString Latin1(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QStringList UpperFields(std::string_view fields) {
    // Splitting an empty text would give a list with one empty name, and the record would then
    // seem to have a field at position 1.
    if (fields.empty())
        return {};
    return Latin1(fields).toUpper().split(u'|');
}

// Whether the list names this record, ignoring case: "F02b" from the 4.00 table is found as
// "F02B".
bool Holds(const std::string_view* list, std::size_t n, std::string_view id) {
    const QString target = Latin1(id).toUpper();
    return std::any_of(list, list + n,
                       [&](std::string_view x) { return Latin1(x).toUpper() == target; });
}

// The first record with this identifier in any case, or nullptr. The pointer leads into the
// constant table itself, so it stays valid. It serves both directions: a 4.00 record looked up
// among the differences, and a difference looked up in 4.00.
const LayoutRecord* Find(const LayoutRecord* r, std::size_t n, std::string_view id) {
    const QString target = Latin1(id).toUpper();
    for (std::size_t i = 0; i < n; ++i)
        if (Latin1(r[i].id).toUpper() == target)
            return &r[i];
    return nullptr;
}

} // namespace

// An exact lookup without case folding; TLayoutTXT::Position does the folding before it calls
// this. Since real positions start at 1, the default 0 can stand for an absent name.
int TTxtRecordLayout::Position(QStringView upperName) const {
    return positions_.value(upperName.toString(), 0);
}

TLayoutTXT::TLayoutTXT(QString version) : version_(std::move(version)) {
    // The header and record A carry no field names.
    add(QStringLiteral("NOTA FISCAL"), {}, QStringLiteral("1"));
    // Uses the member version_, because the parameter has already been moved from. The version and
    // "^ID^" go only into the text line through `rest`; the record A itself has an empty field
    // list, so a search for any field in it gives 0.
    add(QStringLiteral("A"), {}, version_ + QStringLiteral("|^ID^"));
}

// Appends one record to lines_ and one to records_, so the same index means the same record in
// both: 0 is the header, 1 is record A. Only the line is upper-cased here. `id` and `fields` must
// arrive in upper case, or Record and Position would not find them.
void TLayoutTXT::add(QString id, QStringList fields, const QString& rest) {
    // The bracketed part holds at most six characters of the identifier, eight with the brackets,
    // so padding to ten leaves at least two blanks and every identifier starts in the same column.
    // "BA13" gives "<BA13>", four blanks and "BA13|", and with its field the line ends in
    // "CNPJ¨|"; "NOTA FISCAL" is cut to "<NOTA F>".
    QString line = (u'<' + id.left(6) + u'>').leftJustified(10, u' ') + id + u'|' + rest;
    for (const QString& c : fields)
        line += c + QChar(0x00A8) + u'|';
    lines_.append(line.toUpper());

    TTxtRecordLayout r;
    r.Id = id;
    r.Fields = fields;
    // A name given twice keeps its first position, as a search of the layout
    // line from its start would find it.
    for (int i = int(fields.size()) - 1; i >= 0; --i)
        r.positions_.insert(fields[i], i + 1);
    // The size before the push_back below is the index the new record will have, so this must come
    // first. An index is stored and not a pointer, because records_ moves its elements when it
    // grows and the layout is itself copied or moved into the array. If an identifier came twice,
    // lookups would keep to the first record.
    if (!index_.contains(id))
        index_.insert(id, int(records_.size()));
    records_.push_back(std::move(r));
}

// The layouts are built together on the first call, whichever version is asked for; the language
// lets only one thread initialise the static while others wait. The returned pointer leads into
// that array, so the caller must not delete it.
const TLayoutTXT* TLayoutTXT::ForVersion(QStringView version) {
    static const std::array<TLayoutTXT, 4> layouts = [] {
        auto build = [](const char* v, const Differences* d) {
            TLayoutTXT l{QString::fromLatin1(v)};
            // Walking the 4.00 table sets the order of every version: a replaced record keeps the
            // place it has in 4.00.
            for (const LayoutRecord& r : kLayout400) {
                // Has to come before the search for other fields, so that a record the version
                // lacks is not added at all.
                if (d && Holds(d->missing, d->nMissing, r.id))
                    continue;
                // With no differences given, as for 4.00, every record keeps its own fields.
                const LayoutRecord* other = d ? Find(d->records, d->nRecords, r.id) : nullptr;
                l.add(Latin1(r.id).toUpper(), UpperFields(other ? other->fields : r.fields));
            }
            if (d) {
                // Records that only the older version has go to the end, after the last one shared
                // with 4.00. In 2.00 and 1.10, B13 therefore follows ZB and does not stand beside
                // B. Code that reads Records or Lines in order must not take that order for the
                // order of records in a file.
                for (std::size_t i = 0; i < d->nRecords; ++i) {
                    const LayoutRecord& r = d->records[i];
                    // Tests against the 4.00 table, not against what was added: an identifier
                    // found there was already dealt with in the loop above, and adding it again
                    // would give the layout the record twice.
                    if (!Find(kLayout400, std::size(kLayout400), r.id))
                        l.add(Latin1(r.id).toUpper(), UpperFields(r.fields));
                }
            }
            return l;
        };
        // These three live only while the array is built; the layouts hold their own strings and
        // keep no pointer to them.
        const Differences d310 = DifferencesOf("3.10", kDifferences310, kMissing310);
        const Differences d200 = DifferencesOf("2.00", kDifferences200, kMissing200);
        const Differences d110 = DifferencesOf("1.10", kDifferences110, kMissing110);
        // The order of the four does not matter, since the search below compares each layout's own
        // version text.
        return std::array<TLayoutTXT, 4>{build("1.10", &d110), build("2.00", &d200),
                                         build("3.10", &d310), build("4.00", nullptr)};
    }();
    // The text must match exactly: "4.00" is found, "4.0" or "4.00 " is not.
    for (const TLayoutTXT& l : layouts)
        if (l.version_ == version)
            return &l;
    return nullptr;
}

// The keys of index_ are upper-case, so the argument is folded first. records_ does not change
// once the layout is built, which keeps the returned pointer valid.
const TTxtRecordLayout* TLayoutTXT::Record(QStringView id) const {
    const auto it = index_.constFind(id.toString().toUpper());
    return it == index_.cend() ? nullptr : &records_[std::size_t(*it)];
}

// The same field can move between versions: mod in record B is field 4 in version 4.00, but field
// 5 in 3.10, where indPag stands before it. A result of 0 does not tell a missing record from a
// missing field; Record does.
int TLayoutTXT::Position(QStringView record, QStringView field) const {
    const TTxtRecordLayout* r = Record(record);
    return r ? r->Position(field.toString().toUpper()) : 0;
}

// Returns a list of its own, so the caller may change it without touching the shared layout. Since
// an unknown version gives an empty list and a known one has at least the header and record A,
// emptiness is enough to tell them apart.
QStringList LayoutLines(QStringView version) {
    const TLayoutTXT* l = TLayoutTXT::ForVersion(version);
    return l ? l->Lines() : QStringList{};
}
