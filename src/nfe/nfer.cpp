#include "nfer.h"

#include "base/verixaerror.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool SameCode(QByteArrayView v, std::string_view code)
{
    if (std::size_t(v.size()) != code.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char a = v[qsizetype(i)], b = code[i];
        if (a >= 'a' && a <= 'z') a = char(a - ('a' - 'A'));
        if (b >= 'a' && b <= 'z') b = char(b - ('a' - 'A'));
        if (a != b) return false;
    }
    return true;
}

// A code from its text; an unknown text gives the first member of the table.
template <typename E>
E CodeOf(QByteArrayView text)
{
    const auto& table = CodesFor(E{});
    for (const auto& pair : table)
        if (SameCode(text, pair.text)) return pair.member;
    return table[0].member;
}

// A code field: the field text (decoded like any text field) converted.
template <typename E>
E Cod(const TLeitor& L, QByteArrayView tag)
{
    QByteArrayView v = L.Valor(tag);
    if (v.contains('&') || v.contains('<')) return CodeOf<E>(leitor::DecodeFieldText(v));
    return CodeOf<E>(v);
}

// A code read with the integer kind and converted from the integer's text.
template <typename E>
E CodInt(const TLeitor& L, QByteArrayView tag)
{
    return CodeOf<E>(QByteArray::number(L.Int(tag)));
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
    I.cUF = L.Int("cUF");
    I.cNF = L.Int("cNF");
    if (I.cNF == 0) I.cNF = -2;
    I.natOp = L.Str("natOp");
    I.indPag = Cod<TIndicadorPagamento>(L, "indPag");
    I.modelo = L.Int("mod");
    I.serie = L.Int("serie");
    I.nNF = L.Int("nNF");
    if (Versao() >= 3) {
        I.dEmi = L.DatHor("dhEmi");
        I.dSaiEnt = L.DatHor("dhSaiEnt");
    } else {
        I.dEmi = L.Dat("dEmi");
        I.dSaiEnt = L.Dat("dSaiEnt");
        I.hSaiEnt = L.Hor("hSaiEnt");
    }
    I.tpNF = Cod<TTipoNFe>(L, "tpNF");
    if (Versao() >= 3) I.idDest = Cod<TDestinoOperacao>(L, "idDest");
    I.cMunFG = L.Int("cMunFG");
    I.tpImp = Cod<TTipoImpressao>(L, "tpImp");
    I.tpEmis = Cod<TTipoEmissao>(L, "tpEmis");
    I.cDV = L.Int("cDV");
    I.tpAmb = Cod<TTipoAmbiente>(L, "tpAmb");
    I.finNFe = Cod<TFinalidadeNFe>(L, "finNFe");
    if (Versao() >= 3) {
        I.indFinal = Cod<TConsumidorFinal>(L, "indFinal");
        I.indPres = Cod<TPresencaComprador>(L, "indPres");
    }
    if (Versao() >= 4) I.indIntermed = Cod<TindIntermed>(L, "indIntermed");
    I.procEmi = Cod<TProcessoEmissao>(L, "procEmi");
    I.verProc = L.Str("verProc");
    I.dhCont = L.DatHor("dhCont");
    I.xJust = L.Str("xJust");

    I.NFref.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "NFref", i)); ++i) {
        TNFrefCollectionItem& r = I.NFref.New();
        r.refNFe = L.StrOrig("refNFe");
        r.refNFeSig = L.StrOrig("refNFeSig");
        r.refCTe = L.StrOrig("refCTe");
        if (!L.Valor("refNF").isEmpty()) {
            r.RefNF.cUF = L.Int("cUF");
            r.RefNF.AAMM = L.StrOrig("AAMM");
            r.RefNF.CNPJ = L.StrOrig("CNPJ");
            r.RefNF.modelo = L.Int("mod");
            r.RefNF.serie = L.Int("serie");
            r.RefNF.nNF = L.Int("nNF");
        }
        if (!L.Valor("refNFP").isEmpty()) {
            r.RefNFP.cUF = L.Int("cUF");
            r.RefNFP.AAMM = L.StrOrig("AAMM");
            r.RefNFP.CNPJCPF = L.CNPJCPF();
            r.RefNFP.IE = L.StrOrig("IE");
            r.RefNFP.modelo = QString::number(L.Int("mod"));
            r.RefNFP.serie = L.Int("serie");
            r.RefNFP.nNF = L.Int("nNF");
        }
        r.RefECF.modelo = Cod<TECFModRef>(L, "mod");
        r.RefECF.nECF = L.Str("nECF");
        r.RefECF.nCOO = L.Str("nCOO");
    }
}

namespace {

void LerEndereco(const TLeitor& L, TEnderecoNFe& e)
{
    e.xLgr = L.Str("xLgr");
    e.nro = L.Str("nro");
    e.xCpl = L.Str("xCpl");
    e.xBairro = L.Str("xBairro");
    e.cMun = L.Int("cMun");
    e.xMun = L.Str("xMun");
    e.UF = L.Str("UF");
    e.CEP = L.Int("CEP");
    e.cPais = L.Int("cPais");
    if (e.cPais == 0) e.cPais = 1058;
    e.xPais = L.Str("xPais");
    if (e.xPais.isEmpty()) e.xPais = QStringLiteral("BRASIL");
    e.fone = L.Str("fone");
}

}  // namespace

