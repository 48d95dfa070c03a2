// The ground arrow that announces a charge, on the charge-arrow effect's object. The ram
// movement skill drives it: Initialize with the charging enemy, SetMaxDistance with the
// charge length, SetProgress through the wind-up (the inactive arrow grows), then
// SetCurrentDistance through the charge (the active arrow shortens with the remaining
// distance) and 0 on arrival or death (both hidden). Every frame it stands on its enemy and
// turns with it, for as long as the enemy exists.
//
// An arrow's length is the height of its sprite renderer's draw size; the width is never
// changed. Before any SetMaxDistance a current distance is drawn at 10 times its value.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

#include <cstdint>

namespace Engine {
class Transform;
}

namespace Brimrock::Combat {

class BullArrowIndicatorController final : public Engine::MonoBehaviour {
public:
    // Set with the template.
    Engine::Handle<Engine::SpriteRenderer> activeArrow;   // shown during the charge
    Engine::Handle<Engine::SpriteRenderer> inactiveArrow; // grows during the wind-up
    float arrowLength = 10.0f;                            // full drawn length of an arrow
    float maxDistance = 1.0f;                             // the charge length that arrowLength stands for
    BRIM_FIELDS(activeArrow, inactiveArrow, arrowLength, maxDistance)

    void Initialize(Engine::Transform* target);
    void SetMaxDistance(float value);
    void SetProgress(float progress);
    void SetCurrentDistance(float currentDistance);

    Engine::Transform* Target() const { return target_.Get(); }
    // Changes with every Initialize: a charge that took the arrow tells by it whether the
    // arrow is still its own, since the pool hands the same object to the next charge.
    std::uint64_t Lease() const { return lease_; }

    void OnEnable() override;
    void Update() override;

private:
    Engine::Handle<Engine::Transform> target_;
    std::uint64_t lease_ = 0;
};

} // namespace Brimrock::Combat
