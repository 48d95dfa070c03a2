/*
 * Heals the holder, raises its stats, strengthens its attack at low health and runs its shield
 * cycle, with small shared lookups for effects, root and stats. Initialize stores the holder and
 * opens the subscriptions a kind needs, ApplyAbility starts the effect, and from there fixed
 * steps, event callbacks or a tween carry it on. Health and stats change through the holder's
 * stats handler; where a holder, root, handler or service is missing, the part that needs it is
 * skipped. Callbacks kept beyond a call go through Guarded, so they do nothing once their
 * component copy is gone.
 */
#include "game/combat/abilities/HolderAbilities.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/IVfxService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

namespace Abilities {

Engine::GameObject* PlayVfx(const std::string& id, Engine::Transform* parent)
{
    if (id.empty() || !parent) return nullptr;
    auto vfx = Services::ServicesHub::Instance().VfxService();
    return vfx ? vfx->PlayVFX(id, parent) : nullptr;
}

void StopVfx(const std::string& id, Engine::Transform* parent)
{
    if (id.empty() || !parent) return;
    if (auto vfx = Services::ServicesHub::Instance().VfxService()) vfx->StopVfx(id, parent);
}

Engine::Transform* RootOf(const Character::ICharacterManager* holder)
{
    Engine::GameObject* root = holder ? holder->Root() : nullptr;
    return root ? root->GetTransform() : nullptr;
}

Character::IStatsHandler* StatsOf(const Character::ICharacterManager* holder)
{
    return holder ? holder->StatsHandler() : nullptr;
}

void ListenToHits(const Character::ICharacterManager* holder,
                  std::function<void(const std::shared_ptr<Services::Events::CharacterDamagedInfo>&)> onHit)
{
    Engine::GameObject* root = holder ? holder->Root() : nullptr;
    auto events = Services::ServicesHub::Instance().EventsService();
    // Without a root nothing would end the subscription, so none is made; AddTo ties it to that
    // object.
    if (!root || !events) return;
    Engine::AddTo(events->CharacterEvents().CharacterDamaged()->Subscribe(std::move(onHit)), root);
}

namespace {

// hpCoefficient of the holder's maximum health, truncated, as a heal.
void HealShare(ICharacterManager* holder, float hpCoefficient)
{
    Character::IStatsHandler* stats = StatsOf(holder);
    if (!stats) return;
    // The fraction is dropped: a coefficient of 0.25 with a maximum of 110 gives 27.5 and heals
    // 27.
    const int amount = Character::TruncateToInt32(hpCoefficient * static_cast<float>(stats->MaxHealth()));
    stats->ChangeHealth(amount, false, false, Services::Events::DamageType::None, false);
}

Services::Events::CharacterEvents* CharacterEventsOfHub()
{
    auto events = Services::ServicesHub::Instance().EventsService();
    return events ? &events->CharacterEvents() : nullptr;
}

} // namespace

} // namespace Abilities

using namespace Abilities;

// ---------------------------------------------------------------- heal

void HealAbilityComponent::ApplyAbility()
{
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    HealShare(state.characterManager, hpCoefficient);
}

// ---------------------------------------------------------------- regeneration

void PermamentHealAbilityComponent::Initialize(ICharacterManager* manager)
{
    // Both timers start full, so a new holder waits like one that was just hit. The state is set
    // before subscribing, so a callback finds the right holder.
    state.isDead = false;
    state.characterManager = manager;
    state.currentHitDelay = afterHitHealDelay;
    state.currentHealDelay = healFrequency;
    ListenToHits(manager, Guarded([](PermamentHealAbilityComponent& self, const Services::Events::CharacterDamagedInfoPtr& info) {
        // Hits on other characters arrive here too and are filtered out. A hit on the holder
        // refills both timers, which also discards the progress toward the next heal.
        if (!info || info->Target() != self.state.characterManager) return;
        self.state.currentHitDelay = self.afterHitHealDelay;
        self.state.currentHealDelay = self.healFrequency;
    }));
    auto* events = CharacterEventsOfHub();
    Engine::GameObject* root = manager ? manager->Root() : nullptr;
    if (!events || !root) return;
    // Bound to the root as well: a copy that outlived its holder must hear nothing.
    Engine::AddTo(events->CharacterDied()->Subscribe(
                      Guarded([](PermamentHealAbilityComponent& self, ICharacterManager* died) {
                          if (died == self.state.characterManager) self.state.isDead = true;
                      })),
                  root);
}

