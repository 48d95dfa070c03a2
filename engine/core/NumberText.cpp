// Invariant number text: a decimal digit string with a scale is built from the value
// (exact, shortest or integer digits), rounded half away from zero where the format
// asks, and laid out by the standard or custom format.
#include "engine/core/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Engine::Invariant {

namespace {

// Both callers are default branches of functions returning std::string. Being noreturn lets those
// branches end without a return statement.
[[noreturn]] void ThrowFormat(const char* what)
{
    throw std::invalid_argument(std::string("FormatException: ") + what);
}

// value = 0.d1 d2 d3 ... x 10^scale; no leading or trailing zero digits; no digits = 0.
struct Decimal {
    // ASCII digits, most significant first. With scale they place the point: 1200 is "12" with
    // scale 4, 12.5 is "125" with scale 2, and 0.05 is "5" with scale -1.
    std::string digits;
    int scale = 0;
    // Kept apart from the digits, so it survives rounding to zero: -0.001 formatted with F2 comes
    // out as "-0.00". Negative zero keeps it too.
    bool negative = false;

    bool IsZero() const { return digits.empty(); }

    // Restores the canonical form after digits are cut or copied. The scale needs no change while
    // digits remain, because it counts from the front; it is reset only when nothing is left, so
    // that zero has a single representation.
    void Trim()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            scale = 0;
    }

    // Keeps the first `keep` digits, rounding half away from zero on what is dropped.
    void RoundToDigits(int keep)
    {
        // Nothing is dropped, so the value is already exact at this length. This also guards the
        // read of digits[keep] below.
        if (keep >= static_cast<int>(digits.size()))
            return;
        // The rounding position lies at least one place to the left of the first digit, so the
        // value is below a tenth of the last kept unit and becomes zero. Example: 0.004 to one
        // decimal has scale -2 and keep -1.
        if (keep < 0) {
            digits.clear();
            scale = 0;
            return;
        }
        // The first dropped digit alone decides, which is enough for half away from zero. With
        // keep 0 this is the leading digit: 0.7 to no decimals has keep 0, rounds up and becomes
        // "1" with scale 1.
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            // Carry: trailing nines would turn into zeros, and trailing zeros are not stored, so
            // they are removed and the digit before them is raised. 1.996 cut to "199" becomes
            // "2", still with scale 1.
            while (!digits.empty() && digits.back() == '9')
                digits.pop_back();
            // Every kept digit was a nine, or none was kept, so the carry creates a new leading
            // digit one place higher. 0.996 to two decimals goes from "99" with scale 0 to "1"
            // with scale 1, which is 1.00.
            if (digits.empty()) {
                digits.push_back('1');
                ++scale;
            } else {
                ++digits.back();
            }
        }
        Trim();
    }

    // scale digits stand before the point, so scale + decimals is the number of digits to keep.
    // The sum can be negative for small values, which RoundToDigits turns into zero.
    void RoundToDecimals(int decimals) { RoundToDigits(scale + decimals); }

    // The digit at position k (0 = first); zeros outside the stored digits.
    char At(int k) const
    {
        // The zero outside the range is what lets the layout code ignore trimmed zeros and small
        // values. For 0.05 (scale -1) the decimals are read from positions -1 and 0, giving '0'
        // and '5'.
        return (k >= 0 && k < static_cast<int>(digits.size())) ? digits[static_cast<size_t>(k)] : '0';
    }
};

// Reads "d[.ddd]e±xx" or a plain fixed text into a Decimal (sign excluded).
void FromFixedText(std::string_view text, Decimal& d)
{
    d.digits.clear();
    int intDigits = 0;
    bool seenPoint = false;
    bool leading = true;
    int leadingFractionZeros = 0;
    for (char c : text) {
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        // Zeros before the first significant digit are not stored. Those after the point still
        // move the scale down, while those before it carry no information.
        if (leading && c == '0') {
            if (seenPoint)
                ++leadingFractionZeros;
            continue;
        }
        leading = false;
        d.digits += c;
        if (!seenPoint)
            ++intDigits;
    }
    // With integer digits the scale is their count, taken before Trim: "100" gives scale 3 and
    // then shrinks to "1". Otherwise it is minus the zeros after the point: "0.0042" gives "42"
    // with scale -2.
    d.scale = d.digits.empty() ? 0 : (intDigits > 0 ? intDigits : -leadingFractionZeros);
    d.Trim();
}

