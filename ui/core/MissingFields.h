// The phrase a view's MissingParts gives: "no A and no B", empty when nothing is missing.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace Pellik {

// `missing` (the base view's phrase) followed by each named field that is absent.
inline std::string MissingFields(std::string missing, std::initializer_list<std::pair<bool, const char*>> fields)
{
    for (const auto& [present, name] : fields) {
        if (present) continue;
        if (!missing.empty()) missing += " and ";
        missing += "no ";
        missing += name;
    }
    return missing;
}

} // namespace Pellik
