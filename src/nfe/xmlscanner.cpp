#include "xmlscanner.h"

#include "base/bytesearch.h"
#include "base/cp1252.h"
#include "base/verixaerror.h"

#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Texts larger than this are searched by scanning; their index would cost
// more memory than it saves time.
// Read by the listing's worker threads, hence atomic.
std::atomic<qsizetype> MaxIndexedSize{4 * 1024 * 1024};

// ASCII upper case as a table: one load per byte in the name loops.
struct UpperTable {
    char up[256];
    constexpr UpperTable() : up()
    {
        for (int c = 0; c < 256; ++c) up[c] = char((c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c);
    }
};
constexpr UpperTable Uppers;

constexpr char ToUpperAscii(char c) { return Uppers.up[static_cast<unsigned char>(c)]; }

// First occurrence of needle in hay at or after from; -1 when absent.
qsizetype Find(QByteArrayView hay, QByteArrayView needle, qsizetype from = 0)
{
    return bytesearch::IndexOf(hay, needle, from);
}

// A short tag built without touching the heap for the usual tag lengths.
class Tag {
public:
    Tag(std::initializer_list<QByteArrayView> parts, bool upper = false)
    {
        qsizetype n = 0;
        for (QByteArrayView p : parts) n += p.size();
        char* out = buf_;
        if (n > qsizetype(sizeof buf_)) {
            big_.resize(std::size_t(n));
            out = big_.data();
        }
        for (QByteArrayView p : parts) {
            if (upper) {
                for (char c : p) *out++ = ToUpperAscii(c);
            } else if (!p.isEmpty()) {
                std::memcpy(out, p.data(), std::size_t(p.size()));
                out += p.size();
            }
        }
        data_ = n > qsizetype(sizeof buf_) ? big_.data() : buf_;
        size_ = n;
    }
    Tag(const Tag&) = delete;
    QByteArrayView View() const { return QByteArrayView(data_, size_); }
    qsizetype size() const { return size_; }

private:
    char buf_[48];
    std::string big_;
    const char* data_;
    qsizetype size_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Delphi's StrToInt on a part: leading blanks, optional sign, decimal digits.
bool TryStrToInt(QByteArrayView s, int& value)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        if (v > std::int64_t(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    value = int(v);
    return true;
}

// Characters start..start+len-1 (1-based) of s, shorter or empty past its end.
QByteArrayView Copy(QByteArrayView s, qsizetype start, qsizetype len)
{
    qsizetype from = start - 1;
    if (from >= s.size() || len <= 0) return {};
    return s.sliced(from, std::min(len, s.size() - from));
}

QString Text(QByteArrayView bytes) { return DecodeCp1252(bytes); }

[[noreturn]] void ConversionError(QByteArrayView value, const char* what)
{
    throw VerixaError(QStringLiteral("'%1' is not a valid %2").arg(Text(value), QLatin1String(what)));
}

TDateTime Combine(TDateTime date, TDateTime time)
{
    return TDateTime{date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value};
}

}  // namespace

// ============================================================================
// conversions

namespace xmlscan {

void SetMaxIndexedSize(qsizetype bytes) { MaxIndexedSize = bytes; }

QString FieldText(QByteArrayView value)
{
    if (value.isEmpty()) return {};
    if (!value.contains('&') && !value.contains('<')) return Text(value);
    return Text(DecodeFieldText(value));
}

QByteArrayView Trim(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.sliced(b, e - b);
}

qsizetype IndexOfUpper(QByteArrayView hay, QByteArrayView needle, qsizetype from)
{
    if (from < 0) from = 0;
    const qsizetype n = needle.size();
    if (n == 0) return from <= hay.size() ? from : -1;
    const char first = needle[0];
    const bool firstIsLetter = first >= 'A' && first <= 'Z';
    const char* base = hay.data();
    const qsizetype last = hay.size() - n;  // last possible start
    qsizetype i = from;
    while (i <= last) {
        if (!firstIsLetter) {
            const void* hit = std::memchr(base + i, first, std::size_t(last - i + 1));
            if (!hit) return -1;
            i = static_cast<const char*>(hit) - base;
        } else if (ToUpperAscii(base[i]) != first) {
            ++i;
            continue;
        }
        qsizetype k = 1;
        while (k < n && ToUpperAscii(base[i + k]) == needle[k]) ++k;
        if (k == n) return i;
        ++i;
    }
    return -1;
}

QByteArray DecodeFieldText(QByteArrayView value)
{
    QByteArray s = value.toByteArray();
    qsizetype c = Find(s, "<![CDATA[");
    if (c >= 0) {
        s.remove(c, 9);
        qsizetype e = Find(s, "]]>");
        if (e >= 0) s.remove(e, 3);
        return Trim(s).toByteArray();
    }
    if (s.contains('&')) {
        s.replace("&amp;", "&");
        s.replace("&lt;", "<");
        s.replace("&gt;", ">");
        s.replace("&quot;", "\"");
        s.replace("&#39;", "'");
        // "&#x" hex ";": the bytes of the successive digit pairs; digits that are
        // not hex stand for themselves. Scanning resumes after each replacement.
        qsizetype from = 0;
        for (;;) {
            qsizetype p = Find(s, "&#x", from);
            if (p < 0) break;
            qsizetype semi = s.indexOf(';', p + 3);
            if (semi < 0) break;
            QByteArray digits = s.mid(p + 3, semi - p - 3);
            bool hex = !digits.isEmpty();
            for (char ch : digits)
                if (!std::isxdigit(static_cast<unsigned char>(ch))) { hex = false; break; }
            QByteArray repl = hex ? QByteArray::fromHex(digits.left(digits.size() & ~qsizetype(1)))
                                  : digits;
            s.replace(p, semi - p + 1, repl);
            from = p + repl.size();
        }
    }
    return Trim(s).toByteArray();
}

std::optional<double> ParseNumber(QByteArrayView text)
{
    QByteArrayView t = Trim(text);
    if (t.isEmpty()) return std::nullopt;
    // Every '.' and ',' is the decimal separator; all but the last are deleted.
    qsizetype lastSep = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == '.' || t[i] == ',') lastSep = i;
    std::string s;
    s.reserve(std::size_t(t.size()));
    for (qsizetype i = 0; i < t.size(); ++i) {
        char ch = t[i];
        if (ch == '.' || ch == ',') {
            if (i == lastSep) s.push_back('.');
        } else {
            s.push_back(ch);
        }
    }
    // [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
    std::size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    const std::size_t numStart = i;
    std::size_t mant = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mant;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++mant;
    }
    if (mant == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exp;
        if (exp == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = 0;
    if (s[numStart] == '.') s.insert(s.begin() + std::ptrdiff_t(numStart), '0');  // from_chars wants a digit first
    std::string_view num(s.data() + numStart, s.size() - numStart);
    auto r = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != num.data() + num.size() || !std::isfinite(v))
        return std::nullopt;
    return neg ? -v : v;
}

Decimal ParseDecimal(QByteArrayView text)
{
    // The usual field, [sign] digits [separator digits] with up to four
    // places and below 10^11, exactly: its value through a double, scaled
    // and rounded to four places, is this very integer (below 2^53).
    const QByteArrayView t = Trim(text);
    if (t.isEmpty()) return Decimal();
    {
        qsizetype i = 0;
        const bool neg = t[0] == '-';
        if (t[0] == '-' || t[0] == '+') ++i;
        std::int64_t n = 0;
        int digits = 0, places = -1;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c >= '0' && c <= '9') {
                if (digits < 15) n = n * 10 + (c - '0');  // longer ones are not taken here
                ++digits;
                if (places >= 0) ++places;
            } else if ((c == '.' || c == ',') && places < 0) {
                places = 0;
            } else {
                break;
            }
        }
        if (i == t.size() && digits > 0 && places <= 4 && digits + 4 - std::max(places, 0) <= 15) {
            for (int k = std::max(places, 0); k < 4; ++k) n *= 10;
            return Decimal::FromRaw(neg ? -n : n);
        }
    }
    std::optional<double> v = ParseNumber(t);
    if (!v) return Decimal();
    double scaled = *v * double(Decimal::Scale);
    if (!(std::fabs(scaled) < 9.2e18)) return Decimal();
    return Decimal::FromRaw(std::llrint(scaled));  // current rounding mode: ties to even
}

