// Keeps the input manager on its object in step with the level: every room change ends
// an active press (input stays on), and the level's automatic finish switches input off
// until the next room change. Without an input manager on its object it does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Brimrock::Services {

class InputManager;

class GameInputStateHandler : public Engine::MonoBehaviour {
public:
    void Awake() override;

private:
    Engine::Handle<InputManager> inputManager;
};

} // namespace Brimrock::Services
