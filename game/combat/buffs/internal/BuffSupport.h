// What the buff kinds share: the effects service, the holder's root, calls into movers
// that may not support them, and the sender of a hit as the object hits name.
#pragma once

#include "engine/core/Handle.h"

#include <functional>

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

} // namespace Brimrock::Combat::BuffSupport
