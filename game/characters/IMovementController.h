// A character's mover, shared by the hero and the enemy movers, in the contract's slot
// order. Every mover keeps two flags: SetMovementState(isAllowed, isFreeState) stores the
// free state and blocks the character when it is frozen or not allowed to walk;
// SetFreezeState only stores the frozen flag, which counts from the next SetMovementState.
// In free state another driver (a behaviour tree, the level's final walk) moves the
// character and the mover keeps out of its way.
//
// An operation a mover does not support (the hero movers have no stacked slow-downs)
// throws Engine::NotImplementedException (engine/types/Exceptions.h) and changes nothing. Dispose blocks the
// character for good.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/types/Disposable.h"
#include "game/services/events/EventKinds.h"

#include <memory>

namespace Engine {
class Transform;
}
namespace Brimrock::Data {
class CharacterInfo;
}

namespace Brimrock::Character {

class ICharacterManager;
class IStatsHandler;

class IMovementController : public Engine::IDisposable {
public:
    ~IMovementController() override = default;

    // 0, 1: add and remove handlers of the blocked-by-aim report.
    virtual Services::Events::Listeners<bool>& OnBlockedByAim() = 0;
    // 2: the current velocity, world units per second.
    virtual Engine::Vector3 MovementSpeed() const { return Engine::Vector3::zero; }
    // 3: the current speed value, world units per second.
    virtual float CurrentMovementSpeed() const { return 0.0f; }
    // 4: the character is walking.
    virtual bool IsMoving() const { return false; }
    // 5: once, by the character's assembly.
    virtual void Initialize(IStatsHandler* /*statsHandler*/, ICharacterManager* /*characterManager*/,
                            std::shared_ptr<Data::CharacterInfo> /*info*/)
    {
    }
    // 6, 7: see the banner.
    virtual void SetMovementState(bool /*isAllowed*/, bool /*isFreeState*/) {}
    virtual void SetFreezeState(bool /*isFrozen*/) {}
    // Held by a freeze: whatever else allows it, the character neither moves nor attacks.
    virtual bool IsFrozen() const { return false; }
    // 8, 9: a stacked slow-down in percent and its undo (enemies).
    virtual void DecreaseSpeedMovementPercentageStack(int /*percentage*/) {}
    virtual void IncrementSpeedMovementPercentageFromStack() {}
    // 10: a lasting change of the speed by `percentage` percent of the base speed (heroes).
    virtual void IncrementSpeedPercentage(int /*percentage*/) {}
    // 11: walks to `position`, facing `targetMove` when one is given.
    virtual void MoveToPosition(const Engine::Vector3& /*position*/, Engine::Transform* /*targetMove*/) {}

    void Dispose() override {}
};

} // namespace Brimrock::Character
