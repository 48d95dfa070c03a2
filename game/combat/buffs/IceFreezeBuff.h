// A stacking ice slow-down: each stack (one copy) pushes one slow-down of
// `slowdownPercentage` on the holder's mover and attack controller and pops it when its
// `lifeTime` timer ends or the copy is disabled. A summing stack by default (the buffs
// handler counts and tints the stacks); with `shouldApplySummation` off a further
// application refreshes the held copy instead.
//
// The timer ends with the copy's Disable and with the holder's root object.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/rx/Disposables.h"
#include "game/combat/buffs/BuffKind.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Brimrock::Combat {

class IceFreezeBuff : public BuffKind<IceFreezeBuff>, public IBuffStack {
public:
    const std::string& BuffId() const override;
    BuffPtr Copy() const override { return BuffKind::Copy(); }
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;
    void Disable(Manager* manager) override;
    // Only reached without summation: the slow-down and the timer start again.
    void Reset(Manager* manager) override;
    void DieCharacter(Manager* manager) override;

    // --- IBuffStack ---
    int MaximumStacksNumber() const override { return maximumStacksNumber; }
    bool ShouldApplySummation() const override { return shouldApplySummation; }
    const std::vector<Engine::Color>& StackColor() const override { return stackColor; }
    void OverImpact(Manager* manager) override;

    std::string applyBuffVfxType;      // runs while the stack is held
    std::string destroyBuffVfxType;    // played when the holder dies
    std::string overImpactBuffVfxType; // played when a stack arrives at the maximum
    float lifeTime = 2.0f;             // seconds per stack, at least 0
    int slowdownPercentage = 50;       // 0..100, of movement and attack speed
    bool useComplexPercent = false;    // the attack slow-down is a share of the last slowed value
    bool shouldApplySummation = true;
    int maximumStacksNumber = 3;
    std::vector<Engine::Color> stackColor; // skin tint per stack index

    // Settings outside their limits are refused with a warning and take their default.
    void CheckContent(Engine::Json::ReadContext& ctx);

    BRIM_FIELDS(applyBuffVfxType, destroyBuffVfxType, overImpactBuffVfxType, lifeTime, slowdownPercentage,
                useComplexPercent, shouldApplySummation, maximumStacksNumber, stackColor)

protected:
    void ClearRunState() override;

private:
    void EndTimer();
    void ReturnVfxObject();
    void SpeedBack(Manager* manager);

    Engine::DisposablePtr timerLifeTime;
    Manager* lastBuffSender = nullptr;
    Manager* lastManager = nullptr;
    Engine::Handle<Engine::Transform> lastRoot;
    Engine::Handle<Engine::GameObject> lastCharacterRoot;
    Engine::Handle<Engine::GameObject> vfxObject;
    // One slow-down is pushed while the copy holds it.
    bool slowed = false;
};

} // namespace Brimrock::Combat
