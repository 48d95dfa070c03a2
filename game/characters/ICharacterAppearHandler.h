// A character's entrance: the spawner starts it and learns when it is over. The handlers
// themselves (falling down onto the ground, a short hidden delay) arrive with the
// characters subsystem.
#pragma once

#include <functional>

namespace Engine {
class Object;
}

namespace Brimrock::Character {

class ICharacterAppearHandler {
public:
    using Completed = std::function<void(Engine::Object* character)>;

    virtual ~ICharacterAppearHandler() = default;

    // Plays the entrance once and then calls `onComplete` (may be empty) with the
    // character; a second call does nothing and never calls back.
    virtual void TryPerformAction(Completed onComplete) = 0;
};

} // namespace Brimrock::Character
