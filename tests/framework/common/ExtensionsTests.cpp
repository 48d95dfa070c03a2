/*
 * Tables and single cases for the helpers on text, time, enums, colours, numbers and versions.
 * Most are plain functions from input to output, so each row stands alone. Two parts rest on
 * shared state: the launch time, which SystemTime keeps between calls and which the test resets
 * before and after use, and the enum list, which must be registered by the macro at file level
 * before its values can be asked for.
 */
#include "framework/common/Extensions.h"

#include "engine/core/Clock.h"

#include <gtest/gtest.h>

using namespace Corvel;
using Engine::TimeSpan;

TEST(StringHelpers, ShortNumberFormTable)
{
    // Only unbroken runs of four or more digits are shortened, so the comma in "1,500" leaves it
    // as it is. The one decimal is cut, not rounded, and dropped when zero: 1050 gives 1k. From
    // three whole digits on there is no decimal, and nothing lies above M, hence 1234M.
    const std::pair<const char*, const char*> rows[] = {
        {"999", "999"},         {"1050", "1k"},          {"1500", "1.5k"},      {"$15000", "$15k"},
        {"15300", "15.3k"},     {"100000", "100k"},      {"123456", "123k"},    {"1000000", "1M"},
        {"2500000", "2.5M"},    {"12300000", "12.3M"},   {"123456789", "123M"}, {"1234567890", "1234M"},
        {"1,500", "1,500"},     {"x 2000 y 30000", "x 2k y 30k"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(StringExtension::GetShortNumberForm(in), out) << in;
}

TEST(StringHelpers, CaseAndStrips)
{
    EXPECT_EQ(StringExtension::PascalToSnakeCase("PlayerName"), "player_name");
    // Each capital after the first gets its own underscore, so an acronym is split into letters.
    EXPECT_EQ(StringExtension::PascalToSnakeCase("XMLReader"), "x_m_l_reader");
    // Only the blank is removed here and the tab stays. The next helper does the reverse for
    // control characters, but spares the line break.
    EXPECT_EQ(StringExtension::RemoveCharsWhiteSpace("a b\tc"), "ab\tc");
    EXPECT_EQ(StringExtension::RemoveCharsControl("a\tb\nc\x01"), "ab\nc");
    EXPECT_EQ(StringExtension::ReplaceLastOccurrence("a.b.c", ".", "-"), "a.b-c");
    // The whole text must be a number: "12x" gives the fallback 4, not 12.
    EXPECT_EQ(StringExtension::ParseInt("12x", 4), 4);
    EXPECT_FLOAT_EQ(StringExtension::ParseFloat("1.5e1", 0), 15.0f);
}

TEST(StringHelpers, SnakeCaseOfLettersOfAnyScript)
{
    // An underscore goes before a capital unless it opens the text. Scripts without case, such as
    // 日本, pass unchanged but still count as text before the G. The dotted İ becomes a plain i, and
    // the 𐐀 row checks letters that need four bytes in UTF-8.
    const std::pair<const char*, const char*> rows[] = {
        {"PlayerName", "player_name"},
        {"XMLReader", "x_m_l_reader"},
        {"ÉcranPrincipal", "écran_principal"},
        {"ÜberÄrger", "über_ärger"},
        {"ИмяИгрока", "имя_игрока"},
        {"ΠαίκτηςΌνομα", "παίκτης_όνομα"},
        {"Σ", "σ"},
        {"aİb", "a_ib"},
        {"ǄemalŁódź", "ǆemal_łódź"},
        {"ＡＢ", "ａ_ｂ"},
        {"𐐀𐐨", "𐐨𐐨"},
        {"snake_case", "snake_case"},
        {"日本Go", "日本_go"},
        {"", ""},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(StringExtension::PascalToSnakeCase(in), out) << in;
    // Bytes that are no UTF-8 pass through untouched, letters around them still change.
    EXPECT_EQ(StringExtension::PascalToSnakeCase("A\xff\xc1\x81" "B"), "a\xff\xc1\x81" "_b");
    // A lead byte at the very end has no second byte to read, and is kept as it is.
    EXPECT_EQ(StringExtension::PascalToSnakeCase("Ab\xc3"), "ab\xc3");
}

TEST(StringHelpers, NumbersReadGroupSeparators)
{
    // Separators are dropped wherever they stand between whole digits, not only at every third:
    // "1,0,0" is 100, and "1,5e1" is read as 15e1, which is 150.
    const std::pair<const char*, float> rows[] = {
        {"1,000.5", 1000.5f}, {"-12,345,678", -12345678.0f}, {"1,0,0", 100.0f}, {" 2,500 ", 2500.0f},
        {"1.5e1", 15.0f},     {"1,5e1", 150.0f},
    };
    for (const auto& [in, out] : rows) EXPECT_FLOAT_EQ(StringExtension::ParseFloat(in, -1), out) << in;
    // A separator only groups digits of the whole-number part.
    for (const char* bad : {",100", "1.000,5", "1e1,0", ",", "1,x"}) EXPECT_EQ(StringExtension::ParseFloat(bad, -1), -1.0f) << bad;
    EXPECT_EQ(StringExtension::ParseInt("1,000", 4), 4) << "whole numbers take no separators";
}

TEST(TimeHelpers, TheTimeAtLaunchIsTheClassesFirstUse)
{
    auto clock = std::make_shared<Engine::FakeClock>();
    Engine::ScopedClock installed(clock);
    // Other tests in this process may have used the class already. The reset makes the next Time()
    // call, under the fake clock, the launch.
    SystemTime::ResetForTests();
    const double first = SystemTime::Time();
    clock->Advance(5.0);
    EXPECT_NEAR(SystemTime::TimeSinceLaunch(), 5.0, 1e-3) << "measured from the first Time(), not from its own first call";
    EXPECT_NEAR(SystemTime::Time() - first, 5.0, 1e-3);
    clock->Advance(-2.0);
    EXPECT_NEAR(SystemTime::TimeSinceLaunch(), 3.0, 1e-3) << "it follows the wall clock";
    // This runs while the fake clock is still installed, so no launch time taken from it is left
    // for later tests.
    SystemTime::ResetForTests();
}

namespace ExtensionsTest {
enum class Rank : int { Gold = 3, None = 0, Bronze = 1, Minus = -2, Silver = 2 };
enum class Unlisted : int { A };
} // namespace ExtensionsTest

// Gold is listed twice and the order is neither that of the declaration nor of the numbers, so the
// test below shows that the values are sorted and a repeated one appears once.
BRIM_ENUM(ExtensionsTest::Rank, "ExtensionsTest", ExtensionsTest::Rank::Gold, ExtensionsTest::Rank::None,
          ExtensionsTest::Rank::Bronze, ExtensionsTest::Rank::Minus, ExtensionsTest::Rank::Silver, ExtensionsTest::Rank::Gold)

TEST(BaseHelpers, EnumValuesAscendByNumber)
{
    using ExtensionsTest::Rank;
    EXPECT_EQ(BaseExtension::GetEnumValues<Rank>(),
              (std::vector<Rank>{Rank::Minus, Rank::None, Rank::Bronze, Rank::Silver, Rank::Gold}));
    EXPECT_EQ(Engine::TypeRegistry::FindByFullName("ExtensionsTest.Rank"), Engine::TypeOf<Rank>());
    // Unlisted was never passed to the macro, so asking for its values is an error, not an empty
    // list.
    EXPECT_THROW(BaseExtension::GetEnumValues<ExtensionsTest::Unlisted>(), Engine::ArgumentException);
}

TEST(TimeHelpers, TimeStringTable)
{
    // Twenty-five hours separates the forms: ToHHMMSS drops the full day and shows 01, while
    // ToShortTimeString counts all hours. In the same way ToTimerString turns 1:02:03 into 62
    // minutes, where ToMMSS drops the hour.
    const TimeSpan h25 = TimeSpan::FromHours(25);
    const TimeSpan mixed(25, 3, 4);
    EXPECT_EQ(TimeSpanExtension::ToHHMMSS(h25), "01:00:00");
    EXPECT_EQ(TimeSpanExtension::ToHHMMSS(TimeSpan::Zero()), "00:00:00");
    EXPECT_EQ(TimeSpanExtension::ToHHMMSS(TimeSpan::FromSeconds(-5)), "00:00:00");
    EXPECT_EQ(TimeSpanExtension::ToShortTimeString(mixed), "25:03:04");
    EXPECT_EQ(TimeSpanExtension::ToTimerString(TimeSpan(1, 2, 3)), "62:03");
    EXPECT_EQ(TimeSpanExtension::ToMMSS(TimeSpan(1, 2, 3)), "02:03");
    EXPECT_EQ(TimeSpanExtension::ToHHMM(TimeSpan(1, 2, 3)), "01:02");
}

TEST(ColourHelpers, HexIntAndHue)
{
    const Engine::Color32 red{255, 0, 0, 255};
    EXPECT_EQ(Color32Extension::ToHex(red), "#FF0000FF");
    // In the text, the two full channels, red and alpha, stand at the ends. In the number they are
    // the two top bytes, so the forms are not interchangeable.
    EXPECT_EQ(Color32Extension::ToUInt(red), 0xFFFF0000u);
    EXPECT_EQ(Color32Extension::ToColor32(0xFFFF0000u).r, 255);
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0, 1, 0, 1)), 120);
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0, 0, 1, 1)), 240);
    // Grey has equal channels and thus no hue; the result is 0, not the NaN that dividing by their
    // difference would give.
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0.5f, 0.5f, 0.5f, 1)), 0);
    EXPECT_FLOAT_EQ(ColorExtension::GetSaturation(Engine::Color(0.5f, 0.5f, 0.5f, 1)), 0);
    // 250 plus 10 exceeds a byte: the channel stops at 255 and does not wrap round to 4.
    EXPECT_EQ(Color32Extension::Shift(Engine::Color32{250, 10, 0, 7}, 10).r, 255);
}

TEST(NumberHelpers, ClampCutParity)
{
    EXPECT_EQ(NumericExtension::Clamp(5, 10, 0), 10) << "the lower bound wins when the bounds cross";
    EXPECT_FLOAT_EQ(NumericExtension::Cut(1.99f, 1), 1.9f);
    // Cutting goes towards zero; rounding down would give -2.
    EXPECT_FLOAT_EQ(NumericExtension::Cut(-1.99f, 1), -1.9f);
    // In C++ -3 % 2 is -1, so a comparison of the remainder with 1 would miss negative odd
    // numbers.
    EXPECT_TRUE(NumericExtension::IsOdd(-3));
    // Parts compare as numbers, 2 below 10; as text the order would be reversed.
    EXPECT_TRUE(Version::Parse("1.2.3") < Version::Parse("1.10"));
    EXPECT_THROW(Version::Parse("1"), std::exception);
    EXPECT_THROW(Version::Parse("1.2.3.4.5"), std::exception);
}
