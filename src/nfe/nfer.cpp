#include "nfer.h"

#include "base/verixaerror.h"
#include "nfe/nfeschema.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

using schema::CodeOf;

// A code field: the field text (decoded like any text field) converted.
template <typename E>
E Cod(const TLeitor& L, QByteArrayView tag)
{
    QByteArrayView v = L.Valor(tag);
    if (v.contains('&') || v.contains('<')) return CodeOf<E>(leitor::DecodeFieldText(v));
    return CodeOf<E>(v);
}

// The rows of a group whose XML source lies in the current group (or, with
// `inside`, in that sub-element, extracted by the caller) and is read in
// `version`: each converted into its member.
void ReadFields(const TLeitor& L, std::span<const schema::Field> rows, void* g, double version,
                std::string_view inside = {})
{
    using schema::ReadAs;
    for (const schema::Field& f : rows) {
        const schema::XmlSource& x = f.xml;
        if (x.tag.empty() || x.inside != inside || !x.range.ContainsXml(version)) continue;
        void* m = f.member(g);
        const QByteArrayView tag(x.tag.data(), qsizetype(x.tag.size()));
        switch (f.ReadAsFor(x.readAs)) {
        case ReadAs::Text: *static_cast<QString*>(m) = L.Str(tag); break;
        case ReadAs::RawText: *static_cast<QString*>(m) = L.StrOrig(tag); break;
        case ReadAs::Int: *static_cast<int*>(m) = L.Int(tag); break;
        case ReadAs::StrictInt:
            *static_cast<int*>(m) = leitor::StrToInt(leitor::DecodeFieldText(L.Valor(tag)));
            break;
        case ReadAs::Decimal: *static_cast<Decimal*>(m) = L.Dec(tag); break;
        case ReadAs::Double: *static_cast<double*>(m) = L.Dbl(tag); break;
        case ReadAs::Date: *static_cast<TDateTime*>(m) = L.Dat(tag); break;
        case ReadAs::DateTime: *static_cast<TDateTime*>(m) = L.DatHor(tag); break;
        case ReadAs::Time: *static_cast<TDateTime*>(m) = L.Hor(tag); break;
        case ReadAs::Code: {
            // The field text, decoded like any text field, converted.
            const QByteArrayView v = L.Valor(tag);
            if (v.contains('&') || v.contains('<')) f.code->fromBytes(m, leitor::DecodeFieldText(v));
            else f.code->fromBytes(m, v);
            break;
        }
        case ReadAs::CodeOfInt: f.code->fromBytes(m, QByteArray::number(L.Int(tag))); break;
        case ReadAs::CodeOfDecimal: f.code->fromBytes(m, L.Dec(tag).ToString().toLatin1()); break;
        case ReadAs::IntAsText: *static_cast<QString*>(m) = QString::number(L.Int(tag)); break;
        case ReadAs::CnpjCpf: *static_cast<QString*>(m) = L.CNPJCPF(); break;
        case ReadAs::Attribute: *static_cast<QString*>(m) = L.Atributo(tag); break;
        case ReadAs::IntAttribute:
            *static_cast<int*>(m) = leitor::ParseIntDigits(L.AtributoBytes(tag));
            break;
        case ReadAs::Default: break;
        }
    }
}

bool Encontrou(QByteArrayView grupo) { return !grupo.isEmpty(); }

// First occurrence of needle in hay at or after from, -1 when absent: a plain
// substring search that costs a byte search for the needle's first byte plus
// a comparison per candidate.
qsizetype Acha(QByteArrayView hay, QByteArrayView needle, qsizetype from = 0)
{
    if (from > hay.size()) return -1;
    const std::string_view h(hay.data(), std::size_t(hay.size()));
    const std::size_t p = h.find(std::string_view(needle.data(), std::size_t(needle.size())),
                                 std::size_t(from));
    return p == std::string_view::npos ? -1 : qsizetype(p);
}

}  // namespace

