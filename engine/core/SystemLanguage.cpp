/*
 * Turns a language code into its name and back through one table whose index is the enum's number.
 * Writing falls back to the bare number outside the table; parsing tries the names first, then a
 * number, and accepts only numbers the table covers.
 */
#include "engine/core/SystemLanguage.h"

#include "engine/core/NumberText.h"

#include <array>

namespace Engine {

namespace {

// Entry i must name the enumerator with value i, since both functions cast between the two:
// English stands at index 10.
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans", "Arabic",    "Basque",     "Belarusian", "Bulgarian",         "Catalan",           "Chinese",
    "Czech",     "Danish",    "Dutch",      "English",    "Estonian",          "Faroese",           "Finnish",
    "French",    "German",    "Greek",      "Hebrew",     "Hungarian",         "Icelandic",         "Indonesian",
    "Italian",   "Japanese",  "Korean",     "Latvian",    "Lithuanian",        "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian",    "SerboCroatian", "Slovak",         "Slovenian",         "Spanish",
    "Swedish",   "Thai",      "Turkish",    "Ukrainian",  "Vietnamese",        "ChineseSimplified", "ChineseTraditional",
    "Unknown"};

} // namespace

std::string ToString(SystemLanguage language)
{
    const int value = static_cast<int>(language);
    if (value >= 0 && value < static_cast<int>(kNames.size())) return std::string(kNames[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view text)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text) return static_cast<SystemLanguage>(i);
    int32_t number = 0;
    // "10" gives English; "43", which ToString can write, gives nothing.
    if (Invariant::TryParseInt32(text, number) && number >= 0 && number < static_cast<int32_t>(kNames.size()))
        return static_cast<SystemLanguage>(number);
    return std::nullopt;
}

} // namespace Engine
