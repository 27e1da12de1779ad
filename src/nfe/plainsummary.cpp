// The listing's fields read where they stand in a document's plain bytes
// (ReadNFCeSummaryFromPlainBytes in nfcesummary.h): a scan that lists the
// elements and checks the plain shape, then a look-up per field.
#include "nfe/nfcesummary.h"

#include "base/bytesearch.h"
#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/invoiceloader.h"
#include "nfe/nfeschema.h"
#include "nfe/notasfiscais.h"
#include "nfe/xmlscanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace {

// A cheap key of a name from its length and three of its bytes with ASCII
// letters folded to one case: equal for the same name in any case; matches
// are always confirmed on the bytes.
constexpr std::uint32_t Fold(char c) { return static_cast<unsigned char>(c) | 0x20u; }
constexpr std::uint32_t FoldHash(const char* p, std::size_t n)
{
    return std::uint32_t(n) << 24 ^ Fold(p[0]) << 16 ^ Fold(p[n / 2]) << 8 ^ Fold(p[n - 1]);
}
constexpr std::uint32_t FoldHash(std::string_view name) { return FoldHash(name.data(), name.size()); }

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }

// Equal bytes: names are short and mostly equal here, so they are compared
// in words, the last one overlapping the one before when the length is not
// a multiple of its size.
bool SameBytes(const char* a, const char* b, qsizetype n)
{
    const auto word4 = [](const char* p) { std::uint32_t v; std::memcpy(&v, p, 4); return v; };
    const auto word8 = [](const char* p) { std::uint64_t v; std::memcpy(&v, p, 8); return v; };
    if (n < 4) {
        for (; n > 0; --n)
            if (*a++ != *b++) return false;
        return true;
    }
    if (n <= 8) return word4(a) == word4(b) && word4(a + n - 4) == word4(b + n - 4);
    for (; n > 8; a += 8, b += 8, n -= 8)
        if (word8(a) != word8(b)) return false;
    return word8(a + n - 8) == word8(b + n - 8);
}

bool SameFolded(const char* a, const char* b, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// Bytes of element and attribute names this reader accepts. Anything else
// (a namespace prefix, a blank or line break inside a tag) sends the file to
// the full reader.
struct NameTable {
    bool first[256]{};
    bool rest[256]{};
    bool attr[256]{};
    constexpr NameTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            first[c] = letter || c == '_';
            rest[c] = letter || digit || c == '_' || c == '-' || c == '.';
            attr[c] = rest[c] || c == ':';
        }
    }
};
constexpr NameTable Names;

// Short texts that repeat from file to file (the emitter's CNPJ and name,
// the items' CFOP): each thread decodes a few recent ones once and shares
// the decoded text afterwards, instead of allocating it for every file.
// A cache is only asked for bytes that decode to one text (see Text).
class RecentTexts {
public:
    template <typename Decode>
    QString Get(QByteArrayView bytes, Decode decode)
    {
        if (bytes.size() > 64) return decode(bytes);
        for (const Kept& k : kept_)
            if (k.bytes == bytes && !k.bytes.isNull()) return k.text;
        Kept& k = kept_[next_++ % kept_.size()];
        k.bytes = bytes.toByteArray();
        k.text = decode(bytes);
        return k.text;
    }

private:
    struct Kept {
        QByteArray bytes;
        QString text;
    };
    std::array<Kept, 8> kept_;
    std::size_t next_ = 0;
};

// Per thread: one for texts taken as they are (ASCII, or code page bytes
// in a file that is not UTF-8), one for UTF-8 texts beyond ASCII.
thread_local RecentTexts recentTexts[2];

