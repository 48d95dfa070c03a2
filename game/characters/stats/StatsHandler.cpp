/*
 * Keeps three copies of a character's stats and turns events and stat changes into health changes
 * and deaths. The constructor subscribes to the event bus, so hits, restores and level-ups all end
 * in ChangeHealth, while stat changes go through DeltaOf and Apply and settle health themselves.
 * On every path the health before the change is read first, because a death is declared only when
 * health was above 0 and no longer is. New values are stored before anything is published, so
 * listeners that query the handler see the new state. Without an event bus the numbers still
 * change, but silently.
 */
#include "game/characters/stats/StatsHandler.h"

#include "game/characters/ICharacterManager.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Character {

using Services::Events::DamageType;

// Base, target and current start out equal, so the character begins at full health. The sender is
// the manager seen as an engine object, and is null when the manager is not one.
StatsHandler::StatsHandler(const Stats& stats, ICharacterManager* characterManager,
                           std::unique_ptr<IDamageFilter> damageFilter, std::unique_ptr<ComboCounter> combo)
    : eventsService_(Services::ServicesHub::Instance().EventsService()), baseStats_(stats), targetStats_(stats),
      currentStats_(stats), uaService_(Level::internal::TryUaService()), characterManager_(characterManager),
      sender_(dynamic_cast<Engine::Object*>(characterManager)), filter_(std::move(damageFilter)),
      comboCounter_(std::move(combo))
{
    if (comboCounter_) comboCounter_->InitStats(this);
    if (!eventsService_) return;

    // The order of these subscriptions is the order in which this character's parts hear
    // of a hit: the manager makes the handler before it adds them.
    if (IsHero()) {
        subscriptions_.push_back(eventsService_->CharacterExperienceEvents().ExperienceLevelIncreased()->Subscribe(
            [this](const std::shared_ptr<Services::Events::ExperienceInfo>&) {
                auto heroes = Data::DataHub::Instance().Heroes();
                // Without heroes data the heal is 0. The restore flag is off, so a level-up does
                // not revive a dead hero.
                ChangeHealth(heroes ? heroes->LevelUpHpIncreaseValue() : 0, false, false, DamageType::None, false);
            }));
        subscriptions_.push_back(eventsService_->CharacterEvents().CharacterHPRestore()->Subscribe(
            [this](ICharacterManager*) { RestoreHealth(); }));
    }
    // Only the hits on this character reach it.
    subscriptions_.push_back(eventsService_->CharacterEvents().SubscribeCharacterDamagedOf(
        characterManager_, [this](const Services::Events::CharacterDamagedInfoPtr& info) { OnCharacterDamaged(info); }));
}

StatsHandler::~StatsHandler() { Dispose(); }

// Also run by the destructor, possibly after the manager has already called it; clearing the list
// leaves no subscription to end twice.
void StatsHandler::Dispose()
{
    for (auto& subscription : subscriptions_) subscription->Dispose();
    subscriptions_.clear();
    if (comboCounter_) comboCounter_->Dispose();
}

bool StatsHandler::IsHero() const { return characterManager_ && characterManager_->IsHero(); }

const Ua::IUaCheats* StatsHandler::HeroCheats() const
{
    return uaService_ && IsHero() ? &uaService_->Cheats() : nullptr;
}

// ---------------------------------------------------------------- getters

int StatsHandler::AttackDamage() const
{
    if (const Ua::IUaCheats* cheats = HeroCheats()) {
        // God damage is tested first, so it wins when both switches are on.
        if (cheats->IsGodDamage()) return GodDamage;
        if (cheats->IsZeroDamage()) return 0;
    }
    return currentStats_.atk;
}

float StatsHandler::AttackSpeed() const
{
    const Ua::IUaCheats* cheats = HeroCheats();
    return cheats && cheats->IsGodShooting() ? GodAttackSpeed : currentStats_.atkSpeed;
}

float StatsHandler::MovementSpeed() const
{
    const Ua::IUaCheats* cheats = HeroCheats();
    return cheats && cheats->IsChangeMovementSpeed() ? cheats->SpecialMovementSpeed() : currentStats_.movementSpeed;
}

int StatsHandler::GetBaseDamage() const
{
    // The combo bonus is itself a share of the attack damage. With attack 50, multiplier 10 and 5
    // kills the combo is 0.5, the bonus 25 and the result 75. The sum saturates because god damage
    // plus a combo bonus can pass the 32-bit range.
    return SaturatingAdd(AttackDamage(), comboCounter_ ? comboCounter_->GetBaseDamageModifier() : 0);
}

bool StatsHandler::CheckDeadOnDamaged(int damage) const
{
    // Judges the damage exactly as given: filter, invincibility and god health play no part. An
    // already dead character gives false, since it cannot die again.
    return currentStats_.hp > 0 && static_cast<int64_t>(currentStats_.hp) - damage <= 0;
}

const std::vector<Stats>* StatsHandler::StatsOfSource(const std::string& source) const
{
    auto found = additionalStats_.find(source);
    // The pointer leads into the map's own list, whose contents change with the next add or
    // removal for that source.
    return found == additionalStats_.end() || found->second.empty() ? nullptr : &found->second;
}

// ---------------------------------------------------------------- health

void StatsHandler::SetHealth(int value) { currentStats_.hp = std::clamp(value, 0, std::max(0, targetStats_.hp)); }

void StatsHandler::RestoreHealth()
{
    // A dead hero with maximum 100 gets a value of 100, and the restore flag carries it past the
    // check that stops changes on the dead.
    ChangeHealth(SaturateToInt32(static_cast<int64_t>(targetStats_.hp) - currentStats_.hp), false, true,
                 DamageType::None, false);
}

