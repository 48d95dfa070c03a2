// DateTime: calendar, arithmetic, kinds, binary packing, Unix time, text and parsing.
// Every test runs on a FakeClock whose local time is UTC+3 unless it says otherwise.
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Engine {
namespace {

constexpr int64_t Hour = TimeSpan::TicksPerHour;

// Puts a fake clock in place for the length of one test, so that local time and the current time
// do not depend on the machine. Tests change the offset or the time through clock, and the change
// dies with the fixture.
class DateTimeTest : public testing::Test {
protected:
    DateTimeTest() : clock(std::make_shared<FakeClock>()), scope(clock) { clock->SetLocalUtcOffsetHours(3); }

    // Must stay declared before scope: members are initialised in declaration order and scope is
    // built from this pointer. Destruction runs the other way, so the previous clock is restored
    // first.
    std::shared_ptr<FakeClock> clock;
    ScopedClock scope;
};

// ---- calendar ----

TEST_F(DateTimeTest, FieldsOfADate)
{
    const DateTime d(2024, 2, 29, 13, 5, 9, 123);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 5);
    EXPECT_EQ(d.Second(), 9);
    EXPECT_EQ(d.Millisecond(), 123);
    EXPECT_EQ(d.DayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January plus 29 of February; the count starts at 1.
    EXPECT_EQ(d.DayOfYear(), 60);
    EXPECT_EQ(d.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(d.Date(), DateTime(2024, 2, 29));
    // TimeSpan takes days first, hence the leading 0.
    EXPECT_EQ(d.TimeOfDay(), TimeSpan(0, 13, 5, 9, 123));

    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime(2024, 1, 1).Ticks(), 638396640000000000LL);
    EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
    const DateTime max = DateTime::MaxValue();
    // The last tick of the year 9999; one more would be the year 10000, which the type cannot
    // hold.
    EXPECT_EQ(max.Ticks(), 3155378975999999999LL);
    EXPECT_EQ(max.ToString("yyyy-MM-dd HH:mm:ss.fffffff"), "9999-12-31 23:59:59.9999999");
}

TEST_F(DateTimeTest, DayOfWeekOfKnownDates)
{
    struct Case {
        int y, m, d;
        DayOfWeek expected;
    };
    // The dates sit around the leap rules: 1900 has no February 29, so March 1 follows the 28th,
    // while 2000 does have one. The first and last day of the range are there to catch a wrong
    // starting weekday or a drift over the centuries.
    for (const Case& c : {Case{1, 1, 1, DayOfWeek::Monday}, Case{1900, 3, 1, DayOfWeek::Thursday},
                          Case{2000, 1, 1, DayOfWeek::Saturday}, Case{2000, 2, 29, DayOfWeek::Tuesday},
                          Case{2024, 1, 7, DayOfWeek::Sunday}, Case{9999, 12, 31, DayOfWeek::Friday}})
        EXPECT_EQ(DateTime(c.y, c.m, c.d).DayOfWeek(), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(DateTimeTest, CalendarAgreesWithDayCountsAcrossTheWholeRange)
{
    // Walks every 97th day from 0001-01-01 to 9999-12-31: fields -> ticks -> fields.
    const int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
    int previousYear = 1;
    // The integer division above drops the unfinished part of the last day, so lastDay is the
    // index of 9999-12-31, with 0001-01-01 as day 0.
    for (int64_t day = 0; day <= lastDay; day += 97) {
        const DateTime d(day * TimeSpan::TicksPerDay);
        // An assertion that stops the test, because one wrong rule would otherwise report
        // thousands of dates.
        ASSERT_EQ(DateTime(d.Year(), d.Month(), d.Day()).Ticks(), d.Ticks()) << day;
        // Days only grow, so the year may never step back; this catches a year that is one off
        // near New Year.
        ASSERT_GE(d.Year(), previousYear);
        previousYear = d.Year();
    }
    // Century years are leap years only when divisible by 400, which is why 1900 and 2100 are not
    // but 2000 and 2400 are.
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 4), 30);
    EXPECT_TRUE(DateTime::IsLeapYear(2400));
    EXPECT_FALSE(DateTime::IsLeapYear(2100));
}

TEST_F(DateTimeTest, OutOfRangeFieldsThrow)
{
    struct Case {
        int y, mo, d, h, mi, s, ms;
    };
    // Each case breaks a single field and leaves the others valid, so the exception can come only
    // from that field. Upper limits are tested with the first value past the end: hour 24, minute
    // 60, second 60 and millisecond 1000. February 29 fails here because 2023 is not a leap year.
    for (const Case& c : {Case{0, 1, 1, 0, 0, 0, 0}, Case{10000, 1, 1, 0, 0, 0, 0}, Case{2023, 2, 29, 0, 0, 0, 0},
                          Case{2024, 13, 1, 0, 0, 0, 0}, Case{2024, 0, 1, 0, 0, 0, 0}, Case{2024, 1, 0, 0, 0, 0, 0},
                          Case{2024, 4, 31, 0, 0, 0, 0}, Case{2024, 1, 1, 24, 0, 0, 0}, Case{2024, 1, 1, 0, 60, 0, 0},
                          Case{2024, 1, 1, 0, 0, 60, 0}, Case{2024, 1, 1, 0, 0, 0, 1000}, Case{2024, 1, 1, -1, 0, 0, 0}})
        EXPECT_THROW(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::out_of_range) << c.y << "-" << c.mo << "-" << c.d;
    // Valid ticks run from 0 to MaxTicks, both included.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
}

// ---- arithmetic ----

TEST_F(DateTimeTest, AddMonthsClampsToTheEndOfTheMonth)
{
    struct Case {
        DateTime from;
        int months;
        DateTime expected;
    };
    // The day is kept where the target month has it and is otherwise cut to that month's last day,
    // so January 31 plus 1 month is February 29 in 2024 but February 28 in 2023. Negative counts
    // cross years too: January 2024 minus 13 months is December 2022.
    const Case cases[] = {
        {DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
        {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
        {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
        {DateTime(2024, 5, 31), 1, DateTime(2024, 6, 30)},
        {DateTime(2024, 12, 15), 1, DateTime(2025, 1, 15)},
        {DateTime(2024, 1, 15), -13, DateTime(2022, 12, 15)},
        {DateTime(2024, 1, 31), 11, DateTime(2024, 12, 31)},
        {DateTime(2024, 1, 31), -12, DateTime(2023, 1, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.AddMonths(c.months), c.expected) << c.from.ToString("s") << " + " << c.months;

    const DateTime withTime(2024, 1, 31, 22, 15, 30, 250, DateTimeKind::Utc);
    const DateTime moved = withTime.AddMonths(1);
    EXPECT_EQ(moved, DateTime(2024, 2, 29, 22, 15, 30, 250));
    // Equality ignores the kind, so the line above would pass even if the kind were lost.
    EXPECT_EQ(moved.Kind(), DateTimeKind::Utc);

    // Years clamp the same way: 2025 has no February 29, while 2028 has.
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(4), DateTime(2028, 2, 29));
    // The calendar spans 9999 * 12 = 119,988 months, so a shift of 120,001 leaves it from any
    // starting date.
    EXPECT_THROW(DateTime(2024, 1, 1).AddMonths(120001), std::out_of_range);
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
    EXPECT_THROW(DateTime(1, 1, 1).AddYears(-1), std::out_of_range);
}

TEST_F(DateTimeTest, FractionalAddsRoundToMilliseconds)
{
    const DateTime start(2024, 1, 1);
    constexpr int64_t Ms = TimeSpan::TicksPerMillisecond;
    // 0.0004 s is 0.4 ms and rounds to nothing, while 0.0005 s is exactly half a millisecond and
    // rounds away from zero, upwards here and downwards for the negative value.
    EXPECT_EQ((start.AddSeconds(0.0004) - start).Ticks(), 0);
    EXPECT_EQ((start.AddSeconds(0.0005) - start).Ticks(), Ms);
    EXPECT_EQ((start.AddSeconds(-0.0005) - start).Ticks(), -Ms);
    EXPECT_EQ((start.AddMilliseconds(0.4999) - start).Ticks(), 0);
    EXPECT_EQ((start.AddDays(1.5) - start).Ticks(), 36 * Hour);
    EXPECT_EQ((start.AddHours(-0.25) - start), TimeSpan::FromMinutes(-15));
    // One sixty-thousandth of a minute is a millisecond, but the fraction has no exact double;
    // rounding hides the error.
    EXPECT_EQ((start.AddMinutes(1.0 / 60000.0) - start).Ticks(), Ms);
    // Ticks are whole numbers, so this add skips the rounding and keeps steps below a millisecond.
    EXPECT_EQ(start.AddTicks(7).Ticks() - start.Ticks(), 7);
    EXPECT_EQ(DateTime(5, DateTimeKind::Local).AddDays(1).Kind(), DateTimeKind::Local);

    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue().AddDays(-1), std::out_of_range);
    // 1e10 days would be 8.64e21 ticks, more than a 64-bit integer holds, so the range has to be
    // checked before the conversion to ticks.
    EXPECT_THROW(start.AddDays(1e10), std::out_of_range);
    // NaN compares false with any bound, so a plain test for too small or too large would let it
    // through.
    EXPECT_THROW(start.AddSeconds(std::numeric_limits<double>::quiet_NaN()), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue() - TimeSpan(1), std::out_of_range);
}

TEST_F(DateTimeTest, ComparisonAndDifferenceIgnoreTheKind)
{
    const DateTime utc(1000, DateTimeKind::Utc), local(1000, DateTimeKind::Local), later(2000);
    EXPECT_EQ(utc, local);
    EXPECT_LT(local, later);
    EXPECT_EQ((later - utc).Ticks(), 1000);
    EXPECT_EQ(utc + TimeSpan(500), DateTime(1500));
    // Adding a span keeps the kind of the date it is added to.
    EXPECT_EQ((utc + TimeSpan(500)).Kind(), DateTimeKind::Utc);
    DateTime moving = local;
    moving += TimeSpan(5);
    moving -= TimeSpan(2);
    EXPECT_EQ(moving.Ticks(), 1003);
}

// ---- kinds and the clock ----

TEST_F(DateTimeTest, NowUtcNowAndTodayComeFromTheInstalledClock)
{
    // Late evening in UTC on the last day of June is already 01:30 on July 1 at UTC+3, so a mix-up
    // of the two shows in the day and the month.
    clock->SetUtcNowTicks(DateTime(2024, 6, 30, 22, 30, 0).Ticks());
    const DateTime now = DateTime::Now();
    EXPECT_EQ(now, DateTime(2024, 7, 1, 1, 30, 0));
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 6, 30, 22, 30, 0));
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    // Today is midnight of the local date, not of the UTC date, which is still June 30.
    EXPECT_EQ(DateTime::Today(), DateTime(2024, 7, 1));
    EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);

    clock->Advance(90.0);
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 6, 30, 22, 31, 30));
}

