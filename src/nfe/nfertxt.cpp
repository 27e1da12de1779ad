#include "nfe/nfertxt.h"

#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/layouttxt.h"
#include "nfe/leitor.h"
#include "nfe/nfe.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using Tipo = TNFeRTXT::Tipo;

// Start marker of a record line and of a layout line.
constexpr QChar kMarcador(0x00A7);

// ---- field conversions ---------------------------------------------------------

[[noreturn]] void Invalido(QStringView nome, const QString& texto)
{
    throw VerixaError(QStringLiteral("Erro ao ler o campo ") + nome.toString() +
                      QStringLiteral(". Conteúdo inválido = ") + texto);
}

bool EhDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// Field-text decoding of the invoice readers (CDATA markers, character
// entities, hexadecimal references), then trimmed. The readers work in the
// Windows code page, so the decoding does too.
QString ConverterTexto(const QString& texto)
{
    if (texto.isEmpty())
        return texto;
    return DecodeCp1252(leitor::DecodeFieldText(EncodeCp1252(texto))).trimmed();
}

// Only the digits, read as a number; out of range is a conversion error.
template <typename I>
I ConverterInteiro(const QString& texto, QStringView nome)
{
    using U = std::make_unsigned_t<I>;
    U valor = 0;
    constexpr U maximo = U(std::numeric_limits<I>::max());
    for (QChar c : texto) {
        if (!EhDigito(c))
            continue;
        const U d = U(c.unicode() - u'0');
        if (valor > (maximo - d) / 10)
            Invalido(nome, texto);
        valor = valor * 10 + d;
    }
    return I(valor);
}

// A number as the layout writes it: "." and "," both count as decimal
// separator and only the last one stays, so 1.234,56 and 1234.56 are the same
// number. Blanks may follow; an exponent is accepted. The result is the digit
// string and the power of ten it is scaled by.
struct Numero {
    QString digitos;  // no sign, may be "0"
    long long escala = 0;
};

bool AnalisarNumero(const QString& texto, Numero& n)
{
    QString s = QStringLiteral("0") + texto;
    for (QChar& c : s)
        if (c == u',')
            c = u'.';
    qsizetype separadores = s.count(u'.');
    while (separadores > 1) {
        s.remove(s.indexOf(u'.'), 1);
        --separadores;
    }
    qsizetype fim = s.size();
    while (fim > 0 && s[fim - 1] <= u' ')
        --fim;
    qsizetype i = 0;
    n.digitos.clear();
    n.escala = 0;
    while (i < fim && EhDigito(s[i]))
        n.digitos += s[i++];
    if (i < fim && s[i] == u'.') {
        ++i;
        while (i < fim && EhDigito(s[i])) {
            n.digitos += s[i++];
            --n.escala;
        }
    }
    if (i < fim && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negativo = false;
        if (i < fim && (s[i] == u'+' || s[i] == u'-'))
            negativo = s[i++] == u'-';
        if (i >= fim || !EhDigito(s[i]))
            return false;
        long long expoente = 0;
        while (i < fim && EhDigito(s[i])) {
            if (expoente < 100000)
                expoente = expoente * 10 + (s[i].unicode() - u'0');
            ++i;
        }
        n.escala += negativo ? -expoente : expoente;
    }
    return i == fim;
}

// Four decimal places, ties to even, exactly from the digits.
Decimal ConverterDecimal(const QString& texto, QStringView nome)
{
    Numero n;
    if (!AnalisarNumero(texto, n))
        Invalido(nome, texto);
    QString d = n.digitos;
    qsizetype zeros = 0;
    while (zeros < d.size() - 1 && d[zeros] == u'0')
        ++zeros;
    d.remove(0, zeros);
    if (d == QStringLiteral("0"))
        return {};
    const long long k = n.escala + 4;  // power of ten of the count of ten-thousandths
    QString inteiros;
    bool arredondarParaCima = false;
    if (k >= 0) {
        if (d.size() + k > 19)
            Invalido(nome, texto);
        inteiros = d + QString(qsizetype(k), u'0');
    } else {
        const long long cortar = -k;
        if (cortar > d.size())
            return {};
        inteiros = d.left(d.size() - qsizetype(cortar));
        const QString resto = d.right(qsizetype(cortar));
        const QChar primeiro = resto[0];
        bool alemDaMetade = false;
        for (qsizetype i = 1; i < resto.size(); ++i)
            alemDaMetade = alemDaMetade || resto[i] != u'0';
        if (primeiro > u'5' || (primeiro == u'5' && alemDaMetade))
            arredondarParaCima = true;
        else if (primeiro == u'5') {
            const int ultimo = inteiros.isEmpty() ? 0 : inteiros.back().unicode() - u'0';
            arredondarParaCima = ultimo % 2 == 1;
        }
        if (inteiros.isEmpty())
            inteiros = QStringLiteral("0");
    }
    if (inteiros.size() > 19)
        Invalido(nome, texto);
    bool ok = false;
    unsigned long long bruto = inteiros.toULongLong(&ok);
    if (!ok || bruto + (arredondarParaCima ? 1 : 0) > (unsigned long long)std::numeric_limits<std::int64_t>::max())
        Invalido(nome, texto);
    return Decimal::FromRaw(std::int64_t(bruto + (arredondarParaCima ? 1 : 0)));
}

double ConverterDouble(const QString& texto, QStringView nome)
{
    Numero n;
    if (!AnalisarNumero(texto, n))
        Invalido(nome, texto);
    const QString s = n.digitos + u'e' + QString::number(n.escala);
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        Invalido(nome, texto);
    return v;
}

