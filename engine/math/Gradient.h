// Gradient: a colour function of t in [0, 1] from colour keys and alpha keys (particle tints,
// health-bar colours from content).
//
// Colour and alpha are interpolated separately, each held at its first / last key outside the
// key range. Blend interpolates linearly; Fixed holds, over each span, the colour of the key
// that ends it (the first key at or after t). The engine allows eight keys of each kind;
// that limit is not enforced here.
#pragma once

#include "engine/math/Color.h"

#include <cstdint>
#include <vector>

namespace Engine {

struct GradientColorKey {
    Color color;  // alpha ignored
    float time = 0.0f;

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(const Color& color_, float time_) : color(color_), time(time_) {}
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha_, float time_) : alpha(alpha_), time(time_) {}
};

enum class GradientMode : int32_t { Blend = 0, Fixed = 1 };

class Gradient {
public:
    // White and opaque from 0 to 1, as a fresh gradient in the engine.
    Gradient();

    GradientMode mode = GradientMode::Blend;

    Color Evaluate(float time) const;

    // Both sorted by time. With no colour keys the colour is white; with no alpha keys alpha is 1.
    const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    friend bool operator==(const Gradient& a, const Gradient& b);

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

} // namespace Engine
