/*
 * Holds one invoice as a tree with TNFe at its root, declared leaves first because a struct must
 * be complete before another can hold it by value. It is nearly pure data: apart from the
 * defaulted comparisons, the only computed answers are GetVersao and CombDescricao. Nothing here
 * keeps related fields in step, so totals, item numbers and keys stay as they were stored. Nor is
 * a group's absence recorded: one that was not in the file looks the same as one holding the
 * default values. The NFC-e listing walks this tree in summaryOf, taking a few fields from Ide,
 * Emit, Det, Total and procNFe.
 */
#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"
#include "nfe/collection.h"
#include "nfe/conversao.h"

#include <QString>

// The in-memory invoice document (NF-e / NFC-e). One plain struct per group of
// the invoice layout, fields named like their XML tags and declared in layout
// order; repeatable groups are owned Collection lists. Every group is a value
// member of its parent, so a document is complete on construction and a plain
// copy is a deep copy. Readers fill it; consumers navigate by field and index
// (Det[i].Prod.CFOP, Total.ICMSTot.vNF, procNFe.dhRecbto).
//
// Value kinds: text QString (empty), integer int (0), amounts, quantities and
// rates Decimal (0), the unit prices and a few cana totals double (0), dates
// TDateTime (0 = 1899-12-30 00:00), codes one-byte enumerations (conversao.h).
// A code field starts at the first member of its enumeration unless a
// default is written here.

// ---- identification ----------------------------------------------------------

struct TInfNFe {
    QString ID;         // attribute Id of infNFe, "NFe" + access key
    double Versao = 0;  // attribute versao of infNFe, as stored

    // The layout version that every version test uses: 2.0 when nothing
    // positive is stored.
    double GetVersao() const { return Versao > 0 ? Versao : 2.0; }

    // Compares the stored Versao, not GetVersao: a document with 0 and one with 2.0 are unequal
    // although both are handled as layout 2.0.
    bool operator==(const TInfNFe&) const = default;
};

struct TRefNF {
    int cUF = 0;
    // Text, so that a leading zero survives: "0803" held as a number would become 803.
    QString AAMM;
    QString CNPJ;
    int modelo = 0;  // tag mod
    int serie = 0;
    int nNF = 0;

    bool operator==(const TRefNF&) const = default;
};

// Close to TRefNF but not interchangeable with it: the party may be identified by CNPJ or CPF, a
// state registration is added, and modelo is text here and a number there.
struct TRefNFP {
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    // Being the text of a number, it carries no leading zeros: a tag holding 04 is kept as "4", so
    // compare it with "4" and not "04".
    QString modelo;  // tag mod, kept as the decimal text of the number read
    int serie = 0;
    int nNF = 0;

    bool operator==(const TRefNFP&) const = default;
};

struct TRefECF {
    // Starts at the empty code, so an untouched RefECF can be told from one whose model was read.
    TECFModRef modelo = ECFModRefVazio;  // tag mod
    QString nECF;
    QString nCOO;

    bool operator==(const TRefECF&) const = default;
};

// One entry of the referenced documents. The possible kinds of reference stand side by side, not
// in a union, and no field says which one was filled; a consumer finds out by looking for the
// member that is no longer empty or zero.
struct TNFrefCollectionItem {
    QString refNFe;
    QString refNFeSig;
    QString refCTe;
    TRefNF RefNF;
    TRefNFP RefNFP;
    TRefECF RefECF;

    bool operator==(const TNFrefCollectionItem&) const = default;
};

struct TIde {
    int cUF = 0;
    // An integer drops leading zeros: 00001234 is held as 1234. Pad it again wherever the
    // fixed-width form is needed, such as when rebuilding an access key.
    int cNF = 0;
    QString natOp;
    // Starts at ipVista, whereas the indPag of a payment entry starts at ipNenhum. The two fields
    // share an enumeration but are separate, and an unset one reads differently in each place.
    TIndicadorPagamento indPag = ipVista;
    int modelo = 0;  // tag mod
    int serie = 0;
    int nNF = 0;
    TDateTime dEmi;     // dhEmi from 3.00, dEmi below
    // From 3.00 this holds date and time together. Below it the time is apart in hSaiEnt, so the
    // full moment of departure takes both fields; reading this one alone gives midnight.
    TDateTime dSaiEnt;  // dhSaiEnt from 3.00, dSaiEnt below
    TDateTime hSaiEnt;  // time only, below 3.00
    TTipoNFe tpNF = tnEntrada;
    TDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    Collection<TNFrefCollectionItem> NFref;
    TTipoImpressao tpImp = tiSemGeracao;
    TTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TTipoAmbiente tpAmb = taProducao;
    TFinalidadeNFe finNFe = fnNormal;
    TConsumidorFinal indFinal = cfNao;
    TPresencaComprador indPres = pcNao;
    // The prefix ii is shared by several enumerations of the model (TindIntermed, TindImport,
    // TindISS, TindIncentivo), so it does not tell which one a constant belongs to; check the
    // field's type.
    TindIntermed indIntermed = iiSemOperacao;
    TProcessoEmissao procEmi = peAplicativoContribuinte;
    QString verProc;
    TDateTime dhCont;
    QString xJust;

