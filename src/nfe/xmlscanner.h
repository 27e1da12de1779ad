#pragma once

#include "base/bytesearch.h"
#include "base/decimal.h"
#include "base/tdatetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif
#include <memory>
#include <optional>
#include <vector>

// The text-search state of one XML reader.
//
// The text is held one byte per character in the reading code page (CP1252),
// so every search works on raw bytes and a field value becomes a QString only
// when it is returned. Groups are slices of the text they were extracted from;
// a slice keeps its text alive, so the group and the groups of each level stay
// valid when the text is replaced.
//
// Searches are plain substring searches with their first occurrence; group and
// attribute names match case-sensitively, field tags case-insensitively (ASCII).
class TXmlScanner {
public:
    TXmlScanner();
    ~TXmlScanner();
    TXmlScanner(TXmlScanner&&) noexcept;
    TXmlScanner& operator=(TXmlScanner&&) noexcept;

    // The whole text being read (bytes in the reading code page).
    void SetText(QByteArray text);
    // A text whose bytes from `start` on equal those of `base` from
    // start + delta on, and whose bytes before `start` hold no '<': tag
    // searches then use the index of base instead of indexing this text.
    void SetTextMirror(QByteArray text, const QByteArray& base, qsizetype start, qsizetype delta);
    QByteArrayView TextBytes() const { return text_; }
    const QByteArray& TextArray() const { return text_; }

    // The group most recently extracted: the scope of field and attribute reads.
    QByteArrayView GroupBytes() const { return group_.View(); }
    // Makes the whole text the current group.
    void GroupWholeText();

