/*
 * Picks the area for an object's geometry by walking from it towards the top of the hierarchy
 * until an active modifier overrides it.
 */
#include "engine/nav/NavMeshModifier.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

namespace Engine {

BRIM_COMPONENT(NavMeshModifier, "Engine")

int NavMeshModifier::ResolveArea(const GameObject* object, int defaultArea, const GameObject* root)
{
    for (const GameObject* go = object; go;) {
        for (const NavMeshModifier* modifier : go->GetComponents<NavMeshModifier>())
            if (modifier->overrideArea && modifier->IsActiveAndEnabled()) return modifier->area;
        // Comes after the modifiers of root have been read, so they count while those above it
        // don't.
        if (go == root) break;
        Transform* parent = go->GetTransform()->Parent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return defaultArea;
}

} // namespace Engine