bool IsAscii(QByteArrayView v)
{
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A number or date the full reader converts from the same bytes: ASCII and
// no entity reference (it converts after decoding both).
bool PlainNumber(QByteArrayView v) { return IsAscii(v) && !v.contains('&'); }

// Whether the entity reference at p (a '&') leaves every search of the full
// reader finding what it finds in the bytes. Its text replaces "&amp;"
// first and then the other entities, so "&lt;" and "&amp;lt;" alike become
// a '<'; references that become '<', '>' or a quote are refused, the others
// (accented letters, '-', an '&') only change the texts that hold them.
bool EntityKeepsStructure(QByteArrayView bytes, qsizetype p)
{
    QByteArrayView rest = bytes.sliced(p + 1);
    if (rest.startsWith("amp;")) rest = rest.sliced(4);
    for (const QByteArrayView name : {"lt;", "gt;", "quot;", "#39;", "apos;"})
        if (rest.startsWith(name)) return false;
    return true;
}

// The listing's fields as the field schema declares them: the tag the XML
// reader looks up in its group and how it converts the text.
namespace fields {
using namespace schema;
constexpr const Field& nNF = RowOf<&TIde::nNF>(kIde);
constexpr const Field& emitCNPJCPF = RowOf<&TEmit::CNPJCPF>(kEmit);
constexpr const Field& emitXNome = RowOf<&TEmit::xNome>(kEmit);
constexpr const Field& CFOP = RowOf<&TProd::CFOP>(kProd);
constexpr const Field& itemVProd = RowOf<&TProd::vProd>(kProd);
constexpr const Field& itemVDesc = RowOf<&TProd::vDesc>(kProd);
constexpr const Field& vProd = RowOf<&TICMSTot::vProd>(kICMSTot);
constexpr const Field& vDesc = RowOf<&TICMSTot::vDesc>(kICMSTot);
constexpr const Field& vNF = RowOf<&TICMSTot::vNF>(kICMSTot);
constexpr const Field& chNFe = RowOf<&TProcNFe::chNFe>(kProcNFe);
constexpr const Field& dhRecbto = RowOf<&TProcNFe::dhRecbto>(kProcNFe);
}  // namespace fields


struct Element {
    std::int32_t start;    // '<' of the start tag
    std::int32_t inner;    // after the start tag's '>'
    std::int32_t close;    // '<' of the end tag (inner for an empty-element tag)
    std::int32_t next;     // index of the first element after this one's descendants
    std::int32_t name;     // offset of the name
    std::uint32_t hash;    // FoldHash of the name
    std::uint16_t nameLen;
    bool bare;             // start tag is exactly "<name>"
    bool leaf;             // holds text only: no element, no CDATA section
    bool empty;            // written as one empty-element tag "<name .../>"
};

// The first byte at or after q that cannot continue a name; `end` when the
// name runs to the end.
inline const char* NameEnd(const char* q, const char* end)
{
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    // Sixteen bytes at a time: letters (either case), digits, '_', '-', '.'.
    const __m128i caseBit = _mm_set1_epi8(0x20), beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1);
    const __m128i before0 = _mm_set1_epi8('0' - 1), after9 = _mm_set1_epi8('9' + 1);
    const __m128i under = _mm_set1_epi8('_'), dash = _mm_set1_epi8('-'), dot = _mm_set1_epi8('.');
    for (; end - q >= 16; q += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i lower = _mm_or_si128(x, caseBit);
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, beforeA), _mm_cmplt_epi8(lower, afterZ));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, before0), _mm_cmplt_epi8(x, after9));
        const __m128i punct = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, under), _mm_cmpeq_epi8(x, dash)),
                                           _mm_cmpeq_epi8(x, dot));
        const unsigned other =
            ~unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), punct))) & 0xFFFFu;
        if (other) return q + bytesearch::CountTrailingZeros(other);
    }
#endif
    while (q < end && Names.rest[static_cast<unsigned char>(*q)]) ++q;
    return q;
}

class PlainReader {
public:
    // Lists every element of a document's bytes (which must outlive the
    // reading); false when they are not of the plain shape. The default
    // namespace declarations, which the full reader's text goes without,
    // are counted, and a start tag that only holds one counts as bare; the
    // positions of the end markers that cut documents are listed.
    bool Scan(QByteArrayView bytes);
    // After Scan: namespace declarations met as attributes, and the end
    // markers met.
    qsizetype NamespaceAttributes() const { return nsCount_; }
    const notasfiscais::EndMarkers& Markers() const { return markers_; }
    // The offset just after the root element's end tag.
    qsizetype RootEnd() const { return rootEnd_; }
    // Gives back the room an unusually large document took.
    void Release()
    {
        if (capacity_ > 65536) {
            els_.reset();
            capacity_ = 0;
            dets_ = {};
        }
    }
    // The listing's fields; `utf8`: the bytes are well-formed UTF-8, which
    // the full reader decodes to its code page (else it takes them as they
    // are). False when a field is not read as the full reader reads it.
    bool Read(TNFCeSummary& out, bool utf8);

private:
    // Invoices nest a dozen levels at most; far deeper nesting is left to the
    // full reader rather than compared level by level.
    static constexpr int MaxDepth = 256;

