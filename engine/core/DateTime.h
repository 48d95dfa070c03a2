// DateTime: a calendar date and time as 100-ns ticks since 0001-01-01 00:00 (proleptic
// Gregorian) with a kind (UTC, local or unspecified), following the platform's rules
// for arithmetic, kind conversion, the packed 64-bit binary form and the invariant text
// forms that saved records, preferences and log lines use. "Now" comes from the
// installed Clock, so tests run on a FakeClock.
#pragma once

#include "engine/core/TimeSpan.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek : int32_t { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// How TryParseExact treats a text with or without a zone designator (bit flags, a
// subset of the platform's parse styles).
enum class DateTimeStyles : uint32_t {
    None = 0,
    AdjustToUniversal = 1 << 0, // a zoned or assumed-zone value comes back as UTC
    AssumeLocal = 1 << 1,       // no zone in the text: local time
    AssumeUniversal = 1 << 2,   // no zone in the text: UTC
    RoundtripKind = 1 << 3,     // "Z" gives UTC, an offset gives local, none unspecified
};
constexpr DateTimeStyles operator|(DateTimeStyles a, DateTimeStyles b)
{
    return static_cast<DateTimeStyles>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasStyle(DateTimeStyles set, DateTimeStyles flag)
{
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;
    // Ticks of 1970-01-01T00:00:00.
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

    // 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() = default;
    // Ticks outside [MinTicks, MaxTicks] throw std::out_of_range.
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Fields outside their ranges (year 1-9999, month 1-12, day of that month, hour
    // 0-23, minute and second 0-59, millisecond 0-999) throw std::out_of_range.
    DateTime(int32_t year, int32_t month, int32_t day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond, DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks, DateTimeKind::Unspecified); }
    // Local time of the installed clock (its UTC time plus its local offset).
    static DateTime Now();
    static DateTime UtcNow();
    // Now() at 00:00, local.
    static DateTime Today();

    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks, kind); }

    int64_t Ticks() const { return ticks; }
    DateTimeKind Kind() const { return kind; }
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerHour % 24); }
    int32_t Minute() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerMinute % 60); }
    int32_t Second() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerSecond % 60); }
    int32_t Millisecond() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerMillisecond % 1000); }
    Engine::DayOfWeek DayOfWeek() const;
    int32_t DayOfYear() const;
    // The same day at 00:00, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TicksPerDay); }

    // Every Add keeps the kind and throws std::out_of_range when the result leaves
    // [MinValue, MaxValue]. The double forms round value * unit to the nearest whole
    // millisecond, halves away from zero, as the platform does.
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // Keeps the time of day; the day is clamped to the length of the target month
    // (Jan 31 + 1 month = Feb 28/29). |months| must be at most 120000.
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const;
    DateTime Add(TimeSpan value) const { return AddTicks(value.Ticks()); }
    DateTime Subtract(TimeSpan value) const;
    TimeSpan Subtract(DateTime other) const { return TimeSpan(ticks - other.ticks); }

    DateTime operator+(TimeSpan value) const { return Add(value); }
    DateTime operator-(TimeSpan value) const { return Subtract(value); }
    // Tick difference; the kinds are ignored, as the platform does.
    TimeSpan operator-(DateTime other) const { return Subtract(other); }
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = Subtract(value); }

    // Comparisons look at the ticks only (kinds ignored, as the platform does).
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }

    // UTC values are returned as they are; local and unspecified values are taken as
    // local time. The result is clamped to [MinValue, MaxValue].
    DateTime ToUniversalTime() const;
    // Local values are returned as they are; UTC and unspecified values are taken as
    // UTC. The result is clamped to [MinValue, MaxValue].
    DateTime ToLocalTime() const;

    // The platform's 64-bit packing: bits 0-61 ticks, bits 62-63 the kind.
    //   Unspecified: the ticks.   UTC: ticks | (1 << 62).
    //   Local: the ticks of the same instant in UTC (local minus the local offset at that
    //   time; plus 2^62 when that is negative), with the local flag (2 << 62): the value
    //   is negative.
    // FromBinary of a local value takes stored ticks above 2^62 minus one day as lying that
    // far below zero, adds the installed clock's local offset at that UTC instant, and
    // wraps a result below zero by one day; a result outside the range throws
    // std::out_of_range. The other kinds come back with their ticks unchanged (ticks
    // outside the range throw std::out_of_range too).
    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);

    // Unix time of the instant (local and unspecified values are converted to UTC first,
    // as the platform's date-time-with-offset does); whole units, rounded down.
    int64_t ToUnixTimeSeconds() const;
    int64_t ToUnixTimeMilliseconds() const;
    // UTC values; outside the range throws std::out_of_range.
    static DateTime FromUnixTimeSeconds(int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(int64_t milliseconds);

    // The invariant general form "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;
    // A standard format (one letter: "o"/"O" round trip "yyyy-MM-ddTHH:mm:ss.fffffffK",
    // "s" sortable, "u" universal sortable, "G", "g", "d", "D", "f", "F", "t", "T", "M",
    // "Y", "R") or a custom one: yyyy, yy, y, MM, M, MMM, MMMM, dd, d, ddd, dddd, HH, H,
    // hh, h, mm, m, ss, s, f..fffffff, F..FFFFFFF (nothing, and no '.' before it, when
    // zero), t, tt, z, zz, zzz, K, g, '%' before a lone specifier, 'quoted' or "quoted"
    // text, backslash escapes; every other character is copied ('/' and ':' are plain
    // characters in the invariant culture). Unknown standard formats or more than seven
    // f/F throw std::invalid_argument.
    std::string ToString(std::string_view format) const;

    // "yyyy-MM-ddTHH:mm:ss", then the fraction (trimFraction: 1-7 digits, trailing zeros
    // dropped, nothing when zero; otherwise always 7 digits), then "Z" for UTC or the
    // offset "+hh:mm"/"-hh:mm" for local, nothing for unspecified. This is the date form
    // of the saved records.
    std::string ToIso8601(bool trimFraction = true) const;

    // "yyyy-MM-dd", "yyyy-MM-ddTHH:mm" or "yyyy-MM-ddTHH:mm:ss[.f{1,7}]", optionally
    // followed by "Z" (a UTC value) or "+hh:mm"/"-hh:mm" (converted to local time, as
    // the platform's default JSON reader does); without a suffix the kind is
    // unspecified. Nothing else is accepted (no white space). On failure out is untouched.
    static bool TryParseIso8601(std::string_view text, DateTime& out);

    // Parses text that must match format exactly (the custom specifiers of ToString; 'Z'
    // as a literal in the format, and K, z, zz, zzz, read a zone). A zoned value is
    // converted to local time unless styles say otherwise. Missing date fields default
    // as the platform does (today when no date field at all, else year = this year,
    // month and day 1).
    static bool TryParseExact(std::string_view text, std::string_view format, DateTime& out,
                              DateTimeStyles styles = DateTimeStyles::None);

private:
    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
};

} // namespace Engine