    bool operator==(const TIde&) const = default;
};

// ---- parties -------------------------------------------------------------------

// enderEmit and enderDest. A new document's addresses are in Brazil.
struct TEnderecoNFe {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    // Leading zeros are lost: 01310-100 is held as 1310100. Pad to eight digits before showing or
    // writing it; 0 means that none was stored.
    int CEP = 0;  // the eight digits as a number
    // This and xPais are set before anything is read, so they cannot show whether an address was
    // present: an invoice without a recipient still has 1058 and BRASIL in Dest.EnderDest. When
    // storing a foreign address, replace both, or the code and the name will disagree.
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;

    bool operator==(const TEnderecoNFe&) const = default;
};
using TenderEmit = TEnderecoNFe;
using TenderDest = TEnderecoNFe;

struct TEmit {
    // One field serves both kinds of taxpayer and no flag tells which tag it came from; the length
    // does, 14 digits for a CNPJ and 11 for a CPF. The listing copies it unchanged as emitCNPJCPF.
    QString CNPJCPF;  // tag CNPJ, else CPF
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TCRT CRT = crtRegimeNormal;

    bool operator==(const TEmit&) const = default;
};

struct TAvulsa {
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    // The date of this group alone, independent of Ide.dEmi.
    TDateTime dEmi;
    Decimal vDAR;
    QString repEmi;
    TDateTime dPag;

    bool operator==(const TAvulsa&) const = default;
};

struct TDest {
    QString CNPJCPF;  // tag CNPJ, else CPF
    // Separate from CNPJCPF: a foreign buyer's identification does not appear there, so an empty
    // CNPJCPF alone does not prove that the recipient is unidentified.
    QString idEstrangeiro;
    QString xNome;
    TenderDest EnderDest;
    TindIEDest indIEDest = inContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString Email;  // tag email

    bool operator==(const TDest&) const = default;
};

// retirada and entrega. Unlike enderEmit/enderDest, no country defaults.
struct TLocalNFe {
    QString CNPJCPF;  // tag CNPJ, else CPF
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    // With 0 here and an empty xPais, an untouched retirada or entrega is not equal in content to
    // an untouched party address, although many of the field names match.
    int cPais = 0;
    QString xPais;
    QString fone;
    QString Email;  // tag email
    QString IE;

    bool operator==(const TLocalNFe&) const = default;
};
using TRetirada = TLocalNFe;
using TEntrega = TLocalNFe;

struct TautXMLCollectionItem {
    QString CNPJCPF;  // tag CNPJ, else CPF

    bool operator==(const TautXMLCollectionItem&) const = default;
};

// ---- items: product --------------------------------------------------------------

struct TAdiCollectionItem {
    int nAdicao = 0;
    int nSeqAdi = 0;  // tag nSeqAdic
    QString cFabricante;
    Decimal vDescDI;
    QString nDraw;

    bool operator==(const TAdiCollectionItem&) const = default;
};

struct TDICollectionItem {
    QString nDi;    // tag nDI
    TDateTime dDi;  // tag dDI
    QString xLocDesemb;
    QString UFDesemb;
    TDateTime dDesemb;
    TTipoViaTransp tpViaTransp = tvMaritima;
    Decimal vAFRMM;
    TTipoIntermedio tpIntermedio = tiContaPropria;
    QString CNPJ;  // tag CNPJ, else CPF
    QString UFTerceiro;
    QString cExportador;
    // Owned by this declaration: the additions are reached as Prod.DI[i].adi[j] and go away with
    // their parent.
    Collection<TAdiCollectionItem> adi;

