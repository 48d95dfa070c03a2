// The grenade: flies its arc with a marker on the ground where it will land (growing from
// nothing to full size as it flies) and optionally a line to that point; its casts meet
// only obstacles and the room's map objects. One that may explode stops where it lands,
// burns its fuse, then hits every character of the target side in a sphere of half its
// hit distance and pushes the thrower's own side away without damage. Without exploding
// it ends its flight at the first obstacle as a wall hit does. A grenade whose arc ends in
// open ground vanishes at the end of its range without exploding.
//
// Main thread only; the fuse counts physics steps.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/LineRenderer.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/helpers/DynamicVfxScaler.h"

namespace Brimrock::Combat {

class BulletGrenadeBehaviour final : public BulletFlyBehaviour {
public:
    void Initialize(Character::ICharacterManager* characterManager, Character::ICharacterManager* enemyCharacterManager,
                    int currentLayer, const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                    float bulletRange, const Engine::AnimationCurve& speedCurve, bool canRicochet, bool canGoThrough,
                    const CharacterList* ignoreCharacterCollisions) override;
    void SetStats(const Engine::Vector3& direction, const Engine::AnimationCurve& curve, bool aimAtRange,
                  bool aimAtPlayer, int damage, bool isCritical,
                  const std::vector<Skills::BulletPierceTargetType>& pierceableTypes,
                  std::optional<Engine::Vector3> targetPosition) override;
    void FixedUpdate() override;

    bool TimerActive() const { return timerActive; }
    float CurrentTimer() const { return currentTimer; }
    Helpers::DynamicVfxScaler* DamageZoneScaler() const { return damageZoneScaler.Get(); }

protected:
    void OnAfterMove() override { RotateView(); }
    void OnCustomCollisionEnter(const Engine::RaycastHit& hit) override;
    void ShowDestroyVfx(const Engine::Vector3& hitPosition, std::function<void()> destroyAction) override;

private:
    void RotateView();
    void Explode();
    void ShowExplodeVfx();
    // The characters of `layerMask` in the blast, each collider one hit.
    void HitInBlast(int layerMask, bool withDamage);

    int enemyMask = 0;
    float currentTimer = 0.0f;
    bool timerActive = false;
    Engine::Handle<Data::VfxRegulator> indicatorVfx;
    Engine::Handle<Helpers::DynamicVfxScaler> damageZoneScaler;
    Engine::Handle<Engine::LineRenderer> lineRenderer;
};

} // namespace Brimrock::Combat