    // Twice the room for elements; the first `listed` ones are kept.
    void Grow(int listed);
    // The rest of a start tag from q, after its name, when it is not
    // "<name>": sets the element's bare, empty and inner, and p after it.
    // An attribute value must hold no entity reference.
    bool ScanAttributes(const char*& p, const char* q, Element& e);
    bool CheckEmptyElementNames() const;
    bool Converts(const Element& e) const;
    // Lists the end tag at p if it is one of the markers documents are cut
    // at ("</NFe>", "</nfeProc>", "</procNFe>": end tags only, as no other
    // '<' is left in a text of the plain shape).
    void NoteEndMarker(const Element& e, qsizetype p)
    {
        if (e.nameLen == 3) {
            if (NameIs(e, "NFe")) markers_.nfe.push_back(p);
        } else if (e.nameLen == 7) {
            if (NameIs(e, "nfeProc")) markers_.nfeProc.push_back(p);
            else if (NameIs(e, "procNFe")) markers_.procNFe.push_back(p);
        }
    }
    bool ReadItems(std::vector<TNFCeItemSummary>& items) const;
    // Field `row` of group g converted as the XML reader converts it. A
    // text that repeats from file to file is shared with the recent ones.
    template <typename T>
    bool Read(int g, const schema::Field& row, T& out, bool repeats = true) const;
    // A field's text decoded as the XML reader decodes it (`as`: Text or RawText).
    bool Text(QByteArrayView v, schema::ReadAs as, QString& out, bool repeats = true) const;

    bool NameIs(const Element& e, std::string_view name) const
    {
        return e.nameLen == name.size() && std::memcmp(d_ + e.name, name.data(), name.size()) == 0;
    }
    bool NameFolds(const Element& e, std::string_view name) const
    {
        return e.nameLen == name.size() && SameFolded(d_ + e.name, name.data(), e.nameLen);
    }
    // The first element named `name` (this case) of the subtree at g, g itself
    // included. -1 when there is none.
    int Group(int g, std::string_view name) const;
    // The trimmed text of the first element of the subtree at g named
    // `tag` in any case, as a field read of group g finds it; false when
    // that element is not a plain text field.
    bool Field(int g, std::string_view tag, QByteArrayView& value) const;

    const char* d_ = nullptr;
    qsizetype n_ = 0;
    // The elements in the order of their start tags; their room is kept
    // from document to document.
    std::unique_ptr<Element[]> els_;
    std::size_t capacity_ = 0;
    int count_ = 0;
    int ide_ = -1, emit_ = -1, total_ = -1, prot_ = -1;
    std::vector<int> dets_;
    int open_[MaxDepth];  // elements whose end tag is still to come
    // Per open element, one bit per name key of it and its ancestors: a
    // clear bit spares comparing a new name with every ancestor.
    std::uint64_t keys_[MaxDepth + 1];
    qsizetype ini_ = -1, fim_ = -1;  // first "<det nItem=", first "<total"
    qsizetype nsCount_ = 0, rootEnd_ = 0;
    bool utf8_ = false;    // see Read
    double versao_ = 0;    // the document's layout version
    notasfiscais::EndMarkers markers_;
};

// The default namespace declaration the reader's text goes without.
constexpr std::string_view DefaultNamespace = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

void PlainReader::Grow(int listed)
{
    const std::size_t capacity = std::max<std::size_t>(1024, capacity_ * 2);
    auto bigger = std::make_unique_for_overwrite<Element[]>(capacity);
    if (listed > 0) std::memcpy(bigger.get(), els_.get(), std::size_t(listed) * sizeof(Element));
    els_ = std::move(bigger);
    capacity_ = capacity;
}

