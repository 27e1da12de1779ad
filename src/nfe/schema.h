#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"
#include "nfe/collection.h"
#include "nfe/conversao.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

// The machinery of the field schema (nfeschema.h): one row per field of a
// group of the invoice document, naming its model name, where the XML reader
// and the TXT reader find it, how its text converts and the member it fills.
// The readers and the JSON dump iterate the rows; a group's irregular reading
// stays hand-written beside the reader's call for that group.

namespace schema {

// Layout versions, times 100 (110, 200, 300, 310, 400), in which a source is
// read: desde <= v < ate.
struct Faixa {
    int desde = 0;
    int ate = 1000;
    constexpr bool Contem(int v) const { return v >= desde && v < ate; }
    // The XML reader's version is the stored number (2.0 when none).
    constexpr bool ContemXml(double v) const { return v >= desde / 100.0 && v < ate / 100.0; }
};
inline constexpr Faixa Sempre{};
inline constexpr Faixa So110{0, 200};
inline constexpr Faixa Antes300{0, 300};
inline constexpr Faixa Desde300{300, 1000};
inline constexpr Faixa Antes310{0, 310};
inline constexpr Faixa Desde310{310, 1000};
inline constexpr Faixa So310{310, 400};
inline constexpr Faixa Antes400{0, 400};
inline constexpr Faixa Desde400{400, 1000};

// What the member holds; decides how the dump writes it.
enum class Valor : std::uint8_t { Texto, Inteiro, Decimal, Double, Data, Codigo, Grupo, Lista };

// How a source's text becomes the member's value. Padrao: the row's kind,
// which by default follows the member (text, integer, decimal, double, code).
enum class Tipo : std::uint8_t {
    Padrao,
    Texto,            // field-text decoded (XML) / decoded and trimmed (TXT)
    TextoOrig,        // as found
    Inteiro,          // the digits only
    InteiroEstrito,   // XML: the whole decoded text as a signed number, else an error
    Decimal,
    Double,
    Data,             // YYYY-MM-DD
    DataHora,         // YYYY-MM-DDThh:mm:ss
    Hora,             // hh:mm:ss
    Codigo,           // the code table of the member's enumeration
    CodigoInteiro,    // XML: code of the text of the integer read
    CodigoDecimal,    // XML: code of the text of the decimal read
    NumeroTexto,      // text member: the decimal text of the integer read
    CnpjCpf,          // XML: tag CNPJ, else tag CPF (the row's tag is not used)
    Atributo,         // XML: the attribute of that name in the group's opening tag
    AtributoInteiro,  // XML: the digits of that attribute
};

// Where the XML reader finds a field: its tag inside the group (or inside the
// sub-element `dentro` that the reader extracts for it), in which versions.
struct Xml {
    std::string_view tag;
    Faixa faixa = Sempre;
    std::string_view dentro = {};
    Tipo tipo = Tipo::Padrao;
};

// Where the TXT reader finds a field: the records (identifiers in upper case,
// separated by blanks), the field name as the layout writes it, the versions.
struct Txt {
    std::string_view registros;
    std::string_view campo;
    Faixa faixa = Sempre;
    Tipo tipo = Tipo::Padrao;

    bool NoRegistro(std::string_view id) const
    {
        std::string_view r = registros;
        while (!r.empty()) {
            const std::size_t b = r.find(' ');
            if (r.substr(0, b) == id) return true;
            if (b == std::string_view::npos) break;
            r.remove_prefix(b + 1);
        }
        return false;
    }
};

// The conversions of one code enumeration, on an untyped member.
struct CodigoOps {
    void (*deBytes)(void* membro, QByteArrayView texto);  // unknown text: first member
    void (*deTexto)(void* membro, QStringView texto);
    QString (*texto)(const void* membro);
};

// An owned list of groups, untyped.
struct ListaOps {
    int (*tamanho)(const void* lista);
    const void* (*item)(const void* lista, int i);
};

struct Campo {
    // Model name (the dump's key); nullptr for a further source of the member
    // of the row before, which the dump does not repeat.
    const char* nome;
    Valor valor;
    Tipo tipo;
    void* (*membro)(void* grupo);
    const CodigoOps* codigo = nullptr;
    std::span<const Campo> sub = {};  // a group's or a list item's rows
    const ListaOps* lista = nullptr;
    Xml xml = {};
    std::array<Txt, 3> txt = {};

