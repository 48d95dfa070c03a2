/*
 * Adds swipe detection and event-driven visibility to the base joystick. The press stores its time
 * and position, and the release compares them with its own before handing over to the base class,
 * which resets the stick. Level events switch the whole game object on and off, and with it the
 * base class's input handlers.
 */
#include "game/services/input/VariableJoystick.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"
#include "engine/rx/AddTo.h"
#include "engine/ui/EventData.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Services::VariableJoystick;
BRIM_COMPONENT(VariableJoystick, "Brimrock.Services", .Base<Brimrock::Services::Joystick>())

namespace Brimrock::Services {

void VariableJoystick::Awake()
{
    Joystick::Awake();
    GetGameObject()->SetActive(false);

    // Subscribed here and not in OnEnable, because the card-picked event has to arrive while the
    // object is inactive.
    auto& levelEvents = eventsService->LevelEvents();
    Engine::AddTo(levelEvents.OnShowCardsPopup()->Subscribe([this](Ui::CardPopupType) {
        GetGameObject()->SetActive(false);
    }),
                  this);
    Engine::AddTo(levelEvents.OnCardPicked()->Subscribe([this](std::uint32_t) { GetGameObject()->SetActive(true); }),
                  this);
    Engine::AddTo(ServicesHub::Instance().UaService()->Gameplay().OnToggleJoystick()->Subscribe([this](bool isOn) {
        GetGameObject()->GetOrAddComponent<Engine::CanvasGroup>()->SetAlpha(isOn ? 1.0f : 0.0f);
    }),
                  this);
}

void VariableJoystick::OnPointerDown(Engine::PointerEventData* eventData)
{
    if (!eventData || eventData->button != Engine::PointerEventData::InputButton::Left) return;
    pointDownTime = Engine::Time::UnscaledTime();
    pointDownPosition = eventData->position;
    Joystick::OnPointerDown(eventData);
}

void VariableJoystick::OnPointerUp(Engine::PointerEventData* eventData)
{
    auto& inputEvents = eventsService->InputEvents();
    // Both limits are strict. With the defaults, a release after 0.3 seconds that went from (100,
    // 100) to (100, 400) covers 300 units and publishes (0, 1).
    if (eventData && Engine::Time::UnscaledTime() - pointDownTime < swipeMaxTime &&
        Engine::Vector2::Distance(eventData->position, pointDownPosition) > minSwipeDistance)
        inputEvents.SwipeJoystick((eventData->position - pointDownPosition).Normalized());
    inputEvents.DragEndJoystick();
    Joystick::OnPointerUp(eventData);
}

} // namespace Brimrock::Services
