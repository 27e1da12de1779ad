/*
 * Reads an invoice from a text of "|"-separated records and stores the fields in a TNFe. Loading
 * decodes the bytes and splits them into lines; Read then takes the version and the identifier
 * from the second line and passes each line after the header to readRecord, which finds the
 * record's entry in a static table. That entry picks or creates the target group and converts each
 * field through schema rows, with positions looked up by name in the layout of the version.
 * version_, layout_, recordLayout_ and fields_ carry the state between these steps, so a line must
 * be set up completely before its fields are asked for. Read rewrites lines_ in place, so every
 * run needs a fresh load.
 */
#include "nfe/nfertxt.h"

#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/layouttxt.h"
#include "nfe/nfe.h"
#include "nfe/nfeschema.h"
#include "nfe/xmlscanner.h"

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

// Start marker of a record line and of a layout line.
constexpr QChar kMarker(0x00A7);

// ---- field conversions ---------------------------------------------------------

[[noreturn]] void Invalid(QStringView name, const QString& text)
{
    throw VerixaError(QStringLiteral("Erro ao ler o campo ") + name.toString() +
                      QStringLiteral(". Conteúdo inválido = ") + text);
}

// Accepts only the ASCII digits. QChar::isDigit also takes digits of other scripts, and
// subtracting u'0' from those would give wrong values.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Field-text decoding of the invoice readers (CDATA markers, character
// entities, hexadecimal references), then trimmed. The readers work in the
// Windows code page, so the decoding does too.
QString ToText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Trimming comes after decoding, so that blanks produced by an entity at either end go as
    // well.
    return DecodeCp1252(xmlscan::DecodeFieldText(EncodeCp1252(text))).trimmed();
}

// Only the digits, read as a number; out of range is a conversion error.
template <typename I>
I ToInteger(const QString& text, QStringView name)
{
    using U = std::make_unsigned_t<I>;
    // Text without a digit, empty text included, leaves this at 0 and is no error.
    U value = 0;
    constexpr U maximum = U(std::numeric_limits<I>::max());
    for (QChar c : text) {
        if (!IsDigit(c))
            continue;
        const U d = U(c.unicode() - u'0');
        // Tests before multiplying, so value cannot overflow. For int the maximum is 2147483647:
        // after 214748364 a 7 still passes, since (2147483647 - 7) / 10 is 214748364, while an 8
        // gives 214748363 and is refused.
        if (value > (maximum - d) / 10)
            Invalid(name, text);
        value = value * 10 + d;
    }
    return I(value);
}

// A number as the layout writes it: "." and "," both count as decimal
// separator and only the last one stays, so 1.234,56 and 1234.56 are the same
// number. Blanks may follow; an exponent is accepted. The result is the digit
// string and the power of ten it is scaled by.
struct Number {
    // The value is digits times ten to the power of scale: "12,50" gives "01250" and -2.
    QString digits;  // no sign, may be "0"
    long long scale = 0;
};

// Returns false when anything but trailing blanks is left after the number. A sign in front is
// refused this way too, because the scan stops at it.
bool SplitNumber(const QString& text, Number& n)
{
    // The added zero makes empty text read as 0 and ",5" as 0.5. It also guarantees at least one
    // digit, which ToDecimal relies on.
    QString s = QStringLiteral("0") + text;
    for (QChar& c : s)
        if (c == u',')
            c = u'.';
    qsizetype separators = s.count(u'.');
    // Separators are removed from the front until one is left: "1.234,56" becomes 1234.56, but a
    // single one always counts as decimal, so "1.234" is a little over one.
    while (separators > 1) {
        s.remove(s.indexOf(u'.'), 1);
        --separators;
    }
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] <= u' ')
        --end;
    qsizetype i = 0;
    n.digits.clear();
    n.scale = 0;
    while (i < end && IsDigit(s[i]))
        n.digits += s[i++];
    if (i < end && s[i] == u'.') {
        ++i;
        while (i < end && IsDigit(s[i])) {
            n.digits += s[i++];
            --n.scale;
        }
    }
    if (i < end && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < end && (s[i] == u'+' || s[i] == u'-'))
            negative = s[i++] == u'-';
        if (i >= end || !IsDigit(s[i]))
            return false;
        long long exponent = 0;
        while (i < end && IsDigit(s[i])) {
            // Stops growing at six digits so the exponent cannot overflow. The loop still consumes
            // the remaining digits, otherwise the end test below would refuse the text.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[i].unicode() - u'0');
            ++i;
        }
        n.scale += negative ? -exponent : exponent;
    }
    return i == end;
}

