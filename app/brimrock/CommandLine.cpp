/*
 * Turns option text into range-checked numbers, and a parser's message into a single line.
 * ReadWhole and ReadReal share ParseAll, which accepts a text when std::from_chars consumes all of
 * it; they write `out` on success alone and otherwise return the refusal message.
 */
#include "app/brimrock/CommandLine.h"

#include <charconv>
#include <cmath>

namespace Brimrock::CommandLine {

namespace {

std::string Refusal(const std::string& option, const std::string& what) { return option + " must be " + what; }

// The whole text parsed, nothing left over; one leading '+' is accepted, as people write it.
template <class T>
bool ParseAll(const std::string& text, T& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    // std::from_chars takes a '-' but no '+', hence the skip above. "+5" gives 5, while "+-5",
    // "++5", "+" and the empty text are refused.
    if (begin == end || *begin == '+' || (*begin == '-' && begin != text.data())) return false;
    const auto [stop, error] = std::from_chars(begin, end, out);
    return error == std::errc() && stop == end;
}

} // namespace

std::optional<std::string> ReadWhole(const std::string& option, const std::string& text, long long min, long long max,
                                     const std::string& what, long long& out)
{
    long long value = 0;
    if (!ParseAll(text, value) || value < min || value > max) return Refusal(option, what);
    out = value;
    return std::nullopt;
}

std::optional<std::string> ReadReal(const std::string& option, const std::string& text, double min, double max,
                                    bool minExcluded, const std::string& what, double& out)
{
    double value = 0.0;
    // std::from_chars also reads "inf" and "nan" as doubles, so they have to be sorted out here.
    if (!ParseAll(text, value) || !std::isfinite(value)) return Refusal(option, what);
    if (value < min || (minExcluded && value == min) || value > max) return Refusal(option, what);
    out = value;
    return std::nullopt;
}

std::string OneLine(const std::string& message)
{
    std::string line;
    bool blank = false;
    for (const char c : message) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            // A blank is held back until the next visible character, so those at the ends vanish:
            // " a  b " becomes "a b".
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

} // namespace Brimrock::CommandLine
