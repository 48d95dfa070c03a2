/*
 * Stops a character's movement and attacks until a timer or a hit ends the freeze. ApplyBuff
 * records a Holder, opens the hit window of its HitWatch and subscribes that watch's Thaw to the
 * timer. The timer reaches End through Thaw, a hit through OnHit and Shatter; End reports the
 * expiry and then calls Disable, which undoes the freeze. A Holder lasts as long as one freeze,
 * while its HitWatch stays behind for the next one, so a hit counts by its delivery number and not
 * by the mere presence of a subscription.
 */
#include "game/combat/buffs/FreezeBuff.h"

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/IAttackController.h"
#include "game/combat/buffs/internal/BuffSupport.h"
#include "game/level/IVfxService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Combat {

using Services::Events::CharacterDamagedInfoPtr;
using Services::Events::DamageType;

void FreezeBuff::CheckContent(Engine::Json::ReadContext& ctx)
{
    using Engine::Json::KeepWithin;
    KeepWithin(ctx, "lifeTime", lifeTime, 0.0f, MaxBuffSeconds, 2.0f);
    KeepWithin(ctx, "damageCoefficient", damageCoefficient, 0.0f, 1.0f, 0.1f);
}

const std::string& FreezeBuff::BuffId() const
{
    static const std::string id = "FreezeBuff";
    return id;
}

Engine::Vector3 FreezeBuff::EffectScale(const Engine::Vector3& modelScale)
{
    // Only the part of the scale above one is quartered: a model of scale 3 gives 1 + 2 / 4 = 1.5
    // on that axis.
    return Engine::Vector3::one + (modelScale - Engine::Vector3::one) / 4.0f;
}

Engine::Vector3 FreezeBuff::EffectLocalPosition(const Engine::Vector3& effectScale)
{
    // Unit scale is a case of its own, since the formula below would give it y = 1 - 2 = -1. A
    // scale of 1.5 gives y = -0.5.
    if (effectScale == Engine::Vector3::one) return Engine::Vector3::zero;
    return {0.0f, effectScale.y - 2.0f, 0.0f};
}

FreezeBuff::Holder* FreezeBuff::Find(Manager* manager)
{
    return BuffSupport::FindHolder(holders, manager);
}

void FreezeBuff::ApplyBuff(Manager*, Manager* manager, Engine::Transform* root)
{
    if (!manager) return;
    if (Character::IMovementController* mover = manager->MovementController()) {
        mover->SetFreezeState(true);
        mover->SetMovementState(false, false);
    }
    if (IAttackController* attack = manager->AttackController()) attack->SetAttackState(false);
    Holder* holder = Find(manager);
    // One record per manager. The pointer stays good for the rest of the method because WatchHits
    // grows `watches`, not `holders`.
    if (!holder) {
        holder = &holders.emplace_back();
        holder->manager = manager;
    }
    holder->root = root;
    Engine::GameObject* characterRoot = BuffSupport::RootObject(manager);
    holder->characterRoot = characterRoot;

    // The scale comes from the anchor's parent; without one it counts as unit scale, and the
    // effect then gets no offset.
    Engine::Transform* model = root ? root->Parent() : nullptr;
    const Engine::Vector3 scale = EffectScale(model ? model->LocalScale() : Engine::Vector3::one);
    if (Level::IVfxService* vfx = BuffSupport::Vfx())
        vfx->PlayVFX(applyBuffVfxType, root, std::nullopt, std::nullopt, std::nullopt, true, true,
                     EffectLocalPosition(scale), scale);

    // Both end with Disable, and with the holder's root object: they never reach a
    // destroyed holder.
    HitWatch& watch = WatchHits(manager, characterRoot);
    if (!timerSource || timerSeconds != lifeTime) {
        timerSource = Engine::Observable::Timer(lifeTime);
        timerSeconds = lifeTime;
    }
    // The timer source is shared by this copy's freezes, but each holder keeps its own
    // subscription, so Disable can stop one countdown and leave the others running.
    holder->timer = timerSource->Subscribe(watch.thaw);
    if (characterRoot) Engine::AddTo(holder->timer, characterRoot);
}

// The end of a holder's freeze by its time; kept with the holder's hit subscription and
// subscribed anew to each freeze's timer.
class FreezeBuff::Thaw final : public Engine::IObserver<std::int64_t> {
public:
    Thaw(std::weak_ptr<Engine::Object> buff, Manager* manager, Engine::GameObject* characterRoot)
        : buff_(std::move(buff)), manager_(manager), alive_(characterRoot)
    {
    }
    void OnNext(const std::int64_t&) override
    {
        // The weak pointer keeps a pending timer from prolonging the buff's life; once locked,
        // `self` holds the buff while End runs. `manager_` is a bare pointer, so the root object's
        // handle has to be checked before it is used.
        auto self = std::static_pointer_cast<FreezeBuff>(buff_.lock());
        if (self && alive_.Get()) self->End(manager_);
    }
    void OnError(std::exception_ptr) override {}
    void OnCompleted() override {}

private:
    std::weak_ptr<Engine::Object> buff_;
    Manager* manager_;
    Engine::Handle<Engine::GameObject> alive_;
};

FreezeBuff::~FreezeBuff()
{
    for (HitWatch& watch : watches)
        if (watch.subscription) watch.subscription->Dispose();
}

void FreezeBuff::ClearRunState() { holders.clear(); }