void TNFeR::LerEmit()
{
    TLeitor& L = Leitor;
    TEmit& E = NFe->Emit;
    if (Encontrou(L.Extrai(1, "emit"))) {
        E.CNPJCPF = L.CNPJCPF();
        E.xNome = L.Str("xNome");
        E.xFant = L.Str("xFant");
        E.IE = L.Str("IE");
        E.IEST = L.Str("IEST");
        E.IM = L.Str("IM");
        E.CNAE = L.Str("CNAE");
        E.CRT = Cod<TCRT>(L, "CRT");
    }
    if (Encontrou(L.Extrai(2, "enderEmit"))) LerEndereco(L, E.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    TLeitor& L = Leitor;
    TAvulsa& A = NFe->Avulsa;
    if (!Encontrou(L.Extrai(1, "avulsa"))) return;
    A.CNPJ = L.Str("CNPJ");
    A.xOrgao = L.Str("xOrgao");
    A.matr = L.Str("matr");
    A.xAgente = L.Str("xAgente");
    A.fone = L.Str("fone");
    A.UF = L.Str("UF");
    A.nDAR = L.Str("nDAR");
    A.dEmi = L.Dat("dEmi");
    A.vDAR = L.Dec("vDAR");
    A.repEmi = L.Str("repEmi");
    A.dPag = L.Dat("dPag");
}

void TNFeR::LerDest()
{
    TLeitor& L = Leitor;
    TDest& D = NFe->Dest;
    if (Encontrou(L.Extrai(1, "dest"))) {
        D.CNPJCPF = L.CNPJCPF();
        if (Versao() >= 3) D.idEstrangeiro = L.Str("idEstrangeiro");
        D.xNome = L.Str("xNome");
        if (Versao() >= 3) D.indIEDest = Cod<TindIEDest>(L, "indIEDest");
        D.IE = L.Str("IE");
        D.ISUF = L.Str("ISUF");
        if (Versao() >= 3) D.IM = L.Str("IM");
        D.Email = L.Str("email");
    } else {
        D.indIEDest = inNaoContribuinte;
    }
    if (Encontrou(L.Extrai(2, "enderDest"))) LerEndereco(L, D.EnderDest);
}

void TNFeR::LerLocal(const char* grupo, TLocalNFe& l)
{
    TLeitor& L = Leitor;
    if (!Encontrou(L.Extrai(1, grupo))) return;
    l.CNPJCPF = L.CNPJCPF();
    l.xNome = L.Str("xNome");
    l.xLgr = L.Str("xLgr");
    l.nro = L.Str("nro");
    l.xCpl = L.Str("xCpl");
    l.xBairro = L.Str("xBairro");
    l.cMun = L.Int("cMun");
    l.xMun = L.Str("xMun");
    l.UF = L.Str("UF");
    l.CEP = L.Int("CEP");
    l.cPais = L.Int("cPais");
    l.xPais = L.Str("xPais");
    l.fone = L.Str("fone");
    l.Email = L.Str("email");
    l.IE = L.Str("IE");
}

void TNFeR::LerAutXML()
{
    TLeitor& L = Leitor;
    NFe->autXML.Clear();
    for (int i = 1; Encontrou(L.Extrai(1, "autXML", i)); ++i)
        NFe->autXML.New().CNPJCPF = L.CNPJCPF();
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
    det.infAdProd = L.Str("infAdProd");
    if (Encontrou(L.Extrai(2, "prod"))) LerProd(det.Prod);
    L.Extrai(2, "imposto");
    det.Imposto.vTotTrib = L.Dec("vTotTrib");
    LerImposto(det.Imposto);
    if (Encontrou(L.Extrai(2, "impostoDevol"))) {
        det.pDevol = L.Dec("pDevol");
        det.vIPIDevol = L.Dec("vIPIDevol");
    }
    if (Encontrou(L.Extrai(2, "obsItem"))) {
        if (Encontrou(L.Extrai(3, "obsCont"))) {
            det.obsCont.xCampo = L.Atributo("xCampo");
            det.obsCont.xTexto = L.Str("xTexto");
        }
        if (Encontrou(L.Extrai(3, "obsFisco"))) {
            det.obsFisco.xCampo = L.Atributo("xCampo");
            det.obsFisco.xTexto = L.Str("xTexto");
        }
    }
}

void TNFeR::LerProd(TProd& P)
{
    TLeitor& L = Leitor;
    P.cProd = L.Str("cProd");
    P.cEAN = L.Str("cEAN");
    P.xProd = L.Str("xProd");
    P.NCM = L.Str("NCM");
    P.EXTIPI = L.Str("EXTIPI");
    P.CFOP = L.StrOrig("CFOP");
    P.uCom = L.Str("uCom");
    P.qCom = L.Dec("qCom");
    P.vUnCom = L.Dbl("vUnCom");
    P.vProd = L.Dec("vProd");
    P.cEANTrib = L.Str("cEANTrib");
    P.uTrib = L.Str("uTrib");
    P.qTrib = L.Dec("qTrib");
    P.vUnTrib = L.Dbl("vUnTrib");
    P.vFrete = L.Dec("vFrete");
    P.vSeg = L.Dec("vSeg");
    P.vDesc = L.Dec("vDesc");
    P.vOutro = L.Dec("vOutro");
    P.IndTot = CodeOf<TIndicadorTotal>(L.Dec("indTot").ToString().toLatin1());
    P.xPed = L.Str("xPed");
    P.nItemPed = L.Str("nItemPed");
    P.nRECOPI = L.Str("nRECOPI");
    P.nFCI = L.Str("nFCI");
    P.CEST = L.Str("CEST");
    if (Versao() >= 4) {
        P.indEscala = Cod<TIndEscala>(L, "indEscala");
        P.CNPJFab = L.Str("CNPJFab");
        P.cBenef = L.Str("cBenef");
    }
    P.cBarra = L.Str("cBarra");
    P.cBarraTrib = L.Str("cBarraTrib");

    P.NVE.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "NVE", i)); ++i) P.NVE.New().NVE = L.Str("NVE");

    P.DI.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "DI", i)); ++i) {
        TDICollectionItem& d = P.DI.New();
        d.nDi = L.Str("nDI");
        d.dDi = L.Dat("dDI");
        d.xLocDesemb = L.Str("xLocDesemb");
        d.UFDesemb = L.Str("UFDesemb");
        d.dDesemb = L.Dat("dDesemb");
        d.tpViaTransp = CodInt<TTipoViaTransp>(L, "tpViaTransp");
        d.vAFRMM = L.Dec("vAFRMM");
        d.tpIntermedio = CodInt<TTipoIntermedio>(L, "tpIntermedio");
        d.CNPJ = L.CNPJCPF();
        d.UFTerceiro = L.Str("UFTerceiro");
        d.cExportador = L.Str("cExportador");
        d.adi.Clear();
        for (int j = 1; Encontrou(L.Extrai(4, "adi", j)); ++j) {
            TAdiCollectionItem& a = d.adi.New();
            a.nAdicao = L.Int("nAdicao");
            a.nSeqAdi = L.Int("nSeqAdic");
            a.cFabricante = L.Str("cFabricante");
            a.vDescDI = L.Dec("vDescDI");
            a.nDraw = L.Str("nDraw");
        }
    }

    P.detExport.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "detExport", i)); ++i) {
        TdetExportCollectionItem& x = P.detExport.New();
        x.nDraw = L.Str("nDraw");
        if (Encontrou(L.Extrai(4, "exportInd"))) {
            x.nRE = L.Str("nRE");
            x.chNFe = L.Str("chNFe");
            x.qExport = L.Dec("qExport");
        }
    }

    P.rastro.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "rastro", i)); ++i) {
        TrastroCollectionItem& r = P.rastro.New();
        r.nLote = L.Str("nLote");
        r.qLote = L.Dec("qLote");
        r.dFab = L.Dat("dFab");
        r.dVal = L.Dat("dVal");
        r.cAgreg = L.Str("cAgreg");
    }

    if (Encontrou(L.Extrai(3, "veicProd"))) {
        TveicProd& v = P.veicProd;
        v.tpOP = Cod<TTipoOperacao>(L, "tpOP");
        v.chassi = L.Str("chassi");
        v.cCor = L.Str("cCor");
        v.xCor = L.Str("xCor");
        v.pot = L.Str("pot");
        v.Cilin = L.Str("cilin");
        v.pesoL = L.Str("pesoL");
        v.pesoB = L.Str("pesoB");
        v.nSerie = L.Str("nSerie");
        v.tpComb = L.Str("tpComb");
        v.nMotor = L.Str("nMotor");
        v.CMT = L.Str("CMT");
        v.dist = L.Str("dist");
        v.anoMod = L.Int("anoMod");
        v.anoFab = L.Int("anoFab");
        v.tpPint = L.Str("tpPint");
        v.tpVeic = L.Int("tpVeic");
        v.espVeic = L.Int("espVeic");
        v.VIN = L.Str("VIN");
        v.condVeic = Cod<TCondicaoVeiculo>(L, "condVeic");
        v.cMod = L.Str("cMod");
        v.cCorDENATRAN = L.Str("cCorDENATRAN");
        v.lota = L.Int("lota");
        v.tpRest = L.Int("tpRest");
    }

    P.med.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "med", i)); ++i) {
        TMedCollectionItem& m = P.med.New();
        m.cProdANVISA = L.Str("cProdANVISA");
        m.xMotivoIsencao = L.Str("xMotivoIsencao");
        m.nLote = L.Str("nLote");
        m.qLote = L.Dec("qLote");
        m.dFab = L.Dat("dFab");
        m.dVal = L.Dat("dVal");
        m.vPMC = L.Dec("vPMC");
    }

    P.arma.Clear();
    for (int i = 1; Encontrou(L.Extrai(3, "arma", i)); ++i) {
        TArmaCollectionItem& a = P.arma.New();
        a.tpArma = Cod<TTipoArma>(L, "tpArma");
        a.nSerie = L.Str("nSerie");
        a.nCano = L.Str("nCano");
        a.descr = L.Str("descr");
    }

    if (Encontrou(L.Extrai(3, "comb"))) {
        TComb& c = P.comb;
        c.cProdANP = L.Int("cProdANP");
        c.pMixGN = L.Dec("qMixGN");
        c.descANP = L.Str("descANP");
        c.pGLP = L.Dec("pGLP");
        c.pGNn = L.Dec("pGNn");
        c.pGNi = L.Dec("pGNi");
        c.vPart = L.Dec("vPart");
        c.CODIF = L.StrOrig("CODIF");
        c.qTemp = L.Dec("qTemp");
        c.UFcons = L.Str("UFCons");
        c.ICMSCons.UFcons = L.Str("UFCons");
        c.pBio = L.Dec("pBio");
        c.origComb.Clear();
        for (int i = 1; Encontrou(L.Extrai(4, "origComb", i)); ++i) {
            TorigCombCollectionItem& o = c.origComb.New();
            o.indImport = Cod<TindImport>(L, "indImport");
            o.cUFOrig = L.Int("cUFOrig");
            o.pOrig = L.Dec("pOrig");
        }
        if (Encontrou(L.Extrai(4, "CIDE"))) {
            c.CIDE.qBCProd = L.Dec("qBCProd");
            c.CIDE.vAliqProd = L.Dec("vAliqProd");
            c.CIDE.vCIDE = L.Dec("vCIDE");
        }
        if (Encontrou(L.Extrai(4, "encerrante"))) {
            c.encerrante.nBico = L.Int("nBico");
            c.encerrante.nBomba = L.Int("nBomba");
            c.encerrante.nTanque = L.Int("nTanque");
            c.encerrante.vEncIni = L.Dec("vEncIni");
            c.encerrante.vEncFin = L.Dec("vEncFin");
        }
        if (Encontrou(L.Extrai(4, "ICMSComb"))) {
            c.ICMS.vBCICMS = L.Dec("vBCICMS");
            c.ICMS.vICMS = L.Dec("vICMS");
            c.ICMS.vBCICMSST = L.Dec("vBCICMSST");
            c.ICMS.vICMSST = L.Dec("vICMSST");
        }
        if (Encontrou(L.Extrai(4, "ICMSInter"))) {
            c.ICMSInter.vBCICMSSTDest = L.Dec("vBCICMSSTDest");
            c.ICMSInter.vICMSSTDest = L.Dec("vICMSSTDest");
        }
        if (Encontrou(L.Extrai(4, "ICMSCons"))) {
            c.ICMSCons.vBCICMSSTCons = L.Dec("vBCICMSSTCons");
            c.ICMSCons.vICMSSTCons = L.Dec("vICMSSTCons");
            c.ICMSCons.UFcons = L.Str("UFCons");
        }
    }
}