int ParseIntDigits(QByteArrayView text)
{
    std::int64_t v = 0;
    bool any = false;
    for (char ch : text) {
        if (!IsDigit(ch)) continue;
        any = true;
        v = v * 10 + (ch - '0');
        if (v > std::numeric_limits<int>::max()) return 0;
    }
    return any ? int(v) : 0;
}

int StrToInt(QByteArrayView text)
{
    int v = 0;
    if (!TryStrToInt(text, v)) ConversionError(text, "integer value");
    return v;
}

TDateTime ParseDate(QByteArrayView text)
{
    if (text.isEmpty()) return {};
    int y = 0, m = 0, d = 0;
    TDateTime r;
    if (!TryStrToInt(Copy(text, 1, 4), y) || !TryStrToInt(Copy(text, 6, 2), m)
        || !TryStrToInt(Copy(text, 9, 2), d) || !TryEncodeDate(y, m, d, r))
        ConversionError(text, "date");
    return r;
}

TDateTime ParseDateTime(QByteArrayView text)
{
    if (text.isEmpty()) return {};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool ok;
    QByteArrayView sec;
    if (text.contains('/')) {
        ok = TryStrToInt(Copy(text, 1, 2), d) && TryStrToInt(Copy(text, 4, 2), mo)
             && TryStrToInt(Copy(text, 7, 4), y);
        const bool sep = text.size() >= 11 && (text[10] == 'T' || text[10] == ' ');
        const qsizetype hp = sep ? 12 : 11;
        ok = ok && TryStrToInt(Copy(text, hp, 2), h) && TryStrToInt(Copy(text, hp + 3, 2), mi);
        sec = Copy(text, hp + 6, 2);
    } else {
        ok = TryStrToInt(Copy(text, 1, 4), y) && TryStrToInt(Copy(text, 6, 2), mo)
             && TryStrToInt(Copy(text, 9, 2), d) && TryStrToInt(Copy(text, 12, 2), h)
             && TryStrToInt(Copy(text, 15, 2), mi);
        sec = Copy(text, 18, 2);
    }
    if (!TryStrToInt(sec, s)) s = 0;
    TDateTime date, time;
    if (!ok || !TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time))
        ConversionError(text, "date and time");
    return Combine(date, time);
}