    bool operator==(const TDICollectionItem&) const = default;
};

struct TNVECollectionItem {
    QString NVE;

    bool operator==(const TNVECollectionItem&) const = default;
};

// Flattens a nested group: the fields marked exportInd stand one level deeper in the XML than
// nDraw, so code that reads or writes them has to enter that group first.
struct TdetExportCollectionItem {
    QString nDraw;
    QString nRE;    // exportInd
    QString chNFe;  // exportInd
    Decimal qExport;  // exportInd

    bool operator==(const TdetExportCollectionItem&) const = default;
};

// Batch data at product level. TMedCollectionItem has batch fields of the same names; the two
// lists are independent and neither is filled from the other here.
struct TrastroCollectionItem {
    QString nLote;
    Decimal qLote;
    TDateTime dFab;
    TDateTime dVal;
    QString cAgreg;

    bool operator==(const TrastroCollectionItem&) const = default;
};

// A value member of TProd, so a product that is no vehicle carries one too, with its texts empty
// and its codes at their defaults. tpOP then still reads toVendaConcessionaria, which makes it
// useless as a sign that the item is a vehicle.
struct TveicProd {
    TTipoOperacao tpOP = toVendaConcessionaria;
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString Cilin;  // tag cilin
    QString pesoL;
    QString pesoB;
    QString nSerie;
    // Kept as text so that a code outside the known range is not lost; CombDescricao converts it
    // on demand and stores nothing.
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TCondicaoVeiculo condVeic = cvAcabado;
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // Fuel description of tpComb ("16 - ALCOOL/GASOLINA"); tpComb itself when
    // it is not one of the codes 1 to 18.
    QString CombDescricao() const;

    bool operator==(const TveicProd&) const = default;
};

struct TMedCollectionItem {
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Decimal qLote;
    TDateTime dFab;
    TDateTime dVal;
    Decimal vPMC;

    bool operator==(const TMedCollectionItem&) const = default;
};

struct TArmaCollectionItem {
    TTipoArma tpArma = taUsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;

    bool operator==(const TArmaCollectionItem&) const = default;
};

struct TCIDE {
    Decimal qBCProd;
    Decimal vAliqProd;
    Decimal vCIDE;

    bool operator==(const TCIDE&) const = default;
};

// Prod.comb.ICMS has this type, while Imposto.ICMS has the type TICMS. The members share a name
// but neither their fields nor their place in the document.
struct TICMSComb {  // group ICMSComb
    Decimal vBCICMS;
    Decimal vICMS;
    Decimal vBCICMSST;
    Decimal vICMSST;

    bool operator==(const TICMSComb&) const = default;
};

struct TICMSInter {
    Decimal vBCICMSSTDest;
    Decimal vICMSSTDest;

    bool operator==(const TICMSInter&) const = default;
};

struct TICMSCons {
    Decimal vBCICMSSTCons;
    Decimal vICMSSTCons;
    QString UFcons;  // tag UFCons

    bool operator==(const TICMSCons&) const = default;
};

struct Tencerrante {
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Decimal vEncIni;
    Decimal vEncFin;

    bool operator==(const Tencerrante&) const = default;
};

struct TorigCombCollectionItem {
    TindImport indImport = iiNacional;
    int cUFOrig = 0;
    Decimal pOrig;

    bool operator==(const TorigCombCollectionItem&) const = default;
};

struct TComb {
    int cProdANP = 0;
    Decimal pMixGN;  // tag qMixGN
    QString descANP;
    Decimal pGLP;
    Decimal pGNn;
    Decimal pGNi;
    Decimal vPart;
    QString CODIF;
    Decimal qTemp;
    QString UFcons;  // tag UFCons
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Decimal pBio;
    Collection<TorigCombCollectionItem> origComb;

    bool operator==(const TComb&) const = default;
};

