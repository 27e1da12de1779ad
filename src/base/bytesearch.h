#pragma once

#include <QByteArrayView>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

// Byte searches of the invoice readers and the findings: plain,
// case-sensitive, on the short needles of XML tags.
namespace bytesearch {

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

// The first `needle` in `hay` at or after `from`; -1 when absent. The
// places where the needle's first two bytes match are found sixteen at a
// time (SSE2), each confirmed on the rest: a tag's '<', the commonest byte
// of an XML text, costs no stop of its own.
qsizetype IndexOf(QByteArrayView hay, QByteArrayView needle, qsizetype from = 0);

}  // namespace bytesearch