TDateTime ParseTime(QByteArrayView text)
{
    if (text.isEmpty()) return {};
    int h = 0, m = 0, s = 0;
    TDateTime r;
    if (!TryStrToInt(Copy(text, 1, 2), h) || !TryStrToInt(Copy(text, 4, 2), m)
        || !TryStrToInt(Copy(text, 7, 2), s) || !TryEncodeTime(h, m, s, 0, r))
        ConversionError(text, "time");
    return r;
}

bool IsUtf8Declared(QByteArrayView text)
{
    char head[50];
    const qsizetype n = std::min<qsizetype>(50, text.size());
    for (qsizetype i = 0; i < n; ++i) {
        char c = text[i];
        head[i] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
    }
    QByteArrayView h(head, n);
    qsizetype p = Find(h, "encoding");
    return p >= 0 && Find(h, "utf-8", p + 1) >= 0;
}

QString DecodeUtf8Strict(QByteArrayView bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec(bytes);
    if (dec.hasError()) return {};
    return s;
}

}  // namespace xmlscan

// ============================================================================
// TXmlScanner

using namespace xmlscan;

// ---- tag index ------------------------------------------------------------------

namespace {

// Bytes that end a tag name. A needle "<NAME" + T or "</NAME" + T whose NAME
// holds none of them and whose T is one of them matches exactly where the
// index holds an entry with that name and that byte after it.
constexpr bool IsDelim(unsigned char c)
{
    return c <= ' ' || c == '<' || c == '>' || c == '/' || c == ':' || c == '=' || c == '"'
           || c == '\'';
}

// IsDelim as a table, for the loops that look at every byte of a name.
struct DelimTable {
    bool is[256];
    constexpr DelimTable() : is()
    {
        for (int c = 0; c < 256; ++c) is[c] = IsDelim(static_cast<unsigned char>(c));
    }
};
constexpr DelimTable Delims;

// FNV-1a of a tag name with ASCII letters folded to one case (bit 0x20
// set): equal for the same name in any case. Other bytes may share a value
// with it; matches are always confirmed on the name's bytes.
constexpr std::uint32_t HashStep(std::uint32_t h, char c)
{
    return (h ^ (static_cast<unsigned char>(c) | 0x20u)) * 16777619u;
}
constexpr std::uint32_t HashStart = 0x811C9DC5u;

// Opening and closing tags of a name share a value.
std::uint32_t HashName(const char* p, qsizetype n)
{
    std::uint32_t h = HashStart;
    for (qsizetype i = 0; i < n; ++i) h = HashStep(h, p[i]);
    return h;
}

// HashName, and whether the name holds a byte that ends tag names (such a
// name is never listed in an index).
std::uint32_t HashNameDelim(QByteArrayView name, bool& delim)
{
    std::uint32_t h = HashStart;
    bool d = false;
    for (char c : name) {
        h = HashStep(h, c);
        d |= Delims.is[static_cast<unsigned char>(c)];
    }
    delim = d;
    return h;
}

// Every tag of a text, in order: for each '<' at p, the name from s to q
// (after a '/' when close) up to the first delimiter or the text's end, and
// the name's hash. `f(p, s, q, close, hash)`.
template <typename F>
void ForEachTag(const char* d, qsizetype n, F&& f)
{
    qsizetype p = 0;
    while (p < n) {
        const char* hit = xmlscan::NextTagStart(d + p, d + n);
        if (!hit) break;
        p = hit - d;
        qsizetype q = p + 1;
        const bool close = q < n && d[q] == '/';
        if (close) ++q;
        const qsizetype s = q;
        std::uint32_t h = HashStart;
        while (q < n && !Delims.is[static_cast<unsigned char>(d[q])]) h = HashStep(h, d[q++]);
        f(p, s, q, close, h);
        p += 1;  // a name holds no '<': the next tag starts after it anyway
    }
}

}  // namespace

struct TXmlScanner::TagIndex {
    struct Entry {
        std::int32_t pos;      // of '<'
        std::uint32_t hash;    // of the upper-cased name and the closing flag
        std::int32_t nameLen;
        std::int16_t term;     // byte after the name, -1 at the end of the text
        bool close;
    };
    QByteArray buf;  // kept alive, so that its address identifies it
    const char* data = nullptr;
    qsizetype size = 0;
    std::uint64_t used = 0;
    std::vector<Entry> entries;
    std::vector<std::int32_t> order;   // entry numbers grouped by bucket, in text order
    std::vector<std::int32_t> start;   // bucket -> first place in order
    std::vector<std::int32_t> fill;
    std::uint32_t mask = 0;
    // One bit per name hash of every tag in the text: a clear bit proves
    // that no tag of a name with that hash occurs.
    std::array<std::uint64_t, 16> present{};

    static std::uint32_t PresenceBit(std::uint32_t hash) { return (hash >> 7) & 1023u; }
    bool MayHold(std::uint32_t hash) const
    {
        const std::uint32_t b = PresenceBit(hash);
        return (present[b >> 6] >> (b & 63)) & 1u;
    }

