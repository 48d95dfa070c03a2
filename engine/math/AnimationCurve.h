// AnimationCurve: a float function of time made of keys joined by cubic Hermite segments
// (tween curves, spawn rates, damage falloff from content).
//
// Each segment uses the outTangent of its left key and the inTangent of its right key, in
// value per unit time, scaled by the segment's length. An infinite tangent on either side
// makes the segment a step: it holds the left key's value until the right key. Outside the
// keys, preWrapMode / postWrapMode apply: Loop repeats, PingPong bounces, anything else holds
// the end value. No keys evaluate to 0, one key to its value. Weights are stored for content
// round trips but the segments are unweighted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace Engine {

// The engine's wrap-mode numbers, shared with clips and content files.
enum class WrapMode : int32_t {
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};

enum class WeightedMode : int32_t { None = 0, In = 1, Out = 2, Both = 3 };

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    WeightedMode weightedMode = WeightedMode::None;
    float inWeight = 1.0f / 3.0f;
    float outWeight = 1.0f / 3.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_, float inWeight_, float outWeight_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_), inWeight(inWeight_),
          outWeight(outWeight_) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time (stable for equal times).
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

    float Evaluate(float time) const
    {
        // Projectiles evaluate their flat speed and height curves on every physics step.
        if (time > holdFrom_ && time < holdTo_) return held_;
        return EvaluateGeneral(time);
    }

    // Sorted by time.
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int Length() const { return static_cast<int>(keys_.size()); }
    // Room for `keys` keys: a curve of up to that many assigned to this one later takes no
    // new storage (a pooled object given a content curve on every use).
    void Reserve(int keys);
    // Throws std::out_of_range.
    const Keyframe& operator[](int index) const;

    // Inserts in time order and returns the new key's index, or -1 when a key already sits at
    // that exact time.
    int AddKey(const Keyframe& key);
    // A key whose tangents follow the line through its neighbours (flat when it has none).
    int AddKey(float time, float value);
    // Replaces key index by key and returns where it ended up. If another key already has
    // key.time, the moved key keeps the old key's time instead. Throws std::out_of_range.
    int MoveKey(int index, const Keyframe& key);
    // Throws std::out_of_range.
    void RemoveKey(int index);
    // Sets both tangents of key index to the slope of the line through its neighbours blended
    // towards flat by weight (0 = that slope, 1 = flat). Throws std::out_of_range.
    void SmoothTangents(int index, float weight);

    // A straight line (tangents = slope); one key when the times are equal.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // value from timeStart to timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // An S curve with flat ends; one key when the times are equal.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

private:
    float EvaluateGeneral(float time) const;
    float EvaluateInside(float time) const;
    // Sets the held span from the keys; every change of the keys ends with it.
    void Classify();
    void CheckIndex(int index) const;
    int IndexOfTime(float time) const;  // -1 when absent

    std::vector<Keyframe> keys_;
    // Strictly between these times the curve is held_, bit for bit what the segment's sum
    // gives (AnimationCurve.cpp says which curves these are); no time is between NaNs.
    float holdFrom_ = std::numeric_limits<float>::quiet_NaN();
    float holdTo_ = std::numeric_limits<float>::quiet_NaN();
    float held_ = 0.0f;
};

} // namespace Engine
