/*
 * Turns named messages into callback calls. OnMessage matches the name, unpacks the argument where
 * one is needed and calls the method that fires the callback, if one is set; other names go on to
 * the base class.
 */
#include "game/services/helpers/AnimationEventsHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

namespace Brimrock::Helpers {

void AnimationEventsHandler::OnVfxEvent(Engine::GameObject* vfxObject)
{
    if (OnVfx) OnVfx(vfxObject);
}

void AnimationEventsHandler::OnHitEvent()
{
    if (OnHit) OnHit();
}

bool AnimationEventsHandler::OnMessage(std::string_view method, const std::any& argument)
{
    if (method == "OnHitEvent") {
        OnHitEvent();
        return true;
    }
    if (method == "OnVfxEvent") {
        // The event's object argument; anything else reaches the callback as none.
        Engine::GameObject* const* object = std::any_cast<Engine::GameObject*>(&argument);
        // The pointer form of any_cast yields null on a type mismatch instead of throwing, hence
        // the test.
        OnVfxEvent(object ? *object : nullptr);
        return true;
    }
    return Engine::MonoBehaviour::OnMessage(method, argument);
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::AnimationEventsHandler, "Brimrock.Helpers")
