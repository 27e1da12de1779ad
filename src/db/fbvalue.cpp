/*
 * Stores one database value under a kind tag and converts it on reading. kind_ decides which slot
 * counts: integer_, double_ or text_. Each factory starts from a default value and fills a single
 * slot, so the others stay at their defaults; the defaulted equality compares every slot and
 * relies on that. The readers switch on the kind, and texts that do not parse end in an exception.
 */
#include "fbvalue.h"

#include "base/brformat.h"
#include "base/verixaerror.h"

#include <cmath>

FbValue FbValue::FromInteger(std::int64_t value)
{
    FbValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

FbValue FbValue::FromDouble(double value)
{
    FbValue v;
    v.kind_ = Kind::Double;
    v.double_ = value;
    return v;
}

FbValue FbValue::FromDecimal(Decimal value)
{
    FbValue v;
    v.kind_ = Kind::Decimal;
    // The raw count of ten-thousandths is stored, so 12.50 is kept as 125000 and no precision is
    // lost.
    v.integer_ = value.Raw();
    return v;
}

FbValue FbValue::FromText(QString value)
{
    FbValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}

FbValue FbValue::FromDate(TDateTime value)
{
    FbValue v;
    v.kind_ = Kind::Date;
    v.double_ = DateOf(value).Value;
    return v;
}

FbValue FbValue::FromTime(TDateTime value)
{
    FbValue v;
    v.kind_ = Kind::Time;
    // Only the fraction of the day is kept, without its sign: 45051.25 and -1.25 both give 0.25,
    // which is 06:00.
    v.double_ = std::abs(value.Value - std::trunc(value.Value));
    return v;
}

FbValue FbValue::FromTimestamp(TDateTime value)
{
    FbValue v;
    v.kind_ = Kind::Timestamp;
    v.double_ = value.Value;
    return v;
}

FbValue FbValue::FromBoolean(bool value)
{
    FbValue v;
    v.kind_ = Kind::Boolean;
    v.integer_ = value ? 1 : 0;
    return v;
}

namespace {

[[noreturn]] void NotA(const QString& text, const char* what)
{
    throw VerixaError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

}

QString FbValue::AsString() const
{
    switch (kind_) {
    case Kind::Null: return QString();
    case Kind::Integer: return QString::number(integer_);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads "0.3".
    case Kind::Double: return QString::number(double_, 'g', 15);
    case Kind::Decimal: return DecimalValue().ToString();
    case Kind::Text: return text_;
    case Kind::Date: return BrFormat::ShortDate(TDateTime{double_});
    case Kind::Time: return ToQTime(TDateTime{double_}).toString(QStringLiteral("hh:mm:ss"));
    case Kind::Timestamp:
        return BrFormat::ShortDate(TDateTime{double_}) + u' '
            + ToQTime(TDateTime{double_}).toString(QStringLiteral("hh:mm:ss"));
    case Kind::Boolean: return integer_ ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

std::int64_t FbValue::AsInteger() const
{
    switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Boolean: return integer_;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Kind::Double: return std::llround(double_);
    // Rounding must come before the division, which truncates: 2.7 is raw 27000, rounds to 30000
    // and gives 3 instead of 2.
    case Kind::Decimal: return DecimalValue().Round(0).Raw() / Decimal::Scale;
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp: return static_cast<std::int64_t>(std::trunc(double_));
    case Kind::Text: {
        bool ok = false;
        std::int64_t value = text_.trimmed().toLongLong(&ok);
        // An empty text fails here too, unlike NULL, which reads as 0.
        if (!ok) NotA(text_, "integer value");
        return value;
    }
    }
    return 0;
}

double FbValue::AsDouble() const
{
    switch (kind_) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Boolean: return double(integer_);
    case Kind::Double:
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp: return double_;
    case Kind::Decimal: return DecimalValue().ToDouble();
    case Kind::Text: {
        bool ok = false;
        QString t = text_.trimmed();
        // "12,5" reads as 12.5, but "1.234,56" turns into "1.234.56" and is refused.
        t.replace(u',', u'.');
        double value = t.toDouble(&ok);
        if (!ok) NotA(text_, "floating point value");
        return value;
    }
    }
    return 0;
}

Decimal FbValue::AsDecimal() const
{
    switch (kind_) {
    case Kind::Null: return Decimal();
    case Kind::Integer:
    case Kind::Boolean: return Decimal::FromInt(integer_);
    case Kind::Decimal: return DecimalValue();
    case Kind::Double:
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp: return Decimal::FromDouble(double_);
    case Kind::Text: {
        QString t = text_.trimmed();
        // The dot is tried first, so a text that parses both ways is read with the dot as decimal
        // sign.
        std::optional<Decimal> value = Decimal::Parse(t, u'.');
        if (!value) value = Decimal::Parse(t, u',');
        if (!value) NotA(text_, "floating point value");
        return *value;
    }
    }
    return Decimal();
}

TDateTime FbValue::AsDateTime() const
{
    switch (kind_) {
    case Kind::Null: return TDateTime{};
    case Kind::Integer:
    case Kind::Boolean: return TDateTime{double(integer_)};
    case Kind::Decimal: return TDateTime{DecimalValue().ToDouble()};
    case Kind::Double:
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp: return TDateTime{double_};
    case Kind::Text: return BrFormat::StrToDate(text_);
    }
    return TDateTime{};
}

QDate FbValue::AsDate() const
{
    // NULL leaves early to give an invalid QDate; AsDateTime would supply a default day count to
    // convert.
    if (IsNull()) return QDate();
    return ToQDate(AsDateTime());
}

bool FbValue::AsBoolean() const
{
    switch (kind_) {
    case Kind::Null: return false;
    case Kind::Text: {
        QString t = text_.trimmed().toUpper();
        if (t == u"TRUE" || t == u"T" || t == u"1") return true;
        // A blank text counts as false here, while the number readers refuse it.
        if (t == u"FALSE" || t == u"F" || t == u"0" || t.isEmpty()) return false;
        NotA(text_, "boolean value");
    }
    default: return AsDouble() != 0;
    }
}
