/*
 * Converts between Qt dates and times and a day count whose fraction is the time of day. Before
 * day zero the fraction keeps its size but takes the sign of the days, so decoding cuts toward
 * zero and uses the absolute fraction: 29 December 1899, 06:00 is -1.25.
 */
#include "tdatetime.h"

#include <cmath>

namespace {
constexpr double MsPerDay = 86400000.0;
}

QDate DateSystemEpoch()
{
    return QDate(1899, 12, 30);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // On failure the result keeps its earlier value.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
    result.Value = double(DateSystemEpoch().daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return false;
    // Replaces the whole value, any date included; 12:00 gives 0.5.
    result.Value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MsPerDay;
    return true;
}

TDateTime EncodeDateTime(const QDate& date, const QTime& time)
{
    double days = double(DateSystemEpoch().daysTo(date));
    double fraction = time.isValid() ? time.msecsSinceStartOfDay() / MsPerDay : 0.0;
    // Before day zero the fraction still counts forward from the day's start.
    return TDateTime{days >= 0 ? days + fraction : days - fraction};
}

TDateTime FromQDateTime(const QDateTime& dateTime)
{
    return EncodeDateTime(dateTime.date(), dateTime.time());
}

TDateTime DateOf(TDateTime value)
{
    // Rounding down instead would turn -1.25 into -2, the wrong day.
    return TDateTime{std::trunc(value.Value)};
}

QDate ToQDate(TDateTime value)
{
    return DateSystemEpoch().addDays(qint64(std::trunc(value.Value)));
}

QTime ToQTime(TDateTime value)
{
    double fraction = std::fabs(value.Value - std::trunc(value.Value));
    qint64 ms = qint64(std::llround(fraction * MsPerDay));
    // A fraction that rounds up to a full day stays at 23:59:59.999, since ToQDate takes the day
    // separately and would not move on.
    if (ms >= qint64(MsPerDay)) ms = qint64(MsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime ToQDateTime(TDateTime value)
{
    return QDateTime(ToQDate(value), ToQTime(value));
}
