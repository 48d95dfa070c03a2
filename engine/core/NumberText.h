// Number text in the invariant culture: the platform's standard and custom numeric
// formats ("G17", "R", "F2", "N0", "P1", "D4", "X8", "0.##", "#,0", ...) and strict
// parsing. Nothing here reads the C or C++ locale: digits come from std::to_chars and
// std::from_chars, so saved data and log lines read the same on every device.
//
// The rules, which follow the modern platform except where noted:
// - "R", "G" and no format give the shortest text that reads back to the same value
//   (float: the shortest that reads back as the same float). Fixed notation is used
//   while the decimal exponent e (value = d.ddd x 10^e) satisfies -5 < e < max(digits,
//   17) for double (max(digits, 9) for float), otherwise "d.dddE+dd" with at least two
//   exponent digits: 0.1 -> "0.1", 1e16 -> "10000000000000000", 1e17 -> "1E+17",
//   1.2345678901234568E+20 stays in exponent form, 0.0001 -> "0.0001", 1e-5 -> "1E-05".
// - "Gn", "Fn", "Nn", "Pn", "En" work on the exact binary value and round it half away
//   from zero: 1.005 "F2" -> "1.00" (1.005 is stored as 1.00499999999999989...),
//   0.1 "G17" -> "0.10000000000000001", 0.1 "F17" -> "0.10000000000000001". Only values
//   that sit exactly on a half (0.125, 2.5: short binary fractions) see the direction:
//   0.125 "F2" -> "0.13", 2.5 "F0" -> "3". (The modern runtime sends such exact halves to
//   the even digit; this layer keeps away-from-zero, the rule of the older runtime.)
//   ToFixedRounded below gives the older runtime's 15-digit fixed text.
// - Custom formats ("0.##") first take the value to 15 significant digits (7 for float),
//   then round that half away from zero, as the platform does: 1.005 "0.##" -> "1.01".
// - Negative values keep their sign when the text rounds to zero, and negative zero
//   prints "-0": -0.0 "R" -> "-0", -0.001 "F2" -> "-0.00", -0.4 "0" -> "-0" (the platform
//   does so since its formatting became IEEE-exact). A custom format that writes nothing
//   ("#.##" of -0.001) gives "" without a sign. Text for the player that must not show
//   "-0" should round the value first and drop the sign of a zero result.
// - NaN -> "NaN", +inf -> "Infinity", -inf -> "-Infinity" whatever the format.
// Unknown standard formats (a letter and digits, e.g. "Q2") and "D"/"X" on floating-point
// values throw std::invalid_argument ("FormatException").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Invariant {

std::string ToString(double value, std::string_view format = "");
std::string ToString(float value, std::string_view format = "");
std::string ToString(int32_t value, std::string_view format = "");
std::string ToString(uint32_t value, std::string_view format = "");
std::string ToString(int64_t value, std::string_view format = "");
std::string ToString(uint64_t value, std::string_view format = "");

// value taken to significantDigits significant digits, then written in fixed notation
// with exactly `decimals` digits after the point, the places past the significant digits
// written as zeros (both steps round half away from zero). This is the old platform's
// fixed form of a double (it kept 15 significant digits): ToFixedRounded(0.1, 7, 17) ->
// "0.10000000000000000", where ToString(0.1, "F17") gives the exact binary digits.
std::string ToFixedRounded(double value, int significantDigits, int decimals);

// Strict invariant parsing: optional white space around, an optional leading '+' or
// '-', digits with an optional '.' (at least one digit in all), an optional exponent
// "e"/"E" with optional sign and digits; or "Infinity", "-Infinity", "+Infinity", "NaN"
// (any letter case). Group separators, ',' as a decimal point, hexadecimal, empty text
// and trailing characters are rejected. Values too large for the type become infinity
// and values too small zero, as the platform does. On failure out is untouched.
bool TryParseDouble(std::string_view text, double& out);
bool TryParseFloat(std::string_view text, float& out);
// Optional white space, an optional sign, decimal digits; out of range fails.
bool TryParseInt32(std::string_view text, int32_t& out);
bool TryParseInt64(std::string_view text, int64_t& out);

// The same, throwing std::invalid_argument on failure.
double ParseDouble(std::string_view text);
float ParseFloat(std::string_view text);
int32_t ParseInt32(std::string_view text);
int64_t ParseInt64(std::string_view text);

} // namespace Engine::Invariant
