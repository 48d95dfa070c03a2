/*
 * Chooses on each call between the default pool and the engine's plain copy and destroy.
 * Instantiate records the instance id of every object the pool gave it, and Destroy looks that id
 * up to decide between restoring and destroying. The id set is shared by all callers and emptied
 * when the engine shuts down.
 */
#include "framework/pools/ObjectPoolController.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "framework/pools/ObjectPool.h"

#include <unordered_set>

namespace Corvel {

namespace {

// Instance ids of the objects taken from a pool. Ids are never reused, so an entry of an
// object destroyed meanwhile matches nothing.
std::unordered_set<int>& PooledIds()
{
    static auto* ids = [] {
        auto* made = new std::unordered_set<int>();
        // The pools go with the engine's scenes.
        Engine::Runtime::ShuttingDown().Connect([made] { made->clear(); });
        return made;
    }();
    return *ids;
}

} // namespace

bool ObjectPoolController::IsPooledTemplate(const Engine::GameObject* original)
{
    return Engine::IsAlive(original) && original->GetComponent<PoolObjectMarker>() != nullptr;
}

bool ObjectPoolController::IsPooledInstance(const Engine::GameObject* object)
{
    return Engine::IsAlive(object) && PooledIds().contains(object->GetInstanceID());
}

Engine::GameObject* ObjectPoolController::Instantiate(const Engine::GameObject* original,
                                                      const Engine::Vector3& position,
                                                      const Engine::Quaternion& rotation)
{
    if (!Engine::IsAlive(original)) return nullptr;
    if (IsPooledTemplate(original)) {
        Engine::GameObject* taken =
            PoolManager::Instance().DefaultPool().TakeSceneObject(const_cast<Engine::GameObject*>(original));
        // When the pool gives nothing, control falls through to a plain copy. Its id is not
        // recorded, so Destroy later destroys it.
        if (Engine::IsAlive(taken)) {
            PooledIds().insert(taken->GetInstanceID());
            // The pool is told no placement, so it is set here for reused and new objects alike.
            taken->GetTransform()->SetPositionAndRotation(position, rotation);
            return taken;
        }
    }
    return Engine::Instantiate(original, position, rotation);
}

void ObjectPoolController::Destroy(Engine::GameObject* object)
{
    if (!Engine::IsAlive(object) || object->IsDestroyRequested()) return;
    // The id stays recorded while the object rests, and the next take inserts it again without
    // effect. If the pool does not know the object, Restore gives false and the object is
    // destroyed.
    if (PooledIds().contains(object->GetInstanceID()) && PoolManager::Instance().DefaultPool().Restore(object)) return;
    Engine::Destroy(object);
}

} // namespace Corvel

BRIM_COMPONENT(Corvel::PoolObjectMarker, "Modules.Corvel.Pool")
