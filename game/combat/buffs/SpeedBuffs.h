// The two lasting speed-ups: every application is a new copy that adds its percentage
// once more (simple stacks). The attack speed-up is never taken back by its copy (the
// attack controller drops all of them when a room is finished); the movement speed-up
// is taken back when its copy is disabled (death, end of the room).
#pragma once

#include "game/combat/buffs/BuffKind.h"

#include <string>

namespace Brimrock::Combat {

class AttackSpeedBuff : public BuffKind<AttackSpeedBuff, IBuffSimpleStack> {
public:
    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;

    int percentage = 0;           // attack speed added, in percent
    std::string applyBuffVfxType; // effect played on application

    BRIM_FIELDS(percentage, applyBuffVfxType)
};

class MoveSpeedBuff : public BuffKind<MoveSpeedBuff, IBuffSimpleStack> {
public:
    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;
    // Takes back what ApplyBuff added, once.
    void Disable(Manager* manager) override;

    int percentage = 0;           // movement speed added, in percent of the base speed
    std::string applyBuffVfxType; // effect played on application

    BRIM_FIELDS(percentage, applyBuffVfxType)

protected:
    void ClearRunState() override { appliedTo = nullptr; }

private:
    // The holder whose mover took the percentage; none before and after.
    Manager* appliedTo = nullptr;
};

} // namespace Brimrock::Combat
