#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"

#include <QDate>
#include <QString>
#include <cstdint>

// One value of a result column or of a statement parameter, as the data
// module hands it over: NULL, a whole number, a double, an exact amount
// (NUMERIC/DECIMAL columns), a text, a date, a time, a timestamp or a boolean.
//
// Reading converts between kinds the way the back-office programs expect:
// NULL reads as "", 0, 0.0, a zero Decimal and the empty date; a text that
// is not a number raises VerixaError "'TEXT' is not a valid integer value"
// (or "... floating point value", "... valid date"). Text forms use a dot
// for decimals ("120.9") and dd/mm/yyyy for dates ("05/05/2023",
// "05/05/2023 14:30:00" for a timestamp).
class FbValue {
public:
    enum class Kind { Null, Integer, Double, Decimal, Text, Date, Time, Timestamp, Boolean };

    FbValue() = default;
    static FbValue FromInteger(std::int64_t value);
    static FbValue FromDouble(double value);
    static FbValue FromDecimal(Decimal value);
    static FbValue FromText(QString value);
    // The date part only.
    static FbValue FromDate(TDateTime value);
    // The time part only.
    static FbValue FromTime(TDateTime value);
    static FbValue FromTimestamp(TDateTime value);
    static FbValue FromBoolean(bool value);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    QString AsString() const;
    std::int64_t AsInteger() const;
    double AsDouble() const;
    // Exact for integers and NUMERIC/DECIMAL values; a double is rounded to
    // four places; a text is read with a dot (or comma) for decimals.
    Decimal AsDecimal() const;
    // Dates, timestamps and times as day counts; texts read as dd/mm/yyyy.
    TDateTime AsDateTime() const;
    QDate AsDate() const;
    bool AsBoolean() const;

    // Parameter assignment, the same as replacing the value.
    void SetNull() { *this = FbValue(); }
    void SetInteger(std::int64_t value) { *this = FromInteger(value); }
    void SetDouble(double value) { *this = FromDouble(value); }
    void SetDecimal(Decimal value) { *this = FromDecimal(value); }
    void SetString(QString value) { *this = FromText(std::move(value)); }
    void SetDate(TDateTime value) { *this = FromDate(value); }
    void SetDateTime(TDateTime value) { *this = FromTimestamp(value); }

    // Raw access for the client layer.
    std::int64_t IntegerValue() const { return integer_; }
    double DoubleValue() const { return double_; }
    Decimal DecimalValue() const { return Decimal::FromRaw(integer_); }
    const QString& TextValue() const { return text_; }
    TDateTime DateTimeValue() const { return TDateTime{double_}; }

    friend bool operator==(const FbValue&, const FbValue&) = default;

private:
    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0;  // Integer, Boolean, Decimal (raw ten-thousandths)
    double double_ = 0;         // Double, and the day count of dates and times
    QString text_;
};