void PermamentHealAbilityComponent::ApplyAbility()
{
    // Initialize leaves the timer at healFrequency, so with a positive setting the apply at the
    // start heals nothing. CustomFixedUpdate is what runs the timer down.
    if (state.currentHealDelay > 0.0f) return;
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    HealShare(state.characterManager, hpCoefficient);
}

void PermamentHealAbilityComponent::CustomFixedUpdate(float fixedDeltaTime)
{
    if (state.isDead) return;
    // The pause after a hit must end before the heal timer moves. With both settings at 1 second,
    // a wounded holder gets its first heal about 2 seconds after the last hit, then one about
    // every second.
    state.currentHitDelay -= fixedDeltaTime;
    if (state.currentHitDelay > 0.0f) return;
    // Held at 0 so the value does not sink further with each step; the next step takes it just
    // below 0 and passes again.
    state.currentHitDelay = 0.0f;
    Character::IStatsHandler* stats = StatsOf(state.characterManager);
    if (!stats) return;
    // At full health the heal timer is kept at its start value, so a later loss waits the whole
    // healFrequency instead of being healed at once.
    if (stats->Health() == stats->MaxHealth()) {
        state.currentHealDelay = healFrequency;
        return;
    }
    state.currentHealDelay -= fixedDeltaTime;
    if (state.currentHealDelay > 0.0f) return;
    ApplyAbility();
    // Refilled only after the apply, because ApplyAbility refuses to heal while the timer is above
    // 0.
    state.currentHealDelay = healFrequency;
}

// ---------------------------------------------------------------- stats

void CurrentStatsIncreaseAbilityComponent::ApplyAbility()
{
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    if (Character::IStatsHandler* stats = StatsOf(state.characterManager)) stats->ChangeCurrentStats(affectedStats, false);
}

void StatsIncreaseAbilityComponent::ApplyAbility()
{
    if (Character::IStatsHandler* stats = StatsOf(state.characterManager))
        stats->AddNewStatsSource(affectedStats, false, Source);
    // Outside the check above, so a holder without a stats handler still shows the effect.
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
}

void StatsIncreaseAbilityComponent::Disable()
{
    if (Character::IStatsHandler* stats = StatsOf(state.characterManager)) stats->RemoveStatsBySource(Source, false);
}

// ---------------------------------------------------------------- rage

void RageAbilityComponent::Initialize(ICharacterManager* manager)
{
    state.characterManager = manager;
    // A rage starts in the middle of a fight, with one bonus at a time.
    if (Character::IStatsHandler* stats = StatsOf(manager)) stats->ReserveStatsSource(Source, 1);
    // A repeated Initialize ends the earlier frame check first; otherwise two would run every
    // frame.
    if (state.disposables) state.disposables->Dispose();
    state.disposables = std::make_shared<Engine::CompositeDisposable>();
    // Not bound to the holder's root, unlike the regeneration's subscriptions: Disable ends it.
    state.disposables->Add(Engine::Observable::EveryUpdate()->Subscribe(Guarded([](RageAbilityComponent& self, std::int64_t) {
        // The count is 0 until the first ApplyAbility, so a rage that is initialised but not yet
        // applied stays off.
        if (self.state.countUpgrade <= 0) return;
        if (Character::IStatsHandler* stats = StatsOf(self.state.characterManager)) self.CheckRage(stats->Health());
    })));
}

void RageAbilityComponent::ApplyAbility()
{
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    ++state.countUpgrade;
}

