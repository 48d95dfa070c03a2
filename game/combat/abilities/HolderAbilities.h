// Ability components that act on the holder's own health and stats.
//
//   kind                          upgradable   apply                        step    disable
//   HealAbilityComponent          yes          effect, one heal             -       -
//   PermamentHealAbilityComponent yes          heal if the heal timer ran   timers  -
//   CurrentStatsIncrease...       setting      effect, current stats rise   -       -
//   StatsIncreaseAbilityComponent setting      stats source, effect         -       last entry off
//   RageAbilityComponent          yes          effect, count + 1            -       frame check off
//   ImmuneShieldAbilityComponent  no           shield cycle                 -       cycle off
//
// Upgrade repeats the apply, except the rage (count + 1, no effect) and the shield
// (nothing). Percent stat changes are taken of the holder's base stats. Each holder runs
// its own copy, so the rage count starts at 0 for every holder.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "game/characters/records/Stats.h"
#include "game/combat/abilities/AbilityComponentKind.h"

#include <memory>
#include <string>

namespace Brimrock::Combat {

using Character::ICharacterManager;

class HealAbilityComponent final : public Abilities::HolderBoundKind<HealAbilityComponent> {
public:
    std::string applyAbilityVfxType;
    float hpCoefficient = 0.0f;
    BRIM_FIELDS(applyAbilityVfxType, hpCoefficient)

    bool CanUpgraded() const override { return true; }
    // The effect, then hpCoefficient x the maximum health (truncated) is healed.
    void ApplyAbility() override;
    void Upgrade() override { ApplyAbility(); }
};

// Regeneration after a pause without hits: afterHitHealDelay after the last hit, then
// hpCoefficient of the maximum every healFrequency seconds until full. A death ends it
// for good, also after a revive.
class PermamentHealAbilityComponent final : public Abilities::AbilityComponentKind<PermamentHealAbilityComponent> {
public:
    float afterHitHealDelay = 1.0f;
    float healFrequency = 1.0f;
    float hpCoefficient = 0.0f;
    std::string applyAbilityVfxType;
    BRIM_FIELDS(afterHitHealDelay, healFrequency, hpCoefficient, applyAbilityVfxType)

    struct State {
        ICharacterManager* characterManager = nullptr;
        float currentHitDelay = 0.0f;
        float currentHealDelay = 0.0f;
        bool isDead = false;
    } state;

    bool CanUpgraded() const override { return true; }
    void Initialize(ICharacterManager* manager) override;
    // Heals only when the heal timer stands at 0 or below.
    void ApplyAbility() override;
    void CustomFixedUpdate(float fixedDeltaTime) override;
    void Upgrade() override { ApplyAbility(); }
};

class CurrentStatsIncreaseAbilityComponent final
    : public Abilities::HolderBoundKind<CurrentStatsIncreaseAbilityComponent> {
public:
    bool canUpgraded = false;
    Character::Stats affectedStats;
    std::string applyAbilityVfxType;
    BRIM_FIELDS(canUpgraded, affectedStats, applyAbilityVfxType)

    bool CanUpgraded() const override { return canUpgraded; }
    // The effect, then the current stats change by affectedStats percent of the base; the
    // maximum stays, and Disable leaves the change in place.
    void ApplyAbility() override;
    void Upgrade() override { ApplyAbility(); }
};

class StatsIncreaseAbilityComponent final : public Abilities::HolderBoundKind<StatsIncreaseAbilityComponent> {
public:
    // Shared by every stat-increase component of a holder.
    static constexpr const char* Source = "StatsIncreaseAbilityComponent";

    bool canUpgraded = false;
    Character::Stats affectedStats;
    std::string applyAbilityVfxType;
    BRIM_FIELDS(canUpgraded, affectedStats, applyAbilityVfxType)

    bool CanUpgraded() const override { return canUpgraded; }
    // One more entry under Source (maximum and current stats rise), then the effect.
    void ApplyAbility() override;
    // Takes back the most recent entry of Source only.
    void Disable() override;
    void Upgrade() override { ApplyAbility(); }
};

// Stronger attack while health is at or below hpCoefficientActivation of the maximum,
// checked once per frame while the count is above 0.
class RageAbilityComponent final : public Abilities::AbilityComponentKind<RageAbilityComponent> {
public:
    // Made once: the check runs every frame, and a name this long is no small string.
    static inline const std::string Source{"RageAbilityComponent"};

    std::string applyAbilityVfxType;
    std::string rageActiveVfxType;
    float hpCoefficientActivation = 0.0f;
    float attackCoefficient = 0.0f;
    BRIM_FIELDS(applyAbilityVfxType, rageActiveVfxType, hpCoefficientActivation, attackCoefficient)

    struct State {
        ICharacterManager* characterManager = nullptr;
        std::shared_ptr<Engine::CompositeDisposable> disposables;
        Engine::Handle<Engine::GameObject> vfxRage;
        bool rageOn = false;
        int countUpgrade = 0;
    } state;

    bool CanUpgraded() const override { return true; }
    void Initialize(ICharacterManager* manager) override;
    void ApplyAbility() override;
    // The count rises; an active rage keeps the bonus it started with.
    void Upgrade() override { ++state.countUpgrade; }
    // Ends the frame check; a bonus active now is not taken back.
    void Disable() override;
    // The frame check (public for the frame stream and tests).
    void CheckRage(int hp);
    int CountUpgrade() const { return state.countUpgrade; }
};

// Invincibility on a fixed rhythm: on for activeTime, off for showDelay, repeated.
class ImmuneShieldAbilityComponent final : public Abilities::AbilityComponentKind<ImmuneShieldAbilityComponent> {
public:
    float showDelay = 0.0f;
    float activeTime = 0.0f;
    std::string vfxType;
    BRIM_FIELDS(showDelay, activeTime, vfxType)

    struct State {
        Engine::Handle<Engine::Transform> root;
        Character::IStatsHandler* stats = nullptr;
        Engine::TweenPtr sequence;
    } state;

    bool CanUpgraded() const override { return false; }
    void Initialize(ICharacterManager* manager) override;
    void ApplyAbility() override;
    // Kills the cycle and switches invincibility off, also where another source set it.
    void Disable() override;

private:
    void SetShield(bool on);
};

} // namespace Brimrock::Combat
