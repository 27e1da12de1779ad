#pragma once

#include "decimal.h"
#include "tdatetime.h"

#include <QString>
#include <cstdint>

// Number and date texts under the Brazilian regional settings the tool is used
// with: decimal comma, thousands point, short date dd/mm/yyyy. Amounts are
// rounded to the shown places with halves away from zero.
namespace BrFormat {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'.';

// "####0": a whole number (12, -2).
QString Count(std::int64_t value);
// "####0.00" and "###0.00": two decimals, no grouping (1234,50; 0,00; -2,00).
QString Amount(Decimal value);
// "#,##0.00": two decimals with grouping (1.234,50).
QString AmountGrouped(Decimal value);
// Reads an amount as shown: optional sign, digits with optional thousands
// points, optional decimal comma. nullopt when the text is not such an amount.
std::optional<Decimal> ParseAmount(QStringView text);

// Short date dd/mm/yyyy of the date part.
QString ShortDate(TDateTime value);
// Reads a short date: day/month/year, year of four digits (or two, taken in
// 1950..2049), surrounding blanks ignored. Throws VerixaError
// "'TEXT' is not a valid date" otherwise.
TDateTime StrToDate(const QString& text);
bool TryStrToDate(const QString& text, TDateTime& result);

// Long time hh:mm:ss of the time of day (milliseconds dropped).
QString LongTime(TDateTime value);
// Short date and long time separated by a blank; the short date alone when
// the time of day is exactly midnight (the zero date gives 30/12/1899).
QString ShortDateTime(TDateTime value);

}
