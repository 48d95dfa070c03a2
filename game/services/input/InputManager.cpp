#include "game/services/input/InputManager.h"

#include "engine/content/Serialization.h"
#include "engine/input/Input.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Services::InputManager;
BRIM_COMPONENT(InputManager, "Brimrock.Services")

namespace Brimrock::Services {

void InputManager::Awake() { eventsService = ServicesHub::Instance().EventsService(); }

void InputManager::Update()
{
    // The primary mouse button also reports the first touch.
    if (isPointerDown && !Engine::Input::GetMouseButton(0)) SynthesiseRelease();
}

void InputManager::OnPointerDown(Engine::PointerEventData& eventData)
{
    isPointerDown = true;
    eventsService->InputEvents().PointerDown(&eventData);
}

void InputManager::OnPointerUp(Engine::PointerEventData& eventData)
{
    if (!isPointerDown) return;
    isPointerDown = false;
    eventsService->InputEvents().PointerUp(&eventData);
}

void InputManager::OnBeginDrag(Engine::PointerEventData& eventData)
{
    if (isPointerDown) eventsService->InputEvents().DragBegin(&eventData);
}

void InputManager::OnDrag(Engine::PointerEventData& eventData)
{
    if (isPointerDown) eventsService->InputEvents().Drag(&eventData);
}

void InputManager::OnEndDrag(Engine::PointerEventData& eventData)
{
    if (isPointerDown) eventsService->InputEvents().DragEnd(&eventData);
}

void InputManager::ChangeInputState(bool canSend)
{
    Engine::Image* touchArea = inputReceivingObject.Get();
    if (!touchArea) return;
    touchArea->SetEnabled(canSend);
    if (!canSend && isPointerDown) SynthesiseRelease();
}

void InputManager::SynthesiseRelease()
{
    // Fresh data, as the engine would build for its current event system: the press is
    // still active, so the drag end goes out before the release clears it.
    Engine::PointerEventData endData(Engine::EventSystem::current);
    OnEndDrag(endData);
    Engine::PointerEventData upData(Engine::EventSystem::current);
    OnPointerUp(upData);
}

} // namespace Brimrock::Services
