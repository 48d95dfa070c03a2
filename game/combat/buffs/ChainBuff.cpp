/*
 * Deals one burst of damage around the buff's holder and is over within the same call. ApplyBuff
 * takes the damage from the sender's stats, gathers the living enemies in range, sorts them by
 * distance and then hurts them one by one. It stores nothing in the copy, so there is nothing to
 * tick or undo, and every path through it ends by reporting the expiry.
 */
#include "game/combat/buffs/ChainBuff.h"

#include "engine/content/Json.h"
#include "engine/core/Transform.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IEnemyService.h"
#include "game/level/IVfxService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <vector>

namespace Brimrock::Combat {

void ChainBuff::CheckContent(Engine::Json::ReadContext& ctx)
{
    using Engine::Json::KeepWithin;
    KeepWithin(ctx, "distance", distance, 0.0f, Engine::Json::MaxContentExtent, 2.0f);
    KeepWithin(ctx, "attackCoefficient", attackCoefficient, 0.0f, 1.0f, 0.25f);
}

const std::string& ChainBuff::BuffId() const
{
    static const std::string id = "ChainBuff";
    return id;
}

void ChainBuff::ApplyBuff(Manager* sender, Manager* manager, Engine::Transform*)
{
    // The sender pointer may outlive its character, so the handle is asked first and the stats are
    // read only when it still resolves.
    Character::IStatsHandler* senderStats =
        sender && BuffSupport::HandleOf(sender).Get() ? sender->StatsHandler() : nullptr;
    Engine::Transform* holderRoot = BuffSupport::RootTransform(manager);
    auto enemies = Services::ServicesHub::Instance().EnemyService();
    if (!senderStats) {
        Corvel::CustomDebug::LogWarning("[ChainBuff] the buff has no live sender and deals no damage");
    } else if (holderRoot && enemies) {
        const Engine::Vector3 centre = holderRoot->Position();
        struct Hit {
            Manager* enemy;
            float distance;
        };
        // Taken before any hit: a killing hit changes the room's list.
        std::vector<Hit> hits;
        for (Manager* enemy : enemies->Enemies()) {
            Character::IStatsHandler* stats = enemy ? enemy->StatsHandler() : nullptr;
            Engine::Transform* root = BuffSupport::RootTransform(enemy);
            if (!stats || !root || stats->IsDead()) continue;
            const float d = Engine::Vector3::Distance(root->Position(), centre);
            // The edge counts as inside: with `distance` 2, an enemy exactly 2 away is hit. The
            // holder, when listed, has distance 0 and sorts to the front.
            if (d <= distance) hits.push_back({enemy, d});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        // The cast drops the fraction: 0.25 of a base damage of 30 is 7.5 and deals 7, while a
        // base damage of 3 deals 0. It is worked out once, so each target is dealt the same
        // amount.
        const int damage = static_cast<int>(attackCoefficient * static_cast<float>(senderStats->GetBaseDamage()));
        Level::IVfxService* vfx = BuffSupport::Vfx();
        for (const Hit& hit : hits) {
            // A hit before may have ended a later one's character.
            Engine::Transform* root = BuffSupport::RootTransform(hit.enemy);
            if (Character::IStatsHandler* stats = root ? hit.enemy->StatsHandler() : nullptr)
                stats->ChangeHealth(-damage, false, false, damageType, false);
            if (vfx && root) {
                vfx->StopVfx(applyBuffVfxType, root);
                vfx->PlayVFX(applyBuffVfxType, root);
            }
        }
    }
    // Also reached without a sender, a holder root or a room, since nothing else here ends the
    // copy.
    RaiseExpired(manager);
}

} // namespace Brimrock::Combat
