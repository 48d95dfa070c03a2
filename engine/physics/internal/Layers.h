// The project's layer names and layer collision matrix, read from the physics settings
// asset on first use and dropped at runtime shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::PhysicsInternal {

class Layers {
public:
    static constexpr int Count = 32;

    static int NameToLayer(std::string_view name);
    // "" for unnamed or out-of-range layers.
    static const std::string& Name(int layer);
    static bool Collide(int a, int b);
    // Bit b of entry a set: layers a and b collide. Always 32 entries.
    static const std::uint32_t* Matrix();
    static void SetIgnore(int a, int b, bool ignore);
    static void Reset();

    // An object's layer as the world uses it: numbers outside 0..31 count as 0.
    static int Clamp(int layer) { return layer >= 0 && layer < Count ? layer : 0; }
};

} // namespace Engine::PhysicsInternal
