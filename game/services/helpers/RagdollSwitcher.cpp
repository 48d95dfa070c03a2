/*
 * Sorts a model's colliders into two groups that are switched as opposites, the animator going
 * with the in-game group. Awake fills the ragdoll group, then applies the alive mode through
 * SetMode.
 */
#include "game/services/helpers/RagdollSwitcher.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace Brimrock::Helpers {

void RagdollSwitcher::Awake()
{
    animator = GetComponentInChildren<Engine::Animator>();
    ragdollColliders.clear();
    // The object's own colliders and those of its active children.
    for (Engine::Collider* collider : GetComponentsInChildren<Engine::Collider>(false)) {
        // A collider in both groups would be switched twice by SetMode and end with the ragdoll
        // group's value, so listed ones are left out.
        const bool inGame = std::any_of(inGameColliders.begin(), inGameColliders.end(),
                                        [collider](const auto& h) { return h.Get() == collider; });
        if (!inGame) ragdollColliders.emplace_back(collider);
    }
    SetMode(false);
}

void RagdollSwitcher::SetMode(bool IsRagdoll)
{
    if (Engine::Animator* a = animator.Get()) a->SetEnabled(!IsRagdoll);
    for (const auto& h : inGameColliders)
        if (Engine::Collider* c = h.Get()) c->SetEnabled(!IsRagdoll);
    for (const auto& h : ragdollColliders)
        if (Engine::Collider* c = h.Get()) c->SetEnabled(IsRagdoll);
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::RagdollSwitcher, "Brimrock.Helpers")
