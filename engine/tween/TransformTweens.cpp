/*
 * Turns each public call into a tweener object and hands it over to be run. Small private builders
 * pick the channel, axes and flags for vector tweens, Euler and quaternion rotations, punches and
 * shakes, while LookAt fills its tweener itself. Each new tween then passes through Adopt, which
 * sets its target and guard and adds it to the manager before the caller gets it. Nothing here
 * reads the transform's current values; that waits until the tween starts.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/tween/internal/TransformTweeners.h"
#include "engine/tween/internal/TweenManager.h"
#include "engine/tween/internal/TweenPool.h"

namespace Engine::TransformTweens {

namespace {

using detail::kAxisAll;
using detail::kAxisX;
using detail::kAxisY;
using detail::kAxisZ;
using detail::TransformChannel;
using detail::TransformRotateTweener;
using detail::TransformVectorTweener;
using detail::TransformVibrateTweener;

// Registers the tween and ties it to its transform.
template <class T>
TweenPtr Adopt(std::shared_ptr<T> tween, Transform* transform)
{
    // A null transform still yields a real tween, only a dead one, so callers can chain options on
    // the result without checking it.
    if (!transform) Debug::LogWarning("TransformTweens: no transform given; the tween is killed");
    tween->SetTarget(transform);
    tween->SetGuard(transform);
    detail::TweenManager::Get().Add(tween);
    // The kill runs before the caller can set OnKill, so no callback fires for it. An OnKill set
    // afterwards stays silent too, because KillNow() returns at once on an inactive tween.
    if (!transform) tween->Kill();
    return tween;
}

// With blendable set, `end` is an offset to add, not a value to reach. `axes` says which
// components of `end` count.
TweenPtr Vector(Transform* t, TransformChannel channel, const Vector3& end, float duration, std::uint8_t axes,
                bool snapping, bool blendable = false)
{
    return Adopt(detail::AllocateTween<TransformVectorTweener>(t, channel, end, duration, axes, snapping, blendable), t);
}

TweenPtr Euler(Transform* t, const Vector3& end, float duration, RotateMode mode, bool local)
{
    // The end angles and mode are plain fields filled in after construction. They must be set
    // before Adopt, so that the tween is complete by the time the manager holds it.
    auto tween = detail::AllocateTween<TransformRotateTweener>(t, TransformRotateTweener::Kind::Euler, local, duration);
    tween->endEuler = end;
    tween->mode = mode;
    return Adopt(tween, t);
}

TweenPtr ToRotation(Transform* t, const Quaternion& end, float duration, bool local)
{
    auto tween =
        detail::AllocateTween<TransformRotateTweener>(t, TransformRotateTweener::Kind::Quaternion, local, duration);
    tween->endRotation = end;
    return Adopt(tween, t);
}

// `elasticityOrRandomness` is one slot with two ranges: punches pass an elasticity of 0..1, shakes
// an angle of 0..180 degrees. `kind` decides how it is read, so the two must be passed as a
// matching pair.
TweenPtr Vibrate(Transform* t, TransformVibrateTweener::Kind kind, TransformChannel channel, const Vector3& amount,
                 float duration, int vibrato, float elasticityOrRandomness, bool fadeOut, bool snapping)
{
    return Adopt(detail::AllocateTween<TransformVibrateTweener>(t, kind, channel, amount, duration, vibrato,
                                                                elasticityOrRandomness, fadeOut, snapping),
                 t);
}

Vector3 Uniform(float v) { return {v, v, v}; }

} // namespace

TweenPtr Move(Transform* t, const Vector3& end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::Position, end, duration, kAxisAll, snapping);
}
TweenPtr MoveX(Transform* t, float end, float duration, bool snapping)
{
    // The zeros only fill the vector. With kAxisX, an end of 5 is passed as {5, 0, 0} and Y and Z
    // are left as they are, not driven to 0.
    return Vector(t, TransformChannel::Position, {end, 0, 0}, duration, kAxisX, snapping);
}
TweenPtr MoveY(Transform* t, float end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::Position, {0, end, 0}, duration, kAxisY, snapping);
}
TweenPtr MoveZ(Transform* t, float end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::Position, {0, 0, end}, duration, kAxisZ, snapping);
}
TweenPtr LocalMove(Transform* t, const Vector3& end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::LocalPosition, end, duration, kAxisAll, snapping);
}
TweenPtr LocalMoveX(Transform* t, float end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::LocalPosition, {end, 0, 0}, duration, kAxisX, snapping);
}
TweenPtr LocalMoveY(Transform* t, float end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::LocalPosition, {0, end, 0}, duration, kAxisY, snapping);
}
TweenPtr LocalMoveZ(Transform* t, float end, float duration, bool snapping)
{
    return Vector(t, TransformChannel::LocalPosition, {0, 0, end}, duration, kAxisZ, snapping);
}

TweenPtr BlendableMoveBy(Transform* t, const Vector3& by, float duration, bool snapping)
{
    // The final true makes `by` an offset. Two of these running together, by 3 and by 2 on X, move
    // the object 5 in total.
    return Vector(t, TransformChannel::Position, by, duration, kAxisAll, snapping, true);
}
TweenPtr BlendableLocalMoveBy(Transform* t, const Vector3& by, float duration, bool snapping)
{
    return Vector(t, TransformChannel::LocalPosition, by, duration, kAxisAll, snapping, true);
}
TweenPtr BlendableScaleBy(Transform* t, const Vector3& by, float duration)
{
    return Vector(t, TransformChannel::LocalScale, by, duration, kAxisAll, false, true);
}

TweenPtr Rotate(Transform* t, const Vector3& end, float duration, RotateMode mode)
{
    // False selects the world rotation; LocalRotate differs only in passing true.
    return Euler(t, end, duration, mode, false);
}
TweenPtr LocalRotate(Transform* t, const Vector3& end, float duration, RotateMode mode)
{
    return Euler(t, end, duration, mode, true);
}
TweenPtr RotateQuaternion(Transform* t, const Quaternion& end, float duration) { return ToRotation(t, end, duration, false); }
TweenPtr LocalRotateQuaternion(Transform* t, const Quaternion& end, float duration)
{
    return ToRotation(t, end, duration, true);
}

TweenPtr LookAt(Transform* t, const Vector3& towards, float duration, AxisConstraint axisConstraint, const Vector3& up)
{
    auto tween = detail::AllocateTween<TransformRotateTweener>(t, TransformRotateTweener::Kind::LookAt, false, duration);
    // The point is stored, not a rotation, because the direction depends on where the transform is
    // when the tween starts. A delay therefore does not make the aim stale.
    tween->lookAtPoint = towards;
    tween->constraint = axisConstraint;
    tween->up = up;
    return Adopt(tween, t);
}

TweenPtr Scale(Transform* t, float end, float duration)
{
    // The end is an absolute scale, not a factor: with 2, a scale of {1, 3, 1} ends at {2, 2, 2},
    // not {2, 6, 2}.
    return Vector(t, TransformChannel::LocalScale, Uniform(end), duration, kAxisAll, false);
}
TweenPtr Scale(Transform* t, const Vector3& end, float duration)
{
    return Vector(t, TransformChannel::LocalScale, end, duration, kAxisAll, false);
}
TweenPtr ScaleX(Transform* t, float end, float duration)
{
    return Vector(t, TransformChannel::LocalScale, {end, 0, 0}, duration, kAxisX, false);
}
TweenPtr ScaleY(Transform* t, float end, float duration)
{
    return Vector(t, TransformChannel::LocalScale, {0, end, 0}, duration, kAxisY, false);
}
TweenPtr ScaleZ(Transform* t, float end, float duration)
{
    return Vector(t, TransformChannel::LocalScale, {0, 0, end}, duration, kAxisZ, false);
}

using Kind = TransformVibrateTweener::Kind;

TweenPtr PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity, bool snapping)
{
    // fadeOut is a shake setting, so punches pass false; their swings die down regardless. A
    // vibrato of 10 over 0.5 seconds gives 5 half-waves.
    return Vibrate(t, Kind::Punch, TransformChannel::LocalPosition, punch, duration, vibrato, elasticity, false,
                   snapping);
}
TweenPtr PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity)
{
    return Vibrate(t, Kind::Punch, TransformChannel::LocalRotation, punch, duration, vibrato, elasticity, false, false);
}
TweenPtr PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity)
{
    return Vibrate(t, Kind::Punch, TransformChannel::LocalScale, punch, duration, vibrato, elasticity, false, false);
}

TweenPtr ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut,
                       bool snapping)
{
    // Uniform() returns a Vector3, which selects the overload below instead of calling this one
    // again. A strength of 2 becomes {2, 2, 2}, the same limit on each axis.
    return ShakePosition(t, duration, Uniform(strength), vibrato, randomness, fadeOut, snapping);
}
TweenPtr ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness,
                       bool fadeOut, bool snapping)
{
    return Vibrate(t, Kind::Shake, TransformChannel::LocalPosition, strength, duration, vibrato, randomness, fadeOut,
                   snapping);
}
TweenPtr ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut)
{
    return ShakeRotation(t, duration, Uniform(strength), vibrato, randomness, fadeOut);
}
TweenPtr ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness,
                       bool fadeOut)
{
    // The strength is in degrees here, one limit per Euler angle. Snapping is not offered for
    // rotation or scale, so it is fixed to false.
    return Vibrate(t, Kind::Shake, TransformChannel::LocalRotation, strength, duration, vibrato, randomness, fadeOut,
                   false);
}
TweenPtr ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness, bool fadeOut)
{
    return ShakeScale(t, duration, Uniform(strength), vibrato, randomness, fadeOut);
}
TweenPtr ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness, bool fadeOut)
{
    return Vibrate(t, Kind::Shake, TransformChannel::LocalScale, strength, duration, vibrato, randomness, fadeOut,
                   false);
}

} // namespace Engine::TransformTweens