    void Build(const QByteArray& text)
    {
        buf = text;
        data = text.constData();
        size = text.size();
        entries.clear();
        const char* base = text.constData();
        const qsizetype n = text.size();
        ForEachTag(base, n, [&](qsizetype p, qsizetype s, qsizetype q, bool close, std::uint32_t h) {
            entries.push_back({std::int32_t(p), h, std::int32_t(q - s),
                               std::int16_t(q < n ? static_cast<unsigned char>(base[q]) : -1), close});
        });
        present.fill(0);
        for (const Entry& e : entries) {
            const std::uint32_t b = PresenceBit(e.hash);
            present[b >> 6] |= std::uint64_t(1) << (b & 63);
        }
        std::uint32_t buckets = 64;
        while (buckets < entries.size()) buckets <<= 1;
        mask = buckets - 1;
        start.assign(buckets + 1, 0);
        for (const Entry& e : entries) ++start[(e.hash & mask) + 1];
        for (std::uint32_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
        order.resize(entries.size());
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < entries.size(); ++i)
            order[std::size_t(fill[entries[i].hash & mask]++)] = std::int32_t(i);
    }

    // -2 when the needle is not tag-shaped; else the first match at or after
    // from ending at or before to, or -1.
    qsizetype Find(QByteArrayView needle, qsizetype from, qsizetype to, bool ci) const
    {
        const qsizetype n = needle.size();
        if (n < 3 || needle[0] != '<') return -2;
        const bool close = needle[1] == '/';
        const qsizetype s = close ? 2 : 1;
        const qsizetype len = n - 1 - s;
        const auto term = static_cast<unsigned char>(needle[n - 1]);
        if (len <= 0 || !IsDelim(term)) return -2;
        for (qsizetype i = s; i < n - 1; ++i)
            if (IsDelim(static_cast<unsigned char>(needle[i]))) return -2;
        const std::uint32_t h = HashName(needle.data() + s, len);
        if (!MayHold(h)) return -1;
        const std::uint32_t b = h & mask;
        const std::int32_t* first = order.data() + start[b];
        const std::int32_t* last = order.data() + start[b + 1];
        first = std::lower_bound(first, last, from, [this](std::int32_t idx, qsizetype f) {
            return entries[std::size_t(idx)].pos < f;
        });
        for (; first != last; ++first) {
            const Entry& e = entries[std::size_t(*first)];
            if (e.pos + n > to) return -1;
            if (e.hash != h || e.close != close || e.nameLen != len || e.term != term) continue;
            const char* name = data + e.pos + s;
            bool same = true;
            for (qsizetype i = 0; i < len && same; ++i)
                same = ci ? ToUpperAscii(name[i]) == needle[s + i] : name[i] == needle[s + i];
            if (same) return e.pos;
        }
        return -1;
    }

    // The first "<NAME>" and the first "</NAME>" inside [from, to), NAME
    // upper-case when ci; false when NAME cannot be looked up here.
    bool FindPair(QByteArrayView name, qsizetype from, qsizetype to, bool ci, qsizetype& open,
                  qsizetype& close) const
    {
        const qsizetype len = name.size();
        open = close = -1;
        if (len == 0) return false;
        for (char c : name)
            if (IsDelim(static_cast<unsigned char>(c))) return false;
        const std::uint32_t h = HashName(name.data(), len);
        if (!MayHold(h)) return true;
        const std::uint32_t b = h & mask;
        const std::int32_t* first = order.data() + start[b];
        const std::int32_t* last = order.data() + start[b + 1];
        first = std::lower_bound(first, last, from, [this](std::int32_t idx, qsizetype f) {
            return entries[std::size_t(idx)].pos < f;
        });
        for (; first != last && (open < 0 || close < 0); ++first) {
            const Entry& e = entries[std::size_t(*first)];
            const qsizetype n = len + (e.close ? 3 : 2);
            if (e.pos + len + 2 > to) break;
            if (e.pos + n > to || e.hash != h || e.nameLen != len || e.term != '>') continue;
            if (e.close ? close >= 0 : open >= 0) continue;
            const char* nm = data + e.pos + (e.close ? 2 : 1);
            bool same = true;
            for (qsizetype i = 0; i < len && same; ++i)
                same = ci ? ToUpperAscii(nm[i]) == name[i] : nm[i] == name[i];
            if (same) (e.close ? close : open) = e.pos;
        }
        return true;
    }
};

// ---- field table of a group ------------------------------------------------------

struct TXmlScanner::FieldTable {
    struct Slot {
        std::uint32_t hash;
        std::int32_t namePos;  // -1: free
        std::int32_t nameLen;
        // First "<NAME>", "<NAME ", "<NAME:", "</NAME>", "</NAME:"; -1 when none.
        std::int32_t pos[5];
    };
    std::vector<Slot> tabela;
    std::uint32_t mask = 0;
    const char* data = nullptr;

    std::uint32_t used = 0;

    void Start(QByteArrayView g)
    {
        data = g.data();
        // Tags are about a dozen bytes apart; the table grows past half full.
        std::uint32_t size = 16;
        while (size < std::uint64_t(g.size()) / 8 && size < (1u << 20)) size <<= 1;
        mask = size - 1;
        tabela.assign(size, Slot{0, -1, 0, {-1, -1, -1, -1, -1}});
        used = 0;
    }

