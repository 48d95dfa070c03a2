/*
 * Moves, turns and shakes a Transform over time. Startup captures the start state and works out
 * the change or the shake's waypoints; ApplyAt asks Progress for the fraction at a position and
 * writes the result to the transform. Values are computed from the captured start and not from the
 * last step, so positions can be applied in any order; only blendable vector tweens add
 * differences to the current value. A target that is gone turns both calls into no-ops.
 */
#include "engine/tween/internal/TransformTweeners.h"

#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace Engine::detail {

namespace {

Vector3 Read(const Transform& t, TransformChannel channel)
{
    switch (channel) {
    case TransformChannel::Position: return t.Position();
    case TransformChannel::LocalPosition: return t.LocalPosition();
    case TransformChannel::LocalScale: return t.LocalScale();
    case TransformChannel::LocalRotation: return t.LocalEulerAngles();
    }
    return {};
}

void Write(Transform& t, TransformChannel channel, const Vector3& value)
{
    switch (channel) {
    case TransformChannel::Position: t.SetPosition(value); break;
    case TransformChannel::LocalPosition: t.SetLocalPosition(value); break;
    case TransformChannel::LocalScale: t.SetLocalScale(value); break;
    case TransformChannel::LocalRotation: t.SetLocalEulerAngles(value); break;
    }
}

Vector3 Snap(const Vector3& v) { return {Mathf::Round(v.x), Mathf::Round(v.y), Mathf::Round(v.z)}; }

Vector3 Masked(const Vector3& value, const Vector3& otherwise, std::uint8_t axes)
{
    return {axes & kAxisX ? value.x : otherwise.x, axes & kAxisY ? value.y : otherwise.y,
            axes & kAxisZ ? value.z : otherwise.z};
}

Vector3 Scaled(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

} // namespace

// --- vectors ---

TransformVectorTweener::TransformVectorTweener(Transform* target, TransformChannel channel, const Vector3& endValue,
                                               float duration, std::uint8_t axes, bool snapping, bool blendable)
    : Tween(TweenSettings::defaultEase), target_(target), endValue_(endValue), channel_(channel), axes_(axes),
      snapping_(snapping), blendable_(blendable)
{
    duration_ = duration > 0.0f ? duration : 0.0;
}

void TransformVectorTweener::Startup()
{
    Transform* t = target_.Get();
    if (!t) return;
    lastOffset_ = Vector3::zero;
    if (blendable_) {
        // A blendable tween is relative by nature: it moves by its value.
        start_ = Vector3::zero;
        change_ = Masked(endValue_, Vector3::zero, axes_);
        return;
    }
    start_ = Read(*t, channel_);
    const Vector3 end = relative_ ? start_ + endValue_ : endValue_;
    // An axis outside the mask gets its start as its end, so its change is 0. From (1, 2, 3) to
    // (5, 9, 9) on X alone, the change is (4, 0, 0).
    change_ = Masked(end, start_, axes_) - start_;
}

bool TransformVectorTweener::ApplyAt(int loop, double position, Mode, bool, const StepToken&)
{
    Transform* t = target_.Get();
    if (!t) return true;
    int increments = 0;
    const float f = Progress(loop, position, increments);
    // With a change of 4, increments of 2 and f of 0.5 the offset is 10: two whole changes and
    // half of the next.
    const Vector3 offset = change_ * (static_cast<float>(increments) + f);
    if (blendable_) {
        // Only the movement since the last call is added, so other movers of the channel keep
        // their effect. Snapping rounds the totals and not the step: offsets 0.4 and 0.8 give
        // steps 0 and 1, where rounding each 0.4 would never move.
        const Vector3 step = snapping_ ? Snap(offset) - Snap(lastOffset_) : offset - lastOffset_;
        lastOffset_ = offset;
        Write(*t, channel_, Read(*t, channel_) + step);
        return true;
    }
    Vector3 value = start_ + offset;
    if (snapping_) value = Snap(value);
    // Done after snapping, so the axes left out keep their current values unrounded, also when
    // something else moves them.
    if (axes_ != kAxisAll) value = Masked(value, Read(*t, channel_), axes_);
    Write(*t, channel_, value);
    return true;
}

// --- rotations ---

TransformRotateTweener::TransformRotateTweener(Transform* target, Kind kind, bool local, float duration)
    : Tween(TweenSettings::defaultEase), target_(target), kind_(kind), local_(local)
{
    duration_ = duration > 0.0f ? duration : 0.0;
}

void TransformRotateTweener::Startup()
{
    Transform* t = target_.Get();
    if (!t) return;
    startRotation_ = local_ ? t->LocalRotation() : t->Rotation();
    switch (kind_) {
    case Kind::Euler: {
        startEuler_ = local_ ? t->LocalEulerAngles() : t->EulerAngles();
        if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
            changeEuler_ = endEuler;
            break;
        }
        const Vector3 end = relative_ ? startEuler_ + endEuler : endEuler;
        // Fast takes the shorter way round on each axis: 350 to 10 is a change of 20, not -340.
        // Otherwise the plain difference is kept, so 0 to 720 makes two full turns.
        if (mode == RotateMode::Fast)
            changeEuler_ = {Mathf::DeltaAngle(startEuler_.x, end.x), Mathf::DeltaAngle(startEuler_.y, end.y),
                            Mathf::DeltaAngle(startEuler_.z, end.z)};
        else
            changeEuler_ = end - startEuler_;
        break;
    }
    case Kind::Quaternion:
        targetRotation_ = relative_ ? startRotation_ * endRotation : endRotation;
        break;
    case Kind::LookAt: {
        Vector3 direction = lookAtPoint - t->Position();
        if (constraint == AxisConstraint::Y) direction.y = 0.0f;
        else if (constraint == AxisConstraint::X) direction.x = 0.0f;
        // Below a length of 0.00001 there is no usable direction, and the start rotation serves as
        // the target, so the tween turns nothing.
        targetRotation_ = direction.SqrMagnitude() > 1e-10f ? Quaternion::LookRotation(direction, up) : startRotation_;
        break;
    }
    }
}

