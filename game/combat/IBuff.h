// The buff contracts: a timed or lasting effect that a character's buffs handler
// (game/combat/buffs/BuffsHandler.h) receives, stacks, ticks and drops.
//
// The buff objects that content holds (inside skills, projectiles, abilities and spells)
// are templates shared by every character: they are never applied. A handler applies a
// copy made by Copy, one per application, bound to one character. Buffs of the same kind
// share one constant BuffId whatever their settings; "the same buff" always means equal
// ids.
//
// The kinds live in game/combat/buffs; this header is all a carrier of buffs (a record
// field, a projectile) needs. Main thread only.
#pragma once

#include "engine/core/Signal.h"
#include "engine/math/Color.h"
#include "engine/types/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Transform;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Combat {

class IBuff;
using BuffPtr = std::shared_ptr<IBuff>;

// In the contract's slot order.
class IBuff : public Engine::Object {
public:
    using Manager = Character::ICharacterManager;
    // (the copy, the character it has ended on)
    using ExpiredSignal = Engine::Signal<IBuff*, Manager*>;

    ~IBuff() override = default;

    // The kind's constant id.
    virtual const std::string& BuffId() const = 0;
    // Raised by a copy once it has ended on a character.
    virtual ExpiredSignal& OnBuffExpired() = 0;
    // A new object of the kind with this one's settings and fresh run-time state.
    virtual BuffPtr Copy() const = 0;
    // Turns this copy, which has ended and which nobody else holds, into what
    // `source.Copy()` would make: `source`'s settings and fresh run-time state. False, and
    // nothing changed, when `source` is of another kind. Kinds that cannot do it refuse.
    virtual bool Rearm(const IBuff& /*source*/) { return false; }
    // Starts the effect on `manager`. `buffSender` caused it and may be none; `root` is the
    // character's effects anchor (may be none).
    virtual void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) = 0;
    // One physics step of `time` seconds.
    virtual void CustomUpdate(Manager* characterManager, float time) = 0;
    // Ends the effect and undoes what it changed.
    virtual void Disable(Manager* manager) = 0;
    // The same buff was applied again while this copy is held.
    virtual void Reset(Manager* manager) = 0;
    // The character died (the handler disables the copy right after).
    virtual void DieCharacter(Manager* manager) = 0;
};

// A buff whose applications are counted up to a maximum, each stack one copy, the
// character tinted per stack. Not an IBuff itself: a kind that is one is an IBuff too
// (reach it with dynamic_cast from the IBuff).
class IBuffStack {
public:
    virtual ~IBuffStack() = default;

    virtual BuffPtr Copy() const = 0;
    virtual int MaximumStacksNumber() const = 0;
    // False: the stack is refreshed like a plain buff instead of counted.
    virtual bool ShouldApplySummation() const = 0;
    // The skin tint per stack index; may be empty.
    virtual const std::vector<Engine::Color>& StackColor() const = 0;
    // A further application arrived while the maximum number of stacks is held.
    virtual void OverImpact(IBuff::Manager* manager) = 0;
};

// Marks the kinds of which every application is a new copy (no limit, no refresh).
class IBuffSimpleStack : public IBuff {
public:
    ~IBuffSimpleStack() override = default;
};

} // namespace Brimrock::Combat
