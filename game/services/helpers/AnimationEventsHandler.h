// The relay of a character model's animation events: the clips call OnHitEvent and
// OnVfxEvent by name at their event frames, and the handler passes them on to whoever
// set the callbacks (the animations and effects controllers). Placed at run time on the
// model's animator object.
#pragma once

#include "engine/core/Component.h"

#include <any>
#include <functional>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Brimrock::Helpers {

class AnimationEventsHandler final : public Engine::MonoBehaviour {
public:
    // Either may be empty.
    std::function<void()> OnHit;
    std::function<void(Engine::GameObject*)> OnVfx;

    void OnVfxEvent(Engine::GameObject* vfxObject);
    void OnHitEvent();

    // Animation events arrive as named messages.
    bool OnMessage(std::string_view method, const std::any& argument) override;
};

} // namespace Brimrock::Helpers
