#include "nfer.h"

#include "base/verixaerror.h"
#include "nfe/nfeschema.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

using schema::CodeOf;

// A code field: the field text (decoded like any text field) converted.
template <typename E>
E Cod(const TXmlScanner& L, QByteArrayView tag)
{
    QByteArrayView v = L.Value(tag);
    if (v.contains('&') || v.contains('<')) return CodeOf<E>(xmlscan::DecodeFieldText(v));
    return CodeOf<E>(v);
}

// The name of the sub-element a row's XML source lies in, as a template
// argument: the reading of a table is laid out at compile time.
template <std::size_t N>
struct Inside {
    char text[N];
    constexpr Inside(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

// The distinct version ranges of the XML sources of table Rows.
template <const auto& Rows>
inline constexpr auto kRangesOf = [] {
    struct {
        std::array<schema::Range, std::size(Rows)> list{};
        std::size_t count = 0;
    } r;
    for (const schema::Field& f : Rows) {
        const schema::Range x = f.xml.range;
        std::size_t k = 0;
        while (k < r.count && !(r.list[k].since == x.since && r.list[k].until == x.until)) ++k;
        if (k == r.count) r.list[r.count++] = x;
    }
    return r;
}();

// The bit of a range of table Rows in RangeMask.
template <const auto& Rows>
constexpr std::uint32_t RangeBit(schema::Range x)
{
    constexpr auto& r = kRangesOf<Rows>;
    static_assert(r.count <= 32, "a table with more version ranges than the mask holds");
    std::size_t k = 0;
    while (!(r.list[k].since == x.since && r.list[k].until == x.until)) ++k;
    return std::uint32_t(1) << k;
}

// The ranges of table Rows that hold `version`, one bit each: tested once per
// range and read, instead of once per row.
template <const auto& Rows>
std::uint32_t RangeMask(double version)
{
    constexpr auto& r = kRangesOf<Rows>;
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < r.count; ++k)
        if (r.list[k].ContainsXml(version)) mask |= std::uint32_t(1) << k;
    return mask;
}

// Row I of table Rows, when its XML source lies in `In` and its range is in
// `ranges` (RangeMask), converted into its member. Everything but the range
// test and the reading itself is decided at compile time, so that a long table
// (the ICMS one has about 60 rows) costs what a hand-written list of reads would.
template <const auto& Rows, Inside In, std::size_t I>
inline void ReadRow(const TXmlScanner& L, void* g, std::uint32_t ranges)
{
    using schema::ReadAs;
    constexpr const schema::Field& f = Rows[I];
    constexpr const schema::XmlSource& x = f.xml;
    if constexpr (!x.tag.empty() && x.inside == In.View()) {
        if (!(ranges & RangeBit<Rows>(x.range))) return;
        void* m = f.member(g);
        const QByteArrayView tag(x.tag.data(), qsizetype(x.tag.size()));
        constexpr ReadAs readAs = f.ReadAsFor(x.readAs);
        if constexpr (readAs == ReadAs::Text) *static_cast<QString*>(m) = L.Str(tag);
        else if constexpr (readAs == ReadAs::RawText) *static_cast<QString*>(m) = L.RawStr(tag);
        else if constexpr (readAs == ReadAs::Int) *static_cast<int*>(m) = L.Int(tag);
        else if constexpr (readAs == ReadAs::StrictInt)
            *static_cast<int*>(m) = xmlscan::StrToInt(xmlscan::DecodeFieldText(L.Value(tag)));
        else if constexpr (readAs == ReadAs::Decimal) *static_cast<Decimal*>(m) = L.Dec(tag);
        else if constexpr (readAs == ReadAs::Double) *static_cast<double*>(m) = L.Dbl(tag);
        else if constexpr (readAs == ReadAs::Date) *static_cast<TDateTime*>(m) = L.Date(tag);
        else if constexpr (readAs == ReadAs::DateTime) *static_cast<TDateTime*>(m) = L.DateTime(tag);
        else if constexpr (readAs == ReadAs::Time) *static_cast<TDateTime*>(m) = L.Time(tag);
        else if constexpr (readAs == ReadAs::Code) {
            // The field text, decoded like any text field, converted.
            const QByteArrayView v = L.Value(tag);
            if (v.contains('&') || v.contains('<')) f.code->fromBytes(m, xmlscan::DecodeFieldText(v));
            else f.code->fromBytes(m, v);
        } else if constexpr (readAs == ReadAs::CodeOfInt)
            f.code->fromBytes(m, QByteArray::number(L.Int(tag)));
        else if constexpr (readAs == ReadAs::CodeOfDecimal)
            f.code->fromBytes(m, L.Dec(tag).ToString().toLatin1());
        else if constexpr (readAs == ReadAs::IntAsText) *static_cast<QString*>(m) = QString::number(L.Int(tag));
        else if constexpr (readAs == ReadAs::CnpjCpf) *static_cast<QString*>(m) = L.CNPJCPF();
        else if constexpr (readAs == ReadAs::Attribute) *static_cast<QString*>(m) = L.Attribute(tag);
        else if constexpr (readAs == ReadAs::IntAttribute)
            *static_cast<int*>(m) = xmlscan::ParseIntDigits(L.AttributeBytes(tag));
        else static_assert(readAs != ReadAs::Default, "an XML source without a way to read it");
    }
}

// Rows I... of table Rows (the arguments as plain parameters, so that they
// stay in registers across the reads).
template <const auto& Rows, Inside In, std::size_t... I>
void ReadRows(const TXmlScanner& L, void* g, std::uint32_t ranges, std::index_sequence<I...>)
{
    (ReadRow<Rows, In, I>(L, g, ranges), ...);
}

// The rows of table Rows whose XML source lies in the current group (or, with
// `In`, in that sub-element, extracted by the caller) and is read in
// `version`, in the table's order: each converted into its member.
template <const auto& Rows, Inside In = "">
void ReadFields(const TXmlScanner& L, void* g, double version)
{
    ReadRows<Rows, In>(L, g, RangeMask<Rows>(version), std::make_index_sequence<std::size(Rows)>{});
}

bool Found(QByteArrayView grupo) { return !grupo.isEmpty(); }

// First occurrence of needle in hay at or after from, -1 when absent: a plain
// substring search that costs a byte search for the needle's first byte plus
// a comparison per candidate.
qsizetype Find(QByteArrayView hay, QByteArrayView needle, qsizetype from = 0)
{
    if (from > hay.size()) return -1;
    const std::string_view h(hay.data(), std::size_t(hay.size()));
    const std::size_t p = h.find(std::string_view(needle.data(), std::size_t(needle.size())),
                                 std::size_t(from));
    return p == std::string_view::npos ? -1 : qsizetype(p);
}

}  // namespace

