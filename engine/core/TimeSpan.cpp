// TimeSpan: construction, arithmetic and text.
#include "engine/core/TimeSpan.h"

#include <cmath>
#include <stdexcept>

namespace Engine {

namespace {

// The whole milliseconds that can still be multiplied by TicksPerMillisecond without leaving
// int64; Interval checks against both ends before it converts.
constexpr int64_t MaxMilliseconds = INT64_MAX / TimeSpan::TicksPerMillisecond;
constexpr int64_t MinMilliseconds = INT64_MIN / TimeSpan::TicksPerMillisecond;

[[noreturn]] void ThrowFormat(const char* what)
{
    throw std::invalid_argument(std::string("FormatException: ") + what);
}

// Rounds value * scale (scale = milliseconds per unit) to whole milliseconds, halves
// away from zero, the way the platform's double factories do.
TimeSpan Interval(double value, double scale)
{
    if (std::isnan(value))
        throw std::invalid_argument("TimeSpan does not accept a NaN value");
    // The cast below cuts toward zero, so adding a signed half makes it round: 1.5 ms becomes 2.0
    // and gives 2, -1.5 becomes -2.0 and gives -2.
    const double millis = value * scale + (value >= 0.0 ? 0.5 : -0.5);
    // Checked while still a double, because casting an out-of-range double to int64 is undefined.
    // Infinity fails the test and throws as well.
    if (!(millis <= static_cast<double>(MaxMilliseconds) && millis >= static_cast<double>(MinMilliseconds)))
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}

// |ticks| without overflow for INT64_MIN.
uint64_t Magnitude(int64_t ticks)
{
    // Unsigned subtraction wraps by definition, so INT64_MIN gives 2^63, which a signed negation
    // could not hold.
    return ticks < 0 ? uint64_t(0) - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
}

// Writes value in decimal, filled with zeros up to minDigits but never cut: 45 with 4 gives
// "0045", 123 with 2 gives "123". Digits come out lowest first, so they are gathered in buffer and
// copied backwards.
void AppendPadded(std::string& out, uint64_t value, int minDigits)
{
    char buffer[24];
    int n = 0;
    // The body runs before the test so that zero still yields one digit.
    do {
        buffer[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i)
        out += '0';
    while (n > 0)
        out += buffer[--n];
}

struct Parts {
    bool negative;
    uint64_t days;
    int hours, minutes, seconds;
    int64_t fraction; // ticks below one second
};

// Splits the magnitude, so no part is negative and the sign travels apart, unlike the signed
// Hours() family of the class. -15,000,000 ticks become negative = true, 1 second and a fraction
// of 5,000,000.
Parts Split(int64_t ticks)
{
    const uint64_t a = Magnitude(ticks);
    const auto tps = static_cast<uint64_t>(TimeSpan::TicksPerSecond);
    Parts p{};
    p.negative = ticks < 0;
    p.days = a / static_cast<uint64_t>(TimeSpan::TicksPerDay);
    const uint64_t secondsOfDay = (a % static_cast<uint64_t>(TimeSpan::TicksPerDay)) / tps;
    // 3725 seconds give 3725 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds.
    p.hours = static_cast<int>(secondsOfDay / 3600);
    p.minutes = static_cast<int>(secondsOfDay / 60 % 60);
    p.seconds = static_cast<int>(secondsOfDay % 60);
    p.fraction = static_cast<int64_t>(a % tps);
    return p;
}

// "h:mm:ss", the hours padded to hourDigits: the clock part every standard format shares.
void AppendClock(std::string& out, const Parts& p, int hourDigits)
{
    AppendPadded(out, static_cast<uint64_t>(p.hours), hourDigits);
    out += ':';
    AppendPadded(out, static_cast<uint64_t>(p.minutes), 2);
    out += ':';
    AppendPadded(out, static_cast<uint64_t>(p.seconds), 2);
}

// Indexed by 7 - n, this cuts a seven-digit fraction to its first n digits, or scales n parsed
// digits up to ticks. n must lie within 0 to 7, so the digit count is limited before each lookup.
constexpr int64_t PowersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Counts the equal characters from i on; i must lie inside format. The result is at least 1, which
// keeps FormatCustom's loop moving.
int RunLength(std::string_view format, size_t i)
{
    size_t j = i + 1;
    while (j < format.size() && format[j] == format[i])
        ++j;
    return static_cast<int>(j - i);
}

// Writes at most the given number of fraction digits without trailing zeros, and nothing if they
// are all zero. A fraction of 500,000 with 3 digits is cut to 50, trimmed to 5 with two places
// left, and padded to "05".
void AppendTrimmedFraction(std::string& out, int64_t fraction, int digits)
{
    int64_t value = fraction / PowersOf10[7 - digits];
    int effective = digits;
    while (effective > 0 && value % 10 == 0) {
        value /= 10;
        --effective;
    }
    if (effective > 0)
        AppendPadded(out, static_cast<uint64_t>(value), effective);
}

// One custom specifier (letter c repeated n times) of a TimeSpan format.
void AppendSpecifier(std::string& out, const Parts& p, char c, int n)
{
    switch (c) {
    case 'd':
        if (n > 8)
            ThrowFormat("too many 'd' in a TimeSpan format");
        AppendPadded(out, p.days, n);
        break;
    case 'h':
        if (n > 2)
            ThrowFormat("too many 'h' in a TimeSpan format");
        AppendPadded(out, static_cast<uint64_t>(p.hours), n);
        break;
    case 'm':
        if (n > 2)
            ThrowFormat("too many 'm' in a TimeSpan format");
        AppendPadded(out, static_cast<uint64_t>(p.minutes), n);
        break;
    case 's':
        if (n > 2)
            ThrowFormat("too many 's' in a TimeSpan format");
        AppendPadded(out, static_cast<uint64_t>(p.seconds), n);
        break;
    case 'f':
        if (n > 7)
            ThrowFormat("too many 'f' in a TimeSpan format");
        // Cuts rather than rounds: a fraction of 1,999,999 under a single 'f' prints 1.
        AppendPadded(out, static_cast<uint64_t>(p.fraction / PowersOf10[7 - n]), n);
        break;
    case 'F':
        if (n > 7)
            ThrowFormat("too many 'F' in a TimeSpan format");
        AppendTrimmedFraction(out, p.fraction, n);
        break;
    // Reached through the '%' branch of FormatCustom, which passes on the next character without
    // asking IsSpecifier, as in "%x".
    default:
        ThrowFormat("unknown TimeSpan format specifier (literal text must be quoted or escaped)");
    }
}

bool IsSpecifier(char c)
{
    return c == 'd' || c == 'h' || c == 'm' || c == 's' || c == 'f' || c == 'F';
}

// Walks the format from left to right, each branch moving i past what it used. With "hh':'mm", 1
// hour 5 minutes gives "01:05": a run of two, a quoted colon, another run of two.
std::string FormatCustom(int64_t ticks, std::string_view format)
{
    const Parts p = Split(ticks);
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (IsSpecifier(c)) {
            const int n = RunLength(format, i);
            AppendSpecifier(out, p, c, n);
            i += static_cast<size_t>(n);
        } else if (c == '\'' || c == '"') {
            // The text ends at the next quote of the same kind, so the other kind may stand inside
            // it, and a backslash there is plain text.
            const size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos)
                ThrowFormat("unterminated quoted text in a TimeSpan format");
            out.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '%') {
            if (i + 1 >= format.size() || format[i + 1] == '%')
                ThrowFormat("'%' must be followed by a specifier");
            AppendSpecifier(out, p, format[i + 1], 1);
            i += 2;
        } else if (c == '\\') {
            if (i + 1 >= format.size())
                ThrowFormat("a TimeSpan format cannot end with a backslash");
            out += format[i + 1];
            i += 2;
        } else {
            ThrowFormat("unknown TimeSpan format specifier (literal text must be quoted or escaped)");
        }
    }
    return out;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits digits.
bool ReadNumber(std::string_view s, size_t& i, int maxDigits, int64_t& value, int* digitsRead = nullptr)
{
    int n = 0;
    value = 0;
    while (i < s.size() && IsDigit(s[i]) && n < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (digitsRead)
        *digitsRead = n;
    // Fails when no digit was read or when another follows the limit: "123" with a limit of 2 is
    // refused, not read as 12. By then i has moved, so a caller must give up rather than try
    // another reading from there.
    return n > 0 && !(i < s.size() && IsDigit(s[i]));
}

} // namespace

TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds) : TimeSpan(0, hours, minutes, seconds, 0)
{
}

TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    // 128 bits hold the most extreme int32 parts; 2^31 days alone are about 1.9e21 ticks, far
    // beyond int64. Only the total is checked, so a huge positive part may be offset by a negative
    // one.
    const __int128 total = (static_cast<__int128>(days) * 86400 + static_cast<__int128>(hours) * 3600 +
                            static_cast<__int128>(minutes) * 60 + seconds) * 1000 + milliseconds;
    const __int128 t = total * TicksPerMillisecond;
    if (t > INT64_MAX || t < INT64_MIN)
        throw std::out_of_range("TimeSpan too long");
    ticks = static_cast<int64_t>(t);
}