bool TransformRotateTweener::ApplyAt(int loop, double position, Mode, bool, const StepToken&)
{
    Transform* t = target_.Get();
    if (!t) return true;
    int increments = 0;
    const float f = Progress(loop, position, increments);
    Quaternion rotation;
    if (kind_ == Kind::Euler) {
        const Vector3 amount = changeEuler_ * (static_cast<float>(increments) + f);
        // Multiplying on the left turns about the axes of the parent or world space, on the right
        // about the object's own axes. Swapping the factors would swap the two modes.
        if (mode == RotateMode::WorldAxisAdd) rotation = Quaternion::Euler(amount) * startRotation_;
        else if (mode == RotateMode::LocalAxisAdd) rotation = startRotation_ * Quaternion::Euler(amount);
        else rotation = Quaternion::Euler(startEuler_ + amount);
    } else {
        // Unclamped, because eases that overshoot give an f above 1 and must swing past the
        // target.
        rotation = Quaternion::SlerpUnclamped(startRotation_, targetRotation_, f);
    }
    if (local_) t->SetLocalRotation(rotation);
    else t->SetRotation(rotation);
    return true;
}

// --- punches and shakes ---

TransformVibrateTweener::TransformVibrateTweener(Transform* target, Kind kind, TransformChannel channel,
                                                 const Vector3& amount, float duration, int vibrato,
                                                 float elasticityOrRandomness, bool fadeOut, bool snapping)
    : Tween(TweenSettings::defaultEase), target_(target), amount_(amount),
      elasticityOrRandomness_(elasticityOrRandomness), vibrato_(std::max(0, vibrato)), kind_(kind), channel_(channel),
      fadeOut_(fadeOut), snapping_(snapping)
{
    duration_ = duration > 0.0f ? duration : 0.0;
    if (kind_ == Kind::Punch) elasticityOrRandomness_ = std::clamp(elasticityOrRandomness_, 0.0f, 1.0f);
    else elasticityOrRandomness_ = std::clamp(elasticityOrRandomness_, 0.0f, 180.0f);
}

