#include "brformat.h"

#include "verixaerror.h"

#include <QStringList>

namespace BrFormat {

namespace {

QString twoPlaces(Decimal value, bool grouped)
{
    std::int64_t cents = value.Round(2).Raw() / 100;
    bool negative = cents < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    QString whole = QString::number(magnitude / 100);
    if (grouped) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, ThousandSeparator);
    }
    QString text = whole + DecimalSeparator + QString::number(magnitude % 100).rightJustified(2, u'0');
    return negative ? u'-' + text : text;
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
    for (qsizetype g = 1; g < groups.size(); ++g)
        if (groups[g].size() != 3) return std::nullopt;
    plain = groups.join(QString());
    if (comma >= 0) plain += u'.' + text.mid(comma + 1).toString();
    return Decimal::Parse(plain);
}

QString ShortDate(TDateTime value)
{
    return ToQDate(value).toString(QStringLiteral("dd/MM/yyyy"));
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

}