bool PlainReader::ScanAttributes(const char*& p, const char* q, Element& e)
{
    // After the name of a start tag that is not "<name>": attributes
    // name="value" or name='value' (no '<' in the value), then '>' or "/>".
    const char* const end = d_ + n_;
    e.bare = false;
    while (*q != '>') {
        if (*q == '/') {
            if (q + 1 >= end || q[1] != '>') return false;
            e.empty = true;
            ++q;
            break;
        }
        if (*q != ' ') return false;
        if (std::size_t(end - q) > DefaultNamespace.size()
            && std::memcmp(q, DefaultNamespace.data(), DefaultNamespace.size()) == 0) {
            // A default namespace declaration: the text the reader searches
            // goes without it, so a tag holding only this one is bare there.
            const char* const after = q + DefaultNamespace.size();
            if (*after != ' ' && *after != '>' && *after != '/') return false;
            if (q == p + 1 + e.nameLen && *after == '>') e.bare = true;
            ++nsCount_;
            q = after;
            continue;
        }
        while (q < end && *q == ' ') ++q;
        if (q >= end) return false;
        if (*q == '>' || *q == '/') continue;
        const char* const a = q;
        while (q < end && Names.attr[static_cast<unsigned char>(*q)]) ++q;
        if (q == a || q + 1 >= end || *q != '=' || (q[1] != '"' && q[1] != '\'')) return false;
        const char quote = q[1];
        const char* const v = q + 2;
        q = static_cast<const char*>(std::memchr(v, quote, std::size_t(end - v)));
        if (!q || std::memchr(v, '<', std::size_t(q - v)) || std::memchr(v, '&', std::size_t(q - v))) return false;
        ++q;
        if (q >= end || (*q != ' ' && *q != '>' && *q != '/')) return false;
    }
    e.inner = std::int32_t(q + 1 - d_);
    p = q + 1;
    return true;
}

bool PlainReader::Scan(QByteArrayView text)
{
    d_ = text.data();
    n_ = text.size();
    nsCount_ = rootEnd_ = 0;
    markers_.Clear();
    count_ = 0;
    dets_.clear();
    ide_ = emit_ = total_ = prot_ = -1;
    ini_ = fim_ = -1;
    if (n_ >= INT32_MAX / 2) return false;
    // The loop keeps its state in locals (the element stores cannot then be
    // taken to change it) and leaves it in the members when it succeeds.
    const char* const d = d_;
    const char* const end = d + n_;
    Element* els = els_.get();
    int count = 0, depth = 0;
    int ideAt = -1, emitAt = -1, totalAt = -1, protAt = -1;
    qsizetype ini = -1, fim = -1;
    bool empties = false, rootDone = false;
    // What a start tag tells, as it is listed: the groups read, the items,
    // where the items' text starts and ends. Every '<' of the text opens a
    // listed tag, an end tag or a CDATA section, so the first "<det nItem="
    // and the first "<total" are start tags of listed elements.
    const auto note = [&](const Element& e) {
        const char* const name = d + e.name;
        if (fim < 0 && *name == 't' && e.nameLen >= 5 && std::memcmp(name, "total", 5) == 0) fim = e.start;
        switch (e.nameLen) {
        case 3:
            if (ini < 0 && QByteArrayView(d + e.start, e.inner - e.start).startsWith("<det nItem=")) ini = e.start;
            if (e.empty) break;
            if (std::memcmp(name, "ide", 3) == 0) {
                if (ideAt < 0) ideAt = count;
            } else if (std::memcmp(name, "det", 3) == 0) {
                dets_.push_back(count);
            }
            break;
        case 4:
            if (emitAt < 0 && !e.empty && std::memcmp(name, "emit", 4) == 0) emitAt = count;
            break;
        case 5:
            if (totalAt < 0 && !e.empty && std::memcmp(name, "total", 5) == 0) totalAt = count;
            break;
        case 7:
            if (protAt < 0 && !e.empty && std::memcmp(name, "protNFe", 7) == 0) protAt = count;
            break;
        default: break;
        }
    };
    keys_[0] = 0;
    const char* p = d;
    for (;;) {
        const char* const hit = xmlscan::NextTagStart(p, end);
        // Text outside the root element may only be blank.
        if (depth == 0)
            for (const char* t = p, *to = hit ? hit : end; t < to; ++t)
                if (static_cast<unsigned char>(*t) > ' ') return false;
        if (!hit) break;
        p = hit;
        if (end - p < 2) return false;
        const char c = p[1];
        if (c == '/') {
            // "</name>" closing the innermost open element, same name and case.
            if (depth == 0) return false;
            const int i = open_[depth - 1];
            Element& e = els[i];
            const char* const q = p + 2 + e.nameLen;
            if (q >= end || *q != '>' || !SameBytes(p + 2, d + e.name, e.nameLen)) return false;
            e.close = std::int32_t(p - d);
            e.next = count;
            e.leaf = e.leaf && count == i + 1;
            // Only names that start with d, h or r can need converting.
            if (const std::uint32_t first = Fold(d[e.name]); (first == 'd' || first == 'h' || first == 'r') && !Converts(e))
                return false;
            NoteEndMarker(e, p - d);
            if (--depth == 0) {
                rootDone = true;
                rootEnd_ = q + 1 - d;
            }
            p = q + 1;
        } else if (c == '!') {
            // Only CDATA sections inside an element, holding no '<'.
            static constexpr std::string_view cdata = "<![CDATA[";
            if (depth == 0 || end - p < qsizetype(cdata.size()) || std::memcmp(p, cdata.data(), cdata.size()) != 0)
                return false;
            const qsizetype from = p - d + qsizetype(cdata.size());
            const qsizetype close = bytesearch::IndexOf(text, "]]>", from);
            if (close < 0 || std::memchr(d + from, '<', std::size_t(close - from))) return false;
            els[open_[depth - 1]].leaf = false;
            p = d + close + 3;
        } else {
            // A start tag: "<name>", "<name attr="v" ...>" or "<name .../>".
            if (rootDone && depth == 0) return false;  // a second root
            if (!Names.first[static_cast<unsigned char>(c)]) return false;
            const char* const q = NameEnd(p + 2, end);
            if (q >= end || q - (p + 1) > 0xFFFF) return false;
            if (std::size_t(count) == capacity_) {
                Grow(count);
                els = els_.get();
            }
            Element& e = els[count];
            e.start = std::int32_t(p - d);
            e.name = e.start + 1;
            e.nameLen = std::uint16_t(q - (p + 1));
            e.hash = FoldHash(p + 1, e.nameLen);
            e.empty = false;
            if (*q == '>') {
                e.bare = true;
                e.inner = std::int32_t(q + 1 - d);
                p = q + 1;
            } else if (!ScanAttributes(p, q, e)) {
                return false;
            }
            if (e.empty) {
                if (depth == 0) return false;
                e.close = e.inner;
                e.next = count + 1;
                e.leaf = true;
                empties = true;
                note(e);
                ++count;
                continue;
            }
            if (depth >= MaxDepth) return false;
            // No element inside one of the same name, in any case: the
            // substring searches pair a name's first start and end tags.
            const std::uint64_t bit = std::uint64_t(1) << ((e.hash ^ e.hash >> 8 ^ e.hash >> 16) & 63);
            if (keys_[depth] & bit)
                for (int k = 0; k < depth; ++k) {
                    const Element& a = els[open_[k]];
                    if (a.hash == e.hash && a.nameLen == e.nameLen && SameFolded(d + a.name, d + e.name, e.nameLen))
                        return false;
                }
            e.leaf = true;
            note(e);
            keys_[depth + 1] = keys_[depth] | bit;
            open_[depth++] = count++;
        }
    }
    count_ = count;
    ide_ = ideAt;
    emit_ = emitAt;
    total_ = totalAt;
    prot_ = protAt;
    ini_ = ini;
    fim_ = fim;
    return rootDone && depth == 0 && (!empties || CheckEmptyElementNames());
}

