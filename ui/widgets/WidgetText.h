// The widgets' one text template rule: "{}" marks where the value goes (every "{}" of
// the template takes it); an empty template gives the bare value.
#pragma once

#include <string>

namespace Brimrock::Ui {

inline std::string FormatMarked(const std::string& format, const std::string& value)
{
    if (format.empty()) return value;
    std::string text = format;
    static const std::string marker = "{}";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

} // namespace Brimrock::Ui
