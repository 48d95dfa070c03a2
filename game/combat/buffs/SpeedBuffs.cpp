/*
 * Adds percentage speed bonuses to a holder, one through the attack controller and one through the
 * mover. Each application first plays its effect on the given transform and then passes the
 * percentage on, so a missing effect name or effects service does not hold back the bonus.
 */
#include "game/combat/buffs/SpeedBuffs.h"

#include "engine/core/Transform.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/combat/IAttackController.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IVfxService.h"

namespace Brimrock::Combat {

namespace {

// Both speed-ups announce themselves under the holder's effects anchor.
void PlayApplyVfx(const std::string& id, Engine::Transform* root, const char* kind)
{
    if (id.empty()) {
        Corvel::CustomDebug::LogError(std::string("[") + kind + "] not set applyBuffVfxType");
        return;
    }
    if (Level::IVfxService* vfx = BuffSupport::Vfx())
        vfx->PlayVFX(id, root, root ? std::optional<Engine::Vector3>(root->Position()) : std::nullopt);
}

} // namespace

const std::string& AttackSpeedBuff::BuffId() const
{
    static const std::string id = "AttackSpeedBuff";
    return id;
}

void AttackSpeedBuff::ApplyBuff(Manager*, Manager* manager, Engine::Transform* root)
{
    PlayApplyVfx(applyBuffVfxType, root, "AttackSpeedBuff");
    if (IAttackController* attack = manager ? manager->AttackController() : nullptr)
        attack->IncrementSpeedPercentage(static_cast<float>(percentage));
}

const std::string& MoveSpeedBuff::BuffId() const
{
    static const std::string id = "MoveSpeedBuff";
    return id;
}

void MoveSpeedBuff::ApplyBuff(Manager*, Manager* manager, Engine::Transform* root)
{
    PlayApplyVfx(applyBuffVfxType, root, "MoveSpeedBuff");
    // A copy that already holds its bonus adds nothing more, so a single Disable cancels it; the
    // effect above is played even then.
    if (appliedTo) return;
    const int added = percentage;
    // The holder is recorded only if the mover took the call. Otherwise Disable finds null and
    // subtracts nothing.
    if (BuffSupport::OnMover(manager, "MoveSpeedBuff",
                             [manager, added] { manager->MovementController()->IncrementSpeedPercentage(added); }))
        appliedTo = manager;
}

void MoveSpeedBuff::Disable(Manager*)
{
    Manager* holder = appliedTo;
    appliedTo = nullptr;
    // Reads the field again, so `percentage` must not change while the bonus is held: 20 added
    // needs the same 20 here to cancel out.
    const int added = percentage;
    BuffSupport::OnMover(holder, "MoveSpeedBuff",
                         [holder, added] { holder->MovementController()->IncrementSpeedPercentage(-added); });
}

} // namespace Brimrock::Combat
