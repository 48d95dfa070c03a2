// Room furniture that marks where the squad enters and leaves: the level-enter marker,
// the level exit, the gate sign of the older flat rooms and the trigger that starts the
// squad's automatic walk to the end of a cleared level. They talk to the level only
// through the level events and the live level controller.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/render/TextMesh.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Engine {
class Collider;
}

namespace Brimrock::Level {

class LevelController;

// Where the squad enters the room (LevelController::LevelEnterPoint).
class LevelEnter final : public Engine::MonoBehaviour {
};

// An exit that is shut on every room change, open from the room-finished event, and
// fires once when a player-layer collider enters it.
class LevelExit final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::GameObject> glowVFX;
    BRIM_FIELDS(glowVFX)

    void SetExitState(bool opened);

    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    std::shared_ptr<Services::Events::IEventsService> events_;
    Engine::Handle<Engine::Collider> trigger_;
};

// The room number or the boss icon over a gate.
class GateSign final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::TextMesh> text;
    Engine::Handle<Engine::GameObject> bossIcon;
    BRIM_FIELDS(text, bossIcon)

    // Shows the number in decimal and hides the boss icon.
    void SetNumber(int number);
    // Hides the text and shows the boss icon.
    void EnableBossIcon();
};

// Armed on every room change; the first player-layer collider that enters it while the
// room is cleared sends the squad walking to `finalPoint` (the auto-finish event).
class AutoArcEnter final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> finalPoint;
    BRIM_FIELDS(finalPoint)

    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    std::shared_ptr<Services::Events::IEventsService> events_;
    Engine::Handle<Engine::Collider> col_;
    Engine::Handle<LevelController> levelController_;
};

} // namespace Brimrock::Level
