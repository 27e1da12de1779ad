#include "nfe/nfertxt.h"

#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/layouttxt.h"
#include "nfe/leitor.h"
#include "nfe/nfe.h"
#include "nfe/nfeschema.h"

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

} // namespace

// ---- the records and where their fields go ----------------------------------------
//
// Every record identifier has one entry: the group it fills (found, appended or
// taken as the last entry of a list) and that group's schema table. The
// record reads the rows of the table (and of its owned groups) that name the
// record, each from the field of that layout name; a field the version's
// record lacks reads as empty, and a row's version range keeps it from being
// read at all in the other versions.

struct LeitorRegistrosTXT {
    using Range = schema::Range;

    // A field of a record: the row, its source, the way from the record's
    // group to the row's group.
    struct RecordField {
        std::vector<void* (*)(void*)> path;
        const schema::Field* row;
        const schema::TxtSource* source;
        QString tag;   // layout name in upper case
        QString name;  // layout name as written, for error texts
    };

    struct Registro {
        QStringList ids;
        Range range;
        std::function<void*(TNFe&)> alvo;
        std::vector<RecordField> fields;
        std::function<void(void*)> depois;
    };

    static void Collect(std::span<const schema::Field> rows, std::string_view id,
                        std::vector<void* (*)(void*)>& path, std::vector<RecordField>& out)
    {
        for (const schema::Field& f : rows) {
            if (f.kind == schema::Kind::Group) {
                path.push_back(f.member);
                Collect(f.rows, id, path, out);
                path.pop_back();
                continue;
            }
            for (const schema::TxtSource& t : f.txt) {
                if (t.records.empty() || !t.InRecord(id)) continue;
                const QString name = QString::fromLatin1(t.field.data(), qsizetype(t.field.size()));
                out.push_back({path, &f, &t, name.toUpper(), name});
            }
        }
    }

    // The record's rows converted from the fields' texts into the group.
    static void Store(const RecordField& f, void* g, const QString& t)
    {
        using schema::ReadAs;
        for (auto step : f.path) g = step(g);
        void* m = f.row->member(g);
        const QStringView n = f.name;
        switch (f.row->ReadAsFor(f.source->readAs)) {
        case ReadAs::Text: *static_cast<QString*>(m) = ConverterTexto(t); break;
        case ReadAs::RawText: *static_cast<QString*>(m) = t; break;
        case ReadAs::Int: *static_cast<int*>(m) = ConverterInteiro<int>(t, n); break;
        case ReadAs::Decimal: *static_cast<Decimal*>(m) = ConverterDecimal(t, n); break;
        case ReadAs::Double: *static_cast<double*>(m) = ConverterDouble(t, n); break;
        case ReadAs::Date: *static_cast<TDateTime*>(m) = ConverterData(t, n); break;
        case ReadAs::DateTime: *static_cast<TDateTime*>(m) = ConverterDataHora(t, n); break;
        case ReadAs::Time: *static_cast<TDateTime*>(m) = ConverterHora(t, n); break;
        case ReadAs::Code: f.row->code->fromText(m, ConverterTexto(t)); break;
        case ReadAs::IntAsText:
            *static_cast<QString*>(m) = QString::number(ConverterInteiro<int>(t, n));
            break;
        default: Q_ASSERT(!"a TXT source of an XML-only kind"); break;
        }
    }

    template <class Alvo, class G = std::remove_reference_t<std::invoke_result_t<Alvo&, TNFe&>>>
    static Registro R(std::initializer_list<const char*> ids, Alvo alvo, std::span<const schema::Field> tabela,
                      std::type_identity_t<std::function<void(G&)>> depois = {}, Range range = schema::Always)
    {
        Registro r;
        for (const char* id : ids)
            r.ids << QString::fromLatin1(id).toUpper();
        r.range = range;
        r.alvo = [alvo](TNFe& n) -> void* { return &alvo(n); };
        std::vector<void* (*)(void*)> path;
        const QByteArray primeiro = r.ids.first().toLatin1();
        Collect(tabela, std::string_view(primeiro.constData(), std::size_t(primeiro.size())), path, r.fields);
        if (depois)
            r.depois = [depois](void* g) { depois(*static_cast<G*>(g)); };
        return r;
    }