    // Lists the tag at p whose name runs from s to q and has shape k.
    void Add(std::uint32_t h, qsizetype p, qsizetype s, qsizetype q, int k)
    {
        Slot* slot = &Find(h, data + s, q - s, false);
        if (slot->namePos < 0) {
            if (++used * 2 > mask + 1) {
                Grow();
                slot = &Find(h, data + s, q - s, false);
            }
            *slot = Slot{h, std::int32_t(s), std::int32_t(q - s), {-1, -1, -1, -1, -1}};
        }
        if (slot->pos[k] < 0) slot->pos[k] = std::int32_t(p);
    }

    // The same table from the tag index of a text that holds the group's
    // bytes from index position `at` on (no tag starts before `first`).
    void BuildFrom(const TagIndex& ix, QByteArrayView g, qsizetype at, qsizetype first)
    {
        Start(g);
        const qsizetype n = g.size();
        const qsizetype from = std::max(at, first);
        auto it = std::lower_bound(ix.entries.begin(), ix.entries.end(), from,
                                   [](const TagIndex::Entry& e, qsizetype f) { return e.pos < f; });
        for (; it != ix.entries.end() && it->pos < at + n; ++it) {
            const qsizetype p = it->pos - at;
            const qsizetype s = p + (it->close ? 2 : 1);
            const qsizetype q = s + it->nameLen;
            // As the byte scan sees it: a name cut by the group's end has no shape.
            if (q >= n || q == s) continue;
            const int k = Forma(it->close, data[q]);
            if (k >= 0) Add(it->hash, p, s, q, k);
        }
    }

    // One pass over the group: every "<NAME>" and "</NAME>" whose NAME holds no
    // delimiter, keyed by NAME in upper case, keeping the first of each.
    void Build(QByteArrayView g)
    {
        Start(g);
        const qsizetype n = g.size();
        ForEachTag(data, n, [&](qsizetype p, qsizetype s, qsizetype q, bool close, std::uint32_t h) {
            if (q >= n || q == s) return;  // a name without its end byte or empty
            if (const int k = Forma(close, data[q]); k >= 0) Add(h, p, s, q, k);
        });
    }

    void Grow()
    {
        std::vector<Slot> old(std::size_t(mask + 1) * 2, Slot{0, -1, 0, {-1, -1, -1, -1, -1}});
        old.swap(tabela);
        mask = std::uint32_t(tabela.size() - 1);
        for (const Slot& o : old) {
            if (o.namePos < 0) continue;
            std::uint32_t i = o.hash & mask;
            while (tabela[i].namePos >= 0) i = (i + 1) & mask;
            tabela[i] = o;
        }
    }

    // Which first position a tag of this shape goes to; -1 for none.
    static int Forma(bool close, char term)
    {
        if (term == '>') return close ? 3 : 0;
        if (term == ':') return close ? 4 : 2;
        return !close && term == ' ' ? 1 : -1;
    }

    // The slot of NAME (upper-case when upper, else any case), or the free
    // slot where it would go.
    Slot& Find(std::uint32_t h, const char* name, qsizetype len, bool upper)
    {
        for (std::uint32_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = tabela[i];
            if (slot.namePos < 0) return slot;
            if (slot.hash != h || slot.nameLen != len) continue;
            const char* nm = data + slot.namePos;
            if (std::memcmp(nm, name, std::size_t(len)) == 0) return slot;
            qsizetype k = 0;
            if (upper) {
                while (k < len && ToUpperAscii(nm[k]) == name[k]) ++k;
            } else {
                // Mostly the same letters in the same case.
                while (k < len && (nm[k] == name[k] || ToUpperAscii(nm[k]) == ToUpperAscii(name[k]))) ++k;
            }
            if (k == len) return slot;
        }
    }
};

bool TXmlScanner::FieldPair(QByteArrayView upperName, qsizetype& open, qsizetype& close) const
{
    const qsizetype len = group_.len;
    if (MaxIndexedSize == 0 || len > MaxIndexedSize || upperName.isEmpty()) return false;
    if (!fieldsOk_ || !(fieldsOf_ == group_)) {
        const char* at = group_.owner.constData() + group_.off;
        if (at == usesOf_ && len == usesLen_) {
            ++fieldUses_;
        } else {
            usesOf_ = at;
            usesLen_ = len;
            fieldUses_ = 1;
        }
        // A group read once is searched directly; the table pays from the
        // second read of a small group, or after a few reads of a large one.
        if (fieldUses_ < 2 || (len > 4096 && fieldUses_ < 8)) return false;
        if (!fields_) fields_ = std::make_unique<FieldTable>();
        const bool mirrored = !mirror_.base.isNull();
        const QByteArray& buf = mirrored ? mirror_.base : text_;
        if (group_.owner.constData() == text_.constData() && group_.owner.size() == text_.size()
            && buf.size() <= MaxIndexedSize) {
            // A group of the indexed text: its tags are already listed there.
            const qsizetype delta = mirrored ? mirror_.delta : 0;
            fields_->BuildFrom(*IndexOf(buf), group_.View(), group_.off + delta,
                               mirrored ? mirror_.start + delta : 0);
        } else {
            fields_->Build(group_.View());
        }
        fieldsOf_ = group_;
        fieldsOk_ = true;
    }
    const FieldTable::Slot& slot = fields_->Find(HashName(upperName.data(), upperName.size()),
                                             upperName.data(), upperName.size(), true);
    if (slot.namePos >= 0) {  // a listed name: it holds no delimiter
        open = slot.pos[0];
        close = slot.pos[3];
        return true;
    }
    // A name with a delimiter is not listed but may still occur: search for it.
    for (char c : upperName)
        if (Delims.is[static_cast<unsigned char>(c)]) return false;
    open = close = -1;
    return true;
}