TEST_F(DateTimeTest, KindConversions)
{
    const int64_t t = DateTime(2024, 5, 1, 12, 0, 0).Ticks();
    const DateTime local(t, DateTimeKind::Local), utc(t, DateTimeKind::Utc), unspecified(t);

    // The same ticks t are given all three kinds, so each result shows only what the kind does: a
    // local value loses the 3 hours, and a UTC value stays as it is.
    EXPECT_EQ(local.ToUniversalTime().Ticks(), t - 3 * Hour);
    EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(unspecified.ToUniversalTime().Ticks(), t - 3 * Hour); // taken as local
    EXPECT_EQ(utc.ToUniversalTime().Ticks(), t);

    EXPECT_EQ(utc.ToLocalTime().Ticks(), t + 3 * Hour);
    EXPECT_EQ(utc.ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(unspecified.ToLocalTime().Ticks(), t + 3 * Hour); // taken as UTC
    EXPECT_EQ(local.ToLocalTime().Ticks(), t);

    // Results past either end are clamped, not thrown.
    EXPECT_EQ(DateTime::MinValue().ToUniversalTime().Ticks(), 0);
    EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MaxTicks);

    // SpecifyKind only changes the label; unlike ToLocalTime it leaves the ticks alone.
    EXPECT_EQ(DateTime::SpecifyKind(utc, DateTimeKind::Local).Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::SpecifyKind(utc, DateTimeKind::Local).Ticks(), t);
}