bool TNFeR::LerXml()
{
    TLeitor& L = Leitor;
    TNFe& N = *NFe;
    L.GrupoArquivo();
    aspas_ = Acha(L.ArquivoBytes(), "versao=\"") >= 0 ? '"' : '\'';

    N.infNFe.ID = L.Atributo("Id", "infNFe");
    bool digito = false;
    for (QChar c : N.infNFe.ID)
        if (c >= u'0' && c <= u'9') { digito = true; break; }
    if (!digito) throw VerixaError(QStringLiteral("Não encontrei o atributo: Id"));

    const double versao =
        leitor::ParseNumber(leitor::DecodeFieldText(L.AtributoBytes("versao", "infNFe"))).value_or(-1);
    if (versao == -1) throw VerixaError(QStringLiteral("Não encontrei o atributo: versao"));
    N.infNFe.Versao = versao;

    LerIde();
    LerEmit();
    LerAvulsa();
    LerDest();
    LerLocal("retirada", N.Retirada);
    LerLocal("entrega", N.Entrega);
    LerAutXML();
    LerItens();
    LerTotal();
    LerTransp();
    LerCobr();
    if (Versao() >= 3) LerPag();
    LerInfAdic();
    LerOutros();
    LerProtocolo();
    return true;
}

void TNFeR::LerIde()
{
    TLeitor& L = Leitor;
    TIde& I = NFe->Ide;
    if (!Encontrou(L.Extrai(1, "ide"))) return;
    ReadFields(L, schema::kIde, &I, Versao());
    if (I.cNF == 0) I.cNF = -2;

    // Each reference reads the groups it may hold from its own text.
    I.NFref.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "NFref", i)); ++i) {
        TNFrefCollectionItem& r = I.NFref.New();
        ReadFields(L, schema::kNFref, &r, Versao());
        if (!L.Valor("refNF").isEmpty()) ReadFields(L, schema::kRefNF, &r.RefNF, Versao());
        if (!L.Valor("refNFP").isEmpty()) ReadFields(L, schema::kRefNFP, &r.RefNFP, Versao());
        ReadFields(L, schema::kRefECF, &r.RefECF, Versao());
    }
}

namespace {

// An address read without a country is in Brazil.
void LerEndereco(const TLeitor& L, TEnderecoNFe& e, double versao)
{
    ReadFields(L, schema::kEndereco, &e, versao);
    if (e.cPais == 0) e.cPais = 1058;
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
}

}  // namespace

void TNFeR::LerEmit()
{
    TLeitor& L = Leitor;
    TEmit& E = NFe->Emit;
    if (Encontrou(L.Extrai(1, "emit"))) ReadFields(L, schema::kEmit, &E, Versao());
    if (Encontrou(L.Extrai(2, "enderEmit"))) LerEndereco(L, E.EnderEmit, Versao());
}

void TNFeR::LerAvulsa()
{
    TLeitor& L = Leitor;
    if (Encontrou(L.Extrai(1, "avulsa"))) ReadFields(L, schema::kAvulsa, &NFe->Avulsa, Versao());
}

void TNFeR::LerDest()
{
    TLeitor& L = Leitor;
    TDest& D = NFe->Dest;
    if (Encontrou(L.Extrai(1, "dest"))) ReadFields(L, schema::kDest, &D, Versao());
    else D.indIEDest = inNaoContribuinte;
    if (Encontrou(L.Extrai(2, "enderDest"))) LerEndereco(L, D.EnderDest, Versao());
}

void TNFeR::LerLocal(const char* grupo, TLocalNFe& l)
{
    TLeitor& L = Leitor;
    if (Encontrou(L.Extrai(1, grupo))) ReadFields(L, schema::kLocal, &l, Versao());
}

void TNFeR::LerAutXML()
{
    TLeitor& L = Leitor;
    NFe->autXML.Clear();
    for (int i = 1; Encontrou(L.Extrai(1, "autXML", i)); ++i)
        ReadFields(L, schema::kAutXML, &NFe->autXML.New(), Versao());
}

// ---- items ---------------------------------------------------------------------

namespace {

// The text from which the items are cut, with the deletions of the items
// already read. It is held as the bytes before the first item still to be
// found (`prefixo`, which never contains "<det nItem=") followed by the
// unread rest of the original text, so that taking out an item costs nothing
// and each search looks only at the rest plus the few prefix bytes a match
// could start in.
class TextoItens {
public:
    explicit TextoItens(QByteArray texto) : resto_(std::move(texto)) {}

    // The next current item: from the first "<det nItem=" through the end of the
    // first "</det>" of the whole text; empty when either is missing or the
    // closing tag comes first.
    QByteArray Proximo()
    {
        static constexpr QByteArrayView abre("<det nItem=");
        static constexpr QByteArrayView fecha("</det>");
        const qsizetype a = Procura(abre);
        const qsizetype f = Procura(fecha);
        if (a < 0 || f < 0 || f + fecha.size() <= a) return {};
        // Where the item lies in the text as given, when it lies in one piece.
        origem_ = a >= prefixo_.size() ? pos_ + (a - prefixo_.size()) : -1;
        return Fatia(a, f + fecha.size());
    }

