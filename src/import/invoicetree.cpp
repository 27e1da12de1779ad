/*
 * Turns an invoice held in a TNFe into a tree of "label=value" nodes, and such a tree into
 * indented plain text. Each section function receives a Lines writer bound to one list of children
 * and appends its nodes in display order; nested groups get a writer of their own. The public
 * builders produce the head, a single item and the tail separately, and BuildInvoiceTree joins
 * them in that order. The invoice is only read, and no state survives a call. Optional groups are
 * decided by one key field each, so a group can be left out although other fields of it are
 * filled.
 */
#include "import/invoicetree.h"

#include "base/brformat.h"
#include "base/texthelpers.h"
#include "nfe/nfe.h"

#include <type_traits>

// Each group below lists its lines in the order the window shows them. A
// label is written exactly as shown, blanks included ("nNF= " has one, "IE="
// none), and the value follows it directly.

namespace {

// Appends value lines and groups to one list of nodes (a group's children,
// or the top level).
class Lines {
public:
    // Keeps a reference to the caller's vector and owns nothing, so the vector must stay in place
    // for as long as the writer is used. New nodes go at the end, which makes the order of calls
    // the order on screen.
    explicit Lines(std::vector<TInvoiceTreeNode>& nodes) : nodes_(nodes) {}

    // The model text as stored.
    void Text(const char* label, const QString& value) { Add(label, value); }
    // Decimal digits.
    void Int(const char* label, int value) { Add(label, QString::number(value)); }
    // Two decimals with a dot, whatever the regional settings.
    void Amount(const char* label, Decimal value) { Add(label, FormatDecimalDot(value)); }
    // A unit price: rounded to four places first, then shown as an amount.
    void Price(const char* label, double value) { Amount(label, Decimal::FromDouble(value)); }
    // The date part as a short date.
    void Date(const char* label, TDateTime value) { Add(label, BrFormat::ShortDate(value)); }
    // The time of day as a long time.
    void Time(const char* label, TDateTime value) { Add(label, BrFormat::LongTime(value)); }
    // Short date and long time, the time left out at midnight.
    void DateTime(const char* label, TDateTime value) { Add(label, BrFormat::ShortDateTime(value)); }
    // The member's code text.
    template <typename E>
        requires std::is_enum_v<E>
    void Code(const char* label, E value)
    {
        // The constraint above admits enumerations only; a plain number or text has to go through
        // Int or Text instead.
        Add(label, MemberToText(value));
    }

    // A group node, appended now; `fill` adds its children.
    template <typename Fill>
    void Group(const QString& name, Fill fill)
    {
        // The node is built as a local and moved into the list once its children are complete. The
        // child writer refers to node.Children, so nothing may be added through it after the move.
        // Because fill runs before Group returns, the callers' lambdas can capture loop variables
        // and local references by reference.
        TInvoiceTreeNode node{name, {}};
        Lines children(node.Children);
        fill(children);
        nodes_.push_back(std::move(node));
    }

private:
    void Add(const char* label, const QString& value)
    {
        // An empty value still produces a node that shows the bare label, so a reader can see that
        // the field exists but holds nothing.
        nodes_.push_back(TInvoiceTreeNode{QLatin1String(label) + value, {}});
    }