void TNFeR::LerImposto(TImposto& T)
{
    TLeitor& L = Leitor;
    if (Encontrou(L.Extrai(3, "ICMS"))) {
        TICMS& c = T.ICMS;
        c.orig = Cod<TOrigemMercadoria>(L, "orig");
        c.CST = Cod<TCSTIcms>(L, "CST");
        c.CSOSN = CodInt<TCSOSNIcms>(L, "CSOSN");
        c.modBC = Cod<TDeterminacaoBaseIcms>(L, "modBC");
        c.pRedBC = L.Dec("pRedBC");
        c.vBC = L.Dec("vBC");
        c.pICMS = L.Dec("pICMS");
        c.vICMS = L.Dec("vICMS");
        c.modBCST = Cod<TDeterminacaoBaseIcmsST>(L, "modBCST");
        c.pMVAST = L.Dec("pMVAST");
        c.pRedBCST = L.Dec("pRedBCST");
        c.vBCST = L.Dec("vBCST");
        c.pICMSST = L.Dec("pICMSST");
        c.vICMSST = L.Dec("vICMSST");
        c.UFST = L.Str("UFST");
        c.pBCOp = L.Dec("pBCOp");
        c.vBCSTRet = L.Dec("vBCSTRet");
        c.vICMSSTRet = L.Dec("vICMSSTRet");
        c.motDesICMS = Cod<TMotivoDesoneracaoICMS>(L, "motDesICMS");
        c.pCredSN = L.Dec("pCredSN");
        c.vCredICMSSN = L.Dec("vCredICMSSN");
        c.vBCSTDest = L.Dec("vBCSTDest");
        c.vICMSSTDest = L.Dec("vICMSSTDest");
        c.vICMSDeson = L.Dec("vICMSDeson");
        c.vICMSOp = L.Dec("vICMSOp");
        c.pDif = L.Dec("pDif");
        c.vICMSDif = L.Dec("vICMSDif");
        c.vBCFCP = L.Dec("vBCFCP");
        c.pFCP = L.Dec("pFCP");
        c.vFCP = L.Dec("vFCP");
        c.vBCFCPST = L.Dec("vBCFCPST");
        c.pFCPST = L.Dec("pFCPST");
        c.vFCPST = L.Dec("vFCPST");
        c.vBCFCPSTRet = L.Dec("vBCFCPSTRet");
        c.pFCPSTRet = L.Dec("pFCPSTRet");
        c.vFCPSTRet = L.Dec("vFCPSTRet");
        c.pST = L.Dec("pST");
        c.pRedBCEfet = L.Dec("pRedBCEfet");
        c.vBCEfet = L.Dec("vBCEfet");
        c.pICMSEfet = L.Dec("pICMSEfet");
        c.vICMSEfet = L.Dec("vICMSEfet");
        c.vICMSSubstituto = L.Dec("vICMSSubstituto");
        c.vICMSSTDeson = L.Dec("vICMSSTDeson");
        c.motDesICMSST = Cod<TMotivoDesoneracaoICMS>(L, "motDesICMSST");
        c.vFCPDif = L.Dec("vFCPDif");
        c.vFCPEfet = L.Dec("vFCPEfet");
        c.pFCPDif = L.Dec("pFCPDif");
        c.adRemICMS = L.Dec("adRemICMS");
        c.vICMSMono = L.Dec("vICMSMono");
        c.adRemICMSReten = L.Dec("adRemICMSReten");
        c.vICMSMonoReten = L.Dec("vICMSMonoReten");
        c.adRemICMSDif = L.Dec("adRemICMSDif");
        c.vICMSMonoDif = L.Dec("vICMSMonoDif");
        c.adRemICMSRet = L.Dec("adRemICMSRet");
        c.vICMSMonoRet = L.Dec("vICMSMonoRet");
        c.qBCMono = L.Dec("qBCMono");
        c.qBCMonoReten = L.Dec("qBCMonoReten");
        c.pRedAdRem = L.Dec("pRedAdRem");
        c.motRedAdRem = Cod<TmotRedAdRem>(L, "motRedAdRem");
        c.qBCMonoDif = L.Dec("qBCMonoDif");
        c.qBCMonoRet = L.Dec("qBCMonoRet");
        // The sub-group kind refines the CST: partition (ICMSPart) or repasse (ICMSST).
        if (Encontrou(L.Extrai(4, "ICMSPart"))) {
            if (c.CST == cst10) c.CST = cstPart10;
            if (c.CST == cst90) c.CST = cstPart90;
        } else if (Encontrou(L.Extrai(4, "ICMSST"))) {
            if (c.CST == cst41) c.CST = cstRep41;
            if (c.CST == cst60) c.CST = cstRep60;
        }
    }

    if (Encontrou(L.Extrai(3, "ICMSUFDest"))) {
        TICMSUFDest& u = T.ICMSUFDest;
        u.vBCUFDest = L.Dec("vBCUFDest");
        u.vBCFCPUFDest = L.Dec("vBCFCPUFDest");
        u.pFCPUFDest = L.Dec("pFCPUFDest");
        u.pICMSUFDest = L.Dec("pICMSUFDest");
        u.pICMSInter = L.Dec("pICMSInter");
        u.pICMSInterPart = L.Dec("pICMSInterPart");
        u.vFCPUFDest = L.Dec("vFCPUFDest");
        u.vICMSUFDest = L.Dec("vICMSUFDest");
        u.vICMSUFRemet = L.Dec("vICMSUFRemet");
    }

    if (Encontrou(L.Extrai(3, "IPI"))) {
        TIPI& p = T.IPI;
        // Preset from the operation type, as the import expects: 53 for an
        // entry, 03 for an exit; a CST in IPITrib or IPINT overrides it.
        if (NFe->Ide.tpNF == tnEntrada) p.CST = ipi53;
        else if (NFe->Ide.tpNF == tnSaida) p.CST = ipi03;
        p.clEnq = L.Str("clEnq");
        p.CNPJProd = L.Str("CNPJProd");
        p.cSelo = L.Str("cSelo");
        p.qSelo = L.Int("qSelo");
        p.cEnq = L.Str("cEnq");
        if (Encontrou(L.Extrai(4, "IPITrib"))) {
            p.CST = Cod<TCstIpi>(L, "CST");
            p.vBC = L.Dec("vBC");
            p.qUnid = L.Dec("qUnid");
            p.vUnid = L.Dec("vUnid");
            p.pIPI = L.Dec("pIPI");
            p.vIPI = L.Dec("vIPI");
        }
        if (Encontrou(L.Extrai(4, "IPINT"))) p.CST = Cod<TCstIpi>(L, "CST");
    }

    if (Encontrou(L.Extrai(3, "II"))) {
        T.II.vBc = L.Dec("vBC");
        T.II.vDespAdu = L.Dec("vDespAdu");
        T.II.vII = L.Dec("vII");
        T.II.vIOF = L.Dec("vIOF");
    }

    if (Encontrou(L.Extrai(3, "PIS"))) {
        T.PIS.CST = Cod<TCstPis>(L, "CST");
        T.PIS.vBC = L.Dec("vBC");
        T.PIS.pPIS = L.Dec("pPIS");
        T.PIS.vPIS = L.Dec("vPIS");
        T.PIS.qBCProd = L.Dec("qBCProd");
        T.PIS.vAliqProd = L.Dec("vAliqProd");
    }

    if (Encontrou(L.Extrai(3, "PISST"))) {
        T.PISST.vBc = L.Dec("vBC");
        T.PISST.pPis = L.Dec("pPIS");
        T.PISST.qBCProd = L.Dec("qBCProd");
        T.PISST.vAliqProd = L.Dec("vAliqProd");
        T.PISST.vPIS = L.Dec("vPIS");
        T.PISST.indSomaPISST = Cod<TIndSomaPISST>(L, "indSomaPISST");
    }

    if (Encontrou(L.Extrai(3, "COFINS"))) {
        T.COFINS.CST = Cod<TCstCofins>(L, "CST");
        T.COFINS.vBC = L.Dec("vBC");
        T.COFINS.pCOFINS = L.Dec("pCOFINS");
        T.COFINS.vCOFINS = L.Dec("vCOFINS");
        T.COFINS.vAliqProd = L.Dec("vAliqProd");
        T.COFINS.qBCProd = L.Dec("qBCProd");
    }

    if (Encontrou(L.Extrai(3, "COFINSST"))) {
        T.COFINSST.vBC = L.Dec("vBC");
        T.COFINSST.pCOFINS = L.Dec("pCOFINS");
        T.COFINSST.qBCProd = L.Dec("qBCProd");
        T.COFINSST.vAliqProd = L.Dec("vAliqProd");
        T.COFINSST.vCOFINS = L.Dec("vCOFINS");
        T.COFINSST.indSomaCOFINSST = Cod<TIndSomaCOFINSST>(L, "indSomaCOFINSST");
    }

    if (Encontrou(L.Extrai(3, "ISSQN"))) {
        TISSQN& s = T.ISSQN;
        s.vBC = L.Dec("vBC");
        s.vAliq = L.Dec("vAliq");
        s.vISSQN = L.Dec("vISSQN");
        s.cMunFG = L.Int("cMunFG");
        s.cListServ = L.Str("cListServ");
        s.cSitTrib = Cod<TISSQNcSitTrib>(L, "cSitTrib");
        s.vDeducao = L.Dec("vDeducao");
        s.vOutro = L.Dec("vOutro");
        s.vDescIncond = L.Dec("vDescIncond");
        s.vDescCond = L.Dec("vDescCond");
        s.vISSRet = L.Dec("vISSRet");
        s.indISS = Cod<TindISS>(L, "indISS");
        s.cServico = L.Str("cServico");
        s.cMun = L.Int("cMun");
        s.cPais = L.Int("cPais");
        s.nProcesso = L.Str("nProcesso");
        s.indIncentivo = Cod<TindIncentivo>(L, "indIncentivo");
    }
}

