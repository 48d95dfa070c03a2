// Damage over time: every `updateTime` seconds (one tick per step at most) a hit of
// `attackCoefficient` times the sender's base damage, published as every damage source
// does; the copy ends once more than `lifeTime` seconds have passed since it was applied
// or refreshed. A killing tick is followed by a hit of 0 so the death push has its
// settings. A copy whose sender is missing or destroyed deals nothing (logged once).
#pragma once

#include "engine/core/Handle.h"
#include "game/characters/records/PushParameters.h"
#include "game/combat/buffs/BuffKind.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <string>
#include <vector>

namespace Engine {
class Component;
class Object;
}

namespace Brimrock::Combat {

class DamageOverTimeBuff : public BuffKind<DamageOverTimeBuff> {
public:
    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;
    void CustomUpdate(Manager* characterManager, float time) override;
    void Disable(Manager* manager) override;
    // The time since application starts again; the tick clock runs on.
    void Reset(Manager* manager) override;

    std::string applyBuffVfxType; // runs while held
    Services::Events::DamageType damageType = Services::Events::DamageType::None;
    float lifeTime = 2.0f;           // seconds, at least 0
    float updateTime = 0.25f;        // seconds between ticks, at least 0
    float attackCoefficient = 0.18f; // 0..1 of the sender's base damage
    Character::PushParametersPtr deathPushParams; // carried by every tick; may be none

    // Settings outside their limits are refused with a warning and take their default.
    void CheckContent(Engine::Json::ReadContext& ctx);

    BRIM_FIELDS(applyBuffVfxType, damageType, lifeTime, updateTime, attackCoefficient, deathPushParams)

protected:
    void ClearRunState() override;

private:
    struct Holder {
        Manager* manager = nullptr;
        float lifetime = 0.0f;   // seconds since application
        float updateTime = 0.0f; // seconds since the last tick
        Engine::Handle<Engine::Transform> root;
    };
    Holder* Find(Manager* manager);
    // The sender's base damage; none when the sender is missing or destroyed.
    bool SenderDamage(int& damage);

    Manager* buffSender = nullptr;
    // The sender as hits name it, looked up once per application rather than once a tick.
    Engine::Object* senderObject = nullptr;
    Engine::Handle<Engine::Component> senderHandle;
    bool loggedNoSender = false;
    std::vector<Holder> holders;
};

} // namespace Brimrock::Combat