bool TNFeR::Read()
{
    TXmlScanner& L = Scanner;
    TNFe& N = *NFe;
    L.GroupWholeText();
    aspas_ = Find(L.TextBytes(), "versao=\"") >= 0 ? '"' : '\'';

    N.infNFe.ID = L.Attribute("Id", "infNFe");
    bool digito = false;
    for (QChar c : N.infNFe.ID)
        if (c >= u'0' && c <= u'9') { digito = true; break; }
    if (!digito) throw VerixaError(QStringLiteral("Não encontrei o atributo: Id"));

    const double versao =
        xmlscan::ParseNumber(xmlscan::DecodeFieldText(L.AttributeBytes("versao", "infNFe"))).value_or(-1);
    if (versao == -1) throw VerixaError(QStringLiteral("Não encontrei o atributo: versao"));
    N.infNFe.Versao = versao;

    readIde();
    readEmit();
    readAvulsa();
    readDest();
    readLocal("retirada", N.Retirada);
    readLocal("entrega", N.Entrega);
    readAutXML();
    readItems();
    readTotal();
    readTransp();
    readCobr();
    if (Versao() >= 3) readPag();
    readInfAdic();
    readOthers();
    readProtocol();
    return true;
}

void TNFeR::readIde()
{
    TXmlScanner& L = Scanner;
    TIde& I = NFe->Ide;
    if (!Found(L.Extract(1, "ide"))) return;
    ReadFields<schema::kIde>(L, &I, Versao());
    if (I.cNF == 0) I.cNF = -2;

    // Each reference reads the groups it may hold from its own text.
    I.NFref.Clear();
    for (int i = 1; Found(L.Extract(2, "NFref", i)); ++i) {
        TNFrefCollectionItem& r = I.NFref.New();
        ReadFields<schema::kNFref>(L, &r, Versao());
        if (!L.Value("refNF").isEmpty()) ReadFields<schema::kRefNF>(L, &r.RefNF, Versao());
        if (!L.Value("refNFP").isEmpty()) ReadFields<schema::kRefNFP>(L, &r.RefNFP, Versao());
        ReadFields<schema::kRefECF>(L, &r.RefECF, Versao());
    }
}

