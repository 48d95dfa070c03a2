/*
 * Enables a sprite in Start, then polls an animator flag in Update and disables the sprite while
 * that flag is set. Nothing here enables it again afterwards.
 */
#include "game/services/helpers/SpriteActivator.h"

#include "engine/content/Serialization.h"

namespace Brimrock::Helpers {

void SpriteActivator::Start()
{
    if (Engine::SpriteRenderer* s = sprite.Get()) s->SetEnabled(true);
}

void SpriteActivator::Update()
{
    Engine::Animator* animator = enemyAnimator.Get();
    if (!animator || !animator->GetBool(IsDeadParameter)) return;
    if (Engine::SpriteRenderer* s = sprite.Get()) s->SetEnabled(false);
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::SpriteActivator, "Brimrock.Helpers")
