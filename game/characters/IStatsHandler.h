// A character's live stats and health, in the contract's slot order. The stats handler
// (game/characters/stats/StatsHandler.h) is the one implementation the game builds; the
// defaults beyond health and death let doubles in tests answer only what they stand in for.
#pragma once

#include "game/characters/records/Stats.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <cstddef>
#include <string>

namespace Brimrock::Character {

class IStatsHandler {
public:
    virtual ~IStatsHandler() = default;

    // A copy of the current stats.
    virtual Stats CurrentStats() const { return {}; }
    // The damage of one attack (developer switches included for heroes).
    virtual int AttackDamage() const { return 0; }
    // Current health.
    virtual int Health() const = 0;
    virtual bool IsDead() const = 0;
    // Attacks per second.
    virtual float AttackSpeed() const { return 0.0f; }
    virtual float MovementSpeed() const { return 0.0f; }
    virtual float CritChance() const { return 0.0f; }
    virtual float CritAttack() const { return 0.0f; }
    // While set, losses of health are ignored (gains still apply).
    virtual bool IsInvincible() const { return false; }
    virtual void SetIsInvincible(bool /*value*/) {}
    virtual int MaxHealth() const { return Health(); }
    // The single health change: `value` negative for a loss. The dead change only with
    // `restore`; a fall to 0 declares the death.
    virtual void ChangeHealth(int /*value*/, bool /*isCritical*/, bool /*restore*/,
                              Services::Events::DamageType /*damageType*/, bool /*isImpale*/)
    {
    }
    // Adds `stats` to the current stats: as given when `areAdditive`, else as percentages
    // of the base stats.
    virtual void ChangeCurrentStats(const Stats& /*stats*/, bool /*areAdditive*/) {}
    // A named, removable bonus on target and current stats (additive or percent of base).
    virtual void AddNewStatsSource(const Stats& /*stats*/, bool /*areAdditive*/, const std::string& /*source*/) {}
    // Takes away the last bonus of the name, or all of them.
    virtual void RemoveStatsBySource(const std::string& /*source*/, bool /*shouldRemoveCompletely*/) {}
    // Room for `entries` bonuses of the name, taken now rather than when the first comes
    // (a bonus that starts in the middle of a fight); changes no stats.
    virtual void ReserveStatsSource(const std::string& /*source*/, std::size_t /*entries*/) {}
    // AttackDamage plus the combo's extra damage.
    virtual int GetBaseDamage() const { return AttackDamage(); }
    // Whether a hit of `damage` would kill the living character.
    virtual bool CheckDeadOnDamaged(int /*damage*/) const { return false; }
};

} // namespace Brimrock::Character
