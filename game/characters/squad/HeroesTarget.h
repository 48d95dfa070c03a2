// A joystick-driven point directionPointDistance ahead of the squad's centre, stopped by
// the "TargetPointConstraints" layer and dropped onto high obstacles and map objects below
// it. Nothing in the game makes one: the squad steers by its slots. While the finger is
// down it is recomputed every frame; `Angle` keeps the last non-zero direction's angle.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Disposable.h"

#include <memory>

namespace Brimrock::Data {
class HeroesGroupData;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::HeroesGroup {

class HeroesTarget final : public Engine::IDisposable {
public:
    static constexpr float MaxHeight = 10.0f;

    HeroesTarget();
    ~HeroesTarget() override { Dispose(); }
    HeroesTarget(const HeroesTarget&) = delete;
    HeroesTarget& operator=(const HeroesTarget&) = delete;

    // Removes the input listeners and the per-frame update.
    void Dispose() override;

    const Engine::Vector3& Position() const { return position_; }
    void SetPosition(const Engine::Vector3& value) { position_ = value; }
    float Angle() const { return angle_; }
    void SetAngle(float value) { angle_ = value; }
    float Magnitude() const { return joystickMagnitude_; }
    bool IsStopped() const { return !isPointerDown_; }

private:
    void Update();

    int layerMaskVerticalHit_ = 0;
    int layerMaskConstraints_ = 0;
    Engine::Vector3 position_;
    float angle_ = 0.0f;
    Engine::Vector3 direction_;
    std::weak_ptr<Services::Events::IEventsService> inputs_;
    std::shared_ptr<Data::HeroesGroupData> data_;
    bool isPointerDown_ = false;
    float joystickMagnitude_ = 1.0f;
    Engine::DisposablePtr everyUpdate_;
    bool disposed_ = false;
};

} // namespace Brimrock::HeroesGroup
