// The last leg of a loot item's collection: a flight from where the item is to a scene
// object, chasing it if it moves, then one TargetAchieved notice.
//
// The flight takes (distance at the start / speed) seconds of scaled time, eased in
// quadratically; at each step the item stands on the straight blend between its start
// and the target's current position. A new flight replaces a running one; disabling or
// destroying the component ends the flight without a notice. A missing target starts
// nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace Brimrock::Level {

class FlyToTarget final : public Engine::MonoBehaviour {
public:
    // speed: world units per second.
    void Initialize(Engine::GameObject* target, float speed);

    bool IsFlying() const { return flyTween_ && flyTween_->IsActive(); }
    // Raised once at the end of each flight.
    Engine::Signal<>& TargetAchieved() { return targetAchieved_; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    void KillFlight();

    Engine::Signal<> targetAchieved_;
    Engine::TweenPtr flyTween_;
    Engine::Handle<Engine::GameObject> target_;
    Engine::Vector3 start_;
    Engine::Vector3 lastTargetPosition_;
    float progress_ = 0.0f;
};

} // namespace Brimrock::Level