// The exact decimal value of a double. Every finite double is m x 2^k, whose decimal
// expansion ends after max(0, -k) places (k taken with m odd), so a fixed conversion with
// that many places is exact.
Decimal ExactDigits(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double a = std::fabs(value);
    if (a == 0.0)
        return d;
    int e = 0;
    const double m = std::frexp(a, &e); // a = m * 2^e, m in [0.5, 1)
    // A double has 53 significant bits, so m * 2^53 is a whole number and the cast loses nothing.
    // This holds for subnormals too, since frexp normalises them.
    const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
    // The exponent of the lowest set bit of a. For 0.75, e is 0 and the mantissa is 3 * 2^51, so
    // the result is -53 + 51 = -2 and two places are enough.
    const int lowestBit = e - 53 + std::countr_zero(mantissa);
    const int places = lowestBit < 0 ? -lowestBit : 0;
    // The largest double has 309 integer digits, so 400 extra characters cover the integer part
    // and the point at any number of places. That is why the conversion result needs no error
    // check.
    std::vector<char> buffer(static_cast<size_t>(places) + 400);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), a, std::chars_format::fixed, places);
    FromFixedText(std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data())), d);
    return d;
}

// Takes the mantissa as fixed text and then shifts the scale by the exponent: "1.5e+20" is read as
// "15" with scale 1 and ends with scale 21.
void FromScientificText(std::string_view text, Decimal& d)
{
    const size_t e = text.find('e');
    FromFixedText(text.substr(0, e), d);
    int exponent = 0;
    if (e != std::string_view::npos) {
        const char* first = text.data() + e + 1;
        // std::from_chars does not accept a leading plus sign, though std::to_chars writes one for
        // exponents that are not negative.
        if (*first == '+')
            ++first;
        std::from_chars(first, text.data() + text.size(), exponent);
    }
    // Zero has to keep scale 0, as Trim leaves it, so the exponent is applied to non-zero values
    // only.
    if (!d.IsZero())
        d.scale += exponent;
}

// Uses the fewest digits that read back as the same T. T matters: 0.1f gives the single digit "1"
// here, whereas widening it to double first would bring in the digits of the float's binary error.
template <typename T>
Decimal ShortestDigits(T value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const T a = std::fabs(value);
    if (a == T(0))
        return d;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::scientific);
    FromScientificText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), d);
    return d;
}

// Takes the magnitude as unsigned so that the most negative 64-bit integer fits. Zero skips the
// copy and keeps the empty digit string that IsZero tests.
Decimal IntegerDigits(uint64_t magnitude, bool negative)
{
    Decimal d;
    d.negative = negative;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    if (magnitude != 0) {
        d.digits.assign(buffer, result.ptr);
        d.scale = static_cast<int>(d.digits.size());
        d.Trim();
    }
    return d;
}

// ---- standard formats ----

struct Standard {
    char letter = 0; // 0: a custom format
    int precision = -1; // -1: none given
};

// Decides between a standard format (one ASCII letter and optional digits) and a custom one. "F2"
// gives 'F' with precision 2, "F" gives precision -1, and "0.00" or "F2x" keep letter 0 and go to
// FormatCustom. An unsupported letter is still standard here and fails later in FormatCommon.
Standard ParseStandard(std::string_view format)
{
    Standard s;
    if (format.empty()) {
        s.letter = 'G';
        return s;
    }
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return s;
    // One letter and at most nine digits remain, so the precision cannot exceed 999999999 and the
    // sum below cannot overflow an int.
    if (format.size() > 10)
        return s;
    int precision = 0;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9')
            return s;
        precision = precision * 10 + (format[i] - '0');
    }
    // Assigned only after every character has been checked, so the early returns above hand back
    // the untouched "custom" default.
    s.letter = c;
    s.precision = format.size() > 1 ? precision : -1;
    return s;
}

// Pads the exponent with zeros to minDigits but never shortens it. Exponent 5 with two digits and
// plusSign gives "E+05"; without plusSign it gives "E05".
void AppendExponent(std::string& out, int exponent, char e, int minDigits, bool plusSign)
{
    out += e;
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    for (int i = static_cast<int>(digits.size()); i < minDigits; ++i)
        out += '0';
    out += digits;
}

