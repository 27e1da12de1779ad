/*
 * Maps the invoice model onto calls of a visitor at compile time. Starting from TNFe, an overload
 * hands the visitor a group's plain values directly, while nested groups and lists go to its Group
 * and List, which come back here through Walk with the nested object, so the two sides recurse in
 * turn until only Field calls remain. Overload resolution on the group's type picks the function,
 * and no state is kept here: nesting depth, separators and output belong to the visitor, which is
 * why it is passed by non-const reference. The model is passed as const, so the walk suits reading
 * a document, not filling one. Nothing is tested or skipped, so leaving out blank values is the
 * visitor's decision.
 */
#pragma once

#include "nfe/nfe.h"

// The walk over an invoice document, one function per group listing its
// fields in declaration order under their model names. A visitor V offers:
//   v.Field(name, value)  value: int, Decimal, double, QString, TDateTime or a
//                          code enumeration
//   v.Group(name, group)  an owned group; the visitor recurses with Walk(v, group)
//   v.List(name, list)    an owned list (a Collection); the visitor recurses
//                          with Walk(v, item) for each item
// Names are string literals. The JSON dump walks the whole document with it;
// the invoice tree (import/invoicetree) shows a chosen part of the document
// under labels of its own and lists its lines itself.

template <typename V>
void Walk(V& v, const TInfNFe& g)
{
    // The member after the comma is checked by the compiler because g has a concrete type, but the
    // string literal is not. A misspelt name, or a member with no line at all, still compiles and
    // shows up only as a wrong or missing entry in what the visitor produces.
    v.Field("ID", g.ID);
    v.Field("Versao", g.Versao);
}

// The order of the overloads in this header carries no meaning for the output; the order of calls
// inside a body does, since a visitor that writes as it goes emits entries in exactly that
// sequence.
template <typename V>
void Walk(V& v, const TRefNF& g)
{
    v.Field("cUF", g.cUF);
    v.Field("AAMM", g.AAMM);
    v.Field("CNPJ", g.CNPJ);
    v.Field("modelo", g.modelo);
    v.Field("serie", g.serie);
    v.Field("nNF", g.nNF);
}

// Shares cUF, AAMM, modelo, serie and nNF with the TRefNF overload but has CNPJCPF where that one
// has CNPJ, and adds IE. Code that matches on names must therefore treat the two kinds of
// reference separately.
template <typename V>
void Walk(V& v, const TRefNFP& g)
{
    v.Field("cUF", g.cUF);
    v.Field("AAMM", g.AAMM);
    v.Field("CNPJCPF", g.CNPJCPF);
    v.Field("IE", g.IE);
    v.Field("modelo", g.modelo);
    v.Field("serie", g.serie);
    v.Field("nNF", g.nNF);
}

template <typename V>
void Walk(V& v, const TRefECF& g)
{
    v.Field("modelo", g.modelo);
    v.Field("nECF", g.nECF);
    v.Field("nCOO", g.nCOO);
}

// One item makes three Field calls and three Group calls whichever kind of reference it holds. The
// unused kinds reach the visitor too, with whatever values their members have, so a visitor that
// wants only the one in use must decide that itself.
template <typename V>
void Walk(V& v, const TNFrefCollectionItem& g)
{
    v.Field("refNFe", g.refNFe);
    v.Field("refNFeSig", g.refNFeSig);
    v.Field("refCTe", g.refCTe);
    v.Group("RefNF", g.RefNF);
    v.Group("RefNFP", g.RefNFP);
    v.Group("RefECF", g.RefECF);
}

template <typename V>
void Walk(V& v, const TIde& g)
{
    v.Field("cUF", g.cUF);
    v.Field("cNF", g.cNF);
    v.Field("natOp", g.natOp);
    v.Field("indPag", g.indPag);
    v.Field("modelo", g.modelo);
    v.Field("serie", g.serie);
    v.Field("nNF", g.nNF);
    v.Field("dEmi", g.dEmi);
    // Field is chosen by the C++ type of the value, so two members of the same type can be told
    // apart only by name. A visitor that needs a different format for one of them has to look at
    // the name argument.
    v.Field("dSaiEnt", g.dSaiEnt);
    v.Field("hSaiEnt", g.hSaiEnt);
    v.Field("tpNF", g.tpNF);
    v.Field("idDest", g.idDest);
    v.Field("cMunFG", g.cMunFG);
    // The list sits in the middle of the fields, so List must leave the visitor at the level where
    // it found it. If it stayed inside the last reference, tpImp and the fields after it would be
    // attached to that reference instead of to this group.
    v.List("NFref", g.NFref);
    v.Field("tpImp", g.tpImp);
    v.Field("tpEmis", g.tpEmis);
    v.Field("cDV", g.cDV);
    v.Field("tpAmb", g.tpAmb);
    v.Field("finNFe", g.finNFe);
    v.Field("indFinal", g.indFinal);
    v.Field("indPres", g.indPres);
    v.Field("indIntermed", g.indIntermed);
    v.Field("procEmi", g.procEmi);
    v.Field("verProc", g.verProc);
    v.Field("dhCont", g.dhCont);
    v.Field("xJust", g.xJust);
}

