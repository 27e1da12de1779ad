#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>

// Fixed-point amount with four decimal places, held as a signed 64-bit count
// of ten-thousandths. Sums are exact; rounding is always half away from zero.
class Decimal {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Decimal() = default;
    static constexpr Decimal FromRaw(std::int64_t raw) { Decimal d; d.raw_ = raw; return d; }
    static constexpr Decimal FromInt(std::int64_t units) { return FromRaw(units * Scale); }
    // Nearest four-place value, halves away from zero.
    static Decimal FromDouble(double value);
    // Plain notation: optional sign, digits, optional '.' or the given separator
    // and digits; no blanks, no grouping, no exponent. Places beyond four are
    // rounded half away from zero. Empty or malformed text gives nullopt.
    static std::optional<Decimal> Parse(QStringView text, QChar decimalSeparator = u'.');

    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return double(raw_) / Scale; }
    // Rounded to `places` (0..4) decimals, halves away from zero.
    Decimal Round(int places) const;
    // Shortest plain text with a dot: 120.9, 3251.92, 0, -0.5.
    QString ToString() const;

    constexpr Decimal operator-() const { return FromRaw(-raw_); }
    constexpr Decimal operator+(Decimal o) const { return FromRaw(raw_ + o.raw_); }
    constexpr Decimal operator-(Decimal o) const { return FromRaw(raw_ - o.raw_); }
    Decimal operator*(Decimal o) const;
    constexpr Decimal& operator+=(Decimal o) { raw_ += o.raw_; return *this; }
    constexpr Decimal& operator-=(Decimal o) { raw_ -= o.raw_; return *this; }
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    std::int64_t raw_ = 0;
};

// Plain text form, so that test failures and logs show the amount.
inline std::ostream& operator<<(std::ostream& os, Decimal value)
{
    return os << value.ToString().toStdString();
}