// An empty-element tag must not share its name with an element that has
// start and end tags: a group search for "<name " could stop at it. Names
// are compared by their keys only (a shared key sends the file to the full
// reader), so that a document of many such tags costs no more than sorting.
bool PlainReader::CheckEmptyElementNames() const
{
    const Element* const els = els_.get();
    std::vector<std::uint32_t> named;
    named.reserve(std::size_t(count_));
    for (const Element* e = els; e != els + count_; ++e)
        if (!e->empty) named.push_back(e->hash);
    std::sort(named.begin(), named.end());
    for (const Element* e = els; e != els + count_; ++e)
        if (e->empty && std::binary_search(named.begin(), named.end(), e->hash)) return false;
    return true;
}

int PlainReader::Group(int g, std::string_view name) const
{
    for (int i = g; i < els_[std::size_t(g)].next; ++i) {
        const Element& e = els_[std::size_t(i)];
        if (!e.empty && NameIs(e, name)) return i;
    }
    return -1;
}

bool PlainReader::Field(int g, std::string_view tag, QByteArrayView& value) const
{
    value = {};
    if (g < 0) return true;  // no group: every field reads empty
    const std::uint32_t h = FoldHash(tag);
    for (int i = g; i < els_[std::size_t(g)].next; ++i) {
        const Element& e = els_[std::size_t(i)];
        if (e.empty || e.hash != h || !NameFolds(e, tag)) continue;
        if (!e.bare || !e.leaf) return false;
        value = xmlscan::Trim(QByteArrayView(d_ + e.inner, e.close - e.inner));
        return true;
    }
    return true;
}

