// Loot as a plain value: coins, experience and ultimate progress, with no drop rule and
// no crystals. Used where loot is credited without any enemy having dropped it.
#pragma once

#include "game/services/data/Loot.h"

namespace Brimrock::Level {

class ContainerLootAbstract final : public Data::ILoot {
public:
    ContainerLootAbstract(int coins, int experience, float ultimateProgress)
        : coins_(coins), experience_(experience), ultimateProgress_(ultimateProgress)
    {
    }

    Data::LootDropType GetLootDropType() const override { return Data::LootDropType::None; }
    int Coins() const override { return coins_; }
    int Experience() const override { return experience_; }
    float UltimateProgress() const override { return ultimateProgress_; }
    int ManaVisualCount() const override { return 0; }
    float ManaDropRate() const override { return 0.0f; }

private:
    int coins_;
    int experience_;
    float ultimateProgress_;
};

} // namespace Brimrock::Level