template <typename V>
void Walk(V& v, const TEnderecoNFe& g)
{
    v.Field("xLgr", g.xLgr);
    v.Field("nro", g.nro);
    v.Field("xCpl", g.xCpl);
    v.Field("xBairro", g.xBairro);
    v.Field("cMun", g.cMun);
    v.Field("xMun", g.xMun);
    v.Field("UF", g.UF);
    v.Field("CEP", g.CEP);
    v.Field("cPais", g.cPais);
    v.Field("xPais", g.xPais);
    v.Field("fone", g.fone);
}

template <typename V>
void Walk(V& v, const TEmit& g)
{
    v.Field("CNPJCPF", g.CNPJCPF);
    v.Field("xNome", g.xNome);
    v.Field("xFant", g.xFant);
    // IE and four more fields follow this group, so the visitor has to close EnderEmit before
    // Group returns. The same holds for EnderDest in the TDest overload.
    v.Group("EnderEmit", g.EnderEmit);
    v.Field("IE", g.IE);
    v.Field("IEST", g.IEST);
    v.Field("IM", g.IM);
    v.Field("CNAE", g.CNAE);
    v.Field("CRT", g.CRT);
}

template <typename V>
void Walk(V& v, const TAvulsa& g)
{
    v.Field("CNPJ", g.CNPJ);
    v.Field("xOrgao", g.xOrgao);
    v.Field("matr", g.matr);
    v.Field("xAgente", g.xAgente);
    v.Field("fone", g.fone);
    v.Field("UF", g.UF);
    v.Field("nDAR", g.nDAR);
    v.Field("dEmi", g.dEmi);
    v.Field("vDAR", g.vDAR);
    v.Field("repEmi", g.repEmi);
    v.Field("dPag", g.dPag);
}

template <typename V>
void Walk(V& v, const TDest& g)
{
    v.Field("CNPJCPF", g.CNPJCPF);
    v.Field("idEstrangeiro", g.idEstrangeiro);
    v.Field("xNome", g.xNome);
    v.Group("EnderDest", g.EnderDest);
    v.Field("indIEDest", g.indIEDest);
    v.Field("IE", g.IE);
    v.Field("ISUF", g.ISUF);
    v.Field("IM", g.IM);
    v.Field("Email", g.Email);
}

// Holds the address inline rather than as a nested group: the eleven fields from xLgr to fone are
// those of TEnderecoNFe in the same order, with CNPJCPF and xNome before them and Email and IE
// after, fifteen in all. A change to the address fields may therefore be needed in both overloads.
template <typename V>
void Walk(V& v, const TLocalNFe& g)
{
    v.Field("CNPJCPF", g.CNPJCPF);
    v.Field("xNome", g.xNome);
    v.Field("xLgr", g.xLgr);
    v.Field("nro", g.nro);
    v.Field("xCpl", g.xCpl);
    v.Field("xBairro", g.xBairro);
    v.Field("cMun", g.cMun);
    v.Field("xMun", g.xMun);
    v.Field("UF", g.UF);
    v.Field("CEP", g.CEP);
    v.Field("cPais", g.cPais);
    v.Field("xPais", g.xPais);
    v.Field("fone", g.fone);
    v.Field("Email", g.Email);
    v.Field("IE", g.IE);
}

// An entry reaches the visitor as an item with one named field, not as a bare value, so a visitor
// opens and closes an item even for this single field.
template <typename V>
void Walk(V& v, const TautXMLCollectionItem& g)
{
    v.Field("CNPJCPF", g.CNPJCPF);
}

// ---- items ---------------------------------------------------------------------

template <typename V>
void Walk(V& v, const TAdiCollectionItem& g)
{
    v.Field("nAdicao", g.nAdicao);
    v.Field("nSeqAdi", g.nSeqAdi);
    v.Field("cFabricante", g.cFabricante);
    v.Field("vDescDI", g.vDescDI);
    v.Field("nDraw", g.nDraw);
}

template <typename V>
void Walk(V& v, const TDICollectionItem& g)
{
    v.Field("nDi", g.nDi);
    v.Field("dDi", g.dDi);
    v.Field("xLocDesemb", g.xLocDesemb);
    v.Field("UFDesemb", g.UFDesemb);
    v.Field("dDesemb", g.dDesemb);
    v.Field("tpViaTransp", g.tpViaTransp);
    v.Field("vAFRMM", g.vAFRMM);
    v.Field("tpIntermedio", g.tpIntermedio);
    v.Field("CNPJ", g.CNPJ);
    v.Field("UFTerceiro", g.UFTerceiro);
    v.Field("cExportador", g.cExportador);
    // The deepest lists are reached here: Det, then the group Prod, then DI, then adi. A visitor
    // that tracks its position needs a stack or recursion, because a single flag for being inside
    // a list would be lost when the inner list ends while the outer one goes on.
    v.List("adi", g.adi);
}

template <typename V>
void Walk(V& v, const TNVECollectionItem& g)
{
    // The field has the same name as the list that TProd passes it under, so the path of a first
    // entry reads Prod, NVE, item 0, NVE. Dropping the repeated name would make the list and its
    // field indistinguishable.
    v.Field("NVE", g.NVE);
}

template <typename V>
void Walk(V& v, const TdetExportCollectionItem& g)
{
    v.Field("nDraw", g.nDraw);
    v.Field("nRE", g.nRE);
    v.Field("chNFe", g.chNFe);
    v.Field("qExport", g.qExport);
}

