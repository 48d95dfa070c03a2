// The sign that shows where the squad is steered, placed with the content: shown while the
// finger is down, hidden when it lifts (and from creation), and moved along its parent's
// z axis to twice the joystick's deflection. Nothing in the game places it yet.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class CharacterDirectionSignController final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> directionSign;
    BRIM_FIELDS(directionSign)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(bool shown);

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    bool listening_ = false;
};

} // namespace Brimrock::Character