    // Position in the given text of the item Proximo returned; -1 when part of
    // it came from the prefix.
    qsizetype Origem() const { return origem_; }

    // Deletes the current item, which starts at the first "<det nItem=".
    void Remove(const QByteArray& item)
    {
        const qsizetype a = Procura("<det nItem=");
        const qsizetype p = prefixo_.size();
        if (a < p) {  // the item starts inside the prefix's last bytes
            const qsizetype noResto = item.size() - (p - a);
            prefixo_.truncate(a);
            pos_ += noResto;
        } else {
            prefixo_.append(resto_.constData() + pos_, a - p);
            pos_ += (a - p) + item.size();
        }
        fechaNoPrefixo_ = fechaNoPrefixo_ || Acha(prefixo_, "</det>") >= 0;
        if (prefixo_.size() > 64 && !fechaNoPrefixo_) {
            // Only the last bytes of the prefix can still take part in a match.
            prefixo_.remove(0, prefixo_.size() - 16);
        }
    }

private:
    // Position in the virtual text prefix + rest; -1 when absent.
    qsizetype Procura(QByteArrayView agulha) const
    {
        const qsizetype p = prefixo_.size();
        if (agulha == QByteArrayView("</det>") && fechaNoPrefixo_)
            return Acha(prefixo_, "</det>");
        // Matches inside the prefix alone or across the junction (the
        // needles are short: the junction fits on the stack).
        const qsizetype lado = std::min<qsizetype>(agulha.size() - 1, resto_.size() - pos_);
        const qsizetype doPrefixo = std::min<qsizetype>(p, agulha.size() - 1);
        const qsizetype base = p - doPrefixo;
        char pilha[64];
        std::string longa;
        char* juncao = pilha;
        if (doPrefixo + lado > qsizetype(sizeof pilha)) {
            longa.resize(std::size_t(doPrefixo + lado));
            juncao = longa.data();
        }
        std::memcpy(juncao, prefixo_.constData() + base, std::size_t(doPrefixo));
        std::memcpy(juncao + doPrefixo, resto_.constData() + pos_, std::size_t(lado));
        qsizetype j = Acha(QByteArrayView(juncao, doPrefixo + lado), agulha);
        if (j >= 0) return base + j;
        qsizetype r = Acha(QByteArrayView(resto_).sliced(pos_), agulha);
        return r < 0 ? -1 : p + r;
    }

    QByteArray Fatia(qsizetype de, qsizetype ate) const
    {
        const qsizetype p = prefixo_.size();
        QByteArray out;
        if (de < p) out = prefixo_.mid(de, std::min(ate, p) - de);
        if (ate > p) {
            const qsizetype ini = std::max(de, p) - p;
            out.append(resto_.constData() + pos_ + ini, ate - p - ini);
        }
        return out;
    }

    QByteArray resto_;
    qsizetype pos_ = 0;
    QByteArray prefixo_;
    bool fechaNoPrefixo_ = false;
    qsizetype origem_ = -1;
};

}  // namespace

void TNFeR::LerItens()
{
    TLeitor& L = Leitor;
    TNFe& N = *NFe;
    N.Det.Clear();
    const QByteArray inteiro = L.ArquivoArray();  // shared, not copied
    const QByteArrayView arq(inteiro);

    const qsizetype ini = Acha(arq, "<det nItem=");
    const qsizetype fim = Acha(arq, "<total");
    QByteArray texto;
    if (ini >= 0 && fim >= 0 && fim > ini) {
        texto = arq.sliced(ini, fim - ini).toByteArray();
    } else if (ini >= 0 && fim < 0) {
        texto.clear();  // no "<total": no items
    } else if (ini < 0 && fim >= 0) {
        texto = arq.first(fim).toByteArray();  // copy from position 0
    }
    // Without line-break pairs the item text is a piece of the whole text, and
    // the items can be searched through the whole text's tag index.
    const bool semQuebras = Acha(texto, "\r\n") < 0;
    if (!semQuebras) texto.replace("\r\n", "");

    TextoItens itens(std::move(texto));
    QByteArray atual = itens.Proximo();
    const QByteArray aspasTxt(1, aspas_);
    while (Acha(atual, "<det nItem=") >= 0) {
        QByteArray arquivo = "Item " + atual;
        if (semQuebras && itens.Origem() >= 0)
            L.SetArquivoEspelho(arquivo, inteiro, 5, ini + itens.Origem() - 5);
        else
            L.SetArquivo(arquivo);
        // The number between the quote after "nItem=" and the document's next quote.
        const qsizetype k = Acha(atual, "nItem=") + 6 + 1;
        const qsizetype q = k <= atual.size() ? atual.indexOf(aspas_, k) : -1;
        const QByteArrayView numTxt = QByteArrayView(atual).sliced(
            std::min(k, atual.size()), q < 0 ? 0 : q - k);
        const int nItem = leitor::StrToInt(numTxt);
        itens.Remove(atual);
        atual = itens.Proximo();

        const QByteArray inicio = "det nItem=" + aspasTxt + QByteArray::number(nItem) + aspasTxt;
        const bool achou = Encontrou(L.Extrai(1, inicio, 1, "det"));
        TDetCollectionItem& det = N.Det.New();
        det.Prod.nItem = nItem;
        if (achou) LerItem(det);
    }
    L.SetArquivo(inteiro);
}

