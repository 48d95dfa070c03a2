/*
 * Lets a strong enough hero survive one lethal hit by rewriting its damage.
 */
#include "game/characters/stats/DamageFilter.h"

#include "game/characters/records/Stats.h"
#include "game/services/data/CharacterRecords.h"

#include <algorithm>

namespace Brimrock::Character {

namespace {
// HeroesData's own defaults.
constexpr int DefaultMinHpToFilterDamage = 50;
constexpr int DefaultLastChanceHp = 20;
} // namespace

void LastChanceDamageFilter::FilterDamage(int currentHealth, int& damage) const
{
    const int minHp = heroes_ ? heroes_->MinHpToFilterDamage() : DefaultMinHpToFilterDamage;
    const int lastChance = heroes_ ? heroes_->LastChanceHp() : DefaultLastChanceHp;
    if (damage < currentHealth || currentHealth < minHp) return;
    // With the defaults, health 60 and a hit of 75 give 60 - 20 = 40, which leaves 20; the next
    // hit of 75 finds 20 below 50 and passes unchanged.
    damage = std::max(0, SaturateToInt32(static_cast<int64_t>(currentHealth) - lastChance));
}

} // namespace Brimrock::Character
