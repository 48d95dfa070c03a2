// What a level keeps of the combat subsystem's per-level controllers: the stuck
// projectiles of the level and the squad's spells controller. The level controller makes
// one of each when its level object is created and releases them when it is destroyed;
// the combat library provides them under the registered names below (found by name so
// the level library does not link combat). Without that library the level runs without
// them.
#pragma once

#include "engine/rx/Observable.h"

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

// The squad's mana bar (the ultimate progress) and its spells (registered as
// "Brimrock.Combat.HeroSpellsController", constructed with the data hub's spells record).
// Every change of the bar is published as CharacterUltimateEvents.ChangeUltimateProgress;
// reaching the maximum from below publishes LevelEvents.ManaLimitReached once, or, while
// LockCompleteEvent is set, pushes true to OnManaFilled instead (and clears the lock).
// The tutorial steps reach it through the active level controller. Main thread only.
class ILevelSpellsController {
public:
    static constexpr const char* ImplementationName = "Brimrock.Combat.HeroSpellsController";

    virtual ~ILevelSpellsController() = default;
    // Ends every subscription (when the level object is destroyed).
    virtual void Deinitialize() = 0;

    // Adds `value` (negative drains), clamped to 0 .. MaxProgress, and publishes.
    virtual void ChangeProgress(float value) = 0;
    // Fills the bar: ChangeProgress(MaxProgress()).
    virtual void TutorCheatFill() = 0;
    // Receives true when the bar fills while LockCompleteEvent is set.
    virtual const Engine::ObservablePtr<bool>& OnManaFilled() const = 0;
    // Current mana, 0 .. MaxProgress (starts at 0).
    virtual float Progress() const = 0;
    virtual void SetProgress(float value) = 0;
    // The bar's maximum: the room's maxManaForLevels entry (1 before the first room).
    virtual float MaxProgress() const = 0;
    virtual void SetMaxProgress(float value) = 0;
    // When set, the next fill goes to OnManaFilled instead of the level event.
    virtual bool LockCompleteEvent() const = 0;
    virtual void SetLockCompleteEvent(bool value) = 0;
};

} // namespace Brimrock::Level