    // ---- reading, on ASCII names ------------------------------------------------
    // The group from "<openTag" through the first "</closeTag>" after it
    // (closeTag defaults to openTag), occurrence `occurrence` inside the group
    // last extracted at `level` - 1 (level 0: the whole text); it becomes
    // the current group and the group of `level`. Empty when the group is absent; a failed
    // extraction empties the group and keeps the level's last group.
    QByteArrayView Extract(int level, QByteArrayView openTag, int occurrence = 1,
                           QByteArrayView closeTag = {});
    // The trimmed raw value of a field tag inside the group (no decoding).
    QByteArrayView Value(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    QString Str(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    QString RawStr(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    int Int(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    Decimal Dec(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    double Dbl(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    TDateTime Date(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    TDateTime DateTime(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    TDateTime Time(QByteArrayView tag, QByteArrayView stopTag = {}) const;
    QString CNPJCPF(QByteArrayView stopTag = {}) const;
    QString Attribute(QByteArrayView atributo, QByteArrayView tag = {}) const;
    QByteArrayView AttributeBytes(QByteArrayView atributo, QByteArrayView tag = {}) const;

private:
    // A slice of a byte buffer that keeps the buffer alive.
    struct Slice {
        QByteArray owner;
        qsizetype off = 0;
        qsizetype len = 0;
        QByteArrayView View() const { return QByteArrayView(owner.constData() + off, len); }
        bool operator==(const Slice& o) const
        {
            return owner.constData() == o.owner.constData() && off == o.off && len == o.len;
        }
    };
    Slice SliceOf(const Slice& parent, qsizetype off, qsizetype len) const;
    // First occurrence of needle starting in [from, to - needle size] of the
    // slice (positions relative to it); ci: ASCII letters in any case, needle
    // upper-case. Tag-shaped needles are looked up in the index of the text.
    qsizetype FindIn(const Slice& s, qsizetype from, qsizetype to, QByteArrayView needle,
                     bool ci) const;

    // The first "<NAME>" and "</NAME>" in the slice, NAME upper-case, any case in the text.
    // False only when no tag named `name` (no delimiters in it; any case)
    // occurs in the indexed text that s is a slice of.
    bool MayOccurAsTag(const Slice& s, QByteArrayView name) const;

    void FindPairIn(const Slice& s, QByteArrayView upperName, qsizetype& open, qsizetype& close) const;

    // The first "<NAME>" and "</NAME>" of every tag name inside one group,
    // listed in one pass over the group, so that reading its many fields costs
    // a lookup each. Built for a group on its second field read.
    struct FieldTable;
    mutable std::unique_ptr<FieldTable> fields_;
    mutable Slice fieldsOf_;
    mutable bool fieldsOk_ = false;
    mutable const char* usesOf_ = nullptr;  // group counted, by address and size
    mutable qsizetype usesLen_ = 0;
    mutable int fieldUses_ = 0;
    bool FieldPair(QByteArrayView upperName, qsizetype& open, qsizetype& close) const;
    // FindIn answered from the field table when s is its group; -2 when it cannot tell.
    qsizetype FieldFind(const Slice& s, qsizetype from, qsizetype to, QByteArrayView needle,
                         bool ci) const;

    // Every "<name" and "</name" of the text by name, built on the first search
    // after the text changes: a tag search costs a lookup instead of a scan.
    struct TagIndex;
    mutable std::array<std::unique_ptr<TagIndex>, 2> index_;
    TagIndex* IndexOf(const QByteArray& buffer) const;
    struct Mirror {
        QByteArray base;
        qsizetype start = 0;
        qsizetype delta = 0;
    } mirror_;
    mutable std::uint64_t useClock_ = 0;

    QByteArray text_;
    Slice group_;
    std::array<Slice, 11> levels_;

    // Where the occurrence skip of the last extraction stopped, so that reading
    // occurrences 1, 2, 3 ... of a repeated group costs one pass, not one per
    // occurrence.
    struct SkipMemo {
        Slice source;
        QByteArray closeTag;
        int skipped = -1;
        qsizetype offset = 0;
    };
    std::array<SkipMemo, 4> skip_;
    std::size_t skipNext_ = 0;
};

// Conversions of the reader, exposed for their tests.
namespace xmlscan {

// Leading and trailing bytes <= ' ' removed.
QByteArrayView Trim(QByteArrayView s);
// Field-text decoding: CDATA markers, the five character entities and hex references.
QByteArray DecodeFieldText(QByteArrayView value);
// A text field's raw value as TXmlScanner::Str returns it: decoded, as text.
QString FieldText(QByteArrayView value);
// Both "." and "," as decimal separator, the last one kept; nullopt when not a number.
std::optional<double> ParseNumber(QByteArrayView text);
// ParseNumber rounded to four places, ties to even; 0 when not a number or out of range.
Decimal ParseDecimal(QByteArrayView text);
// Digits only, as a 32-bit integer; 0 when none or too large.
int ParseIntDigits(QByteArrayView text);
// Date, date-time and time kinds; empty gives 0; malformed throws VerixaError.
TDateTime ParseDate(QByteArrayView text);
TDateTime ParseDateTime(QByteArrayView text);
TDateTime ParseTime(QByteArrayView text);
// A whole integer as Delphi's StrToInt takes it: optional sign, decimal digits.
// Throws VerixaError "'TEXT' is not a valid integer value" otherwise.
int StrToInt(QByteArrayView text);
// True when "encoding" occurs in the first 50 characters, lower-cased, and
// "utf-8" after it.
bool IsUtf8Declared(QByteArrayView text);
// Strict UTF-8 decoding; empty when the bytes are not valid UTF-8.
QString DecodeUtf8Strict(QByteArrayView bytes);
// Texts up to this size (default 4 MB) get a tag index; larger ones are
// scanned. Tests and the fuzz target set 0 to compare both ways of searching.
void SetMaxIndexedSize(qsizetype bytes);
// The trimmed raw value of attribute `atributo` in text g, as
// TXmlScanner::AttributeBytes finds it in its group.
QByteArrayView AttributeIn(QByteArrayView g, QByteArrayView atributo, QByteArrayView tag = {});

// The first '<' in [p, end), or nullptr: sixteen bytes at a time where the
// processor has SSE2 (every x86-64 one); elsewhere the short runs between
// an invoice's tags are stepped over byte by byte before the general byte
// search is called.
inline const char* NextTagStart(const char* p, const char* end)
{
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    // Sixteen bytes at a time: one compare and a bit mask per block.
    const __m128i lt = _mm_set1_epi8('<');
    for (; end - p >= 16; p += 16) {
        const int m = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lt));
        if (m) return p + bytesearch::CountTrailingZeros(unsigned(m));
    }
    for (; p < end; ++p)
        if (*p == '<') return p;
    return nullptr;
#else
    for (const char* stop = end - p > 16 ? p + 16 : end; p < stop; ++p)
        if (*p == '<') return p;
    return p < end ? static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p))) : nullptr;
#endif
}
// Case-insensitive (ASCII) search of an upper-case needle; -1 when absent.
qsizetype IndexOfUpper(QByteArrayView hay, QByteArrayView upperNeedle, qsizetype from = 0);

}
