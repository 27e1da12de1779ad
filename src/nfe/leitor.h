#pragma once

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
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif
#include <memory>
#include <optional>
#include <vector>

// The text-search state of one XML reader.
//
// The text is held one byte per character in the reading code page (CP1252),
// so every search works on raw bytes and a field value becomes a QString only
// when it is returned. Groups are slices of the text they were extracted from;
// a slice keeps its text alive, so Grupo and the groups of each level stay
// valid when Arquivo is replaced.
//
// Searches are plain substring searches with their first occurrence; group and
// attribute names match case-sensitively, field tags case-insensitively (ASCII).
class TLeitor {
public:
    TLeitor();
    ~TLeitor();
    TLeitor(TLeitor&&) noexcept;
    TLeitor& operator=(TLeitor&&) noexcept;

    // The whole text being read (bytes in the reading code page).
    void SetArquivo(QByteArray text);
    // Arquivo whose bytes from `inicio` on equal those of `base` from
    // inicio + delta on, and whose bytes before `inicio` hold no '<': tag
    // searches then use the index of base instead of indexing this text.
    void SetArquivoEspelho(QByteArray text, const QByteArray& base, qsizetype inicio, qsizetype delta);
    QByteArrayView ArquivoBytes() const { return arquivo_; }
    const QByteArray& ArquivoArray() const { return arquivo_; }

    // The group most recently extracted: the scope of field and attribute reads.
    QByteArrayView GrupoBytes() const { return grupo_.View(); }
    // Makes the whole text the current group.
    void GrupoArquivo();

    // ---- reading, on ASCII names ------------------------------------------------
    // The group from "<tagInicio" through the first "</tagFim>" after it
    // (tagFim defaults to tagInicio), occurrence `ocorrencia` inside the group
    // last extracted at level nivel - 1 (level 0: the whole text); it becomes
    // Grupo and level nivel's group. Empty when the group is absent; a failed
    // extraction empties Grupo and keeps the level's last group.
    QByteArrayView Extrai(int nivel, QByteArrayView tagInicio, int ocorrencia = 1,
                          QByteArrayView tagFim = {});
    // The trimmed raw value of a field tag inside Grupo (no decoding).
    QByteArrayView Valor(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    QString Str(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    QString StrOrig(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    int Int(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    Decimal Dec(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    double Dbl(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    TDateTime Dat(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    TDateTime DatHor(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    TDateTime Hor(QByteArrayView tag, QByteArrayView tagParada = {}) const;
    QString CNPJCPF(QByteArrayView tagParada = {}) const;
    QString Atributo(QByteArrayView atributo, QByteArrayView tag = {}) const;
    QByteArrayView AtributoBytes(QByteArrayView atributo, QByteArrayView tag = {}) const;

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
    // upper-case. Tag-shaped needles are looked up in the index of Arquivo.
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
    struct Campos;
    mutable std::unique_ptr<Campos> campos_;
    mutable Slice camposDe_;
    mutable bool camposOk_ = false;
    mutable const char* usosDe_ = nullptr;  // group counted, by address and size
    mutable qsizetype usosLen_ = 0;
    mutable int camposUsos_ = 0;
    bool CamposPair(QByteArrayView upperName, qsizetype& open, qsizetype& close) const;
    // FindIn answered from the field table when s is its group; -2 when it cannot tell.
    qsizetype CamposFind(const Slice& s, qsizetype from, qsizetype to, QByteArrayView needle,
                         bool ci) const;

    // Every "<name" and "</name" of Arquivo by name, built on the first search
    // after Arquivo changes: a tag search costs a lookup instead of a scan.
    struct TagIndex;
    mutable std::array<std::unique_ptr<TagIndex>, 2> index_;
    TagIndex* IndexOf(const QByteArray& buffer) const;
    struct Espelho {
        QByteArray base;
        qsizetype inicio = 0;
        qsizetype delta = 0;
    } espelho_;
    mutable std::uint64_t useClock_ = 0;

    QByteArray arquivo_;
    Slice grupo_;
    std::array<Slice, 11> nivel_;

    // Where the occurrence skip of the last extraction stopped, so that reading
    // occurrences 1, 2, 3 ... of a repeated group costs one pass, not one per
    // occurrence.
    struct SkipMemo {
        Slice source;
        QByteArray fim;
        int skipped = -1;
        qsizetype offset = 0;
    };
    std::array<SkipMemo, 4> skip_;
    std::size_t skipNext_ = 0;
};

// Conversions of the reader, exposed for their tests.
namespace leitor {

// Leading and trailing bytes <= ' ' removed.
QByteArrayView Trim(QByteArrayView s);
// Field-text decoding: CDATA markers, the five character entities and hex references.
QByteArray DecodeFieldText(QByteArrayView value);
// A text field's raw value as TLeitor::Str returns it: decoded, as text.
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
// TLeitor::AtributoBytes finds it in its group.
QByteArrayView AtributoIn(QByteArrayView g, QByteArrayView atributo, QByteArrayView tag = {});
// Number of trailing zero bits of a non-zero value.
inline int CountTrailingZeros(unsigned v)
{
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long i;
    _BitScanForward(&i, v);
    return int(i);
#else
    return __builtin_ctz(v);
#endif
}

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
        if (m) return p + CountTrailingZeros(unsigned(m));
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
// Plain (case-sensitive) search, cheaper than the general searches on the
// short needles of tags: the places where the needle's first two bytes
// match, sixteen at a time (SSE2), each confirmed on the rest; -1 when absent.
qsizetype IndexOf(QByteArrayView hay, QByteArrayView needle, qsizetype from = 0);
// Case-insensitive (ASCII) search of an upper-case needle; -1 when absent.
qsizetype IndexOfUpper(QByteArrayView hay, QByteArrayView upperNeedle, qsizetype from = 0);

}
