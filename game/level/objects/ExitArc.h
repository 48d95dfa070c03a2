// The exit gate of a room: shut while the room has enemies, open once it is cleared.
//
// Shut at creation. On a room change it takes, one frame later (a scheduler call on
// scaled time), the room's cleared state, which is shut for a new room; the room-finished
// event opens it. Opened, its box collider is a trigger: the first player-layer collider
// that enters disables it (the arc fires once) and raises the arc-entered event. Shut,
// the collider is solid and the gate colliders stand.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class ILevelService;

class ExitArc final : public Engine::MonoBehaviour {
public:
    static constexpr const char* OpenTrigger = "openDoors";

    Engine::Handle<Engine::GameObject> glowVFX;          // shown while open
    Engine::Handle<Engine::GameObject> gateColliderRoot; // the solid gate, shown while shut
    Engine::Handle<Engine::Animator> gateAnimator;       // may be missing
    BRIM_FIELDS(glowVFX, gateColliderRoot, gateAnimator)

    // The box collider of the arc's own object, looked up on first use.
    Engine::BoxCollider* ExitTrigger();
    void SetGatesState(bool opened);
    void RoomFinished() { SetGatesState(true); }
    void SetColliderState(bool enabled);
    bool IsOpened() const { return opened_; }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    std::shared_ptr<ILevelService> levelService_;
    std::shared_ptr<Services::Events::IEventsService> events_;
    Engine::Handle<Engine::BoxCollider> exitTrigger_;
    bool opened_ = false;
};

} // namespace Brimrock::Level