// Returns a reference into `watches`, good only until that vector next grows or loses an element;
// ApplyBuff uses it at once.
FreezeBuff::HitWatch& FreezeBuff::WatchHits(Manager* manager, Engine::GameObject* characterRoot)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    auto found = std::find_if(watches.begin(), watches.end(), [manager](const HitWatch& w) { return w.manager == manager; });
    // A subscription of a root object that has gone (or of another object under the same
    // manager address) ended with it.
    if (found != watches.end() && (!found->characterRoot.Get() || found->characterRoot.Get() != characterRoot)) {
        if (found->subscription) found->subscription->Dispose();
        watches.erase(found);
        found = watches.end();
    }
    if (found == watches.end()) {
        HitWatch& watch = watches.emplace_back();
        watch.manager = manager;
        watch.characterRoot = characterRoot;
        // The callback must not own the buff: a shared pointer here would hold the buff for as
        // long as the callback exists, and the destructor that disposes the subscription would
        // have to wait for it.
        std::weak_ptr<Engine::Object> weak = weak_from_this();
        watch.thaw = std::make_shared<Thaw>(weak, manager, characterRoot);
        Engine::Handle<Engine::GameObject> alive(characterRoot);
        if (events) {
            watch.subscription = events->CharacterEvents().SubscribeCharacterDamagedOf(
                manager, [weak, manager, alive](const CharacterDamagedInfoPtr& info) {
                    auto self = std::static_pointer_cast<FreezeBuff>(weak.lock());
                    if (!self || !alive.Get() || !info || info->Target() != manager) return;
                    self->OnHit(manager, info->Damage());
                });
            if (characterRoot) Engine::AddTo(watch.subscription, characterRoot);
        }
        // Taken afresh because emplace_back may have moved the vector's storage, which invalidates
        // the earlier iterator.
        found = watches.end() - 1;
    }
    // Deliveries already started are shut out, the one that may be running now included. With 7
    // started, delivery 8 is the first that counts; if the freeze ends when 9 have started, 8 and
    // 9 lie inside the window and 10 is outside.
    found->onAfter = events ? events->CharacterEvents().CharacterDamagedStarted() : 0;
    found->offAfter = Open;
    return *found;
}

void FreezeBuff::StopWatchingHits(Manager* manager)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    // Only an open window is closed. Shatter closes it before the extra damage and Disable calls
    // this again afterwards; without the check on Open the second call would move the bound past
    // the deliveries that damage caused.
    for (HitWatch& watch : watches)
        if (watch.manager == manager && watch.offAfter == Open)
            watch.offAfter = events ? events->CharacterEvents().CharacterDamagedStarted() : 0;
}

void FreezeBuff::OnHit(Manager* manager, int hitDamage)
{
    // Only the deliveries a subscription made at the freeze and ended at its end would
    // have been part of.
    const std::uint64_t delivery = Services::Events::CharacterEvents::CharacterDamagedDelivering();
    auto found = std::find_if(watches.begin(), watches.end(), [manager](const HitWatch& w) { return w.manager == manager; });
    if (found == watches.end() || delivery <= found->onAfter || delivery > found->offAfter) return;
    Shatter(manager, hitDamage);
}

void FreezeBuff::Shatter(Manager* manager, int hitDamage)
{
    // Ends the subscription first: the extra damage must not count as a further hit.
    if (Find(manager)) StopWatchingHits(manager);
    // The cast drops the fraction: at 0.1 a hit of 57 adds 5 damage and a hit of 9 adds none.
    if (Character::IStatsHandler* stats = manager->StatsHandler())
        stats->ChangeHealth(-static_cast<int>(damageCoefficient * static_cast<float>(hitDamage)), false, false,
                            DamageType::Freeze, false);
    // A killing shatter has already cleared the holder's buffs, this freeze included.
    Holder* holder = Find(manager);
    // Going on without a record would play the explosion and report an expiry for a freeze that is
    // already over.
    if (!holder) return;
    // The explosion comes before End, because End erases the record that holds the anchor.
    if (Engine::Transform* anchor = holder->root.Get())
        if (Level::IVfxService* vfx = BuffSupport::Vfx()) vfx->PlayVFX(afterHitExplodeVfxType, anchor);
    End(manager);
}

void FreezeBuff::End(Manager* manager)
{
    // Kept alive through the report: the handler lets go of the copy there.
    auto keep = shared_from_this();
    RaiseExpired(manager);
    Disable(manager);
}

void FreezeBuff::Disable(Manager* manager)
{
    // Without a record the timer, window and effect steps are skipped, but movement and attacks
    // are still switched back on below. A repeated call is therefore harmless to the lists.
    if (Holder* holder = Find(manager)) {
        StopWatchingHits(manager);
        if (holder->timer) holder->timer->Dispose();
        if (Engine::Transform* anchor = holder->root.Get())
            if (Level::IVfxService* vfx = BuffSupport::Vfx()) vfx->StopVfx(applyBuffVfxType, anchor);
        // The pointer's distance from the start of the vector gives the index to erase. Later
        // records move down, so `holder` must not be used after this.
        holders.erase(holders.begin() + (holder - holders.data()));
    }
    if (!manager) return;
    if (Character::IMovementController* mover = manager->MovementController()) {
        mover->SetFreezeState(false);
        mover->SetMovementState(true, false);
    }
    if (IAttackController* attack = manager->AttackController()) attack->SetAttackState(true);
}

} // namespace Brimrock::Combat
