// Invariant number text: standard and custom formats, round trips, strict parsing.
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Engine::Invariant {
namespace {

// Pins the exact text that numbers turn into and the exact text that turns back into numbers. Rows
// of value, format and expected text run through one parameterised test in three groups: shortest
// and general, fixed and exponent, and custom patterns. The plain tests after them cover floats,
// integers, rejected formats, rounding to significant digits, and parsing. Formatting and parsing
// meet in the round-trip tests, which compare bit patterns so that a lost sign on zero or a wrong
// last bit shows up.
struct DoubleCase {
    double value;
    const char* format;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DoubleCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << "ToString(" << c.value << ", \"" << c.format << "\")";
}

class DoubleFormatTest : public testing::TestWithParam<DoubleCase> {};

// ToString yields a std::string, so the comparison with the expected C string is by content, not
// by address.
TEST_P(DoubleFormatTest, WritesThePlatformText)
{
    EXPECT_EQ(ToString(GetParam().value, GetParam().format), GetParam().expected);
}

// An empty format and "R" give the fewest digits that still read back to the same double, while
// G17 shows more of the stored value: 0.1 becomes 0.10000000000000001. The rows fix where the
// exponent form begins: 1e16 is written out but 1e17 is not, and 0.0001 is written out but 1e-5 is
// not. A lower-case "g" gives a lower-case exponent sign, yet "r" still gives "E". NaN and the
// infinities ignore the format, even a custom one.
INSTANTIATE_TEST_SUITE_P(ShortestAndGeneral, DoubleFormatTest, testing::Values(
    DoubleCase{0.1, "", "0.1"},
    DoubleCase{0.1, "R", "0.1"},
    DoubleCase{0.1, "G", "0.1"},
    DoubleCase{1.0 / 3.0, "", "0.3333333333333333"},
    DoubleCase{1e21, "", "1E+21"},
    DoubleCase{1e-5, "", "1E-05"},
    DoubleCase{0.0001, "", "0.0001"},
    DoubleCase{123456789012345680000.0, "", "1.2345678901234568E+20"},
    DoubleCase{1e16, "", "10000000000000000"},
    DoubleCase{1e17, "", "1E+17"},
    DoubleCase{-60.0, "", "-60"},
    DoubleCase{-0.0, "", "-0"},
    DoubleCase{-0.0, "R", "-0"},
    DoubleCase{5e-324, "R", "5E-324"},
    DoubleCase{1e-7, "r", "1E-07"},
    DoubleCase{0.1, "G17", "0.10000000000000001"},
    DoubleCase{1.0, "G17", "1"},
    DoubleCase{1e-7, "G17", "9.9999999999999995E-08"},
    DoubleCase{1.0 / 3.0, "G17", "0.33333333333333331"},
    DoubleCase{5e-324, "G17", "4.9406564584124654E-324"},
    DoubleCase{1.7976931348623157e308, "G17", "1.7976931348623157E+308"},
    DoubleCase{-0.0, "G17", "-0"},
    DoubleCase{123.456, "G4", "123.5"},
    DoubleCase{123456.0, "G3", "1.23E+05"},
    DoubleCase{0.000123, "g2", "0.00012"},
    DoubleCase{1234.5, "g2", "1.2e+03"},
    DoubleCase{std::numeric_limits<double>::quiet_NaN(), "", "NaN"},
    DoubleCase{std::numeric_limits<double>::infinity(), "F2", "Infinity"},
    DoubleCase{-std::numeric_limits<double>::infinity(), "0.##", "-Infinity"}));

// The fixed family rounds the exact binary value half away from zero.
INSTANTIATE_TEST_SUITE_P(FixedNumberPercent, DoubleFormatTest, testing::Values(
    DoubleCase{1.005, "F2", "1.00"}, // stored as 1.00499999999999989...
    DoubleCase{2.675, "F2", "2.67"},
    DoubleCase{0.125, "F2", "0.13"}, // an exact tie
    DoubleCase{-0.125, "F2", "-0.13"},
    DoubleCase{2.5, "F0", "3"},
    DoubleCase{0.5, "F0", "1"},
    DoubleCase{9.996, "F2", "10.00"},
    DoubleCase{1234.5678, "F", "1234.57"},
    DoubleCase{-0.001, "F2", "-0.00"},
    DoubleCase{0.0, "F3", "0.000"},
    DoubleCase{0.1, "F17", "0.10000000000000001"},
    DoubleCase{1e21, "f2", "1000000000000000000000.00"},
    DoubleCase{1234567.891, "N2", "1,234,567.89"},
    DoubleCase{-1234.5, "N0", "-1,235"},
    DoubleCase{0.5, "N", "0.50"},
    DoubleCase{999.0, "N0", "999"},
    DoubleCase{0.1234, "P1", "12.3 %"},
    DoubleCase{-0.5, "P0", "-50 %"},
    DoubleCase{1.0, "P", "100.00 %"},
    DoubleCase{12345.678, "E2", "1.23E+004"},
    DoubleCase{0.0, "e", "0.000000e+000"}));

// Custom formats take the value to 15 significant digits first, then round half away.
INSTANTIATE_TEST_SUITE_P(Custom, DoubleFormatTest, testing::Values(
    DoubleCase{2.5, "0", "3"},
    DoubleCase{-0.4, "0", "-0"},
    DoubleCase{1234.5, "0", "1235"},
    DoubleCase{0.05, "0.0", "0.1"},
    DoubleCase{1.25, "0.0", "1.3"},
    DoubleCase{-3.0, "0.0", "-3.0"},
    DoubleCase{1.005, "0.##", "1.01"},
    DoubleCase{2.5, "0.##", "2.5"},
    DoubleCase{0.0, "0.##", "0"},
    DoubleCase{-1.234, "0.##", "-1.23"},
    DoubleCase{0.999, "0.##", "1"},
    DoubleCase{1.005, "0.00", "1.01"},
    DoubleCase{3.0, "0.00", "3.00"},
    DoubleCase{0.0, "#.##", ""},
    DoubleCase{0.5, "#.##", ".5"},
    DoubleCase{-0.001, "#.##", ""},
    DoubleCase{12.345, "#.##", "12.35"},
    DoubleCase{1234567.0, "#,0", "1,234,567"},
    DoubleCase{0.0, "#,0", "0"},
    DoubleCase{-1234.4, "#,0", "-1,234"},
    DoubleCase{5.0, "00", "05"},
    DoubleCase{123.0, "00", "123"},
    DoubleCase{0.25, "0.#", "0.3"},
    DoubleCase{3.0, "0.#", "3"},
    DoubleCase{1234567.0, "0,", "1235"},
    DoubleCase{0.256, "0%", "26%"},
    DoubleCase{-1234.5, "#,##0.00;(#,##0.00);'zero'", "(1,234.50)"},
    DoubleCase{0.0, "#,##0.00;(#,##0.00);'zero'", "zero"},
    DoubleCase{0.001, "#,##0.00;(#,##0.00);'zero'", "zero"},
    DoubleCase{12345.0, "0.00E+00", "1.23E+04"},
    DoubleCase{0.00012, "0.0e0", "1.2e-4"},
    DoubleCase{5.0, "'#'0", "#5"},
    DoubleCase{5.0, "\\#0 \"pts\"", "#5 pts"},
    DoubleCase{12.5, ".0", "12.5"}));

// Each value goes through all three forms that promise to be lossless.
TEST(NumberTextTest, RoundTripFormsReadBackBitExact)
{
    // Picked for the edges of the type: the smallest subnormal, the smallest normal and the
    // largest finite double, negative zero, the direct neighbour of 1.0, and values whose shortest
    // form needs 16 or 17 digits.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             5e-324,
                             1.7976931348623157e308,
                             -0.0,
                             2.2250738585072014e-308,
                             0.30000000000000004,
                             1e23,
                             -1.5e-300,
                             123456789012345680000.0,
                             std::nextafter(1.0, 2.0),
                             -987654.3210987654};
    for (double v : values) {
        for (const char* format : {"G17", "R", ""}) {
            const std::string text = ToString(v, format);
            double back = 0;
            ASSERT_TRUE(TryParseDouble(text, back)) << text;
            // Plain == would treat -0.0 and 0.0 as equal, so a dropped minus sign would go
            // unnoticed.
            EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << format << " " << text;
        }
    }
}

// Floats get their digits from the float itself, not from the value widened to double; otherwise
// 0.1f would come out with a tail of extra digits.
TEST(NumberTextTest, FloatUsesItsOwnShortestFormAndPrecision)
{
    EXPECT_EQ(ToString(0.1f), "0.1");
    EXPECT_EQ(ToString(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(ToString(16777216.0f), "16777216");
    // The exponent form starts earlier than for doubles: 16777216 is still written out, but 1e9f
    // is not.
    EXPECT_EQ(ToString(1e9f), "1E+09");
    EXPECT_EQ(ToString(-0.0f), "-0");
    EXPECT_EQ(ToString(0.1f, "F2"), "0.10");
    // Asking for more digits than the shortest form needs exposes the stored value, about
    // 0.10000000149. Nine significant digits end in 001, and ten decimals round up to
    // 0.1000000015.
    EXPECT_EQ(ToString(0.1f, "G9"), "0.100000001");
    EXPECT_EQ(ToString(0.1f, "F10"), "0.1000000015");
    EXPECT_EQ(ToString(2.5f, "0.0"), "2.5");
    EXPECT_EQ(ToString(1.005f, "0.##"), "1.01"); // 7 significant digits first: 1.005000

    // The largest float and the smallest subnormal are included because the shortest form has
    // least room for error at the ends of the range.
    for (float v : {0.1f, 1.0f / 3.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                    -123.456f}) {
        float back = 0;
        ASSERT_TRUE(TryParseFloat(ToString(v), back)) << ToString(v);
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << ToString(v);
    }
}

// Integers accept the same general, fixed, percent and custom formats as doubles, and add "D" and
// "X".
TEST(NumberTextTest, IntegerFormats)
{
    // Hex shows the two's complement bits at the width of the type, so -1 has eight digits as
    // int32 and sixteen as int64.
    EXPECT_EQ(ToString(int32_t{-1}, "X"), "FFFFFFFF");
    EXPECT_EQ(ToString(int32_t{255}, "x4"), "00ff");
    EXPECT_EQ(ToString(int64_t{-1}, "X"), "FFFFFFFFFFFFFFFF");
    // The precision of "D" counts digits only: 42 is padded to 00042 and the minus sign is put in
    // front.
    EXPECT_EQ(ToString(int32_t{-42}, "D5"), "-00042");
    EXPECT_EQ(ToString(int32_t{42}, "D"), "42");
    // Six digits do not fit a precision of three, so "G3" rounds and switches to an exponent.
    EXPECT_EQ(ToString(int32_t{123456}, "G3"), "1.23E+05");
    EXPECT_EQ(ToString(int32_t{1234567}, "N0"), "1,234,567");
    // The magnitude of the lowest value does not fit the signed type, so code that negates first
    // and then prints would overflow here.
    EXPECT_EQ(ToString(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(ToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(ToString(uint32_t{7}, "F1"), "7.0");
    EXPECT_EQ(ToString(int32_t{5}, "0.00"), "5.00");
    EXPECT_EQ(ToString(int32_t{1234}, "#,0"), "1,234");
    EXPECT_EQ(ToString(int32_t{-5}, "P0"), "-500 %");
    EXPECT_EQ(ToString(int32_t{0}, "#"), "");
}

// "Q" names no format, "D" and "X" are for integers only, and "R" is for floating point only. The
// same letter can therefore be valid for one overload and throw for another.
TEST(NumberTextTest, InvalidStandardFormatsThrow)
{
    EXPECT_THROW(ToString(1.0, "Q2"), std::invalid_argument);
    EXPECT_THROW(ToString(1.0, "D"), std::invalid_argument);
    EXPECT_THROW(ToString(1.0f, "X4"), std::invalid_argument);
    EXPECT_THROW(ToString(int32_t{5}, "R"), std::invalid_argument);
}

TEST(NumberTextTest, ToFixedRoundedKeepsOnlyTheSignificantDigits)
{
    EXPECT_EQ(ToFixedRounded(static_cast<double>(0.1f), 7, 17), "0.10000000000000000");
    EXPECT_EQ(ToFixedRounded(63839664000000.0, 15, 17), "63839664000000.00000000000000000");
    EXPECT_EQ(ToFixedRounded(0.5, 7, 17), "0.50000000000000000");
    // The order of the two roundings matters: "F2" rounds the stored binary value directly and
    // gives 2.67 for the same input.
    EXPECT_EQ(ToFixedRounded(2.675, 15, 2), "2.68"); // 2.67500000000000 at 15 digits
    // Three significant digits turn 1234.5678 into 1230 before the single decimal is added.
    EXPECT_EQ(ToFixedRounded(-1234.5678, 3, 1), "-1230.0");
}

struct ParseCase {
    const char* text;
    double expected;
};

// Surrounding white space, a leading sign, either case of "e", leading zeros and a missing digit
// group on one side of the point are all accepted. A magnitude too large for the type is no
// failure but becomes infinity, and one too small becomes zero.
TEST(NumberTextTest, ParseAcceptsTheInvariantForms)
{
    const ParseCase cases[] = {
        {"1e5", 1e5},          {"1E5", 1e5},       {"-2.5e-3", -2.5e-3}, {" 42 ", 42.0},
        {"\t+.5\n", 0.5},      {"5.", 5.0},        {"0.1", 0.1},         {"1E+21", 1e21},
        {"Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"1e400", INFINITY}, {"-1e400", -INFINITY},
        {"1e-400", 0.0},       {"4.9406564584124654E-324", 5e-324},    {"007", 7.0},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a parser that reports success without writing its result is
        // caught.
        double v = -1;
        ASSERT_TRUE(TryParseDouble(c.text, v)) << c.text;
        EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(c.expected)) << c.text;
    }
    // NaN is checked apart because it never equals itself and has more than one bit pattern.
    double nan = 0;
    ASSERT_TRUE(TryParseDouble("NaN", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Starts positive, so the sign bit can only come from the parsed text.
    double negativeZero = 1;
    ASSERT_TRUE(TryParseDouble("-0", negativeZero));
    EXPECT_TRUE(std::signbit(negativeZero));
}

// The whole text has to be a number: a valid start followed by something else, as in "1.5f" or
// "1e5.5", fails. Group separators, hex, doubled signs, an exponent without digits and digits
// outside ASCII are refused too.
TEST(NumberTextTest, ParseRejectsEverythingElse)
{
    for (const char* text : {"1,5", "abc", "", "  ", "1e", "1e+", ".", "-", "0x10", "1.5f", "1 000", "--1", "1e5.5",
                             "1.2.3", "Infinityx", "+-1", "1_000", "\xEF\xBC\x91"}) {
        double v = 123.0;
        EXPECT_FALSE(TryParseDouble(text, v)) << '"' << text << '"';
        EXPECT_EQ(v, 123.0) << "out must be untouched on failure";
        float f = 0;
        EXPECT_FALSE(TryParseFloat(text, f)) << '"' << text << '"';
    }
    // The throwing form reports the same bad text with an exception instead of false.
    EXPECT_THROW(ParseDouble("abc"), std::invalid_argument);
    EXPECT_EQ(ParseDouble(" 2.25 "), 2.25);
}

// Integers take outer white space and a sign, but no point or exponent, even when the value would
// be whole, as in "1.0" or "1e3".
TEST(NumberTextTest, IntegerParsing)
{
    int32_t i = 0;
    EXPECT_TRUE(TryParseInt32("  -2147483648 ", i));
    EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(TryParseInt32("+7", i));
    EXPECT_EQ(i, 7);
    // The first two are one step beyond each end of int32, so a parser that wraps around would
    // wrongly accept them.
    for (const char* text : {"2147483648", "-2147483649", "12a", "", "1.0", "1e3", "- 1", "0x1F"})
        EXPECT_FALSE(TryParseInt32(text, i)) << text;

    int64_t l = 0;
    // This very text is refused as int32 above and has to fit here.
    EXPECT_TRUE(TryParseInt64("2147483648", l));
    EXPECT_EQ(l, 2147483648LL);
    EXPECT_TRUE(TryParseInt64("-9223372036854775808", l));
    EXPECT_EQ(l, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(TryParseInt64("9223372036854775808", l));
    EXPECT_THROW(ParseInt64("x"), std::invalid_argument);
    EXPECT_EQ(ParseInt32("-15"), -15);
}

} // namespace
} // namespace Engine::Invariant
