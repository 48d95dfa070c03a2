/*
 * Clones the room template once per level of the current location, then drives the strip's opacity
 * from the room events. Awake does all the setup and ends by treating the current room as a
 * change, so the strip starts opaque and fades after the delay. The pending fade is one timer,
 * replaced at each change.
 */
#include "ui/widgets/hud/LocationProgress.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "framework/common/CustomDebug.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::LocationProgress;
BRIM_COMPONENT(LocationProgress, "Brimrock.Ui")

namespace Brimrock::Ui {

void LocationProgress::Awake()
{
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    int count = 0;
    if (auto locations = Data::DataHub::Instance().Locations(); locations && !locations->Locations().empty())
        if (auto location = locations->CurrentLocation()) count = location->LevelsCount();
    if (const LocationProgressBar* original = roomBarTemplate.Get()) {
        for (int i = 0; i < count; ++i) {
            LocationProgressBar* room = Engine::Instantiate(original, GetTransform());
            // Named by room number, so a dump tells the items apart.
            room->GetGameObject()->SetName("Room" + std::to_string(i + 1));
            // A clone of an inactive template starts inactive as well, so it is switched on here.
            room->GetGameObject()->SetActive(true);
            room->SetRoomIndex(i);
            rooms.emplace_back(room);
        }
    } else {
        Corvel::CustomDebug::LogError("LocationProgress: the room template 'roomBarTemplate' is missing", this);
    }
    SetAlpha(fadedAlpha);
    if (auto events = Services::ServicesHub::Instance().EventsService()) {
        auto& level = events->LevelEvents();
        Engine::AddTo(level.RoomChanged()->Subscribe([this](Level::LevelController*) { OnRoomChanged(); }),
                      GetGameObject());
        Engine::AddTo(level.RoomFinished()->Subscribe([this](Level::LevelController*) { SetAlpha(1.0f); }),
                      GetGameObject());
    }
    OnRoomChanged();
}

// The timer is not tied to the game object as the subscriptions are, so it has to be cancelled
// here or it would call into a destroyed component.
void LocationProgress::OnDestroy() { DisposeFade(); }

void LocationProgress::OnRoomChanged()
{
    SetAlpha(1.0f);
    // Without this an earlier timer would cut the new delay short: with 0.5 s and changes at 0 and
    // 0.3, the strip would fade at 0.5 instead of 0.8.
    DisposeFade();
    fadeDisposable = Engine::Observable::Timer(fadeDelay)->Subscribe([this](std::int64_t) { SetAlpha(fadedAlpha); });
}

void LocationProgress::SetAlpha(float alpha)
{
    if (Engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(alpha);
}

void LocationProgress::DisposeFade()
{
    if (fadeDisposable) fadeDisposable->Dispose();
    fadeDisposable.reset();
}

} // namespace Brimrock::Ui
