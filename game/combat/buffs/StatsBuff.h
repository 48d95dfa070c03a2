// A stats bonus for a time: a stats source named "Stats_Buff" on the holder, removed after
// `buffTime` seconds of physics steps (on the first step after the time has run out). A
// further application while held only refreshes the time. Removing takes out every entry
// of that source, other stats buffs' included.
#pragma once

#include "game/characters/records/Stats.h"
#include "game/combat/buffs/BuffKind.h"

#include <string>

namespace Brimrock::Combat {

class StatsBuff : public BuffKind<StatsBuff> {
public:
    enum class ApplyType { Additive = 0, Multiply = 1 };

    static constexpr const char* SourceName = "Stats_Buff";

    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;
    void CustomUpdate(Manager* characterManager, float time) override;
    void Disable(Manager* /*manager*/) override { RemoveBuff(); }
    void Reset(Manager* manager) override;
    void DieCharacter(Manager* /*manager*/) override { RemoveBuff(); }

    float buffTime = 10.0f;        // seconds, at least 0
    std::string applyBuffVfxType;  // played on application and on refresh
    std::string activeBuffVfxType; // runs while held
    ApplyType applyType = ApplyType::Additive; // Multiply: the values are percentages of the base stats
    Character::Stats stats;

    // Settings outside their limits are refused with a warning and take their default.
    void CheckContent(Engine::Json::ReadContext& ctx);

    BRIM_FIELDS(buffTime, applyBuffVfxType, activeBuffVfxType, applyType, stats)

    float CurrentBuffTime() const { return currentBuffTime; }

protected:
    void ClearRunState() override
    {
        currentBuffTime = 0.0f;
        characterManager = nullptr;
    }

private:
    void PlayApplyVfx() const;
    void RemoveBuff();

    float currentBuffTime = 0.0f;
    Manager* characterManager = nullptr;
};

} // namespace Brimrock::Combat