namespace {

// An address read without a country is in Brazil.
void ReadAddress(const TXmlScanner& L, TEnderecoNFe& e, double versao)
{
    ReadFields<schema::kEndereco>(L, &e, versao);
    if (e.cPais == 0) e.cPais = 1058;
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
}

}  // namespace

void TNFeR::readEmit()
{
    TXmlScanner& L = Scanner;
    TEmit& E = NFe->Emit;
    if (Found(L.Extract(1, "emit"))) ReadFields<schema::kEmit>(L, &E, Versao());
    if (Found(L.Extract(2, "enderEmit"))) ReadAddress(L, E.EnderEmit, Versao());
}

void TNFeR::readAvulsa()
{
    TXmlScanner& L = Scanner;
    if (Found(L.Extract(1, "avulsa"))) ReadFields<schema::kAvulsa>(L, &NFe->Avulsa, Versao());
}

void TNFeR::readDest()
{
    TXmlScanner& L = Scanner;
    TDest& D = NFe->Dest;
    if (Found(L.Extract(1, "dest"))) ReadFields<schema::kDest>(L, &D, Versao());
    else D.indIEDest = inNaoContribuinte;
    if (Found(L.Extract(2, "enderDest"))) ReadAddress(L, D.EnderDest, Versao());
}

void TNFeR::readLocal(const char* grupo, TLocalNFe& l)
{
    TXmlScanner& L = Scanner;
    if (Found(L.Extract(1, grupo))) ReadFields<schema::kLocal>(L, &l, Versao());
}