// Characters `inicio` (1-based) for `tamanho`, which must all be digits.
int Parte(const QString& texto, qsizetype inicio, qsizetype tamanho, QStringView nome)
{
    const QString p = texto.mid(inicio - 1, tamanho);
    if (p.size() != tamanho)
        Invalido(nome, texto);
    int v = 0;
    for (QChar c : p) {
        if (!EhDigito(c))
            Invalido(nome, texto);
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

TDateTime ConverterData(const QString& texto, QStringView nome)
{
    if (texto.isEmpty())
        return {};
    TDateTime d;
    if (!TryEncodeDate(Parte(texto, 1, 4, nome), Parte(texto, 6, 2, nome), Parte(texto, 9, 2, nome), d))
        Invalido(nome, texto);
    return d;
}

TDateTime ConverterHoraEm(const QString& texto, qsizetype inicio, QStringView nome)
{
    TDateTime t;
    if (!TryEncodeTime(Parte(texto, inicio, 2, nome), Parte(texto, inicio + 3, 2, nome),
                       Parte(texto, inicio + 6, 2, nome), 0, t))
        Invalido(nome, texto);
    return t;
}

TDateTime ConverterDataHora(const QString& texto, QStringView nome)
{
    if (texto.isEmpty())
        return {};
    const TDateTime d = ConverterData(texto, nome);
    const TDateTime t = ConverterHoraEm(texto, 12, nome);
    return TDateTime{d.Value + t.Value};
}

TDateTime ConverterHora(const QString& texto, QStringView nome)
{
    if (texto.isEmpty())
        return {};
    return ConverterHoraEm(texto, 1, nome);
}

// Layout versions in which a field or a record is read: desde <= v < ate,
// versions written as 110, 200, 310, 400.
struct FaixaVersoes {
    int desde = 0;
    int ate = 1000;
    bool Contem(int v) const { return v >= desde && v < ate; }
};

} // namespace

// ---- the records and where their fields go ----------------------------------------
//
// Every record identifier has one entry: the group it fills (found, appended or
// taken as the last entry of a list), and the fields it reads, each with its
// layout name, its model member and its conversion. A field whose layout name
// the version's record lacks reads as empty; a version range keeps a field
// from being read at all in the other versions.

struct LeitorRegistrosTXT {
    using Faixa = FaixaVersoes;
    static constexpr Faixa Sempre{};
    static constexpr Faixa So110{0, 200};
    static constexpr Faixa Antes310{0, 310};
    static constexpr Faixa Desde310{310, 1000};
    static constexpr Faixa So310{310, 400};
    static constexpr Faixa Antes400{0, 400};
    static constexpr Faixa So400{400, 1000};
    static constexpr Faixa Nunca{0, 0};

    template <class G>
    struct Campo {
        QString tag;   // layout name in upper case
        QString nome;  // layout name as written, for error texts
        Faixa faixa;
        std::function<void(G&, const QString&, QStringView)> guardar;
    };

    struct Registro {
        QStringList ids;
        Faixa faixa;
        std::function<void(TNFeRTXT&, TNFe&)> ler;
    };

    template <class G, class M>
    static Campo<G> Novo(const char* nome, Faixa f, std::function<void(G&, const QString&, QStringView)> g)
    {
        const QString n = QString::fromLatin1(nome);
        return Campo<G>{n.toUpper(), n, f, std::move(g)};
    }

    // A member of the group, converted by the member's kind.
    template <class G, class M>
    static Campo<G> C(const char* nome, M G::*m, Faixa f = Sempre)
    {
        return Novo<G, M>(nome, f, [m](G& g, const QString& t, QStringView n) {
            if constexpr (std::is_same_v<M, QString>)
                g.*m = ConverterTexto(t);
            else if constexpr (std::is_same_v<M, int>)
                g.*m = ConverterInteiro<int>(t, n);
            else if constexpr (std::is_same_v<M, std::int64_t>)
                g.*m = ConverterInteiro<std::int64_t>(t, n);
            else if constexpr (std::is_same_v<M, Decimal>)
                g.*m = ConverterDecimal(t, n);
            else if constexpr (std::is_same_v<M, double>)
                g.*m = ConverterDouble(t, n);
            else if constexpr (std::is_enum_v<M>)
                g.*m = TextToMember<M>(ConverterTexto(t));
            else
                static_assert(std::is_same_v<M, QString>, "member kind without a conversion");
        });
    }

    // A text member taken as it stands.
    template <class G>
    static Campo<G> Orig(const char* nome, QString G::*m, Faixa f = Sempre)
    {
        return Novo<G, QString>(nome, f, [m](G& g, const QString& t, QStringView) { g.*m = t; });
    }

    // A date, date-time or time member.
    template <class G>
    static Campo<G> D(const char* nome, TDateTime G::*m, Tipo tipo, Faixa f = Sempre)
    {
        return Novo<G, TDateTime>(nome, f, [m, tipo](G& g, const QString& t, QStringView n) {
            g.*m = tipo == Tipo::Data ? ConverterData(t, n)
                 : tipo == Tipo::Hora ? ConverterHora(t, n)
                                      : ConverterDataHora(t, n);
        });
    }

    // A field of a sub-group of the record's group.
    template <class G, class S>
    static Campo<G> Sub(S G::*grupo, Campo<S> c)
    {
        auto g = std::move(c.guardar);
        return Campo<G>{c.tag, c.nome, c.faixa,
                        [grupo, g](G& x, const QString& t, QStringView n) { g(x.*grupo, t, n); }};
    }

    template <class Alvo, class G = std::remove_reference_t<std::invoke_result_t<Alvo&, TNFe&>>>
    static Registro R(std::initializer_list<const char*> ids, Alvo alvo,
                      std::type_identity_t<std::vector<Campo<G>>> campos,
                      std::type_identity_t<std::function<void(G&)>> depois = {}, Faixa faixa = Sempre)
    {
        Registro r;
        for (const char* id : ids)
            r.ids << QString::fromLatin1(id).toUpper();
        r.faixa = faixa;
        r.ler = [alvo, campos = std::move(campos), depois](TNFeRTXT& leitor, TNFe& nfe) mutable {
            G& g = alvo(nfe);
            for (const Campo<G>& c : campos)
                if (c.faixa.Contem(leitor.FVersao))
                    c.guardar(g, leitor.TextoCampo(c.tag), c.nome);
            if (depois)
                depois(g);
        };
        return r;
    }

    // The last entry of a list; a record that needs one before any exists is an error.
    template <class T>
    static T& Ultimo(Collection<T>& lista, const char* registroQueAbre)
    {
        if (lista.IsEmpty())
            throw VerixaError(QStringLiteral("Erro ao ler o registro %1: falta o registro %2 que o antecede.")
                                  .arg(Atual(), QString::fromLatin1(registroQueAbre)));
        return lista.Last();
    }

    // The identifier being read, for the error above (reading is single-threaded per reader).
    static QString& Atual()
    {
        thread_local QString id;
        return id;
    }

    static TDetCollectionItem& Item(TNFe& n) { return Ultimo(n.Det, "H"); }
    static TProd& Prod(TNFe& n) { return Item(n).Prod; }

    static std::vector<Campo<TICMS>> CamposICMS()
    {
        using T = TICMS;
        return {
            C("Orig", &T::orig), C("CST", &T::CST), C("CSOSN", &T::CSOSN),
            C("ModBC", &T::modBC), C("PRedBC", &T::pRedBC), C("VBC", &T::vBC),
            C("PICMS", &T::pICMS), C("VICMS", &T::vICMS), C("ModBCST", &T::modBCST),
            C("PMVAST", &T::pMVAST), C("PRedBCST", &T::pRedBCST), C("VBCST", &T::vBCST),
            C("PICMSST", &T::pICMSST), C("VICMSST", &T::vICMSST), C("UFST", &T::UFST),
            C("pBCOp", &T::pBCOp), C("VBCSTRet", &T::vBCSTRet), C("VICMSSTRet", &T::vICMSSTRet),
            C("MotDesICMS", &T::motDesICMS), C("pCredSN", &T::pCredSN),
            C("vCredICMSSN", &T::vCredICMSSN), C("vBCSTDest", &T::vBCSTDest),
            C("vICMSSTDest", &T::vICMSSTDest), C("VICMSDeson", &T::vICMSDeson),
            C("VICMSOp", &T::vICMSOp), C("PDif", &T::pDif), C("VICMSDif", &T::vICMSDif),
            C("vBCFCP", &T::vBCFCP, So400), C("pFCP", &T::pFCP, So400), C("vFCP", &T::vFCP, So400),
            C("vBCFCPST", &T::vBCFCPST, So400), C("pFCPST", &T::pFCPST, So400),
            C("vFCPST", &T::vFCPST, So400), C("vBCFCPSTRet", &T::vBCFCPSTRet, So400),
            C("pFCPSTRet", &T::pFCPSTRet, So400), C("vFCPSTRet", &T::vFCPSTRet, So400),
            C("pST", &T::pST), C("pRedBCEfet", &T::pRedBCEfet), C("vBCEfet", &T::vBCEfet),
            C("pICMSEfet", &T::pICMSEfet), C("vICMSEfet", &T::vICMSEfet),
            C("vICMSSubstituto", &T::vICMSSubstituto),
        };
    }

    static std::vector<Campo<TLocalNFe>> CamposLocal()
    {
        using T = TLocalNFe;
        return {C("CNPJ", &T::CNPJCPF, So110), C("XLgr", &T::xLgr), C("Nro", &T::nro),
                C("XCpl", &T::xCpl), C("XBairro", &T::xBairro), C("CMun", &T::cMun),
                C("XMun", &T::xMun), C("UF", &T::UF), C("CEP", &T::CEP), C("CPais", &T::cPais),
                C("XPais", &T::xPais), C("Fone", &T::fone), C("Email", &T::Email), C("IE", &T::IE)};
    }

    static std::vector<Campo<TEnderecoNFe>> CamposEndereco()
    {
        using T = TEnderecoNFe;
        return {C("XLgr", &T::xLgr), C("Nro", &T::nro), C("XCpl", &T::xCpl),
                C("XBairro", &T::xBairro), C("CMun", &T::cMun), C("XMun", &T::xMun),
                C("UF", &T::UF), C("CEP", &T::CEP), C("CPais", &T::cPais),
                C("XPais", &T::xPais), C("Fone", &T::fone)};
    }

    static std::vector<Registro> Tabela();
};

std::vector<LeitorRegistrosTXT::Registro> LeitorRegistrosTXT::Tabela()
{
    using NF = TNFe;
    std::vector<Registro> t;

    // ---- identification and references
    t.push_back(R({"B"}, [](NF& n) -> TIde& { return n.Ide; }, {
        C("cUF", &TIde::cUF), C("cNF", &TIde::cNF), C("NatOp", &TIde::natOp),
        C("indPag", &TIde::indPag, Antes400), C("mod", &TIde::modelo), C("serie", &TIde::serie),
        C("nNF", &TIde::nNF),
        D("dEmi", &TIde::dEmi, Tipo::Data, Antes310), D("dhEmi", &TIde::dEmi, Tipo::DataHora, Desde310),
        D("dSaiEnt", &TIde::dSaiEnt, Tipo::Data, Antes310),
        D("dhSaiEnt", &TIde::dSaiEnt, Tipo::DataHora, Desde310),
        D("hSaiEnt", &TIde::hSaiEnt, Tipo::Hora, Antes310),
        C("tpNF", &TIde::tpNF), C("idDest", &TIde::idDest), C("cMunFG", &TIde::cMunFG),
        C("tpImp", &TIde::tpImp), C("tpEmis", &TIde::tpEmis), C("CDV", &TIde::cDV),
        C("tpAmb", &TIde::tpAmb), C("finNFe", &TIde::finNFe), C("indFinal", &TIde::indFinal),
        C("indPres", &TIde::indPres), C("procEmi", &TIde::procEmi), C("verProc", &TIde::verProc),
        D("dhCont", &TIde::dhCont, Tipo::DataHora), C("xJust", &TIde::xJust)}));

    using Ref = TNFrefCollectionItem;
    auto novaRef = [](NF& n) -> Ref& { return n.Ide.NFref.New(); };
    t.push_back(R({"BA02", "B13"}, novaRef, {Orig("refNFe", &Ref::refNFe)}));
    t.push_back(R({"BA03", "B14"}, novaRef, {
        Sub(&Ref::RefNF, C("cUF", &TRefNF::cUF)), Sub(&Ref::RefNF, Orig("AAMM", &TRefNF::AAMM)),
        Sub(&Ref::RefNF, Orig("CNPJ", &TRefNF::CNPJ)), Sub(&Ref::RefNF, C("Mod", &TRefNF::modelo)),
        Sub(&Ref::RefNF, C("serie", &TRefNF::serie)), Sub(&Ref::RefNF, C("nNF", &TRefNF::nNF))}));
    // The model of a producer's invoice is kept as the decimal text of the number read.
    Campo<TRefNFP> modeloNFP = Novo<TRefNFP, QString>("Mod", Sempre,
        [](TRefNFP& g, const QString& t, QStringView n) { g.modelo = QString::number(ConverterInteiro<int>(t, n)); });
    t.push_back(R({"BA10", "B20A"}, novaRef, {
        Sub(&Ref::RefNFP, C("cUF", &TRefNFP::cUF)), Sub(&Ref::RefNFP, Orig("AAMM", &TRefNFP::AAMM)),
        Sub(&Ref::RefNFP, C("IE", &TRefNFP::IE)), Sub(&Ref::RefNFP, modeloNFP),
        Sub(&Ref::RefNFP, C("serie", &TRefNFP::serie)), Sub(&Ref::RefNFP, C("nNF", &TRefNFP::nNF)),
        Orig("refCTe", &Ref::refCTe, Desde310)}));
    auto refNFP = [](NF& n) -> TRefNFP& { return Ultimo(n.Ide.NFref, "BA10").RefNFP; };
    t.push_back(R({"BA13", "B20D"}, refNFP, {Orig("CNPJ", &TRefNFP::CNPJCPF)}));
    t.push_back(R({"BA14", "B20E"}, refNFP, {Orig("CPF", &TRefNFP::CNPJCPF)}));
    t.push_back(R({"B20I"}, novaRef, {Orig("refCTe", &Ref::refCTe)}));
    t.push_back(R({"BA20", "B20J"}, novaRef, {
        Sub(&Ref::RefECF, C("mod", &TRefECF::modelo)), Sub(&Ref::RefECF, C("nECF", &TRefECF::nECF)),
        Sub(&Ref::RefECF, C("nCOO", &TRefECF::nCOO))}));

    // ---- parties
    t.push_back(R({"C"}, [](NF& n) -> TEmit& { return n.Emit; }, {
        C("XNome", &TEmit::xNome), C("XFant", &TEmit::xFant), C("IE", &TEmit::IE),
        C("IEST", &TEmit::IEST), C("IM", &TEmit::IM), C("CNAE", &TEmit::CNAE), C("CRT", &TEmit::CRT)}));
    t.push_back(R({"C02"}, [](NF& n) -> TEmit& { return n.Emit; }, {C("CNPJ", &TEmit::CNPJCPF)}));
    t.push_back(R({"C02A"}, [](NF& n) -> TEmit& { return n.Emit; }, {C("CPF", &TEmit::CNPJCPF)}));
    t.push_back(R({"C05"}, [](NF& n) -> TEnderecoNFe& { return n.Emit.EnderEmit; }, CamposEndereco()));

    t.push_back(R({"D"}, [](NF& n) -> TAvulsa& { return n.Avulsa; }, {
        C("CNPJ", &TAvulsa::CNPJ), C("XOrgao", &TAvulsa::xOrgao), C("Matr", &TAvulsa::matr),
        C("XAgente", &TAvulsa::xAgente), C("Fone", &TAvulsa::fone), C("UF", &TAvulsa::UF),
        C("NDAR", &TAvulsa::nDAR), D("DEmi", &TAvulsa::dEmi, Tipo::Data), C("VDAR", &TAvulsa::vDAR),
        C("RepEmi", &TAvulsa::repEmi), D("DPag", &TAvulsa::dPag, Tipo::Data)}));

    auto dest = [](NF& n) -> TDest& { return n.Dest; };
    t.push_back(R({"E"}, dest, {
        C("XNome", &TDest::xNome), C("indIEDest", &TDest::indIEDest), C("IE", &TDest::IE),
        C("ISUF", &TDest::ISUF), C("IM", &TDest::IM), C("EMAIL", &TDest::Email)}));
    t.push_back(R({"E02"}, dest, {C("CNPJ", &TDest::CNPJCPF)}));
    t.push_back(R({"E03"}, dest, {C("CPF", &TDest::CNPJCPF)}));
    t.push_back(R({"E03A"}, dest, {C("idEstrangeiro", &TDest::idEstrangeiro)}));
    t.push_back(R({"E05"}, [](NF& n) -> TEnderecoNFe& { return n.Dest.EnderDest; }, CamposEndereco()));

    auto retirada = [](NF& n) -> TLocalNFe& { return n.Retirada; };
    auto entrega = [](NF& n) -> TLocalNFe& { return n.Entrega; };
    t.push_back(R({"F"}, retirada, CamposLocal()));
    t.push_back(R({"F02"}, retirada, {C("CNPJ", &TLocalNFe::CNPJCPF)}));
    t.push_back(R({"F02A"}, retirada, {C("CPF", &TLocalNFe::CNPJCPF)}));
    t.push_back(R({"F02B"}, retirada, {C("XNome", &TLocalNFe::xNome)}));
    t.push_back(R({"G"}, entrega, CamposLocal()));
    t.push_back(R({"G02"}, entrega, {C("CNPJ", &TLocalNFe::CNPJCPF)}));
    t.push_back(R({"G02A"}, entrega, {C("CPF", &TLocalNFe::CNPJCPF)}));
    t.push_back(R({"G02B"}, entrega, {C("XNome", &TLocalNFe::xNome)}));

    auto novoAut = [](NF& n) -> TautXMLCollectionItem& { return n.autXML.New(); };
    t.push_back(R({"GA02"}, novoAut, {C("CNPJ", &TautXMLCollectionItem::CNPJCPF)}));
    t.push_back(R({"GA03"}, novoAut, {C("CPF", &TautXMLCollectionItem::CNPJCPF)}));

    // ---- items: product
    // The item number is the item's position, whatever the file says.
    t.push_back(R({"H"}, [](NF& n) -> TDetCollectionItem& {
        TDetCollectionItem& item = n.Det.New();
        item.Prod.nItem = n.Det.Count();
        return item;
    }, {C("InfAdProd", &TDetCollectionItem::infAdProd)}));

    t.push_back(R({"I"}, &Prod, {
        C("CProd", &TProd::cProd), C("CEAN", &TProd::cEAN), C("XProd", &TProd::xProd),
        C("NCM", &TProd::NCM), C("EXTIPI", &TProd::EXTIPI), Orig("CFOP", &TProd::CFOP),
        C("UCom", &TProd::uCom), C("QCom", &TProd::qCom), C("VUnCom", &TProd::vUnCom),
        C("VProd", &TProd::vProd), C("CEANTrib", &TProd::cEANTrib), C("UTrib", &TProd::uTrib),
        C("QTrib", &TProd::qTrib), C("VUnTrib", &TProd::vUnTrib), C("VFrete", &TProd::vFrete),
        C("VSeg", &TProd::vSeg), C("VDesc", &TProd::vDesc), C("VOutro", &TProd::vOutro),
        C("indTot", &TProd::IndTot), C("xPed", &TProd::xPed), C("nItemPed", &TProd::nItemPed),
        C("nFCI", &TProd::nFCI), C("indEscala", &TProd::indEscala), C("CNPJFab", &TProd::CNPJFab),
        C("cBenef", &TProd::cBenef)}));
    t.push_back(R({"I05A"}, [](NF& n) -> TNVECollectionItem& { return Prod(n).NVE.New(); },
                  {C("NVE", &TNVECollectionItem::NVE)}));
    t.push_back(R({"I05C"}, &Prod, {C("CEST", &TProd::CEST)}));

    using DI = TDICollectionItem;
    t.push_back(R({"I18"}, [](NF& n) -> DI& { return Prod(n).DI.New(); }, {
        C("NDI", &DI::nDi), D("DDI", &DI::dDi, Tipo::Data), C("XLocDesemb", &DI::xLocDesemb),
        C("UFDesemb", &DI::UFDesemb), D("DDesemb", &DI::dDesemb, Tipo::Data),
        C("tpViaTransp", &DI::tpViaTransp), C("vAFRMM", &DI::vAFRMM, Desde310),
        C("tpIntermedio", &DI::tpIntermedio, Desde310), C("CNPJ", &DI::CNPJ, Desde310),
        C("UFTerceiro", &DI::UFTerceiro, Desde310), C("CExportador", &DI::cExportador)}));
    using Adi = TAdiCollectionItem;
    t.push_back(R({"I25"}, [](NF& n) -> Adi& { return Ultimo(Prod(n).DI, "I18").adi.New(); }, {
        C("NAdicao", &Adi::nAdicao), C("NSeqAdic", &Adi::nSeqAdi), C("CFabricante", &Adi::cFabricante),
        C("VDescDI", &Adi::vDescDI), C("nDraw", &Adi::nDraw)}));
    using Exp = TdetExportCollectionItem;
    t.push_back(R({"I50"}, [](NF& n) -> Exp& { return Prod(n).detExport.New(); }, {C("nDraw", &Exp::nDraw)}));
    t.push_back(R({"I52"}, [](NF& n) -> Exp& { return Ultimo(Prod(n).detExport, "I50"); }, {
        C("nRE", &Exp::nRE), C("chNFe", &Exp::chNFe), C("qExport", &Exp::qExport)}));
    using Rastro = TrastroCollectionItem;
    t.push_back(R({"I80"}, [](NF& n) -> Rastro& { return Prod(n).rastro.New(); }, {
        C("nLote", &Rastro::nLote), C("qLote", &Rastro::qLote), D("dFab", &Rastro::dFab, Tipo::Data),
        D("dVal", &Rastro::dVal, Tipo::Data), C("cAgreg", &Rastro::cAgreg)}));

    using V = TveicProd;
    t.push_back(R({"JA", "J"}, [](NF& n) -> V& { return Prod(n).veicProd; }, {
        C("tpOp", &V::tpOP), C("chassi", &V::chassi), C("cCor", &V::cCor), C("xCor", &V::xCor),
        C("pot", &V::pot), C("Cilin", &V::Cilin), C("pesoL", &V::pesoL), C("pesoB", &V::pesoB),
        C("NSerie", &V::nSerie), C("TpComb", &V::tpComb), C("NMotor", &V::nMotor), C("CMT", &V::CMT),
        C("Dist", &V::dist), C("AnoMod", &V::anoMod), C("AnoFab", &V::anoFab), C("TpPint", &V::tpPint),
        C("TpVeic", &V::tpVeic), C("EspVeic", &V::espVeic), C("VIN", &V::VIN),
        C("CondVeic", &V::condVeic), C("CMod", &V::cMod), C("cCorDENATRAN", &V::cCorDENATRAN),
        C("lota", &V::lota), C("tpRest", &V::tpRest)}));

    using Med = TMedCollectionItem;
    t.push_back(R({"K"}, [](NF& n) -> Med& { return Prod(n).med.New(); }, {
        C("cProdANVISA", &Med::cProdANVISA, So400), C("xMotivoIsencao", &Med::xMotivoIsencao, So400),
        C("NLote", &Med::nLote, Antes400), C("QLote", &Med::qLote, Antes400),
        D("DFab", &Med::dFab, Tipo::Data, Antes400), D("DVal", &Med::dVal, Tipo::Data, Antes400),
        C("vPMC", &Med::vPMC)}));
    using Arma = TArmaCollectionItem;
    t.push_back(R({"L"}, [](NF& n) -> Arma& { return Prod(n).arma.New(); }, {
        C("TpArma", &Arma::tpArma), C("NSerie", &Arma::nSerie), C("NCano", &Arma::nCano),
        C("Descr", &Arma::descr)}));

    auto comb = [](NF& n) -> TComb& { return Prod(n).comb; };
    t.push_back(R({"LA", "L01"}, comb, {
        C("cProdANP", &TComb::cProdANP), C("descANP", &TComb::descANP, So400),
        C("pGLP", &TComb::pGLP, So400), C("pGNn", &TComb::pGNn, So400), C("pGNi", &TComb::pGNi, So400),
        C("vPart", &TComb::vPart, So400), C("pMixGN", &TComb::pMixGN, Antes400),
        Orig("CODIF", &TComb::CODIF), C("qTemp", &TComb::qTemp), C("UFCons", &TComb::UFcons)}));
    t.push_back(R({"LA07", "L105"}, [](NF& n) -> TCIDE& { return Prod(n).comb.CIDE; }, {
        C("QBCProd", &TCIDE::qBCProd), C("VAliqProd", &TCIDE::vAliqProd), C("VCIDE", &TCIDE::vCIDE)}));
    using Enc = Tencerrante;
    t.push_back(R({"LA11"}, [](NF& n) -> Enc& { return Prod(n).comb.encerrante; }, {
        C("nBico", &Enc::nBico), C("nBomba", &Enc::nBomba), C("nTanque", &Enc::nTanque),
        C("vEncIni", &Enc::vEncIni), C("vEncFin", &Enc::vEncFin)}));
    t.push_back(R({"LB"}, &Prod, {C("nRECOPI", &TProd::nRECOPI)}));
    t.push_back(R({"L109"}, [](NF& n) -> TICMSComb& { return Prod(n).comb.ICMS; }, {
        C("VBCICMS", &TICMSComb::vBCICMS), C("VICMS", &TICMSComb::vICMS),
        C("VBCICMSST", &TICMSComb::vBCICMSST), C("VICMSST", &TICMSComb::vICMSST)}));
    t.push_back(R({"L114"}, [](NF& n) -> TICMSInter& { return Prod(n).comb.ICMSInter; }, {
        C("VBCICMSSTDest", &TICMSInter::vBCICMSSTDest), C("VICMSSTDest", &TICMSInter::vICMSSTDest)}));
    t.push_back(R({"L117"}, [](NF& n) -> TICMSCons& { return Prod(n).comb.ICMSCons; }, {
        C("VBCICMSSTCons", &TICMSCons::vBCICMSSTCons), C("VICMSSTCons", &TICMSCons::vICMSSTCons),
        C("UFCons", &TICMSCons::UFcons)}));

    // ---- items: taxes
    auto imposto = [](NF& n) -> TImposto& { return Item(n).Imposto; };
    t.push_back(R({"M"}, imposto, {C("VTotTrib", &TImposto::vTotTrib)}));

    auto icms = [](NF& n) -> TICMS& { return Item(n).Imposto.ICMS; };
    t.push_back(R({"N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N10C", "N10D",
                   "N10E", "N10F", "N10G", "N10H"}, icms, CamposICMS()));
    // Partition of the tax between the states of origin and destination.
    t.push_back(R({"N10A"}, icms, CamposICMS(), [](TICMS& g) {
        if (g.CST == cst10) g.CST = cstPart10;
        else if (g.CST == cst90) g.CST = cstPart90;
    }));
    // Tax retained earlier, passed on to the state of destination.
    t.push_back(R({"N10B"}, icms, CamposICMS(), [](TICMS& g) {
        if (g.CST == cst41) g.CST = cstRep41;
        else if (g.CST == cst60) g.CST = cstRep60;
    }));

    using UFD = TICMSUFDest;
    t.push_back(R({"NA"}, [](NF& n) -> UFD& { return Item(n).Imposto.ICMSUFDest; }, {
        C("vBCUFDest", &UFD::vBCUFDest), C("vBCFCPUFDest", &UFD::vBCFCPUFDest, So400),
        C("pFCPUFDest", &UFD::pFCPUFDest, So400), C("pICMSUFDest", &UFD::pICMSUFDest),
        C("pICMSInter", &UFD::pICMSInter), C("pICMSInterPart", &UFD::pICMSInterPart),
        C("vFCPUFDest", &UFD::vFCPUFDest, So400), C("vICMSUFDest", &UFD::vICMSUFDest),
        C("vICMSUFRemet", &UFD::vICMSUFRemet)}));

    // IPI, PIS-ST: a record that continues the group leaves the tax value alone
    // in the versions whose layout does not carry it there, so that it keeps
    // the value of the record before it.
    auto ipi = [](NF& n) -> TIPI& { return Item(n).Imposto.IPI; };
    t.push_back(R({"O"}, ipi, {
        C("ClEnq", &TIPI::clEnq, Antes400), C("CNPJProd", &TIPI::CNPJProd), C("CSelo", &TIPI::cSelo),
        C("QSelo", &TIPI::qSelo), C("CEnq", &TIPI::cEnq)}));
    t.push_back(R({"O07"}, ipi, {C("CST", &TIPI::CST), C("VIPI", &TIPI::vIPI)}));
    t.push_back(R({"O08"}, ipi, {C("CST", &TIPI::CST)}));
    t.push_back(R({"O10"}, ipi, {C("VBC", &TIPI::vBC), C("PIPI", &TIPI::pIPI), C("VIPI", &TIPI::vIPI, Desde310)}));
    t.push_back(R({"O11"}, ipi, {C("QUnid", &TIPI::qUnid), C("VUnid", &TIPI::vUnid), C("VIPI", &TIPI::vIPI, Desde310)}));
    t.push_back(R({"P"}, [](NF& n) -> TII& { return Item(n).Imposto.II; }, {
        C("VBC", &TII::vBc), C("VDespAdu", &TII::vDespAdu), C("VII", &TII::vII), C("VIOF", &TII::vIOF)}));

    auto pis = [](NF& n) -> TPIS& { return Item(n).Imposto.PIS; };
    t.push_back(R({"Q02"}, pis, {C("CST", &TPIS::CST), C("VBC", &TPIS::vBC), C("PPIS", &TPIS::pPIS), C("VPIS", &TPIS::vPIS)}));
    t.push_back(R({"Q03"}, pis, {C("CST", &TPIS::CST), C("QBCProd", &TPIS::qBCProd),
                                 C("VAliqProd", &TPIS::vAliqProd), C("VPIS", &TPIS::vPIS)}));
    t.push_back(R({"Q04"}, pis, {C("CST", &TPIS::CST)}));
    t.push_back(R({"Q05"}, pis, {C("CST", &TPIS::CST), C("VPIS", &TPIS::vPIS)}));
    // vPIS of the other-rate PIS comes with record Q05 in every version.
    t.push_back(R({"Q07"}, pis, {C("VBC", &TPIS::vBC), C("PPIS", &TPIS::pPIS), C("VPIS", &TPIS::vPIS, Nunca)}));
    t.push_back(R({"Q10"}, pis, {C("QBCProd", &TPIS::qBCProd), C("VAliqProd", &TPIS::vAliqProd)}));
    auto pisst = [](NF& n) -> TPISST& { return Item(n).Imposto.PISST; };
    t.push_back(R({"R"}, pisst, {C("VPIS", &TPISST::vPIS)}));
    t.push_back(R({"R02"}, pisst, {C("VBC", &TPISST::vBc), C("PPIS", &TPISST::pPis), C("VPIS", &TPISST::vPIS, So400)}));
    t.push_back(R({"R04"}, pisst, {C("QBCProd", &TPISST::qBCProd), C("VAliqProd", &TPISST::vAliqProd),
                                   C("VPIS", &TPISST::vPIS, So400)}));

    auto cofins = [](NF& n) -> TCOFINS& { return Item(n).Imposto.COFINS; };
    t.push_back(R({"S02"}, cofins, {C("CST", &TCOFINS::CST), C("VBC", &TCOFINS::vBC),
                                    C("PCOFINS", &TCOFINS::pCOFINS), C("VCOFINS", &TCOFINS::vCOFINS)}));
    t.push_back(R({"S03"}, cofins, {C("CST", &TCOFINS::CST), C("QBCProd", &TCOFINS::qBCProd),
                                    C("VAliqProd", &TCOFINS::vAliqProd), C("VCOFINS", &TCOFINS::vCOFINS)}));
    t.push_back(R({"S04"}, cofins, {C("CST", &TCOFINS::CST)}));
    t.push_back(R({"S05"}, cofins, {C("CST", &TCOFINS::CST), C("VCOFINS", &TCOFINS::vCOFINS)}));
    t.push_back(R({"S07"}, cofins, {C("VBC", &TCOFINS::vBC), C("PCOFINS", &TCOFINS::pCOFINS)}));
    t.push_back(R({"S09"}, cofins, {C("QBCProd", &TCOFINS::qBCProd), C("VAliqProd", &TCOFINS::vAliqProd)}));
    auto cofinsst = [](NF& n) -> TCOFINSST& { return Item(n).Imposto.COFINSST; };
    t.push_back(R({"T"}, cofinsst, {C("VCOFINS", &TCOFINSST::vCOFINS)}));
    t.push_back(R({"T02"}, cofinsst, {C("VBC", &TCOFINSST::vBC), C("PCOFINS", &TCOFINSST::pCOFINS)}));
    t.push_back(R({"T04"}, cofinsst, {C("QBCProd", &TCOFINSST::qBCProd), C("VAliqProd", &TCOFINSST::vAliqProd)}));

    using Q = TISSQN;
    t.push_back(R({"U"}, [](NF& n) -> Q& { return Item(n).Imposto.ISSQN; }, {
        C("VBC", &Q::vBC), C("VAliq", &Q::vAliq), C("VISSQN", &Q::vISSQN), C("CMunFG", &Q::cMunFG),
        C("CListServ", &Q::cListServ), C("CSitTrib", &Q::cSitTrib), C("VDeducao", &Q::vDeducao),
        C("VOutro", &Q::vOutro), C("VDescIncond", &Q::vDescIncond), C("VDescCond", &Q::vDescCond),
        C("VISSRet", &Q::vISSRet), C("IndISS", &Q::indISS), C("CServico", &Q::cServico),
        C("CMun", &Q::cMun), C("CPais", &Q::cPais), C("NProcesso", &Q::nProcesso),
        C("IndIncentivo", &Q::indIncentivo)}));
    t.push_back(R({"UA"}, &Item, {C("PDevol", &TDetCollectionItem::pDevol),
                                  C("VIPIDevol", &TDetCollectionItem::vIPIDevol, So310)}));
    t.push_back(R({"UA3"}, &Item, {C("vIPIDevol", &TDetCollectionItem::vIPIDevol)}));

    // ---- totals
    auto icmsTot = [](NF& n) -> TICMSTot& { return n.Total.ICMSTot; };
    t.push_back(R({"W02"}, icmsTot, {
        C("vBC", &TICMSTot::vBC), C("vICMS", &TICMSTot::vICMS), C("vICMSDeson", &TICMSTot::vICMSDeson),
        C("vFCP", &TICMSTot::vFCP), C("vBCST", &TICMSTot::vBCST), C("vST", &TICMSTot::vST),
        C("vFCPST", &TICMSTot::vFCPST), C("vFCPSTRet", &TICMSTot::vFCPSTRet), C("vProd", &TICMSTot::vProd),
        C("vFrete", &TICMSTot::vFrete), C("vSeg", &TICMSTot::vSeg), C("vDesc", &TICMSTot::vDesc),
        C("vII", &TICMSTot::vII), C("vIPI", &TICMSTot::vIPI), C("vIPIDevol", &TICMSTot::vIPIDevol),
        C("vPIS", &TICMSTot::vPIS), C("vCOFINS", &TICMSTot::vCOFINS), C("vOutro", &TICMSTot::vOutro),
        C("vNF", &TICMSTot::vNF), C("vTotTrib", &TICMSTot::vTotTrib)}));
    t.push_back(R({"W04C"}, icmsTot, {C("vFCPUFDest", &TICMSTot::vFCPUFDest)}));
    t.push_back(R({"W04E"}, icmsTot, {C("vICMSUFDest", &TICMSTot::vICMSUFDest)}));
    t.push_back(R({"W04G"}, icmsTot, {C("vICMSUFRemet", &TICMSTot::vICMSUFRemet)}));
    using IT = TISSQNtot;
    t.push_back(R({"W17"}, [](NF& n) -> IT& { return n.Total.ISSQNtot; }, {
        C("VServ", &IT::vServ), C("VBC", &IT::vBC), C("VISS", &IT::vISS), C("VPIS", &IT::vPIS),
        C("VCOFINS", &IT::vCOFINS), D("dCompet", &IT::dCompet, Tipo::Data), C("vDeducao", &IT::vDeducao),
        C("vOutro", &IT::vOutro), C("vDescIncond", &IT::vDescIncond), C("vDescCond", &IT::vDescCond),
        C("vISSRet", &IT::vISSRet), C("cRegTrib", &IT::cRegTrib)}));
    using RT = TretTrib;
    t.push_back(R({"W23"}, [](NF& n) -> RT& { return n.Total.retTrib; }, {
        C("VRetPIS", &RT::vRetPIS), C("VRetCOFINS", &RT::vRetCOFINS), C("VRetCSLL", &RT::vRetCSLL),
        C("VBCIRRF", &RT::vBCIRRF), C("VIRRF", &RT::vIRRF), C("VBCRetPrev", &RT::vBCRetPrev),
        C("VRetPrev", &RT::vRetPrev)}));

    // ---- transport
    auto transp = [](NF& n) -> TTransp& { return n.Transp; };
    auto transporta = [](NF& n) -> TTransporta& { return n.Transp.Transporta; };
    t.push_back(R({"X"}, transp, {C("ModFrete", &TTransp::modFrete)}));
    t.push_back(R({"X03"}, transporta, {
        C("XNome", &TTransporta::xNome), C("IE", &TTransporta::IE), C("XEnder", &TTransporta::xEnder),
        C("XMun", &TTransporta::xMun), C("UF", &TTransporta::UF)}));
    t.push_back(R({"X04"}, transporta, {C("CNPJ", &TTransporta::CNPJCPF)}));
    t.push_back(R({"X05"}, transporta, {C("CPF", &TTransporta::CNPJCPF)}));
    using RTr = TretTransp;
    t.push_back(R({"X11"}, [](NF& n) -> RTr& { return n.Transp.retTransp; }, {
        C("VServ", &RTr::vServ), C("VBCRet", &RTr::vBCRet), C("PICMSRet", &RTr::pICMSRet),
        C("VICMSRet", &RTr::vICMSRet), Orig("CFOP", &RTr::CFOP), C("CMunFG", &RTr::cMunFG)}));
    const std::vector<Campo<TveicTransp>> veiculo = {
        C("Placa", &TveicTransp::placa), C("UF", &TveicTransp::UF), C("RNTC", &TveicTransp::RNTC)};
    t.push_back(R({"X18"}, [](NF& n) -> TveicTransp& { return n.Transp.veicTransp; }, veiculo));
    t.push_back(R({"X22"}, [](NF& n) -> TveicTransp& { return n.Transp.Reboque.New(); }, veiculo));
    t.push_back(R({"X25A"}, transp, {C("Vagao", &TTransp::vagao)}));
    t.push_back(R({"X25B"}, transp, {C("Balsa", &TTransp::balsa)}));
    using Vol = TVolCollectionItem;
    t.push_back(R({"X26"}, [](NF& n) -> Vol& { return n.Transp.Vol.New(); }, {
        C("QVol", &Vol::qVol), C("Esp", &Vol::esp), C("Marca", &Vol::marca), C("NVol", &Vol::nVol),
        C("PesoL", &Vol::pesoL), C("PesoB", &Vol::pesoB)}));
    t.push_back(R({"X33"}, [](NF& n) -> TLacresCollectionItem& {
        return Ultimo(n.Transp.Vol, "X26").Lacres.New();
    }, {C("NLacre", &TLacresCollectionItem::nLacre)}));

    // ---- billing and payment
    t.push_back(R({"Y02"}, [](NF& n) -> TFat& { return n.Cobr.Fat; }, {
        C("NFat", &TFat::nFat), C("VOrig", &TFat::vOrig), C("VDesc", &TFat::vDesc), C("VLiq", &TFat::vLiq)}));
    using Dup = TDupCollectionItem;
    t.push_back(R({"Y07"}, [](NF& n) -> Dup& { return n.Cobr.Dup.New(); }, {
        C("NDup", &Dup::nDup), D("DVenc", &Dup::dVenc, Tipo::Data), C("VDup", &Dup::vDup)}));
    using Pag = TpagCollectionItem;
    // Before 4.00 one YA record is one payment with its card; from 4.00 on YA only opens the group.
    t.push_back(R({"YA"}, [](NF& n) -> Pag& { return n.pag.New(); }, {
        C("TPag", &Pag::tPag), C("VPag", &Pag::vPag), C("Card", &Pag::tpIntegra), C("CNPJ", &Pag::CNPJ),
        C("TBand", &Pag::tBand), C("CAut", &Pag::cAut)}, {}, Antes400));
    t.push_back(R({"YA01"}, [](NF& n) -> Pag& { return n.pag.New(); }, {
        C("indPag", &Pag::indPag), C("tPag", &Pag::tPag), C("vPag", &Pag::vPag)}));
    t.push_back(R({"YA04"}, [](NF& n) -> Pag& {
        Pag& p = Ultimo(n.pag, "YA01");
        p.tpIntegra = TextToMember<TtpIntegra>(u"1");
        return p;
    }, {C("CNPJ", &Pag::CNPJ), C("tBand", &Pag::tBand), C("cAut", &Pag::cAut)}));
    t.push_back(R({"YA09"}, [](NF& n) -> TpagCollection& { return n.pag; },
                  {C("vTroco", &TpagCollection::vTroco)}));

    // ---- additional information
    t.push_back(R({"Z"}, [](NF& n) -> TInfAdic& { return n.InfAdic; }, {
        C("InfAdFisco", &TInfAdic::infAdFisco), C("InfCpl", &TInfAdic::infCpl)}));
    const std::vector<Campo<TobsItem>> obs = {C("XCampo", &TobsItem::xCampo), C("XTexto", &TobsItem::xTexto)};
    t.push_back(R({"Z04"}, [](NF& n) -> TobsItem& { return n.InfAdic.obsCont.New(); }, obs));
    t.push_back(R({"Z07"}, [](NF& n) -> TobsItem& { return n.InfAdic.obsFisco.New(); }, obs));
    using Proc = TprocRefCollectionItem;
    t.push_back(R({"Z10"}, [](NF& n) -> Proc& { return n.InfAdic.procRef.New(); }, {
        C("NProc", &Proc::nProc), C("IndProc", &Proc::indProc)}));
    t.push_back(R({"ZA"}, [](NF& n) -> TExporta& { return n.exporta; }, {
        C("UFSaidaPais", &TExporta::UFSaidaPais), C("XLocExporta", &TExporta::xLocExporta),
        C("XLocDespacho", &TExporta::xLocDespacho), C("UFEmbarq", &TExporta::UFembarq),
        C("XLocEmbarq", &TExporta::xLocEmbarq)}));
    t.push_back(R({"ZB"}, [](NF& n) -> TCompra& { return n.compra; }, {
        C("XNEmp", &TCompra::xNEmp), C("XPed", &TCompra::xPed), C("XCont", &TCompra::xCont)}));
    t.push_back(R({"ZC"}, [](NF& n) -> TCana& { return n.cana; }, {
        C("Safra", &TCana::safra), C("Ref", &TCana::ref), C("QTotMes", &TCana::qTotMes),
        C("QTotAnt", &TCana::qTotAnt), C("QTotGer", &TCana::qTotGer), C("VFor", &TCana::vFor),
        C("VTotDed", &TCana::vTotDed), C("VLiqFor", &TCana::vLiqFor)}));
    t.push_back(R({"ZC04"}, [](NF& n) -> TForDiaCollectionItem& { return n.cana.fordia.New(); }, {
        C("Dia", &TForDiaCollectionItem::dia), C("Qtde", &TForDiaCollectionItem::qtde)}));
    t.push_back(R({"ZC10"}, [](NF& n) -> TDeducCollectionItem& { return n.cana.deduc.New(); }, {
        C("XDed", &TDeducCollectionItem::xDed), C("VDed", &TDeducCollectionItem::vDed)}));
    auto respTec = [](NF& n) -> TinfRespTec& { return n.infRespTec; };
    t.push_back(R({"ZD01"}, respTec, {
        C("CNPJ", &TinfRespTec::CNPJ), C("xContato", &TinfRespTec::xContato),
        C("email", &TinfRespTec::email), C("fone", &TinfRespTec::fone)}));
    t.push_back(R({"ZD07"}, respTec, {C("idCSRT", &TinfRespTec::idCSRT), C("hashCSRT", &TinfRespTec::hashCSRT)}));
    return t;
}

namespace {

// The record table indexed by identifier; built once, shared read-only.
const QHash<QString, const LeitorRegistrosTXT::Registro*>& IndiceRegistros()
{
    static const std::vector<LeitorRegistrosTXT::Registro> tabela = LeitorRegistrosTXT::Tabela();
    static const QHash<QString, const LeitorRegistrosTXT::Registro*> indice = [] {
        QHash<QString, const LeitorRegistrosTXT::Registro*> h;
        for (const auto& r : tabela)
            for (const QString& id : r.ids) {
                Q_ASSERT(!h.contains(id));
                h.insert(id, &r);
            }
        return h;
    }();
    return indice;
}

QStringList DividirLinhas(const QString& texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c == u'\r' || c == u'\n') {
            linhas.append(texto.mid(inicio, i - inicio));
            if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
                ++i;
            inicio = i + 1;
        }
    }
    if (inicio < n)
        linhas.append(texto.mid(inicio));
    return linhas;
}