// ---- totals, transport, billing, payments -----------------------------------

void TNFeR::LerTotal()
{
    TLeitor& L = Leitor;
    TTotal& T = NFe->Total;
    if (!Encontrou(L.Extrai(1, "total"))) return;
    if (Encontrou(L.Extrai(2, "ICMSTot"))) {
        TICMSTot& t = T.ICMSTot;
        t.vBC = L.Dec("vBC");
        t.vICMS = L.Dec("vICMS");
        t.vICMSDeson = L.Dec("vICMSDeson");
        t.vFCPUFDest = L.Dec("vFCPUFDest");
        t.vICMSUFDest = L.Dec("vICMSUFDest");
        t.vICMSUFRemet = L.Dec("vICMSUFRemet");
        t.vFCP = L.Dec("vFCP");
        t.vBCST = L.Dec("vBCST");
        t.vST = L.Dec("vST");
        t.vFCPST = L.Dec("vFCPST");
        t.vFCPSTRet = L.Dec("vFCPSTRet");
        t.vProd = L.Dec("vProd");
        t.vFrete = L.Dec("vFrete");
        t.vSeg = L.Dec("vSeg");
        t.vDesc = L.Dec("vDesc");
        t.vII = L.Dec("vII");
        t.vIPI = L.Dec("vIPI");
        t.vIPIDevol = L.Dec("vIPIDevol");
        t.vPIS = L.Dec("vPIS");
        t.vCOFINS = L.Dec("vCOFINS");
        t.vOutro = L.Dec("vOutro");
        t.vNF = L.Dec("vNF");
        t.vTotTrib = L.Dec("vTotTrib");
        t.vICMSMono = L.Dec("vICMSMono");
        t.vICMSMonoReten = L.Dec("vICMSMonoReten");
        t.vICMSMonoRet = L.Dec("vICMSMonoRet");
        t.qBCMono = L.Dec("qBCMono");
        t.qBCMonoReten = L.Dec("qBCMonoReten");
        t.qBCMonoRet = L.Dec("qBCMonoRet");
    }
    if (Encontrou(L.Extrai(2, "ISSQNtot"))) {
        TISSQNtot& s = T.ISSQNtot;
        s.vServ = L.Dec("vServ");
        s.vBC = L.Dec("vBC");
        s.vISS = L.Dec("vISS");
        s.vPIS = L.Dec("vPIS");
        s.vCOFINS = L.Dec("vCOFINS");
        if (Versao() >= 3) {
            s.dCompet = L.Dat("dCompet");
            s.vDeducao = L.Dec("vDeducao");
            s.vOutro = L.Dec("vOutro");
            s.vDescIncond = L.Dec("vDescIncond");
            s.vDescCond = L.Dec("vDescCond");
            s.vISSRet = L.Dec("vISSRet");
            s.cRegTrib = Cod<TRegTribISSQN>(L, "cRegTrib");
        }
    }
    if (Encontrou(L.Extrai(2, "retTrib"))) {
        TretTrib& r = T.retTrib;
        r.vRetPIS = L.Dec("vRetPIS");
        r.vRetCOFINS = L.Dec("vRetCOFINS");
        r.vRetCSLL = L.Dec("vRetCSLL");
        r.vBCIRRF = L.Dec("vBCIRRF");
        r.vIRRF = L.Dec("vIRRF");
        r.vBCRetPrev = L.Dec("vBCRetPrev");
        r.vRetPrev = L.Dec("vRetPrev");
    }
}

