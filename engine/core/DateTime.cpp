// DateTime: calendar arithmetic, kind conversion, binary packing, text and parsing.
#include "engine/core/DateTime.h"

#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine {

namespace {

constexpr int64_t TicksPerDay = TimeSpan::TicksPerDay;
constexpr int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
constexpr int64_t TicksPerMillisecond = TimeSpan::TicksPerMillisecond;
constexpr int64_t UnixEpochSeconds = DateTime::UnixEpochTicks / TicksPerSecond;
// The whole calendar range in milliseconds; RoundToMilliseconds refuses any amount this large in
// either direction.
constexpr int64_t MaxMillis = (DateTime::MaxTicks + 1) / TicksPerMillisecond;

// Binary layout: the ticks take the low 62 bits and the kind the top two. The last tick of year
// 9999 is about 3.16e18 and 2^62 about 4.61e18, so a date cannot spill into the kind bits.
constexpr int64_t KindShift = 62;
constexpr uint64_t TicksMask = (uint64_t(1) << KindShift) - 1;
constexpr uint64_t LocalMask = uint64_t(1) << 63;
// Added to a negative tick count to wrap it into the low 62 bits, and subtracted again on reading.
constexpr int64_t TicksCeiling = int64_t(1) << KindShift;

// Days before each month, with the year's length as a thirteenth entry, so that table[m] - table[m
// - 1] is the length of month m for December too.
constexpr int32_t DaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t DaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr const char* MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
constexpr const char* DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Indexed by 7 minus a digit count, this scales between a fraction of that many digits and ticks,
// which have seven digits per second.
constexpr int64_t PowersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

[[noreturn]] void ThrowFormat(const char* what)
{
    throw std::invalid_argument(std::string("FormatException: ") + what);
}

// TryParseExact turns this exception type into a false result; the invalid_argument of ThrowFormat
// is not caught there.
[[noreturn]] void ThrowRange(const char* what)
{
    throw std::out_of_range(what);
}

bool IsLeap(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from 0001-01-01 to the given valid date.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    const int32_t* table = IsLeap(year) ? DaysToMonth366 : DaysToMonth365;
    const int64_t y = year - 1;
    // Whole years before this one, plus one leap day per fourth year, less the centuries, plus
    // every 400th year. For 1970-01-01 y is 1969: 718,685 + 492 - 19 + 4 = 719,162 days.
    return y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
}

struct Civil {
    int32_t year, month, day, dayOfYear; // dayOfYear 1-based
};

// Peels the day count into blocks of 400 years (146,097 days), 100 years (36,524), 4 years (1,461)
// and single years. The inverse of DaysFromCivil for the date part; the time of day is dropped by
// the first division.
Civil CivilFromTicks(int64_t ticks)
{
    int64_t n = ticks / TicksPerDay;
    const int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    // The fourth century of a cycle is one day longer than the others. Its last day, such as
    // 0400-12-31 with n = 146,096, divides to 4 and still belongs to century 3.
    if (y100 == 4)
        y100 = 3;
    n -= y100 * 36524;
    const int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    // Likewise the last day of a leap year closing a four-year block: n = 1,460 divides to 4 but
    // lies in year 3 of the block.
    if (y1 == 4)
        y1 = 3;
    n -= y1 * 365;
    Civil c{};
    c.year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    c.dayOfYear = static_cast<int32_t>(n) + 1;
    const int32_t* table = IsLeap(c.year) ? DaysToMonth366 : DaysToMonth365;
    int32_t m = 1;
    // n is the zero-based day of the year. For 1 February n is 31: table[1] = 31 moves on to month
    // 2, table[2] stops there, and the day is 31 - 31 + 1 = 1. The last table entry exceeds every
    // n, so the loop ends by December.
    while (table[m] <= n)
        ++m;
    c.month = m;
    c.day = static_cast<int32_t>(n) - table[m - 1] + 1;
    return c;
}

bool ValidDate(int32_t year, int32_t month, int32_t day)
{
    // Order matters: DaysInMonth throws for a bad year or month, so both are checked before it is
    // called, and the parsers get false instead of an exception.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DateTime::DaysInMonth(year, month);
}

// Used after zone conversions, so a value within some hours of either end of the calendar is
// pinned to that end rather than refused by the DateTime constructor.
int64_t Clamp(int64_t ticks)
{
    return ticks < DateTime::MinTicks ? DateTime::MinTicks : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

// The local offset in force at a local wall time: the clock answers for UTC instants,
// so look up the offset at the local time taken as UTC, step back by it and ask again.
// Exact except inside the hour a daylight-saving change skips or repeats.
int64_t OffsetAtLocal(IClock& clock, int64_t localTicks)
{
    // With local time two hours ahead, local 12:00 is first looked up as 12:00 UTC, then again at
    // 10:00 UTC. The second answer counts, since a zone change may lie between the two instants.
    const int64_t guess = clock.LocalUtcOffsetTicks(localTicks);
    return clock.LocalUtcOffsetTicks(localTicks - guess);
}

// The minus sign does not count toward minDigits: -5 with two digits gives "-05".
void AppendPadded(std::string& out, int64_t value, int minDigits)
{
    char buffer[24];
    int n = 0;
    // Negating as unsigned also works for the smallest int64_t, whose positive value does not fit
    // the signed type.
    uint64_t v = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        out += '-';
    // The digits were collected lowest first, so the padding goes out before them and the buffer
    // is then emptied from its end.
    for (int i = n; i < minDigits; ++i)
        out += '0';
    while (n > 0)
        out += buffer[--n];
}

// "+hh:mm" / "-hh:mm" (style 3), "+hh" (2), "+h" (1).
void AppendOffset(std::string& out, int64_t offsetTicks, int style)
{
    out += offsetTicks < 0 ? '-' : '+';
    // The sign is already written, so hours and minutes come from the magnitude: minus 330 minutes
    // becomes "-05:30". Styles 1 and 2 leave the minutes out.
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::TicksPerMinute;
    if (style == 1) {
        AppendPadded(out, minutes / 60, 1);
    } else {
        AppendPadded(out, minutes / 60, 2);
        if (style >= 3) {
            out += ':';
            AppendPadded(out, minutes % 60, 2);
        }
    }
}

// Length of the run of equal characters starting at i, at least 1. The caller must pass an i
// inside the format.
int RunLength(std::string_view format, size_t i)
{
    size_t j = i + 1;
    while (j < format.size() && format[j] == format[i])
        ++j;
    return static_cast<int>(j - i);
}

// Expands a one-letter format to its custom pattern, for both writing and exact parsing; an empty
// result means the letter is unknown. Quoted parts are literal text for Formatter and ExactParser
// alike.
std::string_view StandardPattern(char c)
{
    switch (c) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M': return "MMMM dd";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r':
    case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    default: return {};
    }
}

// Writes one DateTime by walking a custom format from left to right. It keeps a reference to the
// value, which must therefore outlive it, and splits the date once for all specifiers. Run moves
// the text out, so each object serves one call.
class Formatter {
public:
    explicit Formatter(const DateTime& value_) : value(value_), civil(CivilFromTicks(value_.Ticks())) {}

