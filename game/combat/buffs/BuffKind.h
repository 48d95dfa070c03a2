// The common body of the buff kinds: the expiry event and the copy, which makes a new
// object of the kind and copies the fields the kind lists in BRIM_FIELDS (its editor-set
// settings; run-time state is never listed and starts empty). Operations a kind leaves
// alone do nothing.
#pragma once

#include "engine/core/Reflect.h"
#include "game/combat/IBuff.h"

#include <memory>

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
        Engine::CopyFields(static_cast<const Kind&>(*this), *copy);
        return copy;
    }
    void ApplyBuff(Manager* /*buffSender*/, Manager* /*manager*/, Engine::Transform* /*root*/) override {}
    void CustomUpdate(Manager* /*characterManager*/, float /*time*/) override {}
    void Disable(Manager* /*manager*/) override {}
    void Reset(Manager* /*manager*/) override {}
    void DieCharacter(Manager* /*manager*/) override {}

protected:
    void RaiseExpired(Manager* manager) { onBuffExpired.Emit(this, manager); }

private:
    IBuff::ExpiredSignal onBuffExpired;
};

} // namespace Brimrock::Combat