    const void* Em(const void* grupo) const { return membro(const_cast<void*>(grupo)); }
    Tipo TipoDe(Tipo fonte) const { return fonte == Tipo::Padrao ? tipo : fonte; }
};

// ---- building rows ------------------------------------------------------------------

bool MesmoCodigo(QByteArrayView v, std::string_view code);

// A code from its text (letter case ignored); an unknown text gives the first
// member of the table.
template <typename E>
E CodigoDe(QByteArrayView text)
{
    const auto& table = CodesFor(E{});
    for (const auto& pair : table)
        if (MesmoCodigo(text, pair.text)) return pair.member;
    return table[0].member;
}

template <typename E>
inline constexpr CodigoOps kCodigo{
    [](void* m, QByteArrayView t) { *static_cast<E*>(m) = CodigoDe<E>(t); },
    [](void* m, QStringView t) { *static_cast<E*>(m) = TextToMember<E>(t); },
    [](const void* m) { return MemberToText(*static_cast<const E*>(m)); },
};

template <typename L>
inline constexpr ListaOps kLista{
    [](const void* l) { return static_cast<const L*>(l)->Count(); },
    [](const void* l, int i) -> const void* { return &(*static_cast<const L*>(l))[i]; },
};

template <auto M>
struct MembroDe;
template <class G, class T, T G::*M>
struct MembroDe<M> {
    using Grupo = G;
    using Tipo = T;
};

template <auto M>
void* Acesso(void* g)
{
    return &(static_cast<typename MembroDe<M>::Grupo*>(g)->*M);
}

template <class T>
constexpr Valor ValorDe()
{
    if constexpr (std::is_same_v<T, QString>) return Valor::Texto;
    else if constexpr (std::is_same_v<T, int>) return Valor::Inteiro;
    else if constexpr (std::is_same_v<T, Decimal>) return Valor::Decimal;
    else if constexpr (std::is_same_v<T, double>) return Valor::Double;
    else if constexpr (std::is_same_v<T, TDateTime>) return Valor::Data;
    else {
        static_assert(std::is_enum_v<T>, "member kind without a conversion");
        return Valor::Codigo;
    }
}

constexpr Tipo TipoPadrao(Valor v)
{
    switch (v) {
    case Valor::Texto: return Tipo::Texto;
    case Valor::Inteiro: return Tipo::Inteiro;
    case Valor::Decimal: return Tipo::Decimal;
    case Valor::Double: return Tipo::Double;
    case Valor::Codigo: return Tipo::Codigo;
    default: return Tipo::Padrao;
    }
}

template <class T>
constexpr const CodigoOps* CodigoOpsDe()
{
    if constexpr (std::is_enum_v<T>) return &kCodigo<T>;
    else return nullptr;
}

// A field: model name, XML source, TXT sources. K gives the kind when the
// member's type does not (dates: Data, DataHora or Hora).
template <auto M, Tipo K = Tipo::Padrao>
constexpr Campo F(const char* nome, Xml x = {}, Txt t1 = {}, Txt t2 = {}, Txt t3 = {})
{
    using T = typename MembroDe<M>::Tipo;
    constexpr Valor v = ValorDe<T>();
    static_assert(v != Valor::Data || K == Tipo::Data || K == Tipo::DataHora || K == Tipo::Hora,
                  "a date member names its kind");
    return Campo{nome, v, K == Tipo::Padrao ? TipoPadrao(v) : K, &Acesso<M>, CodigoOpsDe<T>(),
                 {}, nullptr, x, {t1, t2, t3}};
}

// A further source of the member of the row before (another tag or kind in
// other versions); not repeated in the dump.
template <auto M, Tipo K = Tipo::Padrao>
constexpr Campo Outra(Xml x, Txt t1 = {}, Txt t2 = {}, Txt t3 = {})
{
    return F<M, K>(nullptr, x, t1, t2, t3);
}

// An owned group and the rows of its type.
template <auto M>
constexpr Campo G(const char* nome, std::span<const Campo> campos)
{
    return Campo{nome, Valor::Grupo, Tipo::Padrao, &Acesso<M>, nullptr, campos};
}

// An owned list of groups and the rows of its items' type.
template <auto M>
constexpr Campo L(const char* nome, std::span<const Campo> campos)
{
    using Lst = typename MembroDe<M>::Tipo;
    return Campo{nome, Valor::Lista, Tipo::Padrao, &Acesso<M>, nullptr, campos, &kLista<Lst>};
}

}  // namespace schema