TEST_F(DateTimeTest, LocalToUniversalUsesTheOffsetInForceAtThatTime)
{
    // Summer (UTC+4) from April to September, winter UTC+3.
    clock->SetLocalUtcOffsetFunction([](int64_t utc) {
        // The clock passes UTC ticks, so the month that picks the offset is the UTC month.
        const int month = DateTime(utc).Month();
        return (month >= 4 && month <= 9 ? 4 : 3) * Hour;
    });
    const DateTime summer(2024, 7, 1, 12, 0, 0, DateTimeKind::Local);
    const DateTime winter(2024, 1, 1, 12, 0, 0, DateTimeKind::Local);
    // Noon minus 4 hours is 08:00 in July, and minus 3 hours is 09:00 in January; one fixed offset
    // could not satisfy both lines.
    EXPECT_EQ(summer.ToUniversalTime(), DateTime(2024, 7, 1, 8, 0, 0));
    EXPECT_EQ(winter.ToUniversalTime(), DateTime(2024, 1, 1, 9, 0, 0));
    // Packing and unpacking have to use the same summer offset, or the value would come back an
    // hour off.
    EXPECT_EQ(DateTime::FromBinary(summer.ToBinary()), summer);
    EXPECT_EQ(summer.ToIso8601(), "2024-07-01T12:00:00+04:00");
}