// The general form: fixed while -4 <= exponent < maxDigits, else d.dddE+dd.
std::string FormatGeneral(const Decimal& d, int maxDigits, char e)
{
    std::string out;
    if (d.negative)
        out += '-';
    int digPos = d.scale;
    bool scientific = false;
    // scale is the decimal exponent plus one, hence the limits. 0.0001 has scale -3 and stays
    // fixed, while 0.00001 has scale -4 and becomes 1E-05.
    if (!d.IsZero() && (digPos > maxDigits || digPos < -3)) {
        digPos = 1;
        scientific = true;
    }
    const int count = static_cast<int>(d.digits.size());
    int k = 0;
    if (digPos > 0) {
        // At supplies the zeros that were trimmed from whole numbers: "12" with scale 4 prints
        // 1200.
        for (; k < digPos; ++k)
            out += d.At(k);
    } else {
        out += '0';
    }
    // The point appears only when digits are left after the integer part. For 0.0042 (scale -2)
    // the loop below first writes two zeros and then "42".
    if (k < count || digPos < 0) {
        out += '.';
        for (int z = digPos; z < 0; ++z)
            out += '0';
        for (; k < count; ++k)
            out += d.digits[static_cast<size_t>(k)];
    }
    if (scientific)
        AppendExponent(out, d.scale - 1, e, 2, true);
    return out;
}

// Integer part with optional "," groups of three, then `decimals` places.
void AppendFixed(std::string& out, const Decimal& d, int decimals, bool groups)
{
    // The caller must already have rounded d to this number of decimals, because digits beyond
    // them are simply not written.
    if (d.scale > 0) {
        for (int k = 0; k < d.scale; ++k) {
            out += d.At(k);
            // Digits still to come before the point. A comma follows whenever that count is a
            // positive multiple of three: 1234567 gets one after the 1 (6 left) and one after the
            // 4 (3 left).
            const int fromRight = d.scale - 1 - k;
            if (groups && fromRight > 0 && fromRight % 3 == 0)
                out += ',';
        }
    } else {
        out += '0';
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k)
            out += d.At(d.scale + k);
    }
}

std::string FormatExponential(Decimal d, int precision, char e)
{
    if (precision < 0)
        precision = 6;
    // One digit stands before the point, so precision + 1 are kept. 1234.5 with E2 keeps "123" and
    // prints 1.23E+003. Rounding comes before the exponent is taken, so a carry such as 9.99 to
    // 10.0 is already in the scale.
    d.RoundToDigits(precision + 1);
    std::string out;
    if (d.negative)
        out += '-';
    out += d.IsZero() ? '0' : d.digits[0];
    if (precision > 0) {
        out += '.';
        for (int k = 1; k <= precision; ++k)
            out += d.At(k);
    }
    AppendExponent(out, d.IsZero() ? 0 : d.scale - 1, e, 3, true);
    return out;
}

// F, N, P, C and E work on the same digits for every type.
bool FormatCommon(Decimal d, char letter, int precision, std::string& out)
{
    // Returns false for a letter it does not handle, leaving the caller to throw. The callers pass
    // an empty out, which matters because most cases append while the exponential one assigns.
    switch (letter) {
    case 'F':
    case 'f':
        d.RoundToDecimals(precision < 0 ? 2 : precision);
        if (d.negative)
            out += '-';
        AppendFixed(out, d, precision < 0 ? 2 : precision, false);
        return true;
    case 'N':
    case 'n':
        d.RoundToDecimals(precision < 0 ? 2 : precision);
        if (d.negative)
            out += '-';
        AppendFixed(out, d, precision < 0 ? 2 : precision, true);
        return true;
    case 'P':
    case 'p':
        // Multiplies by 100 by moving the point, so no binary error is added, and does so before
        // rounding: 0.1234 with P1 becomes 12.3 %. Zero is left alone, since scale 2 would print
        // it with two integer digits.
        if (!d.IsZero())
            d.scale += 2;
        d.RoundToDecimals(precision < 0 ? 2 : precision);
        if (d.negative)
            out += '-';
        AppendFixed(out, d, precision < 0 ? 2 : precision, true);
        out += " %";
        return true;
    case 'C':
    case 'c':
        // The invariant currency sign (U+00A4); negatives in parentheses.
        d.RoundToDecimals(precision < 0 ? 2 : precision);
        if (d.negative)
            out += '(';
        out += "\xC2\xA4";
        AppendFixed(out, d, precision < 0 ? 2 : precision, true);
        if (d.negative)
            out += ')';
        return true;
    case 'E':
    case 'e':
        out = FormatExponential(std::move(d), precision, letter);
        return true;
    default:
        return false;
    }
}