struct TProd {
    QString cProd;
    // Stored as read, not derived from the position in Det. Removing or reordering items does not
    // renumber it, and an index must not be computed from it without checking.
    int nItem = 0;  // attribute nItem of the enclosing det
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Decimal qCom;
    // A binary double, unlike the Decimal amounts around it. A product computed from it can be off
    // in the last digits (3 * 0.1 gives 0.30000000000000004), so take vProd as the line's amount
    // and round any recomputed value before comparing.
    double vUnCom = 0;
    Decimal vProd;
    QString cEANTrib;
    QString uTrib;
    Decimal qTrib;
    double vUnTrib = 0;
    Decimal vFrete;
    Decimal vSeg;
    // The discount of this line alone. The listing reports it beside the document's
    // Total.ICMSTot.vDesc, and nothing here makes the lines add up to that total.
    Decimal vDesc;
    Decimal vOutro;
    TIndicadorTotal IndTot = itSomaTotalNFe;  // tag indTot
    Collection<TDICollectionItem> DI;
    QString xPed;
    QString nItemPed;
    Collection<TdetExportCollectionItem> detExport;
    Collection<TrastroCollectionItem> rastro;
    TveicProd veicProd;
    Collection<TMedCollectionItem> med;
    Collection<TArmaCollectionItem> arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    Collection<TNVECollectionItem> NVE;
    QString CEST;
    TIndEscala indEscala = ieNenhum;
    QString CNPJFab;
    QString cBenef;
    QString cBarra;
    QString cBarraTrib;

    bool operator==(const TProd&) const = default;
};

// ---- items: taxes ------------------------------------------------------------------

struct TICMS {
    // The tax situations of ICMS share this one flat struct, so for a given CST or CSOSN many of
    // the fields simply stay 0. Which fields carry meaning follows from the code, not from the
    // struct.
    TOrigemMercadoria orig = oeNacional;
    TCSTIcms CST = cst00;
    // Only this code has an empty default; CST starts at cst00. Test CSOSN first: while it is
    // csosnVazio, CST is the code to use, and once it is set, a cst00 may be nothing but the
    // default.
    TCSOSNIcms CSOSN = csosnVazio;
    TDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    Decimal pRedBC;
    Decimal vBC;
    Decimal pICMS;
    Decimal vICMS;
    TDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    Decimal pMVAST;
    Decimal pRedBCST;
    Decimal vBCST;
    Decimal pICMSST;
    Decimal vICMSST;
    QString UFST;
    Decimal pBCOp;
    Decimal vBCSTRet;
    Decimal vICMSSTRet;
    // The default is a real reason code, so mdiTaxi by itself does not mean that tax was relieved.
    // Look at vICMSDeson before using it; motDesICMSST goes with vICMSSTDeson in the same way.
    TMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    Decimal pCredSN;
    Decimal vCredICMSSN;
    Decimal vBCSTDest;
    Decimal vICMSSTDest;
    Decimal vICMSDeson;
    Decimal vICMSOp;
    Decimal pDif;
    Decimal vICMSDif;
    Decimal vBCFCP;
    Decimal pFCP;
    Decimal vFCP;
    Decimal vBCFCPST;
    Decimal pFCPST;
    Decimal vFCPST;
    Decimal vBCFCPSTRet;
    Decimal pFCPSTRet;
    Decimal vFCPSTRet;
    Decimal pST;
    Decimal pRedBCEfet;
    Decimal vBCEfet;
    Decimal pICMSEfet;
    Decimal vICMSEfet;
    Decimal vICMSSubstituto;
    Decimal vICMSSTDeson;
    TMotivoDesoneracaoICMS motDesICMSST = mdiTaxi;
    Decimal vFCPDif;
    Decimal vFCPEfet;
    Decimal pFCPDif;
    Decimal adRemICMS;
    Decimal vICMSMono;
    Decimal adRemICMSReten;
    Decimal vICMSMonoReten;
    Decimal adRemICMSDif;
    Decimal vICMSMonoDif;
    Decimal adRemICMSRet;
    Decimal vICMSMonoRet;
    Decimal qBCMono;
    Decimal qBCMonoReten;
    Decimal pRedAdRem;
    TmotRedAdRem motRedAdRem = motTranspColetivo;
    Decimal qBCMonoDif;
    Decimal qBCMonoRet;

    bool operator==(const TICMS&) const = default;
};

struct TIPI {
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    // An item without this group also shows ipi00, the first code, so the code alone does not
    // prove that the tax applies; vIPI says whether an amount was stored.
    TCstIpi CST = ipi00;
    Decimal vBC;
    Decimal qUnid;
    Decimal vUnid;
    Decimal pIPI;
    Decimal vIPI;

    bool operator==(const TIPI&) const = default;
};

struct TII {
    Decimal vBc;  // tag vBC
    Decimal vDespAdu;
    Decimal vII;
    Decimal vIOF;

    bool operator==(const TII&) const = default;
};