template <typename V>
void Walk(V& v, const TrastroCollectionItem& g)
{
    v.Field("nLote", g.nLote);
    v.Field("qLote", g.qLote);
    v.Field("dFab", g.dFab);
    v.Field("dVal", g.dVal);
    v.Field("cAgreg", g.cAgreg);
}

// Makes 24 Field calls whether or not the product is a vehicle, because TProd hands over veicProd
// without a condition. A visitor that suppresses empty groups can know that this one is empty only
// after seeing its fields, or by inspecting the group before it recurses.
template <typename V>
void Walk(V& v, const TveicProd& g)
{
    v.Field("tpOP", g.tpOP);
    v.Field("chassi", g.chassi);
    v.Field("cCor", g.cCor);
    v.Field("xCor", g.xCor);
    v.Field("pot", g.pot);
    v.Field("Cilin", g.Cilin);
    v.Field("pesoL", g.pesoL);
    v.Field("pesoB", g.pesoB);
    v.Field("nSerie", g.nSerie);
    v.Field("tpComb", g.tpComb);
    v.Field("nMotor", g.nMotor);
    v.Field("CMT", g.CMT);
    v.Field("dist", g.dist);
    v.Field("anoMod", g.anoMod);
    v.Field("anoFab", g.anoFab);
    v.Field("tpPint", g.tpPint);
    v.Field("tpVeic", g.tpVeic);
    v.Field("espVeic", g.espVeic);
    v.Field("VIN", g.VIN);
    v.Field("condVeic", g.condVeic);
    v.Field("cMod", g.cMod);
    v.Field("cCorDENATRAN", g.cCorDENATRAN);
    v.Field("lota", g.lota);
    v.Field("tpRest", g.tpRest);
}

template <typename V>
void Walk(V& v, const TMedCollectionItem& g)
{
    v.Field("cProdANVISA", g.cProdANVISA);
    v.Field("xMotivoIsencao", g.xMotivoIsencao);
    v.Field("nLote", g.nLote);
    v.Field("qLote", g.qLote);
    v.Field("dFab", g.dFab);
    v.Field("dVal", g.dVal);
    v.Field("vPMC", g.vPMC);
}

template <typename V>
void Walk(V& v, const TArmaCollectionItem& g)
{
    v.Field("tpArma", g.tpArma);
    v.Field("nSerie", g.nSerie);
    v.Field("nCano", g.nCano);
    v.Field("descr", g.descr);
}

template <typename V>
void Walk(V& v, const TCIDE& g)
{
    v.Field("qBCProd", g.qBCProd);
    v.Field("vAliqProd", g.vAliqProd);
    v.Field("vCIDE", g.vCIDE);
}

template <typename V>
void Walk(V& v, const TICMSComb& g)
{
    v.Field("vBCICMS", g.vBCICMS);
    v.Field("vICMS", g.vICMS);
    v.Field("vBCICMSST", g.vBCICMSST);
    v.Field("vICMSST", g.vICMSST);
}

template <typename V>
void Walk(V& v, const TICMSInter& g)
{
    v.Field("vBCICMSSTDest", g.vBCICMSSTDest);
    v.Field("vICMSSTDest", g.vICMSSTDest);
}

template <typename V>
void Walk(V& v, const TICMSCons& g)
{
    v.Field("vBCICMSSTCons", g.vBCICMSSTCons);
    v.Field("vICMSSTCons", g.vICMSSTCons);
    // UFcons is also a field of TComb itself, one level up. With nesting kept, comb.UFcons and
    // comb.ICMSCons.UFcons stay distinct; a visitor that flattens names would let one replace the
    // other.
    v.Field("UFcons", g.UFcons);
}

template <typename V>
void Walk(V& v, const Tencerrante& g)
{
    v.Field("nBico", g.nBico);
    v.Field("nBomba", g.nBomba);
    v.Field("nTanque", g.nTanque);
    v.Field("vEncIni", g.vEncIni);
    v.Field("vEncFin", g.vEncFin);
}

template <typename V>
void Walk(V& v, const TorigCombCollectionItem& g)
{
    v.Field("indImport", g.indImport);
    v.Field("cUFOrig", g.cUFOrig);
    v.Field("pOrig", g.pOrig);
}

template <typename V>
void Walk(V& v, const TComb& g)
{
    v.Field("cProdANP", g.cProdANP);
    v.Field("pMixGN", g.pMixGN);
    v.Field("descANP", g.descANP);
    v.Field("pGLP", g.pGLP);
    v.Field("pGNn", g.pGNn);
    v.Field("pGNi", g.pGNi);
    v.Field("vPart", g.vPart);
    v.Field("CODIF", g.CODIF);
    v.Field("qTemp", g.qTemp);
    v.Field("UFcons", g.UFcons);
    v.Group("CIDE", g.CIDE);
    // The name ICMS is used here under comb and again under Imposto. The overload is picked from
    // the member's type and not from this string, so the repeated name does no harm to the
    // recursion, but a lookup by name has to include the parent.
    v.Group("ICMS", g.ICMS);
    v.Group("ICMSInter", g.ICMSInter);
    v.Group("ICMSCons", g.ICMSCons);
    v.Group("encerrante", g.encerrante);
    // A field that comes after five groups and before a list. The visitor is back at the level of
    // comb here, so it must write a separator according to what was written last at this level,
    // not according to what the last group contained.
    v.Field("pBio", g.pBio);
    v.List("origComb", g.origComb);
}

