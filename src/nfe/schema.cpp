/*
 * Compares code texts for CodeOf's table lookup, ignoring ASCII letter case.
 */
#include "nfe/schema.h"

bool schema::SameCode(QByteArrayView v, std::string_view code)
{
    if (std::size_t(v.size()) != code.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char a = v[qsizetype(i)], b = code[i];
        // Only a-z folds; bytes outside ASCII must match exactly.
        if (a >= 'a' && a <= 'z') a = char(a - ('a' - 'A'));
        if (b >= 'a' && b <= 'z') b = char(b - ('a' - 'A'));
        if (a != b) return false;
    }
    return true;
}