TEST_F(DateTimeTest, BinaryFormOfTheThreeKinds)
{
    const int64_t t = DateTime(2024, 3, 10, 8, 30, 15, 250).Ticks();
    // The top two bits of the packed number hold the kind and the lower 62 the ticks. MaxTicks is
    // about 3.16e18 and 2^62 about 4.61e18, so ticks never spill into the flags.
    constexpr int64_t UtcFlag = int64_t(1) << 62;
    constexpr uint64_t TicksMask = (uint64_t(1) << 62) - 1;

    const DateTime unspecified(t);
    // No flag is set for an unspecified value, so its packed form is simply its tick count.
    EXPECT_EQ(unspecified.ToBinary(), t);
    EXPECT_EQ(DateTime::FromBinary(t).Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(DateTime::FromBinary(t).Ticks(), t);
    EXPECT_EQ(DateTime::MinValue().ToBinary(), 0);

    const DateTime utc(t, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToBinary(), t | UtcFlag);
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()).Ticks(), t);

    // A local value is stored as its UTC instant with the local flag: a negative number.
    const DateTime local(t, DateTimeKind::Local);
    const int64_t packed = local.ToBinary();
    EXPECT_LT(packed, 0);
    // Masked as unsigned to work on the plain bits; what is left is the UTC instant, 3 hours
    // before t.
    EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(packed) & TicksMask), t - 3 * Hour);
    const DateTime back = DateTime::FromBinary(packed);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    EXPECT_EQ(back.Ticks(), t);

    // Read on a device with another offset, the same instant shows that device's wall time.
    clock->SetLocalUtcOffsetHours(5);
    // The stored instant is t - 3 hours, and adding this device's 5 hours gives t + 2 hours.
    EXPECT_EQ(DateTime::FromBinary(packed).Ticks(), t + 2 * Hour);
}

TEST_F(DateTimeTest, BinaryFormOfALocalTimeBeforeTheFirstUtcInstant)
{
    // 01:00 local at UTC+3 is 22:00 on the day before 0001-01-01: stored as 2^62 - 2 hours.
    const DateTime early(Hour, DateTimeKind::Local);
    const int64_t packed = early.ToBinary();
    EXPECT_EQ(static_cast<uint64_t>(packed) & ((uint64_t(1) << 62) - 1), (uint64_t(1) << 62) - 2 * Hour);
    const DateTime back = DateTime::FromBinary(packed);
    // The stored ticks lie far above MaxTicks and must be read as -2 hours; adding the 3-hour
    // offset gives 01:00 again.
    EXPECT_EQ(back.Ticks(), Hour);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);

    // Without the local flag there is no such wrap-around, so a tick count just past the end is
    // refused.
    EXPECT_THROW(DateTime::FromBinary(int64_t{DateTime::MaxTicks} + 1), std::out_of_range);
}