// Every field the full reader converts in a way that can fail must convert:
// the dates (any element of their names, wherever it is) and the item
// numbers; a retTransp group (its cMunFG must be a whole number) is left to
// the full reader.
bool PlainReader::Converts(const Element& e) const
{
    enum Kind { Date, DateTime, Time, Refuse };
    struct Named {
        std::string_view upper;
        Kind kind;
        std::uint32_t hash;
    };
    static constexpr Named named[] = {
        {"DHEMI", DateTime, FoldHash("DHEMI")},       {"DHSAIENT", DateTime, FoldHash("DHSAIENT")},
        {"DHCONT", DateTime, FoldHash("DHCONT")},     {"DHRECBTO", DateTime, FoldHash("DHRECBTO")},
        {"DEMI", Date, FoldHash("DEMI")},             {"DSAIENT", Date, FoldHash("DSAIENT")},
        {"DPAG", Date, FoldHash("DPAG")},             {"DDI", Date, FoldHash("DDI")},
        {"DDESEMB", Date, FoldHash("DDESEMB")},       {"DFAB", Date, FoldHash("DFAB")},
        {"DVAL", Date, FoldHash("DVAL")},             {"DCOMPET", Date, FoldHash("DCOMPET")},
        {"DVENC", Date, FoldHash("DVENC")},           {"HSAIENT", Time, FoldHash("HSAIENT")},
        {"RETTRANSP", Refuse, FoldHash("RETTRANSP")},
    };
    for (const Named& n : named) {
        if (e.hash != n.hash || !NameFolds(e, n.upper)) continue;
        if (n.kind == Refuse || !e.bare || !e.leaf) return false;
        const QByteArrayView v = xmlscan::Trim(QByteArrayView(d_ + e.inner, e.close - e.inner));
        if (!PlainNumber(v)) return false;
        try {
            switch (n.kind) {
            case Date: xmlscan::ParseDate(v); break;
            case DateTime: xmlscan::ParseDateTime(v); break;
            case Time: xmlscan::ParseTime(v); break;
            case Refuse: break;
            }
        } catch (const VerixaError&) {
            return false;
        }
        return true;
    }
    return true;
}

// The items as the full reader cuts them: every "det" element, each starting
// with the one attribute nItem, quoted like the document's versao, holding a
// number written as the reader writes it back; all of them between the first
// "<det nItem=" and the first "<total".
bool PlainReader::ReadItems(std::vector<TNFCeItemSummary>& items) const
{
    if (dets_.empty()) return true;
    const QByteArrayView text(d_, n_);
    const char quote = bytesearch::IndexOf(text, "versao=\"") >= 0 ? '"' : '\'';
    static constexpr QByteArrayView head = "<det nItem=";
    const qsizetype ini = ini_, fim = fim_;
    const bool quebras = ini >= 0 && fim > ini && std::memchr(d_ + ini, '\r', std::size_t(fim - ini))
                         && bytesearch::IndexOf(text.sliced(ini, fim - ini), "\r\n") >= 0;
    items.reserve(dets_.size());
    for (const int i : dets_) {
        const Element& e = els_[std::size_t(i)];
        // Inside the text the items are cut from, end tag included.
        if (ini < 0 || fim <= ini || e.start < ini || e.close + 6 > fim) return false;
        const QByteArrayView tag(d_ + e.start, e.inner - e.start);
        if (!tag.startsWith(head) || tag.size() < head.size() + 4 || tag[head.size()] != quote
            || tag[tag.size() - 2] != quote)
            return false;
        const QByteArrayView number = tag.sliced(head.size() + 1, tag.size() - head.size() - 3);
        if (number.size() > 9 || (number.size() > 1 && number[0] == '0')) return false;
        for (char c : number)
            if (c < '0' || c > '9') return false;

        TNFCeItemSummary item;
        const int prod = Group(i, "prod");
        if (quebras) {
            // The items' text loses its line-break pairs before it is cut.
            // Between tags and at a value's trimmed ends that changes
            // nothing; a value with a pair inside is left to the full reader.
            QByteArrayView v;
            for (const schema::Field* row : {&fields::CFOP, &fields::itemVProd, &fields::itemVDesc})
                if (!Field(prod, row->xml.tag, v) || v.contains("\r\n")) return false;
        }
        if (!Read(prod, fields::CFOP, item.CFOP) || !Read(prod, fields::itemVProd, item.vProd)
            || !Read(prod, fields::itemVDesc, item.vDesc))
            return false;
        items.push_back(std::move(item));
    }
    return true;
}

