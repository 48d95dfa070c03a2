// TimeSpan: components, factories, arithmetic limits, text forms and parsing.
#include "engine/core/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

// Checks a signed time interval counted in ticks, from building it to writing and reading it.
// Components and totals are compared with tick counts worked out by hand, then come the factories
// that take doubles, the limits of arithmetic, and the standard and custom text forms. Parsing is
// tested last and tied to formatting by a round trip that includes both ends of the range. Values
// with a day, hour, minute, second and millisecond part that all differ are reused so that swapped
// fields cannot go unnoticed.
TEST(TimeSpanTest, ComponentsTruncateTowardZero)
{
    const TimeSpan t(3, 2, 1, 4, 567);
    EXPECT_EQ(t.Ticks(), ((((3LL * 24 + 2) * 60 + 1) * 60 + 4) * 1000 + 567) * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(t.Days(), 3);
    EXPECT_EQ(t.Hours(), 2);
    EXPECT_EQ(t.Minutes(), 1);
    EXPECT_EQ(t.Seconds(), 4);
    EXPECT_EQ(t.Milliseconds(), 567);

    // After negation each component carries the minus sign. Rounding down instead would give -4
    // days here and positive smaller parts.
    const TimeSpan n = -t;
    EXPECT_EQ(n.Days(), -3);
    EXPECT_EQ(n.Hours(), -2);
    EXPECT_EQ(n.Minutes(), -1);
    EXPECT_EQ(n.Seconds(), -4);
    EXPECT_EQ(n.Milliseconds(), -567);

    EXPECT_DOUBLE_EQ(TimeSpan::FromHours(1.5).TotalMinutes(), 90.0);
    EXPECT_DOUBLE_EQ(TimeSpan(0, 36, 0, 0, 0).TotalDays(), 1.5);
    // A millisecond has 10,000 ticks, so 15,000 ticks are 1.5 ms; the total keeps the fraction
    // that the whole-number component drops.
    EXPECT_DOUBLE_EQ(TimeSpan::FromTicks(-15'000).TotalMilliseconds(), -1.5);
    // With three arguments the order is hours, minutes, seconds: 3600 + 1800 = 5400 seconds.
    EXPECT_EQ(TimeSpan(1, 30, 0).TotalSeconds(), 5400.0);
}

// The input is rounded to whole milliseconds, halves away from zero: 1.0004 s is 1000.4 ms and
// becomes 1000, while 1.0005 s is 1000.5 ms and becomes 1001, or -1001 when negative. Anything
// finer has to be built from ticks.
TEST(TimeSpanTest, DoubleFactoriesRoundToWholeMilliseconds)
{
    EXPECT_EQ(TimeSpan::FromSeconds(1.0004).Ticks(), 1000 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(1.0005).Ticks(), 1001 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromSeconds(-1.0005).Ticks(), -1001 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.5).Ticks(), TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromMilliseconds(0.4999).Ticks(), 0);
    EXPECT_EQ(TimeSpan::FromDays(1).Ticks(), TimeSpan::TicksPerDay);
    EXPECT_EQ(TimeSpan::FromMinutes(-2.5), -TimeSpan(0, 2, 30));
    // NaN has its own exception type, apart from values that are merely too large.
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::invalid_argument);
    EXPECT_THROW(TimeSpan::FromDays(1e20), std::overflow_error);
    EXPECT_THROW(TimeSpan::FromDays(-1e20), std::overflow_error);
}

TEST(TimeSpanTest, ArithmeticAndItsLimits)
{
    const TimeSpan a = TimeSpan::FromSeconds(90), b = TimeSpan::FromSeconds(30);
    EXPECT_EQ(a + b, TimeSpan::FromMinutes(2));
    EXPECT_EQ(b - a, TimeSpan::FromMinutes(-1));
    EXPECT_EQ((b - a).Duration(), TimeSpan::FromMinutes(1));
    EXPECT_LT(b, a);
    EXPECT_GT(a, TimeSpan::Zero());
    // The single-argument constructor takes ticks, so this goes just one tick past the end.
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), std::overflow_error);
    EXPECT_THROW(TimeSpan::MinValue() - TimeSpan(1), std::overflow_error);
    // The range has one more negative tick than positive ones, so the lowest value has no positive
    // counterpart and neither Duration nor negation can return one.
    EXPECT_THROW(TimeSpan::MinValue().Duration(), std::overflow_error);
    EXPECT_THROW(-TimeSpan::MinValue(), std::overflow_error);
    // The day count is far above the limit of 10,675,199 days. The constructor reports it as
    // out_of_range, which a handler for the overflow_error of the operators would not catch.
    EXPECT_THROW(TimeSpan(200'000'000, 0, 0, 0, 0), std::out_of_range);
}

struct TextCase {
    TimeSpan value;
    const char* format;
    const char* expected;
};