// Covers both ways of charging the tax: a percentage, with vBC and pPIS, or an amount per unit,
// with qBCProd and vAliqProd. The pair that was not used stays 0, and vPIS holds the result in
// either case.
struct TPIS {
    TCstPis CST = pis01;
    Decimal vBC;
    Decimal pPIS;
    Decimal vPIS;
    Decimal qBCProd;
    Decimal vAliqProd;

    bool operator==(const TPIS&) const = default;
};

struct TPISST {
    Decimal vBc;   // tag vBC
    Decimal pPis;  // tag pPIS
    Decimal qBCProd;
    Decimal vAliqProd;
    Decimal vPIS;
    TIndSomaPISST indSomaPISST = ispNenhum;

    bool operator==(const TPISST&) const = default;
};

struct TCOFINS {
    TCstCofins CST = cof01;
    Decimal vBC;
    Decimal pCOFINS;
    Decimal vCOFINS;
    // Stays 0 in a document that came from a file; the quantity for the charge per unit is in
    // qBCProd.
    Decimal vBCProd;  // never read from a file
    Decimal vAliqProd;
    Decimal qBCProd;

    bool operator==(const TCOFINS&) const = default;
};

struct TCOFINSST {
    Decimal vBC;
    Decimal pCOFINS;
    Decimal qBCProd;
    Decimal vAliqProd;
    Decimal vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST = iscNenhum;

    bool operator==(const TCOFINSST&) const = default;
};

struct TISSQN {
    Decimal vBC;
    Decimal vAliq;
    Decimal vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    Decimal vDeducao;
    Decimal vOutro;
    Decimal vDescIncond;
    Decimal vDescCond;
    // Keeps iirSim after reading, whatever the file said, so it cannot serve as a test for
    // withheld tax; vISSRet holds the amount that was read.
    TindISSRet indISSRet = iirSim;  // never read from a file
    Decimal vISSRet;
    TindISS indISS = iiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TindIncentivo indIncentivo = iiSim;

    bool operator==(const TISSQN&) const = default;
};

struct TICMSUFDest {
    Decimal vBCUFDest;
    Decimal vBCFCPUFDest;
    Decimal pFCPUFDest;
    Decimal pICMSUFDest;
    Decimal pICMSInter;
    Decimal pICMSInterPart;
    Decimal vFCPUFDest;
    Decimal vICMSUFDest;
    Decimal vICMSUFRemet;

    bool operator==(const TICMSUFDest&) const = default;
};

struct TImposto {
    Decimal vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;

    bool operator==(const TImposto&) const = default;
};

// obsCont / obsFisco of an item (inside obsItem) and of infAdic.
struct TobsItem {
    // The items hold one obsCont and one obsFisco by value, while infAdic has a list of each. Both
    // names are aliases of this type, so the compiler does not notice when one is passed for the
    // other.
    QString xCampo;  // attribute xCampo
    QString xTexto;

    bool operator==(const TobsItem&) const = default;
};
using TobsContCollectionItem = TobsItem;
using TobsFiscoCollectionItem = TobsItem;

struct TDetCollectionItem {
    TProd Prod;
    TImposto Imposto;
    // Lifted out of its own group together with vIPIDevol, which stands a level deeper still; both
    // are 0 when nothing was returned.
    Decimal pDevol;     // impostoDevol
    Decimal vIPIDevol;  // impostoDevol/IPI
    QString infAdProd;
    TobsItem obsCont;   // obsItem/obsCont
    TobsItem obsFisco;  // obsItem/obsFisco

    bool operator==(const TDetCollectionItem&) const = default;
};

// ---- totals ------------------------------------------------------------------------

struct TICMSTot {
    // These are the totals as stored, and changing an item does not update them. The listing takes
    // vProd, vDesc and vNF from here instead of summing Det, so its figures are those the document
    // states.
    Decimal vBC;
    Decimal vICMS;
    Decimal vICMSDeson;
    Decimal vFCPUFDest;
    Decimal vICMSUFDest;
    Decimal vICMSUFRemet;
    Decimal vFCP;
    Decimal vBCST;
    Decimal vST;
    Decimal vFCPST;
    Decimal vFCPSTRet;
    Decimal vProd;
    Decimal vFrete;
    Decimal vSeg;
    Decimal vDesc;
    Decimal vII;
    Decimal vIPI;
    Decimal vIPIDevol;
    Decimal vPIS;
    Decimal vCOFINS;
    Decimal vOutro;
    Decimal vNF;
    Decimal vTotTrib;
    Decimal vICMSMono;
    Decimal vICMSMonoReten;
    Decimal vICMSMonoRet;
    Decimal qBCMono;
    Decimal qBCMonoReten;
    Decimal qBCMonoRet;