void TNFeR::readAutXML()
{
    TXmlScanner& L = Scanner;
    NFe->autXML.Clear();
    for (int i = 1; Found(L.Extract(1, "autXML", i)); ++i)
        ReadFields<schema::kAutXML>(L, &NFe->autXML.New(), Versao());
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
        fechaNoPrefixo_ = fechaNoPrefixo_ || Find(prefixo_, "</det>") >= 0;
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
            return Find(prefixo_, "</det>");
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
        qsizetype j = Find(QByteArrayView(juncao, doPrefixo + lado), agulha);
        if (j >= 0) return base + j;
        qsizetype r = Find(QByteArrayView(resto_).sliced(pos_), agulha);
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

void TNFeR::readItems()
{
    TXmlScanner& L = Scanner;
    TNFe& N = *NFe;
    N.Det.Clear();
    const QByteArray inteiro = L.TextArray();  // shared, not copied
    const QByteArrayView arq(inteiro);

    const qsizetype ini = Find(arq, "<det nItem=");
    const qsizetype fim = Find(arq, "<total");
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
    const bool semQuebras = Find(texto, "\r\n") < 0;
    if (!semQuebras) texto.replace("\r\n", "");

    TextoItens itens(std::move(texto));
    QByteArray atual = itens.Proximo();
    const QByteArray aspasTxt(1, aspas_);
    while (Find(atual, "<det nItem=") >= 0) {
        QByteArray arquivo = "Item " + atual;
        if (semQuebras && itens.Origem() >= 0)
            L.SetTextMirror(arquivo, inteiro, 5, ini + itens.Origem() - 5);
        else
            L.SetText(arquivo);
        // The number between the quote after "nItem=" and the document's next quote.
        const qsizetype k = Find(atual, "nItem=") + 6 + 1;
        const qsizetype q = k <= atual.size() ? atual.indexOf(aspas_, k) : -1;
        const QByteArrayView numTxt = QByteArrayView(atual).sliced(
            std::min(k, atual.size()), q < 0 ? 0 : q - k);
        const int nItem = xmlscan::StrToInt(numTxt);
        itens.Remove(atual);
        atual = itens.Proximo();

        const QByteArray inicio = "det nItem=" + aspasTxt + QByteArray::number(nItem) + aspasTxt;
        const bool achou = Found(L.Extract(1, inicio, 1, "det"));
        TDetCollectionItem& det = N.Det.New();
        det.Prod.nItem = nItem;
        if (achou) readItem(det);
    }
    L.SetText(inteiro);
}

void TNFeR::readItem(TDetCollectionItem& det)
{
    TXmlScanner& L = Scanner;
    ReadFields<schema::kDet>(L, &det, Versao());
    if (Found(L.Extract(2, "prod"))) readProd(det.Prod);
    L.Extract(2, "imposto");
    ReadFields<schema::kImposto>(L, &det.Imposto, Versao());
    readImposto(det.Imposto);
    if (Found(L.Extract(2, "impostoDevol"))) ReadFields<schema::kDet, "impostoDevol">(L, &det, Versao());
    if (Found(L.Extract(2, "obsItem"))) {
        if (Found(L.Extract(3, "obsCont"))) ReadFields<schema::kObs>(L, &det.obsCont, Versao());
        if (Found(L.Extract(3, "obsFisco"))) ReadFields<schema::kObs>(L, &det.obsFisco, Versao());
    }
}

void TNFeR::readProd(TProd& P)
{
    TXmlScanner& L = Scanner;
    const double v = Versao();
    ReadFields<schema::kProd>(L, &P, v);

    P.NVE.Clear();
    for (int i = 1; Found(L.Extract(3, "NVE", i)); ++i) ReadFields<schema::kNVE>(L, &P.NVE.New(), v);

    P.DI.Clear();
    for (int i = 1; Found(L.Extract(3, "DI", i)); ++i) {
        TDICollectionItem& d = P.DI.New();
        ReadFields<schema::kDI>(L, &d, v);
        d.adi.Clear();
        for (int j = 1; Found(L.Extract(4, "adi", j)); ++j) ReadFields<schema::kAdi>(L, &d.adi.New(), v);
    }

    P.detExport.Clear();
    for (int i = 1; Found(L.Extract(3, "detExport", i)); ++i) {
        TdetExportCollectionItem& x = P.detExport.New();
        ReadFields<schema::kDetExport>(L, &x, v);
        if (Found(L.Extract(4, "exportInd"))) ReadFields<schema::kDetExport, "exportInd">(L, &x, v);
    }

    P.rastro.Clear();
    for (int i = 1; Found(L.Extract(3, "rastro", i)); ++i)
        ReadFields<schema::kRastro>(L, &P.rastro.New(), v);

    if (Found(L.Extract(3, "veicProd"))) ReadFields<schema::kVeicProd>(L, &P.veicProd, v);

    P.med.Clear();
    for (int i = 1; Found(L.Extract(3, "med", i)); ++i) ReadFields<schema::kMed>(L, &P.med.New(), v);

    P.arma.Clear();
    for (int i = 1; Found(L.Extract(3, "arma", i)); ++i) ReadFields<schema::kArma>(L, &P.arma.New(), v);

    if (Found(L.Extract(3, "comb"))) {
        TComb& c = P.comb;
        ReadFields<schema::kComb>(L, &c, v);
        // UFCons of the fuel group also stands for the ICMSCons group's.
        c.ICMSCons.UFcons = c.UFcons;
        c.origComb.Clear();
        for (int i = 1; Found(L.Extract(4, "origComb", i)); ++i)
            ReadFields<schema::kOrigComb>(L, &c.origComb.New(), v);
        if (Found(L.Extract(4, "CIDE"))) ReadFields<schema::kCIDE>(L, &c.CIDE, v);
        if (Found(L.Extract(4, "encerrante"))) ReadFields<schema::kEncerrante>(L, &c.encerrante, v);
        if (Found(L.Extract(4, "ICMSComb"))) ReadFields<schema::kICMSComb>(L, &c.ICMS, v);
        if (Found(L.Extract(4, "ICMSInter"))) ReadFields<schema::kICMSInter>(L, &c.ICMSInter, v);
        if (Found(L.Extract(4, "ICMSCons"))) ReadFields<schema::kICMSCons>(L, &c.ICMSCons, v);
    }
}

void TNFeR::readImposto(TImposto& T)
{
    TXmlScanner& L = Scanner;
    const double v = Versao();
    if (Found(L.Extract(3, "ICMS"))) {
        TICMS& c = T.ICMS;
        ReadFields<schema::kICMS>(L, &c, v);
        // The sub-group kind refines the CST: partition (ICMSPart) or repasse (ICMSST).
        if (Found(L.Extract(4, "ICMSPart"))) {
            if (c.CST == cst10) c.CST = cstPart10;
            if (c.CST == cst90) c.CST = cstPart90;
        } else if (Found(L.Extract(4, "ICMSST"))) {
            if (c.CST == cst41) c.CST = cstRep41;
            if (c.CST == cst60) c.CST = cstRep60;
        }
    }

    if (Found(L.Extract(3, "ICMSUFDest"))) ReadFields<schema::kICMSUFDest>(L, &T.ICMSUFDest, v);

    if (Found(L.Extract(3, "IPI"))) {
        TIPI& p = T.IPI;
        // Preset from the operation type, as the import expects: 53 for an
        // entry, 03 for an exit; a CST in IPITrib or IPINT overrides it.
        if (NFe->Ide.tpNF == tnEntrada) p.CST = ipi53;
        else if (NFe->Ide.tpNF == tnSaida) p.CST = ipi03;
        ReadFields<schema::kIPI>(L, &p, v);
        if (Found(L.Extract(4, "IPITrib"))) ReadFields<schema::kIPI, "IPITrib">(L, &p, v);
        if (Found(L.Extract(4, "IPINT"))) p.CST = Cod<TCstIpi>(L, "CST");
    }

    if (Found(L.Extract(3, "II"))) ReadFields<schema::kII>(L, &T.II, v);
    if (Found(L.Extract(3, "PIS"))) ReadFields<schema::kPIS>(L, &T.PIS, v);
    if (Found(L.Extract(3, "PISST"))) ReadFields<schema::kPISST>(L, &T.PISST, v);
    if (Found(L.Extract(3, "COFINS"))) ReadFields<schema::kCOFINS>(L, &T.COFINS, v);
    if (Found(L.Extract(3, "COFINSST"))) ReadFields<schema::kCOFINSST>(L, &T.COFINSST, v);
    if (Found(L.Extract(3, "ISSQN"))) ReadFields<schema::kISSQN>(L, &T.ISSQN, v);
}

// ---- totals, transport, billing, payments -----------------------------------

void TNFeR::readTotal()
{
    TXmlScanner& L = Scanner;
    TTotal& T = NFe->Total;
    if (!Found(L.Extract(1, "total"))) return;
    if (Found(L.Extract(2, "ICMSTot"))) ReadFields<schema::kICMSTot>(L, &T.ICMSTot, Versao());
    if (Found(L.Extract(2, "ISSQNtot"))) ReadFields<schema::kISSQNtot>(L, &T.ISSQNtot, Versao());
    if (Found(L.Extract(2, "retTrib"))) ReadFields<schema::kRetTrib>(L, &T.retTrib, Versao());
}

void TNFeR::readTransp()
{
    TXmlScanner& L = Scanner;
    TTransp& T = NFe->Transp;
    const double v = Versao();
    if (!Found(L.Extract(1, "transp"))) return;
    ReadFields<schema::kTransp>(L, &T, v);
    if (Found(L.Extract(2, "transporta"))) ReadFields<schema::kTransporta>(L, &T.Transporta, v);
    if (Found(L.Extract(2, "retTransp"))) ReadFields<schema::kRetTransp>(L, &T.retTransp, v);
    if (Found(L.Extract(2, "veicTransp"))) ReadFields<schema::kVeicTransp>(L, &T.veicTransp, v);
    T.Reboque.Clear();
    for (int i = 1; Found(L.Extract(2, "reboque", i)); ++i)
        ReadFields<schema::kVeicTransp>(L, &T.Reboque.New(), v);
    T.Vol.Clear();
    for (int i = 1; Found(L.Extract(2, "vol", i)); ++i) {
        TVolCollectionItem& vol = T.Vol.New();
        ReadFields<schema::kVol>(L, &vol, v);
        vol.Lacres.Clear();
        for (int j = 1; Found(L.Extract(3, "lacres", j)); ++j)
            ReadFields<schema::kLacres>(L, &vol.Lacres.New(), v);
    }
}

void TNFeR::readCobr()
{
    TXmlScanner& L = Scanner;
    TCobr& C = NFe->Cobr;
    L.Extract(1, "cobr");  // holds nothing of its own; fat and dup are searched in the whole text
    if (Found(L.Extract(1, "fat"))) ReadFields<schema::kFat>(L, &C.Fat, Versao());
    C.Dup.Clear();
    for (int i = 1; Found(L.Extract(1, "dup", i)); ++i) ReadFields<schema::kDup>(L, &C.Dup.New(), Versao());
}

void TNFeR::readPag()
{
    TXmlScanner& L = Scanner;
    TpagCollection& P = NFe->pag;
    P.Clear();
    const bool v4 = Versao() >= 4;
    if (v4 && Found(L.Extract(1, "pag"))) ReadFields<schema::kTroco>(L, &P, Versao());
    const QByteArrayView grupo = v4 ? QByteArrayView("detPag") : QByteArrayView("pag");
    for (int i = 1; Found(L.Extract(1, grupo, i)); ++i) {
        TpagCollectionItem& p = P.New();
        ReadFields<schema::kPag>(L, &p, Versao());
        if (Found(L.Extract(2, "card"))) ReadFields<schema::kPag, "card">(L, &p, Versao());
    }
}

void TNFeR::readInfAdic()
{
    TXmlScanner& L = Scanner;
    TInfAdic& A = NFe->InfAdic;
    const double v = Versao();
    if (Found(L.Extract(1, "infIntermed"))) ReadFields<schema::kInfIntermed>(L, &NFe->infIntermed, v);
    if (!Found(L.Extract(1, "infAdic"))) return;
    ReadFields<schema::kInfAdic>(L, &A, v);
    A.obsCont.Clear();
    for (int i = 1; Found(L.Extract(2, "obsCont", i)); ++i) ReadFields<schema::kObs>(L, &A.obsCont.New(), v);
    A.obsFisco.Clear();
    for (int i = 1; Found(L.Extract(2, "obsFisco", i)); ++i) ReadFields<schema::kObs>(L, &A.obsFisco.New(), v);
    A.procRef.Clear();
    for (int i = 1; Found(L.Extract(2, "procRef", i)); ++i) ReadFields<schema::kProcRef>(L, &A.procRef.New(), v);
}

void TNFeR::readOthers()
{
    TXmlScanner& L = Scanner;
    TNFe& N = *NFe;
    const double v = Versao();
    if (Found(L.Extract(1, "exporta"))) ReadFields<schema::kExporta>(L, &N.exporta, v);
    if (Found(L.Extract(1, "compra"))) ReadFields<schema::kCompra>(L, &N.compra, v);
    if (Found(L.Extract(1, "cana"))) {
        TCana& c = N.cana;
        ReadFields<schema::kCana>(L, &c, v);
        c.fordia.Clear();
        for (int i = 1; Found(L.Extract(2, "forDia", i)); ++i) ReadFields<schema::kForDia>(L, &c.fordia.New(), v);
        c.deduc.Clear();
        for (int i = 1; Found(L.Extract(2, "deduc", i)); ++i) ReadFields<schema::kDeduc>(L, &c.deduc.New(), v);
    }
    if (Found(L.Extract(1, "infRespTec"))) ReadFields<schema::kInfRespTec>(L, &N.infRespTec, v);
    L.GroupWholeText();
    N.signature.URI = L.Attribute("URI", "Reference");
    ReadFields<schema::kSignature>(L, &N.signature, v);
    if (Found(L.Extract(1, "infNFeSupl"))) {
        ReadFields<schema::kInfNFeSupl>(L, &N.infNFeSupl, v);
        // The first CDATA markers of the QR code are not part of it.
        QString& qr = N.infNFeSupl.qrCode;
        qsizetype c = qr.indexOf(u"<![CDATA[");
        if (c >= 0) qr.remove(c, 9);
        c = qr.indexOf(u"]]>");
        if (c >= 0) qr.remove(c, 3);
    }
}

void TNFeR::readProtocol()
{
    TXmlScanner& L = Scanner;
    if (Found(L.Extract(1, "protNFe"))) ReadFields<schema::kProcNFe>(L, &NFe->procNFe, Versao());
}