TEST_F(DateTimeTest, UnixTime)
{
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0), DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime(2024, 1, 1, DateTimeKind::Utc).ToUnixTimeSeconds(), 1704067200);
    // 03:00 local at UTC+3 is midnight UTC, so it gives the same number as the line above.
    EXPECT_EQ(DateTime(2024, 1, 1, 3, 0, 0, DateTimeKind::Local).ToUnixTimeSeconds(), 1704067200);
    EXPECT_EQ(DateTime(2024, 1, 1, 3, 0, 0).ToUnixTimeSeconds(), 1704067200); // unspecified: local
    const DateTime beforeEpoch(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc);
    // The instant is half a second before the epoch. Cutting towards zero would give 0, the same
    // second as the epoch itself.
    EXPECT_EQ(beforeEpoch.ToUnixTimeSeconds(), -1); // rounded down
    EXPECT_EQ(beforeEpoch.ToUnixTimeMilliseconds(), -500);
    const DateTime fromMs = DateTime::FromUnixTimeMilliseconds(1704067200123);
    EXPECT_EQ(fromMs, DateTime(2024, 1, 1, 0, 0, 0, 123));
    // The last whole second the type can hold; one more falls in the year 10000.
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(253402300799), DateTime(9999, 12, 31, 23, 59, 59));
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(253402300800), std::out_of_range);
    // One second before 0001-01-01, the lower end of the range.
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(-62135596801), std::out_of_range);
}

// ---- text ----

