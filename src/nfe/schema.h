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
// read: since <= v < until.
struct Range {
    int since = 0;
    int until = 1000;
    constexpr bool Contains(int v) const { return v >= since && v < until; }
    // The XML reader's version is the stored number (2.0 when none).
    constexpr bool ContainsXml(double v) const { return v >= since / 100.0 && v < until / 100.0; }
};
inline constexpr Range Always{};
inline constexpr Range Only110{0, 200};
inline constexpr Range Before300{0, 300};
inline constexpr Range Since300{300, 1000};
inline constexpr Range Before310{0, 310};
inline constexpr Range Since310{310, 1000};
inline constexpr Range Only310{310, 400};
inline constexpr Range Before400{0, 400};
inline constexpr Range Since400{400, 1000};

// What the member holds; decides how the dump writes it.
enum class Kind : std::uint8_t { Text, Int, Decimal, Double, Date, Code, Group, List };

// How a source's text becomes the member's value. Default: the row's way,
// which by default follows the member (text, integer, decimal, double, code).
enum class ReadAs : std::uint8_t {
    Default,
    Text,           // field-text decoded (XML) / decoded and trimmed (TXT)
    RawText,        // as found
    Int,            // the digits only
    StrictInt,      // XML: the whole decoded text as a signed number, else an error
    Decimal,
    Double,
    Date,           // YYYY-MM-DD
    DateTime,       // YYYY-MM-DDThh:mm:ss
    Time,           // hh:mm:ss
    Code,           // the code table of the member's enumeration
    CodeOfInt,      // XML: code of the text of the integer read
    CodeOfDecimal,  // XML: code of the text of the decimal read
    IntAsText,      // text member: the decimal text of the integer read
    CnpjCpf,        // XML: tag CNPJ, else tag CPF (the row's tag is not used)
    Attribute,      // XML: the attribute of that name in the group's opening tag
    IntAttribute,   // XML: the digits of that attribute
};

// Where the XML reader finds a field: its tag inside the group (or inside the
// sub-element `inside` that the reader extracts for it), in which versions.
struct XmlSource {
    std::string_view tag;
    Range range = Always;
    std::string_view inside = {};
    ReadAs readAs = ReadAs::Default;
};

// Where the TXT reader finds a field: the records (identifiers in upper case,
// separated by blanks), the field name as the layout writes it, the versions.
struct TxtSource {
    std::string_view records;
    std::string_view field;
    Range range = Always;
    ReadAs readAs = ReadAs::Default;

