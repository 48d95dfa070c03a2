// A sprite that an enemy shows while it lives (its ground marker): shown when the
// component starts, hidden for good once the enemy's animator reports it dead.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/render/SpriteRenderer.h"

namespace Brimrock::Helpers {

class SpriteActivator final : public Engine::MonoBehaviour {
public:
    // The animator's bool parameter that tells a dead enemy.
    static constexpr const char* IsDeadParameter = "isDead";

    // Editor-set.
    Engine::Handle<Engine::SpriteRenderer> sprite;
    Engine::Handle<Engine::Animator> enemyAnimator;
    BRIM_FIELDS(sprite, enemyAnimator)

    void Start() override;
    void Update() override;
};

} // namespace Brimrock::Helpers
