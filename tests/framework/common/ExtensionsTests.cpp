#include "framework/common/Extensions.h"

#include <gtest/gtest.h>

using namespace Corvel;
using Engine::TimeSpan;

TEST(StringHelpers, ShortNumberFormTable)
{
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
    EXPECT_EQ(StringExtension::PascalToSnakeCase("XMLReader"), "x_m_l_reader");
    EXPECT_EQ(StringExtension::RemoveCharsWhiteSpace("a b\tc"), "ab\tc");
    EXPECT_EQ(StringExtension::RemoveCharsControl("a\tb\nc\x01"), "ab\nc");
    EXPECT_EQ(StringExtension::ReplaceLastOccurrence("a.b.c", ".", "-"), "a.b-c");
    EXPECT_EQ(StringExtension::ParseInt("12x", 4), 4);
    EXPECT_FLOAT_EQ(StringExtension::ParseFloat("1.5e1", 0), 15.0f);
}

TEST(TimeHelpers, TimeStringTable)
{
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
    EXPECT_EQ(Color32Extension::ToUInt(red), 0xFFFF0000u);
    EXPECT_EQ(Color32Extension::ToColor32(0xFFFF0000u).r, 255);
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0, 1, 0, 1)), 120);
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0, 0, 1, 1)), 240);
    EXPECT_FLOAT_EQ(ColorExtension::GetHue(Engine::Color(0.5f, 0.5f, 0.5f, 1)), 0);
    EXPECT_FLOAT_EQ(ColorExtension::GetSaturation(Engine::Color(0.5f, 0.5f, 0.5f, 1)), 0);
    EXPECT_EQ(Color32Extension::Shift(Engine::Color32{250, 10, 0, 7}, 10).r, 255);
}

TEST(NumberHelpers, ClampCutParity)
{
    EXPECT_EQ(NumericExtension::Clamp(5, 10, 0), 10) << "the lower bound wins when the bounds cross";
    EXPECT_FLOAT_EQ(NumericExtension::Cut(1.99f, 1), 1.9f);
    EXPECT_FLOAT_EQ(NumericExtension::Cut(-1.99f, 1), -1.9f);
    EXPECT_TRUE(NumericExtension::IsOdd(-3));
    EXPECT_TRUE(Version::Parse("1.2.3") < Version::Parse("1.10"));
    EXPECT_THROW(Version::Parse("1"), std::exception);
    EXPECT_THROW(Version::Parse("1.2.3.4.5"), std::exception);
}