// The empty format, "c" and "t" give the same constant form: days appear only when not zero, and
// the fraction is either absent or seven digits long. "g" leaves the hour unpadded and trims zeros
// from the fraction, so 560 ms ends in ".56". "G" writes days and all seven digits even when they
// are zero.
TEST(TimeSpanTest, ConstantAndStandardForms)
{
    const TextCase cases[] = {
        {TimeSpan::Zero(), "", "00:00:00"},
        {TimeSpan(1, 2, 3, 4, 567), "c", "1.02:03:04.5670000"},
        {-TimeSpan(1, 2, 3, 4, 567), "", "-1.02:03:04.5670000"},
        {TimeSpan(1), "c", "00:00:00.0000001"},
        {TimeSpan::FromHours(25), "t", "1.01:00:00"},
        {TimeSpan::MaxValue(), "c", "10675199.02:48:05.4775807"},
        {TimeSpan::MinValue(), "c", "-10675199.02:48:05.4775808"},
        {TimeSpan(3, 2, 3, 4, 560), "g", "3:2:03:04.56"},
        {TimeSpan(0, 2, 3, 4, 0), "g", "2:03:04"},
        {-TimeSpan(0, 0, 0, 5, 0), "g", "-0:00:05"},
        {TimeSpan(3, 2, 3, 4, 567), "G", "3:02:03:04.5670000"},
        {TimeSpan(0, 0, 1, 0, 0), "G", "0:00:01:00.0000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(c.format), c.expected) << c.format << " " << c.expected;
    EXPECT_EQ(TimeSpan(1, 2, 3, 4, 567).ToString(), "1.02:03:04.5670000");
}

// Fraction letters cut off rather than round: "ff" of 0.56789 is 56, not 57. Capital "F" also
// drops trailing zeros. Repeating "d" pads the day count, and "%" marks a single letter as a
// custom pattern.
TEST(TimeSpanTest, CustomFormats)
{
    const TimeSpan t = TimeSpan(3, 2, 3, 4, 567) + TimeSpan(8'900); // fraction 0.5678900
    const TextCase cases[] = {
        {t, "hh\\:mm\\:ss", "02:03:04"},
        {t, "mm\\:ss", "03:04"},
        {t, "dd\\.hh\\:mm\\:ss", "03.02:03:04"},
        {t, "%d", "3"},
        {t, "%h", "2"},
        {t, "%m", "3"},
        {t, "%s", "4"},
        {t, "d\\d", "3d"},
        {t, "ddd", "003"},
        {t, "dddddddd", "00000003"},
        {t, "ff", "56"},
        {t, "fffffff", "5678900"},
        {t, "FFFFFFF", "56789"},
        {t, "FF", "56"},
        {TimeSpan(0, 0, 0, 4, 0), "ss\\.FFF", "04."}, // unlike dates, the '.' stays
        {t, "'Time: 'hh\\:mm", "Time: 02:03"},
        {t, "h\\h\\ m\\m", "2h 3m"},
        {t, "\"[\"s\"]\"", "[4]"},
        {-t, "hh\\:mm", "02:03"}, // custom formats carry no sign
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(c.format), c.expected) << c.format;
}

// Separators must be escaped or quoted, so a bare colon or space throws. The other rows go one
// letter past the longest allowed run, leave a quote or an escape open, or misuse "%". A lone "d"
// is taken as the name of a standard form, and there is none.
TEST(TimeSpanTest, BadCustomFormatsThrow)
{
    const TimeSpan t(1, 2, 3);
    for (const char* format : {"hh:mm", "hhh", "mmm", "sss", "ffffffff", "ddddddddd", "d", "x", "'abc", "hh\\", "%",
                               "%%", "hh mm"})
        EXPECT_THROW(t.ToString(format), std::invalid_argument) << format;
}

TEST(TimeSpanTest, ParsesTheConstantForm)
{
    struct Case {
        const char* text;
        TimeSpan expected;
    };
    // One number alone means days and two mean hours and minutes. Digits after the point are a
    // decimal fraction of a second, so ".1" is 1,000,000 ticks, not one.
    const Case accepted[] = {
        {"00:00:00", TimeSpan::Zero()},
        {"1.02:03:04.567", TimeSpan(1, 2, 3, 4, 567)},
        {"-1.02:03:04.5670000", -TimeSpan(1, 2, 3, 4, 567)},
        {"12:30", TimeSpan(12, 30, 0)},
        {"5", TimeSpan(5, 0, 0, 0, 0)},
        {" 01:02:03 ", TimeSpan(1, 2, 3)},
        {"00:00:00.1", TimeSpan(1'000'000)},
        {"0:00:00.0000001", TimeSpan(1)},
        {"10675199.02:48:05.4775807", TimeSpan::MaxValue()},
        {"-10675199.02:48:05.4775808", TimeSpan::MinValue()},
    };
    for (const auto& c : accepted) {
        TimeSpan v;
        ASSERT_TRUE(TimeSpan::TryParse(c.text, v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
    // Hours stop at 23 and minutes and seconds at 59, without carrying over. Days are set off by a
    // dot, not a colon, the fraction has at most seven digits, and one tick above the maximum
    // fails instead of wrapping.
    for (const char* text : {"24:00:00", "00:60:00", "00:00:60", "1:2:3:4", "", "abc", "00:00:00.12345678", "1.5",
                             "--1", "10675199.02:48:05.4775808", "12:", "12:30x", "1. 02:00"}) {
        // An arbitrary starting value that shows whether a failed parse wrote to its output.
        TimeSpan v(42);
        EXPECT_FALSE(TimeSpan::TryParse(text, v)) << text;
        EXPECT_EQ(v.Ticks(), 42);
    }
}

TEST(TimeSpanTest, ConstantFormRoundTrips)
{
    // The lowest value is the hard one: its magnitude is one tick above the maximum, so a parser
    // that builds a positive value and negates it at the end would overflow.
    for (const TimeSpan t : {TimeSpan::Zero(), TimeSpan(1), TimeSpan(-1), TimeSpan(3, 2, 3, 4, 567),
                             -TimeSpan(0, 23, 59, 59, 999), TimeSpan::MaxValue(), TimeSpan::MinValue()}) {
        TimeSpan back;
        ASSERT_TRUE(TimeSpan::TryParse(t.ToString(), back)) << t.ToString();
        EXPECT_EQ(back, t) << t.ToString();
    }
}

} // namespace
} // namespace Engine