qsizetype TXmlScanner::FieldFind(const Slice& s, qsizetype from, qsizetype to, QByteArrayView needle,
                              bool ci) const
{
    if (!fieldsOk_ || !(s == fieldsOf_)) return -2;
    const qsizetype n = needle.size();
    if (n < 3 || needle[0] != '<') return -2;
    const bool close = needle[1] == '/';
    const qsizetype st = close ? 2 : 1;
    const qsizetype len = n - 1 - st;
    const int k = len > 0 ? FieldTable::Forma(close, needle[n - 1]) : -1;
    if (k < 0) return -2;
    const char* name = needle.data() + st;
    const FieldTable::Slot& slot = fields_->Find(HashName(name, len), name, len, false);
    if (slot.namePos < 0) {
        for (qsizetype i = 0; i < len; ++i)
            if (Delims.is[static_cast<unsigned char>(name[i])]) return -2;
        return -1;
    }
    const qsizetype p = slot.pos[k];
    if (p < 0) return -1;
    // The first match in any case is the first in the exact case only when
    // its letters are the needle's.
    if (!ci && std::memcmp(fields_->data + p, needle.data(), std::size_t(n)) != 0) return -2;
    if (p < from) return -2;
    if (p + n > to) return -1;
    return p;
}

TXmlScanner::TXmlScanner() = default;
TXmlScanner::~TXmlScanner() = default;
TXmlScanner::TXmlScanner(TXmlScanner&&) noexcept = default;
TXmlScanner& TXmlScanner::operator=(TXmlScanner&&) noexcept = default;

TXmlScanner::TagIndex* TXmlScanner::IndexOf(const QByteArray& buffer) const
{
    for (auto& i : index_)
        if (i && i->data == buffer.constData() && i->size == buffer.size()) {
            i->used = ++useClock_;
            return i.get();
        }
    // Two indexes: the whole text and the item being read.
    std::unique_ptr<TagIndex>* victim;
    if (!index_[0]) victim = &index_[0];
    else if (!index_[1]) victim = &index_[1];
    else victim = index_[0]->used <= index_[1]->used ? &index_[0] : &index_[1];
    if (!*victim) *victim = std::make_unique<TagIndex>();
    (*victim)->Build(buffer);
    (*victim)->used = ++useClock_;
    return victim->get();
}

qsizetype TXmlScanner::FindIn(const Slice& s, qsizetype from, qsizetype to, QByteArrayView needle,
                          bool ci) const
{
    if (from < 0) from = 0;
    if (to > s.len) to = s.len;
    if (from + needle.size() > to) return -1;
    if (const qsizetype r = FieldFind(s, from, to, needle, ci); r != -2) return r;
    // Texts other than the scanner's own and very large ones are scanned.
    if (s.owner.constData() == text_.constData() && s.owner.size() == text_.size()) {
        if (!mirror_.base.isNull()) {
            if (mirror_.base.size() <= MaxIndexedSize) {
                const qsizetype first = std::max(s.off + from, mirror_.start);
                const qsizetype r = IndexOf(mirror_.base)->Find(
                    needle, first + mirror_.delta, s.off + to + mirror_.delta, ci);
                if (r != -2) return r < 0 ? -1 : r - mirror_.delta - s.off;
            }
        } else if (text_.size() <= MaxIndexedSize) {
            const qsizetype r = IndexOf(text_)->Find(needle, s.off + from, s.off + to, ci);
            if (r != -2) return r < 0 ? -1 : r - s.off;
        }
    }
    const QByteArrayView v = s.View().first(to);
    return ci ? IndexOfUpper(v, needle, from) : Find(v, needle, from);
}

void TXmlScanner::FindPairIn(const Slice& s, QByteArrayView upperName, qsizetype& open,
                         qsizetype& close) const
{
    if (s.owner.constData() == text_.constData() && s.owner.size() == text_.size()) {
        const QByteArray& buf = mirror_.base.isNull() ? text_ : mirror_.base;
        if (buf.size() <= MaxIndexedSize) {
            const qsizetype delta = mirror_.base.isNull() ? 0 : mirror_.delta;
            const qsizetype first = std::max(s.off, mirror_.base.isNull() ? 0 : mirror_.start);
            if (IndexOf(buf)->FindPair(upperName, first + delta, s.off + s.len + delta, true, open, close)) {
                if (open >= 0) open -= delta + s.off;
                if (close >= 0) close -= delta + s.off;
                return;
            }
        }
    }
    open = FindIn(s, 0, s.len, Tag({"<", upperName, ">"}).View(), true);
    close = FindIn(s, 0, s.len, Tag({"</", upperName, ">"}).View(), true);
}