// Four decimal places, ties to even, exactly from the digits.
Decimal ToDecimal(const QString& text, QStringView name)
{
    Number n;
    if (!SplitNumber(text, n))
        Invalid(name, text);
    QString d = n.digits;
    // Leading zeros must go because the length checks below count digits. One digit always stays,
    // so a zero of any length ends up as "0" and returns early, whatever its exponent.
    qsizetype zeros = 0;
    while (zeros < d.size() - 1 && d[zeros] == u'0')
        ++zeros;
    d.remove(0, zeros);
    if (d == QStringLiteral("0"))
        return {};
    // Worked example: "1.23455" has the digits 123455 and scale -5, so k is -1 and one digit is
    // cut. That leaves 12345 units and a rest of "5", a tie; 12345 is odd, so it becomes 12346,
    // that is 1.2346. "1.23445" leaves the even 12344 and stays at 1.2344.
    const long long k = n.scale + 4;  // power of ten of the count of ten-thousandths
    QString units;
    bool roundUp = false;
    if (k >= 0) {
        // The largest 64-bit signed value has 19 digits. Testing the length before the zeros are
        // appended keeps a large exponent from building a huge string.
        if (d.size() + k > 19)
            Invalid(name, text);
        units = d + QString(qsizetype(k), u'0');
    } else {
        const long long cut = -k;
        // With more places to cut than digits, the value is below a tenth of the smallest unit and
        // rounds to zero. With exactly as many, units is empty and the rest alone decides: 0.00006
        // becomes 0.0001.
        if (cut > d.size())
            return {};
        units = d.left(d.size() - qsizetype(cut));
        const QString rest = d.right(qsizetype(cut));
        const QChar first = rest[0];
        bool pastHalf = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            pastHalf = pastHalf || rest[i] != u'0';
        if (first > u'5' || (first == u'5' && pastHalf))
            roundUp = true;
        else if (first == u'5') {
            // Empty units count as an even 0, so the tie 0.00005 rounds down to zero.
            const int last = units.isEmpty() ? 0 : units.back().unicode() - u'0';
            roundUp = last % 2 == 1;
        }
        if (units.isEmpty())
            units = QStringLiteral("0");
    }
    // Needed for the branch that cuts digits, where a long integer part has not been measured yet.
    if (units.size() > 19)
        Invalid(name, text);
    bool ok = false;
    // Nineteen digits fit in an unsigned 64-bit number with room to spare, so adding 1 cannot wrap
    // and the comparison with the signed maximum is exact.
    unsigned long long raw = units.toULongLong(&ok);
    if (!ok || raw + (roundUp ? 1 : 0) > (unsigned long long)std::numeric_limits<std::int64_t>::max())
        Invalid(name, text);
    return Decimal::FromRaw(std::int64_t(raw + (roundUp ? 1 : 0)));
}

double ToDouble(const QString& text, QStringView name)
{
    Number n;
    if (!SplitNumber(text, n))
        Invalid(name, text);
    const QString s = n.digits + u'e' + QString::number(n.scale);
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        Invalid(name, text);
    return v;
}

