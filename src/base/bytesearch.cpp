/*
 * Finds a byte string by filtering on its first two bytes in blocks of sixteen, then finishing the
 * tail place by place. One-byte needles, and builds without SSE2, go through the standard library
 * search instead.
 */
#include "bytesearch.h"

#include <cstring>
#include <string_view>
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

namespace bytesearch {

qsizetype IndexOf(QByteArrayView hay, QByteArrayView needle, qsizetype from)
{
    if (from < 0) from = 0;
    if (needle.isEmpty()) return from <= hay.size() ? from : -1;
    if (from + needle.size() > hay.size()) return -1;
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    if (needle.size() >= 2) {
        // Candidates are the places where the needle's first two bytes both
        // match, sixteen places at a time; each is confirmed on the rest.
        const char* h = hay.data();
        const qsizetype n = hay.size(), k = needle.size();
        const __m128i b0 = _mm_set1_epi8(needle[0]);
        const __m128i b1 = _mm_set1_epi8(needle[1]);
        qsizetype i = from;
        // The second load starts one byte later, so a block touches 17 bytes; this bound keeps
        // both loads inside the text.
        for (; i + 17 <= n; i += 16) {
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 1));
            unsigned m = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x0, b0), _mm_cmpeq_epi8(x1, b1))));
            while (m) {
                const qsizetype at = i + CountTrailingZeros(m);
                // Candidates come in ascending order, so once one leaves no room for the needle,
                // no later one can fit. The check must precede the memcmp, which would otherwise
                // read past the end.
                if (at + k > n) return -1;
                if (std::memcmp(h + at + 2, needle.data() + 2, std::size_t(k - 2)) == 0) return at;
                m &= m - 1;
            }
        }
        for (; i + k <= n; ++i)
            if (h[i] == needle[0] && std::memcmp(h + i + 1, needle.data() + 1, std::size_t(k - 1)) == 0) return i;
        return -1;
    }
#endif
    std::string_view h(hay.data() + from, std::size_t(hay.size() - from));
    std::size_t p = h.find(std::string_view(needle.data(), std::size_t(needle.size())));
    return p == std::string_view::npos ? -1 : from + qsizetype(p);
}

}  // namespace bytesearch
