// AnimationCurve: key bookkeeping and Hermite evaluation.
#include "engine/math/AnimationCurve.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Engine {
namespace {

// Compares exactly and includes the weights, so two curves that evaluate alike can still be
// unequal.
bool KeyEquals(const Keyframe& a, const Keyframe& b)
{
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent &&
           a.weightedMode == b.weightedMode && a.inWeight == b.inWeight && a.outWeight == b.outWeight;
}

// Equal times can arrive through the constructors and SetKeys. Keeping their given order matters
// because it defines a jump: with (0,0), (1,5), (1,9), (2,9) the curve heads for 5 before time 1
// and yields 9 at time 1.
void SortByTime(std::vector<Keyframe>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Maps a time outside [start, end] back inside according to mode; false when the mode holds
// the end value instead.
bool Wrap(WrapMode mode, float start, float end, float& time)
{
    const float length = end - start;
    // Keys that all share one time leave no span to repeat, so the caller holds the end value
    // whatever the mode.
    if (length <= 0.0f) return false;
    switch (mode) {
    // With keys from 1 to 3, time 6 is 5 past the start, which repeats over length 2 to 1 and
    // lands on time 2.
    case WrapMode::Loop: time = start + Mathf::Repeat(time - start, length); return true;
    case WrapMode::PingPong: time = start + Mathf::PingPong(time - start, length); return true;
    default: return false;
    }
}

// The cubic Hermite segment from k0 to k1 at a time between them.
float Segment(const Keyframe& k0, const Keyframe& k1, float time)
{
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    const float u = (time - k0.time) / dt;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    return h00 * k0.value + h10 * (k0.outTangent * dt) + h01 * k1.value + h11 * (k1.inTangent * dt);
}

// Between two keys of one value v with flat facing tangents (and a finite span, so that
// the tangent terms are zeros, not NaNs), Segment sums h00 * v, a zero, h01 * v and a
// zero. With x the rounded 2u^3 - 3u^2, in [-2, 0] for u in [0, 1], h00 is x + 1 rounded
// and h01 is exactly -x. x + 1 is exact for x <= -1/2, and within 2^-25 of 1 above that,
// so h00 + h01 rounds to 1 either way. Scaled by +0, or by a power of two within 2^64 of 1,
// the products round nowhere that counts (h01 falls below 2^-25 only where h00 is 1) and
// the sum is v itself (checked at every float u in [0, 1] for 0, +-1 and +-2^+-64). Any
// other value may come out an ulp away, and is summed.
bool HeldExactly(float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if (bits == 0) return true;
    const std::uint32_t exponent = (bits >> 23) & 0xffu;
    return (bits & 0x7fffffu) == 0 && exponent >= 127 - 64 && exponent <= 127 + 64;
}

} // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys)
{
    SortByTime(keys_);
    Classify();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys))
{
    SortByTime(keys_);
    Classify();
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys)
{
    keys_ = std::move(keys);
    SortByTime(keys_);
    Classify();
}

void AnimationCurve::Classify()
{
    holdFrom_ = holdTo_ = std::numeric_limits<float>::quiet_NaN();
    held_ = 0.0f;
    if (keys_.size() != 2) return;
    const Keyframe& k0 = keys_[0];
    const Keyframe& k1 = keys_[1];
    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f) || !std::isfinite(dt) || k0.outTangent != 0.0f || k1.inTangent != 0.0f) return;
    if (std::bit_cast<std::uint32_t>(k0.value) != std::bit_cast<std::uint32_t>(k1.value) || !HeldExactly(k0.value))
        return;
    holdFrom_ = k0.time;
    holdTo_ = k1.time;
    held_ = k0.value;
}

void AnimationCurve::Reserve(int keys)
{
    if (keys > 0) keys_.reserve(static_cast<std::size_t>(keys));
}

const Keyframe& AnimationCurve::operator[](int index) const
{
    CheckIndex(index);
    return keys_[static_cast<size_t>(index)];
}

void AnimationCurve::CheckIndex(int index) const
{
    if (index < 0 || index >= Length()) throw std::out_of_range("Index out of range.");
}

// Matches the time exactly, with no tolerance, so keys a tiny step apart count as different.
int AnimationCurve::IndexOfTime(float time) const
{
    for (int i = 0; i < Length(); ++i)
        if (keys_[static_cast<size_t>(i)].time == time) return i;
    return -1;
}

float AnimationCurve::EvaluateGeneral(float time) const
{
    if (keys_.size() == 2) {
        // Strictly inside the one segment neither a wrap nor the search has anything to do.
        const Keyframe& k0 = keys_[0];
        const Keyframe& k1 = keys_[1];
        if (time > k0.time && time < k1.time) return Segment(k0, k1, time);
    }
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    const float start = keys_.front().time;
    const float end = keys_.back().time;
    if (time < start) {
        if (!Wrap(preWrapMode, start, end, time)) return keys_.front().value;
    } else if (time > end) {
        if (!Wrap(postWrapMode, start, end, time)) return keys_.back().value;
    }
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const
{
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // A time that is not a number lies in no segment: the search would end past the keys.
    if (std::isnan(time)) return time;
    // The first key after time; the segment is [right - 1, right].
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    return Segment(*(right - 1), *right, time);
}

int AnimationCurve::AddKey(const Keyframe& key)
{
    if (IndexOfTime(key.time) >= 0) return -1;
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    const auto inserted = keys_.insert(at, key);
    Classify();
    return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value)
{
    const int index = AddKey(Keyframe(time, value));
    // Only the new key is smoothed; its neighbours keep the tangents they had.
    if (index >= 0) SmoothTangents(index, 0.0f);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key)
{
    CheckIndex(index);
    // Copied before the erase because key may refer to an element of this same curve, which the
    // erase would overwrite or shift.
    Keyframe moved = key;
    const float oldTime = keys_[static_cast<size_t>(index)].time;
    keys_.erase(keys_.begin() + index);
    // The old key is already gone, so its own time does not count as taken. With keys at 0, 1 and
    // 2, moving index 1 to time 2 finds that time occupied and puts the new value back at time 1.
    if (IndexOfTime(moved.time) >= 0) moved.time = oldTime;
    return AddKey(moved);
}

void AnimationCurve::RemoveKey(int index)
{
    CheckIndex(index);
    keys_.erase(keys_.begin() + index);
    Classify();
}

void AnimationCurve::SmoothTangents(int index, float weight)
{
    CheckIndex(index);
    const size_t i = static_cast<size_t>(index);
    const Keyframe& previous = keys_[i > 0 ? i - 1 : i];
    const Keyframe& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
    float slope = 0.0f;
    if (next.time > previous.time) slope = (next.value - previous.value) / (next.time - previous.time);
    slope *= 1.0f - Mathf::Clamp01(weight);
    keys_[i].inTangent = slope;
    keys_[i].outTangent = slope;
    Classify();
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Equal times would divide by zero below. Reversed times work: both differences change sign,
    // so the slope is the same, and the constructor sorts the keys.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, slope, slope), Keyframe(timeEnd, valueEnd, slope, slope)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value)
{
    return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)});
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b)
{
    // The modes are compared by number, so Default and ClampForever differ here although Evaluate
    // holds the end value for both.
    if (a.preWrapMode != b.preWrapMode || a.postWrapMode != b.postWrapMode || a.keys_.size() != b.keys_.size())
        return false;
    for (size_t i = 0; i < a.keys_.size(); ++i)
        if (!KeyEquals(a.keys_[i], b.keys_[i])) return false;
    return true;
}

} // namespace Engine
