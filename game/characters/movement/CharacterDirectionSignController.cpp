/*
 * Turns pointer and joystick events into the visibility and position of a steering sign. Awake
 * fetches the events service, then OnEnable and OnDisable add and remove the callbacks under one
 * listener id, with listening_ keeping the two paired.
 */
#include "game/characters/movement/CharacterDirectionSignController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

void CharacterDirectionSignController::Awake()
{
    eventsService_ = Services::ServicesHub::Instance().EventsService();
    Show(false);
}

void CharacterDirectionSignController::Show(bool shown)
{
    if (Engine::Transform* sign = directionSign.Get()) sign->GetGameObject()->SetActive(shown);
}

void CharacterDirectionSignController::OnEnable()
{
    // A repeated enable must not subscribe twice. Without a service listening_ stays false, so
    // OnDisable returns before using it.
    if (listening_ || !eventsService_) return;
    listening_ = true;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& input = eventsService_->InputEvents();
    input.OnPointerDown().Add(id, [this](Engine::PointerEventData*) { Show(true); });
    input.OnPointerUp().Add(id, [this](Engine::PointerEventData*) { Show(false); });
    input.OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) {
        // Only the length counts, not the direction: (0.3, 0.4) has length 0.5 and puts the sign
        // at z = 1.
        if (Engine::Transform* sign = directionSign.Get()) sign->SetLocalPosition({0.0f, 0.0f, 2.0f * d.Magnitude()});
    });
}

void CharacterDirectionSignController::OnDisable()
{
    if (!listening_) return;
    listening_ = false;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& input = eventsService_->InputEvents();
    // The callbacks capture a raw this, so none may outlive the component.
    input.OnPointerDown().Remove(id);
    input.OnPointerUp().Remove(id);
    input.OnChangeDirectionJoystick().Remove(id);
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::CharacterDirectionSignController, "Brimrock.Character")