void RageAbilityComponent::CheckRage(int hp)
{
    Character::IStatsHandler* stats = StatsOf(state.characterManager);
    if (!stats) return;
    // One threshold serves both directions. With hpCoefficientActivation 0.25 and a maximum of 200
    // it is 50: at 50 health the rage turns on, at 51 it turns off.
    const float threshold = hpCoefficientActivation * static_cast<float>(stats->MaxHealth());
    // Whether the bonus is on is known by a flag of its own, not by the effect object: an
    // effect that is missing or went back to its pool would otherwise add the bonus again
    // every frame.
    if (static_cast<float>(hp) <= threshold && !state.rageOn) {
        state.vfxRage = PlayVfx(rageActiveVfxType, RootOf(state.characterManager));
        state.rageOn = true;
        // Read before the bonus is added, so the rage does not count its own bonus.
        const int currentAttack = stats->CurrentStats().atk;
        Character::Stats bonus;
        // With attackCoefficient 0.25, a count of 2 and a current attack of 50 this is (0.5 + 1) x
        // 50 = 75.
        bonus.atk = Character::TruncateToInt32((attackCoefficient * static_cast<float>(state.countUpgrade) + 1.0f) *
                                               static_cast<float>(currentAttack));
        stats->AddNewStatsSource(bonus, false, Source);
    } else if (static_cast<float>(hp) > threshold && state.rageOn) {
        // Stopped by id and parent, so this works even when the object in vfxRage is already gone.
        StopVfx(rageActiveVfxType, RootOf(state.characterManager));
        state.vfxRage = nullptr;
        state.rageOn = false;
        stats->RemoveStatsBySource(Source, false);
    }
}

void RageAbilityComponent::Disable()
{
    if (state.disposables) state.disposables->Dispose();
}

// ---------------------------------------------------------------- immune shield

void ImmuneShieldAbilityComponent::Initialize(ICharacterManager* manager)
{
    Character::ISkinHandler* skin = manager ? manager->SkinHandler() : nullptr;
    // The effect hangs on the skin's centre, not on the root. Without a centre no effect is shown,
    // but the invincibility still cycles.
    state.root = skin ? skin->CharacterCenter() : nullptr;
    state.stats = StatsOf(manager);
}

void ImmuneShieldAbilityComponent::SetShield(bool on)
{
    // The flag and the effect are switched together, and each is skipped on its own when its
    // target is missing.
    if (state.stats) state.stats->SetIsInvincible(on);
    if (on)
        PlayVfx(vfxType, state.root.Get());
    else
        StopVfx(vfxType, state.root.Get());
}

void ImmuneShieldAbilityComponent::ApplyAbility()
{
    // An earlier cycle is ended first, or two would switch the same flag at different times.
    if (state.sequence) state.sequence->Kill();
    // The shield goes up at once; each loop then holds it, drops it, waits and raises it.
    SetShield(true);
    auto on = Guarded([](ImmuneShieldAbilityComponent& self) { self.SetShield(true); });
    auto off = Guarded([](ImmuneShieldAbilityComponent& self) { self.SetShield(false); });
    auto sequence = Engine::Tweens::Sequence();
    // With activeTime 3 and showDelay 2 the shield is up until second 3, down until 5 and then up
    // again. The raise that ends one loop leads straight into the hold of the next.
    sequence->AppendInterval(activeTime);
    sequence->AppendCallback(off);
    sequence->AppendInterval(showDelay);
    sequence->AppendCallback(on);
    sequence->SetLoops(-1);
    // The link ends the cycle together with the centre's object. Without a centre the cycle runs
    // until Disable or another apply kills it.
    if (Engine::Transform* root = state.root.Get()) sequence->SetLink(root->GetGameObject());
    state.sequence = sequence;
}

void ImmuneShieldAbilityComponent::Disable()
{
    // Killed before the shield drops, so no later callback can raise it again.
    if (state.sequence) {
        state.sequence->Kill();
        state.sequence.reset();
    }
    // Also clears invincibility that another source (the hit immunity) had set.
    SetShield(false);
}

} // namespace Brimrock::Combat

using namespace Brimrock;
// One entry for each component kind implemented above, each naming the common component base.
BRIM_RECORD(Combat::HealAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::PermamentHealAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::CurrentStatsIncreaseAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::StatsIncreaseAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::RageAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::ImmuneShieldAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