void TNFeR::LerTransp()
{
    TLeitor& L = Leitor;
    TTransp& T = NFe->Transp;
    if (!Encontrou(L.Extrai(1, "transp"))) return;
    T.modFrete = Cod<TModalidadeFrete>(L, "modFrete");
    T.vagao = L.Str("vagao");
    T.balsa = L.Str("balsa");
    if (Encontrou(L.Extrai(2, "transporta"))) {
        T.Transporta.CNPJCPF = L.CNPJCPF();
        T.Transporta.xNome = L.Str("xNome");
        T.Transporta.IE = L.Str("IE");
        T.Transporta.xEnder = L.Str("xEnder");
        T.Transporta.xMun = L.Str("xMun");
        T.Transporta.UF = L.Str("UF");
    }
    if (Encontrou(L.Extrai(2, "retTransp"))) {
        TretTransp& r = T.retTransp;
        r.vServ = L.Dec("vServ");
        r.vBCRet = L.Dec("vBCRet");
        r.pICMSRet = L.Dec("pICMSRet");
        r.vICMSRet = L.Dec("vICMSRet");
        r.CFOP = L.StrOrig("CFOP");
        r.cMunFG = leitor::StrToInt(leitor::DecodeFieldText(L.Valor("cMunFG")));
    }
    if (Encontrou(L.Extrai(2, "veicTransp"))) {
        T.veicTransp.placa = L.Str("placa");
        T.veicTransp.UF = L.Str("UF");
        T.veicTransp.RNTC = L.Str("RNTC");
    }
    T.Reboque.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "reboque", i)); ++i) {
        TReboqueCollectionItem& r = T.Reboque.New();
        r.placa = L.Str("placa");
        r.UF = L.Str("UF");
        r.RNTC = L.Str("RNTC");
    }
    T.Vol.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "vol", i)); ++i) {
        TVolCollectionItem& v = T.Vol.New();
        v.qVol = L.Int("qVol");
        v.esp = L.Str("esp");
        v.marca = L.Str("marca");
        v.nVol = L.Str("nVol");
        v.pesoL = L.Dec("pesoL");
        v.pesoB = L.Dec("pesoB");
        v.Lacres.Clear();
        for (int j = 1; Encontrou(L.Extrai(3, "lacres", j)); ++j)
            v.Lacres.New().nLacre = L.Str("nLacre");
    }
}

