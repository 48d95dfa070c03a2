/*
 * Keeps a stats source on a character and counts down its time. ApplyBuff stores the holder, adds
 * the source and starts the clock, and CustomUpdate runs it down. Expiry, Disable and death all
 * end in RemoveBuff, which works on the stored holder, not on the one passed in.
 */
#include "game/combat/buffs/StatsBuff.h"

#include "engine/content/Json.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IVfxService.h"

namespace Brimrock::Combat {

void StatsBuff::CheckContent(Engine::Json::ReadContext& ctx)
{
    using Engine::Json::KeepWithin;
    KeepWithin(ctx, "buffTime", buffTime, 0.0f, MaxBuffSeconds, 10.0f);
}

const std::string& StatsBuff::BuffId() const
{
    static const std::string id = SourceName;
    return id;
}

void StatsBuff::ApplyBuff(Manager*, Manager* manager, Engine::Transform*)
{
    characterManager = manager;
    if (Character::IStatsHandler* handler = manager ? manager->StatsHandler() : nullptr)
        handler->AddNewStatsSource(stats, applyType == ApplyType::Additive, SourceName);
    currentBuffTime = buffTime;
    PlayApplyVfx();
    Engine::Transform* root = BuffSupport::RootTransform(manager);
    if (Level::IVfxService* vfx = BuffSupport::Vfx(); vfx && root) vfx->PlayVFX(activeBuffVfxType, root, root->Position());
}

void StatsBuff::PlayApplyVfx() const
{
    Engine::Transform* root = BuffSupport::RootTransform(characterManager);
    Level::IVfxService* vfx = BuffSupport::Vfx();
    if (!vfx || !root) return;
    Engine::Vector3 onGround = root->Position();
    onGround.y = 0.0f;
    vfx->PlayVFX(applyBuffVfxType, root, onGround);
}

void StatsBuff::CustomUpdate(Manager* manager, float)
{
    // Checked before the subtraction: with 0.04 s left and a step of 0.02 s, two calls count down
    // and the third removes the bonus.
    if (currentBuffTime <= 0.0f) {
        RemoveBuff();
        RaiseExpired(manager);
        return;
    }
    // The fixed step, whatever the caller passes: the time is counted in physics steps.
    currentBuffTime -= Engine::Time::FixedDeltaTime();
}

// The time goes back to the full value and is not added up: 3 s left of 10 s becomes 10 s, not 13
// s. The stats source and the running effect stay untouched.
void StatsBuff::Reset(Manager*)
{
    currentBuffTime = buffTime;
    PlayApplyVfx();
}

void StatsBuff::RemoveBuff()
{
    Manager* holder = characterManager;
    if (!holder) return;
    if (Character::IStatsHandler* handler = holder->StatsHandler()) handler->RemoveStatsBySource(SourceName, true);
    Engine::Transform* root = BuffSupport::RootTransform(holder);
    if (Level::IVfxService* vfx = BuffSupport::Vfx(); vfx && root) vfx->StopVfx(activeBuffVfxType, root);
}

} // namespace Brimrock::Combat