    bool InRecord(std::string_view id) const
    {
        std::string_view r = records;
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
struct CodeOps {
    void (*fromBytes)(void* member, QByteArrayView text);  // unknown text: first member
    void (*fromText)(void* member, QStringView text);
    QString (*toText)(const void* member);
};

// An owned list of groups, untyped.
struct ListOps {
    int (*size)(const void* list);
    const void* (*item)(const void* list, int i);
};

struct Field {
    // Model name (the dump's key); nullptr for a further source of the member
    // of the row before, which the dump does not repeat.
    const char* name;
    Kind kind;
    ReadAs readAs;
    void* (*member)(void* group);
    const CodeOps* code = nullptr;
    std::span<const Field> rows = {};  // a group's or a list item's rows
    const ListOps* list = nullptr;
    XmlSource xml = {};
    std::array<TxtSource, 3> txt = {};

    const void* MemberIn(const void* group) const { return member(const_cast<void*>(group)); }
    constexpr ReadAs ReadAsFor(ReadAs source) const { return source == ReadAs::Default ? readAs : source; }
};

// ---- building rows ------------------------------------------------------------------

bool SameCode(QByteArrayView v, std::string_view code);

// A code from its text (letter case ignored); an unknown text gives the first
// member of the table.
template <typename E>
E CodeOf(QByteArrayView text)
{
    const auto& table = CodesFor(E{});
    for (const auto& pair : table)  // the length first: most entries differ in it
        if (std::size_t(text.size()) == pair.text.size() && SameCode(text, pair.text)) return pair.member;
    return table[0].member;
}

template <typename E>
inline constexpr CodeOps kCodeOps{
    [](void* m, QByteArrayView t) { *static_cast<E*>(m) = CodeOf<E>(t); },
    [](void* m, QStringView t) { *static_cast<E*>(m) = TextToMember<E>(t); },
    [](const void* m) { return MemberToText(*static_cast<const E*>(m)); },
};

template <typename L>
inline constexpr ListOps kListOps{
    [](const void* l) { return static_cast<const L*>(l)->Count(); },
    [](const void* l, int i) -> const void* { return &(*static_cast<const L*>(l))[i]; },
};

template <auto M>
struct MemberTraits;
template <class G, class T, T G::*M>
struct MemberTraits<M> {
    using Group = G;
    using Type = T;
};

template <auto M>
void* Access(void* g)
{
    return &(static_cast<typename MemberTraits<M>::Group*>(g)->*M);
}

template <class T>
constexpr Kind KindOf()
{
    if constexpr (std::is_same_v<T, QString>) return Kind::Text;
    else if constexpr (std::is_same_v<T, int>) return Kind::Int;
    else if constexpr (std::is_same_v<T, Decimal>) return Kind::Decimal;
    else if constexpr (std::is_same_v<T, double>) return Kind::Double;
    else if constexpr (std::is_same_v<T, TDateTime>) return Kind::Date;
    else {
        static_assert(std::is_enum_v<T>, "member kind without a conversion");
        return Kind::Code;
    }
}

constexpr ReadAs DefaultReadAs(Kind k)
{
    switch (k) {
    case Kind::Text: return ReadAs::Text;
    case Kind::Int: return ReadAs::Int;
    case Kind::Decimal: return ReadAs::Decimal;
    case Kind::Double: return ReadAs::Double;
    case Kind::Code: return ReadAs::Code;
    default: return ReadAs::Default;
    }
}

template <class T>
constexpr const CodeOps* CodeOpsOf()
{
    if constexpr (std::is_enum_v<T>) return &kCodeOps<T>;
    else return nullptr;
}

// A field: model name, XML source, TXT sources. K gives the way to read it
// when the member's type does not (dates: Date, DateTime or Time).
template <auto M, ReadAs K = ReadAs::Default>
constexpr Field F(const char* name, XmlSource x = {}, TxtSource t1 = {}, TxtSource t2 = {},
                  TxtSource t3 = {})
{
    using T = typename MemberTraits<M>::Type;
    constexpr Kind k = KindOf<T>();
    static_assert(k != Kind::Date || K == ReadAs::Date || K == ReadAs::DateTime || K == ReadAs::Time,
                  "a date member names its kind");
    return Field{name, k, K == ReadAs::Default ? DefaultReadAs(k) : K, &Access<M>, CodeOpsOf<T>(),
                 {}, nullptr, x, {t1, t2, t3}};
}

// A further source of the member of the row before (another tag or kind in
// other versions); not repeated in the dump.
template <auto M, ReadAs K = ReadAs::Default>
constexpr Field Also(XmlSource x, TxtSource t1 = {}, TxtSource t2 = {}, TxtSource t3 = {})
{
    return F<M, K>(nullptr, x, t1, t2, t3);
}

// An owned group and the rows of its type.
template <auto M>
constexpr Field G(const char* name, std::span<const Field> rows)
{
    return Field{name, Kind::Group, ReadAs::Default, &Access<M>, nullptr, rows};
}

// An owned list of groups and the rows of its items' type.
template <auto M>
constexpr Field L(const char* name, std::span<const Field> rows)
{
    using Lst = typename MemberTraits<M>::Type;
    return Field{name, Kind::List, ReadAs::Default, &Access<M>, nullptr, rows, &kListOps<Lst>};
}

// The row of a group's table that declares member M (its first source, the
// one with the model name), found when compiling: a reader that looks up a
// few fields by themselves takes their tags and conversions from it.
template <auto M>
consteval const Field& RowOf(std::span<const Field> rows)
{
    for (const Field& f : rows)
        if (f.name && f.member == &Access<M>) return f;
    throw "the table declares no such member";
}

}  // namespace schema
