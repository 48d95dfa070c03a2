// Gradient: key bookkeeping and evaluation.
#include "engine/math/Gradient.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <utility>

namespace Engine {
namespace {

// Keeps gradient keys sorted by time and evaluates colour and alpha through one shared search,
// with lambdas that pick the payload and the blend. The setters sort on the way in, and evaluation
// relies on that order for its end tests and binary search. Colour and alpha are looked up
// separately, so their key times need not match, and are then joined. The sort is stable, so keys
// with equal times keep the order they were given in.
template <class Key>
void SortByTime(std::vector<Key>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Evaluates one channel set; get(key) gives the key's payload, lerp blends two payloads.
template <class Key, class Value, class Get, class Blend>
Value EvaluateKeys(const std::vector<Key>& keys, float time, GradientMode mode, Value fallback, Get get, Blend blend)
{
    // Must come first, since front() and back() need at least one key.
    if (keys.empty()) return fallback;
    if (time <= keys.front().time) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    // The first key at or after time ends the span.
    const auto next = std::lower_bound(keys.begin(), keys.end(), time,
                                       [](const Key& k, float t) { return k.time < t; });
    // A NaN time passes both end tests and makes the search return begin(); stopping here keeps
    // next - 1 inside the vector.
    if (mode == GradientMode::Fixed || next == keys.begin()) return get(*next);
    const Key& previous = *(next - 1);
    const float span = next->time - previous.time;
    // Keys at 0.2 and 0.6 with time 0.3 give t = 0.1 / 0.4 = 0.25.
    const float t = span > 0.0f ? (time - previous.time) / span : 1.0f;
    return blend(get(previous), get(*next), t);
}

} // namespace

Gradient::Gradient()
    : colorKeys_{GradientColorKey(Color::white, 0.0f), GradientColorKey(Color::white, 1.0f)},
      alphaKeys_{GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(1.0f, 1.0f)}
{
}

Color Gradient::Evaluate(float time) const
{
    const Color rgb = EvaluateKeys(
        colorKeys_, time, mode, Color::white, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); });
    const float alpha = EvaluateKeys(
        alphaKeys_, time, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); });
    // Drops the alpha blended from the colour keys and uses the one from the alpha keys.
    return {rgb.r, rgb.g, rgb.b, alpha};
}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys)
{
    colorKeys_ = std::move(keys);
    SortByTime(colorKeys_);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys)
{
    alphaKeys_ = std::move(keys);
    SortByTime(alphaKeys_);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys)
{
    SetColorKeys(std::move(colorKeys));
    SetAlphaKeys(std::move(alphaKeys));
}

bool operator==(const Gradient& a, const Gradient& b)
{
    // Equal sizes must be established first, because the loops index both lists with the same i.
    if (a.mode != b.mode || a.colorKeys_.size() != b.colorKeys_.size() || a.alphaKeys_.size() != b.alphaKeys_.size())
        return false;
    // Colours compare with Color's tolerance, but key times must match exactly.
    for (size_t i = 0; i < a.colorKeys_.size(); ++i)
        if (!(a.colorKeys_[i].color == b.colorKeys_[i].color) || a.colorKeys_[i].time != b.colorKeys_[i].time)
            return false;
    for (size_t i = 0; i < a.alphaKeys_.size(); ++i)
        if (a.alphaKeys_[i].alpha != b.alphaKeys_[i].alpha || a.alphaKeys_[i].time != b.alphaKeys_[i].time)
            return false;
    return true;
}

} // namespace Engine