// Characters `inicio` (1-based) for `tamanho`, which must all be digits.
int DigitsAt(const QString& text, qsizetype start, qsizetype length, QStringView name)
{
    // mid returns fewer characters when the text is too short, and the length test turns that into
    // an error. The error quotes the whole field, not just the part.
    const QString p = text.mid(start - 1, length);
    if (p.size() != length)
        Invalid(name, text);
    int v = 0;
    for (QChar c : p) {
        if (!IsDigit(c))
            Invalid(name, text);
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Reads year, month and day at positions 1, 6 and 9. The separators are not looked at and text
// after position 10 is ignored, which lets ToDateTime pass its whole text here.
TDateTime ToDate(const QString& text, QStringView name)
{
    if (text.isEmpty())
        return {};
    TDateTime d;
    if (!TryEncodeDate(DigitsAt(text, 1, 4, name), DigitsAt(text, 6, 2, name), DigitsAt(text, 9, 2, name), d))
        Invalid(name, text);
    return d;
}

// Hours, minutes and seconds stand three positions apart, counted from start: 12 inside a date
// with time, 1 in a time alone. What follows the seconds is ignored.
TDateTime TimeAt(const QString& text, qsizetype start, QStringView name)
{
    TDateTime t;
    if (!TryEncodeTime(DigitsAt(text, start, 2, name), DigitsAt(text, start + 3, 2, name),
                       DigitsAt(text, start + 6, 2, name), 0, t))
        Invalid(name, text);
    return t;
}

// In "2024-03-15T10:20:30-03:00" the time starts at position 12 and the offset at the end is
// dropped. Text with a date only is an error, because the time digits are missing.
TDateTime ToDateTime(const QString& text, QStringView name)
{
    if (text.isEmpty())
        return {};
    const TDateTime d = ToDate(text, name);
    const TDateTime t = TimeAt(text, 12, name);
    return TDateTime{d.Value + t.Value};
}

TDateTime ToTime(const QString& text, QStringView name)
{
    if (text.isEmpty())
        return {};
    return TimeAt(text, 1, name);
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

struct TxtRecords {
    using Range = schema::Range;

    // A field of a record: the row, its source, the way from the record's
    // group to the row's group.
    struct RecordField {
        // Applied in order to the record's group; empty when the row belongs to that group
        // directly.
        std::vector<void* (*)(void*)> path;
        // Row and source point into the schema tables themselves, so those must live as long as
        // the record table.
        const schema::Field* row;
        const schema::TxtSource* source;
        QString tag;   // layout name in upper case
        QString name;  // layout name as written, for error texts
    };

    struct Record {
        QStringList ids;
        // Versions in which the record counts at all; outside them readRecord skips the line
        // before target is called.
        Range range;
        // Returns the group to fill. For lists it often appends an entry, so it must run exactly
        // once per line.
        std::function<void*(TNFe&)> target;
        std::vector<RecordField> fields;
        // Runs after the fields are stored, for corrections that depend on the values read. May be
        // empty.
        std::function<void(void*)> after;
    };

    // Walks the rows depth first. path is shared by the whole recursion and holds the steps to the
    // current group; each match stores its own copy. A row with several sources for the same
    // record yields several entries, and the version range of each source decides at reading time.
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
        // The pointers are untyped from here on: the conversion named by the schema must fit the
        // real type of the member, since no cast below is checked.
        for (auto step : f.path) g = step(g);
        void* m = f.row->member(g);
        const QStringView n = f.name;
        switch (f.row->ReadAsFor(f.source->readAs)) {
        case ReadAs::Text: *static_cast<QString*>(m) = ToText(t); break;
        case ReadAs::RawText: *static_cast<QString*>(m) = t; break;
        case ReadAs::Int: *static_cast<int*>(m) = ToInteger<int>(t, n); break;
        case ReadAs::Decimal: *static_cast<Decimal*>(m) = ToDecimal(t, n); break;
        case ReadAs::Double: *static_cast<double*>(m) = ToDouble(t, n); break;
        case ReadAs::Date: *static_cast<TDateTime*>(m) = ToDate(t, n); break;
        case ReadAs::DateTime: *static_cast<TDateTime*>(m) = ToDateTime(t, n); break;
        case ReadAs::Time: *static_cast<TDateTime*>(m) = ToTime(t, n); break;
        case ReadAs::Code: f.row->code->fromText(m, ToText(t)); break;
        // Passing through a number drops leading zeros and anything that is not a digit: "007" is
        // stored as "7", and empty text as "0".
        case ReadAs::IntAsText:
            *static_cast<QString*>(m) = QString::number(ToInteger<int>(t, n));
            break;
        default: Q_ASSERT(!"a TXT source of an XML-only kind"); break;
        }
    }

    // G is deduced from what target returns, and table must describe exactly that type.
    // type_identity_t keeps after out of the deduction, so a lambda can be passed for it.
    template <class Target, class G = std::remove_reference_t<std::invoke_result_t<Target&, TNFe&>>>
    static Record R(std::initializer_list<const char*> ids, Target target, std::span<const schema::Field> table,
                    std::type_identity_t<std::function<void(G&)>> after = {}, Range range = schema::Always)
    {
        Record r;
        for (const char* id : ids)
            r.ids << QString::fromLatin1(id).toUpper();
        r.range = range;
        r.target = [target](TNFe& n) -> void* { return &target(n); };
        std::vector<void* (*)(void*)> path;
        // Rows are collected for the first identifier only, and the others in the list share them.
        // Records with different fields therefore need their own call of R. The byte array is a
        // named variable because the string_view points into it.
        const QByteArray first = r.ids.first().toLatin1();
        Collect(table, std::string_view(first.constData(), std::size_t(first.size())), path, r.fields);
        if (after)
            r.after = [after](void* g) { after(*static_cast<G*>(g)); };
        return r;
    }

    static void Read(const Record& r, TNFeRTXT& reader, TNFe& nfe)
    {
        void* g = r.target(nfe);
        // A row in range is stored even when its text is empty, so it overwrites the member with
        // what the conversion makes of empty text, such as 0 for a number.
        for (const RecordField& f : r.fields)
            if (f.source->range.Contains(reader.version_))
                Store(f, g, reader.fieldText(f.tag));
        if (r.after)
            r.after(g);
    }

    // The last entry of a list; a record that needs one before any exists is an error.
    template <class T>
    static T& LastOf(Collection<T>& list, const char* openingRecord)
    {
        if (list.IsEmpty())
            throw VerixaError(QStringLiteral("Erro ao ler o registro %1: falta o registro %2 que o antecede.")
                                  .arg(Current(), QString::fromLatin1(openingRecord)));
        return list.Last();
    }

    // The identifier being read, for the error above (reading is single-threaded per reader).
    static QString& Current()
    {
        // readRecord sets this right before calling Read. One copy per thread keeps readers on
        // different threads from naming each other's records.
        thread_local QString id;
        return id;
    }

    // The current item is the last one in the list, so item records belong to the closest H before
    // them.
    static TDetCollectionItem& Item(TNFe& n) { return LastOf(n.Det, "H"); }
    static TProd& Prod(TNFe& n) { return Item(n).Prod; }

    static std::vector<Record> Table();
};

// The order of the entries has no effect, because lines are looked up by identifier, but an
// identifier may appear in only one entry.
std::vector<TxtRecords::Record> TxtRecords::Table()
{
    using NF = TNFe;
    using namespace schema;
    std::vector<Record> t;

    // ---- identification and references
    t.push_back(R({"B"}, [](NF& n) -> TIde& { return n.Ide; }, kIde));
    auto newRef = [](NF& n) -> TNFrefCollectionItem& { return n.Ide.NFref.New(); };
    // Completes the reference at the end of the list instead of opening another one.
    auto refNFP = [](NF& n) -> TRefNFP& { return LastOf(n.Ide.NFref, "BA10").RefNFP; };
    t.push_back(R({"BA02", "B13"}, newRef, kNFref));
    t.push_back(R({"BA03", "B14"}, newRef, kNFref));
    t.push_back(R({"BA10", "B20A"}, newRef, kNFref));
    t.push_back(R({"BA13", "B20D"}, refNFP, kRefNFP));
    t.push_back(R({"BA14", "B20E"}, refNFP, kRefNFP));
    t.push_back(R({"B20I"}, newRef, kNFref));
    t.push_back(R({"BA20", "B20J"}, newRef, kNFref));

    // ---- parties
    auto emitter = [](NF& n) -> TEmit& { return n.Emit; };
    // One entry per identifier, unlike the lists above: these records fill the same group but each
    // with its own rows, and a shared list would give all of them the rows of "C".
    for (const char* id : {"C", "C02", "C02A"}) t.push_back(R({id}, emitter, kEmit));
    t.push_back(R({"C05"}, [](NF& n) -> TEnderecoNFe& { return n.Emit.EnderEmit; }, kEndereco));
    t.push_back(R({"D"}, [](NF& n) -> TAvulsa& { return n.Avulsa; }, kAvulsa));
    auto dest = [](NF& n) -> TDest& { return n.Dest; };
    for (const char* id : {"E", "E02", "E03", "E03A"}) t.push_back(R({id}, dest, kDest));
    t.push_back(R({"E05"}, [](NF& n) -> TEnderecoNFe& { return n.Dest.EnderDest; }, kEndereco));
    auto retirada = [](NF& n) -> TLocalNFe& { return n.Retirada; };
    auto entrega = [](NF& n) -> TLocalNFe& { return n.Entrega; };
    for (const char* id : {"F", "F02", "F02A", "F02B"}) t.push_back(R({id}, retirada, kLocal));
    for (const char* id : {"G", "G02", "G02A", "G02B"}) t.push_back(R({id}, entrega, kLocal));
    auto newAut = [](NF& n) -> TautXMLCollectionItem& { return n.autXML.New(); };
    t.push_back(R({"GA02"}, newAut, kAutXML));
    t.push_back(R({"GA03"}, newAut, kAutXML));

    // ---- items: product
    // The item number is the item's position, whatever the file says.
    t.push_back(R({"H"}, [](NF& n) -> TDetCollectionItem& {
        TDetCollectionItem& item = n.Det.New();
        // Count is taken after New, so the first item gets 1.
        item.Prod.nItem = n.Det.Count();
        return item;
    }, kDet));
    for (const char* id : {"I", "I05C", "LB"}) t.push_back(R({id}, &Prod, kProd));
    t.push_back(R({"I05A"}, [](NF& n) -> TNVECollectionItem& { return Prod(n).NVE.New(); }, kNVE));
    t.push_back(R({"I18"}, [](NF& n) -> TDICollectionItem& { return Prod(n).DI.New(); }, kDI));
    // Needs two levels to exist: an item from H, and in that item an import entry from I18.
    t.push_back(R({"I25"}, [](NF& n) -> TAdiCollectionItem& { return LastOf(Prod(n).DI, "I18").adi.New(); }, kAdi));
    t.push_back(R({"I50"}, [](NF& n) -> TdetExportCollectionItem& { return Prod(n).detExport.New(); }, kDetExport));
    // Continues the entry that I50 appended, so both records together give one export detail.
    t.push_back(R({"I52"}, [](NF& n) -> TdetExportCollectionItem& { return LastOf(Prod(n).detExport, "I50"); },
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
    // All these records read the rows that the schema names for N02. The position of each field
    // comes from the layout of the record actually read, and fields it does not have come out
    // empty.
    t.push_back(R({"N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N10C", "N10D",
                   "N10E", "N10F", "N10G", "N10H"}, icms, kICMS));
    // Partition of the tax between the states of origin and destination.
    t.push_back(R({"N10A"}, icms, kICMS, [](TICMS& g) {
        // CST is already stored when this runs. Codes other than these two stay as read.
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
    // Shares the schema table with X18, but its rows are collected for its own identifier and each
    // record appends a trailer.
    t.push_back(R({"X22"}, [](NF& n) -> TveicTransp& { return n.Transp.Reboque.New(); }, kVeicTransp));
    t.push_back(R({"X26"}, [](NF& n) -> TVolCollectionItem& { return n.Transp.Vol.New(); }, kVol));
    // A seal goes to the volume opened by the closest X26 before it.
    t.push_back(R({"X33"}, [](NF& n) -> TLacresCollectionItem& {
        return LastOf(n.Transp.Vol, "X26").Lacres.New();
    }, kLacres));

    // ---- billing and payment
    t.push_back(R({"Y02"}, [](NF& n) -> TFat& { return n.Cobr.Fat; }, kFat));
    t.push_back(R({"Y07"}, [](NF& n) -> TDupCollectionItem& { return n.Cobr.Dup.New(); }, kDup));
    auto newPag = [](NF& n) -> TpagCollectionItem& { return n.pag.New(); };
    // Before 4.00 one YA record is one payment with its card; from 4.00 on YA only opens the group.
    t.push_back(R({"YA"}, newPag, kPag, {}, Before400));
    t.push_back(R({"YA01"}, newPag, kPag));
    // Adds to the last payment. tpIntegra is set before the fields are stored, so a kPag row that
    // names this record for the same member would replace it.
    t.push_back(R({"YA04"}, [](NF& n) -> TpagCollectionItem& {
        TpagCollectionItem& p = LastOf(n.pag, "YA01");
        p.tpIntegra = TextToMember<TtpIntegra>(u"1");
        return p;
    }, kPag));
    // The group here is the payment list itself, not one of its entries, so no payment has to
    // exist.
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
const QHash<QString, const TxtRecords::Record*>& RecordIndex()
{
    // Must be initialized before index, which keeps pointers to its elements. Being const, it
    // never reallocates and the pointers stay valid.
    static const std::vector<TxtRecords::Record> table = TxtRecords::Table();
    static const QHash<QString, const TxtRecords::Record*> index = [] {
        QHash<QString, const TxtRecords::Record*> h;
        for (const auto& r : table)
            for (const QString& id : r.ids) {
                // Checked in debug builds only; otherwise insert replaces the earlier entry with
                // the later one.
                Q_ASSERT(!h.contains(id));
                h.insert(id, &r);
            }
        return h;
    }();
    return index;
}

// Ends lines at CR, LF or the pair CR LF. Blank lines are kept, but a terminator at the end of the
// text adds none: "a\r\n\nb\n" gives "a", "" and "b".
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// The fallback to 400 relies on isTxtInvoice having let through only the four known versions.
int VersionNumber(const QString& version)
{
    if (version == QStringLiteral("1.10")) return 110;
    if (version == QStringLiteral("2.00")) return 200;
    if (version == QStringLiteral("3.10")) return 310;
    return 400;
}

} // namespace

TNFeRTXT::TNFeRTXT(TNFe& nfe) : nfe_(nfe) {}

TNFeRTXT::~TNFeRTXT() = default;

QString TNFeRTXT::DecodeText(QByteArrayView bytes)
{
    // The mark is cut off, not decoded, because the header test looks at the first characters of
    // the text.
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
    const QString utf8 = xmlscan::DecodeUtf8Strict(bytes);
    // An empty result from non-empty bytes means they were not taken as UTF-8, and only then is
    // the code page used.
    if (!utf8.isEmpty() || bytes.isEmpty())
        return utf8;
    return DecodeCp1252(bytes);
}

bool TNFeRTXT::LoadFile(const QString& path)
{
    // Cleared before any check, so after a failed load Read returns false instead of reading the
    // previous file again.
    lines_.clear();
    QFileInfo info(path);
    // A missing file or empty path is reported by false; a path that exists but is a directory or
    // cannot be opened throws.
    if (path.isEmpty() || !info.exists())
        return false;
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw VerixaError(QStringLiteral("Não foi possível abrir o arquivo ") + path);
    LoadBytes(f.readAll());
    return true;
}

void TNFeRTXT::LoadBytes(QByteArrayView bytes)
{
    lines_ = SplitLines(DecodeText(bytes));
}

bool TNFeRTXT::isTxtInvoice(QString& version) const
{
    if (lines_.isEmpty())
        return false;
    const QString& header = lines_[0];
    if (!header.startsWith(QStringLiteral("NOTAFISCAL")) &&
        !header.startsWith(QStringLiteral("NOTA FISCAL")) &&
        !header.contains(QStringLiteral("NOTAFISCAL|")))
        return false;
    // A wrong header just means another kind of text and gives false, while a right header without
    // a second line is a damaged invoice and throws.
    if (lines_.size() < 2)
        throw VerixaError(QStringLiteral("Arquivo TXT de NF-e inválido: falta o registro A na linha 2."));
    // Works on the untouched line: in "A|4.00|..." the version occupies positions 2 to 5. The
    // marker that Read puts in front later would shift this by one.
    version = lines_[1].mid(2, 4);
    // The bars on both sides force a match of the whole version, so a cut-off "4.0" is not
    // accepted.
    return QStringLiteral("|1.10|2.00|3.10|4.00|").contains(u'|' + version + u'|');
}

bool TNFeRTXT::Read()
{
    QString version;
    if (!isTxtInvoice(version))
        return false;

    layout_ = TLayoutTXT::ForVersion(version);
    version_ = VersionNumber(version);

    // The identifier runs to the end of record A; a closing "|" is not part of it.
    QString id = lines_[1].mid(7);
    if (id.endsWith(u'|'))
        id.chop(1);
    nfe_.infNFe.ID = id;

    // Only now may the lines change, since version and identifier were taken at fixed positions.
    // The closing bar guarantees that readRecord finds one in every line, even in a blank one or
    // one with a bare identifier.
    for (QString& line : lines_)
        line = kMarker + line + u'|';

    nfe_.infNFe.Versao = version.toDouble();

    // Starts behind the header. Record A is passed on too, but has no entry in the table and is
    // skipped there.
    for (qsizetype i = 1; i < lines_.size(); ++i)
        readRecord(lines_[i]);
    return true;
}

void TNFeRTXT::readRecord(const QString& line)
{
    // Takes what stands between the marker and the first bar; upper case matches the keys of the
    // index. A blank line gives an empty identifier.
    id_ = line.mid(1, line.indexOf(u'|') - 1).toUpper();
    if (id_.isEmpty())
        return;
    const auto& index = RecordIndex();
    const auto it = index.constFind(id_);
    // Unknown records and those outside their version range are passed over without an error.
    if (it == index.cend() || !(*it)->range.Contains(version_))
        return;
    recordLayout_ = layout_->Record(id_);
    // Element 0 is the marker with the identifier, so the first field has index 1, the same count
    // that the layout positions use.
    fields_ = line.split(u'|');
    TxtRecords::Current() = id_;
    TxtRecords::Read(**it, *this, nfe_);
}

int TNFeRTXT::fieldPosition(QStringView tag) const
{
    // Without a layout for the record, every field gets position 0 and so reads as empty.
    return recordLayout_ ? recordLayout_->Position(tag) : 0;
}

QString TNFeRTXT::rawField(QStringView tag) const
{
    const int n = fieldPosition(tag);
    // Position 0 gives the marker and the identifier, which reads as empty.
    return n < fields_.size() ? fields_[n] : QString();
}

QString TNFeRTXT::fieldText(QStringView tag) const
{
    QString t = rawField(tag);
    // Only leading blanks are removed here. Trailing ones stay in the text, and RawText fields
    // store them.
    qsizetype i = 0;
    while (i < t.size() && t[i] <= u' ')
        ++i;
    t.remove(0, i);
    // Turns position 0, where the marker stands, into an empty field.
    if (t.startsWith(kMarker))
        t.clear();
    return t;
}