bool PlainReader::Text(QByteArrayView v, schema::ReadAs as, QString& out, bool repeats) const
{
    QString (*decode)(QByteArrayView) = nullptr;
    if (as == schema::ReadAs::Text) decode = xmlscan::FieldText;
    else if (as == schema::ReadAs::RawText) decode = DecodeCp1252;
    else return false;
    // The value as the full reader's text holds it (decoded to the code page
    // when it is UTF-8 beyond ASCII, its entities replaced), then decoded as
    // a field.
    const bool utf8 = utf8_ && !IsAscii(v);
    const bool entities = v.contains('&');
    const auto read = [&](QByteArrayView raw) {
        if (!utf8 && !entities) return decode(raw);
        QByteArray t = utf8 ? notasfiscais::Utf8CharsToCp1252(raw) : raw.toByteArray();
        return decode(entities ? notasfiscais::DecodeEntities(std::move(t)) : t);
    };
    // Without entities (and read fields hold no CDATA section) both ways of
    // decoding give the same text, so equal bytes of files of one kind
    // (UTF-8 beyond ASCII or not) give equal texts.
    out = !repeats || entities ? read(v) : recentTexts[utf8 ? 1 : 0].Get(v, read);
    return true;
}

template <typename T>
bool PlainReader::Read(int g, const schema::Field& row, T& out, bool repeats) const
{
    using schema::ReadAs;
    if (!row.xml.inside.empty() || !row.xml.range.ContainsXml(versao_)) return false;
    QByteArrayView v;
    if (!Field(g, row.xml.tag, v)) return false;
    const bool plain = PlainNumber(v);
    const ReadAs as = row.ReadAsFor(row.xml.readAs);
    if constexpr (std::is_same_v<T, QString>) {
        return Text(v, as, out, repeats);
    } else if constexpr (std::is_same_v<T, int>) {
        if (as != ReadAs::Int || !plain) return false;
        out = xmlscan::ParseIntDigits(v);
        return true;
    } else if constexpr (std::is_same_v<T, Decimal>) {
        if (as != ReadAs::Decimal || !plain) return false;
        if (!v.isEmpty()) out = xmlscan::ParseDecimal(v);
        return true;
    } else {
        static_assert(std::is_same_v<T, TDateTime>, "a kind of field the listing does not read");
        if (as != ReadAs::DateTime || !plain) return false;
        out = xmlscan::ParseDateTime(v);  // converts: checked while listing
        return true;
    }
}

bool PlainReader::Read(TNFCeSummary& out, bool utf8)
{
    utf8_ = utf8;
    const QByteArrayView text(d_, n_);
    // The attributes the full reader insists on, found the way it finds
    // them (the first "Id=" from "infNFe" on, wherever it stands): a digit
    // in the Id, a number in versao. It decodes them first, so a value with
    // an entity reference is left to it.
    const QByteArrayView id = xmlscan::AttributeIn(text, "Id", "infNFe");
    if (id.contains('&') || !std::any_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const QByteArrayView versao = xmlscan::AttributeIn(text, "versao", "infNFe");
    versao_ = PlainNumber(versao) ? xmlscan::ParseNumber(versao).value_or(-1) : -1;
    if (versao_ == -1) return false;

    if (!Read(ide_, fields::nNF, out.nNF)) return false;

    // The emitter's CNPJ, else its CPF: two text fields.
    static_assert(fields::emitCNPJCPF.xml.readAs == schema::ReadAs::CnpjCpf);
    QByteArrayView v;
    if (!Field(emit_, fields::emitCNPJCPF.xml.tag, v) || !Text(v, schema::ReadAs::Text, out.emitCNPJCPF)) return false;
    if (out.emitCNPJCPF.trimmed().isEmpty()
        && (!Field(emit_, "CPF", v) || !Text(v, schema::ReadAs::Text, out.emitCNPJCPF)))
        return false;
    if (!Read(emit_, fields::emitXNome, out.emitXNome)) return false;

    if (!ReadItems(out.items)) return false;

    const int icmsTot = total_ < 0 ? -1 : Group(total_, "ICMSTot");
    if (!Read(icmsTot, fields::vProd, out.vProd) || !Read(icmsTot, fields::vDesc, out.vDesc)
        || !Read(icmsTot, fields::vNF, out.vNF))
        return false;
    return Read(prot_, fields::chNFe, out.chNFe, false) && Read(prot_, fields::dhRecbto, out.dhRecbto);
}

}  // namespace

