/*
 * Implements the conversions, rounding and multiplication of the four-place fixed-point amount.
 * Rounding to fewer places and multiplying both go through one integer division helper, so they
 * treat halves alike; parsing applies the same rule on the digits themselves.
 */
#include "decimal.h"

#include <cmath>
#include <cstdint>

namespace {

// Divides with rounding of halves away from zero.
std::int64_t divRound(__int128 value, std::int64_t divisor)
{
    // Values that fit in 64 bits (every rounding, most products) divide in
    // one machine instruction instead of the 128-bit library routine.
    if (value >= INT64_MIN && value <= INT64_MAX) {
        const std::int64_t v = std::int64_t(value);
        std::int64_t q = v / divisor;
        std::int64_t r = v % divisor;
        if (r < 0) r = -r;
        // Comparing with divisor - r avoids doubling r, which could overflow 64 bits. For -250 /
        // 100, q is -2 and r is 50, so q becomes -3.
        if (r >= divisor - r) q += v < 0 ? -1 : 1;
        return q;
    }
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0) r = -r;
    if (2 * r >= divisor) q += value < 0 ? -1 : 1;
    return std::int64_t(q);
}

}

Decimal Decimal::FromDouble(double value)
{
    return FromRaw(std::int64_t(std::llround(value * Scale)));
}

std::optional<Decimal> Decimal::Parse(QStringView text, QChar decimalSeparator)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 units = 0;
    int intDigits = 0;
    for (; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i, ++intDigits) {
        units = units * 10 + (text[i].unicode() - '0');
        // Checked after every digit, so a long run of digits cannot overflow the 128-bit
        // accumulator.
        if (units > (__int128(1) << 62)) return std::nullopt;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && (text[i] == decimalSeparator)) {
        ++i;
        for (; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i, ++fracDigits) {
            int digit = text[i].unicode() - '0';
            // The fifth place alone settles the rounding; later digits are only checked to be
            // digits. 0.12345 keeps 1234 and rounds up to 1235 ten-thousandths.
            if (fracDigits < 4) frac = frac * 10 + digit;
            else if (fracDigits == 4) roundUp = digit >= 5;
        }
    }
    if (i != n || intDigits + fracDigits == 0) return std::nullopt;
    // Pads short fractions to four places: the 5 of 1.5 becomes 5000.
    for (int k = fracDigits; k < 4; ++k) frac *= 10;
    __int128 raw = units * Scale + frac + (roundUp ? 1 : 0);
    // The sign is applied after rounding the magnitude, which is what sends halves away from zero
    // for negatives too.
    return FromRaw(std::int64_t(negative ? -raw : raw));
}

Decimal Decimal::Round(int places) const
{
    static constexpr std::int64_t unit[] = {10000, 1000, 100, 10, 1};
    if (places < 0) places = 0;
    if (places >= 4) return *this;
    std::int64_t u = unit[places];
    return FromRaw(divRound(raw_, u) * u);
}

QString Decimal::ToString() const
{
    // Negating as unsigned stays defined even for the lowest 64-bit value.
    std::uint64_t magnitude = raw_ < 0 ? std::uint64_t(0) - std::uint64_t(raw_) : std::uint64_t(raw_);
    QString text = QString::number(magnitude / Scale);
    std::uint64_t frac = magnitude % Scale;
    if (frac != 0) {
        // The padding keeps leading zeros: 0.05 has frac 500, padded to 0500 and trimmed to 05.
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0')) digits.chop(1);
        text += u'.' + digits;
    }
    return raw_ < 0 ? u'-' + text : text;
}

Decimal Decimal::operator*(Decimal o) const
{
    // The raw product carries the scale twice, so one factor is divided out: 1.5 * 0.3333 is
    // 49995000 / 10000, rounded to 5000, or 0.5.
    return FromRaw(divRound(__int128(raw_) * o.raw_, Scale));
}