TEST_F(DateTimeTest, Iso8601DropsTrailingFractionZerosAndMarksTheKind)
{
    const int64_t base = DateTime(2024, 1, 2, 3, 4, 5).Ticks();
    struct Case {
        // Ticks added to the whole second: 1'200'000 is 0.12 s, and a single tick is 0.0000001 s,
        // whose leading zeros must stay.
        int64_t fraction;
        DateTimeKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {0, DateTimeKind::Utc, "2024-01-02T03:04:05Z"},
        {1'000'000, DateTimeKind::Utc, "2024-01-02T03:04:05.1Z"},
        {1'200'000, DateTimeKind::Utc, "2024-01-02T03:04:05.12Z"},
        {1'230'000, DateTimeKind::Utc, "2024-01-02T03:04:05.123Z"},
        {1'234'000, DateTimeKind::Unspecified, "2024-01-02T03:04:05.1234"},
        {1'234'500, DateTimeKind::Unspecified, "2024-01-02T03:04:05.12345"},
        {1'234'560, DateTimeKind::Unspecified, "2024-01-02T03:04:05.123456"},
        {1'234'567, DateTimeKind::Utc, "2024-01-02T03:04:05.1234567Z"},
        {1, DateTimeKind::Utc, "2024-01-02T03:04:05.0000001Z"},
        {5'000'000, DateTimeKind::Local, "2024-01-02T03:04:05.5+03:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime(base + c.fraction, c.kind).ToIso8601(), c.expected);
    // With a zero fraction the decimal point goes as well, and an unspecified kind gets no suffix.
    EXPECT_EQ(DateTime::MinValue().ToIso8601(), "0001-01-01T00:00:00");
    // Passing false turns the trimming off and writes all seven digits, as the "o" format does.
    EXPECT_EQ(DateTime(base, DateTimeKind::Utc).ToIso8601(false), "2024-01-02T03:04:05.0000000Z");

    // A negative offset with a half hour: the sign is written once and the minutes stay positive,
    // giving -05:30 and not -06:30.
    clock->SetLocalUtcOffsetTicks(-(5 * Hour + 30 * TimeSpan::TicksPerMinute));
    EXPECT_EQ(DateTime(base, DateTimeKind::Local).ToString("o"), "2024-01-02T03:04:05.0000000-05:30");
    EXPECT_EQ(DateTime(base + 1'230'000, DateTimeKind::Utc).ToString("o"), "2024-01-02T03:04:05.1230000Z");
    EXPECT_EQ(DateTime(base).ToString("O"), "2024-01-02T03:04:05.0000000");
}

TEST_F(DateTimeTest, Iso8601RoundTripsEveryKindAndFractionLength)
{
    const int64_t base = DateTime(2031, 10, 27, 23, 59, 58).Ticks();
    for (DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
        // One value for each length from no digits to seven, plus a single tick, where zeros come
        // before the only digit.
        for (int64_t fraction : {0, 1'000'000, 1'200'000, 1'230'000, 1'234'000, 1'234'500, 1'234'560, 1'234'567, 1}) {
            const DateTime value(base + fraction, kind);
            for (bool trim : {true, false}) {
                DateTime back;
                ASSERT_TRUE(DateTime::TryParseIso8601(value.ToIso8601(trim), back)) << value.ToIso8601(trim);
                EXPECT_EQ(back.Ticks(), value.Ticks()) << value.ToIso8601(trim);
                // Checked apart from the ticks because a lost suffix would change the kind, and
                // for UTC and unspecified values not the ticks.
                EXPECT_EQ(back.Kind(), kind) << value.ToIso8601(trim);
            }
        }
    }
}

TEST_F(DateTimeTest, Iso8601ParsingForms)
{
    struct Case {
        const char* text;
        DateTime expected;
        DateTimeKind kind;
    };
    // 03:04:05+01:00 is 02:04:05 UTC and so 05:04:05 on this device; 03:04:05-02:30 is 05:34:05
    // UTC and so 08:34:05. Even an offset equal to the device's own gives the local kind.
    const Case accepted[] = {
        {"2024-01-02", DateTime(2024, 1, 2), DateTimeKind::Unspecified},
        {"2024-01-02T03:04", DateTime(2024, 1, 2, 3, 4, 0), DateTimeKind::Unspecified},
        {"2024-01-02T03:04:05", DateTime(2024, 1, 2, 3, 4, 5), DateTimeKind::Unspecified},
        {"2024-01-02T03:04:05.1", DateTime(2024, 1, 2, 3, 4, 5, 100), DateTimeKind::Unspecified},
        {"2024-01-02T03:04:05.123Z", DateTime(2024, 1, 2, 3, 4, 5, 123), DateTimeKind::Utc},
        {"2024-01-02T03:04Z", DateTime(2024, 1, 2, 3, 4, 0), DateTimeKind::Utc},
        // An offset is converted to the device's local time (UTC+3 here).
        {"2024-01-02T03:04:05+01:00", DateTime(2024, 1, 2, 5, 4, 5), DateTimeKind::Local},
        {"2024-01-02T03:04:05-02:30", DateTime(2024, 1, 2, 8, 34, 5), DateTimeKind::Local},
        {"2024-01-02T00:30:00+03:00", DateTime(2024, 1, 2, 0, 30, 0), DateTimeKind::Local},
    };
    for (const auto& c : accepted) {
        DateTime v;
        ASSERT_TRUE(DateTime::TryParseIso8601(c.text, v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
        EXPECT_EQ(v.Kind(), c.kind) << c.text;
    }
    // The parser takes the whole text or nothing: blanks in front, text after the Z, one-digit
    // months, an hour without minutes, a bare decimal point and more than seven fraction digits
    // are refused. An offset needs both hours and minutes, two digits each.
    for (const char* text : {"2024-1-02", "2024-01-02T03", "2024-01-02T03:04:05.", "2024-01-02T03:04:05.12345678",
                             "2024-02-30", "2024-01-02T24:00:00", "2024-01-02 03:04:05", "2024-01-02T03:04:05Zjunk",
                             "", "2024-01-02T03:04:05+1:00", "2024-01-02T03:04:05+01", "0000-01-01", "2024-01-02T",
                             " 2024-01-02", "2024-01-02T03:04:05.1+"}) {
        // Starts at 77 so that a failed parse that wrote to its output would be noticed.
        DateTime v(77);
        EXPECT_FALSE(DateTime::TryParseIso8601(text, v)) << text;
        EXPECT_EQ(v.Ticks(), 77);
    }
}

TEST_F(DateTimeTest, CustomFormats)
{
    // 406,000 ticks are 0.0406 s, chosen because the fraction has a leading zero and a digit
    // beyond the milliseconds. "fff" cuts it to 040 without rounding up, and "FFF" also drops the
    // trailing zero.
    const DateTime d(DateTime(2024, 3, 7, 9, 5, 2).Ticks() + 406'000);
    const DateTime evening(2024, 3, 7, 21, 0, 0);
    // With no fraction at all, "FFF" prints nothing and takes the point before it away too.
    const DateTime whole(2024, 3, 7, 9, 5, 2);
    struct Case {
        DateTime value;
        const char* format;
        const char* expected;
    };
    // A single letter is a standard format, so "d" is a short date, while "%d" asks for the day
    // number alone. Midnight is 12 AM on the 12-hour clock, and "u" converts a local value to UTC
    // first, which turns 09:05 into 06:05.
    const Case cases[] = {
        {d, "yyyy-MM-dd", "2024-03-07"},
        {d, "yy/M/d", "24/3/7"},
        {d, "HH:mm:ss", "09:05:02"},
        {d, "H:m:s", "9:5:2"},
        {d, "hh tt", "09 AM"},
        {d, "h t", "9 A"},
        {evening, "hh tt", "09 PM"},
        {DateTime(2024, 3, 7), "h tt", "12 AM"},
        {d, "fff", "040"},
        {d, "ffff", "0406"},
        {d, "FFF", "04"},
        {d, "FFFFFFF", "0406"},
        {whole, "ss.FFF", "02"},
        {whole, "ss.fff", "02.000"},
        {d, "'Year' yyyy", "Year 2024"},
        {d, "\"at\" HH", "at 09"},
        {d, "\\T HH", "T 09"},
        {d, "%d", "7"},
        {d, "%M", "3"},
        {d, "dd MMM", "07 Mar"},
        {d, "ddd, dddd", "Thu, Thursday"},
        {d, "MMMM yyyy", "March 2024"},
        {DateTime(33, 1, 1), "yyyy y yyy", "0033 33 033"},
        {DateTime(d.Ticks(), DateTimeKind::Utc), "yyyy-MM-ddTHH:mm:ss.fffZ", "2024-03-07T09:05:02.040Z"},
        {DateTime(d.Ticks(), DateTimeKind::Utc), "zzz|K", "+00:00|Z"},
        {DateTime(d.Ticks(), DateTimeKind::Local), "zzz|zz|z|K", "+03:00|+03|+3|+03:00"},
        {d, "%K", ""},
        {d, "d", "03/07/2024"},
        {d, "G", "03/07/2024 09:05:02"},
        {d, "s", "2024-03-07T09:05:02"},
        {d, "T", "09:05:02"},
        {DateTime(d.Ticks(), DateTimeKind::Local), "u", "2024-03-07 06:05:02Z"},
        {DateTime(d.Ticks(), DateTimeKind::Utc), "R", "Thu, 07 Mar 2024 09:05:02 GMT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(c.format), c.expected) << c.format;
    EXPECT_EQ(d.ToString(), "03/07/2024 09:05:02");

    // Ticks have seven decimal places, so eight letters are refused. The others are an unknown
    // single letter, an unclosed quote, a backslash with nothing to escape and a percent sign with
    // no letter after it.
    for (const char* format : {"ffffffff", "FFFFFFFF", "q", "'abc", "yyyy\\", "%"})
        EXPECT_THROW(d.ToString(format), std::invalid_argument) << format;
}

TEST_F(DateTimeTest, ParseExactWithAUtcDesignator)
{
    const char* text = "2024-05-06T07:08:09.123Z";
    const char* format = "yyyy-MM-ddTHH:mm:ss.fffZ";
    DateTime v;

    // This style keeps the parsed instant in UTC, so the digits come back unshifted.
    ASSERT_TRUE(DateTime::TryParseExact(text, format, v, DateTimeStyles::AdjustToUniversal));
    EXPECT_EQ(v, DateTime(2024, 5, 6, 7, 8, 9, 123));
    EXPECT_EQ(v.Kind(), DateTimeKind::Utc);

    ASSERT_TRUE(DateTime::TryParseExact(text, format, v, DateTimeStyles::RoundtripKind));
    EXPECT_EQ(v.Kind(), DateTimeKind::Utc);

    // Without a style the platform hands back local time.
    ASSERT_TRUE(DateTime::TryParseExact(text, format, v));
    // 07:08 UTC shown at UTC+3.
    EXPECT_EQ(v, DateTime(2024, 5, 6, 10, 8, 9, 123));
    EXPECT_EQ(v.Kind(), DateTimeKind::Local);

    // Each text misses the format at one point, such as two fraction digits where "fff" wants
    // three, or fits it but names a day that does not exist.
    for (const char* bad : {"2024-05-06T07:08:09.12Z", "2024-05-06T07:08:09.123", "2024-05-06T07:08:09.123Zx",
                            "2024-05-06 07:08:09.123Z", "2024-5-06T07:08:09.123Z", "2024-02-30T07:08:09.123Z"}) {
        DateTime untouched(5);
        EXPECT_FALSE(DateTime::TryParseExact(bad, format, untouched, DateTimeStyles::AdjustToUniversal)) << bad;
        EXPECT_EQ(untouched.Ticks(), 5);
    }
}

TEST_F(DateTimeTest, ParseExactOtherFormats)
{
    // Fixes the current date, which fills in for formats that have no date part.
    clock->SetUtcNowTicks(DateTime(2030, 8, 9, 10, 0, 0).Ticks());
    DateTime v;
    ASSERT_TRUE(DateTime::TryParseExact("07/03/2024 09:05", "dd/MM/yyyy HH:mm", v));
    EXPECT_EQ(v, DateTime(2024, 3, 7, 9, 5, 0));
    EXPECT_EQ(v.Kind(), DateTimeKind::Unspecified);

    ASSERT_TRUE(DateTime::TryParseExact("9:05 PM", "h:mm tt", v)); // no date: today (local)
    EXPECT_EQ(v, DateTime(2030, 8, 9, 21, 5, 0));
    // 12 AM is hour 0, so the 12 must not be taken over as it stands.
    ASSERT_TRUE(DateTime::TryParseExact("12:00 AM", "hh:mm tt", v));
    EXPECT_EQ(v.Hour(), 0);

    // AssumeUniversal supplies the zone the text lacks and AdjustToUniversal keeps the result in
    // UTC, so midnight is not shifted by 3 hours.
    ASSERT_TRUE(DateTime::TryParseExact("2024-03-07", "yyyy-MM-dd", v,
                                        DateTimeStyles::AssumeUniversal | DateTimeStyles::AdjustToUniversal));
    EXPECT_EQ(v, DateTime(2024, 3, 7));
    EXPECT_EQ(v.Kind(), DateTimeKind::Utc);

    ASSERT_TRUE(DateTime::TryParseExact("2024-03-07 01:00 +02:00", "yyyy-MM-dd HH:mm zzz", v,
                                        DateTimeStyles::AdjustToUniversal));
    // 01:00 at +02:00 is 23:00 UTC on the day before.
    EXPECT_EQ(v, DateTime(2024, 3, 6, 23, 0, 0));

    // Month names match in any letter case.
    ASSERT_TRUE(DateTime::TryParseExact("05 mar 2024 10:11:12", "dd MMM yyyy HH:mm:ss", v));
    EXPECT_EQ(v, DateTime(2024, 3, 5, 10, 11, 12));
    ASSERT_TRUE(DateTime::TryParseExact("10:11:12", "HH:mm:ss.FFF", v)); // optional fraction
    // The same format takes the text with and without a fraction, so the point is optional along
    // with the digits.
    ASSERT_TRUE(DateTime::TryParseExact("10:11:12.5", "HH:mm:ss.FFF", v));
    EXPECT_EQ(v.Millisecond(), 500);

    const DateTime original(2024, 11, 30, 23, 45, 6, 789, DateTimeKind::Utc);
    // The "o" text carries seven fraction digits and the Z, and RoundtripKind turns that Z back
    // into the UTC kind.
    ASSERT_TRUE(DateTime::TryParseExact(original.ToString("o"), "o", v, DateTimeStyles::RoundtripKind));
    EXPECT_EQ(v, original);
    EXPECT_EQ(v.Kind(), DateTimeKind::Utc);

    // A weekday in the text is checked against the date and not just skipped.
    EXPECT_FALSE(DateTime::TryParseExact("Mon 2024-03-07", "ddd yyyy-MM-dd", v)); // it was a Thursday
    // "hh" is a 12-hour field, so 13 is refused even though PM could explain it.
    EXPECT_FALSE(DateTime::TryParseExact("13:00 PM", "hh:mm tt", v));
}

} // namespace
} // namespace Engine