    std::vector<TInvoiceTreeNode>& nodes_;
};

// A group name followed by its position counted from 1: Produto1, DI2.
QString Numbered(const char* name, int position)
{
    return QLatin1String(name) + QString::number(position);
}

// ---- head --------------------------------------------------------------------

void HeaderLines(Lines& l, const TNFe& nfe)
{
    // These lines go straight into the top-level list, as siblings of groups such as Emit and
    // Dest, not under a group of their own.
    const TProcNFe& p = nfe.procNFe;
    const TIde& i = nfe.Ide;
    l.DateTime("dhRecbto= ", p.dhRecbto);
    l.Text("nProt= ", p.nProt);
    l.Text("digVal= ", p.digVal);
    l.Int("cStat= ", p.cStat);
    l.Text("xMotivo= ", p.xMotivo);
    // Fields held as int lose leading zeros on display: a code written 00001234 in the invoice
    // shows as 1234.
    l.Int("cNF= ", i.cNF);
    l.Text("natOp= ", i.natOp);
    l.Code("indPag= ", i.indPag);
    l.Int("modelo= ", i.modelo);
    l.Int("serie= ", i.serie);
    l.Int("nNF= ", i.nNF);
    l.Date("dEmi= ", i.dEmi);
    l.Date("dSaiEnt= ", i.dSaiEnt);
    l.Time("hSaiEnt= ", i.hSaiEnt);  // a time of day, never a date
    l.Code("finNFe= ", i.finNFe);
    l.Text("verProc= ", i.verProc);
    l.Int("cUF= ", i.cUF);
    l.Int("cMunFG= ", i.cMunFG);
    l.Code("tpImp= ", i.tpImp);
    l.Code("tpEmis= ", i.tpEmis);
    l.Int("cDV= ", i.cDV);
    l.Code("tpAmb= ", i.tpAmb);
    // finNFe and verProc are shown a second time, as the window always did.
    l.Code("finNFe= ", i.finNFe);
    l.Code("procEmi= ", i.procEmi);
    l.Text("verProc= ", i.verProc);
    l.DateTime("dhCont= ", i.dhCont);
    l.Text("xJust= ", i.xJust);
}

void ReferencedDocument(Lines& l, const TNFrefCollectionItem& r)
{
    // Both ways of naming a document are listed without testing which one is filled: the access
    // key first, then the separate fields. The unused one shows empty texts or default numbers.
    l.Text("refNFe= ", r.refNFe);
    l.Int("cUF= ", r.RefNF.cUF);
    l.Text("AAMM= ", r.RefNF.AAMM);
    l.Text("CNPJ= ", r.RefNF.CNPJ);
    l.Int("modelo= ", r.RefNF.modelo);
    l.Int("serie= ", r.RefNF.serie);
    l.Int("nNF= ", r.RefNF.nNF);
}

void Address(Lines& l, const TEnderecoNFe& e)
{
    // Shared by emitter and recipient, so a changed label or order here shows up under both
    // EnderEmit and EnderDest.
    l.Text("Fone=", e.fone);
    // Postal codes have eight digits, but as an int 01001000 shows as 1001000.
    l.Int("CEP=", e.CEP);
    l.Text("xLgr=", e.xLgr);
    l.Text("nro=", e.nro);
    l.Text("xCpl=", e.xCpl);
    l.Text("xBairro=", e.xBairro);
    l.Int("cMun=", e.cMun);
    l.Text("xMun=", e.xMun);
    l.Text("UF=", e.UF);
    l.Int("cPais=", e.cPais);
    l.Text("xPais=", e.xPais);
}

void Emitter(Lines& l, const TEmit& e)
{
    l.Text("CNPJCPF= ", e.CNPJCPF);
    l.Text("IE=", e.IE);
    l.Text("xNome=", e.xNome);
    l.Text("xFant=", e.xFant);
    l.Text("IEST=", e.IEST);
    l.Text("IM=", e.IM);
    l.Text("CNAE=", e.CNAE);
    l.Code("CRT=", e.CRT);
    // The address becomes a nested group after the emitter's own lines, one level deeper in the
    // tree.
    l.Group(QStringLiteral("EnderEmit"), [&](Lines& g) { Address(g, e.EnderEmit); });
}

void IssuedByAuthority(Lines& l, const TAvulsa& a)
{
    l.Text("CNPJ=", a.CNPJ);
    l.Text("xOrgao=", a.xOrgao);
    l.Text("matr=", a.matr);
    l.Text("xAgente=", a.xAgente);
    l.Text("fone=", a.fone);
    l.Text("UF=", a.UF);
    l.Text("nDAR=", a.nDAR);
    l.Date("dEmi=", a.dEmi);
    l.Amount("vDAR=", a.vDAR);
    l.Text("repEmi=", a.repEmi);
    l.Date("dPag=", a.dPag);
}

void Recipient(Lines& l, const TDest& d)
{
    l.Text("CNPJCPF= ", d.CNPJCPF);
    l.Text("IE=", d.IE);
    l.Text("ISUF=", d.ISUF);
    l.Text("xNome=", d.xNome);
    l.Text("email=", d.Email);
    l.Group(QStringLiteral("EnderDest"), [&](Lines& g) { Address(g, d.EnderDest); });
}

// ---- item: product -------------------------------------------------------------

void Product(Lines& l, const TDetCollectionItem& det)
{
    // The whole item is passed in, not only its product part, because infAdProd in the last line
    // belongs to the item itself.
    const TProd& p = det.Prod;
    l.Int("nItem=", p.nItem);
    l.Text("cProd=", p.cProd);
    l.Text("cEAN=", p.cEAN);
    l.Text("xProd=", p.xProd);
    l.Text("NCM=", p.NCM);
    l.Text("EXTIPI=", p.EXTIPI);
    l.Text("CFOP=", p.CFOP);
    l.Text("uCom=", p.uCom);
    // Quantities also go through Amount and show two decimals, although a Decimal carries four
    // places. The tree is for reading; calculations have to use the model.
    l.Amount("qCom=", p.qCom);
    // Unit prices are doubles and are rounded twice. 1.00496 first becomes 1.0050, and the
    // two-decimal text is then made from 1.0050, not from the original value.
    l.Price("vUnCom=", p.vUnCom);
    l.Amount("vProd=", p.vProd);
    l.Text("cEANTrib=", p.cEANTrib);
    l.Text("uTrib=", p.uTrib);
    l.Amount("qTrib=", p.qTrib);
    l.Price("vUnTrib=", p.vUnTrib);
    l.Amount("vFrete=", p.vFrete);
    l.Amount("vSeg=", p.vSeg);
    l.Amount("vDesc=", p.vDesc);
    l.Amount("vOutro=", p.vOutro);
    l.Code("indTot=", p.IndTot);
    l.Text("xPed=", p.xPed);
    l.Text("infAdProd=", det.infAdProd);
}

void ImportDeclaration(Lines& l, const TDICollectionItem& d)
{
    l.Text("nDi=", d.nDi);
    l.Date("dDi=", d.dDi);
    l.Text("xLocDesemb=", d.xLocDesemb);
    l.Text("UFDesemb=", d.UFDesemb);
    l.Date("dDesemb=", d.dDesemb);
    l.Text("cExportador=", d.cExportador);
    // Additions are numbered afresh inside each declaration, so LADI1 can occur under DI1 and
    // again under DI2. All entries are listed; unlike the loop over declarations, this one has no
    // early end.
    for (int m = 0; m < d.adi.Count(); ++m) {
        const TAdiCollectionItem& a = d.adi[m];
        l.Group(Numbered("LADI", m + 1), [&](Lines& g) {
            g.Int("nAdicao=", a.nAdicao);
            g.Int("nSeqAdi=", a.nSeqAdi);
            g.Text("cFabricante=", a.cFabricante);
            g.Amount("vDescDI=", a.vDescDI);
        });
    }
}

void Vehicle(Lines& l, const TveicProd& v)
{
    l.Code("tpOP=", v.tpOP);
    l.Text("chassi=", v.chassi);
    l.Text("cCor=", v.cCor);
    l.Text("xCor=", v.xCor);
    l.Text("pot=", v.pot);
    l.Text("Cilin=", v.Cilin);
    // The weights of a vehicle are texts in the model and appear exactly as stored, while the
    // weights of transport volumes are amounts with two decimals.
    l.Text("pesoL=", v.pesoL);
    l.Text("pesoB=", v.pesoB);
    l.Text("nSerie=", v.nSerie);
    l.Text("tpComb=", v.tpComb);
    l.Text("nMotor=", v.nMotor);
    l.Text("CMT=", v.CMT);
    l.Text("dist=", v.dist);
    l.Int("anoMod=", v.anoMod);
    l.Int("anoFab=", v.anoFab);
    l.Text("tpPint=", v.tpPint);
    l.Int("tpVeic=", v.tpVeic);
    l.Int("espVeic=", v.espVeic);
    l.Text("VIN=", v.VIN);
    l.Code("condVeic=", v.condVeic);
    l.Text("cMod=", v.cMod);
}

void Medicine(Lines& l, const TMedCollectionItem& m)
{
    l.Text("nLote=", m.nLote);
    l.Amount("qLote=", m.qLote);
    l.Date("dFab=", m.dFab);
    l.Date("dVal=", m.dVal);
    l.Amount("vPMC=", m.vPMC);
}

void Weapon(Lines& l, const TArmaCollectionItem& a)
{
    l.Text("nSerie=", a.nSerie);
    l.Code("tpArma=", a.tpArma);
    l.Text("nCano=", a.nCano);
    l.Text("descr=", a.descr);
}

// The fuel subgroups carry the item's position n, not a counter of their own.
void Fuel(Lines& l, const TComb& c, int n)
{
    l.Int("cProdANP=", c.cProdANP);
    l.Text("CODIF=", c.CODIF);
    l.Amount("qTemp=", c.qTemp);
    l.Text("UFcons=", c.UFcons);
    // This group and the next are written for every fuel item, even with zero amounts; the two
    // after them need a positive base. For the third item of the invoice the names are CIDE3 and
    // ICMSComb3.
    l.Group(Numbered("CIDE", n), [&](Lines& g) {
        g.Amount("qBCprod=", c.CIDE.qBCProd);
        g.Amount("vAliqProd=", c.CIDE.vAliqProd);
        g.Amount("vCIDE=", c.CIDE.vCIDE);
    });
    l.Group(Numbered("ICMSComb", n), [&](Lines& g) {
        g.Amount("vBCICMS=", c.ICMS.vBCICMS);
        g.Amount("vICMS=", c.ICMS.vICMS);
        g.Amount("vBCICMSST=", c.ICMS.vBCICMSST);
        g.Amount("vICMSST=", c.ICMS.vICMSST);
    });
    // Only the base decides. With a base of zero the whole group is left out, whatever vICMSSTDest
    // holds.
    if (c.ICMSInter.vBCICMSSTDest > Decimal()) {
        l.Group(Numbered("ICMSInter", n), [&](Lines& g) {
            g.Amount("vBCICMSSTDest=", c.ICMSInter.vBCICMSSTDest);
            g.Amount("vICMSSTDest=", c.ICMSInter.vICMSSTDest);
        });
    }
    if (c.ICMSCons.vBCICMSSTCons > Decimal()) {
        l.Group(Numbered("ICMSCons", n), [&](Lines& g) {
            g.Amount("vBCICMSSTCons=", c.ICMSCons.vBCICMSSTCons);
            g.Amount("vICMSSTCons=", c.ICMSCons.vICMSSTCons);
            // This label has a capital C, unlike the "UFcons=" line of the fuel group itself; the
            // two lines show different fields.
            g.Text("UFCons=", c.ICMSCons.UFcons);
        });
    }
}

// ---- item: taxes -----------------------------------------------------------------

void Icms(Lines& l, const TICMS& c)
{
    // CST and CSOSN are both listed, followed by every amount, with no selection by tax situation
    // as there is for PIS and COFINS. Fields that do not apply appear with their default values.
    l.Code("CST=", c.CST);
    l.Code("CSOSN=", c.CSOSN);
    l.Code("orig=", c.orig);
    l.Code("modBC=", c.modBC);
    l.Amount("pRedBC=", c.pRedBC);
    l.Amount("vBC=", c.vBC);
    l.Amount("pICMS=", c.pICMS);
    l.Amount("vICMS=", c.vICMS);
    l.Code("modBCST=", c.modBCST);
    l.Amount("pMVAST=", c.pMVAST);
    l.Amount("pRedBCST=", c.pRedBCST);
    l.Amount("vBCST=", c.vBCST);
    l.Amount("pICMSST=", c.pICMSST);
    l.Amount("vICMSST=", c.vICMSST);
    l.Amount("vBCSTRet=", c.vBCSTRet);
    l.Amount("vICMSSTRet=", c.vICMSSTRet);
    l.Amount("pCredSN=", c.pCredSN);
    l.Amount("vCredICMSSN=", c.vCredICMSSN);
}

void Ipi(Lines& l, const TIPI& p)
{
    l.Code("CST=", p.CST);
    l.Text("clEnq=", p.clEnq);
    l.Text("CNPJProd=", p.CNPJProd);
    l.Text("cSelo=", p.cSelo);
    l.Int("qSelo=", p.qSelo);
    l.Text("cEnq=", p.cEnq);
    l.Amount("vBC=", p.vBC);
    l.Amount("qUnid=", p.qUnid);
    l.Amount("vUnid=", p.vUnid);
    l.Amount("pIPI=", p.pIPI);
    l.Amount("vIPI=", p.vIPI);
}

void ImportTax(Lines& l, const TII& i)
{
    // The label is spelled "vBc=" here and in PISST, but "vBC=" in the other tax groups. Anything
    // that searches the tree by label has to respect the difference.
    l.Amount("vBc=", i.vBc);
    l.Amount("vDespAdu=", i.vDespAdu);
    l.Amount("vII=", i.vII);
    l.Amount("vIOF=", i.vIOF);
}

// PIS and COFINS show the lines their tax situation uses: a rate on the base
// (01, 02), an amount per unit (03), both (99), nothing else otherwise.
enum class Basis { Rate, PerUnit, Both, None };

template <typename Cst>
Basis BasisOf(Cst cst)
{
    // Comparing the code text lets one template serve the separate enumerations of PIS and COFINS.
    // The match is exact and includes the leading zero: "01" gives Rate, while "06" matches
    // nothing and gives None.
    const QString code = MemberToText(cst);
    if (code == u"01" || code == u"02") return Basis::Rate;
    if (code == u"03") return Basis::PerUnit;
    if (code == u"99") return Basis::Both;
    return Basis::None;
}

void Pis(Lines& l, const TPIS& p)
{
    l.Code("CST=", p.CST);
    switch (BasisOf(p.CST)) {
    // With code 01 or 02 the group holds four lines: CST, base, rate and value. The quantity
    // fields are left out even if the model has them filled.
    case Basis::Rate:
        l.Amount("vBC=", p.vBC);
        l.Amount("pPIS=", p.pPIS);
        l.Amount("vPIS=", p.vPIS);
        break;
    case Basis::PerUnit:
        l.Amount("qBCProd=", p.qBCProd);
        l.Amount("vAliqProd=", p.vAliqProd);
        l.Amount("vPIS=", p.vPIS);
        break;
    // Base and rate come before quantity and amount per unit, and the resulting value is listed
    // once, at the end.
    case Basis::Both:
        l.Amount("vBC=", p.vBC);
        l.Amount("pPIS=", p.pPIS);
        l.Amount("qBCProd=", p.qBCProd);
        l.Amount("vAliqProd=", p.vAliqProd);
        l.Amount("vPIS=", p.vPIS);
        break;
    // The group then consists of its CST line alone.
    case Basis::None: break;
    }
}

void PisSt(Lines& l, const TPISST& p)
{
    // There is no tax situation to choose by here, so the rate fields and the per-unit fields are
    // both listed. The caller has already checked that the base is positive.
    l.Amount("vBc=", p.vBc);
    l.Amount("pPis=", p.pPis);
    l.Amount("qBCProd=", p.qBCProd);
    l.Amount("vAliqProd=", p.vAliqProd);
    l.Amount("vPIS=", p.vPIS);
}

void Cofins(Lines& l, const TCOFINS& c)
{
    // Follows the same selection as Pis, with the COFINS fields. BasisOf serves both, so a code
    // added there changes the two groups together.
    l.Code("CST=", c.CST);
    switch (BasisOf(c.CST)) {
    case Basis::Rate:
        l.Amount("vBC=", c.vBC);
        l.Amount("pCOFINS=", c.pCOFINS);
        l.Amount("vCOFINS=", c.vCOFINS);
        break;
    case Basis::PerUnit:
        l.Amount("qBCProd=", c.qBCProd);
        l.Amount("vAliqProd=", c.vAliqProd);
        l.Amount("vCOFINS=", c.vCOFINS);
        break;
    case Basis::Both:
        l.Amount("vBC=", c.vBC);
        l.Amount("pCOFINS=", c.pCOFINS);
        l.Amount("qBCProd=", c.qBCProd);
        l.Amount("vAliqProd=", c.vAliqProd);
        l.Amount("vCOFINS=", c.vCOFINS);
        break;
    case Basis::None: break;
    }
}

void CofinsSt(Lines& l, const TCOFINSST& c)
{
    l.Amount("vBC=", c.vBC);
    l.Amount("pCOFINS=", c.pCOFINS);
    l.Amount("qBCProd=", c.qBCProd);
    l.Amount("vAliqProd=", c.vAliqProd);
    l.Amount("vCOFINS=", c.vCOFINS);
}

void ServiceTax(Lines& l, const TISSQN& s)
{
    l.Amount("vBC=", s.vBC);
    l.Amount("vAliq=", s.vAliq);
    l.Amount("vISSQN=", s.vISSQN);
    l.Int("cMunFG=", s.cMunFG);
}

// ICMS, PIS and COFINS always; the others only when they have a base.
void Taxes(Lines& l, const TImposto& t)
{
    // A default Decimal is zero. The comparisons below are strict, so a base of exactly 0.00
    // leaves its group out.
    const Decimal zero;
    l.Group(QStringLiteral("ICMS"), [&](Lines& g) { Icms(g, t.ICMS); });
    // The test looks at the base alone: with vBC at zero the group is left out even when qUnid and
    // vUnid are filled.
    if (t.IPI.vBC > zero) l.Group(QStringLiteral("IPI"), [&](Lines& g) { Ipi(g, t.IPI); });
    if (t.II.vBc > zero) l.Group(QStringLiteral("II"), [&](Lines& g) { ImportTax(g, t.II); });
    l.Group(QStringLiteral("PIS"), [&](Lines& g) { Pis(g, t.PIS); });
    if (t.PISST.vBc > zero) l.Group(QStringLiteral("PISST"), [&](Lines& g) { PisSt(g, t.PISST); });
    l.Group(QStringLiteral("COFINS"), [&](Lines& g) { Cofins(g, t.COFINS); });
    if (t.COFINSST.vBC > zero)
        l.Group(QStringLiteral("COFINSST"), [&](Lines& g) { CofinsSt(g, t.COFINSST); });
    if (t.ISSQN.vBC > zero) l.Group(QStringLiteral("ISSQN"), [&](Lines& g) { ServiceTax(g, t.ISSQN); });
}

void Item(Lines& l, const TDetCollectionItem& det, int n)
{
    // The product lines are added directly to the item's node, followed by the optional groups,
    // and the taxes close the item. Only the product lines and the Imposto group are present for
    // every item.
    const TProd& p = det.Prod;
    Product(l, det);
    // The declarations end at the first one without a number.
    for (int k = 0; k < p.DI.Count() && !p.DI[k].nDi.isEmpty(); ++k)
        l.Group(Numbered("DI", k + 1), [&](Lines& g) { ImportDeclaration(g, p.DI[k]); });
    // The chassis number stands for the whole vehicle: when it is empty, none of the other vehicle
    // fields are shown.
    if (!p.veicProd.chassi.isEmpty())
        l.Group(QStringLiteral("Veiculo"), [&](Lines& g) { Vehicle(g, p.veicProd); });
    // The count alone controls this list and the weapons after it. An entry with empty fields
    // still gets its group and uses up a number.
    for (int k = 0; k < p.med.Count(); ++k)
        l.Group(Numbered("Medicamento", k + 1), [&](Lines& g) { Medicine(g, p.med[k]); });
    for (int k = 0; k < p.arma.Count(); ++k)
        l.Group(Numbered("Arma", k + 1), [&](Lines& g) { Weapon(g, p.arma[k]); });
    // The fuel group needs a positive product code. Its own name carries no number; n is handed on
    // for the subgroups only, so item 2 shows Combustivel with CIDE2 inside.
    if (p.comb.cProdANP > 0)
        l.Group(QStringLiteral("Combustivel"), [&](Lines& g) { Fuel(g, p.comb, n); });
    l.Group(QStringLiteral("Imposto"), [&](Lines& g) { Taxes(g, det.Imposto); });
}

// ---- tail ------------------------------------------------------------------------

void Totals(Lines& l, const TTotal& t)
{
    l.Group(QStringLiteral("ICMSTot"), [&](Lines& g) {
        const TICMSTot& i = t.ICMSTot;
        g.Amount("vBC=", i.vBC);
        g.Amount("vICMS=", i.vICMS);
        g.Amount("vBCST=", i.vBCST);
        g.Amount("vST=", i.vST);
        g.Amount("vProd=", i.vProd);
        g.Amount("vFrete=", i.vFrete);
        g.Amount("vSeg=", i.vSeg);
        g.Amount("vDesc=", i.vDesc);
        g.Amount("vII=", i.vII);
        g.Amount("vIPI=", i.vIPI);
        g.Amount("vPIS=", i.vPIS);
        g.Amount("vCOFINS=", i.vCOFINS);
        g.Amount("vOutro=", i.vOutro);
        g.Amount("vNF=", i.vNF);
    });
    // Service totals appear only with a positive vServ; the service tax base plays no part in the
    // decision.
    if (t.ISSQNtot.vServ > Decimal()) {
        l.Group(QStringLiteral("ISSQNtot"), [&](Lines& g) {
            const TISSQNtot& s = t.ISSQNtot;
            g.Amount("vServ=", s.vServ);
            g.Amount("vBC=", s.vBC);
            g.Amount("vISS=", s.vISS);
            g.Amount("vPIS=", s.vPIS);
            g.Amount("vCOFINS=", s.vCOFINS);
        });
    }
    // Withheld taxes are listed unconditionally, so an invoice without any shows the group with
    // zero amounts.
    l.Group(QStringLiteral("retTrib"), [&](Lines& g) {
        const TretTrib& r = t.retTrib;
        g.Amount("vRetPIS=", r.vRetPIS);
        g.Amount("vRetCOFINS=", r.vRetCOFINS);
        g.Amount("vRetCSLL=", r.vRetCSLL);
        g.Amount("vBCIRRF=", r.vBCIRRF);
        g.Amount("vIRRF=", r.vIRRF);
        g.Amount("vBCRetPrev=", r.vBCRetPrev);
        g.Amount("vRetPrev=", r.vRetPrev);
    });
}

void TransportVehicle(Lines& l, const TveicTransp& v)
{
    // Used for the transporting vehicle and for each trailer, which therefore show the same three
    // lines.
    l.Text("placa=", v.placa);
    l.Text("UF=", v.UF);
    l.Text("RNTC=", v.RNTC);
}

void Transport(Lines& l, const TTransp& t)
{
    l.Group(QStringLiteral("Transporta"), [&](Lines& g) {
        // The freight mode is a field of the transport section, not of the carrier, but it is
        // displayed as the first line of the carrier's group.
        g.Code("modFrete=", t.modFrete);
        g.Text("CNPJCPF=", t.Transporta.CNPJCPF);
        g.Text("xNome=", t.Transporta.xNome);
        g.Text("IE=", t.Transporta.IE);
        g.Text("xEnder=", t.Transporta.xEnder);
        g.Text("xMun=", t.Transporta.xMun);
        g.Text("UF=", t.Transporta.UF);
    });
    l.Group(QStringLiteral("retTransp"), [&](Lines& g) {
        const TretTransp& r = t.retTransp;
        g.Amount("vServ=", r.vServ);
        g.Amount("vBCRet=", r.vBCRet);
        g.Amount("pICMSRet=", r.pICMSRet);
        g.Amount("vICMSRet=", r.vICMSRet);
        g.Text("CFOP=", r.CFOP);
        g.Int("cMunFG=", r.cMunFG);  // a city code, not an amount
    });
    // The vehicle group is written even when the plate is empty, whereas trailers and volumes
    // appear only as far as their lists go.
    l.Group(QStringLiteral("veicTransp"), [&](Lines& g) { TransportVehicle(g, t.veicTransp); });
    for (int k = 0; k < t.Reboque.Count(); ++k)
        l.Group(Numbered("Reboque", k + 1), [&](Lines& g) { TransportVehicle(g, t.Reboque[k]); });
    for (int k = 0; k < t.Vol.Count(); ++k) {
        const TVolCollectionItem& v = t.Vol[k];
        l.Group(Numbered("Volume", k + 1), [&](Lines& g) {
            g.Int("qVol=", v.qVol);
            g.Text("esp=", v.esp);
            g.Text("marca=", v.marca);
            g.Text("nVol=", v.nVol);
            g.Amount("pesoL=", v.pesoL);
            g.Amount("pesoB=", v.pesoB);
            // Volume position then seal position, no separator: Lacre12.
            for (int j = 0; j < v.Lacres.Count(); ++j) {
                // The two positions run together, so seal 12 of volume 1 and seal 2 of volume 11
                // are both named Lacre112. Within one volume the names stay distinct, but a seal
                // can be identified only together with its parent node.
                g.Group(Numbered("Lacre", k + 1) + QString::number(j + 1),
                        [&](Lines& s) { s.Text("nLacre=", v.Lacres[j].nLacre); });
            }
        });
    }
}

void Billing(Lines& l, const TCobr& c)
{
    // The invoice summary is present even when nothing is billed; the instalments after it follow
    // the list and may be none.
    l.Group(QStringLiteral("Fat"), [&](Lines& g) {
        g.Text("nFat=", c.Fat.nFat);
        g.Amount("vOrig=", c.Fat.vOrig);
        g.Amount("vDesc=", c.Fat.vDesc);
        g.Amount("vLiq=", c.Fat.vLiq);
    });
    for (int k = 0; k < c.Dup.Count(); ++k) {
        const TDupCollectionItem& d = c.Dup[k];
        l.Group(Numbered("Duplicata", k + 1), [&](Lines& g) {
            g.Text("nDup=", d.nDup);
            g.Date("dVenc=", d.dVenc);
            g.Amount("vDup=", d.vDup);
        });
    }
}

void Observations(Lines& l, const char* name, const Collection<TobsItem>& list)
{
    // The caller supplies the group name, and each call counts from 1, so obsCont1 and obsFisco1
    // can stand side by side. An empty list adds nothing.
    for (int k = 0; k < list.Count(); ++k) {
        l.Group(Numbered(name, k + 1), [&](Lines& g) {
            g.Text("xCampo=", list[k].xCampo);
            g.Text("xTexto=", list[k].xTexto);
        });
    }
}

void AdditionalInformation(Lines& l, const TInfAdic& a)
{
    // Free text can contain line breaks. They stay in the node's text and are replaced only when
    // InvoiceTreeText writes the tree out.
    l.Text("infCpl=", a.infCpl);
    l.Text("infAdFisco=", a.infAdFisco);
    Observations(l, "obsCont", a.obsCont);
    Observations(l, "obsFisco", a.obsFisco);
    for (int k = 0; k < a.procRef.Count(); ++k) {
        l.Group(Numbered("procRef", k + 1), [&](Lines& g) {
            g.Text("nProc=", a.procRef[k].nProc);
            g.Code("indProc=", a.procRef[k].indProc);
        });
    }
}

}  // namespace