    static void Ler(const Registro& r, TNFeRTXT& leitor, TNFe& nfe)
    {
        void* g = r.alvo(nfe);
        for (const RecordField& f : r.fields)
            if (f.source->range.Contains(leitor.FVersao))
                Store(f, g, leitor.TextoCampo(f.tag));
        if (r.depois)
            r.depois(g);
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

    static std::vector<Registro> Tabela();
};

std::vector<LeitorRegistrosTXT::Registro> LeitorRegistrosTXT::Tabela()
{
    using NF = TNFe;
    using namespace schema;
    std::vector<Registro> t;

    // ---- identification and references
    t.push_back(R({"B"}, [](NF& n) -> TIde& { return n.Ide; }, kIde));
    auto novaRef = [](NF& n) -> TNFrefCollectionItem& { return n.Ide.NFref.New(); };
    auto refNFP = [](NF& n) -> TRefNFP& { return Ultimo(n.Ide.NFref, "BA10").RefNFP; };
    t.push_back(R({"BA02", "B13"}, novaRef, kNFref));
    t.push_back(R({"BA03", "B14"}, novaRef, kNFref));
    t.push_back(R({"BA10", "B20A"}, novaRef, kNFref));
    t.push_back(R({"BA13", "B20D"}, refNFP, kRefNFP));
    t.push_back(R({"BA14", "B20E"}, refNFP, kRefNFP));
    t.push_back(R({"B20I"}, novaRef, kNFref));
    t.push_back(R({"BA20", "B20J"}, novaRef, kNFref));

    // ---- parties
    auto emitente = [](NF& n) -> TEmit& { return n.Emit; };
    for (const char* id : {"C", "C02", "C02A"}) t.push_back(R({id}, emitente, kEmit));
    t.push_back(R({"C05"}, [](NF& n) -> TEnderecoNFe& { return n.Emit.EnderEmit; }, kEndereco));
    t.push_back(R({"D"}, [](NF& n) -> TAvulsa& { return n.Avulsa; }, kAvulsa));
    auto dest = [](NF& n) -> TDest& { return n.Dest; };
    for (const char* id : {"E", "E02", "E03", "E03A"}) t.push_back(R({id}, dest, kDest));
    t.push_back(R({"E05"}, [](NF& n) -> TEnderecoNFe& { return n.Dest.EnderDest; }, kEndereco));
    auto retirada = [](NF& n) -> TLocalNFe& { return n.Retirada; };
    auto entrega = [](NF& n) -> TLocalNFe& { return n.Entrega; };
    for (const char* id : {"F", "F02", "F02A", "F02B"}) t.push_back(R({id}, retirada, kLocal));
    for (const char* id : {"G", "G02", "G02A", "G02B"}) t.push_back(R({id}, entrega, kLocal));
    auto novoAut = [](NF& n) -> TautXMLCollectionItem& { return n.autXML.New(); };
    t.push_back(R({"GA02"}, novoAut, kAutXML));
    t.push_back(R({"GA03"}, novoAut, kAutXML));

    // ---- items: product
    // The item number is the item's position, whatever the file says.
    t.push_back(R({"H"}, [](NF& n) -> TDetCollectionItem& {
        TDetCollectionItem& item = n.Det.New();
        item.Prod.nItem = n.Det.Count();
        return item;
    }, kDet));
    for (const char* id : {"I", "I05C", "LB"}) t.push_back(R({id}, &Prod, kProd));
    t.push_back(R({"I05A"}, [](NF& n) -> TNVECollectionItem& { return Prod(n).NVE.New(); }, kNVE));
    t.push_back(R({"I18"}, [](NF& n) -> TDICollectionItem& { return Prod(n).DI.New(); }, kDI));
    t.push_back(R({"I25"}, [](NF& n) -> TAdiCollectionItem& { return Ultimo(Prod(n).DI, "I18").adi.New(); }, kAdi));
    t.push_back(R({"I50"}, [](NF& n) -> TdetExportCollectionItem& { return Prod(n).detExport.New(); }, kDetExport));
    t.push_back(R({"I52"}, [](NF& n) -> TdetExportCollectionItem& { return Ultimo(Prod(n).detExport, "I50"); },
                  kDetExport));
    t.push_back(R({"I80"}, [](NF& n) -> TrastroCollectionItem& { return Prod(n).rastro.New(); }, kRastro));
    t.push_back(R({"JA", "J"}, [](NF& n) -> TveicProd& { return Prod(n).veicProd; }, kVeicProd));
    t.push_back(R({"K"}, [](NF& n) -> TMedCollectionItem& { return Prod(n).med.New(); }, kMed));
    t.push_back(R({"L"}, [](NF& n) -> TArmaCollectionItem& { return Prod(n).arma.New(); }, kArma));
    t.push_back(R({"LA", "L01"}, [](NF& n) -> TComb& { return Prod(n).comb; }, kComb));
    t.push_back(R({"LA07", "L105"}, [](NF& n) -> TCIDE& { return Prod(n).comb.CIDE; }, kCIDE));
    t.push_back(R({"LA11"}, [](NF& n) -> Tencerrante& { return Prod(n).comb.encerrante; }, kEncerrante));
    t.push_back(R({"L109"}, [](NF& n) -> TICMSComb& { return Prod(n).comb.ICMS; }, kICMSComb));
    t.push_back(R({"L114"}, [](NF& n) -> TICMSInter& { return Prod(n).comb.ICMSInter; }, kICMSInter));
    t.push_back(R({"L117"}, [](NF& n) -> TICMSCons& { return Prod(n).comb.ICMSCons; }, kICMSCons));

    // ---- items: taxes
    t.push_back(R({"M"}, [](NF& n) -> TImposto& { return Item(n).Imposto; }, kImposto));
    auto icms = [](NF& n) -> TICMS& { return Item(n).Imposto.ICMS; };
    t.push_back(R({"N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N10C", "N10D",
                   "N10E", "N10F", "N10G", "N10H"}, icms, kICMS));
    // Partition of the tax between the states of origin and destination.
    t.push_back(R({"N10A"}, icms, kICMS, [](TICMS& g) {
        if (g.CST == cst10) g.CST = cstPart10;
        else if (g.CST == cst90) g.CST = cstPart90;
    }));
    // Tax retained earlier, passed on to the state of destination.
    t.push_back(R({"N10B"}, icms, kICMS, [](TICMS& g) {
        if (g.CST == cst41) g.CST = cstRep41;
        else if (g.CST == cst60) g.CST = cstRep60;
    }));
    t.push_back(R({"NA"}, [](NF& n) -> TICMSUFDest& { return Item(n).Imposto.ICMSUFDest; }, kICMSUFDest));
    auto ipi = [](NF& n) -> TIPI& { return Item(n).Imposto.IPI; };
    for (const char* id : {"O", "O07", "O08", "O10", "O11"}) t.push_back(R({id}, ipi, kIPI));
    t.push_back(R({"P"}, [](NF& n) -> TII& { return Item(n).Imposto.II; }, kII));
    auto pis = [](NF& n) -> TPIS& { return Item(n).Imposto.PIS; };
    for (const char* id : {"Q02", "Q03", "Q04", "Q05", "Q07", "Q10"}) t.push_back(R({id}, pis, kPIS));
    auto pisst = [](NF& n) -> TPISST& { return Item(n).Imposto.PISST; };
    for (const char* id : {"R", "R02", "R04"}) t.push_back(R({id}, pisst, kPISST));
    auto cofins = [](NF& n) -> TCOFINS& { return Item(n).Imposto.COFINS; };
    for (const char* id : {"S02", "S03", "S04", "S05", "S07", "S09"}) t.push_back(R({id}, cofins, kCOFINS));
    auto cofinsst = [](NF& n) -> TCOFINSST& { return Item(n).Imposto.COFINSST; };
    for (const char* id : {"T", "T02", "T04"}) t.push_back(R({id}, cofinsst, kCOFINSST));
    t.push_back(R({"U"}, [](NF& n) -> TISSQN& { return Item(n).Imposto.ISSQN; }, kISSQN));
    for (const char* id : {"UA", "UA3"}) t.push_back(R({id}, &Item, kDet));

    // ---- totals
    auto icmsTot = [](NF& n) -> TICMSTot& { return n.Total.ICMSTot; };
    for (const char* id : {"W02", "W04C", "W04E", "W04G"}) t.push_back(R({id}, icmsTot, kICMSTot));
    t.push_back(R({"W17"}, [](NF& n) -> TISSQNtot& { return n.Total.ISSQNtot; }, kISSQNtot));
    t.push_back(R({"W23"}, [](NF& n) -> TretTrib& { return n.Total.retTrib; }, kRetTrib));

    // ---- transport
    auto transp = [](NF& n) -> TTransp& { return n.Transp; };
    auto transporta = [](NF& n) -> TTransporta& { return n.Transp.Transporta; };
    for (const char* id : {"X", "X25A", "X25B"}) t.push_back(R({id}, transp, kTransp));
    for (const char* id : {"X03", "X04", "X05"}) t.push_back(R({id}, transporta, kTransporta));
    t.push_back(R({"X11"}, [](NF& n) -> TretTransp& { return n.Transp.retTransp; }, kRetTransp));
    t.push_back(R({"X18"}, [](NF& n) -> TveicTransp& { return n.Transp.veicTransp; }, kVeicTransp));
    t.push_back(R({"X22"}, [](NF& n) -> TveicTransp& { return n.Transp.Reboque.New(); }, kVeicTransp));
    t.push_back(R({"X26"}, [](NF& n) -> TVolCollectionItem& { return n.Transp.Vol.New(); }, kVol));
    t.push_back(R({"X33"}, [](NF& n) -> TLacresCollectionItem& {
        return Ultimo(n.Transp.Vol, "X26").Lacres.New();
    }, kLacres));

    // ---- billing and payment
    t.push_back(R({"Y02"}, [](NF& n) -> TFat& { return n.Cobr.Fat; }, kFat));
    t.push_back(R({"Y07"}, [](NF& n) -> TDupCollectionItem& { return n.Cobr.Dup.New(); }, kDup));
    auto novoPag = [](NF& n) -> TpagCollectionItem& { return n.pag.New(); };
    // Before 4.00 one YA record is one payment with its card; from 4.00 on YA only opens the group.
    t.push_back(R({"YA"}, novoPag, kPag, {}, Before400));
    t.push_back(R({"YA01"}, novoPag, kPag));
    t.push_back(R({"YA04"}, [](NF& n) -> TpagCollectionItem& {
        TpagCollectionItem& p = Ultimo(n.pag, "YA01");
        p.tpIntegra = TextToMember<TtpIntegra>(u"1");
        return p;
    }, kPag));
    t.push_back(R({"YA09"}, [](NF& n) -> TpagCollection& { return n.pag; }, kTroco));

    // ---- additional information
    t.push_back(R({"Z"}, [](NF& n) -> TInfAdic& { return n.InfAdic; }, kInfAdic));
    t.push_back(R({"Z04"}, [](NF& n) -> TobsItem& { return n.InfAdic.obsCont.New(); }, kObs));
    t.push_back(R({"Z07"}, [](NF& n) -> TobsItem& { return n.InfAdic.obsFisco.New(); }, kObs));
    t.push_back(R({"Z10"}, [](NF& n) -> TprocRefCollectionItem& { return n.InfAdic.procRef.New(); }, kProcRef));
    t.push_back(R({"ZA"}, [](NF& n) -> TExporta& { return n.exporta; }, kExporta));
    t.push_back(R({"ZB"}, [](NF& n) -> TCompra& { return n.compra; }, kCompra));
    t.push_back(R({"ZC"}, [](NF& n) -> TCana& { return n.cana; }, kCana));
    t.push_back(R({"ZC04"}, [](NF& n) -> TForDiaCollectionItem& { return n.cana.fordia.New(); }, kForDia));
    t.push_back(R({"ZC10"}, [](NF& n) -> TDeducCollectionItem& { return n.cana.deduc.New(); }, kDeduc));
    auto respTec = [](NF& n) -> TinfRespTec& { return n.infRespTec; };
    for (const char* id : {"ZD01", "ZD07"}) t.push_back(R({id}, respTec, kInfRespTec));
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
    if (it == indice.cend() || !(*it)->range.Contains(FVersao))
        return;
    FRegistroLayout = FLayout->Registro(FID);
    FCampos = Registro.split(u'|');
    LeitorRegistrosTXT::Atual() = FID;
    LeitorRegistrosTXT::Ler(**it, *this, FNFe);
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