void TNFeR::LerItem(TDetCollectionItem& det)
{
    TLeitor& L = Leitor;
    ReadFields(L, schema::kDet, &det, Versao());
    if (Encontrou(L.Extrai(2, "prod"))) LerProd(det.Prod);
    L.Extrai(2, "imposto");
    ReadFields(L, schema::kImposto, &det.Imposto, Versao());
    LerImposto(det.Imposto);
    if (Encontrou(L.Extrai(2, "impostoDevol"))) ReadFields(L, schema::kDet, &det, Versao(), "impostoDevol");
    if (Encontrou(L.Extrai(2, "obsItem"))) {
        if (Encontrou(L.Extrai(3, "obsCont"))) ReadFields(L, schema::kObs, &det.obsCont, Versao());
        if (Encontrou(L.Extrai(3, "obsFisco"))) ReadFields(L, schema::kObs, &det.obsFisco, Versao());
    }
}

void TNFeR::LerProd(TProd& P)
{
    TLeitor& L = Leitor;
    const double v = Versao();
    ReadFields(L, schema::kProd, &P, v);

    P.NVE.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "NVE", i)); ++i) ReadFields(L, schema::kNVE, &P.NVE.New(), v);

    P.DI.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "DI", i)); ++i) {
        TDICollectionItem& d = P.DI.New();
        ReadFields(L, schema::kDI, &d, v);
        d.adi.Clear();
        for (int j = 1; Encontrou(L.Extrai(4, "adi", j)); ++j) ReadFields(L, schema::kAdi, &d.adi.New(), v);
    }

    P.detExport.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "detExport", i)); ++i) {
        TdetExportCollectionItem& x = P.detExport.New();
        ReadFields(L, schema::kDetExport, &x, v);
        if (Encontrou(L.Extrai(4, "exportInd"))) ReadFields(L, schema::kDetExport, &x, v, "exportInd");
    }

    P.rastro.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "rastro", i)); ++i)
        ReadFields(L, schema::kRastro, &P.rastro.New(), v);

    if (Encontrou(L.Extrai(3, "veicProd"))) ReadFields(L, schema::kVeicProd, &P.veicProd, v);

    P.med.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "med", i)); ++i) ReadFields(L, schema::kMed, &P.med.New(), v);

    P.arma.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "arma", i)); ++i) ReadFields(L, schema::kArma, &P.arma.New(), v);

    if (Encontrou(L.Extrai(3, "comb"))) {
        TComb& c = P.comb;
        ReadFields(L, schema::kComb, &c, v);
        // UFCons of the fuel group also stands for the ICMSCons group's.
        c.ICMSCons.UFcons = c.UFcons;
        c.origComb.Clear();
        for (int i = 1; Encontrou(L.Extrai(4, "origComb", i)); ++i)
            ReadFields(L, schema::kOrigComb, &c.origComb.New(), v);
        if (Encontrou(L.Extrai(4, "CIDE"))) ReadFields(L, schema::kCIDE, &c.CIDE, v);
        if (Encontrou(L.Extrai(4, "encerrante"))) ReadFields(L, schema::kEncerrante, &c.encerrante, v);
        if (Encontrou(L.Extrai(4, "ICMSComb"))) ReadFields(L, schema::kICMSComb, &c.ICMS, v);
        if (Encontrou(L.Extrai(4, "ICMSInter"))) ReadFields(L, schema::kICMSInter, &c.ICMSInter, v);
        if (Encontrou(L.Extrai(4, "ICMSCons"))) ReadFields(L, schema::kICMSCons, &c.ICMSCons, v);
    }
}