// Interval takes the milliseconds in one unit: FromHours(0.5) is 1,800,000 ms, or 18,000,000,000
// ticks.
TimeSpan TimeSpan::FromDays(double value) { return Interval(value, 86'400'000.0); }
TimeSpan TimeSpan::FromHours(double value) { return Interval(value, 3'600'000.0); }
TimeSpan TimeSpan::FromMinutes(double value) { return Interval(value, 60'000.0); }
TimeSpan TimeSpan::FromSeconds(double value) { return Interval(value, 1'000.0); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return Interval(value, 1.0); }

TimeSpan TimeSpan::Duration() const
{
    // INT64_MIN has no positive counterpart in int64, so negating it would be undefined. Negate
    // needs the same test.
    if (ticks == INT64_MIN)
        throw std::overflow_error("The duration cannot be returned for TimeSpan.MinValue");
    return TimeSpan(ticks < 0 ? -ticks : ticks);
}

TimeSpan TimeSpan::Negate() const
{
    if (ticks == INT64_MIN)
        throw std::overflow_error("Negating the minimum value of a TimeSpan is invalid");
    return TimeSpan(-ticks);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const
{
    int64_t result;
    // The throw comes before any assignment, so a failing += leaves its left side as it was.
    if (__builtin_add_overflow(ticks, other.ticks, &result))
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(result);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const
{
    int64_t result;
    if (__builtin_sub_overflow(ticks, other.ticks, &result))
        throw std::overflow_error("TimeSpan overflowed because the duration is too long");
    return TimeSpan(result);
}

// 1 day, 2 hours, 3 minutes and 4.5 seconds give "1.02:03:04.5000000"; without the day the text
// starts at "02".
std::string TimeSpan::ToString() const
{
    const Parts p = Split(ticks);
    std::string out;
    if (p.negative)
        out += '-';
    if (p.days != 0) {
        AppendPadded(out, p.days, 1);
        out += '.';
    }
    AppendClock(out, p, 2);
    if (p.fraction != 0) {
        out += '.';
        AppendPadded(out, static_cast<uint64_t>(p.fraction), 7);
    }
    return out;
}

std::string TimeSpan::ToString(std::string_view format) const
{
    if (format.empty())
        return ToString();
    if (format.size() == 1) {
        const char c = format[0];
        if (c == 'c' || c == 't' || c == 'T')
            return ToString();
        const Parts p = Split(ticks);
        std::string out;
        if (p.negative)
            out += '-';
        // 1 day, 2 hours, 3 minutes and 4.5 seconds give "1:2:03:04.5". The dot is written only
        // for a non-zero fraction, since the trimmed digits of a zero one would leave it dangling.
        if (c == 'g') {
            if (p.days != 0) {
                AppendPadded(out, p.days, 1);
                out += ':';
            }
            AppendClock(out, p, 1);
            if (p.fraction != 0) {
                out += '.';
                AppendTrimmedFraction(out, p.fraction, 7);
            }
            return out;
        }
        // Nothing is left out in this form: a zero span gives "0:00:00:00.0000000".
        if (c == 'G') {
            AppendPadded(out, p.days, 1);
            out += ':';
            AppendClock(out, p, 2);
            out += '.';
            AppendPadded(out, static_cast<uint64_t>(p.fraction), 7);
            return out;
        }
        // A one-character format is always a standard one; custom specifiers on their
        // own need '%' ("%d").
        ThrowFormat("unknown standard TimeSpan format");
    }
    return FormatCustom(ticks, format);
}

// The first number may be days or hours, and what follows it decides, so it is read with the wider
// limit of days. out is written only on success.
bool TimeSpan::TryParse(std::string_view s, TimeSpan& out)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t first;
    if (!ReadNumber(s, i, 8, first))
        return false;
    int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    // Looks past trailing blanks without moving i, so the parse can go on from the same place when
    // more text follows.
    auto atEnd = [&] {
        size_t j = i;
        while (j < s.size() && IsSpace(s[j]))
            ++j;
        return j == s.size();
    };
    // A lone number counts days: "7" is seven days, not seven hours.
    if (atEnd()) {
        days = first;
    } else {
        if (s[i] == '.') {
            days = first;
            ++i;
            if (!ReadNumber(s, i, 2, hours))
                return false;
        } else {
            if (first > 99)
                return false;
            hours = first;
        }
        if (i >= s.size() || s[i] != ':')
            return false;
        ++i;
        if (!ReadNumber(s, i, 2, minutes))
            return false;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!ReadNumber(s, i, 2, seconds))
                return false;
            if (i < s.size() && s[i] == '.') {
                ++i;
                int digits = 0;
                if (!ReadNumber(s, i, 7, fraction, &digits))
                    return false;
                // ".5" reads 5 with one digit and becomes 5 * 10^6 = 5,000,000 ticks, while ".05"
                // becomes 5 * 10^5 = 500,000.
                fraction *= PowersOf10[7 - digits];
            }
        }
        if (!atEnd())
            return false;
        if (hours > 23 || minutes > 59 || seconds > 59)
            return false;
    }
    // Eight digits of days can reach about 8.6e19 ticks, so the sum needs more than 64 bits.
    const __int128 t = static_cast<__int128>(days) * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                       seconds * TicksPerSecond + fraction;
    // The sign goes on before the range check, because the magnitude of MinValue is one tick more
    // than MaxValue and must still parse.
    const __int128 signedTicks = negative ? -t : t;
    if (signedTicks > INT64_MAX || signedTicks < INT64_MIN)
        return false;
    out = TimeSpan(static_cast<int64_t>(signedTicks));
    return true;
}

} // namespace Engine