template <typename V>
void Walk(V& v, const TProd& g)
{
    v.Field("cProd", g.cProd);
    // nItem is listed in Prod, not in the enclosing Det item, so a visitor that wants to label an
    // item with it has to reach into Prod, or wait until the recursion gets here.
    v.Field("nItem", g.nItem);
    v.Field("cEAN", g.cEAN);
    v.Field("xProd", g.xProd);
    v.Field("NCM", g.NCM);
    v.Field("EXTIPI", g.EXTIPI);
    v.Field("CFOP", g.CFOP);
    v.Field("uCom", g.uCom);
    v.Field("qCom", g.qCom);
    v.Field("vUnCom", g.vUnCom);
    v.Field("vProd", g.vProd);
    v.Field("cEANTrib", g.cEANTrib);
    v.Field("uTrib", g.uTrib);
    v.Field("qTrib", g.qTrib);
    v.Field("vUnTrib", g.vUnTrib);
    v.Field("vFrete", g.vFrete);
    v.Field("vSeg", g.vSeg);
    v.Field("vDesc", g.vDesc);
    v.Field("vOutro", g.vOutro);
    v.Field("IndTot", g.IndTot);
    // Six lists and two groups are spread among the fields of this overload. An empty list still
    // causes a List call, with no Walk call for items, so the visitor decides whether an empty
    // list appears in its output or vanishes.
    v.List("DI", g.DI);
    v.Field("xPed", g.xPed);
    v.Field("nItemPed", g.nItemPed);
    v.List("detExport", g.detExport);
    v.List("rastro", g.rastro);
    v.Group("veicProd", g.veicProd);
    v.List("med", g.med);
    v.List("arma", g.arma);
    v.Group("comb", g.comb);
    v.Field("nRECOPI", g.nRECOPI);
    v.Field("nFCI", g.nFCI);
    v.List("NVE", g.NVE);
    v.Field("CEST", g.CEST);
    v.Field("indEscala", g.indEscala);
    v.Field("CNPJFab", g.CNPJFab);
    v.Field("cBenef", g.cBenef);
    v.Field("cBarra", g.cBarra);
    v.Field("cBarraTrib", g.cBarraTrib);
}

// Makes 61 Field calls for one item, regardless of what CST or CSOSN holds. The choice of which
// values apply to a given code is not made here, so the output of a plain visitor shows unused
// members beside the used ones. For an invoice of 100 items that is 6100 calls from this overload
// alone, which matters if Field is costly.
template <typename V>
void Walk(V& v, const TICMS& g)
{
    v.Field("orig", g.orig);
    v.Field("CST", g.CST);
    v.Field("CSOSN", g.CSOSN);
    v.Field("modBC", g.modBC);
    v.Field("pRedBC", g.pRedBC);
    v.Field("vBC", g.vBC);
    v.Field("pICMS", g.pICMS);
    v.Field("vICMS", g.vICMS);
    v.Field("modBCST", g.modBCST);
    v.Field("pMVAST", g.pMVAST);
    v.Field("pRedBCST", g.pRedBCST);
    v.Field("vBCST", g.vBCST);
    v.Field("pICMSST", g.pICMSST);
    v.Field("vICMSST", g.vICMSST);
    v.Field("UFST", g.UFST);
    v.Field("pBCOp", g.pBCOp);
    v.Field("vBCSTRet", g.vBCSTRet);
    v.Field("vICMSSTRet", g.vICMSSTRet);
    v.Field("motDesICMS", g.motDesICMS);
    v.Field("pCredSN", g.pCredSN);
    v.Field("vCredICMSSN", g.vCredICMSSN);
    v.Field("vBCSTDest", g.vBCSTDest);
    v.Field("vICMSSTDest", g.vICMSSTDest);
    v.Field("vICMSDeson", g.vICMSDeson);
    v.Field("vICMSOp", g.vICMSOp);
    v.Field("pDif", g.pDif);
    v.Field("vICMSDif", g.vICMSDif);
    v.Field("vBCFCP", g.vBCFCP);
    v.Field("pFCP", g.pFCP);
    v.Field("vFCP", g.vFCP);
    v.Field("vBCFCPST", g.vBCFCPST);
    v.Field("pFCPST", g.pFCPST);
    v.Field("vFCPST", g.vFCPST);
    v.Field("vBCFCPSTRet", g.vBCFCPSTRet);
    v.Field("pFCPSTRet", g.pFCPSTRet);
    v.Field("vFCPSTRet", g.vFCPSTRet);
    v.Field("pST", g.pST);
    v.Field("pRedBCEfet", g.pRedBCEfet);
    v.Field("vBCEfet", g.vBCEfet);
    v.Field("pICMSEfet", g.pICMSEfet);
    v.Field("vICMSEfet", g.vICMSEfet);
    v.Field("vICMSSubstituto", g.vICMSSubstituto);
    v.Field("vICMSSTDeson", g.vICMSSTDeson);
    v.Field("motDesICMSST", g.motDesICMSST);
    v.Field("vFCPDif", g.vFCPDif);
    v.Field("vFCPEfet", g.vFCPEfet);
    v.Field("pFCPDif", g.pFCPDif);
    v.Field("adRemICMS", g.adRemICMS);
    v.Field("vICMSMono", g.vICMSMono);
    v.Field("adRemICMSReten", g.adRemICMSReten);
    v.Field("vICMSMonoReten", g.vICMSMonoReten);
    v.Field("adRemICMSDif", g.adRemICMSDif);
    v.Field("vICMSMonoDif", g.vICMSMonoDif);
    v.Field("adRemICMSRet", g.adRemICMSRet);
    v.Field("vICMSMonoRet", g.vICMSMonoRet);
    v.Field("qBCMono", g.qBCMono);
    v.Field("qBCMonoReten", g.qBCMonoReten);
    v.Field("pRedAdRem", g.pRedAdRem);
    v.Field("motRedAdRem", g.motRedAdRem);
    v.Field("qBCMonoDif", g.qBCMonoDif);
    v.Field("qBCMonoRet", g.qBCMonoRet);
}

