/*
 * Sizes and shows two sprites held by handle, so a missing sprite is simply skipped. The calls
 * made during a charge change lengths and visibility, while the per-frame step leaves those alone
 * and only copies the target's position and facing.
 */
#include "game/combat/skills/BullArrowIndicatorController.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace Brimrock::Combat {

namespace {

void Show(const Engine::Handle<Engine::SpriteRenderer>& arrow, bool shown)
{
    if (Engine::SpriteRenderer* renderer = arrow.Get()) renderer->SetEnabled(shown);
}

void SetLength(const Engine::Handle<Engine::SpriteRenderer>& arrow, float length)
{
    if (Engine::SpriteRenderer* renderer = arrow.Get()) renderer->size.y = length;
}

} // namespace

void BullArrowIndicatorController::OnEnable()
{
    // Enabling clears what an earlier use of the object left drawn; the target stays until
    // Initialize replaces it.
    Show(activeArrow, false);
    Show(inactiveArrow, false);
    SetLength(activeArrow, 0.0f);
    SetLength(inactiveArrow, 0.0f);
}

void BullArrowIndicatorController::Initialize(Engine::Transform* target)
{
    target_ = target;
    ++lease_;
    Show(activeArrow, false);
    SetLength(activeArrow, 0.0f);
    Show(inactiveArrow, true);
    SetLength(inactiveArrow, 0.0f);
}

void BullArrowIndicatorController::SetMaxDistance(float value)
{
    // Both fields take the same value, so a distance is then drawn at its own length: with 8 set,
    // a remaining 6 gives 6 / 8 * 8 = 6.
    arrowLength = value;
    maxDistance = value;
}

void BullArrowIndicatorController::SetProgress(float progress)
{
    SetLength(inactiveArrow, arrowLength * progress);
    if (progress < 1.0f) return;
    // The active arrow takes over at the length the inactive one has just reached, so the swap
    // shows no jump.
    SetLength(activeArrow, arrowLength * progress);
    Show(activeArrow, true);
    Show(inactiveArrow, false);
}

void BullArrowIndicatorController::SetCurrentDistance(float currentDistance)
{
    if (Engine::Mathf::Approximately(currentDistance, 0.0f)) {
        Show(activeArrow, false);
        Show(inactiveArrow, false);
        return;
    }
    SetLength(activeArrow, currentDistance / maxDistance * arrowLength);
}

void BullArrowIndicatorController::Update()
{
    Engine::Transform* target = target_.Get();
    if (!target) return;
    Engine::Transform* transform = GetTransform();
    transform->SetPosition(target->Position());
    transform->SetRight(target->Right());
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BullArrowIndicatorController, "Brimrock.Combat")
