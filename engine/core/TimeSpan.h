// TimeSpan: a signed length of time in 100-ns ticks, with the component and total
// accessors, arithmetic and the text forms (the constant "c" form and the custom
// "hh\:mm\:ss" style formats) that timers, log lines and saved records use.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000LL;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks_) : ticks(ticks_) {}
    // Components; the total must fit the tick range (std::out_of_range otherwise).
    TimeSpan(int32_t hours, int32_t minutes, int32_t seconds);
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0);

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }

    // The double forms round to the nearest whole millisecond (halves away from zero).
    // NaN throws std::invalid_argument; a result outside the tick range throws
    // std::overflow_error.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static constexpr TimeSpan FromTicks(int64_t value) { return TimeSpan(value); }

    constexpr int64_t Ticks() const { return ticks; }

    // Components truncate toward zero: a negative span has negative components.
    constexpr int32_t Days() const { return static_cast<int32_t>(ticks / TicksPerDay); }
    constexpr int32_t Hours() const { return static_cast<int32_t>((ticks / TicksPerHour) % 24); }
    constexpr int32_t Minutes() const { return static_cast<int32_t>((ticks / TicksPerMinute) % 60); }
    constexpr int32_t Seconds() const { return static_cast<int32_t>((ticks / TicksPerSecond) % 60); }
    constexpr int32_t Milliseconds() const { return static_cast<int32_t>((ticks / TicksPerMillisecond) % 1000); }

    double TotalDays() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerDay); }
    double TotalHours() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerHour); }
    double TotalMinutes() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerMinute); }
    double TotalSeconds() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond); }
    double TotalMilliseconds() const { return static_cast<double>(ticks) / static_cast<double>(TicksPerMillisecond); }

    // Absolute value; MinValue has none and throws std::overflow_error.
    TimeSpan Duration() const;
    TimeSpan Negate() const;

    // Arithmetic throws std::overflow_error when the result leaves the tick range.
    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const { return Negate(); }
    TimeSpan operator+() const { return *this; }
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

    constexpr bool operator==(const TimeSpan&) const = default;
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // The invariant constant form "[-][d.]hh:mm:ss[.fffffff]"; the fraction appears only
    // when it is not zero, always with seven digits.
    std::string ToString() const;

    // Standard forms "c", "t", "T" (constant), "g" ("[-][d:]h:mm:ss[.FFFFFFF]") and "G"
    // ("[-]d:hh:mm:ss.fffffff"); or a custom format of d..dddddddd, h, hh, m, mm, s, ss,
    // f..fffffff, F..FFFFFFF, '%' before a lone specifier, 'quoted' or "quoted" text and
    // backslash escapes. Custom formats show the components without a sign, and every
    // other character must be quoted or escaped: anything else throws
    // std::invalid_argument (the platform's format error). An empty format gives the
    // constant form.
    std::string ToString(std::string_view format) const;

    // Parses the constant form, leniently as the platform does: "[ws][-]d[ws]" or
    // "[ws][-][d.]h:mm[:ss[.f{1,7}]][ws]", hours 0-23, minutes and seconds 0-59.
    static bool TryParse(std::string_view text, TimeSpan& out);

private:
    int64_t ticks = 0;
};

} // namespace Engine
