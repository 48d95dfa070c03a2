// Text forms of the maths types. Built by appending: it is as cheap, and g++ 12 warns
// falsely (-Wrestrict) on literal + temporary string at -O3.
#include "engine/math/internal/Format.h"

#include <cstdio>

namespace Engine::MathInternal {

std::string FixedTuple(const char* prefix, std::initializer_list<float> values, int decimals)
{
    std::string text(prefix);
    char buffer[64];
    bool first = true;
    for (float v : values) {
        if (!first) text += ", ";
        first = false;
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
        text += buffer;
    }
    text += ')';
    return text;
}

std::string IntTuple(const char* prefix, std::initializer_list<long long> values)
{
    std::string text(prefix);
    bool first = true;
    for (long long v : values) {
        if (!first) text += ", ";
        first = false;
        text += std::to_string(v);
    }
    text += ')';
    return text;
}

} // namespace Engine::MathInternal