bool TXmlScanner::MayOccurAsTag(const Slice& s, QByteArrayView name) const
{
    if (name.isEmpty() || s.owner.constData() != text_.constData() || s.owner.size() != text_.size())
        return true;
    const QByteArray& buf = mirror_.base.isNull() ? text_ : mirror_.base;
    if (buf.size() > MaxIndexedSize) return true;
    bool delim;
    const std::uint32_t h = HashNameDelim(name, delim);
    return delim || IndexOf(buf)->MayHold(h);
}

void TXmlScanner::SetTextMirror(QByteArray text, const QByteArray& base, qsizetype start,
                                qsizetype delta)
{
    SetText(std::move(text));
    mirror_ = Mirror{base, start, delta};
}

void TXmlScanner::SetText(QByteArray text)
{
    text_ = std::move(text);
    mirror_ = Mirror{};
    fieldsOf_ = Slice{};
    fieldsOk_ = false;
    levels_[0] = Slice{text_, 0, text_.size()};
}

void TXmlScanner::GroupWholeText() { group_ = Slice{text_, 0, text_.size()}; }

TXmlScanner::Slice TXmlScanner::SliceOf(const Slice& parent, qsizetype off, qsizetype len) const
{
    return Slice{parent.owner, parent.off + off, len};
}

QByteArrayView TXmlScanner::Extract(int level, QByteArrayView openTag, int occurrence,
                               QByteArrayView closeTag)
{
    // Slices are compared before they are assigned: copying one costs a
    // reference count update on its text.
    if (levels_[0].owner.constData() != text_.constData() || levels_[0].off != 0
        || levels_[0].len != text_.size())
        levels_[0] = Slice{text_, 0, text_.size()};
    if (Trim(closeTag).isEmpty()) closeTag = openTag;
    group_ = Slice{};
    if (level < 1 || level > 10) return {};
    // Only level level's entry changes below, so the source may be referred to.
    const Slice& source = levels_[std::size_t(level - 1)];
    const qsizetype total = source.len;

    if (!MayOccurAsTag(source, openTag)) return {};

    const Tag endTag({"</", closeTag, ">"});
    const Tag fechaNs({"</", closeTag, ":"});

    // Skip occurrence - 1 groups: each time drop through the first closing tag.
    const int skip = std::max(0, occurrence - 1);
    int done = 0;
    qsizetype off = 0;
    SkipMemo* memo = nullptr;
    for (SkipMemo& m : skip_)
        if (m.skipped >= 0 && m.source == source && m.closeTag == closeTag) memo = &m;
    if (memo && memo->skipped <= skip) {
        done = memo->skipped;
        off = memo->offset;
    }
    bool missing = false;
    for (; done < skip; ++done) {
        const qsizetype p = FindIn(source, off, total, endTag.View(), false);
        if (p < 0) {
            missing = true;
            break;
        }
        off = p + endTag.size();
    }
    if (skip > 0) {
        if (!memo) {
            memo = &skip_[skipNext_];
            skipNext_ = (skipNext_ + 1) % skip_.size();
            memo->closeTag = closeTag.toByteArray();
            memo->source = source;
        }
        memo->skipped = done;
        memo->offset = off;
    }
    if (missing) return {};  // fewer groups than asked for

    // Only the text up to the first closing tag is searched for the start.
    qsizetype cut;
    const qsizetype c = FindIn(source, off, total, endTag.View(), false);
    qsizetype cNs = -1;
    if (c >= 0) {
        cut = c + endTag.size();
    } else {
        cNs = FindIn(source, off, total, fechaNs.View(), false);
        cut = cNs >= 0 ? cNs + fechaNs.size() : std::min(off + closeTag.size() + 3, total);
    }

    qsizetype s = FindIn(source, off, cut, Tag({"<", openTag, ">"}).View(), false);
    if (s < 0) s = FindIn(source, off, cut, Tag({"<", openTag, " "}).View(), false);
    if (s < 0) s = FindIn(source, off, cut, Tag({"<", openTag, ":"}).View(), false);
    if (s < 0) return {};

    // The group runs through the first closing tag after its start.
    qsizetype end;
    qsizetype e = c >= s ? c : FindIn(source, s, total, endTag.View(), false);
    if (e >= 0) {
        end = e + endTag.size();
    } else {
        e = FindIn(source, s, total, fechaNs.View(), false);
        if (e < 0) return {};
        end = e + fechaNs.size();
    }
    const char* d = source.owner.constData() + source.off;
    while (end > s && static_cast<unsigned char>(d[end - 1]) <= ' ') --end;

    Slice& target = levels_[std::size_t(level)];
    if (target.owner.constData() == source.owner.constData()) {
        target.off = source.off + s;
        target.len = end - s;
    } else {
        target = SliceOf(source, s, end - s);
    }
    group_ = target;
    return target.View();
}

namespace {

// A field's trimmed value in group g: from after its opening tag at p (of
// `openLen` bytes) to its closing tag at e. Without an opening tag the value
// starts after the last '>' before the closing one; empty when the closing
// tag is missing or comes first.
QByteArrayView ValueBetween(QByteArrayView g, qsizetype p, qsizetype e, qsizetype openLen)
{
    if (e < p || e < 0) return {};
    qsizetype start = 0;
    if (p >= 0) {
        start = p + openLen;
    } else {
        for (qsizetype i = e - 1; i >= 0; --i)
            if (g[i] == '>') { start = i + 1; break; }
    }
    if (e <= start) return {};
    return Trim(g.sliced(start, e - start));
}

}  // namespace

