/*
 * A single forward pass turns a stored time text into UTC text with milliseconds, or into "" as
 * soon as a part does not fit. One index, passed by reference through the small readers, marks the
 * next unread character; date, clock and zone must be read in that order. The date becomes days
 * since 1970, clock and zone offset are added as milliseconds, and the sum is converted back to a
 * calendar date. A time without a zone goes through the C library's local time instead.
 */
#include "LibrarySavedAt.h"

#include <ctime>
#include <optional>

// The ISO-8601 forms of Date.parse, turned into Date.prototype.toISOString's text.
namespace
{

/** Reads exactly `count` digits. */
std::optional<int> digitsAt (const juce::String& text, int& at, int count)
{
    auto value = 0;

    // The terminator at the end of the text is no digit, so a short text fails here and the index
    // never passes the end. After a failure the index may stand mid-number; callers then give up.
    for (int i = 0; i < count; ++i, ++at)
    {
        const auto c = text[at];

        if (c < '0' || c > '9')
            return std::nullopt;

        value = value * 10 + (int) (c - '0');
    }

    return value;
}

bool skip (const juce::String& text, int& at, juce::juce_wchar c)
{
    // A mismatch leaves the index where it was, so calls can be chained to test alternatives or
    // optional parts.
    if (text[at] != c)
        return false;

    ++at;
    return true;
}

/** Days from 1970-01-01 to a civil date; the day may run past its month, as Date.UTC lets it. */
juce::int64 daysFromCivil (juce::int64 year, int month, int day)
{
    // Years are counted from March, which puts the leap day last and lets one formula give the day
    // of the year. 1970-01-01 counts as year 1969, day 306, and comes out as 0.
    year -= month <= 2 ? 1 : 0;
    const auto era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = year - era * 400;
    const auto dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The day is added last and unchecked against the month: 2026-02-31 gives 2026-03-03.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

struct ClockTime
{
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
};

std::optional<ClockTime> readClock (const juce::String& text, int& at)
{
    ClockTime clock;
    const auto hours = digitsAt (text, at, 2);

    if (! hours || ! skip (text, at, ':'))
        return std::nullopt;

    const auto minutes = digitsAt (text, at, 2);

    if (! minutes)
        return std::nullopt;

    clock.hours = *hours;
    clock.minutes = *minutes;

    if (skip (text, at, ':'))
    {
        const auto seconds = digitsAt (text, at, 2);

        if (! seconds)
            return std::nullopt;

        clock.seconds = *seconds;

        if (skip (text, at, '.'))
        {
            // Fractions beyond milliseconds are cut, as Date keeps whole milliseconds.
            auto digits = 0;

            for (; text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
                if (digits < 3)
                    clock.millis = clock.millis * 10 + (int) (text[at] - '0');

            if (digits == 0)
                return std::nullopt;

            // Scales a short fraction to milliseconds: ".5" becomes 500, while ".1239" has already
            // been cut to 123.
            for (; digits < 3; ++digits)
                clock.millis *= 10;
        }
    }

    // 24:00 is allowed as the end of a day and rolls over: 2026-12-18T24:00Z gives
    // 2026-12-19T00:00:00.000Z.
    const auto valid =
        clock.minutes <= 59 && clock.seconds <= 59 &&
        (clock.hours < 24 || (clock.hours == 24 && clock.minutes == 0 && clock.seconds == 0 && clock.millis == 0));
    return valid ? std::optional<ClockTime> (clock) : std::nullopt;
}

/** The zone after a time: "Z", an offset "+HH:mm" in minutes east, or none (local time). */
std::optional<std::optional<int>> readZone (const juce::String& text, int& at)
{
    if (skip (text, at, 'Z') || skip (text, at, 'z'))
        return std::optional<int> (0);

    const auto sign = text[at];

    // The outer optional is empty for a malformed zone, the inner one for an absent zone; the
    // caller treats the two differently.
    if (sign != '+' && sign != '-')
        return std::optional<int>();

    ++at;
    const auto hours = digitsAt (text, at, 2);

    if (! hours || ! skip (text, at, ':'))
        return std::nullopt;

    const auto minutes = digitsAt (text, at, 2);

    if (! minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;

    const auto offset = *hours * 60 + *minutes;
    return std::optional<int> (sign == '+' ? offset : -offset);
}

juce::String isoText (juce::int64 millis)
{
    // Rounding down keeps the time of day positive before 1970: -1 ms is day -1 plus 86399999 ms,
    // 23:59:59.999 on 1969-12-31.
    const auto days = (juce::int64) std::floor ((double) millis / 86400000.0);
    const auto inDay = millis - days * 86400000;

    // civil_from_days, the inverse of daysFromCivil.
    const auto z = days + 719468;
    const auto era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = z - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto mp = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const auto month = mp < 10 ? mp + 3 : mp - 9;
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const auto pad = [] (juce::int64 value, int width) { return juce::String (value).paddedLeft ('0', width); };
    // Input years have four digits, but an offset can push the result outside 0 to 9999:
    // 0000-01-01T00:00+01:00 gives year "-000001".
    const auto yearText =
        (year >= 0 && year <= 9999) ? pad (year, 4) : juce::String (year < 0 ? "-" : "+") + pad (std::abs (year), 6);

    return yearText + "-" + pad (month, 2) + "-" + pad (day, 2) + "T" + pad (inDay / 3600000, 2) + ":" +
           pad (inDay / 60000 % 60, 2) + ":" + pad (inDay / 1000 % 60, 2) + "." + pad (inDay % 1000, 3) + "Z";
}

/** Milliseconds from the epoch of a time without a zone, read in this machine's local time. */
juce::int64 localMillis (int year, int month, int day, const ClockTime& clock)
{
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = clock.hours;
    parts.tm_min = clock.minutes;
    parts.tm_sec = clock.seconds;
    // A negative value makes mktime work out itself whether daylight saving applies on that date.
    parts.tm_isdst = -1;
    return (juce::int64) std::mktime (&parts) * 1000 + clock.millis;
}
} // namespace

juce::String readLibrarySavedAt (const juce::var& value)
{
    if (! value.isString())
        return {};

    const auto text = value.toString();
    auto at = 0;
    const auto year = digitsAt (text, at, 4);

    if (! year)
        return {};

    auto month = 1;
    auto day = 1;

    if (skip (text, at, '-'))
    {
        const auto monthRead = digitsAt (text, at, 2);

        if (! monthRead || *monthRead < 1 || *monthRead > 12)
            return {};

        month = *monthRead;

        if (skip (text, at, '-'))
        {
            const auto dayRead = digitsAt (text, at, 2);

            if (! dayRead || *dayRead < 1 || *dayRead > 31)
                return {};

            day = *dayRead;
        }
    }

    const auto dateMillis = daysFromCivil (*year, month, day) * 86400000;

    // A date alone is midnight UTC, not local time; "2026-12" gives 2026-12-01T00:00:00.000Z.
    if (at == text.length())
        return isoText (dateMillis);

    if (! (skip (text, at, 'T') || skip (text, at, 't') || skip (text, at, ' ')))
        return {};

    const auto clock = readClock (text, at);

    if (! clock)
        return {};

    const auto zone = readZone (text, at);

    if (! zone || at != text.length())
        return {};

    const auto clockMillis =
        ((juce::int64) clock->hours * 3600 + clock->minutes * 60 + clock->seconds) * 1000 + clock->millis;

    if (! zone->has_value())
        return isoText (localMillis (*year, month, day, *clock));

    // An offset east is ahead of UTC, so it is subtracted: 12:00+02:00 becomes 10:00Z.
    return isoText (dateMillis + clockMillis - (juce::int64) * *zone * 60000);
}
