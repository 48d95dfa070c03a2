// A character's entrance: the spawner starts it and learns when it is over. Two kinds
// implement it (game/characters/presentation/AppearHandlers.h): falling down onto the
// navigation mesh, which every character gets, and a short hidden delay.
#pragma once

#include <functional>
#include <memory>

namespace Engine {
class Object;
}
namespace Brimrock::Data {
class CharacterVfxsInfo;
}

namespace Brimrock::Character {

class ICharacterManager;

class ICharacterAppearHandler {
public:
    using Completed = std::function<void(Engine::Object* character)>;

    virtual ~ICharacterAppearHandler() = default;

    // Stores the character and its effect list.
    virtual void Initialize(ICharacterManager* /*manager*/, std::shared_ptr<Data::CharacterVfxsInfo> /*vfxInfo*/) {}
    // Plays the entrance once and then calls `onComplete` (may be empty) with the
    // character; a second call does nothing and never calls back.
    virtual void TryPerformAction(Completed onComplete) = 0;
};

} // namespace Brimrock::Character
