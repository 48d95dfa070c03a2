/*
 * Measures the gap between pointer presses from the event bus and publishes a double click when
 * two fall close enough. The bus is fetched in Awake and listened to only while the component is
 * enabled.
 */
#include "ui/widgets/DoubleClick.h"

#include "engine/content/Serialization.h"
#include "engine/core/Clock.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::DoubleClick;
BRIM_COMPONENT(DoubleClick, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

double Now() { return Engine::Clock::Current()->MonotonicSeconds(); }

} // namespace

void DoubleClick::Awake() { eventsService = Services::ServicesHub::Instance().EventsService(); }

void DoubleClick::OnEnable()
{
    if (!eventsService || listening) return;
    listening = true;
    eventsService->InputEvents().OnPointerDown().Add(Services::Events::ListenerId::Of(this),
                                                      [this](Engine::PointerEventData*) { OnPointerDown(); });
}

void DoubleClick::OnDisable()
{
    if (!eventsService || !listening) return;
    listening = false;
    eventsService->InputEvents().OnPointerDown().Remove(Services::Events::ListenerId::Of(this));
}

bool DoubleClick::IsWaiting() const { return timerStartedAt && Now() - *timerStartedAt < IntervalSeconds; }

void DoubleClick::Update()
{
    if (timerStartedAt && !IsWaiting()) StopTimer();
}

void DoubleClick::OnPointerDown()
{
    if (!IsWaiting()) {
        timerStartedAt = Now();
        return;
    }
    // Presses at 10.00 s and 10.15 s make one double click; closing the window first means a third
    // at 10.18 s opens a new window instead of making a second double click.
    StopTimer();
    eventsService->InputEvents().ClickDouble();
}

} // namespace Brimrock::Ui
