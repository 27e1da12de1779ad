/*
 * Turns decimals and date values into Brazilian display text and reads such text back. Both amount
 * formats share one digit writer that works on whole cents, while amount parsing rewrites the text
 * in plain dotted form and leaves the final validation to Decimal. Date reading has a non-throwing
 * form that the throwing one wraps. Nothing here keeps state between calls.
 */
#include "brformat.h"

#include "verixaerror.h"

#include <QStringList>
#include <iterator>

namespace BrFormat {

namespace {

QString twoPlaces(Decimal value, bool grouped)
{
    // Rounding comes before the sign is taken, so -0.004 becomes 0 cents and prints as 0,00
    // without a minus, while -0.005 gives -1 cent and -0,01.
    std::int64_t cents = value.Round(2).Raw() / 100;
    const bool negative = cents < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    // Written backwards into a buffer: two places, the comma, the whole
    // part with a point every three digits when grouped, the sign.
    char16_t buf[40];
    char16_t* w = buf + std::size(buf);
    *--w = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--w = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--w = DecimalSeparator.unicode();
    int digits = 0;
    // Runs at least once, so amounts below one still get a 0 before the comma. The point is
    // written only when another digit follows, so 123456 cents grouped gives 1.234,56 and never a
    // leading point.
    do {
        if (grouped && digits > 0 && digits % 3 == 0) *--w = ThousandSeparator.unicode();
        *--w = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (negative) *--w = u'-';
    return QString(reinterpret_cast<const QChar*>(w), buf + std::size(buf) - w);
}
}

QString Count(std::int64_t value)
{
    return QString::number(value);
}

QString Amount(Decimal value)
{
    return twoPlaces(value, false);
}

QString AmountGrouped(Decimal value)
{
    return twoPlaces(value, true);
}

std::optional<Decimal> ParseAmount(QStringView text)
{
    text = text.trimmed();
    QString plain;
    plain.reserve(text.size());
    qsizetype comma = text.indexOf(DecimalSeparator);
    QStringView whole = comma < 0 ? text : text.left(comma);
    // Thousands points are allowed only between groups of three digits.
    QStringList groups = whole.toString().split(ThousandSeparator);
    // The first group is exempt from the length check: 1234 and 1.234 both pass, 12.34 does not.
    for (qsizetype g = 1; g < groups.size(); ++g)
        if (groups[g].size() != 3) return std::nullopt;
    plain = groups.join(QString());
    // A second comma or a point after the comma stays in the text and makes Decimal::Parse refuse
    // it.
    if (comma >= 0) plain += u'.' + text.mid(comma + 1).toString();
    return Decimal::Parse(plain);
}

QString ShortDate(TDateTime value)
{
    const QDate date = ToQDate(value);
    int y, m, d;
    date.getDate(&y, &m, &d);
    // The fixed ten-character buffer below holds only four-digit years; other dates take Qt's
    // formatter.
    if (!date.isValid() || y < 1000 || y > 9999) return date.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t text[10] = {
        char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'/', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'/',
        char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10),
    };
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

bool TryStrToDate(const QString& text, TDateTime& result)
{
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 3) return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 4) return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9') return false;
        numbers[i] = p.toInt(&ok);
        if (!ok) return false;
    }
    int year = numbers[2];
    // The count of typed digits decides, not the value: 49 becomes 2049 and 50 becomes 1950, but
    // 0049 stays year 49.
    if (parts[2].size() <= 2) year += year < 50 ? 2000 : 1900;
    return TryEncodeDate(year, numbers[1], numbers[0], result);
}

TDateTime StrToDate(const QString& text)
{
    TDateTime result;
    if (!TryStrToDate(text, result))
        throw VerixaError(QStringLiteral("'%1' is not a valid date").arg(text));
    return result;
}

QString LongTime(TDateTime value)
{
    return ToQTime(value).toString(QStringLiteral("hh:mm:ss"));
}

QString ShortDateTime(TDateTime value)
{
    if (value.Value == DateOf(value).Value) return ShortDate(value);
    return ShortDate(value) + u' ' + LongTime(value);
}

}