QByteArrayView TXmlScanner::Value(QByteArrayView tag, QByteArrayView stopTag) const
{
    // The usual read: a trimmed tag name, no stop tag, a group already listed.
    const qsizetype tl = tag.size();
    if (stopTag.isEmpty() && tl > 0 && fieldsOk_ && static_cast<unsigned char>(tag[0]) > ' '
        && static_cast<unsigned char>(tag[tl - 1]) > ' ' && group_ == fieldsOf_) {
        bool delim;
        const std::uint32_t h = HashNameDelim(tag, delim);
        const FieldTable::Slot& slot = fields_->Find(h, tag.data(), tl, false);
        if (slot.namePos >= 0) return ValueBetween(group_.View(), slot.pos[0], slot.pos[3], tl + 2);
        if (!delim) return {};
    }
    const QByteArrayView g = group_.View();
    const qsizetype n = g.size();
    const QByteArrayView t = Trim(tag);
    const Tag tagName({t}, true);
    qsizetype p, e;
    const QByteArrayView stop = Trim(stopTag);
    if (!stop.isEmpty()) {
        p = FindIn(group_, 0, n, Tag({"<", t, ">"}, true).View(), true);
        e = FindIn(group_, 0, n, Tag({"<", stop, ">"}, true).View(), true);
        if (e < 0) e = p;
    } else if (!FieldPair(tagName.View(), p, e)) {
        FindPairIn(group_, tagName.View(), p, e);
    }
    return ValueBetween(g, p, e, t.size() + 2);
}

QString TXmlScanner::Str(QByteArrayView tag, QByteArrayView stopTag) const
{
    return FieldText(Value(tag, stopTag));
}

QString TXmlScanner::RawStr(QByteArrayView tag, QByteArrayView stopTag) const
{
    return Text(Value(tag, stopTag));
}

int TXmlScanner::Int(QByteArrayView tag, QByteArrayView stopTag) const
{
    return ParseIntDigits(Value(tag, stopTag));
}

Decimal TXmlScanner::Dec(QByteArrayView tag, QByteArrayView stopTag) const
{
    const QByteArrayView v = Value(tag, stopTag);
    if (v.isEmpty()) return Decimal();
    return ParseDecimal(v);
}

double TXmlScanner::Dbl(QByteArrayView tag, QByteArrayView stopTag) const
{
    return ParseNumber(Value(tag, stopTag)).value_or(0.0);
}

TDateTime TXmlScanner::Date(QByteArrayView tag, QByteArrayView stopTag) const
{
    return ParseDate(Value(tag, stopTag));
}

TDateTime TXmlScanner::DateTime(QByteArrayView tag, QByteArrayView stopTag) const
{
    return ParseDateTime(Value(tag, stopTag));
}

TDateTime TXmlScanner::Time(QByteArrayView tag, QByteArrayView stopTag) const
{
    return ParseTime(Value(tag, stopTag));
}

QString TXmlScanner::CNPJCPF(QByteArrayView stopTag) const
{
    QString r = Str("CNPJ", stopTag);
    if (r.trimmed().isEmpty()) r = Str("CPF", stopTag);
    return r;
}

QByteArrayView TXmlScanner::AttributeBytes(QByteArrayView atributo, QByteArrayView tag) const
{
    return xmlscan::AttributeIn(group_.View(), atributo, tag);
}

QByteArrayView xmlscan::AttributeIn(QByteArrayView g, QByteArrayView atributo, QByteArrayView tag)
{
    if (atributo.isEmpty()) return {};
    const bool explicitEq = atributo.endsWith('=');
    auto hitFrom = [&](qsizetype from, qsizetype& hitLen) -> qsizetype {
        if (explicitEq) {
            hitLen = atributo.size();
            return Find(g, atributo, from);
        }
        Tag eq({atributo, "="});
        qsizetype p = Find(g, eq.View(), from);
        if (p < 0) p = Find(g, Tag({atributo, " "}).View(), from);
        hitLen = atributo.size() + 1;
        return p;
    };
    qsizetype hitLen = 0;
    qsizetype p = hitFrom(0, hitLen);
    if (p >= 0 && !tag.isEmpty()) {
        qsizetype t = Find(g, tag);
        if (t > p) p = hitFrom(t, hitLen);
    }
    if (p < 0) return {};
    qsizetype i = p + hitLen;
    while (i < g.size() && g[i] == ' ') ++i;
    qsizetype dq = g.indexOf('"', i);
    qsizetype sq = g.indexOf('\'', i);
    qsizetype q = dq < 0 ? sq : (sq < 0 ? dq : std::min(dq, sq));
    if (q < 0) return {};
    qsizetype close = g.indexOf(g[q], q + 1);
    if (close < 0) return {};
    return Trim(g.sliced(q + 1, close - q - 1));
}

QString TXmlScanner::Attribute(QByteArrayView atributo, QByteArrayView tag) const
{
    QByteArrayView v = AttributeBytes(atributo, tag);
    if (v.isEmpty()) return {};
    return Text(DecodeFieldText(v));
}
