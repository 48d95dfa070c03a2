/*
 * Finds a character's root, transform and engine object for the buffs, and guards calls into its
 * mover. A missing character passes through the lookups as null, so callers can chain them and
 * test only the last result.
 */
#include "game/combat/buffs/internal/BuffSupport.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/level/IVfxService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat::BuffSupport {

Level::IVfxService* Vfx() { return Services::ServicesHub::Instance().VfxService().get(); }

Engine::GameObject* RootObject(Manager* manager) { return manager ? manager->Root() : nullptr; }

Engine::Transform* RootTransform(Manager* manager)
{
    Engine::GameObject* root = RootObject(manager);
    return root ? root->GetTransform() : nullptr;
}

Engine::Object* AsObject(Manager* manager) { return dynamic_cast<Engine::Object*>(manager); }

Engine::Handle<Engine::Component> HandleOf(Manager* manager)
{
    return Engine::Handle<Engine::Component>(dynamic_cast<Engine::Component*>(manager));
}

// `call` runs only once the manager and its mover have been found, so it may use both unchecked.
// Only NotImplementedException becomes a false result; other exceptions reach the caller.
bool OnMover(Manager* manager, const char* what, const std::function<void()>& call)
{
    if (!manager || !manager->MovementController()) return false;
    try {
        call();
        return true;
    } catch (const Engine::NotImplementedException& error) {
        Corvel::CustomDebug::LogError(std::string("[") + what + "] the character's mover does not support it: " +
                                      error.what());
        return false;
    }
}

} // namespace Brimrock::Combat::BuffSupport