int NumeroDaVersao(const QString& versao)
{
    if (versao == QStringLiteral("1.10")) return 110;
    if (versao == QStringLiteral("2.00")) return 200;
    if (versao == QStringLiteral("3.10")) return 310;
    return 400;
}

} // namespace

TNFeRTXT::TNFeRTXT(TNFe& nfe) : FNFe(nfe) {}

TNFeRTXT::~TNFeRTXT() = default;

QString TNFeRTXT::DecodificarTexto(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.sliced(2));
    }
    // Without a mark: text written in UTF-8 (valid, with letters beyond ASCII)
    // reads as UTF-8; everything else in the Windows code page.
    const QString utf8 = leitor::DecodeUtf8Strict(bytes);
    if (!utf8.isEmpty() || bytes.isEmpty())
        return utf8;
    return DecodeCp1252(bytes);
}

bool TNFeRTXT::CarregarArquivo(const QString& CaminhoArquivo)
{
    FConteudoArquivo.clear();
    QFileInfo info(CaminhoArquivo);
    if (CaminhoArquivo.isEmpty() || !info.exists())
        return false;
    QFile f(CaminhoArquivo);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw VerixaError(QStringLiteral("Não foi possível abrir o arquivo ") + CaminhoArquivo);
    CarregarConteudo(f.readAll());
    return true;
}

