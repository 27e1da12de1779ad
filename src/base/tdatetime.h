#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <compare>

// A date and time as a day count since 30 December 1899 with the time of day
// as the fraction (6.25 is 5 January 1900, 06:00). Zero is the "empty" date.
// Values are local time as written in the source; no time zone is applied.
struct TDateTime {
    double Value = 0;

    constexpr auto operator<=>(const TDateTime&) const = default;
};

// Day zero of the date system.
QDate DateSystemEpoch();

// Valid calendar date -> day count; false when year, month or day are out of range.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeDateTime(const QDate& date, const QTime& time = QTime(0, 0));
TDateTime FromQDateTime(const QDateTime& dateTime);

// Whole days only (the time part dropped).
TDateTime DateOf(TDateTime value);
QDate ToQDate(TDateTime value);
QTime ToQTime(TDateTime value);
QDateTime ToQDateTime(TDateTime value);