void TNFeR::LerCobr()
{
    TLeitor& L = Leitor;
    TCobr& C = NFe->Cobr;
    L.Extrai(1, "cobr");  // holds nothing of its own; fat and dup are searched in the whole text
    if (Encontrou(L.Extrai(1, "fat"))) {
        C.Fat.nFat = L.Str("nFat");
        C.Fat.vOrig = L.Dec("vOrig");
        C.Fat.vDesc = L.Dec("vDesc");
        C.Fat.vLiq = L.Dec("vLiq");
    }
    C.Dup.Clear();
    for (int i = 1; Encontrou(L.Extrai(1, "dup", i)); ++i) {
        TDupCollectionItem& d = C.Dup.New();
        d.nDup = L.Str("nDup");
        d.dVenc = L.Dat("dVenc");
        d.vDup = L.Dec("vDup");
    }
}

void TNFeR::LerPag()
{
    TLeitor& L = Leitor;
    TpagCollection& P = NFe->pag;
    P.Clear();
    const bool v4 = Versao() >= 4;
    if (v4 && Encontrou(L.Extrai(1, "pag"))) P.vTroco = L.Dec("vTroco");
    const QByteArrayView grupo = v4 ? QByteArrayView("detPag") : QByteArrayView("pag");
    for (int i = 1; Encontrou(L.Extrai(1, grupo, i)); ++i) {
        TpagCollectionItem& p = P.New();
        p.tPag = Cod<TFormaPagamento>(L, "tPag");
        p.xPag = L.Str("xPag");
        p.vPag = L.Dec("vPag");
        p.indPag = Cod<TIndicadorPagamento>(L, "indPag");
        if (Encontrou(L.Extrai(2, "card"))) {
            p.tpIntegra = Cod<TtpIntegra>(L, "tpIntegra");
            p.CNPJ = L.Str("CNPJ");
            p.tBand = Cod<TBandeiraCartao>(L, "tBand");
            p.cAut = L.Str("cAut");
        }
    }
}