std::vector<TInvoiceTreeNode> BuildInvoiceTreeHead(const TNFe& nfe)
{
    std::vector<TInvoiceTreeNode> nodes;
    Lines l(nodes);
    HeaderLines(l, nfe);
    // Referenced documents sit between the header lines and the emitter, one numbered group for
    // each, and there are none when the list is empty.
    for (int k = 0; k < nfe.Ide.NFref.Count(); ++k)
        l.Group(Numbered("NFRef", k + 1), [&](Lines& g) { ReferencedDocument(g, nfe.Ide.NFref[k]); });
    l.Group(QStringLiteral("Emit"), [&](Lines& g) { Emitter(g, nfe.Emit); });
    // The authority's CNPJ is the key field: without it the whole group is left out, even if other
    // fields are filled.
    if (!nfe.Avulsa.CNPJ.isEmpty())
        l.Group(QStringLiteral("Avulsa"), [&](Lines& g) { IssuedByAuthority(g, nfe.Avulsa); });
    l.Group(QStringLiteral("Dest"), [&](Lines& g) { Recipient(g, nfe.Dest); });
    return nodes;
}

TInvoiceTreeNode BuildInvoiceTreeItem(const TNFe& nfe, int index)
{
    // index counts from 0 and the name from 1, so index 0 gives Produto1. The name follows the
    // position in Det; the nItem line inside shows the number stored in the invoice, which need
    // not agree. The index is not checked here, so the caller must keep it below Det.Count().
    TInvoiceTreeNode node{Numbered("Produto", index + 1), {}};
    Lines l(node.Children);
    Item(l, nfe.Det[index], index + 1);
    return node;
}

