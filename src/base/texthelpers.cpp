/*
 * Cuts, fills and filters short texts and writes numbers as fixed-width or dot-decimal text.
 * ZeroPadNumber goes through PadLeftWith for whole numbers and through RepeatText and RightChars
 * for the rest, both keeping the right end.
 */
#include "texthelpers.h"

#include <algorithm>
#include <cmath>

#include "brformat.h"

QString RepeatText(const QString& text, int count)
{
    if (count <= 0) return QString();
    return text.repeated(count);
}

QString RightChars(const QString& text, int count)
{
    if (count <= 0) return QString();
    if (count >= text.size()) return text;
    return text.right(count);
}

QString PadLeftWith(const QString& text, int width, QChar fill)
{
    // The last `width` characters of `width` fills followed by the text.
    if (width <= 0) return QString();
    if (text.size() >= width) return text.right(width);
    QString out(width, fill);
    // The text lands at the right end: "42" in width 5 starts at position 3.
    std::copy(text.begin(), text.end(), out.begin() + (width - text.size()));
    return out;
}

// The sign stays beside the digits: (4, 0, -5) gives "00-5".
QString ZeroPadNumber(int width, int decimals, double value)
{
    if (value == 0) value = 0;  // no "-0"
    // Whole numbers (invoice numbers) are written without the double formatter.
    if (decimals <= 0 && value == std::trunc(value) && std::fabs(value) < 1e15)
        return PadLeftWith(QString::number(qint64(value)), width, u'0');
    QString fixed = QString::number(value, 'f', std::max(decimals, 0));
    // True when only zeros and the point follow the sign: "-0.00" has three zeros and one point,
    // its size less one.
    if (fixed.startsWith(u'-') && fixed.mid(1).count(u'0') + fixed.count(u'.') == fixed.size() - 1)
        fixed.remove(0, 1);  // a negative value that rounds to zero is written as zero
    // (6, 2, 3.5) joins "000000" and "3.50" and keeps "003.50".
    return RightChars(RepeatText(QStringLiteral("0"), width) + fixed, width);
}

QString DigitsOnly(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

QString ReplaceChar(const QString& text, const QString& find, const QString& replacement)
{
    QString result = text;
    const qsizetype length = text.size();
    // The second bound keeps the index inside a text that an empty replacement has shortened.
    for (qsizetype i = 0; i < length && i < result.size(); ++i) {
        if (find.size() == 1 && result[i] == find[0]) {
            result.remove(i, 1);
            result.insert(i, replacement);
        }
    }
    return result;
}

QString FormatDecimalDot(Decimal amount)
{
    return ReplaceChar(BrFormat::Amount(amount), QStringLiteral(","), QStringLiteral("."));
}

QString TrimToSignificant(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // Zeros after the start remain: "0010203" gives "10203".
        if (c == u'-' || (c >= u'1' && c <= u'9')) return text.mid(i, 20);
    }
    return QString();
}