template <typename V>
void Walk(V& v, const TIPI& g)
{
    v.Field("clEnq", g.clEnq);
    v.Field("CNPJProd", g.CNPJProd);
    v.Field("cSelo", g.cSelo);
    v.Field("qSelo", g.qSelo);
    v.Field("cEnq", g.cEnq);
    // CST also occurs in the overloads for TICMS, TPIS and TCOFINS. Only the enclosing group tells
    // them apart, for example Imposto.IPI.CST from Imposto.PIS.CST.
    v.Field("CST", g.CST);
    v.Field("vBC", g.vBC);
    v.Field("qUnid", g.qUnid);
    v.Field("vUnid", g.vUnid);
    v.Field("pIPI", g.pIPI);
    v.Field("vIPI", g.vIPI);
}

template <typename V>
void Walk(V& v, const TII& g)
{
    // Spelt vBc here and in the TPISST overload, but vBC in the other tax groups that have it. The
    // literal follows the member's spelling, so consumers that compare names with case must use
    // both forms.
    v.Field("vBc", g.vBc);
    v.Field("vDespAdu", g.vDespAdu);
    v.Field("vII", g.vII);
    v.Field("vIOF", g.vIOF);
}

template <typename V>
void Walk(V& v, const TPIS& g)
{
    v.Field("CST", g.CST);
    v.Field("vBC", g.vBC);
    v.Field("pPIS", g.pPIS);
    v.Field("vPIS", g.vPIS);
    v.Field("qBCProd", g.qBCProd);
    v.Field("vAliqProd", g.vAliqProd);
}

template <typename V>
void Walk(V& v, const TPISST& g)
{
    v.Field("vBc", g.vBc);
    // Likewise pPis, where the TPIS overload has pPIS. Making the literal uniform would change the
    // key that consumers see, although the code would still compile.
    v.Field("pPis", g.pPis);
    v.Field("qBCProd", g.qBCProd);
    v.Field("vAliqProd", g.vAliqProd);
    v.Field("vPIS", g.vPIS);
    v.Field("indSomaPISST", g.indSomaPISST);
}

template <typename V>
void Walk(V& v, const TCOFINS& g)
{
    v.Field("CST", g.CST);
    v.Field("vBC", g.vBC);
    v.Field("pCOFINS", g.pCOFINS);
    v.Field("vCOFINS", g.vCOFINS);
    v.Field("vBCProd", g.vBCProd);
    v.Field("vAliqProd", g.vAliqProd);
    // Comes last here, after vAliqProd, while the TPIS and TCOFINSST overloads give qBCProd before
    // it. A visitor should find values by name rather than assume the same position across similar
    // groups.
    v.Field("qBCProd", g.qBCProd);
}

template <typename V>
void Walk(V& v, const TCOFINSST& g)
{
    v.Field("vBC", g.vBC);
    v.Field("pCOFINS", g.pCOFINS);
    v.Field("qBCProd", g.qBCProd);
    v.Field("vAliqProd", g.vAliqProd);
    v.Field("vCOFINS", g.vCOFINS);
    v.Field("indSomaCOFINSST", g.indSomaCOFINSST);
}

template <typename V>
void Walk(V& v, const TISSQN& g)
{
    v.Field("vBC", g.vBC);
    v.Field("vAliq", g.vAliq);
    v.Field("vISSQN", g.vISSQN);
    v.Field("cMunFG", g.cMunFG);
    v.Field("cListServ", g.cListServ);
    v.Field("cSitTrib", g.cSitTrib);
    v.Field("vDeducao", g.vDeducao);
    v.Field("vOutro", g.vOutro);
    v.Field("vDescIncond", g.vDescIncond);
    v.Field("vDescCond", g.vDescCond);
    v.Field("indISSRet", g.indISSRet);
    v.Field("vISSRet", g.vISSRet);
    v.Field("indISS", g.indISS);
    v.Field("cServico", g.cServico);
    v.Field("cMun", g.cMun);
    v.Field("cPais", g.cPais);
    v.Field("nProcesso", g.nProcesso);
    v.Field("indIncentivo", g.indIncentivo);
}

