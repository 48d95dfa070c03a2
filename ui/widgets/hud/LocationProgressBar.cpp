/*
 * Turns the live level's room index into the look of one item in a strip. SetRoomIndex fixes which
 * room the item stands for and syncs it at once; after that the two events subscribed in Awake
 * move its state, which SetState stores and shows by switching three objects. The final mark is
 * kept apart from that state.
 */
#include "ui/widgets/hud/LocationProgressBar.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::LocationProgressBar;
BRIM_COMPONENT(LocationProgressBar, "Brimrock.Ui", .Base<Pellik::UiView>())

namespace Brimrock::Ui {

namespace {

// Missing data gives 0, which no index from 0 up can match as the last room.
int RoomsOfCurrentLocation()
{
    auto locations = Data::DataHub::Instance().Locations();
    if (!locations || locations->Locations().empty()) return 0;
    auto location = locations->CurrentLocation();
    return location ? location->LevelsCount() : 0;
}

bool Shown(const Engine::Handle<Engine::GameObject>& object)
{
    const Engine::GameObject* go = object.Get();
    return go && go->ActiveSelf();
}

void SetShown(const Engine::Handle<Engine::GameObject>& object, bool shown)
{
    if (Engine::GameObject* go = object.Get()) go->SetActive(shown);
}

} // namespace

void LocationProgressBar::Awake()
{
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    auto& level = events->LevelEvents();
    Engine::AddTo(level.RoomChanged()->Subscribe([this](Level::LevelController* l) { OnRoomChanged(l); }),
                  GetGameObject());
    Engine::AddTo(level.RoomFinished()->Subscribe([this](Level::LevelController* l) { OnRoomFinished(l); }),
                  GetGameObject());
}

void LocationProgressBar::SetRoomIndex(int index)
{
    roomIndex = index;
    SetShown(final, index + 1 == RoomsOfCurrentLocation());
    auto levels = Services::ServicesHub::Instance().LevelService();
    OnRoomChanged(levels ? levels->ActiveLevelController() : nullptr);
}

void LocationProgressBar::OnRoomChanged(Level::LevelController* level)
{
    // With no live level the item keeps its current state and look.
    if (!level) return;
    const int current = level->CurrentRoomIndex();
    // With room 2 current, items 0 and 1 are completed, 2 is active and 3 is locked.
    SetState(current < roomIndex ? Locked : current == roomIndex ? Active : Completed);
    // Must follow SetState, which decides whether the active object is on; the mark then stays off
    // until SetRoomIndex runs again.
    if (Shown(active) && Shown(final)) SetShown(final, false);
}

void LocationProgressBar::OnRoomFinished(Level::LevelController* level)
{
    if (level && level->CurrentRoomIndex() == roomIndex) SetState(Completed);
}

void LocationProgressBar::SetState(int value)
{
    state = value;
    SetShown(locked, value == Locked);
    SetShown(active, value == Active);
    SetShown(completed, value == Completed);
}

} // namespace Brimrock::Ui
