// The sprite shadow of a flying projectile: it lies flat on the ground plane under the
// projectile whatever the projectile does, tinted with the location theme's shadow colour.
// The flying-projectile behaviour shows it (Reset) when it sets a projectile up and hides
// it (Disable) when it clears one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/render/SpriteRenderer.h"

namespace Brimrock::Helpers {

class FakeShadow final : public Engine::MonoBehaviour {
public:
    // World height of the shadow.
    static constexpr float ShadowPlane = 0.015f;

    FakeShadow();

    // Hide and show the sprite; nothing before the component started.
    void Disable();
    void Reset();

    Engine::SpriteRenderer* GetSpriteRenderer() const { return spriteRenderer.Get(); }

    void Start() override;
    void Update() override;

private:
    Engine::Quaternion defaultRotation;
    Engine::Handle<Engine::SpriteRenderer> spriteRenderer;
};

} // namespace Brimrock::Helpers