template <typename V>
void Walk(V& v, const TICMSUFDest& g)
{
    v.Field("vBCUFDest", g.vBCUFDest);
    v.Field("vBCFCPUFDest", g.vBCFCPUFDest);
    v.Field("pFCPUFDest", g.pFCPUFDest);
    v.Field("pICMSUFDest", g.pICMSUFDest);
    v.Field("pICMSInter", g.pICMSInter);
    v.Field("pICMSInterPart", g.pICMSInterPart);
    v.Field("vFCPUFDest", g.vFCPUFDest);
    v.Field("vICMSUFDest", g.vICMSUFDest);
    v.Field("vICMSUFRemet", g.vICMSUFRemet);
}

template <typename V>
void Walk(V& v, const TImposto& g)
{
    // One field and then nine tax groups, visited in this fixed order for an item whichever taxes
    // apply to it. ICMS and ISSQN are therefore both handed over, and neither call depends on the
    // other.
    v.Field("vTotTrib", g.vTotTrib);
    v.Group("ICMS", g.ICMS);
    v.Group("IPI", g.IPI);
    v.Group("II", g.II);
    v.Group("PIS", g.PIS);
    v.Group("PISST", g.PISST);
    v.Group("COFINS", g.COFINS);
    v.Group("COFINSST", g.COFINSST);
    v.Group("ISSQN", g.ISSQN);
    v.Group("ICMSUFDest", g.ICMSUFDest);
}

template <typename V>
void Walk(V& v, const TobsItem& g)
{
    v.Field("xCampo", g.xCampo);
    v.Field("xTexto", g.xTexto);
}

template <typename V>
void Walk(V& v, const TDetCollectionItem& g)
{
    v.Group("Prod", g.Prod);
    v.Group("Imposto", g.Imposto);
    v.Field("pDevol", g.pDevol);
    v.Field("vIPIDevol", g.vIPIDevol);
    v.Field("infAdProd", g.infAdProd);
    // Here obsCont and obsFisco are single groups, while the TInfAdic overload passes lists under
    // the same names. A consumer has to expect one object under a Det item and a sequence under
    // InfAdic.
    v.Group("obsCont", g.obsCont);
    v.Group("obsFisco", g.obsFisco);
}

// ---- totals, transport, billing, payment -------------------------------------------------

template <typename V>
void Walk(V& v, const TICMSTot& g)
{
    // The totals are handed over as stored; nothing is summed from the items or compared with
    // them. A caller that changes items has to bring these members up to date before the walk, or
    // the output will show the earlier totals.
    v.Field("vBC", g.vBC);
    v.Field("vICMS", g.vICMS);
    v.Field("vICMSDeson", g.vICMSDeson);
    v.Field("vFCPUFDest", g.vFCPUFDest);
    v.Field("vICMSUFDest", g.vICMSUFDest);
    v.Field("vICMSUFRemet", g.vICMSUFRemet);
    v.Field("vFCP", g.vFCP);
    v.Field("vBCST", g.vBCST);
    v.Field("vST", g.vST);
    v.Field("vFCPST", g.vFCPST);
    v.Field("vFCPSTRet", g.vFCPSTRet);
    v.Field("vProd", g.vProd);
    v.Field("vFrete", g.vFrete);
    v.Field("vSeg", g.vSeg);
    v.Field("vDesc", g.vDesc);
    v.Field("vII", g.vII);
    v.Field("vIPI", g.vIPI);
    v.Field("vIPIDevol", g.vIPIDevol);
    v.Field("vPIS", g.vPIS);
    v.Field("vCOFINS", g.vCOFINS);
    v.Field("vOutro", g.vOutro);
    v.Field("vNF", g.vNF);
    v.Field("vTotTrib", g.vTotTrib);
    v.Field("vICMSMono", g.vICMSMono);
    v.Field("vICMSMonoReten", g.vICMSMonoReten);
    v.Field("vICMSMonoRet", g.vICMSMonoRet);
    v.Field("qBCMono", g.qBCMono);
    v.Field("qBCMonoReten", g.qBCMonoReten);
    v.Field("qBCMonoRet", g.qBCMonoRet);
}

template <typename V>
void Walk(V& v, const TISSQNtot& g)
{
    v.Field("vServ", g.vServ);
    // vBC, vPIS, vCOFINS and vOutro also occur in the TICMSTot overload. Both groups hang under
    // Total, so the group name must stay part of the path: Total.ICMSTot.vBC and
    // Total.ISSQNtot.vBC are different values.
    v.Field("vBC", g.vBC);
    v.Field("vISS", g.vISS);
    v.Field("vPIS", g.vPIS);
    v.Field("vCOFINS", g.vCOFINS);
    v.Field("dCompet", g.dCompet);
    v.Field("vDeducao", g.vDeducao);
    v.Field("vOutro", g.vOutro);
    v.Field("vDescIncond", g.vDescIncond);
    v.Field("vDescCond", g.vDescCond);
    v.Field("vISSRet", g.vISSRet);
    v.Field("cRegTrib", g.cRegTrib);
}

template <typename V>
void Walk(V& v, const TretTrib& g)
{
    v.Field("vRetPIS", g.vRetPIS);
    v.Field("vRetCOFINS", g.vRetCOFINS);
    v.Field("vRetCSLL", g.vRetCSLL);
    v.Field("vBCIRRF", g.vBCIRRF);
    v.Field("vIRRF", g.vIRRF);
    v.Field("vBCRetPrev", g.vBCRetPrev);
    v.Field("vRetPrev", g.vRetPrev);
}