// ---- custom formats ----

// Splits at ';' outside quotes and escapes. At most three sections count.
std::vector<std::string_view> SplitSections(std::string_view format)
{
    // Holds views into format, which must outlive the result. The push after the loop means there
    // is at least one section, possibly empty, so sections[0] can be read.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t end = format.find(c, i + 1);
            // A quote that is never closed runs to the end of the format, so a ';' after it does
            // not split. Analyse and the output loop treat such a quote the same way.
            i = end == std::string_view::npos ? format.size() : end;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    if (sections.size() > 3)
        sections.resize(3);
    return sections;
}

constexpr std::string_view PerMille = "\xE2\x80\xB0";

// What one section asks for, gathered by Analyse before any output, since rounding and digit
// placement depend on placeholders further to the right.
struct SectionInfo {
    int intPlaceholders = 0;
    int fracPlaceholders = 0;
    int minInt = 0;  // integer digits always shown (from the first '0')
    int minFrac = 0; // fraction digits always shown (up to the last '0')
    bool hasPoint = false;
    bool groups = false;
    int scaleAdjust = 0; // percent (+2), per mille (+3), scaling commas (-3 each)
    bool scientific = false;
};

// Length of an exponent part starting at format[i] ('E' or 'e'), 0 when it is literal.
size_t ExponentLength(std::string_view format, size_t i, int* zeros = nullptr, bool* plus = nullptr)
{
    size_t j = i + 1;
    bool sign = false;
    if (j < format.size() && (format[j] == '+' || format[j] == '-')) {
        sign = format[j] == '+';
        ++j;
    }
    size_t k = j;
    while (k < format.size() && format[k] == '0')
        ++k;
    if (k == j)
        return 0;
    if (zeros)
        *zeros = static_cast<int>(k - j);
    if (plus)
        *plus = sign;
    return k - i;
}

// Walks the section by the same quoting, escape and exponent rules as the output loop in
// FormatCustom. The two must stay in step, or placeholders would be counted that are never
// written.
SectionInfo Analyse(std::string_view section)
{
    SectionInfo info;
    int firstIntZero = -1, lastFracZero = -1;
    // commaPos is the number of integer placeholders seen before the latest run of commas, and
    // commaCount is the length of that run. Whether the run means grouping or scaling is known
    // only once the following placeholders are counted.
    int commaPos = -1, commaCount = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
        case '0':
        case '#':
            if (info.hasPoint) {
                if (c == '0')
                    lastFracZero = info.fracPlaceholders;
                ++info.fracPlaceholders;
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = info.intPlaceholders;
                ++info.intPlaceholders;
            }
            break;
        case '.':
            info.hasPoint = true;
            break;
        case ',':
            if (!info.hasPoint && info.intPlaceholders > 0) {
                // A new comma run starts after more placeholders, so the earlier run stood between
                // digits and means grouping. In "#,##0," the first comma sets groups and the last
                // one is left to scale.
                if (commaPos >= 0 && commaPos != info.intPlaceholders)
                    info.groups = true;
                if (commaPos == info.intPlaceholders) {
                    ++commaCount;
                } else {
                    commaPos = info.intPlaceholders;
                    commaCount = 1;
                }
            }
            break;
        case '%':
            info.scaleAdjust += 2;
            break;
        case '\\':
            ++i;
            break;
        case '\'':
        case '"': {
            const size_t end = section.find(c, i + 1);
            i = end == std::string_view::npos ? section.size() : end;
            break;
        }
        case 'E':
        case 'e': {
            const size_t length = ExponentLength(section, i);
            if (length > 0) {
                info.scientific = true;
                i += length - 1;
            }
            break;
        }
        default:
            if (section.compare(i, PerMille.size(), PerMille) == 0) {
                info.scaleAdjust += 3;
                i += PerMille.size() - 1;
            }
            break;
        }
    }
    // A run with no integer placeholder after it scales: "0,," gives -6. A run with placeholders
    // after it groups: in "#,##0" commaPos is 1 while there are 4 placeholders.
    if (commaPos >= 0) {
        if (commaPos == info.intPlaceholders)
            info.scaleAdjust -= 3 * commaCount; // "0," divides by a thousand
        else
            info.groups = true;
    }
    // Counts from the leftmost '0' to the point, so a '#' after a '0' is forced as well: "#,##0"
    // gives 4 - 3 = 1 and "0##" gives 3.
    info.minInt = firstIntZero < 0 ? 0 : info.intPlaceholders - firstIntZero;
    info.minFrac = lastFracZero + 1;
    return info;
}