    bool operator==(const TICMSTot&) const = default;
};

struct TISSQNtot {
    Decimal vServ;
    Decimal vBC;
    Decimal vISS;
    // Independent of the field of the same name in ICMSTot, as is vCOFINS; reading one place does
    // not give the amount of the other.
    Decimal vPIS;
    Decimal vCOFINS;
    // Stays at the zero date, 1899-12-30, in layouts below 3.00, so test for that before printing
    // it.
    TDateTime dCompet;  // from 3.00
    Decimal vDeducao;
    Decimal vOutro;
    Decimal vDescIncond;
    Decimal vDescCond;
    Decimal vISSRet;
    TRegTribISSQN cRegTrib = RTISSMicroempresaMunicipal;

    bool operator==(const TISSQNtot&) const = default;
};

struct TretTrib {
    Decimal vRetPIS;
    Decimal vRetCOFINS;
    Decimal vRetCSLL;
    Decimal vBCIRRF;
    Decimal vIRRF;
    Decimal vBCRetPrev;
    Decimal vRetPrev;

    bool operator==(const TretTrib&) const = default;
};

struct TTotal {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;

    bool operator==(const TTotal&) const = default;
};

// ---- transport ---------------------------------------------------------------------

struct TTransporta {
    QString CNPJCPF;  // tag CNPJ, else CPF
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;

    bool operator==(const TTransporta&) const = default;
};

struct TretTransp {
    Decimal vServ;
    Decimal vBCRet;
    Decimal pICMSRet;
    Decimal vICMSRet;
    QString CFOP;
    int cMunFG = 0;

    bool operator==(const TretTransp&) const = default;
};

// veicTransp and each reboque.
struct TveicTransp {
    QString placa;
    QString UF;
    QString RNTC;

    bool operator==(const TveicTransp&) const = default;
};
using TReboqueCollectionItem = TveicTransp;

struct TLacresCollectionItem {
    QString nLacre;

    bool operator==(const TLacresCollectionItem&) const = default;
};

struct TVolCollectionItem {
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Decimal pesoL;
    Decimal pesoB;
    // Seals belong to their volume: they are reached as Transp.Vol[i].Lacres[j], and removing the
    // volume removes them.
    Collection<TLacresCollectionItem> Lacres;

    bool operator==(const TVolCollectionItem&) const = default;
};

struct TTransp {
    // A real freight mode is the default, so a document without transport data reads as
    // mfContaEmitente.
    TModalidadeFrete modFrete = mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    Collection<TVolCollectionItem> Vol;
    Collection<TReboqueCollectionItem> Reboque;
    QString vagao;
    QString balsa;

    bool operator==(const TTransp&) const = default;
};

// ---- billing and payment -------------------------------------------------------------

struct TFat {
    QString nFat;
    Decimal vOrig;
    Decimal vDesc;
    // Stored separately, not computed: changing vOrig or vDesc leaves it as it was.
    Decimal vLiq;

    bool operator==(const TFat&) const = default;
};

struct TDupCollectionItem {
    QString nDup;
    TDateTime dVenc;
    Decimal vDup;

    bool operator==(const TDupCollectionItem&) const = default;
};

struct TCobr {
    TFat Fat;
    Collection<TDupCollectionItem> Dup;

    bool operator==(const TCobr&) const = default;
};

struct TpagCollectionItem {
    // Starts at fpDinheiro, so a new entry counts as cash until its code is set. The card fields
    // below start empty or at their not-informed codes, so they can tell whether card data was
    // given.
    TFormaPagamento tPag = fpDinheiro;
    QString xPag;
    Decimal vPag;
    TtpIntegra tpIntegra = tiNaoInformado;  // card
    QString CNPJ;                           // card
    TBandeiraCartao tBand = bcNaoInformado;  // card
    QString cAut;                           // card
    TIndicadorPagamento indPag = ipNenhum;

    bool operator==(const TpagCollectionItem&) const = default;
};

