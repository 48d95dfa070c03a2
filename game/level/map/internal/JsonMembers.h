// Member readers of the room map formats: a missing member or a JSON null leaves the
// field at its default; a member of the wrong kind fails with a message.
#pragma once

#include "engine/content/Json.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Brimrock::Level::MapJson {

using Engine::Json::Value;

inline bool ReadInt(const Value& object, const char* name, int& out, std::string& error)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    double number = 0;
    // Large unsigned values need their own branch: read as signed, 18446744073709551615 would
    // become -1 and pass the range test.
    if (it->is_number_unsigned()) number = static_cast<double>(it->get<unsigned long long>());
    else if (it->is_number_integer()) number = static_cast<double>(it->get<long long>());
    else if (it->is_number_float()) number = it->get<double>();
    else {
        error = std::string("\"") + name + "\" is not a number";
        return false;
    }
    // The test comes before the cast because converting an out-of-range double to int is
    // undefined. NaN fails the first comparison, as it equals nothing, and an infinity fails a
    // bound.
    if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        error = std::string("\"") + name + "\" is not a whole number in range";
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

inline bool ReadText(const Value& object, const char* name, std::string& out, std::string& error)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    // Numbers are not converted to text, but an empty string is accepted.
    if (!it->is_string()) {
        error = std::string("\"") + name + "\" is not a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

inline bool ReadFloats(const Value& object, const char* name, std::vector<float>& out, std::string& error)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_array()) {
        error = std::string("\"") + name + "\" is not a list";
        return false;
    }
    // A list that is present replaces what `out` held, and an empty one empties it. If a later
    // element is not a number, the elements before it remain in `out`, so callers must drop the
    // result on failure.
    out.clear();
    out.reserve(it->size());
    for (const Value& v : *it) {
        if (!v.is_number()) {
            error = std::string("an element of \"") + name + "\" is not a number";
            return false;
        }
        out.push_back(v.get<float>());
    }
    return true;
}

} // namespace Brimrock::Level::MapJson