void StatsHandler::OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info)
{
    if (!info || info->Target() != characterManager_) return;
    int damage = info->Damage();
    // The filter works on a local copy, so the hit info keeps its original damage. With the
    // default limits 50 and 20, a hit of 100 on a hero at 80 becomes 60 and leaves 20.
    if (filter_) filter_->FilterDamage(currentStats_.hp, damage);
    ChangeHealth(SaturateToInt32(-static_cast<int64_t>(damage)), info->IsCritical(), false, DamageType::None,
                 info->IsImpaled());
}

void StatsHandler::ChangeHealth(int value, bool isCritical, bool restore, DamageType damageType, bool isImpale)
{
    const int previous = currentStats_.hp;
    if (previous <= 0 && !restore) return;
    if (const Ua::IUaCheats* cheats = HeroCheats(); cheats && cheats->IsGodHealth()) return;
    // Only losses are blocked: heals and changes of 0 still go through and are published.
    if (value < 0 && isInvincible_) return;

    // Summed in 64 bits so that extreme values cannot wrap before the clamp.
    SetHealth(SaturateToInt32(static_cast<int64_t>(previous) + value));
    if (!eventsService_) return;
    auto& characters = eventsService_->CharacterEvents();
    characters.ChangeHealth(value, currentStats_.hp, sender_, isCritical, damageType);
    // A restore that leaves a dead body at 0 is no new fall.
    if (previous > 0 && currentStats_.hp <= 0) {
        // Written before the death is announced, so that death listeners can already read it.
        if (characterManager_) characterManager_->SetIsImpaled(isImpale);
        characters.DieCharacter(characterManager_);
    }
}

// ---------------------------------------------------------------- stats

Stats StatsHandler::DeltaOf(const Stats& stats, bool areAdditive) const
{
    // Percentages are taken of the base, so they add up instead of compounding: 15 percent on a
    // base attack of 200 is 30, and a second such bonus adds another 30.
    return areAdditive ? stats : (stats * baseStats_) * 0.01f;
}

void StatsHandler::Apply(const Stats& delta, bool toTarget, int previousHealth)
{
    // Adding to both copies keeps the missing health the same: 60 of 100 with a bonus of 20
    // becomes 80 of 120.
    if (toTarget) targetStats_ = targetStats_ + delta;
    currentStats_ = currentStats_ + delta;
    // The dead take no healing from a stats change: only a restore brings them back.
    if (previousHealth <= 0) currentStats_.hp = 0;
}

void StatsHandler::ChangeCurrentStats(const Stats& stats, bool areAdditive)
{
    const Stats delta = DeltaOf(stats, areAdditive);
    const int previous = currentStats_.hp;
    Apply(delta, false, previous);
    // Caps the health at the maximum: 90 of 100 plus 30 ends at 100, while the change published
    // below is still 30.
    SetHealth(currentStats_.hp);
    PublishStats();
    // This path skips the god-health and invincibility checks of ChangeHealth; the dead
    // were changed above but hear of no health change and die no second time.
    if (delta.hp == 0 || previous <= 0 || !eventsService_) return;
    auto& characters = eventsService_->CharacterEvents();
    characters.ChangeHealth(delta.hp, currentStats_.hp, sender_, false, DamageType::None);
    if (currentStats_.hp <= 0) characters.DieCharacter(characterManager_);
}

void StatsHandler::AddNewStatsSource(const Stats& stats, bool areAdditive, const std::string& source)
{
    const Stats delta = DeltaOf(stats, areAdditive);
    // Stores the computed delta, not the percentage, so a removal subtracts exactly what was
    // added.
    additionalStats_[source].push_back(delta);
    const int previous = currentStats_.hp;
    Apply(delta, true, previous);
    PublishStats();
    DeclareFall(previous, currentStats_.hp - previous);
}

void StatsHandler::RemoveStatsBySource(const std::string& source, bool shouldRemoveCompletely)
{
    auto found = additionalStats_.find(source);
    if (found == additionalStats_.end() || found->second.empty()) return;
    const int previous = currentStats_.hp;
    // Without complete removal only the newest entry is taken back.
    std::size_t count = shouldRemoveCompletely ? found->second.size() : 1;
    while (count-- > 0 && !found->second.empty()) {
        const Stats entry = found->second.back();
        targetStats_ = targetStats_ - entry;
        // Health drops along with the maximum, so taking back a bonus of 20 from a character with
        // 15 left kills it.
        currentStats_ = currentStats_ - entry;
        found->second.pop_back();
    }
    // Taking back an entry with negative health would otherwise raise a dead character above 0.
    if (previous <= 0) currentStats_.hp = 0;
    // A source taken back whole keeps its entry, empty, for when it comes again (a rage
    // switches on and off all fight long); an empty entry counts as none.
    DeclareFall(previous, currentStats_.hp - previous);
}

void StatsHandler::ReserveStatsSource(const std::string& source, std::size_t entries)
{
    // Creates the entry if needed, still empty and so counted as none; the first `entries`
    // additions then need no regrowth of the list.
    additionalStats_[source].reserve(entries);
}

void StatsHandler::DeclareFall(int previousHealth, int healthChange)
{
    // Expects the final health to be stored already. Changes that do not kill end here
    // unpublished.
    if (previousHealth <= 0 || currentStats_.hp > 0 || !eventsService_) return;
    auto& characters = eventsService_->CharacterEvents();
    characters.ChangeHealth(healthChange, currentStats_.hp, sender_, false, DamageType::None);
    characters.DieCharacter(characterManager_);
}

void StatsHandler::PublishStats() const
{
    if (eventsService_) eventsService_->CharacterEvents().UpdateStats(sender_, targetStats_, currentStats_);
}

} // namespace Brimrock::Character
