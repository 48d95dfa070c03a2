#include "game/combat/records/Squads.h"

#include <cmath>
#include <limits>

namespace Brimrock::Data {

namespace {

// (int)(multiplier x previous + previous), the product and the sum each rounded to a float.
// A float beyond the int range has no int value: it saturates instead.
int Grow(int previous, float multiplier)
{
    const float value = static_cast<float>(previous);
    const float product = multiplier * value;
    const float grown = product + value;
    if (std::isnan(grown)) return 0;
    if (grown >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (grown <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(grown);
}

} // namespace

void SquadCardUpgradeData::AutoFillByMultipliers()
{
    if (count <= 0) return;
    std::vector<SquadCardUpgrade> rows;
    rows.reserve(static_cast<std::size_t>(count) + 1);
    rows.emplace_back();
    SquadCardUpgrade first;
    first.Health = baseValues.Health;
    first.Damage = baseValues.Damage;
    first.money = baseValues.money;
    first.power = baseValues.power;
    first.shards = baseValues.shards;
    rows.push_back(first);
    for (int level = 1; level < count; ++level) {
        const SquadCardUpgrade& previous = rows.back();
        SquadCardUpgrade next;
        next.Health = Grow(previous.Health, multipliers.Health);
        next.Damage = Grow(previous.Damage, multipliers.Damage);
        next.money = Grow(previous.money, multipliers.Money);
        next.power = Grow(previous.power, multipliers.Power);
        next.shards = Grow(previous.shards, multipliers.Shards);
        rows.push_back(next);
    }
    Upgrades = std::move(rows);
}

} // namespace Brimrock::Data