void TNFeR::LerImposto(TImposto& T)
{
    TLeitor& L = Leitor;
    const double v = Versao();
    if (Encontrou(L.Extrai(3, "ICMS"))) {
        TICMS& c = T.ICMS;
        ReadFields(L, schema::kICMS, &c, v);
        // The sub-group kind refines the CST: partition (ICMSPart) or repasse (ICMSST).
        if (Encontrou(L.Extrai(4, "ICMSPart"))) {
            if (c.CST == cst10) c.CST = cstPart10;
            if (c.CST == cst90) c.CST = cstPart90;
        } else if (Encontrou(L.Extrai(4, "ICMSST"))) {
            if (c.CST == cst41) c.CST = cstRep41;
            if (c.CST == cst60) c.CST = cstRep60;
        }
    }

    if (Encontrou(L.Extrai(3, "ICMSUFDest"))) ReadFields(L, schema::kICMSUFDest, &T.ICMSUFDest, v);

    if (Encontrou(L.Extrai(3, "IPI"))) {
        TIPI& p = T.IPI;
        // Preset from the operation type, as the import expects: 53 for an
        // entry, 03 for an exit; a CST in IPITrib or IPINT overrides it.
        if (NFe->Ide.tpNF == tnEntrada) p.CST = ipi53;
        else if (NFe->Ide.tpNF == tnSaida) p.CST = ipi03;
        ReadFields(L, schema::kIPI, &p, v);
        if (Encontrou(L.Extrai(4, "IPITrib"))) ReadFields(L, schema::kIPI, &p, v, "IPITrib");
        if (Encontrou(L.Extrai(4, "IPINT"))) p.CST = Cod<TCstIpi>(L, "CST");
    }

    if (Encontrou(L.Extrai(3, "II"))) ReadFields(L, schema::kII, &T.II, v);
    if (Encontrou(L.Extrai(3, "PIS"))) ReadFields(L, schema::kPIS, &T.PIS, v);
    if (Encontrou(L.Extrai(3, "PISST"))) ReadFields(L, schema::kPISST, &T.PISST, v);
    if (Encontrou(L.Extrai(3, "COFINS"))) ReadFields(L, schema::kCOFINS, &T.COFINS, v);
    if (Encontrou(L.Extrai(3, "COFINSST"))) ReadFields(L, schema::kCOFINSST, &T.COFINSST, v);
    if (Encontrou(L.Extrai(3, "ISSQN"))) ReadFields(L, schema::kISSQN, &T.ISSQN, v);
}

// ---- totals, transport, billing, payments -----------------------------------

void TNFeR::LerTotal()
{
    TLeitor& L = Leitor;
    TTotal& T = NFe->Total;
    if (!Encontrou(L.Extrai(1, "total"))) return;
    if (Encontrou(L.Extrai(2, "ICMSTot"))) ReadFields(L, schema::kICMSTot, &T.ICMSTot, Versao());
    if (Encontrou(L.Extrai(2, "ISSQNtot"))) ReadFields(L, schema::kISSQNtot, &T.ISSQNtot, Versao());
    if (Encontrou(L.Extrai(2, "retTrib"))) ReadFields(L, schema::kRetTrib, &T.retTrib, Versao());
}

void TNFeR::LerTransp()
{
    TLeitor& L = Leitor;
    TTransp& T = NFe->Transp;
    const double v = Versao();
    if (!Encontrou(L.Extrai(1, "transp"))) return;
    ReadFields(L, schema::kTransp, &T, v);
    if (Encontrou(L.Extrai(2, "transporta"))) ReadFields(L, schema::kTransporta, &T.Transporta, v);
    if (Encontrou(L.Extrai(2, "retTransp"))) ReadFields(L, schema::kRetTransp, &T.retTransp, v);
    if (Encontrou(L.Extrai(2, "veicTransp"))) ReadFields(L, schema::kVeicTransp, &T.veicTransp, v);
    T.Reboque.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "reboque", i)); ++i)
        ReadFields(L, schema::kVeicTransp, &T.Reboque.New(), v);
    T.Vol.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "vol", i)); ++i) {
        TVolCollectionItem& vol = T.Vol.New();
        ReadFields(L, schema::kVol, &vol, v);
        vol.Lacres.Clear();
        for (int j = 1; Encontrou(L.Extrai(3, "lacres", j)); ++j)
            ReadFields(L, schema::kLacres, &vol.Lacres.New(), v);
    }
}

