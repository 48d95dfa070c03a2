// Number options of the main job, read from their text with a short message that names
// the option and what it takes ("--engage-distance must be a positive distance in world units
// (at most 1000)"), instead of the parser's bounds of the C++ type. NaN, infinities, numbers past
// the type's range, signs where none belong and trailing characters are refused.
#pragma once

#include <optional>
#include <string>

namespace Brimrock::CommandLine {

// A whole number in [min, max]; on failure the message, which names `option` and `what`.
std::optional<std::string> ReadWhole(const std::string& option, const std::string& text, long long min, long long max,
                                     const std::string& what, long long& out);
// A finite number in [min, max] (bounds included unless `minExcluded`).
std::optional<std::string> ReadReal(const std::string& option, const std::string& text, double min, double max,
                                    bool minExcluded, const std::string& what, double& out);

// A parser's message as one line: line breaks and runs of blanks become single spaces, the
// ends are trimmed.
std::string OneLine(const std::string& message);

} // namespace Brimrock::CommandLine