    std::string Run(std::string_view format)
    {
        for (size_t i = 0; i < format.size();) {
            const char c = format[i];
            if (c == '\'' || c == '"') {
                // The text ends at the same kind of quote that opened it, so the other kind may
                // stand inside. A backslash in between is ordinary text.
                const size_t end = format.find(c, i + 1);
                if (end == std::string_view::npos)
                    ThrowFormat("unterminated quoted text in a date format");
                out.append(format.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (c == '\\') {
                if (i + 1 >= format.size())
                    ThrowFormat("a date format cannot end with a backslash");
                out += format[i + 1];
                i += 2;
            } else if (c == '%') {
                if (i + 1 >= format.size() || format[i + 1] == '%')
                    ThrowFormat("'%' must be followed by a specifier");
                // '%' makes a lone specifier possible: "%d" is the day number, whereas "d" alone
                // selects a standard pattern in ToString.
                Specifier(format[i + 1], 1);
                i += 2;
            } else {
                const int n = IsSpecifierChar(c) ? RunLength(format, i) : 1;
                Specifier(c, n);
                i += static_cast<size_t>(n);
            }
        }
        // out is a member, which a plain return would copy.
        return std::move(out);
    }

private:
    static bool IsSpecifierChar(char c)
    {
        switch (c) {
        case 'y': case 'M': case 'd': case 'H': case 'h': case 'm': case 's': case 'f': case 'F':
        case 't': case 'z': case 'K': case 'g':
            return true;
        default:
            return false;
        }
    }

    int64_t ZoneOffset()
    {
        // An Unspecified value is treated as local time here, as ToUniversalTime does.
        if (value.Kind() == DateTimeKind::Utc)
            return 0;
        return OffsetAtLocal(*Clock::Current(), value.Ticks());
    }

    void Specifier(char c, int n)
    {
        const int64_t fraction = value.Ticks() % TicksPerSecond;
        switch (c) {
        case 'y':
            // Year 2005 reads "5" for y, "05" for yy, "2005" for yyy or yyyy and "02005" for
            // yyyyy.
            if (n == 1)
                AppendPadded(out, civil.year % 100, 1);
            else if (n == 2)
                AppendPadded(out, civil.year % 100, 2);
            else
                AppendPadded(out, civil.year, n);
            break;
        case 'M':
            if (n <= 2)
                AppendPadded(out, civil.month, n);
            else if (n == 3)
                out.append(MonthNames[civil.month - 1], 3);
            else
                out += MonthNames[civil.month - 1];
            break;
        case 'd':
            if (n <= 2) {
                AppendPadded(out, civil.day, n);
            } else {
                const char* name = DayNames[static_cast<int>(value.DayOfWeek())];
                if (n == 3)
                    out.append(name, 3);
                else
                    out += name;
            }
            break;
        case 'H':
            AppendPadded(out, value.Hour(), n < 2 ? 1 : 2);
            break;
        case 'h': {
            const int h = value.Hour() % 12;
            // Midnight and noon both leave 0 after the remainder and are shown as 12; 13 becomes
            // 1.
            AppendPadded(out, h == 0 ? 12 : h, n < 2 ? 1 : 2);
            break;
        }
        case 'm':
            AppendPadded(out, value.Minute(), n < 2 ? 1 : 2);
            break;
        case 's':
            AppendPadded(out, value.Second(), n < 2 ? 1 : 2);
            break;
        case 'f':
            if (n > 7)
                ThrowFormat("too many 'f' in a date format");
            // Cuts off rather than rounds: 1,234,567 ticks with "fff" are divided by 10,000 and
            // give "123". Padding keeps leading zeros.
            AppendPadded(out, fraction / PowersOf10[7 - n], n);
            break;
        case 'F': {
            if (n > 7)
                ThrowFormat("too many 'F' in a date format");
            int64_t digits = fraction / PowersOf10[7 - n];
            int effective = n;
            // Drops trailing zeros but keeps the place of the rest: 500,000 ticks with "FFF" start
            // as 50 over three digits and end as 5 over two, written "05". A zero fraction runs
            // down to no digits at all.
            while (effective > 0 && digits % 10 == 0) {
                digits /= 10;
                --effective;
            }
            if (effective > 0)
                AppendPadded(out, digits, effective);
            else if (!out.empty() && out.back() == '.')
                out.pop_back(); // "ss.FFF" of a whole second reads "ss", not "ss."
            break;
        }
        case 't': {
            const char* designator = value.Hour() < 12 ? "AM" : "PM";
            out.append(designator, n == 1 ? 1 : 2);
            break;
        }
        case 'z':
            // A run longer than three reads like "zzz". UTC values give a zero offset.
            AppendOffset(out, ZoneOffset(), n > 3 ? 3 : n);
            break;
        case 'K':
            // Unspecified values write nothing, which lets a parser tell them from UTC and local
            // ones.
            for (int i = 0; i < n; ++i) {
                if (value.Kind() == DateTimeKind::Utc)
                    out += 'Z';
                else if (value.Kind() == DateTimeKind::Local)
                    AppendOffset(out, ZoneOffset(), 3);
            }
            break;
        case 'g':
            out += "A.D.";
            break;
        default:
            // Separators and letters without a meaning, such as '-' or 'T', are copied as they
            // are.
            out += c;
            break;
        }
    }

    const DateTime& value;
    Civil civil;
    std::string out;
};

// ---- parsing ----

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchesNoCase(std::string_view text, size_t at, std::string_view word)
{
    // The subtraction is unsigned, so at must not be past the end of text. The parsers keep this
    // by advancing only over characters they have matched.
    if (text.size() - at < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(text[at + k]) != Lower(word[k]))
            return false;
    return true;
}

// Reads between minDigits and maxDigits digits (as many as there are, up to maxDigits).
bool ReadDigits(std::string_view s, size_t& i, int minDigits, int maxDigits, int64_t& value, int* count = nullptr)
{
    // Reading is greedy and moves i even when too few digits follow, so a caller that gets false
    // must give up the parse, as all of them here do.
    int n = 0;
    value = 0;
    while (i < s.size() && n < maxDigits && IsDigit(s[i])) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (count)
        *count = n;
    // With minDigits 0 this succeeds on no digits with value 0, which 'F' relies on.
    return n >= minDigits;
}

// "+hh:mm", "+hhmm", "+hh" or "+h" (the forms allowed by style: 3 needs minutes).
bool ReadOffset(std::string_view s, size_t& i, int style, int64_t& offsetTicks)
{
    if (i >= s.size() || (s[i] != '+' && s[i] != '-'))
        return false;
    // The sign is kept apart from the numbers, otherwise "-00:30" would lose it in a zero hour.
    const bool negative = s[i] == '-';
    ++i;
    int64_t hours = 0, minutes = 0;
    if (!ReadDigits(s, i, style == 1 ? 1 : 2, 2, hours))
        return false;
    if (style >= 3) {
        // The colon is optional, so "+0530" and "+05:30" give the same 330 minutes.
        if (i < s.size() && s[i] == ':')
            ++i;
        if (!ReadDigits(s, i, 2, 2, minutes))
            return false;
    }
    if (hours > 14 || minutes > 59)
        return false;
    offsetTicks = (hours * 60 + minutes) * TimeSpan::TicksPerMinute;
    if (negative)
        offsetTicks = -offsetTicks;
    return true;
}

// Turns parsed wall-clock ticks plus an optional zone into the result the styles ask for.
bool ResolveZone(int64_t ticks, bool hasZone, bool zoneIsUtc, int64_t offsetTicks, DateTimeStyles styles,
                 DateTime& out)
{
    const bool adjust = HasStyle(styles, DateTimeStyles::AdjustToUniversal);
    if (hasZone) {
        // 12:00 with offset +02:00 is 10:00 UTC. The range is checked here because the DateTime
        // constructor would throw, and TryParseIso8601 does not catch.
        const int64_t utc = ticks - offsetTicks;
        if (utc < DateTime::MinTicks || utc > DateTime::MaxTicks)
            return false;
        const DateTime instant(utc, DateTimeKind::Utc);
        // RoundtripKind keeps UTC for a zone written as a UTC designator; a numeric offset, even
        // "+00:00", becomes local time unless AdjustToUniversal is set.
        if (adjust || (zoneIsUtc && HasStyle(styles, DateTimeStyles::RoundtripKind)))
            out = instant;
        else
            out = instant.ToLocalTime();
        return true;
    }
    // The text names no zone, so the styles decide. AssumeUniversal wins if both assumptions are
    // given; with neither, the ticks stay as written and AdjustToUniversal has no effect.
    if (HasStyle(styles, DateTimeStyles::AssumeUniversal)) {
        const DateTime utc(ticks, DateTimeKind::Utc);
        out = adjust ? utc : utc.ToLocalTime();
    } else if (HasStyle(styles, DateTimeStyles::AssumeLocal)) {
        const DateTime local(ticks, DateTimeKind::Local);
        out = adjust ? local.ToUniversalTime() : local;
    } else {
        out = DateTime(ticks, DateTimeKind::Unspecified);
    }
    return true;
}

// Returns the index of the matching name and moves i past it, or returns -1 and leaves i where it
// was. Case is ignored; abbreviated compares the first three letters.
int FindName(std::string_view s, size_t& i, const char* const* names, int count, bool abbreviated)
{
    for (int k = 0; k < count; ++k) {
        const std::string_view name = abbreviated ? std::string_view(names[k], 3) : std::string_view(names[k]);
        if (MatchesNoCase(s, i, name)) {
            i += name.size();
            return k;
        }
    }
    return -1;
}

// Walks the format and the text side by side: Step takes one format element, Field reads the text
// for it into a member, and Build checks the collected fields together and makes the DateTime. The
// members carry state from one parse, so each object serves one Run.
class ExactParser {
public:
    ExactParser(std::string_view text_, std::string_view format_) : s(text_), format(format_) {}

    bool Run(DateTimeStyles styles, DateTime& out)
    {
        if (format.empty())
            return false;
        if (format.size() == 1) {
            const std::string_view pattern = StandardPattern(format[0]);
            if (pattern.empty())
                return false;
            // These patterns end in a quoted "Z" or "GMT", which is matched as plain text and
            // would leave no trace of the zone; the flag tells Build.
            if (format[0] == 'u' || format[0] == 'r' || format[0] == 'R')
                zoneIsUtcLiteral = true;
            format = pattern;
        }
        for (size_t f = 0; f < format.size();) {
            if (!Step(f))
                return false;
        }
        // Text left over after the format is a failure; nothing, not even spaces, is skipped.
        if (i != s.size())
            return false;
        return Build(styles, out);
    }

private:
    bool MatchLiteral(char c)
    {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    bool Step(size_t& f)
    {
        const char c = format[f];
        if (c == '\'' || c == '"') {
            const size_t end = format.find(c, f + 1);
            if (end == std::string_view::npos)
                return false;
            for (size_t k = f + 1; k < end; ++k)
                if (!MatchLiteral(format[k]))
                    return false;
            f = end + 1;
            return true;
        }
        if (c == '\\') {
            if (f + 1 >= format.size())
                return false;
            f += 2;
            // f is already past the escaped character, hence the index one back.
            return MatchLiteral(format[f - 1]);
        }
        if (c == '%') {
            if (f + 1 >= format.size() || format[f + 1] == '%')
                return false;
            f += 2;
            return Field(format[f - 1], 1, f);
        }
        int n = 1;
        if (std::string_view("yMdHhmsfFtzK").find(c) != std::string_view::npos)
            n = RunLength(format, f);
        // f moves on before Field runs, because Field may move it further when it skips an
        // optional fraction.
        f += static_cast<size_t>(n);
        return Field(c, n, f);
    }

    bool Field(char c, int n, size_t& f)
    {
        int64_t v = 0;
        switch (c) {
        case 'y':
            // "y" takes one or two digits and "yy" exactly two: 49 becomes 2049 and 50 becomes
            // 1950. Longer runs need exactly as many digits as letters.
            if (n <= 2) {
                if (!ReadDigits(s, i, n, 2, v))
                    return false;
                // The invariant calendar's two-digit year window ends in 2049.
                year = static_cast<int32_t>(v < 50 ? 2000 + v : 1900 + v);
            } else {
                if (!ReadDigits(s, i, n, n, v))
                    return false;
                year = static_cast<int32_t>(v);
            }
            return true;
        case 'M':
            if (n <= 2) {
                // "M" takes a second digit when there is one, "MM" insists on it. The range is
                // left to ValidDate in Build, so month 13 fails there.
                if (!ReadDigits(s, i, n, 2, v))
                    return false;
                month = static_cast<int32_t>(v);
            } else {
                const int k = FindName(s, i, MonthNames, 12, n == 3);
                if (k < 0)
                    return false;
                month = k + 1;
            }
            return true;
        case 'd':
            if (n <= 2) {
                if (!ReadDigits(s, i, n, 2, v))
                    return false;
                day = static_cast<int32_t>(v);
            } else {
                // The weekday does not choose the date; Build only checks that it agrees.
                dayOfWeek = FindName(s, i, DayNames, 7, n == 3);
                if (dayOfWeek < 0)
                    return false;
            }
            return true;
        case 'H':
        case 'h':
        case 'm':
        case 's': {
            const int width = n < 2 ? 1 : 2;
            if (!ReadDigits(s, i, width, 2, v))
                return false;
            if (c == 'H')
                hour = static_cast<int32_t>(v);
            else if (c == 'h')
                hour12 = static_cast<int32_t>(v);
            else if (c == 'm')
                minute = static_cast<int32_t>(v);
            else
                second = static_cast<int32_t>(v);
            return true;
        }
        case 'f':
        case 'F': {
            if (n > 7)
                return false;
            int count = 0;
            // 'f' needs exactly n digits, 'F' takes from none up to n.
            if (!ReadDigits(s, i, c == 'f' ? n : 0, n, v, &count))
                return false;
            // Scales by the digits really read: "5" gives 5 * 1,000,000 ticks, half a second,
            // whatever the length of the run.
            fraction = v * PowersOf10[7 - count];
            return true;
        }
        case 't':
            if (i < s.size() && (Lower(s[i]) == 'a' || Lower(s[i]) == 'p')) {
                pm = Lower(s[i]) == 'p' ? 1 : 0;
                ++i;
                // "t" reads the first letter alone; "tt" also wants the 'm'.
                if (n >= 2) {
                    if (i >= s.size() || Lower(s[i]) != 'm')
                        return false;
                    ++i;
                }
                return true;
            }
            return false;
        case 'z':
            if (!ReadOffset(s, i, n > 3 ? 3 : n, offset))
                return false;
            hasZone = true;
            return true;
        case 'K':
            if (MatchLiteral('Z')) {
                hasZone = zoneIsUtc = true;
                offset = 0;
            } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
                if (!ReadOffset(s, i, 3, offset))
                    return false;
                hasZone = true;
            }
            // Text with neither 'Z' nor a sign also passes: K may match nothing, hasZone stays
            // false and the styles decide the kind.
            return true;
        case 'Z':
            // Not a specifier, but the platform reads a literal 'Z' in an exact format
            // as the UTC designator.
            if (!MatchLiteral('Z'))
                return false;
            hasZone = zoneIsUtc = true;
            offset = 0;
            return true;
        case '.':
            if (MatchLiteral('.'))
                return true;
            // A '.' before F digits is optional when the text has no fraction.
            if (f < format.size() && format[f] == 'F') {
                // f already stands just past the '.', so this jumps over the whole F run and the
                // fraction stays zero.
                f += static_cast<size_t>(RunLength(format, f));
                return true;
            }
            return false;
        case 'g':
            if (MatchesNoCase(s, i, "A.D.")) {
                i += 4;
                return true;
            }
            if (MatchesNoCase(s, i, "AD")) {
                i += 2;
                return true;
            }
            return false;
        default:
            return MatchLiteral(c);
        }
    }

    bool Build(DateTimeStyles styles, DateTime& out)
    {
        // A format with a time but no date means today by the local clock. With part of a date, a
        // missing year is the current one and a missing month or day is 1, so "yyyy MMMM" gives
        // the first of the month.
        if (year < 0 && month < 0 && day < 0) {
            const Civil today = CivilFromTicks(DateTime::Now().Ticks());
            year = today.year;
            month = today.month;
            day = today.day;
        } else {
            if (year < 0)
                year = CivilFromTicks(DateTime::Now().Ticks()).year;
            if (month < 0)
                month = 1;
            if (day < 0)
                day = 1;
        }
        if (!ValidDate(year, month, day))
            return false;
        int32_t h = hour < 0 ? 0 : hour;
        if (hour12 >= 0) {
            if (hour12 > 12 || (hour >= 0 && hour % 12 != hour12 % 12))
                return false;
            // 12 AM becomes 0 and 12 PM becomes 12, as the remainder turns 12 into 0 first.
            // Without a designator the hour counts as morning.
            h = hour12 % 12 + (pm == 1 ? 12 : 0);
        } else if (pm >= 0 && hour >= 0) {
            // A 24-hour value beside a designator must agree with it: 15 with AM is refused.
            if ((hour >= 12) != (pm == 1))
                return false;
        }
        // Upper limits suffice: parsed numbers are not negative, and -1 stands for an absent
        // field, which counts as zero below.
        if (h > 23 || minute > 59 || second > 59)
            return false;
        const int64_t ticks = DaysFromCivil(year, month, day) * TicksPerDay + h * TimeSpan::TicksPerHour +
                              std::max(minute, 0) * TimeSpan::TicksPerMinute + std::max(second, 0) * TicksPerSecond +
                              fraction;
        // Compared before any zone conversion, since the weekday in the text belongs to the date
        // as written.
        if (dayOfWeek >= 0 && static_cast<int>(DateTime(ticks).DayOfWeek()) != dayOfWeek)
            return false;
        if (zoneIsUtcLiteral && !hasZone) {
            // "u" and "R" name the zone in their pattern text; the value is UTC.
            hasZone = zoneIsUtc = true;
            offset = 0;
        }
        return ResolveZone(ticks, hasZone, zoneIsUtc, offset, styles, out);
    }

    std::string_view s;
    std::string_view format;
    size_t i = 0;
    // -1 marks a field the text did not give. It must differ from 0, so that a written month "00"
    // is refused by ValidDate instead of being replaced by the default.
    int32_t year = -1, month = -1, day = -1;
    int32_t hour = -1, hour12 = -1, minute = -1, second = -1;
    int64_t fraction = 0;
    int pm = -1;
    int dayOfWeek = -1;
    bool hasZone = false, zoneIsUtc = false, zoneIsUtcLiteral = false;
    int64_t offset = 0;
};

} // namespace

// ---- construction ----

DateTime::DateTime(int64_t ticks_, DateTimeKind kind_) : ticks(ticks_), kind(kind_)
{
    // The other constructors and the arithmetic end here, so a DateTime built from ticks is within
    // the calendar range.
    if (ticks_ < MinTicks || ticks_ > MaxTicks)
        ThrowRange("DateTime ticks out of range");
    if (kind_ != DateTimeKind::Unspecified && kind_ != DateTimeKind::Utc && kind_ != DateTimeKind::Local)
        ThrowRange("invalid DateTimeKind");
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, DateTimeKind kind_)
    : DateTime(year, month, day, 0, 0, 0, 0, kind_)
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   DateTimeKind kind_)
    : DateTime(year, month, day, hour, minute, second, 0, kind_)
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond, DateTimeKind kind_)
{
    if (!ValidDate(year, month, day))
        ThrowRange("year, month and day are not a valid date");
    // Checked before the sum, where hour 25 would otherwise quietly become 01:00 of the next day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        ThrowRange("hour, minute and second are not a valid time");
    if (millisecond < 0 || millisecond > 999)
        ThrowRange("millisecond out of range");
    *this = DateTime(DaysFromCivil(year, month, day) * TicksPerDay + hour * TimeSpan::TicksPerHour +
                         minute * TimeSpan::TicksPerMinute + second * TicksPerSecond + millisecond * TicksPerMillisecond,
                     kind_);
}

