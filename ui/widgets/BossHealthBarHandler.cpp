/*
 * Hides the boss bar when the component is enabled and again at each spawn announcement heard
 * while a level is active; the subscription lasts from OnEnable to OnDisable, keyed by this
 * object.
 */
#include "ui/widgets/BossHealthBarHandler.h"

#include "engine/content/Serialization.h"
#include "game/level/ILevelService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Ui {

void BossHealthBarHandler::OnEnable()
{
    HideBar();
    eventsService = Services::ServicesHub::Instance().EventsService();
    if (!eventsService) return;
    eventsService->CharacterEvents().OnEnemiesSpawned().Add(Services::Events::ListenerId::Of(this),
                                                            [this](Engine::Object*) { OnEnemiesSpawned(); });
}

void BossHealthBarHandler::OnDisable()
{
    // The id must be built from the same object as in OnEnable, or the lambda that captured it
    // would stay registered.
    if (eventsService) eventsService->CharacterEvents().OnEnemiesSpawned().Remove(Services::Events::ListenerId::Of(this));
    eventsService.reset();
}

void BossHealthBarHandler::OnEnemiesSpawned()
{
    auto levels = Services::ServicesHub::Instance().LevelService();
    // Without an active level controller the switch keeps its value.
    if (!levels || !levels->ActiveLevelController()) return;
    isBarEnabled = false;
    HideBar();
}

void BossHealthBarHandler::HideBar()
{
    if (Engine::GameObject* bar = uiBarRoot.Get()) bar->SetActive(false);
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::BossHealthBarHandler, "Brimrock.Ui")
