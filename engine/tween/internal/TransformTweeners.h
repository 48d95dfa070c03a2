// The tween kinds behind TransformTweens.h. Each holds a handle to its transform and skips
// every step once the transform is gone.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace Engine::detail {

enum class TransformChannel : std::uint8_t { Position, LocalPosition, LocalScale, LocalRotation };

enum AxisMask : std::uint8_t { kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisAll = 7 };

// Position, local position or local scale towards a vector; with a mask, only those axes.
// Blendable: adds the change since the last step to the value as it is.
class TransformVectorTweener final : public Tween {
public:
    TransformVectorTweener() : Tween(TweenSettings::defaultEase) {}
    TransformVectorTweener(Transform* target, TransformChannel channel, const Vector3& endValue, float duration,
                           std::uint8_t axes, bool snapping, bool blendable);

protected:
    void Startup() override;
    bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) override;

private:
    Handle<Transform> target_;
    Vector3 endValue_;
    Vector3 start_;
    Vector3 change_;
    Vector3 lastOffset_;
    TransformChannel channel_ = TransformChannel::Position;
    std::uint8_t axes_ = kAxisAll;
    bool snapping_ = false;
    bool blendable_ = false;
};

// Rotation by Euler angles (the RotateMode rules), to a quaternion, or to face a point.
class TransformRotateTweener final : public Tween {
public:
    enum class Kind : std::uint8_t { Euler, Quaternion, LookAt };

    TransformRotateTweener() : Tween(TweenSettings::defaultEase) {}
    TransformRotateTweener(Transform* target, Kind kind, bool local, float duration);

    Vector3 endEuler;
    Quaternion endRotation;
    Vector3 lookAtPoint;
    Vector3 up = Vector3::up;
    RotateMode mode = RotateMode::Fast;
    AxisConstraint constraint = AxisConstraint::None;

protected:
    void Startup() override;
    bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) override;

private:
    Handle<Transform> target_;
    Quaternion startRotation_;
    Quaternion targetRotation_;
    Vector3 startEuler_;
    Vector3 changeEuler_;
    Kind kind_ = Kind::Euler;
    bool local_ = false;
};

// Punches and shakes of local position, rotation or scale; both end at the start value.
class TransformVibrateTweener final : public Tween {
public:
    enum class Kind : std::uint8_t { Punch, Shake };

    TransformVibrateTweener() : Tween(TweenSettings::defaultEase) {}
    TransformVibrateTweener(Transform* target, Kind kind, TransformChannel channel, const Vector3& amount,
                            float duration, int vibrato, float elasticityOrRandomness, bool fadeOut, bool snapping);

protected:
    void Startup() override;
    bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) override;

private:
    Vector3 OffsetAt(float progress) const;

    Handle<Transform> target_;
    Vector3 amount_;
    Vector3 startVector_;
    Quaternion startRotation_;
    std::vector<Vector3> waypoints_;  // shakes: the offsets to pass, the last one zero
    float elasticityOrRandomness_ = 0.0f;
    int vibrato_ = 10;
    Kind kind_ = Kind::Punch;
    TransformChannel channel_ = TransformChannel::LocalPosition;
    bool fadeOut_ = true;
    bool snapping_ = false;
};

} // namespace Engine::detail
