// What a level keeps of the combat subsystem's per-level controllers: the stuck
// projectiles of the level and the squad's spells controller. The level controller makes
// one of each when its level object is created and releases them when it is destroyed;
// the combat library provides them under the registered names below (found by name so
// the level library does not link combat). Without that library the level runs without
// them.
#pragma once

namespace Brimrock::Level {

// The projectiles stuck in the level (registered as "Brimrock.Combat.BulletsOnLevelController",
// with a parameterless constructor).
class ILevelBulletsController {
public:
    static constexpr const char* ImplementationName = "Brimrock.Combat.BulletsOnLevelController";

    virtual ~ILevelBulletsController() = default;
    // Releases every stuck projectile (before the level object is destroyed).
    virtual void ClearAll() = 0;
    // Drops its subscriptions (when the level controller is destroyed).
    virtual void Deinitialize() = 0;
};

// The squad's ultimate and spells (registered as "Brimrock.Combat.HeroSpellsController",
// constructed with the data hub's spells record).
class ILevelSpellsController {
public:
    static constexpr const char* ImplementationName = "Brimrock.Combat.HeroSpellsController";

    virtual ~ILevelSpellsController() = default;
    virtual void Deinitialize() = 0;
};

} // namespace Brimrock::Level