void TNFeRTXT::CarregarConteudo(QByteArrayView bytes)
{
    FConteudoArquivo = DividirLinhas(DecodificarTexto(bytes));
}

bool TNFeRTXT::EhArquivoTXT(QString& versao) const
{
    if (FConteudoArquivo.isEmpty())
        return false;
    const QString& cabecalho = FConteudoArquivo[0];
    if (!cabecalho.startsWith(QStringLiteral("NOTAFISCAL")) &&
        !cabecalho.startsWith(QStringLiteral("NOTA FISCAL")) &&
        !cabecalho.contains(QStringLiteral("NOTAFISCAL|")))
        return false;
    if (FConteudoArquivo.size() < 2)
        throw VerixaError(QStringLiteral("Arquivo TXT de NF-e inválido: falta o registro A na linha 2."));
    versao = FConteudoArquivo[1].mid(2, 4);
    return QStringLiteral("|1.10|2.00|3.10|4.00|").contains(u'|' + versao + u'|');
}

bool TNFeRTXT::LerTxt()
{
    QString versao;
    if (!EhArquivoTXT(versao))
        return false;

    FLayout = TLayoutTXT::DaVersao(versao);
    FVersao = NumeroDaVersao(versao);
    FLayoutArquivoTXT.clear();
    for (const QString& linha : FLayout->Linhas())
        FLayoutArquivoTXT.append(kMarcador + linha.mid(linha.indexOf(u'>') + 1).trimmed());

    // The identifier runs to the end of record A; a closing "|" is not part of it.
    QString id = FConteudoArquivo[1].mid(7);
    if (id.endsWith(u'|'))
        id.chop(1);
    FNFe.infNFe.ID = id;

    for (QString& linha : FConteudoArquivo)
        linha = kMarcador + linha + u'|';

    FNFe.infNFe.Versao = versao.toDouble();

    for (qsizetype i = 1; i < FConteudoArquivo.size(); ++i)
        LerRegistro(FConteudoArquivo[i]);
    return true;
}