std::vector<TInvoiceTreeNode> BuildInvoiceTreeTail(const TNFe& nfe)
{
    std::vector<TInvoiceTreeNode> nodes;
    Lines l(nodes);
    // The first four groups are always present and in this order; the export and purchase groups
    // follow only when their key field is filled.
    l.Group(QStringLiteral("Total"), [&](Lines& g) { Totals(g, nfe.Total); });
    l.Group(QStringLiteral("Transp"), [&](Lines& g) { Transport(g, nfe.Transp); });
    l.Group(QStringLiteral("Cobr"), [&](Lines& g) { Billing(g, nfe.Cobr); });
    l.Group(QStringLiteral("InfAdic"), [&](Lines& g) { AdditionalInformation(g, nfe.InfAdic); });
    // The state of embarkation decides: a filled xLocEmbarq alone does not bring up the group.
    if (!nfe.exporta.UFembarq.isEmpty()) {
        l.Group(QStringLiteral("exporta"), [&](Lines& g) {
            g.Text("UFembarq=", nfe.exporta.UFembarq);
            g.Text("xLocEmbarq=", nfe.exporta.xLocEmbarq);
        });
    }
    // Only xNEmp is tested, so an order number in xPed without it is not displayed here.
    if (!nfe.compra.xNEmp.isEmpty()) {
        l.Group(QStringLiteral("compra"), [&](Lines& g) {
            g.Text("xNEmp=", nfe.compra.xNEmp);
            g.Text("xPed=", nfe.compra.xPed);
            g.Text("xCont=", nfe.compra.xCont);
        });
    }
    return nodes;
}

