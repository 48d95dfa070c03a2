// Ability components that work through the holder's projectiles: the holder's abilities
// handler marks every projectile its range and ice-needle attacks create (AddBulletBuff),
// and a hit by a marked projectile of the holder acts:
//
//   DeathNovaAbilityComponent   a killing hit (damage >= the target's health before the
//                               hit) sends countBullets nova projectiles out of the dead
//                               character, evenly spaced from +x; the nova projectiles carry
//                               no marker, so they start no further nova
//   BulletAbilityComponent      every hit puts each buff of the list on the target
//
// Markers stay on pooled projectiles; a later shooter's hits with the object trigger
// nothing here, since the hit must come from the holder. Subscriptions end with the
// holder's root object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/rx/Disposables.h"
#include "game/combat/abilities/AbilityComponentKind.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class IBuff;
using Character::ICharacterManager;

// The health a character had before the hit now being delivered. The character managers
// call Watch before a character's stats handler subscribes to hits, so the record is made
// before any character applies a hit, whatever order the other listeners joined in.
class HealthBeforeHit {
public:
    HealthBeforeHit() = delete;
    // Subscribes once per events service (again when the service was replaced).
    static void Watch(const std::shared_ptr<Services::Events::IEventsService>& events);
    // The target's health before `info`, while the hit is recent; none when unrecorded.
    static std::optional<int> Of(const Services::Events::CharacterDamagedInfoPtr& info);
};

// The marker of a projectile fired by a nova holder.
class DeathNovaBulletBuff final : public Engine::MonoBehaviour {
};

// The marker of a projectile fired by a holder of projectile buffs; each time the
// projectile becomes active it shows VfxType.
class BulletBulletBuff final : public Engine::MonoBehaviour {
public:
    const std::string& VfxType() const { return vfxType_; }
    void SetVfxType(std::string value) { vfxType_ = std::move(value); }
    void OnEnable() override;

private:
    std::string vfxType_;
};

class DeathNovaAbilityComponent final : public Abilities::HolderBoundKind<DeathNovaAbilityComponent> {
public:
    // The projectile type of the nova.
    static constexpr const char* DeathNovaBulletId = "Bullets_DeathNova";

    std::string applyAbilityVfxType;
    std::string destroyBulletsVfxType;
    int countBullets = 8;
    float damageCoefficient = 0.3f;
    float bulletSpeed = 0.0f;
    float bulletRange = 0.0f;
    Engine::AnimationCurve speedCurve;
    bool canGoThrough = false;
    float distanceFly = 0.0f;
    BRIM_FIELDS(applyAbilityVfxType, destroyBulletsVfxType, countBullets, damageCoefficient, bulletSpeed, bulletRange,
                speedCurve, canGoThrough, distanceFly)

    bool CanUpgraded() const override { return false; }
    void ApplyAbility() override;
    void AddBulletBuff(Engine::GameObject* bullet) override;
    // The ring of projectiles out of `target`, who was just killed.
    void SpawnNova(ICharacterManager* target);
};

class BulletAbilityComponent final : public Abilities::HolderBoundKind<BulletAbilityComponent> {
public:
    std::string applyAbilityVfxType;
    std::string bulletVfxType;
    std::vector<std::shared_ptr<IBuff>> buffs;
    BRIM_FIELDS(applyAbilityVfxType, bulletVfxType, buffs)

    bool CanUpgraded() const override { return false; }
    void ApplyAbility() override;
    void AddBulletBuff(Engine::GameObject* bullet) override;
};

} // namespace Brimrock::Combat