void TNFeR::LerInfAdic()
{
    TLeitor& L = Leitor;
    TInfAdic& A = NFe->InfAdic;
    if (Encontrou(L.Extrai(1, "infIntermed"))) {
        NFe->infIntermed.CNPJ = L.Str("CNPJ");
        NFe->infIntermed.idCadIntTran = L.Str("idCadIntTran");
    }
    if (!Encontrou(L.Extrai(1, "infAdic"))) return;
    A.infAdFisco = L.Str("infAdFisco");
    A.infCpl = L.Str("infCpl");
    A.obsCont.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "obsCont", i)); ++i) {
        TobsContCollectionItem& o = A.obsCont.New();
        o.xCampo = L.Atributo("xCampo");
        o.xTexto = L.Str("xTexto");
    }
    A.obsFisco.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "obsFisco", i)); ++i) {
        TobsFiscoCollectionItem& o = A.obsFisco.New();
        o.xCampo = L.Atributo("xCampo");
        o.xTexto = L.Str("xTexto");
    }
    A.procRef.Clear();
    for (int i = 1; Encontrou(L.Extrai(2, "procRef", i)); ++i) {
        TprocRefCollectionItem& p = A.procRef.New();
        p.nProc = L.Str("nProc");
        p.indProc = Cod<TIndicadorProcesso>(L, "indProc");
        p.tpAto = Cod<TtpAto>(L, "tpAto");
    }
}

