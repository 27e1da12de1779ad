// Field positions of every record of the four TXT layout versions, checked
// against the record tables of the NF-e TXT layout manual written out in full
// for each version.
#include "nfe/layouttxt.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One record of one version, as the expected side of the tests. Version and record together say
// which layout entry a row is about, so the same identifier comes back once for each version that
// has it, usually with other fields.
struct RecordCase {
    // Must be exactly one of the texts that TLayoutTXT::ForVersion knows, such as "4.00". With any
    // other text the lookup gives null, and the test stops at that row.
    const char* version;
    // Written in mixed case, as in "C02a" or "W04g". The layouts hold their identifiers in upper
    // case, so the tests either rely on lookups that ignore case or convert the text with toUpper
    // first.
    const char* record;
    // The separator is the comma with its blank. A comma alone would leave two names joined in one
    // entry, and the number of fields would no longer match. No name may come twice in a row, not
    // even in another case, because Position can give only one number for it.
    const char* fields; // ", "-separated, in order; empty for a record without fields
};

// The order of the rows is free, but the order of the names in a row is what is being tested: the
// name at index i must have position i + 1. The same field can therefore move between versions. In
// record B, mod is field 4 in version 4.00 but field 5 in 3.10, where indPag stands before it. In
// N10, PRedBC is field 5 in 1.10, field 4 in 2.00 and field 5 again in 3.10. Rows must not be
// aligned with one another for the sake of looks.
const RecordCase kRecords[] = {
    // Version 4.00
    {"4.00", "B", "cUF, cNF, NatOp, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, tpEmis, CDV, tpAmb, finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust"},
    {"4.00", "BA02", "refNFe"},
    {"4.00", "BA03", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
    {"4.00", "BA10", "cUF, AAMM, IE, Mod, serie, nNF, refCTe"},
    {"4.00", "BA13", "CNPJ"},
    {"4.00", "BA14", "CPF"},
    {"4.00", "BA20", "mod, nECF, nCOO"},
    {"4.00", "C", "XNome, XFant, IE, IEST, IM, CNAE, CRT"},
    {"4.00", "C02", "CNPJ"},
    {"4.00", "C02a", "CPF"},
    {"4.00", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"4.00", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag"},
    {"4.00", "E", "XNome, indIEDest, IE, ISUF, IM, EMAIL"},
    {"4.00", "E02", "CNPJ"},
    {"4.00", "E03", "CPF"},
    {"4.00", "E03a", "idEstrangeiro"},
    {"4.00", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"4.00", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE"},
    {"4.00", "F02", "CNPJ"},
    {"4.00", "F02a", "CPF"},
    {"4.00", "F02b", "XNome"},
    {"4.00", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE"},
    {"4.00", "G02", "CNPJ"},
    {"4.00", "G02a", "CPF"},
    {"4.00", "G02b", "XNome"},
    {"4.00", "GA02", "CNPJ"},
    {"4.00", "GA03", "CPF"},
    {"4.00", "H", "NItem, InfAdProd"},
    {"4.00", "I", "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, xPed, nItemPed, nFCI, indEscala, CNPJFab, cBenef"},
    {"4.00", "I05a", "NVE"},
    {"4.00", "I05c", "CEST"},
    {"4.00", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, tpViaTransp, vAFRMM, tpIntermedio, CNPJ, UFTerceiro, CExportador"},
    {"4.00", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI, nDraw"},
    {"4.00", "I50", "nDraw"},
    {"4.00", "I52", "nRE, chNFe, qExport"},
    {"4.00", "I80", "nLote, qLote, dFab, dVal, cAgreg"},
    {"4.00", "JA", "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, Dist, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, lota, tpRest"},
    {"4.00", "K", "cProdANVISA, xMotivoIsencao, vPMC"},
    {"4.00", "L", "TpArma, NSerie, NCano, Descr"},
    {"4.00", "LA", "cProdANP, descANP, pGLP, pGNn, pGNi, vPart, CODIF, qTemp, UFCons"},
    {"4.00", "LA07", "QBCProd, VAliqProd, VCIDE"},
    {"4.00", "LA11", "nBico, nBomba, nTanque, vEncIni, vEncFin"},
    {"4.00", "LB", "nRECOPI"},
    {"4.00", "M", "VTotTrib"},
    {"4.00", "N", ""},
    {"4.00", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS, pFCP, vFCP"},
    {"4.00", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST"},
    {"4.00", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, VICMSDeson, MotDesICMS"},
    {"4.00", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"4.00", "N06", "Orig, CST, vICMSDeson, MotDesICMS"},
    {"4.00", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS, vBCFCP, pFCP, vFCP"},
    {"4.00", "N08", "Orig, CST, VBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet"},
    {"4.00", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"4.00", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"4.00", "N10a", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, pBCOp, UFST"},
    {"4.00", "N10b", "Orig, CST, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, vBCSTDest, vICMSSTDest, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet"},
    {"4.00", "N10c", "Orig, CSOSN, pCredSN, vCredICMSSN"},
    {"4.00", "N10d", "Orig, CSOSN"},
    {"4.00", "N10e", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, pCredSN, vCredICMSSN"},
    {"4.00", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST"},
    {"4.00", "N10g", "Orig, CSOSN, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet"},
    {"4.00", "N10h", "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, pCredSN, vCredICMSSN"},
    {"4.00", "NA", "vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest, vICMSUFRemet"},
    {"4.00", "O", "CNPJProd, CSelo, QSelo, CEnq"},
    {"4.00", "O07", "CST, VIPI"},
    {"4.00", "O10", "VBC, PIPI, VIPI"},
    {"4.00", "O11", "QUnid, VUnid, VIPI"},
    {"4.00", "O08", "CST"},
    {"4.00", "P", "VBC, VDespAdu, VII, VIOF"},
    {"4.00", "Q", ""},
    {"4.00", "Q02", "CST, VBC, PPIS, VPIS"},
    {"4.00", "Q03", "CST, QBCProd, VAliqProd, VPIS"},
    {"4.00", "Q04", "CST"},
    {"4.00", "Q05", "CST, VPIS"},
    {"4.00", "Q07", "VBC, PPIS, VPIS"},
    {"4.00", "Q10", "QBCProd, VAliqProd"},
    {"4.00", "R", "VPIS"},
    {"4.00", "R02", "VBC, PPIS, VPIS"},
    {"4.00", "R04", "QBCProd, VAliqProd, VPIS"},
    {"4.00", "S", ""},
    {"4.00", "S02", "CST, VBC, PCOFINS, VCOFINS"},
    {"4.00", "S03", "CST, QBCProd, VAliqProd, VCOFINS"},
    {"4.00", "S04", "CST"},
    {"4.00", "S05", "CST, VCOFINS"},
    {"4.00", "S07", "VBC, PCOFINS"},
    {"4.00", "S09", "QBCProd, VAliqProd"},
    {"4.00", "T", "VCOFINS"},
    {"4.00", "T02", "VBC, PCOFINS"},
    {"4.00", "T04", "QBCProd, VAliqProd"},
    {"4.00", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, VDeducao, VOutro, VDescIncond, VDescCond, VISSRet, IndISS, CServico, CMun, CPais, NProcesso, IndIncentivo"},
    {"4.00", "UA", "PDevol"},
    {"4.00", "UA3", "vIPIDevol"},
    {"4.00", "W", ""},
    {"4.00", "W02", "vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib"},
    {"4.00", "W04c", "vFCPUFDest"},
    {"4.00", "W04e", "vICMSUFDest"},
    {"4.00", "W04g", "vICMSUFRemet"},
    {"4.00", "W17", "VServ, VBC, VISS, VPIS, VCOFINS, dCompet, vDeducao, vOutro, vDescIncond, vDescCond, vISSRet, cRegTrib"},
    {"4.00", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev"},
    {"4.00", "X", "ModFrete"},
    {"4.00", "X03", "XNome, IE, XEnder, XMun, UF"},
    {"4.00", "X04", "CNPJ"},
    {"4.00", "X05", "CPF"},
    {"4.00", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG"},
    {"4.00", "X18", "Placa, UF, RNTC"},
    {"4.00", "X22", "Placa, UF, RNTC"},
    {"4.00", "X25a", "Vagao"},
    {"4.00", "X25b", "Balsa"},
    {"4.00", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB"},
    {"4.00", "X33", "NLacre"},
    {"4.00", "Y", ""},
    {"4.00", "Y02", "NFat, VOrig, VDesc, VLiq"},
    {"4.00", "Y07", "NDup, DVenc, VDup"},
    {"4.00", "YA", ""},
    {"4.00", "YA01", "indPag, tPag, vPag"},
    {"4.00", "YA04", "CNPJ, tBand, cAut"},
    {"4.00", "YA09", "vTroco"},
    {"4.00", "Z", "InfAdFisco, InfCpl"},
    {"4.00", "Z04", "XCampo, XTexto"},
    {"4.00", "Z07", "XCampo, XTexto"},
    {"4.00", "Z10", "NProc, IndProc"},
    {"4.00", "ZA", "UFSaidaPais, XLocExporta, XLocDespacho"},
    {"4.00", "ZB", "XNEmp, XPed, XCont"},
    {"4.00", "ZC", "Safra, Ref, QTotMes, QTotAnt, QTotGer, VFor, VTotDed, VLiqFor"},
    {"4.00", "ZC04", "Dia, Qtde"},
    {"4.00", "ZC10", "XDed, VDed"},
    {"4.00", "ZD01", "CNPJ, xContato, email, fone"},
    {"4.00", "ZD07", "idCSRT, hashCSRT"},
    // Version 3.10
    {"3.10", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, tpEmis, CDV, tpAmb, finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust"},
    {"3.10", "BA02", "refNFe"},
    {"3.10", "BA03", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
    {"3.10", "BA10", "cUF, AAMM, IE, Mod, serie, nNF, refCTe"},
    {"3.10", "BA13", "CNPJ"},
    {"3.10", "BA14", "CPF"},
    {"3.10", "BA20", "mod, nECF, nCOO"},
    {"3.10", "C", "XNome, XFant, IE, IEST, IM, CNAE, CRT"},
    {"3.10", "C02", "CNPJ"},
    {"3.10", "C02a", "CPF"},
    {"3.10", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"3.10", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag"},
    {"3.10", "E", "XNome, indIEDest, IE, ISUF, IM, EMAIL"},
    {"3.10", "E02", "CNPJ"},
    {"3.10", "E03", "CPF"},
    {"3.10", "E03a", "idEstrangeiro"},
    {"3.10", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"3.10", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"3.10", "F02", "CNPJ"},
    {"3.10", "F02a", "CPF"},
    {"3.10", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"3.10", "G02", "CNPJ"},
    {"3.10", "G02a", "CPF"},
    {"3.10", "GA02", "CNPJ"},
    {"3.10", "GA03", "CPF"},
    {"3.10", "H", "NItem, InfAdProd"},
    {"3.10", "I", "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, xPed, nItemPed, nFCI"},
    {"3.10", "I05a", "NVE"},
    {"3.10", "I05c", "CEST"},
    {"3.10", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, tpViaTransp, vAFRMM, tpIntermedio, CNPJ, UFTerceiro, CExportador"},
    {"3.10", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI, nDraw"},
    {"3.10", "I50", "nDraw"},
    {"3.10", "I52", "nRE, chNFe, qExport"},
    {"3.10", "JA", "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, Dist, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, lota, tpRest"},
    {"3.10", "K", "NLote, QLote, DFab, DVal, VPMC"},
    {"3.10", "L", "TpArma, NSerie, NCano, Descr"},
    {"3.10", "LA", "CProdANP, pMixGN, CODIF, QTemp, UFCons"},
    {"3.10", "LA07", "QBCProd, VAliqProd, VCIDE"},
    {"3.10", "LB", "nRECOPI"},
    {"3.10", "M", "VTotTrib"},
    {"3.10", "N", ""},
    {"3.10", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS"},
    {"3.10", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"3.10", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, VICMSDeson, MotDesICMS"},
    {"3.10", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, VICMSDeson, MotDesICMS"},
    {"3.10", "N06", "Orig, CST, vICMSDeson, MotDesICMS"},
    {"3.10", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS"},
    {"3.10", "N08", "Orig, CST, VBCSTRet, VICMSSTRet"},
    {"3.10", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, VICMSDeson, MotDesICMS"},
    {"3.10", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, VICMSDeson, MotDesICMS"},
    {"3.10", "N10a", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, pBCOp, UFST"},
    {"3.10", "N10b", "Orig, CST, vBCSTRet, vICMSSTRet, vBCSTDest, vICMSSTDest"},
    {"3.10", "N10c", "Orig, CSOSN, pCredSN, vCredICMSSN"},
    {"3.10", "N10d", "Orig, CSOSN"},
    {"3.10", "N10e", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, vCredICMSSN"},
    {"3.10", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST"},
    {"3.10", "N10g", "Orig, CSOSN, vBCSTRet, vICMSSTRet"},
    {"3.10", "N10h", "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, vCredICMSSN"},
    {"3.10", "NA", "vBCUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest, vICMSUFRemet"},
    {"3.10", "O", "ClEnq, CNPJProd, CSelo, QSelo, CEnq"},
    {"3.10", "O07", "CST, VIPI"},
    {"3.10", "O10", "VBC, PIPI, VIPI"},
    {"3.10", "O11", "QUnid, VUnid, VIPI"},
    {"3.10", "O08", "CST"},
    {"3.10", "P", "VBC, VDespAdu, VII, VIOF"},
    {"3.10", "Q", ""},
    {"3.10", "Q02", "CST, VBC, PPIS, VPIS"},
    {"3.10", "Q03", "CST, QBCProd, VAliqProd, VPIS"},
    {"3.10", "Q04", "CST"},
    {"3.10", "Q05", "CST, VPIS"},
    {"3.10", "Q07", "VBC, PPIS, VPIS"},
    {"3.10", "Q10", "QBCProd, VAliqProd"},
    {"3.10", "R", "VPIS"},
    {"3.10", "R02", "VBC, PPIS"},
    {"3.10", "R04", "QBCProd, VAliqProd"},
    {"3.10", "S", ""},
    {"3.10", "S02", "CST, VBC, PCOFINS, VCOFINS"},
    {"3.10", "S03", "CST, QBCProd, VAliqProd, VCOFINS"},
    {"3.10", "S04", "CST"},
    {"3.10", "S05", "CST, VCOFINS"},
    {"3.10", "S07", "VBC, PCOFINS"},
    {"3.10", "S09", "QBCProd, VAliqProd"},
    {"3.10", "T", "VCOFINS"},
    {"3.10", "T02", "VBC, PCOFINS"},
    {"3.10", "T04", "QBCProd, VAliqProd"},
    {"3.10", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, VDeducao, VOutro, VDescIncond, VDescCond, VISSRet, IndISS, CServico, CMun, CPais, NProcesso, IndIncentivo"},
    {"3.10", "UA", "ImpostoDevol, PDevol, IPI, VIPIDevol"},
    {"3.10", "W", ""},
    {"3.10", "W02", "vBC, vICMS, vICMSDeson, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS, vOutro, vNF, vTotTrib"},
    {"3.10", "W04c", "vFCPUFDest"},
    {"3.10", "W04e", "vICMSUFDest"},
    {"3.10", "W04g", "vICMSUFRemet"},
    {"3.10", "W17", "VServ, VBC, VISS, VPIS, VCOFINS, dCompet, vDeducao, vOutro, vDescIncond, vDescCond, vISSRet, cRegTrib"},
    {"3.10", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev"},
    {"3.10", "X", "ModFrete"},
    {"3.10", "X03", "XNome, IE, XEnder, XMun, UF"},
    {"3.10", "X04", "CNPJ"},
    {"3.10", "X05", "CPF"},
    {"3.10", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG"},
    {"3.10", "X18", "Placa, UF, RNTC"},
    {"3.10", "X22", "Placa, UF, RNTC, Vagao, Balsa"},
    {"3.10", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB"},
    {"3.10", "X33", "NLacre"},
    {"3.10", "Y", ""},
    {"3.10", "Y02", "NFat, VOrig, VDesc, VLiq"},
    {"3.10", "Y07", "NDup, DVenc, VDup"},
    {"3.10", "YA", "TPag, VPag, Card, CNPJ, TBand, CAut"},
    {"3.10", "Z", "InfAdFisco, InfCpl"},
    {"3.10", "Z04", "XCampo, XTexto"},
    {"3.10", "Z07", "XCampo, XTexto"},
    {"3.10", "Z10", "NProc, IndProc"},
    {"3.10", "ZA", "UFSaidaPais, XLocExporta, XLocDespacho"},
    {"3.10", "ZB", "XNEmp, XPed, XCont"},
    {"3.10", "ZC", "Safra, Ref, QTotMes, QTotAnt, QTotGer, VFor, VTotDed, VLiqFor"},
    {"3.10", "ZC04", "Dia, Qtde"},
    {"3.10", "ZC10", "XDed, VDed"},
    // Version 2.00
    {"2.00", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, hSaiEnt, tpNF, cMunFG, TpImp, TpEmis, CDV, TpAmb, FinNFe, ProcEmi, VerProc, dhCont, xJust"},
    {"2.00", "C", "XNome, XFant, IE, IEST, IM, CNAE, CRT"},
    {"2.00", "C02", "CNPJ"},
    {"2.00", "C02a", "CPF"},
    {"2.00", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"2.00", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag"},
    {"2.00", "E", "XNome, IE, ISUF, EMAIL"},
    {"2.00", "E02", "CNPJ"},
    {"2.00", "E03", "CPF"},
    {"2.00", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"2.00", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"2.00", "F02", "CNPJ"},
    {"2.00", "F02a", "CPF"},
    {"2.00", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"2.00", "G02", "CNPJ"},
    {"2.00", "G02a", "CPF"},
    {"2.00", "H", "NItem, InfAdProd"},
    {"2.00", "I", "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, xPed, nItemPed, nFCI"},
    {"2.00", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, CExportador"},
    {"2.00", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI"},
    {"2.00", "K", "NLote, QLote, DFab, DVal, VPMC"},
    {"2.00", "L", "TpArma, NSerie, NCano, Descr"},
    {"2.00", "M", "VTotTrib"},
    {"2.00", "N", ""},
    {"2.00", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS"},
    {"2.00", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"2.00", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"},
    {"2.00", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"2.00", "N06", "Orig, CST"},
    {"2.00", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"},
    {"2.00", "N08", "Orig, CST, VBCSTRet, VICMSSTRet"},
    {"2.00", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"2.00", "N10", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"2.00", "N10a", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, pBCOp, UFST"},
    {"2.00", "N10b", "Orig, CST, vBCSTRet, vICMSSTRet, vBCSTDest, vICMSSTDest"},
    {"2.00", "N10c", "Orig, CSOSN, pCredSN, vCredICMSSN"},
    {"2.00", "N10d", "Orig, CSOSN"},
    {"2.00", "N10e", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, vCredICMSSN"},
    {"2.00", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST"},
    {"2.00", "N10g", "Orig, CSOSN, modBCST, vBCSTRet, vICMSSTRet"},
    {"2.00", "N10h", "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, vCredICMSSN"},
    {"2.00", "O", "ClEnq, CNPJProd, CSelo, QSelo, CEnq"},
    {"2.00", "O07", "CST, VIPI"},
    {"2.00", "O10", "VBC, PIPI"},
    {"2.00", "O11", "QUnid, VUnid"},
    {"2.00", "O08", "CST"},
    {"2.00", "P", "VBC, VDespAdu, VII, VIOF"},
    {"2.00", "Q", ""},
    {"2.00", "Q02", "CST, VBC, PPIS, VPIS"},
    {"2.00", "Q03", "CST, QBCProd, VAliqProd, VPIS"},
    {"2.00", "Q04", "CST"},
    {"2.00", "Q05", "CST, VPIS"},
    {"2.00", "Q07", "VBC, PPIS"},
    {"2.00", "Q10", "QBCProd, VAliqProd"},
    {"2.00", "R", "VPIS"},
    {"2.00", "R02", "VBC, PPIS"},
    {"2.00", "R04", "QBCProd, VAliqProd"},
    {"2.00", "S", ""},
    {"2.00", "S02", "CST, VBC, PCOFINS, VCOFINS"},
    {"2.00", "S03", "CST, QBCProd, VAliqProd, VCOFINS"},
    {"2.00", "S04", "CST"},
    {"2.00", "S05", "CST, VCOFINS"},
    {"2.00", "S07", "VBC, PCOFINS"},
    {"2.00", "S09", "QBCProd, VAliqProd"},
    {"2.00", "T", "VCOFINS"},
    {"2.00", "T02", "VBC, PCOFINS"},
    {"2.00", "T04", "QBCProd, VAliqProd"},
    {"2.00", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, CSitTrib"},
    {"2.00", "W", ""},
    {"2.00", "W02", "VBC, VICMS, VBCST, VST, VProd, VFrete, VSeg, VDesc, VII, VIPI, VPIS, VCOFINS, VOutro, VNF, VTotTrib"},
    {"2.00", "W17", "VServ, VBC, VISS, VPIS, VCOFINS"},
    {"2.00", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev"},
    {"2.00", "X", "ModFrete"},
    {"2.00", "X03", "XNome, IE, XEnder, UF, XMun"},
    {"2.00", "X04", "CNPJ"},
    {"2.00", "X05", "CPF"},
    {"2.00", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG"},
    {"2.00", "X18", "Placa, UF, RNTC"},
    {"2.00", "X22", "Placa, UF, RNTC"},
    {"2.00", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB"},
    {"2.00", "X33", "NLacre"},
    {"2.00", "Y", ""},
    {"2.00", "Y02", "NFat, VOrig, VDesc, VLiq"},
    {"2.00", "Y07", "NDup, DVenc, VDup"},
    {"2.00", "Z", "InfAdFisco, InfCpl"},
    {"2.00", "Z04", "XCampo, XTexto"},
    {"2.00", "Z07", "XCampo, XTexto"},
    {"2.00", "Z10", "NProc, IndProc"},
    {"2.00", "ZA", "UFEmbarq, XLocEmbarq"},
    {"2.00", "ZB", "XNEmp, XPed, XCont"},
    {"2.00", "B13", "refNFe"},
    {"2.00", "B14", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
    {"2.00", "B20a", "cUF, AAMM, IE, Mod, serie, nNF"},
    {"2.00", "B20d", "CNPJ"},
    {"2.00", "B20e", "CPF"},
    {"2.00", "B20i", "refCTe"},
    {"2.00", "B20j", "mod, nECF, nCOO"},
    {"2.00", "J", "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, Dist, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, lota, tpRest"},
    {"2.00", "L01", "CProdANP, CODIF, QTemp, UFCons"},
    {"2.00", "L105", "QBCProd, VAliqProd, VCIDE"},
    {"2.00", "L109", "VBCICMS, VICMS, VBCICMSST, VICMSST"},
    {"2.00", "L114", "VBCICMSSTDest, VICMSSTDest"},
    {"2.00", "L117", "VBCICMSSTCons, VICMSSTCons, UFCons"},
    // Version 1.10
    {"1.10", "B", "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, tpNF, cMunFG, TpImp, TpEmis, CDV, TpAmb, FinNFe, ProcEmi, VerProc"},
    {"1.10", "C", "XNome, XFant, IE, IEST, IM, CNAE"},
    {"1.10", "C02", "CNPJ"},
    {"1.10", "C02a", "CPF"},
    {"1.10", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"1.10", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag"},
    {"1.10", "E", "XNome, IE, ISUF"},
    {"1.10", "E02", "CNPJ"},
    {"1.10", "E03", "CPF"},
    {"1.10", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"1.10", "F", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"1.10", "G", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
    {"1.10", "H", "NItem, InfAdProd"},
    {"1.10", "I", "CProd, CEAN, XProd, NCM, EXTIPI, Genero, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, VDesc"},
    {"1.10", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, CExportador"},
    {"1.10", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI"},
    {"1.10", "K", "NLote, QLote, DFab, DVal, VPMC"},
    {"1.10", "L", "TpArma, NSerie, NCano, Descr"},
    {"1.10", "M", "VTotTrib"},
    {"1.10", "N", ""},
    {"1.10", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS"},
    {"1.10", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"1.10", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"},
    {"1.10", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"1.10", "N06", "Orig, CST"},
    {"1.10", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"},
    {"1.10", "N08", "Orig, CST, VBCST, VICMSST"},
    {"1.10", "N09", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"1.10", "N10", "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
    {"1.10", "O", "ClEnq, CNPJProd, CSelo, QSelo, CEnq"},
    {"1.10", "O07", "CST, VIPI"},
    {"1.10", "O10", "VBC, PIPI"},
    {"1.10", "O11", "QUnid, VUnid"},
    {"1.10", "O08", "CST"},
    {"1.10", "P", "VBC, VDespAdu, VII, VIOF"},
    {"1.10", "Q", ""},
    {"1.10", "Q02", "CST, VBC, PPIS, VPIS"},
    {"1.10", "Q03", "CST, QBCProd, VAliqProd, VPIS"},
    {"1.10", "Q04", "CST"},
    {"1.10", "Q05", "CST, VPIS"},
    {"1.10", "Q07", "VBC, PPIS"},
    {"1.10", "Q10", "QBCProd, VAliqProd"},
    {"1.10", "R", "VPIS"},
    {"1.10", "R02", "VBC, PPIS"},
    {"1.10", "R04", "QBCProd, VAliqProd"},
    {"1.10", "S", ""},
    {"1.10", "S02", "CST, VBC, PCOFINS, VCOFINS"},
    {"1.10", "S03", "CST, QBCProd, VAliqProd, VCOFINS"},
    {"1.10", "S04", "CST"},
    {"1.10", "S05", "CST, VCOFINS"},
    {"1.10", "S07", "VBC, PCOFINS"},
    {"1.10", "S09", "QBCProd, VAliqProd"},
    {"1.10", "T", "VCOFINS"},
    {"1.10", "T02", "VBC, PCOFINS"},
    {"1.10", "T04", "QBCProd, VAliqProd"},
    {"1.10", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ"},
    {"1.10", "W", ""},
    {"1.10", "W02", "VBC, VICMS, VBCST, VST, VProd, VFrete, VSeg, VDesc, VII, VIPI, VPIS, VCOFINS, VOutro, VNF, VTotTrib"},
    {"1.10", "W17", "VServ, VBC, VISS, VPIS, VCOFINS"},
    {"1.10", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev"},
    {"1.10", "X", "ModFrete"},
    {"1.10", "X03", "XNome, IE, XEnder, UF, XMun"},
    {"1.10", "X04", "CNPJ"},
    {"1.10", "X05", "CPF"},
    {"1.10", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG"},
    {"1.10", "X18", "Placa, UF, RNTC"},
    {"1.10", "X22", "Placa, UF, RNTC"},
    {"1.10", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB"},
    {"1.10", "X33", "NLacre"},
    {"1.10", "Y", ""},
    {"1.10", "Y02", "NFat, VOrig, VDesc, VLiq"},
    {"1.10", "Y07", "NDup, DVenc, VDup"},
    {"1.10", "Z", "InfAdFisco, InfCpl"},
    {"1.10", "Z04", "XCampo, XTexto"},
    {"1.10", "Z10", "NProc, IndProc"},
    {"1.10", "ZA", "UFEmbarq, XLocEmbarq"},
    {"1.10", "ZB", "XNEmp, XPed, XCont"},
    {"1.10", "B13", "refNFe"},
    {"1.10", "B14", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
    {"1.10", "J", "TpOp, Chassi, CCor, XCor, Pot, CM3, PesoL, PesoB, NSerie, TpComb, NMotor, CMKG, Dist, RENAVAM, AnoMod, AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod"},
    {"1.10", "L01", "CProdANP, CODIF, QTemp"},
    {"1.10", "L105", "QBCProd, VAliqProd, VCIDE"},
    {"1.10", "L109", "VBCICMS, VICMS, VBCICMSST, VICMSST"},
    {"1.10", "L114", "VBCICMSSTDest, VICMSSTDest"},
    {"1.10", "L117", "VBCICMSSTCons, VICMSSTCons, UFCons"},};

// Records that a version must not have, gathered in one row per version. They are looked up by
// identifier alone, so no field names are needed here.
struct AbsentCase {
    const char* version;
    // Exactly one blank goes between two identifiers. The split keeps empty parts, so a double
    // blank would give an empty identifier that is looked up as if it were a record.
    const char* records; // blank-separated
};

// Each identifier here is one that the 4.00 rows of kRecords have and the rows of the named
// version do not, so 4.00 needs no row of its own. Records that exist only in the older versions,
// such as B13 or L109, are kept out of the newer ones by the set comparison in
// EachVersionHoldsExactlyItsRecordsAfterHeaderAndRecordA. A record added to 4.00 alone belongs in
// all three lists.
const AbsentCase kAbsent[] = {
    {"3.10", "F02B G02B I80 LA11 UA3 X25A X25B YA01 YA04 YA09 ZD01 ZD07"},
    {"2.00", "BA02 BA03 BA10 BA13 BA14 BA20 E03A F02B G02B GA02 GA03 I05A I05C I50 I52 I80 JA LA LA07 LA11 LB NA UA UA3 W04C W04E W04G X25A X25B YA YA01 YA04 YA09 ZC ZC04 ZC10 ZD01 ZD07"},
    {"1.10", "BA02 BA03 BA10 BA13 BA14 BA20 E03A F02 F02A F02B G02 G02A G02B GA02 GA03 I05A I05C I50 I52 I80 JA LA LA07 LA11 LB N10A N10B N10C N10D N10E N10F N10G N10H NA UA UA3 W04C W04E W04G X25A X25B YA YA01 YA04 YA09 Z07 ZC ZC04 ZC10 ZD01 ZD07"},};

// Turns the fields text of a row into a list whose index plus one is the expected position. "VBC,
// PPIS" becomes two entries, with VBC at position 1 and PPIS at position 2. The names keep the
// case of the table, so callers convert them where they compare with stored names.
QStringList Fields(const char* text) {
    // The table holds plain ASCII names, which Latin-1 decodes unchanged.
    const QString s = QString::fromLatin1(text);
    // Splitting an empty QString gives a list with one empty entry, not an empty list. Without
    // this case, records such as N, Q or W would be expected to have one field without a name, and
    // the comparison of the counts would fail.
    return s.isEmpty() ? QStringList{} : s.split(QStringLiteral(", "));
}

// Takes each row of kRecords on its own and checks the record in two ways: its stored list of
// names, entry by entry, and the position that the layout gives for each name. For 3.10 R02 with
// "VBC, PPIS" that means two stored fields, VBC at 1 and PPIS at 2, while the 4.00 row of the same
// record also expects VPIS at 3.
TEST(TxtLayout, EveryFieldOfEveryRecordHasItsPositionInEveryVersion) {
    for (const RecordCase& c : kRecords) {
        // Adds the version and the record, such as "3.10 BA20", to each failure reported inside
        // this pass of the loop. The checks below print at most a field name, which many records
        // share.
        SCOPED_TRACE(std::string(c.version) + " " + c.record);
        const TLayoutTXT* layout = TLayoutTXT::ForVersion(QString::fromLatin1(c.version));
        // The pointer is used on the next line, so a null must end the test here. ASSERT leaves
        // the whole test function, not just this pass, and the rows after a failing one are then
        // not checked.
        ASSERT_NE(layout, nullptr);
        // The identifier goes in as the table writes it, so a row such as "N10a" also shows that
        // Record finds an entry stored as "N10A".
        const TTxtRecordLayout* record = layout->Record(QString::fromLatin1(c.record));
        // Guards the reads of record->Fields below. A null here means that the layout lacks a
        // record that the table expects.
        ASSERT_NE(record, nullptr);
        const QStringList expected = Fields(c.fields);
        // The counts have to agree before the loop starts, for two reasons. The loop indexes
        // record->Fields by the length of the expected list, so a shorter record would be read
        // past its end. A longer one would pass unnoticed, since the loop never reaches its extra
        // names.
        ASSERT_EQ(record->Fields.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Stored names are in upper case: the "cNF" of the table is expected as "CNF". The
            // layout lines are in upper case too, and LayoutLinesGiveTheSamePositionsAsTheRecords
            // searches them for these names as they stand.
            EXPECT_EQ(record->Fields[i], expected[i].toUpper());
            // Lookups ignore case: as written in the manual, upper and lower.
            EXPECT_EQ(layout->Position(QString::fromLatin1(c.record), expected[i]), i + 1) << expected[i].toStdString();
            // Here the identifier is in lower case as well as the name, so "ba02" with "refnfe"
            // has to give 1. Positions start at 1 because 0 is the answer for a field that was not
            // found.
            EXPECT_EQ(layout->Position(QString::fromLatin1(c.record).toLower(), expected[i].toLower()), i + 1);
        }
    }
}

// Compares whole versions, where the test before goes row by row. That one finds a record that is
// missing or has wrong fields, but it cannot see a record that the layout has in excess. This one
// can, through the number of lines and the set of identifiers.
TEST(TxtLayout, EachVersionHoldsExactlyItsRecordsAfterHeaderAndRecordA) {
    for (const char* version : {"1.10", "2.00", "3.10", "4.00"}) {
        // The checks below do not print the version themselves, so the trace is what tells which
        // of the four layouts failed.
        SCOPED_TRACE(version);
        const TLayoutTXT* layout = TLayoutTXT::ForVersion(QString::fromLatin1(version));
        ASSERT_NE(layout, nullptr);
        // Holds the identifiers in upper case, the form in which the layout stores them, because
        // QSet compares strings with regard to case: "C02a" and "C02A" would count as two members.
        QSet<QString> expected;
        for (const RecordCase& c : kRecords)
            if (QString::fromLatin1(c.version) == QString::fromLatin1(version))
                expected.insert(QString::fromLatin1(c.record).toUpper());
        // Lines is the text form of the layout, and Records, used further down, is the parsed
        // form. Both are held against the same expected set, so one cannot gain or lose a record
        // without the other.
        const QStringList& lines = layout->Lines();
        ASSERT_EQ(lines.size(), expected.size() + 2);
        // The header has to be the first line. Only its end is compared, because a line may carry
        // text in front of the record, up to a ">", that is no part of the record itself.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("NOTA FISCAL|1")));
        // Record A has to come second and name the version of its own layout: for 3.10 the line
        // ends in "A|3.10|^ID^". A layout built with the text of another version fails here even
        // if all its other records are right.
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("A|") + QString::fromLatin1(version) + QStringLiteral("|^ID^")));
        QSet<QString> actual;
        // The header and record A are among the parsed records too. They are left out here because
        // the expected set does not have them, and they would otherwise make the two sets differ
        // for each version.
        for (const TTxtRecordLayout& r : layout->Records())
            if (r.Id != QStringLiteral("NOTA FISCAL") && r.Id != QStringLiteral("A"))
                actual.insert(r.Id);
        // Equality of the sets works in both directions: a record that the table lacks fails just
        // as one that the layout lacks. The order of the records plays no part. So a record added
        // to a layout needs its row in kRecords as well.
        EXPECT_EQ(actual, expected);
    }
}

// Asks for missing records through the lookups that callers use. The set comparison above shows
// that the records are not stored; this test shows that asking for one gives a plain "not found",
// null from Record and 0 from Position.
TEST(TxtLayout, RecordsAVersionLacksAreNotInItsLayout) {
    for (const AbsentCase& c : kAbsent) {
        const TLayoutTXT* layout = TLayoutTXT::ForVersion(QString::fromLatin1(c.version));
        // Without a layout there would be nothing to ask, and the lookups below go through this
        // pointer.
        ASSERT_NE(layout, nullptr);
        // The identifiers stay in upper case as written, which is also how the layouts store them,
        // so a record that did exist would be found and would fail the check.
        const QStringList ids = QString::fromLatin1(c.records).split(u' ');
        for (const QString& id : ids) {
            // This is the check that counts for records without a CNPJ field, such as I50 or ZC04,
            // where the position below would be 0 even if the record were there.
            EXPECT_EQ(layout->Record(id), nullptr) << c.version << " " << id.toStdString();
            // CNPJ is a field that several of these records do have in 4.00, where it is field 1
            // of GA02, YA04 and ZD01. For those a 0 can come only from the missing record. The
            // call also shows that Position copes with a record it does not find.
            EXPECT_EQ(layout->Position(id, QStringLiteral("CNPJ")), 0);
        }
    }
}

// The layout lines are the form in which the reader finds a field: the field's
// position is the number of "|" up to "|" + NAME + "¨" after the identifier.
TEST(TxtLayout, LayoutLinesGiveTheSamePositionsAsTheRecords) {
    // All four versions go through the same check, because positions taken from the line and from
    // the record must agree in each of them. No expected table is needed here: the two forms of
    // the layout are compared with each other.
    for (const char* version : {"1.10", "2.00", "3.10", "4.00"}) {
        const TLayoutTXT* layout = TLayoutTXT::ForVersion(QString::fromLatin1(version));
        ASSERT_NE(layout, nullptr);
        // The header and record A are included this time, so Record has to find these two as well.
        for (const QString& line : layout->Lines()) {
            // The search below respects case and uses the stored names, which are in upper case. A
            // line with a lower-case letter would hide its field from such a search.
            EXPECT_EQ(line, line.toUpper());
            // Drops what stands before the record, up to and including ">", and puts the section
            // sign (U+00A7) in front of the identifier. In a line without ">" indexOf gives -1, so
            // mid starts at 0 and the whole line is kept. A line that holds "GA02|CNPJ¨" after the
            // ">" becomes "§GA02|CNPJ¨".
            const QString body = QChar(0x00A7) + line.mid(line.indexOf(u'>') + 1).trimmed();
            // Takes the text between the section sign and the first bar. In "§GA02|CNPJ¨" the bar
            // is at index 5, so four characters from index 1 give "GA02". The identifier may
            // contain a blank, as "NOTA FISCAL" does, so only the bar can mark its end.
            const QString id = body.mid(1, body.indexOf(u'|') - 1);
            const TTxtRecordLayout* record = layout->Record(id);
            // Each line must lead back to a parsed record. The line is printed because the version
            // is not traced in this test.
            ASSERT_NE(record, nullptr) << line.toStdString();
            for (const QString& field : record->Fields) {
                // The bar in front and the diaeresis (U+00A8) behind make the match cover the
                // whole name. Without the closing mark, VICMS could be found inside VICMSDESON;
                // without the bar, a short name could match the end of a longer one.
                const qsizetype at = body.indexOf(u'|' + field + QChar(0x00A8));
                // With at = -1 the text to the left would be empty and its count 0, which would
                // look like a wrong position instead of a field that is missing from the line.
                ASSERT_GE(at, 0);
                // The part up to at + 1 includes the field's own bar, so the number of bars is the
                // position itself. For CNPJ in "§GA02|CNPJ¨" the bar is at index 5, the first six
                // characters "§GA02|" hold one bar, and the position is 1. For XTEXTO in Z04 the
                // bars of XCAMPO and XTEXTO give 2. This holds only while each field brings
                // exactly one bar.
                EXPECT_EQ(body.left(at + 1).count(u'|'), record->Position(field)) << line.toStdString();
            }
        }
    }
}

// Spells out one difference between versions with fixed numbers, independent of the tables and
// their loops.
TEST(TxtLayout, ZD07ExistsIn400AndNotIn310) {
    // The record has idCSRT first and hashCSRT second.
    EXPECT_EQ(TLayoutTXT::ForVersion(u"4.00")->Position(u"ZD07", u"hashCSRT"), 2);
    // The same request gives 0 in 3.10 because the whole record is missing there, not just this
    // field.
    EXPECT_EQ(TLayoutTXT::ForVersion(u"3.10")->Position(u"ZD07", u"hashCSRT"), 0);
    // The first field is asked for as well, so that a missing record cannot pass for position 1.
    EXPECT_EQ(TLayoutTXT::ForVersion(u"3.10")->Position(u"ZD07", u"idCSRT"), 0);
}

// A version is recognised by its exact text, not by its numeric value. Callers have to pass the
// four-character form and be ready for null from ForVersion, or for an empty list from
// LayoutLines.
TEST(TxtLayout, OnlyTheFourVersionTextsHaveALayout) {
    // The texts cover different ways of being close: "5.00" has the right form but no layout, "4",
    // "4.0", "3.1" and "1.1" equal a known version only as numbers, and "4.00 " differs by a
    // trailing blank, which must not be trimmed away.
    for (const char* v : {"5.00", "4", "4.0", "4.00 ", "", "3.1", "1.1"}) {
        EXPECT_EQ(TLayoutTXT::ForVersion(QString::fromLatin1(v)), nullptr) << v;
        // LayoutLines has no null to return, so an unknown version has to show as a list without
        // lines.
        EXPECT_TRUE(LayoutLines(QString::fromLatin1(v)).isEmpty());
    }
    // The counterpart for a known version: LayoutLines gives the same lines as the layout object,
    // so the empty lists above come from the version text and not from a function that never
    // returns anything.
    EXPECT_EQ(LayoutLines(u"2.00"), TLayoutTXT::ForVersion(u"2.00")->Lines());
}

} // namespace
