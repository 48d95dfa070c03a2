// The value of a stream that only says "it happened" (clicks, ticks, signals).
#pragma once

#include <cstddef>
#include <functional>

namespace Engine {

struct Unit {
    static const Unit Default;

    friend constexpr bool operator==(Unit, Unit) { return true; }
};

inline constexpr Unit Unit::Default{};

} // namespace Engine

template <>
struct std::hash<Engine::Unit> {
    std::size_t operator()(Engine::Unit) const noexcept { return 0; }
};