// Falls back to the first section when the wanted one is absent or empty. picked reports the
// choice, which FormatCustom needs for the sign and for detecting a change of section.
std::string_view PickSection(const std::vector<std::string_view>& sections, size_t wanted, size_t& picked)
{
    picked = (wanted < sections.size() && !sections[wanted].empty()) ? wanted : 0;
    return sections[picked];
}

std::string FormatCustom(const Decimal& value, std::string_view format)
{
    const std::vector<std::string_view> sections = SplitSections(format);
    size_t picked = 0;
    std::string_view section = PickSection(sections, value.IsZero() ? 2 : (value.negative ? 1 : 0), picked);

    SectionInfo info;
    Decimal d;
    int exponent = 0;
    // Runs at most twice. The second pass happens when the value rounds to zero in its own section
    // and a separate zero section exists: 0.01 with "0.0;-0.0;nil" ends up as "nil".
    for (;;) {
        info = Analyse(section);
        // Starts again from the unrounded value, because the new section may have other scaling
        // and another number of places.
        d = value;
        if (!d.IsZero())
            d.scale += info.scaleAdjust;
        if (info.scientific) {
            // All placeholders together set the number of significant digits, and the exponent
            // absorbs the rest. 12345 with "0.00E+00" keeps "123" at scale 5, shows 1 integer
            // digit, so the exponent is 4 and the text is 1.23E+04.
            d.RoundToDigits(info.intPlaceholders + info.fracPlaceholders);
            const int shown = info.intPlaceholders;
            exponent = d.IsZero() ? 0 : d.scale - shown;
            if (!d.IsZero())
                d.scale = shown;
        } else {
            d.RoundToDecimals(info.fracPlaceholders);
        }
        if (d.IsZero()) {
            // A value that rounds to zero is written with the zero section when there is one.
            size_t zeroSection = 0;
            std::string_view candidate = PickSection(sections, 2, zeroSection);
            if (zeroSection != picked) {
                picked = zeroSection;
                section = candidate;
                continue;
            }
        }
        break;
    }

    // Integer digits (zero padded to minInt) and fraction digits (trailing zeros dropped
    // down to minFrac).
    std::string intDigits;
    // Empty when the value is below one, so "#.0" writes 0.5 as ".5"; a '0' placeholder brings the
    // leading zero back through the padding below.
    for (int k = 0; k < d.scale; ++k)
        intDigits += d.At(k);
    if (static_cast<int>(intDigits.size()) < info.minInt)
        intDigits.insert(0, static_cast<size_t>(info.minInt) - intDigits.size(), '0');
    std::string fracDigits;
    for (int k = 0; k < info.fracPlaceholders; ++k)
        fracDigits += d.At(d.scale + k);
    while (static_cast<int>(fracDigits.size()) > info.minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    const int intLength = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](int index) { // index from the left of intDigits
        out += intDigits[static_cast<size_t>(index)];
        const int fromRight = intLength - 1 - index;
        if (info.groups && fromRight > 0 && fromRight % 3 == 0)
            out += ',';
    };
    bool intEmitted = false;
    // Writes the integer digits where the placeholders have not done so, at the point or at an
    // exponent. With ".00" there is no integer placeholder, and 12.5 still gives "12.50". The flag
    // prevents a second copy.
    auto emitAllInt = [&] {
        if (!intEmitted) {
            for (int k = 0; k < intLength; ++k)
                emitIntDigit(k);
            intEmitted = true;
        }
    };

    int intSeen = 0, fracSeen = 0;
    bool inFraction = false;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
        case '0':
        case '#':
            if (!inFraction) {
                // Placeholders are matched to digits from the right. With "0-00" and 12345, the
                // first placeholder has two to its right and takes "123", then the others take 4
                // and 5, giving "123-45".
                const int fromRight = info.intPlaceholders - 1 - intSeen;
                if (intSeen == 0) {
                    // The first placeholder takes every digit the format has no room for.
                    for (int k = 0; k < intLength - fromRight; ++k)
                        emitIntDigit(k);
                } else if (fromRight < intLength) {
                    emitIntDigit(intLength - 1 - fromRight);
                }
                ++intSeen;
                if (intSeen == info.intPlaceholders)
                    intEmitted = true;
            } else {
                if (fracSeen < static_cast<int>(fracDigits.size()))
                    out += fracDigits[static_cast<size_t>(fracSeen)];
                ++fracSeen;
            }
            break;
        case '.':
            if (!inFraction) {
                emitAllInt();
                inFraction = true;
                // The point is dropped together with the fraction: "0.##" writes 3 as "3", without
                // a trailing point.
                if (!fracDigits.empty())
                    out += '.';
            }
            break;
        case ',':
            break;
        case '\\':
            if (i + 1 < section.size())
                out += section[++i];
            break;
        case '\'':
        case '"': {
            const size_t end = section.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? section.size() : end;
            out.append(section.substr(i + 1, stop - i - 1));
            i = stop;
            break;
        }
        case 'E':
        case 'e': {
            int zeros = 0;
            bool plus = false;
            const size_t length = ExponentLength(section, i, &zeros, &plus);
            if (length > 0) {
                emitAllInt();
                AppendExponent(out, exponent, c, zeros, plus);
                i += length - 1;
            } else {
                out += c;
            }
            break;
        }
        default:
            // Percent and per mille signs come through here as ordinary text; their effect on the
            // value was already applied through scaleAdjust.
            out += c;
            break;
        }
    }
    // The sign belongs to the first section only, and only when something is written.
    if (value.negative && picked == 0 && !out.empty())
        out.insert(out.begin(), '-');
    return out;
}