void TNFeRTXT::LerRegistro(const QString& Registro)
{
    FRegistro = Registro;
    FID = Registro.mid(1, Registro.indexOf(u'|') - 1).toUpper();
    if (FID.isEmpty())
        return;
    const auto& indice = IndiceRegistros();
    const auto it = indice.constFind(FID);
    if (it == indice.cend() || !(*it)->faixa.Contem(FVersao))
        return;
    FRegistroLayout = FLayout->Registro(FID);
    FCampos = Registro.split(u'|');
    LeitorRegistrosTXT::Atual() = FID;
    (*it)->ler(*this, FNFe);
}

int TNFeRTXT::LocalizarPosicaoTAG(QStringView TAG) const
{
    return FRegistroLayout ? FRegistroLayout->Posicao(TAG) : 0;
}

QString TNFeRTXT::RetornarConteudoTag(QStringView TAG) const
{
    const int n = LocalizarPosicaoTAG(TAG);
    // Position 0 gives the marker and the identifier, which reads as empty.
    return n < FCampos.size() ? FCampos[n] : QString();
}

QString TNFeRTXT::TextoCampo(QStringView TAG) const
{
    QString t = RetornarConteudoTag(TAG);
    qsizetype i = 0;
    while (i < t.size() && t[i] <= u' ')
        ++i;
    t.remove(0, i);
    if (t.startsWith(kMarcador))
        t.clear();
    return t;
}
