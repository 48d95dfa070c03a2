/*
 * Turns two level events into calls on the input manager, which is looked up once in Awake; one
 * added to the object later is not picked up.
 */
#include "game/services/input/GameInputStateHandler.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/input/InputManager.h"

using Brimrock::Services::GameInputStateHandler;
BRIM_COMPONENT(GameInputStateHandler, "Brimrock.Services")

namespace Brimrock::Services {

void GameInputStateHandler::Awake()
{
    inputManager = GetGameObject()->GetComponent<InputManager>();
    if (!inputManager.IsAlive()) return;
    auto& levelEvents = ServicesHub::Instance().EventsService()->LevelEvents();
    Engine::AddTo(levelEvents.RoomChanged()->Subscribe([this](Level::LevelController*) {
        if (InputManager* manager = inputManager.Get()) {
            // Switching off is what releases an active press. The order matters: reversed, the
            // room change would leave input off.
            manager->ChangeInputState(false);
            manager->ChangeInputState(true);
        }
    }),
                  this);
    Engine::AddTo(levelEvents.LevelAutoFinish()->Subscribe([this](const Engine::Vector3&) {
        // Input is not switched back on here; the room-change handler above does that.
        if (InputManager* manager = inputManager.Get()) manager->ChangeInputState(false);
    }),
                  this);
}

} // namespace Brimrock::Services