void TNFeR::LerOutros()
{
    TLeitor& L = Leitor;
    TNFe& N = *NFe;
    if (Encontrou(L.Extrai(1, "exporta"))) {
        N.exporta.UFembarq = L.Str("UFEmbarq");
        N.exporta.xLocEmbarq = L.Str("xLocEmbarq");
        N.exporta.UFSaidaPais = L.Str("UFSaidaPais");
        N.exporta.xLocExporta = L.Str("xLocExporta");
        N.exporta.xLocDespacho = L.Str("xLocDespacho");
    }
    if (Encontrou(L.Extrai(1, "compra"))) {
        N.compra.xNEmp = L.Str("xNEmp");
        N.compra.xPed = L.Str("xPed");
        N.compra.xCont = L.Str("xCont");
    }
    if (Encontrou(L.Extrai(1, "cana"))) {
        TCana& c = N.cana;
        c.safra = L.Str("safra");
        c.ref = L.Str("ref");
        c.qTotMes = L.Dbl("qTotMes");
        c.qTotAnt = L.Dbl("qTotAnt");
        c.qTotGer = L.Dbl("qTotGer");
        c.vFor = L.Dec("vFor");
        c.vTotDed = L.Dec("vTotDed");
        c.vLiqFor = L.Dec("vLiqFor");
        c.fordia.Clear();
        for (int i = 1; Encontrou(L.Extrai(2, "forDia", i)); ++i) {
            TForDiaCollectionItem& f = c.fordia.New();
            f.dia = leitor::ParseIntDigits(L.AtributoBytes("dia"));
            f.qtde = L.Dec("qtde");
        }
        c.deduc.Clear();
        for (int i = 1; Encontrou(L.Extrai(2, "deduc", i)); ++i) {
            TDeducCollectionItem& d = c.deduc.New();
            d.xDed = L.Str("xDed");
            d.vDed = L.Dec("vDed");
        }
    }
    if (Encontrou(L.Extrai(1, "infRespTec"))) {
        N.infRespTec.CNPJ = L.Str("CNPJ");
        N.infRespTec.xContato = L.Str("xContato");
        N.infRespTec.email = L.Str("email");
        N.infRespTec.fone = L.Str("fone");
        N.infRespTec.idCSRT = L.Int("idCSRT");
        N.infRespTec.hashCSRT = L.Str("hashCSRT");
    }
    L.GrupoArquivo();
    N.signature.URI = L.Atributo("URI", "Reference");
    N.signature.DigestValue = L.Str("DigestValue");
    N.signature.SignatureValue = L.Str("SignatureValue");
    N.signature.X509Certificate = L.Str("X509Certificate");
    if (Encontrou(L.Extrai(1, "infNFeSupl"))) {
        QString qr = L.Str("qrCode");
        qsizetype c = qr.indexOf(u"<![CDATA[");
        if (c >= 0) qr.remove(c, 9);
        c = qr.indexOf(u"]]>");
        if (c >= 0) qr.remove(c, 3);
        N.infNFeSupl.qrCode = qr;
        N.infNFeSupl.urlChave = L.Str("urlChave");
    }
}

void TNFeR::LerProtocolo()
{
    TLeitor& L = Leitor;
    TProcNFe& P = NFe->procNFe;
    if (!Encontrou(L.Extrai(1, "protNFe"))) return;
    P.tpAmb = Cod<TTipoAmbiente>(L, "tpAmb");
    P.verAplic = L.Str("verAplic");
    P.chNFe = L.Str("chNFe");
    P.dhRecbto = L.DatHor("dhRecbto");
    P.nProt = L.Str("nProt");
    P.digVal = L.Str("digVal");
    P.cStat = L.Int("cStat");
    P.xMotivo = L.Str("xMotivo");
    P.cMsg = L.Int("cMsg");
    P.xMsg = L.Str("xMsg");
}