// The payments, and the change given (vTroco of the 4.00 pag group).
struct TpagCollection : Collection<TpagCollectionItem> {
    // Lives beside the entries, not in them. Copying this object into a plain
    // Collection<TpagCollectionItem> slices it off, so functions that need the change must take a
    // TpagCollection.
    Decimal vTroco;

    // Compares the base list first and then vTroco. Without its own operator, two payment groups
    // would be compared as the base list only, and a difference in the change given would pass
    // unnoticed.
    bool operator==(const TpagCollection&) const = default;
};

struct TinfIntermed {
    QString CNPJ;
    QString idCadIntTran;

    bool operator==(const TinfIntermed&) const = default;
};

// ---- additional information ------------------------------------------------------------

struct TprocRefCollectionItem {
    QString nProc;
    TIndicadorProcesso indProc = ipSEFAZ;
    TtpAto tpAto = taNenhum;

    bool operator==(const TprocRefCollectionItem&) const = default;
};

struct TInfAdic {
    QString infAdFisco;
    QString infCpl;
    Collection<TobsContCollectionItem> obsCont;
    Collection<TobsFiscoCollectionItem> obsFisco;
    Collection<TprocRefCollectionItem> procRef;

    bool operator==(const TInfAdic&) const = default;
};

struct TExporta {
    QString UFembarq;  // tag UFEmbarq
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;

    bool operator==(const TExporta&) const = default;
};

struct TCompra {
    QString xNEmp;
    // The order reference of the whole purchase; Prod.xPed is a separate one for a single item.
    QString xPed;
    QString xCont;

    bool operator==(const TCompra&) const = default;
};

struct TForDiaCollectionItem {  // group forDia
    // The day comes from the attribute, not from the position in fordia, so a missing day leaves
    // no gap entry in the list.
    int dia = 0;                // attribute dia
    Decimal qtde;

    bool operator==(const TForDiaCollectionItem&) const = default;
};

struct TDeducCollectionItem {
    QString xDed;
    Decimal vDed;

    bool operator==(const TDeducCollectionItem&) const = default;
};

struct TCana {
    QString safra;
    QString ref;
    Collection<TForDiaCollectionItem> fordia;
    // These three are doubles and take part in the exact comparison below: values that differ only
    // by rounding make two documents unequal.
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    Collection<TDeducCollectionItem> deduc;
    Decimal vFor;
    Decimal vTotDed;
    Decimal vLiqFor;

    bool operator==(const TCana&) const = default;
};

struct TSignature {
    QString URI;  // attribute URI of the signature's Reference
    // Held as text, like the protocol's own digest in procNFe.digVal. They are two independent
    // strings, and nothing here compares them.
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    bool operator==(const TSignature&) const = default;
};

// ---- protocol and supplements ------------------------------------------------------------

// The authorisation protocol (protNFe). The Path*, Versao and XML_* texts are
// bookkeeping for writing protocol files; nothing in this system uses them.
struct TProcNFe {
    TTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    // The bare access key, whereas infNFe.ID has "NFe" in front of it; drop those three characters
    // before comparing the two. The listing shows this field, so a document without a protocol has
    // an empty key there even when infNFe.ID is filled.
    QString chNFe;
    // The receipt time that the listing shows as dhRecbto. It stays at the zero date when no
    // protocol was read, and is unrelated to the issue date in Ide.dEmi.
    TDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;
    QString Versao;
    QString XML_NFe;
    QString XML_prot;

    bool operator==(const TProcNFe&) const = default;
};

struct TinfNFeSupl {
    QString qrCode;
    QString urlChave;

    bool operator==(const TinfNFeSupl&) const = default;
};

struct TinfRespTec {
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT = 0;
    QString hashCSRT;

    bool operator==(const TinfRespTec&) const = default;
};

// ---- the document ------------------------------------------------------------------------

struct TNFe {
    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    // The items in list order, which is also the order in which summaryOf copies them. It takes
    // the document by const reference, since a copy by value would duplicate this list with all
    // its nested groups.
    Collection<TDetCollectionItem> Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TSignature signature;
    TProcNFe procNFe;
    Collection<TautXMLCollectionItem> autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;

    // Goes through the members in declaration order, protocol and signature included, so the same
    // invoice with and without its protocol is unequal. A field added to a group joins the
    // comparison by itself, but its type needs an operator==; otherwise the defaulted operators up
    // to this one are deleted, and the error appears where documents are compared.
    bool operator==(const TNFe&) const = default;
};
