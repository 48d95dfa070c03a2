// Switches a character model between its alive set-up (animator and in-game colliders on)
// and ragdoll mode (animator off, the limb colliders on). The model starts alive; the
// knock-back handler's death push switches it to ragdoll, which is never left again.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace Brimrock::Helpers {

class RagdollSwitcher final : public Engine::MonoBehaviour {
public:
    // Editor-set: the colliders used while the character is alive.
    std::vector<Engine::Handle<Engine::Collider>> inGameColliders;
    BRIM_FIELDS(inGameColliders)

    // The animator is enabled exactly when not in ragdoll mode, the in-game colliders
    // likewise, the ragdoll colliders exactly in ragdoll mode.
    void SetMode(bool IsRagdoll);
    void EnableRagdoll() { SetMode(true); }

    Engine::Animator* GetAnimator() const { return animator.Get(); }
    const std::vector<Engine::Handle<Engine::Collider>>& RagdollColliders() const { return ragdollColliders; }

    // Finds the animator and the ragdoll colliders, then enters the alive mode.
    void Awake() override;

private:
    Engine::Handle<Engine::Animator> animator;
    std::vector<Engine::Handle<Engine::Collider>> ragdollColliders;
};

} // namespace Brimrock::Helpers
