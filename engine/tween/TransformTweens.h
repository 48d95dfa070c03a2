// Tweens of a transform's position, rotation and scale, and its punches and shakes.
//
// Each tween targets its transform (Tweens::Kill(transform) finds it) and guards it: once the
// transform's object is destroyed the tween stops touching it and is killed (inside a
// sequence it just stops applying). Start values are read when the tween starts. The
// single-axis tweens change only their axis and keep the others as they are at each step,
// so an X tween and a Y tween can run together. Snapping rounds the values written.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Transform;

enum class RotateMode : int {
    Fast = 0,           // to the end angles the shortest way (no axis turns more than 180)
    FastBeyond360 = 1,  // from the start angles to the end angles as given (720 turns twice)
    WorldAxisAdd = 2,   // adds the angles about the world axes (for LocalRotate: the parent's)
    LocalAxisAdd = 3,   // adds the angles about the object's own axes
};

// Which axes a LookAt may turn about.
enum class AxisConstraint : int { None = 0, X = 2, Y = 4, Z = 8, W = 16 };

namespace TransformTweens {

TweenPtr Move(Transform* transform, const Vector3& endValue, float duration, bool snapping = false);
TweenPtr MoveX(Transform* transform, float endValue, float duration, bool snapping = false);
TweenPtr MoveY(Transform* transform, float endValue, float duration, bool snapping = false);
TweenPtr MoveZ(Transform* transform, float endValue, float duration, bool snapping = false);
TweenPtr LocalMove(Transform* transform, const Vector3& endValue, float duration, bool snapping = false);
TweenPtr LocalMoveX(Transform* transform, float endValue, float duration, bool snapping = false);
TweenPtr LocalMoveY(Transform* transform, float endValue, float duration, bool snapping = false);
TweenPtr LocalMoveZ(Transform* transform, float endValue, float duration, bool snapping = false);

// Moves by `byValue` in steps added to the position as it is, so several blendable moves
// (and other code moving the object) add up instead of overwriting each other.
TweenPtr BlendableMoveBy(Transform* transform, const Vector3& byValue, float duration, bool snapping = false);
TweenPtr BlendableLocalMoveBy(Transform* transform, const Vector3& byValue, float duration, bool snapping = false);
TweenPtr BlendableScaleBy(Transform* transform, const Vector3& byValue, float duration);

// World rotation to Euler angles (degrees).
TweenPtr Rotate(Transform* transform, const Vector3& endValue, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr LocalRotate(Transform* transform, const Vector3& endValue, float duration,
                     RotateMode mode = RotateMode::Fast);
// To a rotation along the shorter arc.
TweenPtr RotateQuaternion(Transform* transform, const Quaternion& endValue, float duration);
TweenPtr LocalRotateQuaternion(Transform* transform, const Quaternion& endValue, float duration);
// Turns (along the shorter arc) to face `towards`, as seen when the tween starts. Y turns only
// about the vertical axis, X only about the world X axis; other constraints are ignored.
TweenPtr LookAt(Transform* transform, const Vector3& towards, float duration,
                AxisConstraint axisConstraint = AxisConstraint::None, const Vector3& up = Vector3::up);

TweenPtr Scale(Transform* transform, float endValue, float duration);
TweenPtr Scale(Transform* transform, const Vector3& endValue, float duration);
TweenPtr ScaleX(Transform* transform, float endValue, float duration);
TweenPtr ScaleY(Transform* transform, float endValue, float duration);
TweenPtr ScaleZ(Transform* transform, float endValue, float duration);

// Punches: from the start value out towards start + punch and back, swinging vibrato x
// duration half-waves that die down to the start value at the end. elasticity (0..1) is how
// far the swings go past the start the other way (0: never, 1: as far as the punch).
// Position and scale are local; rotation adds Euler angles about the object's own axes.
TweenPtr PunchPosition(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                       float elasticity = 1.0f, bool snapping = false);
TweenPtr PunchRotation(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                       float elasticity = 1.0f);
TweenPtr PunchScale(Transform* transform, const Vector3& punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

// Shakes: vibrato x duration random offsets (from the shared Random, so a seeded run repeats)
// of up to `strength` (per axis for the vector forms), each turned at most `randomness`
// degrees (0..180) away from the opposite of the previous one; fadeOut shrinks them towards
// the end. Ends at the start value. Position and scale are local; rotation adds Euler angles
// about the object's own axes.
TweenPtr ShakePosition(Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true, bool snapping = false);
TweenPtr ShakePosition(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true, bool snapping = false);
TweenPtr ShakeRotation(Transform* transform, float duration, float strength = 90.0f, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true);
TweenPtr ShakeRotation(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                       float randomness = 90.0f, bool fadeOut = true);
TweenPtr ShakeScale(Transform* transform, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
TweenPtr ShakeScale(Transform* transform, float duration, const Vector3& strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);

} // namespace TransformTweens

} // namespace Engine