template <typename V>
void Walk(V& v, const TTotal& g)
{
    // This level has no fields of its own, only three groups, so a visitor must cope with a group
    // whose first entry is itself a group, for instance when it places separators.
    v.Group("ICMSTot", g.ICMSTot);
    v.Group("ISSQNtot", g.ISSQNtot);
    v.Group("retTrib", g.retTrib);
}

template <typename V>
void Walk(V& v, const TTransporta& g)
{
    v.Field("CNPJCPF", g.CNPJCPF);
    v.Field("xNome", g.xNome);
    v.Field("IE", g.IE);
    v.Field("xEnder", g.xEnder);
    v.Field("xMun", g.xMun);
    v.Field("UF", g.UF);
}

template <typename V>
void Walk(V& v, const TretTransp& g)
{
    v.Field("vServ", g.vServ);
    v.Field("vBCRet", g.vBCRet);
    v.Field("pICMSRet", g.pICMSRet);
    v.Field("vICMSRet", g.vICMSRet);
    v.Field("CFOP", g.CFOP);
    v.Field("cMunFG", g.cMunFG);
}

template <typename V>
void Walk(V& v, const TveicTransp& g)
{
    v.Field("placa", g.placa);
    v.Field("UF", g.UF);
    v.Field("RNTC", g.RNTC);
}

template <typename V>
void Walk(V& v, const TLacresCollectionItem& g)
{
    v.Field("nLacre", g.nLacre);
}

template <typename V>
void Walk(V& v, const TVolCollectionItem& g)
{
    v.Field("qVol", g.qVol);
    v.Field("esp", g.esp);
    v.Field("marca", g.marca);
    v.Field("nVol", g.nVol);
    v.Field("pesoL", g.pesoL);
    v.Field("pesoB", g.pesoB);
    // A list within the items of another list. With two Vol items holding three and zero Lacres,
    // List is called twice for Lacres and Walk three times for their items; the second call must
    // not carry over an item index from the first.
    v.List("Lacres", g.Lacres);
}

template <typename V>
void Walk(V& v, const TTransp& g)
{
    v.Field("modFrete", g.modFrete);
    v.Group("Transporta", g.Transporta);
    v.Group("retTransp", g.retTransp);
    v.Group("veicTransp", g.veicTransp);
    v.List("Vol", g.Vol);
    // The items come back through Walk like those of other lists, so their type has to bind to one
    // of the Walk overloads. Otherwise the build fails when a visitor is instantiated, not when
    // this header is merely included.
    v.List("Reboque", g.Reboque);
    v.Field("vagao", g.vagao);
    v.Field("balsa", g.balsa);
}

template <typename V>
void Walk(V& v, const TFat& g)
{
    v.Field("nFat", g.nFat);
    v.Field("vOrig", g.vOrig);
    v.Field("vDesc", g.vDesc);
    v.Field("vLiq", g.vLiq);
}

template <typename V>
void Walk(V& v, const TDupCollectionItem& g)
{
    v.Field("nDup", g.nDup);
    v.Field("dVenc", g.dVenc);
    v.Field("vDup", g.vDup);
}

template <typename V>
void Walk(V& v, const TCobr& g)
{
    v.Group("Fat", g.Fat);
    // Dup is visited even when Fat is blank, and the reverse, as neither call looks at the other.
    v.List("Dup", g.Dup);
}

template <typename V>
void Walk(V& v, const TpagCollectionItem& g)
{
    v.Field("tPag", g.tPag);
    v.Field("xPag", g.xPag);
    v.Field("vPag", g.vPag);
    v.Field("tpIntegra", g.tpIntegra);
    v.Field("CNPJ", g.CNPJ);
    v.Field("tBand", g.tBand);
    v.Field("cAut", g.cAut);
    // indPag is also a field of TIde. The two are separate members passed independently, so a
    // value set in one place does not appear in the other.
    v.Field("indPag", g.indPag);
}

template <typename V>
void Walk(V& v, const TinfIntermed& g)
{
    v.Field("CNPJ", g.CNPJ);
    v.Field("idCadIntTran", g.idCadIntTran);
}

// ---- additional information, supplements ---------------------------------------------------

template <typename V>
void Walk(V& v, const TprocRefCollectionItem& g)
{
    v.Field("nProc", g.nProc);
    v.Field("indProc", g.indProc);
    v.Field("tpAto", g.tpAto);
}

template <typename V>
void Walk(V& v, const TInfAdic& g)
{
    v.Field("infAdFisco", g.infAdFisco);
    v.Field("infCpl", g.infCpl);
    // Three lists in a row, with no field between them to mark where one ends. The name passed to
    // List is what separates the entries, so a visitor must not merge neighbouring lists whose
    // items have the same shape.
    v.List("obsCont", g.obsCont);
    v.List("obsFisco", g.obsFisco);
    v.List("procRef", g.procRef);
}

template <typename V>
void Walk(V& v, const TExporta& g)
{
    v.Field("UFembarq", g.UFembarq);
    v.Field("xLocEmbarq", g.xLocEmbarq);
    v.Field("UFSaidaPais", g.UFSaidaPais);
    v.Field("xLocExporta", g.xLocExporta);
    v.Field("xLocDespacho", g.xLocDespacho);
}

