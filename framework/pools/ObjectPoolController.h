// Instantiating through the pools where a template asks for it: a template whose object
// carries a PoolObjectMarker is served by the default pool of the PoolManager (one group
// per template), any other template is copied plainly; Destroy gives a pooled instance
// back to its pool and destroys anything else. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <algorithm>

namespace Corvel {

// Put on a template's object to have its instances pooled. No fields, no behaviour.
class PoolObjectMarker final : public Engine::Component {};

class ObjectPoolController {
public:
    // An instance of the template at the position and rotation: from the template's pool
    // when the template carries the marker (a plain copy when the pool gives none),
    // otherwise a plain copy. nullptr for a missing template.
    static Engine::GameObject* Instantiate(const Engine::GameObject* original, const Engine::Vector3& position,
                                           const Engine::Quaternion& rotation);
    // The instance's component that matches the template's component.
    template <class T>
    static T* Instantiate(const T* original, const Engine::Vector3& position, const Engine::Quaternion& rotation)
    {
        if (!Engine::IsAlive(original)) return nullptr;
        const Engine::GameObject* go = original->GetGameObject();
        const auto& comps = go->Components();
        const auto index = static_cast<std::size_t>(
            std::find_if(comps.begin(), comps.end(), [&](const auto& c) { return c.get() == original; }) -
            comps.begin());
        Engine::GameObject* copy = Instantiate(go, position, rotation);
        if (!copy || index >= copy->Components().size()) return nullptr;
        return Engine::ComponentCast<T>(copy->Components()[index].get());
    }

    // A pooled instance goes back to its pool; any other object is destroyed (at the end
    // of the frame). Objects already being destroyed are left alone.
    static void Destroy(Engine::GameObject* object);

    static bool IsPooledTemplate(const Engine::GameObject* original);
    // Whether the object came from a pool through this controller.
    static bool IsPooledInstance(const Engine::GameObject* object);
};

} // namespace Corvel