void TNFeR::LerCobr()
{
    TLeitor& L = Leitor;
    TCobr& C = NFe->Cobr;
    L.Extrai(1, "cobr");  // holds nothing of its own; fat and dup are searched in the whole text
    if (Encontrou(L.Extrai(1, "fat"))) ReadFields(L, schema::kFat, &C.Fat, Versao());
    C.Dup.Clear();
    for (int i = 1; Encontrou(L.Extrai(1, "dup", i)); ++i) ReadFields(L, schema::kDup, &C.Dup.New(), Versao());
}

void TNFeR::LerPag()
{
    TLeitor& L = Leitor;
    TpagCollection& P = NFe->pag;
    P.Clear();
    const bool v4 = Versao() >= 4;
    if (v4 && Encontrou(L.Extrai(1, "pag"))) ReadFields(L, schema::kTroco, &P, Versao());
    const QByteArrayView grupo = v4 ? QByteArrayView("detPag") : QByteArrayView("pag");
    for (int i = 1; Encontrou(L.Extrai(1, grupo, i)); ++i) {
        TpagCollectionItem& p = P.New();
        ReadFields(L, schema::kPag, &p, Versao());
        if (Encontrou(L.Extrai(2, "card"))) ReadFields(L, schema::kPag, &p, Versao(), "card");
    }
}

void TNFeR::LerInfAdic()
{
    TLeitor& L = Leitor;
    TInfAdic& A = NFe->InfAdic;
    const double v = Versao();
    if (Encontrou(L.Extrai(1, "infIntermed"))) ReadFields(L, schema::kInfIntermed, &NFe->infIntermed, v);
    if (!Encontrou(L.Extrai(1, "infAdic"))) return;
    ReadFields(L, schema::kInfAdic, &A, v);
    A.obsCont.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "obsCont", i)); ++i) ReadFields(L, schema::kObs, &A.obsCont.New(), v);
    A.obsFisco.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "obsFisco", i)); ++i) ReadFields(L, schema::kObs, &A.obsFisco.New(), v);
    A.procRef.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "procRef", i)); ++i) ReadFields(L, schema::kProcRef, &A.procRef.New(), v);
}

void TNFeR::LerOutros()
{
    TLeitor& L = Leitor;
    TNFe& N = *NFe;
    const double v = Versao();
    if (Encontrou(L.Extrai(1, "exporta"))) ReadFields(L, schema::kExporta, &N.exporta, v);
    if (Encontrou(L.Extrai(1, "compra"))) ReadFields(L, schema::kCompra, &N.compra, v);
    if (Encontrou(L.Extrai(1, "cana"))) {
        TCana& c = N.cana;
        ReadFields(L, schema::kCana, &c, v);
        c.fordia.Clear();
        for (int i = 1; Encontrou(L.Extrai(2, "forDia", i)); ++i) ReadFields(L, schema::kForDia, &c.fordia.New(), v);
        c.deduc.Clear();
        for (int i = 1; Encontrou(L.Extrai(2, "deduc", i)); ++i) ReadFields(L, schema::kDeduc, &c.deduc.New(), v);
    }
    if (Encontrou(L.Extrai(1, "infRespTec"))) ReadFields(L, schema::kInfRespTec, &N.infRespTec, v);
    L.GrupoArquivo();
    N.signature.URI = L.Atributo("URI", "Reference");
    ReadFields(L, schema::kSignature, &N.signature, v);
    if (Encontrou(L.Extrai(1, "infNFeSupl"))) {
        ReadFields(L, schema::kInfNFeSupl, &N.infNFeSupl, v);
        // The first CDATA markers of the QR code are not part of it.
        QString& qr = N.infNFeSupl.qrCode;
        qsizetype c = qr.indexOf(u"<![CDATA[");
        if (c >= 0) qr.remove(c, 9);
        c = qr.indexOf(u"]]>");
        if (c >= 0) qr.remove(c, 3);
    }
}

void TNFeR::LerProtocolo()
{
    TLeitor& L = Leitor;
    if (Encontrou(L.Extrai(1, "protNFe"))) ReadFields(L, schema::kProcNFe, &NFe->procNFe, Versao());
}
