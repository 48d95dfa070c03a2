// The common body of the buff kinds: the expiry event and the copy, which makes a new
// object of the kind and copies the fields the kind lists in BRIM_FIELDS (its editor-set
// settings; run-time state is never listed and starts empty). Rearm turns an ended copy
// into a new one in place: the kind empties its run-time state in ClearRunState and the
// fields are copied again. Operations a kind leaves alone do nothing.
#pragma once

#include "engine/core/ReflectCopy.h"
#include "game/combat/IBuff.h"

#include <memory>
#include <typeinfo>

namespace Engine::Json {
struct ReadContext;
}

namespace Brimrock::Combat {

// The longest time a buff setting may give, in seconds.
constexpr float MaxBuffSeconds = 86400.0f;

template <class Kind, class Contract = IBuff>
class BuffKind : public Contract {
public:
    using Manager = IBuff::Manager;

    IBuff::ExpiredSignal& OnBuffExpired() override { return onBuffExpired; }
    BuffPtr Copy() const override
    {
        auto copy = std::make_shared<Kind>();
        CopySettings(static_cast<const Kind&>(*this), *copy);
        return copy;
    }
    bool Rearm(const IBuff& source) override
    {
        if (typeid(source) != typeid(Kind) || typeid(*this) != typeid(Kind)) return false;
        ClearRunState();
        CopySettings(static_cast<const Kind&>(source), static_cast<Kind&>(*this));
        return true;
    }
    void ApplyBuff(Manager* /*buffSender*/, Manager* /*manager*/, Engine::Transform* /*root*/) override {}
    void CustomUpdate(Manager* /*characterManager*/, float /*time*/) override {}
    void Disable(Manager* /*manager*/) override {}
    void Reset(Manager* /*manager*/) override {}
    void DieCharacter(Manager* /*manager*/) override {}

protected:
    void RaiseExpired(Manager* manager) { onBuffExpired.Emit(this, manager); }
    // Back to the run-time state of a new object; what only saves work (a subscription
    // that stays switched off, a record kept for reuse) may stay.
    virtual void ClearRunState() {}

private:
    // A kind lists few fields, and a copy made in the middle of a fight allocates nothing
    // of its own.
    static void CopySettings(const Kind& from, Kind& to) { Engine::CopyFieldsNoHeap(from, to); }

    IBuff::ExpiredSignal onBuffExpired;
};

} // namespace Brimrock::Combat
