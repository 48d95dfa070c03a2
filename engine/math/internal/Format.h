// Text forms of the maths types: fixed decimals, '.' as separator (the process keeps the C locale).
#pragma once

#include <initializer_list>
#include <string>

namespace Engine::MathInternal {

// prefix + "v0, v1, ..." + ")" with the given number of decimals, e.g. "(1.00, 2.00)".
std::string FixedTuple(const char* prefix, std::initializer_list<float> values, int decimals);
// The same for integers, e.g. "(1, 2)".
std::string IntTuple(const char* prefix, std::initializer_list<long long> values);

} // namespace Engine::MathInternal
