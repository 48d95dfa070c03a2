// A character's knock-back as other parts reach it: the switch that suspends it while a
// ram skill charges or a spear carries the body. The push handler (game/characters/
// physics/CharacterPushHandler.h) implements it; only pushable characters have one.
#pragma once

namespace Brimrock::Character {

class ICharacterPushHandler {
public:
    virtual ~ICharacterPushHandler() = default;
    // While true, hits are ignored and the pushes do not run.
    virtual bool FreezePushes() const = 0;
    virtual void SetFreezePushes(bool value) = 0;
};

} // namespace Brimrock::Character