template <typename V>
void Walk(V& v, const TCompra& g)
{
    v.Field("xNEmp", g.xNEmp);
    v.Field("xPed", g.xPed);
    v.Field("xCont", g.xCont);
}

template <typename V>
void Walk(V& v, const TForDiaCollectionItem& g)
{
    v.Field("dia", g.dia);
    v.Field("qtde", g.qtde);
}

template <typename V>
void Walk(V& v, const TDeducCollectionItem& g)
{
    v.Field("xDed", g.xDed);
    v.Field("vDed", g.vDed);
}

template <typename V>
void Walk(V& v, const TCana& g)
{
    v.Field("safra", g.safra);
    v.Field("ref", g.ref);
    // fordia lies between ref and the qTot fields, and deduc between those and the last three
    // values. Moving the lists to the end would leave the values intact but alter the order of
    // entries in written output.
    v.List("fordia", g.fordia);
    v.Field("qTotMes", g.qTotMes);
    v.Field("qTotAnt", g.qTotAnt);
    v.Field("qTotGer", g.qTotGer);
    v.List("deduc", g.deduc);
    v.Field("vFor", g.vFor);
    v.Field("vTotDed", g.vTotDed);
    v.Field("vLiqFor", g.vLiqFor);
}

template <typename V>
void Walk(V& v, const TSignature& g)
{
    v.Field("URI", g.URI);
    v.Field("DigestValue", g.DigestValue);
    v.Field("SignatureValue", g.SignatureValue);
    // Passed in full like other strings. Shortening or omitting long text is left to the visitor,
    // which can recognise it by name or by length.
    v.Field("X509Certificate", g.X509Certificate);
}

template <typename V>
void Walk(V& v, const TProcNFe& g)
{
    v.Field("tpAmb", g.tpAmb);
    v.Field("verAplic", g.verAplic);
    v.Field("chNFe", g.chNFe);
    v.Field("dhRecbto", g.dhRecbto);
    v.Field("nProt", g.nProt);
    v.Field("digVal", g.digVal);
    v.Field("cStat", g.cStat);
    v.Field("xMotivo", g.xMotivo);
    v.Field("cMsg", g.cMsg);
    v.Field("xMsg", g.xMsg);
    v.Field("PathNFe", g.PathNFe);
    v.Field("PathRetConsReciNFe", g.PathRetConsReciNFe);
    v.Field("PathRetConsSitNFe", g.PathRetConsSitNFe);
    v.Field("Versao", g.Versao);
    // XML_NFe and XML_prot go through the same Field call as the short values. A visitor that
    // writes a structured format must escape quotes, angle brackets or line breaks in a value as
    // that format requires, since no conversion takes place on this side.
    v.Field("XML_NFe", g.XML_NFe);
    v.Field("XML_prot", g.XML_prot);
}

template <typename V>
void Walk(V& v, const TinfNFeSupl& g)
{
    v.Field("qrCode", g.qrCode);
    v.Field("urlChave", g.urlChave);
}

template <typename V>
void Walk(V& v, const TinfRespTec& g)
{
    v.Field("CNPJ", g.CNPJ);
    v.Field("xContato", g.xContato);
    // Written email in lower case here, but Email in the TDest and TLocalNFe overloads, again
    // following the member names.
    v.Field("email", g.email);
    v.Field("fone", g.fone);
    v.Field("idCSRT", g.idCSRT);
    v.Field("hashCSRT", g.hashCSRT);
}

// The document. The change of the payments (pag.vTroco) follows the pag list
// under the name "vTroco", since a list itself carries no fields.
template <typename V>
void Walk(V& v, const TNFe& g)
{
    // The entry point for a whole document: 19 groups, 3 lists and one field, in the order in
    // which they appear in the output. A group added to TNFe needs both a line here and a Walk
    // overload for its type; without the line it is silently left out, without the overload a
    // visitor that recurses into it does not compile.
    v.Group("infNFe", g.infNFe);
    v.Group("Ide", g.Ide);
    v.Group("Emit", g.Emit);
    v.Group("Avulsa", g.Avulsa);
    v.Group("Dest", g.Dest);
    v.Group("Retirada", g.Retirada);
    v.Group("Entrega", g.Entrega);
    // With two items, List leads to two calls of the TDetCollectionItem overload, and the visitor
    // returns to document level before Total is handed over.
    v.List("Det", g.Det);
    v.Group("Total", g.Total);
    v.Group("Transp", g.Transp);
    v.Group("Cobr", g.Cobr);
    v.List("pag", g.pag);
    // Reads a member of the list object itself, so the call is made even when pag has no items.
    // List never passes vTroco on, because it deals only with the items; without this line the
    // value would be missing from the walk.
    v.Field("vTroco", g.pag.vTroco);
    v.Group("infIntermed", g.infIntermed);
    v.Group("InfAdic", g.InfAdic);
    v.Group("exporta", g.exporta);
    v.Group("compra", g.compra);
    v.Group("cana", g.cana);
    v.Group("signature", g.signature);
    v.Group("procNFe", g.procNFe);
    v.List("autXML", g.autXML);
    v.Group("infNFeSupl", g.infNFeSupl);
    // The last call of the walk. Nothing here signals the end of the document, so whoever starts
    // the walk has to close or flush the visitor's output after Walk returns.
    v.Group("infRespTec", g.infRespTec);
}