DateTime DateTime::Now()
{
    // One pointer serves both reads, so an Install in between cannot combine the time of one clock
    // with the offset of another.
    const auto clock = Clock::Current();
    const int64_t utc = clock->UtcNowTicks();
    return DateTime(Clamp(utc + clock->LocalUtcOffsetTicks(utc)), DateTimeKind::Local);
}

DateTime DateTime::UtcNow()
{
    // Not clamped, unlike Now: a clock set outside the calendar range makes the constructor throw.
    return DateTime(Clock::Current()->UtcNowTicks(), DateTimeKind::Utc);
}

DateTime DateTime::Today()
{
    return Now().Date();
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        ThrowRange("year out of range");
    return IsLeap(year);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        ThrowRange("month out of range");
    // February 2024 is 60 - 31 = 29 days. IsLeapYear also refuses a year outside 1 to 9999.
    const int32_t* table = IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
    return table[month] - table[month - 1];
}

// ---- fields ----

int32_t DateTime::Year() const { return CivilFromTicks(ticks).year; }
// Each of these getters splits the full tick count anew; code that needs several parts calls
// CivilFromTicks once, as AddMonths does.
int32_t DateTime::Month() const { return CivilFromTicks(ticks).month; }
int32_t DateTime::Day() const { return CivilFromTicks(ticks).day; }
int32_t DateTime::DayOfYear() const { return CivilFromTicks(ticks).dayOfYear; }