std::vector<TInvoiceTreeNode> BuildInvoiceTree(const TNFe& nfe)
{
    std::vector<TInvoiceTreeNode> nodes = BuildInvoiceTreeHead(nfe);
    // Items stand at the top level between head and tail. With two items the list runs from the
    // header lines through Dest, then Produto1, Produto2 and Total.
    for (int i = 0; i < nfe.Det.Count(); ++i) nodes.push_back(BuildInvoiceTreeItem(nfe, i));
    std::vector<TInvoiceTreeNode> tail = BuildInvoiceTreeTail(nfe);
    // The move iterators hand over texts and child lists without copying them. The nodes left in
    // tail are spent and must not be read afterwards.
    nodes.insert(nodes.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return nodes;
}

namespace {

// The node's text on one line: each line break in it (CR LF, CR or LF, which
// the readers keep inside a value) becomes one blank.
void AppendOneLine(QString& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The CR of a CR LF pair is skipped and its LF then writes the blank, so "a\r\nb" becomes
        // "a b". Two separate LFs give two blanks; runs are not collapsed.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        out += (c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    }
}

void AppendText(QString& out, const std::vector<TInvoiceTreeNode>& nodes, int depth)
{
    for (const TInvoiceTreeNode& node : nodes) {
        // Two blanks for each level: top-level nodes start at the margin, and a line inside Emit's
        // address group, at depth 2, is indented by four.
        out += QString(2 * depth, u' ');
        AppendOneLine(out, node.Text);
        out += u'\n';
        // Children follow directly after their parent, before its next sibling, so the text keeps
        // the order of the tree.
        AppendText(out, node.Children, depth + 1);
    }
}

}  // namespace

QString InvoiceTreeText(const std::vector<TInvoiceTreeNode>& nodes)
{
    // One string is passed down through the whole recursion and grows in place. Each node ends
    // with a line feed, the last one included, and an empty list gives an empty text.
    QString out;
    AppendText(out, nodes, 0);
    return out;
}
