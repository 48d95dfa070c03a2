// What the buff kinds share: the effects service, the holder's root, calls into movers
// that may not support them, and the sender of a hit as the object hits name.
#pragma once

#include "engine/core/Handle.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Engine {
class Component;
class GameObject;
class Object;
class Transform;
} // namespace Engine
namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Level {
class IVfxService;
}

namespace Brimrock::Combat::BuffSupport {

using Manager = Character::ICharacterManager;

// The game's effects service; none outside a game.
Level::IVfxService* Vfx();
// The character's root object and its transform; none for a missing character.
Engine::GameObject* RootObject(Manager* manager);
Engine::Transform* RootTransform(Manager* manager);
// The character as the object hits and handles name it.
Engine::Object* AsObject(Manager* manager);
Engine::Handle<Engine::Component> HandleOf(Manager* manager);
// Runs a call on the character's mover; a mover that does not support it is reported
// (`what` names the buff) and nothing changes. False when nothing was changed.
bool OnMover(Manager* manager, const char* what, const std::function<void()>& call);

// The record a kind keeps for `manager` in its per-holder list; none when it keeps none.
template <class Holder>
Holder* FindHolder(std::vector<Holder>& holders, const Manager* manager)
{
    auto found = std::find_if(holders.begin(), holders.end(), [manager](const Holder& h) { return h.manager == manager; });
    return found == holders.end() ? nullptr : &*found;
}

} // namespace Brimrock::Combat::BuffSupport