void TransformVibrateTweener::Startup()
{
    Transform* t = target_.Get();
    if (!t) return;
    startVector_ = channel_ == TransformChannel::LocalRotation ? Vector3::zero : Read(*t, channel_);
    startRotation_ = t->LocalRotation();
    if (kind_ != Kind::Shake) return;

    // At least 2, because the fade divides by segments - 1. A vibrato of 10 over 0.5 seconds gives
    // 5; the loop fills four and the last stays zero, which brings the shake back to its start.
    const int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato_) * static_cast<float>(duration_)));
    waypoints_.assign(static_cast<std::size_t>(segments), Vector3::zero);
    Vector3 direction = Random::OnUnitSphere();
    for (int i = 0; i < segments - 1; ++i) {
        if (i > 0) {
            // Turn the reversed previous direction by up to `randomness` degrees about an axis
            // across it.
            const Vector3 back = -direction;
            Vector3 axis = Vector3::Cross(back, Random::OnUnitSphere());
            // The cross product vanishes when the random vector is parallel to `back`. Up then
            // replaces that vector, or right when `back` is itself nearly vertical.
            if (axis.SqrMagnitude() < 1e-8f) axis = Vector3::Cross(back, std::fabs(back.y) < 0.9f ? Vector3::up : Vector3::right);
            const float angle = Random::Range(-elasticityOrRandomness_, elasticityOrRandomness_);
            direction = (Quaternion::AngleAxis(angle, axis.Normalized()) * back).Normalized();
        }
        // With 5 segments the fading factors are 1, 0.75, 0.5 and 0.25.
        const float fade = fadeOut_ ? static_cast<float>(segments - 1 - i) / static_cast<float>(segments - 1) : 1.0f;
        waypoints_[static_cast<std::size_t>(i)] = Scaled(direction, amount_) * fade;
    }
}

Vector3 TransformVibrateTweener::OffsetAt(float progress) const
{
    // An overshooting ease would otherwise run off the waypoints or turn the punch's decay
    // negative.
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (kind_ == Kind::Punch) {
        const float halfWaves = std::max(1.0f, static_cast<float>(vibrato_) * static_cast<float>(duration_));
        const float swing = std::sin(Mathf::PI * halfWaves * progress);
        const float lobe = swing >= 0.0f ? swing : swing * elasticityOrRandomness_;
        // The decay ends the punch at zero. With amount 2, elasticity 0.5, 5 half waves and
        // progress 0.3, the sine is -1, the lobe -0.5 and the offset 2 x -0.5 x 0.7 = -0.7.
        return amount_ * (lobe * (1.0f - progress));
    }
    if (waypoints_.empty()) return Vector3::zero;
    const float segments = static_cast<float>(waypoints_.size());
    // Progress 1 would index one past the end, so it is held at the last waypoint, with f = 1.
    // With 5 waypoints, progress 0.5 gives 2.5: halfway from waypoint 1 to waypoint 2.
    const int index = std::min(static_cast<int>(progress * segments), static_cast<int>(waypoints_.size()) - 1);
    const float f = progress * segments - static_cast<float>(index);
    const Vector3 from = index == 0 ? Vector3::zero : waypoints_[static_cast<std::size_t>(index - 1)];
    return Vector3::LerpUnclamped(from, waypoints_[static_cast<std::size_t>(index)], f);
}

bool TransformVibrateTweener::ApplyAt(int loop, double position, Mode, bool, const StepToken&)
{
    Transform* t = target_.Get();
    if (!t) return true;
    int increments = 0;
    // The increments are not used, so loops do not drift away from the captured start.
    const Vector3 offset = OffsetAt(Progress(loop, position, increments));
    if (channel_ == TransformChannel::LocalRotation) {
        t->SetLocalRotation(startRotation_ * Quaternion::Euler(offset));
        return true;
    }
    const Vector3 value = startVector_ + offset;
    Write(*t, channel_, snapping_ ? Snap(value) : value);
    return true;
}

} // namespace Engine::detail