namespace {

// One reader per thread: its element lists keep their room from file to file.
thread_local PlainReader reader;

// The bytes a document is read from in place: no TXT-layout header word and
// no entity reference that changes how the full reader's text is searched
// (EntityKeepsStructure). Counts the default namespace declarations in them
// and tells whether any byte is beyond ASCII. False for other bytes.
bool PlainBytes(QByteArrayView bytes, qsizetype& declarations, bool& beyondAscii)
{
    const char* d = bytes.data();
    const qsizetype n = bytes.size();
    const QByteArrayView ns(DefaultNamespace.data(), qsizetype(DefaultNamespace.size()));
    declarations = 0;
    unsigned high = 0;
    // At "NO", " x" or '&': false for a header word or an entity that
    // changes the structure; counts a declaration.
    const auto look = [&](qsizetype p) {
        if (d[p] == '&') return EntityKeepsStructure(bytes, p);
        if (d[p] == 'N') return !TxtHeaderWordAt(bytes, p);
        if (bytes.sliced(p).startsWith(ns)) ++declarations;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    const __m128i amp = _mm_set1_epi8('&'), bigN = _mm_set1_epi8('N'), bigO = _mm_set1_epi8('O');
    const __m128i blank = _mm_set1_epi8(' '), x = _mm_set1_epi8('x');
    for (; i + 17 <= n; i += 16) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
        high |= unsigned(_mm_movemask_epi8(x0));
        const __m128i pairs = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(x0, bigN), _mm_cmpeq_epi8(x1, bigO)),
                         _mm_and_si128(_mm_cmpeq_epi8(x0, blank), _mm_cmpeq_epi8(x1, x))),
            _mm_cmpeq_epi8(x0, amp));
        for (unsigned m = unsigned(_mm_movemask_epi8(pairs)); m; m &= m - 1)
            if (!look(i + bytesearch::CountTrailingZeros(m))) return false;
    }
#endif
    for (; i < n; ++i) {
        const char c = d[i];
        high |= static_cast<unsigned char>(c) & 0x80u;
        const char next = i + 1 < n ? d[i + 1] : 0;
        if ((c == '&' || (c == 'N' && next == 'O') || (c == ' ' && next == 'x')) && !look(i)) return false;
    }
    beyondAscii = high != 0;
    return true;
}

}  // namespace

std::optional<TNFCeSummary> ReadNFCeSummaryFromPlainBytes(QByteArrayView bytes)
{
    // The text the full reader searches is these bytes after the
    // declaration, decoded to its code page, cut at the end of the one
    // document and without its default namespace declarations. Where every
    // such declaration is an attribute (one that ends a start tag or is
    // followed by another; a tag that holds only it is bare, as in that
    // text) and the document is the root element, every search the reading
    // makes finds
    // the same elements in the bytes as they are (decoding turns each
    // character beyond ASCII into one byte beyond ASCII or a '?', and no
    // such character can stand in a name or a tag), so no text is prepared:
    // only the values read are decoded.
    qsizetype declarations = 0;
    bool beyondAscii = false;
    if (!PlainBytes(bytes, declarations, beyondAscii)) return std::nullopt;
    qsizetype start = 0;
    if (const qsizetype d0 = bytesearch::IndexOf(bytes, "<?"); d0 >= 0) {
        if (const qsizetype e = bytesearch::IndexOf(bytes, "?>", d0 + 2); e >= 0) {
            if (d0 != 0 || !xmlscan::IsUtf8Declared(bytes)) return std::nullopt;
            // Nothing in the declaration that could start a tag or be taken
            // for a namespace declaration.
            const QByteArrayView declaration = bytes.first(e);
            if (declaration.lastIndexOf('<') != 0 || declaration.contains(" x")) return std::nullopt;
            start = e + 2;
        }
    }
    const QByteArrayView body = bytes.sliced(start);

    struct Release {
        ~Release() { reader.Release(); }
    } release;
    if (!reader.Scan(body) || reader.NamespaceAttributes() != declarations) return std::nullopt;
    // One document, which is the root element, as the documents are cut.
    thread_local std::vector<QByteArrayView> docs;
    notasfiscais::CutDocuments(body, reader.Markers(), docs);
    if (docs.size() != 1 || docs[0].data() != body.data() || docs[0].size() != reader.RootEnd()) return std::nullopt;
    // Bytes that are not UTF-8 are read as they are, in the code page.
    const bool utf8 = !beyondAscii || notasfiscais::IsWellFormedUtf8(bytes);
    TNFCeSummary out;
    if (!reader.Read(out, utf8)) return std::nullopt;
    return out;
}
