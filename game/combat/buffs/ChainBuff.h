// A chain hit that ends at once: inside ApplyBuff every living enemy of the room within
// `distance` of the holder (the holder included), nearest first, loses `attackCoefficient`
// times the sender's base damage straight from its health (no hit event, no knock-back);
// then the copy reports its expiry. Without a live sender nothing is dealt (one log line).
#pragma once

#include "game/combat/buffs/BuffKind.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <string>

namespace Brimrock::Combat {

class ChainBuff : public BuffKind<ChainBuff> {
public:
    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;

    std::string applyBuffVfxType; // played on every character hit
    Services::Events::DamageType damageType = Services::Events::DamageType::None;
    float distance = 2.0f;           // radius around the holder, at least 0
    float attackCoefficient = 0.25f; // 0..1 of the sender's base damage

    // Settings outside their limits are refused with a warning and take their default.
    void CheckContent(Engine::Json::ReadContext& ctx);

    BRIM_FIELDS(applyBuffVfxType, damageType, distance, attackCoefficient)
};

} // namespace Brimrock::Combat
