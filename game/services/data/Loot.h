// The loot an enemy carries and drops, as its record describes it. The drop and the
// collection themselves belong to the level code.
#pragma once

namespace Brimrock::Data {

// Only DropOnDeath and DropOnOverkilled lead to a drop.
enum class LootDropType { None = 0, DropOnDeath = 1, DropOnOverkilled = 2, DropOnGroundHit = 3 };

class ILoot {
public:
    virtual ~ILoot() = default;
    virtual LootDropType GetLootDropType() const = 0;
    virtual int Coins() const = 0;
    virtual int Experience() const = 0;
    virtual float UltimateProgress() const = 0;
    virtual int ManaVisualCount() const = 0; // crystals to show
    virtual float ManaDropRate() const = 0;  // chance of the crystals, 0..1
};

} // namespace Brimrock::Data
