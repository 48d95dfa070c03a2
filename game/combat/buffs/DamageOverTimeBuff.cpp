/*
 * Deals periodic damage to the characters recorded in `holders`, with an effect playing meanwhile.
 * ApplyBuff opens a record with two clocks; CustomUpdate advances both, publishes a hit when the
 * tick clock is due and ends the copy once the lifetime clock runs out. Disable stops the effect
 * and drops the record. Damage is worked out from the sender's stats at each tick, so the sender
 * must still exist then.
 */
#include "game/combat/buffs/DamageOverTimeBuff.h"

#include "engine/content/Json.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IVfxService.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

using Services::Events::HitRecords;
using Services::Events::DamageType;

void DamageOverTimeBuff::CheckContent(Engine::Json::ReadContext& ctx)
{
    using Engine::Json::KeepWithin;
    KeepWithin(ctx, "lifeTime", lifeTime, 0.0f, MaxBuffSeconds, 2.0f);
    KeepWithin(ctx, "updateTime", updateTime, 0.0f, MaxBuffSeconds, 0.25f);
    KeepWithin(ctx, "attackCoefficient", attackCoefficient, 0.0f, 1.0f, 0.18f);
}

const std::string& DamageOverTimeBuff::BuffId() const
{
    static const std::string id = "DamageOverTimeBuff";
    return id;
}

// The result points into the vector, so adding or erasing a record invalidates it.
DamageOverTimeBuff::Holder* DamageOverTimeBuff::Find(Manager* manager)
{
    return BuffSupport::FindHolder(holders, manager);
}

void DamageOverTimeBuff::ApplyBuff(Manager* sender, Manager* manager, Engine::Transform* root)
{
    buffSender = sender;
    senderObject = BuffSupport::AsObject(sender);
    senderHandle = BuffSupport::HandleOf(sender);
    if (!manager) return;
    // Applying again to the same manager overwrites its record, so both clocks restart at 0.
    Holder* holder = Find(manager);
    if (!holder) holder = &holders.emplace_back();
    *holder = Holder{manager, 0.0f, 0.0f, Engine::Handle<Engine::Transform>(root)};
    if (Level::IVfxService* vfx = BuffSupport::Vfx()) vfx->PlayVFX(applyBuffVfxType, root);
}

bool DamageOverTimeBuff::SenderDamage(int& damage)
{
    // The handle is checked first because `buffSender` is a raw pointer that may outlive its
    // object.
    Character::IStatsHandler* stats = buffSender && senderHandle.Get() ? buffSender->StatsHandler() : nullptr;
    if (!stats) {
        if (!loggedNoSender)
            Corvel::CustomDebug::LogWarning("[DamageOverTimeBuff] the buff has no live sender and deals no damage");
        loggedNoSender = true;
        return false;
    }
    // The cast drops the fraction: 0.18 of a base damage of 10 is 1.8 and hits for 1.
    damage = static_cast<int>(attackCoefficient * static_cast<float>(stats->GetBaseDamage()));
    return true;
}

void DamageOverTimeBuff::CustomUpdate(Manager* manager, float time)
{
    Holder* holder = Find(manager);
    Character::IStatsHandler* holderStats = manager ? manager->StatsHandler() : nullptr;
    if (!holder || !holderStats || holderStats->IsDead()) return;
    holder->lifetime += time;
    holder->updateTime += time;
    const float lifetime = holder->lifetime;
    if (holder->updateTime >= updateTime) {
        // Subtracting keeps the overshoot: with 0.25 between ticks, a clock at 0.26 goes on from
        // 0.01. An interval of 0 hits on every step.
        holder->updateTime -= updateTime;
        int damage = 0;
        auto events = Services::ServicesHub::Instance().EventsService();
        if (events && SenderDamage(damage)) {
            Engine::Transform* rootTransform = BuffSupport::RootTransform(manager);
            Engine::GameObject* rootObject = BuffSupport::RootObject(manager);
            const Engine::Vector3 force = rootTransform ? rootTransform->Forward() : Engine::Vector3::forward;
            Engine::Object* sender = senderObject;
            auto& characters = events->CharacterEvents();
            // A killing hit clears the holder's buffs: what follows uses only what was
            // read before.
            characters.DamageCharacter(HitRecords::Make(sender, manager, damage, false, force, deathPushParams,
                                                        rootObject, damageType, false));
            if (holderStats->IsDead()) {
                characters.DamageCharacter(HitRecords::Make(sender, manager, 0, false, force, deathPushParams,
                                                            rootObject, DamageType::None, false));
                return;
            }
        }
    }
    // Checked after the tick, so the last step can still hit: with steps of 0.25 and a `lifeTime`
    // of 2, the ninth step (2.25) hits and then ends the copy.
    if (lifetime > lifeTime) {
        RaiseExpired(manager);
        // The handler's expiry callback only unlists the copy, so the effect and record are
        // removed here.
        Disable(manager);
    }
}

void DamageOverTimeBuff::ClearRunState()
{
    buffSender = nullptr;
    senderObject = nullptr;
    senderHandle = Engine::Handle<Engine::Component>();
    loggedNoSender = false;
    holders.clear();
}

void DamageOverTimeBuff::Reset(Manager* manager)
{
    // The sender stays the one from ApplyBuff, whoever caused the refresh.
    if (Holder* holder = Find(manager)) holder->lifetime = 0.0f;
}

void DamageOverTimeBuff::Disable(Manager* manager)
{
    Holder* holder = Find(manager);
    if (!holder) return;
    // A destroyed root skips the effect, but the record still goes.
    if (Engine::Transform* root = holder->root.Get())
        if (Level::IVfxService* vfx = BuffSupport::Vfx()) vfx->StopVfx(applyBuffVfxType, root);
    holders.erase(holders.begin() + (holder - holders.data()));
}

} // namespace Brimrock::Combat
