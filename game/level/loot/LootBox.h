// A loot box: a special object that the special waves place in a room. The squad captures
// it by staying near it until the pick-up bar fills; left alone it drains and finally
// expires. Every box that ends, captured or expired, counts once towards the level's
// stars (ProgressionController), and its scene object goes at the end of that frame.
//
// Per frame, in scaled time (defaults in brackets):
//  - the squad is near while its average position is closer than pickUpRadius (10);
//  - when the squad has just left, a drop delay of dropDelayTime (2 s) starts; while it
//    runs the progress holds, even with the squad back;
//  - otherwise the progress grows by the frame time while the squad is near (also during
//    the initial delay) and, with nobody near, drains at pickUpTime / dropTime, so a full
//    bar empties in dropTime (7 s); a bar full after pickUpTime (5 s) captures the box;
//  - the box ages only while nobody is near, the initial delay (initDelayTime, 2 s) is
//    over and no drop delay runs: lifeTime (10 s) of that expires it.
// After the frame's work the bars turn to face the game camera (lookAtCamera).
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/level/spawn/SpawnableObject.h"

#include <memory>

namespace Brimrock::Character {
class IHeroesGroupService;
}

namespace Brimrock::Level {

class IIndicatorService;
class ILevelService;

class LootBox final : public SpawnableObject {
public:
    Engine::Handle<Engine::Canvas> canvas;         // the world-space canvas of the bars
    Engine::Handle<Engine::Image> pickedUpBar;     // pick-up progress, fill 0..1
    Engine::Handle<Engine::Image> pickedUpBarBack; // shown while there is progress
    Engine::Handle<Engine::Image> healthBar;       // remaining life, fill 0..1
    float initDelayTime = 2.0f;  // seconds after appearing during which the box does not age
    float lifeTime = 10.0f;      // seconds the box lives while nobody is near
    float pickUpTime = 5.0f;     // seconds the squad must stay near to capture it
    float dropDelayTime = 2.0f;  // seconds after the squad left before the progress drains
    float dropTime = 7.0f;       // seconds a full bar takes to drain
    float pickUpRadius = 10.0f;  // world units from the squad's centre
    bool lookAtCamera = true;
    BRIM_FIELDS(canvas, pickedUpBar, pickedUpBarBack, healthBar, initDelayTime, lifeTime, pickUpTime, dropDelayTime,
                dropTime, pickUpRadius, lookAtCamera)

    Engine::Vector3 Position() const override;
    bool IsInitialized() const { return currentInitTime_ <= 0.0f; }
    bool IsDropDelay() const { return currentDropDelayTime_ > 0.0f; }
    bool HasEnded() const { return ended_; }

    // --- run-time state ---
    float CurrentLifeTime() const { return currentLifeTime_; }
    float CurrentPickUpTime() const { return currentPickUpTime_; }
    float CurrentInitTime() const { return currentInitTime_; }
    float CurrentDropDelayTime() const { return currentDropDelayTime_; }

    // Ends the box (once): off the indicators, counted towards the live level's stars
    // (also as picked up when `success`), the removal callback, then the object goes.
    void DistableObject(bool success);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    float currentLifeTime_ = 0.0f;
    float currentPickUpTime_ = 0.0f;
    float currentInitTime_ = 0.0f;
    float currentDropDelayTime_ = 0.0f;
    float dropSpeed_ = 0.0f;
    float powPickUpRadius_ = 0.0f;
    bool wasInRadius_ = false;
    bool started_ = false;
    bool ended_ = false;
    Engine::Handle<Engine::Transform> lookingAtTransform_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup_;
    std::shared_ptr<IIndicatorService> indicators_;
    std::shared_ptr<ILevelService> levelService_;
};

} // namespace Brimrock::Level