// ---- floating-point entry ----

template <typename T>
std::string FormatFloating(T value, std::string_view format)
{
    // NaN and the infinities have no digits, so they are answered before the format is even
    // parsed; any format is accepted for them.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    constexpr bool isDouble = sizeof(T) == sizeof(double);
    // 17 digits for double and 9 for float are enough to identify any value. Here the number
    // serves as the limit up to which large values stay in fixed notation: 1E+16 prints in full,
    // 1E+17 in scientific form.
    constexpr int roundTripDigits = isDouble ? 17 : 9;
    const Standard s = ParseStandard(format);
    switch (s.letter) {
    case 0:
        return FormatCustom(
            [&] {
                Decimal d = ExactDigits(static_cast<double>(value));
                // Cuts the exact expansion to the digits the type reliably holds before the
                // section is applied, so that 0.1 in a format with many '#' shows as 0.1 and not
                // with its binary tail.
                d.RoundToDigits(isDouble ? 15 : 7);
                return d;
            }(),
            format);
    case 'R':
    case 'r': {
        const Decimal d = ShortestDigits(value);
        return FormatGeneral(d, std::max(static_cast<int>(d.digits.size()), roundTripDigits), 'E');
    }
    case 'G':
    case 'g': {
        const char e = s.letter == 'G' ? 'E' : 'e';
        // Precision 0 counts as no precision, as -1 does, and gives the shortest digits. An
        // explicit precision rounds the exact value instead.
        if (s.precision <= 0) {
            const Decimal d = ShortestDigits(value);
            return FormatGeneral(d, std::max(static_cast<int>(d.digits.size()), roundTripDigits), e);
        }
        Decimal d = ExactDigits(static_cast<double>(value));
        d.RoundToDigits(s.precision);
        return FormatGeneral(d, s.precision, e);
    }
    default: {
        std::string out;
        if (FormatCommon(ExactDigits(static_cast<double>(value)), s.letter, s.precision, out))
            return out;
        ThrowFormat("format specifier not valid for a floating-point value");
    }
    }
}

// ---- integer entry ----