// Sunday counts as 0, matching DayNames. 1970-01-01 is day 719,162; plus 1, modulo 7, that is 4, a
// Thursday.
Engine::DayOfWeek DateTime::DayOfWeek() const
{
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((ticks / TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const
{
    return DateTime(ticks - ticks % TicksPerDay, kind);
}

// ---- arithmetic ----

DateTime DateTime::AddTicks(int64_t value) const
{
    // Compares with the room left on either side instead of testing the sum, which could overflow
    // for a large value.
    if (value > MaxTicks - ticks || value < MinTicks - ticks)
        ThrowRange("the added or subtracted value results in an un-representable DateTime");
    return DateTime(ticks + value, kind);
}

namespace {

int64_t RoundToMilliseconds(double value, double millisPerUnit)
{
    if (!std::isfinite(value))
        ThrowRange("the added or subtracted value results in an un-representable DateTime");
    const double millis = value * millisPerUnit + (value >= 0.0 ? 0.5 : -0.5);
    // The product may have become infinite even for a finite value. The test must come before the
    // cast, which is undefined for a double that does not fit int64_t.
    if (!(millis > -static_cast<double>(MaxMillis) && millis < static_cast<double>(MaxMillis)))
        ThrowRange("the added or subtracted value results in an un-representable DateTime");
    return static_cast<int64_t>(millis) * TicksPerMillisecond;
}

} // namespace

DateTime DateTime::AddMilliseconds(double value) const { return AddTicks(RoundToMilliseconds(value, 1.0)); }
DateTime DateTime::AddSeconds(double value) const { return AddTicks(RoundToMilliseconds(value, 1000.0)); }
DateTime DateTime::AddMinutes(double value) const { return AddTicks(RoundToMilliseconds(value, 60'000.0)); }
DateTime DateTime::AddHours(double value) const { return AddTicks(RoundToMilliseconds(value, 3'600'000.0)); }
DateTime DateTime::AddDays(double value) const { return AddTicks(RoundToMilliseconds(value, 86'400'000.0)); }

DateTime DateTime::AddMonths(int32_t months) const
{
    // 120,000 months are 10,000 years, more than the calendar holds; the limit also keeps the
    // int32_t sums below from overflowing.
    if (months < -120000 || months > 120000)
        ThrowRange("months out of range");
    const Civil c = CivilFromTicks(ticks);
    // Months counted from January of the current year; negative when the result lies in an earlier
    // year.
    const int32_t index = c.month - 1 + months;
    int32_t year = c.year, month;
    if (index >= 0) {
        month = index % 12 + 1;
        year += index / 12;
    } else {
        // From January back one month, index is -1: month 12 + 0 = 12, year -12 / 12 = -1. Index
        // -12 gives month 12 - 11 = 1, and -23 / 12 truncates to -1, so January of the year
        // before.
        month = 12 + (index + 1) % 12;
        year += (index - 11) / 12;
    }
    if (year < 1 || year > 9999)
        ThrowRange("the added or subtracted value results in an un-representable DateTime");
    // The day is cut to the length of the new month: 31 January 2024 plus one month is 29
    // February. Going back a month then gives 29 January, so the step is not reversible.
    const int32_t day = std::min(c.day, DaysInMonth(year, month));
    return DateTime(DaysFromCivil(year, month, day) * TicksPerDay + ticks % TicksPerDay, kind);
}

DateTime DateTime::AddYears(int32_t years) const
{
    if (years < -10000 || years > 10000)
        ThrowRange("years out of range");
    // 10,000 years are exactly the month limit of AddMonths. 29 February lands on 28 February in a
    // common year.
    return AddMonths(years * 12);
}

DateTime DateTime::Subtract(TimeSpan value) const
{
    // The smallest int64_t has no positive counterpart, so negating it would overflow.
    if (value.Ticks() == INT64_MIN)
        ThrowRange("the added or subtracted value results in an un-representable DateTime");
    return AddTicks(-value.Ticks());
}

// ---- kinds ----

DateTime DateTime::ToUniversalTime() const
{
    // An Unspecified value is taken as local time here, whereas ToLocalTime takes it as UTC.
    // Calling either on a value that already has the target kind changes nothing.
    if (kind == DateTimeKind::Utc)
        return *this;
    return DateTime(Clamp(ticks - OffsetAtLocal(*Clock::Current(), ticks)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const
{
    if (kind == DateTimeKind::Local)
        return *this;
    return DateTime(Clamp(ticks + Clock::Current()->LocalUtcOffsetTicks(ticks)), DateTimeKind::Local);
}

int64_t DateTime::ToBinary() const
{
    switch (kind) {
    case DateTimeKind::Utc:
        return ticks | (int64_t(1) << KindShift);
    case DateTimeKind::Local: {
        // A local time is stored as its UTC instant, so that a reader in another zone gets the
        // same moment in its own local time.
        int64_t stored = ticks - OffsetAtLocal(*Clock::Current(), ticks);
        // Midnight of 0001-01-01 one hour ahead of UTC is an instant before tick 0. Adding 2^62
        // puts it just under the ceiling, where FromBinary recognises it.
        if (stored < 0)
            stored += TicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(stored) | LocalMask);
    }
    default:
        return ticks;
    }
}

DateTime DateTime::FromBinary(int64_t data)
{
    const auto bits = static_cast<uint64_t>(data);
    if ((bits & LocalMask) != 0) {
        int64_t t = static_cast<int64_t>(bits & TicksMask);
        // No valid date reaches the last day below 2^62, so a value there is a wrapped negative
        // and is turned back.
        if (t > TicksCeiling - TicksPerDay)
            t -= TicksCeiling;
        const auto clock = Clock::Current();
        // The clock is asked about an instant inside the calendar even when t itself lies slightly
        // before it.
        const int64_t at = t < MinTicks ? MinTicks : (t > MaxTicks ? MaxTicks : t);
        t += clock->LocalUtcOffsetTicks(at);
        // With a different offset on reading, the local time can fall before the first day; a day
        // is added, so one hour before the start becomes 23:00 on 0001-01-01.
        if (t < 0)
            t += TicksPerDay;
        if (t < MinTicks || t > MaxTicks)
            ThrowRange("the binary data is not a valid DateTime");
        return DateTime(t, DateTimeKind::Local);
    }
    const int64_t t = static_cast<int64_t>(bits & TicksMask);
    if (t > MaxTicks)
        ThrowRange("the binary data is not a valid DateTime");
    // Bit 63 is clear here, so the shift yields 0 or 1: the Unspecified and Utc values that
    // ToBinary wrote.
    return DateTime(t, static_cast<DateTimeKind>(bits >> KindShift));
}

// ---- Unix time ----

int64_t DateTime::ToUnixTimeSeconds() const
{
    // Dividing before subtracting the epoch rounds down for dates before 1970 too: half a second
    // before the epoch gives -1, not 0. An Unspecified value is converted as local time.
    return ToUniversalTime().ticks / TicksPerSecond - UnixEpochSeconds;
}

int64_t DateTime::ToUnixTimeMilliseconds() const
{
    return ToUniversalTime().ticks / TicksPerMillisecond - UnixEpochTicks / TicksPerMillisecond;
}

DateTime DateTime::FromUnixTimeSeconds(int64_t seconds)
{
    // The limits are tested in seconds, before the multiplication that could overflow.
    if (seconds < -UnixEpochSeconds || seconds > MaxTicks / TicksPerSecond - UnixEpochSeconds)
        ThrowRange("Unix time seconds out of range");
    return DateTime(seconds * TicksPerSecond + UnixEpochTicks, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds)
{
    constexpr int64_t epochMillis = UnixEpochTicks / TicksPerMillisecond;
    if (milliseconds < -epochMillis || milliseconds > MaxTicks / TicksPerMillisecond - epochMillis)
        ThrowRange("Unix time milliseconds out of range");
    return DateTime(milliseconds * TicksPerMillisecond + UnixEpochTicks, DateTimeKind::Utc);
}

// ---- text ----

std::string DateTime::ToString() const
{
    return Formatter(*this).Run("MM/dd/yyyy HH:mm:ss");
}

std::string DateTime::ToString(std::string_view format) const
{
    if (format.empty())
        return ToString();
    // A single letter is looked up as a standard format and is an error if unknown; longer formats
    // are custom.
    if (format.size() == 1) {
        const std::string_view pattern = StandardPattern(format[0]);
        if (pattern.empty())
            ThrowFormat("unknown standard date format");
        const char c = format[0];
        // The universal forms show the UTC instant of a local value.
        if ((c == 'u' || c == 'U' || c == 'r' || c == 'R') && kind == DateTimeKind::Local)
            return Formatter(ToUniversalTime()).Run(pattern);
        return Formatter(*this).Run(pattern);
    }
    return Formatter(*this).Run(format);
}

std::string DateTime::ToIso8601(bool trimFraction) const
{
    // The F form drops trailing zeros and, for a whole second, the '.' as well; the f form writes
    // all seven digits. K adds 'Z', the local offset or nothing, so the kind can be read back.
    return Formatter(*this).Run(trimFraction ? "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK"
                                             : "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK");
}

// Accepts a bare date, or a date with 'T', hours and minutes, then optional seconds, a fraction of
// one to seven digits and a zone. out is written on success alone.
bool DateTime::TryParseIso8601(std::string_view s, DateTime& out)
{
    size_t i = 0;
    int64_t year, month, day, hour = 0, minute = 0, second = 0, fraction = 0;
    auto literal = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    // The conditions run from left to right, each reading where the one before stopped, so their
    // order is the order of the text.
    if (!ReadDigits(s, i, 4, 4, year) || !literal('-') || !ReadDigits(s, i, 2, 2, month) || !literal('-') ||
        !ReadDigits(s, i, 2, 2, day))
        return false;
    bool hasZone = false, zoneIsUtc = false;
    int64_t offset = 0;
    if (i < s.size()) {
        if (!literal('T') || !ReadDigits(s, i, 2, 2, hour) || !literal(':') || !ReadDigits(s, i, 2, 2, minute))
            return false;
        if (literal(':')) {
            if (!ReadDigits(s, i, 2, 2, second))
                return false;
            if (literal('.')) {
                int count = 0;
                if (!ReadDigits(s, i, 1, 7, fraction, &count))
                    return false;
                // ".25" reads as 25 with two digits and becomes 25 * 100,000 = 2,500,000 ticks.
                fraction *= PowersOf10[7 - count];
            }
        }
        if (literal('Z')) {
            hasZone = zoneIsUtc = true;
        } else if (i < s.size()) {
            // Whatever follows the time and is not 'Z' must be an offset with minutes; "+02" alone
            // fails.
            if (!ReadOffset(s, i, 3, offset))
                return false;
            hasZone = true;
        }
        if (i != s.size())
            return false;
    }
    if (!ValidDate(static_cast<int32_t>(year), static_cast<int32_t>(month), static_cast<int32_t>(day)) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    const int64_t ticks = DaysFromCivil(static_cast<int32_t>(year), static_cast<int32_t>(month),
                                        static_cast<int32_t>(day)) * TicksPerDay +
                          hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * TicksPerSecond +
                          fraction;
    // With RoundtripKind 'Z' stays UTC, an offset becomes local time and a text without zone stays
    // Unspecified.
    return ResolveZone(ticks, hasZone, zoneIsUtc, offset, DateTimeStyles::RoundtripKind, out);
}

bool DateTime::TryParseExact(std::string_view text, std::string_view format, DateTime& out, DateTimeStyles styles)
{
    try {
        // Parsed into a separate value, so the caller's out keeps its content when the text does
        // not match.
        DateTime result;
        if (!ExactParser(text, format).Run(styles, result))
            return false;
        out = result;
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

} // namespace Engine
