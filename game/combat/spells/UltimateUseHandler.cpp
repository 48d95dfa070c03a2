/*
 * Turns a progress update, pointer events or button clicks into calls of the caller's callbacks.
 * Each trigger tests the progress last stored, and nothing here lowers it after a use, so a
 * handler goes on firing until the caller feeds it a value below 1.
 */
#include "game/combat/spells/UltimateUseHandler.h"

#include "game/services/events/IEventsService.h"

namespace Brimrock::Combat {

using Services::Events::ListenerId;

void UltimateUseAutoInstant::UpdateProgress(float value)
{
    UltimateUseHandler::UpdateProgress(value);
    // The base has already stored the value, so the test sees the new one: with 0.9 stored, an
    // update to 1.0 fires at once, and a second 1.0 fires again.
    if (IsFull()) Use();
}

UltimateUseAutoOnStop::UltimateUseAutoOnStop(std::shared_ptr<Services::Events::IEventsService> events)
    : eventsService(std::move(events))
{
    if (!eventsService) return;
    auto& input = eventsService->InputEvents();
    input.OnPointerUp().Add(ListenerId::Of(this), [this](Engine::PointerEventData*) {
        if (IsFull()) Use();
    });
    input.OnDrag().Add(ListenerId::Of(this), [this](Engine::PointerEventData*) {
        if (IsFull() && OnDiscard) OnDiscard();
    });
    subscribed = true;
}

UltimateUseAutoOnStop::~UltimateUseAutoOnStop() { Deinitialize(); }

void UltimateUseAutoOnStop::Deinitialize()
{
    if (!subscribed || !eventsService) return;
    // Cleared before the removals, so the destructor's call after an explicit Deinitialize returns
    // early.
    subscribed = false;
    eventsService->InputEvents().OnPointerUp().Remove(ListenerId::Of(this));
    eventsService->InputEvents().OnDrag().Remove(ListenerId::Of(this));
}

UltimateUseButton::UltimateUseButton(std::shared_ptr<Services::Events::IEventsService> events)
{
    if (!events) return;
    clicks = events->CharacterUltimateEvents().UltimateUiClicked()->Subscribe([this] {
        if (IsFull()) Use();
    });
}

UltimateUseButton::~UltimateUseButton() { Deinitialize(); }

void UltimateUseButton::Deinitialize()
{
    if (clicks) clicks->Dispose();
    clicks.reset();
}

} // namespace Brimrock::Combat