std::string FormatInteger(uint64_t magnitude, bool negative, uint64_t twosComplement, int hexWidth,
                          std::string_view format)
{
    const Standard s = ParseStandard(format);
    switch (s.letter) {
    case 0:
        return FormatCustom(IntegerDigits(magnitude, negative), format);
    case 'G':
    case 'g': {
        // Without a precision the integer is written in full and never switches to an exponent;
        // with one, G2 turns 1234 into 1.2E+03.
        if (s.precision <= 0) {
            std::string out;
            if (negative)
                out.push_back('-');
            out += std::to_string(magnitude);
            return out;
        }
        Decimal d = IntegerDigits(magnitude, negative);
        d.RoundToDigits(s.precision);
        return FormatGeneral(d, s.precision, s.letter == 'G' ? 'E' : 'e');
    }
    case 'D':
    case 'd': {
        std::string digits = std::to_string(magnitude);
        // The padding goes in before the sign and does not count it: -5 with D3 is "-005".
        if (s.precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }
    case 'X':
    case 'x': {
        const char* alphabet = s.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string digits;
        uint64_t v = twosComplement;
        int n = 0;
        // Emits from the lowest nibble up, so zero still yields one digit. hexWidth caps the
        // length at the width of the source type; -1 as a 32-bit value gives FFFFFFFF, and X4 pads
        // 255 to 00FF.
        do {
            digits.insert(digits.begin(), alphabet[v & 15]);
            v >>= 4;
            ++n;
        } while (v != 0 && n < hexWidth);
        if (s.precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
        return digits;
    }
    default: {
        std::string out;
        if (FormatCommon(IntegerDigits(magnitude, negative), s.letter, s.precision, out))
            return out;
        ThrowFormat("format specifier not valid for an integer value");
    }
    }
}

uint64_t Magnitude(int64_t v)
{
    // Negating in unsigned arithmetic is defined for every input, including the minimum, whose
    // magnitude 2^63 does not fit in int64_t.
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// ---- parsing ----

bool IsSpace(char c)
{
    // A fixed ASCII set, used in place of the library function so that the result does not depend
    // on the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimSpace(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Checks the shape digits[.digits][(e|E)[sign]digits] and tells whether the value is
// at least one (so an out-of-range result is an overflow, not an underflow).
bool ValidNumberBody(std::string_view s, bool& large)
{
    size_t i = 0;
    int mantissaDigits = 0;
    int intDigitsFromFirstNonZero = 0; // integer digits from the first non-zero one
    int leadingFractionZeros = 0;
    bool seenNonZero = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (s[i] != '0')
            seenNonZero = true;
        if (seenNonZero)
            ++intDigitsFromFirstNonZero;
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (!seenNonZero) {
                if (s[i] == '0')
                    ++leadingFractionZeros;
                else
                    seenNonZero = true;
            }
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            ++i;
        }
        const size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Stops accumulating once the exponent is far beyond any floating-point range, so a
            // long digit string cannot overflow; the remaining digits are still consumed and
            // checked.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start)
            return false;
        if (negative)
            exponent = -exponent;
    }
    if (i != s.size())
        return false;
    // Decimal magnitude: 10^(position of the first non-zero digit + exponent).
    const int64_t position = intDigitsFromFirstNonZero > 0 ? intDigitsFromFirstNonZero : -leadingFractionZeros;
    // True when the first non-zero digit lands before the point. 1e400 gives 1 + 400, so it is
    // large; 0.001 gives -2, so it is not; 0.001e3 gives -2 + 3 = 1, so it is.
    large = seenNonZero && position + exponent > 0;
    return true;
}

template <typename T>
bool TryParseFloating(std::string_view text, T& out)
{
    std::string_view s = TrimSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        // The sign is taken off here because std::from_chars rejects a plus. It is put back at the
        // end by negation, which also turns "-0" into negative zero.
        s.remove_prefix(1);
    }
    if (EqualsNoCase(s, "Infinity")) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    if (EqualsNoCase(s, "NaN")) {
        out = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    bool large = false;
    if (!ValidNumberBody(s, large))
        return false;
    T value{};
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Out of range is not a failure: 1e400 parses as infinity and 1e-400 as zero, both with the
    // sign applied below. std::from_chars reports the same error for both, so the flag from
    // ValidNumberBody picks the side.
    if (result.ec == std::errc::result_out_of_range)
        value = large ? std::numeric_limits<T>::infinity() : T(0);
    else if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;
    out = negative ? -value : value;
    return true;
}

template <typename T>
bool TryParseInteger(std::string_view text, T& out)
{
    std::string_view s = TrimSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    uint64_t magnitude = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Values beyond 64 bits fail through ec, and trailing text fails through ptr, so "1.5" and
    // "1,000" are rejected. On failure out is left unchanged.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;
    using Limits = std::numeric_limits<T>;
    if (negative) {
        // The negative side reaches one further than the positive: for int32_t, -2147483648 is
        // accepted and 2147483648 is not.
        if (magnitude > static_cast<uint64_t>(Limits::max()) + 1)
            return false;
        // Subtracts in unsigned arithmetic and then narrows, so the minimum value comes out right
        // without negating a signed number that has no positive counterpart.
        out = static_cast<T>(uint64_t(0) - magnitude);
    } else {
        if (magnitude > static_cast<uint64_t>(Limits::max()))
            return false;
        out = static_cast<T>(magnitude);
    }
    return true;
}

[[noreturn]] void ThrowParse(std::string_view text, const char* type)
{
    throw std::invalid_argument("The input string '" + std::string(text) + "' was not in a correct format for " + type);
}

} // namespace

std::string ToString(double value, std::string_view format)
{
    return FormatFloating(value, format);
}

std::string ToString(float value, std::string_view format)
{
    return FormatFloating(value, format);
}

std::string ToString(int32_t value, std::string_view format)
{
    // Goes through uint32_t so that the hex digits are those of the 32-bit pattern; the decimal
    // forms use the magnitude and the sign flag.
    return FormatInteger(Magnitude(value), value < 0, static_cast<uint32_t>(value), 8, format);
}

std::string ToString(uint32_t value, std::string_view format)
{
    return FormatInteger(value, false, value, 8, format);
}

std::string ToString(int64_t value, std::string_view format)
{
    return FormatInteger(Magnitude(value), value < 0, static_cast<uint64_t>(value), 16, format);
}

std::string ToString(uint64_t value, std::string_view format)
{
    return FormatInteger(value, false, value, 16, format);
}

// Rounds twice on purpose of the first limit: the significant digits remove the binary tail, then
// the decimals apply. 2.675 is stored slightly below that value, so F2 gives 2.67, while 15
// significant digits and 2 decimals give 2.68.
std::string ToFixedRounded(double value, int significantDigits, int decimals)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    Decimal d = ExactDigits(value);
    d.RoundToDigits(significantDigits);
    d.RoundToDecimals(decimals);
    std::string out;
    if (d.negative)
        out += '-';
    AppendFixed(out, d, decimals, false);
    return out;
}

bool TryParseDouble(std::string_view text, double& out)
{
    return TryParseFloating(text, out);
}

bool TryParseFloat(std::string_view text, float& out)
{
    return TryParseFloating(text, out);
}

bool TryParseInt32(std::string_view text, int32_t& out)
{
    return TryParseInteger(text, out);
}

bool TryParseInt64(std::string_view text, int64_t& out)
{
    return TryParseInteger(text, out);
}

// Throws std::invalid_argument for malformed text only; a number too large for a double returns
// infinity, as in TryParseDouble.
double ParseDouble(std::string_view text)
{
    double v;
    // v is set only when the call succeeds; ThrowParse does not return, so the return below never
    // reads it unset.
    if (!TryParseDouble(text, v))
        ThrowParse(text, "a double");
    return v;
}

float ParseFloat(std::string_view text)
{
    float v;
    if (!TryParseFloat(text, v))
        ThrowParse(text, "a float");
    return v;
}

// Unlike the floating-point versions, a number outside the type's range throws, with the same
// message as malformed text.
int32_t ParseInt32(std::string_view text)
{
    int32_t v;
    if (!TryParseInt32(text, v))
        ThrowParse(text, "a 32-bit integer");
    return v;
}

int64_t ParseInt64(std::string_view text)
{
    int64_t v;
    if (!TryParseInt64(text, v))
        ThrowParse(text, "a 64-bit integer");
    return v;
}

} // namespace Engine::Invariant
