// The character family of the game event bus: everything that happens to a hero or an
// enemy (hits, deaths, revives, pushes, movement, attacks, animation milestones, spawns).
// Fourteen streams and twenty-four listener lists; delivery follows EventKinds.h and
// every publishing method passes its arguments through unchanged.
//
// "sender" arguments typed Engine::Object* are the publishing character's manager (or
// another source); compare them with a character through IsSameObject.
//
// The lists of a character's own doings (dash, movement, pushes, attacks, attack timer
// and animation exits, target reached, obstacle collisions, state finished, custom
// animation triggers) are invoked under their sender's ListenerKey: a character's parts
// add for their character (AddFor) and cost nothing when another character acts.
#pragma once

#include "engine/rx/Unit.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/records/Stats.h"
#include "game/level/LootItemType.h"
#include "game/services/events/CharacterDamagedInfo.h"
#include "game/services/events/EventKinds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Transform;
}
namespace Brimrock::Level {
// The end of an enemy's overkill phase; arrives with the overkill controller.
class OverkilledEventData;
} // namespace Brimrock::Level
namespace Brimrock::Combat {
// A buff effect; the family reads nothing from it.
class IBuff;
} // namespace Brimrock::Combat

namespace Brimrock::Services::Events {

class CharacterEvents {
public:
    using Manager = Character::ICharacterManager;
    using ManagerStream = Engine::ObservablePtr<Manager*>;
    using SenderListeners = Listeners<Engine::Object*>;
    using AttackAction = std::function<void()>;

    CharacterEvents() = default;
    CharacterEvents(const CharacterEvents&) = delete;
    CharacterEvents& operator=(const CharacterEvents&) = delete;

    // --- streams, in declaration order ---
    const Engine::ObservablePtr<std::shared_ptr<Level::OverkilledEventData>>& CharacterOverkilled() const
    {
        return characterOverkilled_.Observable();
    }
    const ManagerStream& CharacterOverkillStarted() const { return characterOverkillStarted_.Observable(); }
    const ManagerStream& CharacterDied() const { return characterDied_.Observable(); }
    // Only the death of `character`, in its place among the plain receivers above: what a
    // character's own parts and skills take, so that a subscription costs the receivers of
    // that character and not those of every character in the room.
    Engine::DisposablePtr SubscribeCharacterDiedOf(const Manager* character,
                                                   std::function<void(Manager* const&)> onDeath) const
    {
        return characterDied_.SubscribeFor(character, std::move(onDeath));
    }
    const ManagerStream& OnCharacterReadyForDestruction() const { return readyForDestruction_.Observable(); }
    // The sender may be none (a developer command restores every hero).
    const ManagerStream& CharacterHPRestore() const { return hpRestore_.Observable(); }
    const Engine::ObservablePtr<CharacterDamagedInfoPtr>& CharacterDamaged() const { return characterDamaged_.Observable(); }
    // Only the hits whose target is `target`, in their place among the plain receivers
    // above: what a character's own parts take, so that a hit reaches the parts of its
    // target and not those of every character in the room.
    Engine::DisposablePtr SubscribeCharacterDamagedOf(const Manager* target,
                                                      std::function<void(const CharacterDamagedInfoPtr&)> onHit) const
    {
        return characterDamaged_.SubscribeFor(target, std::move(onHit));
    }
    // The number of the last hit delivery begun, and of the one calling a receiver now
    // (see KeyedEventStream): what a hit subscription that is kept and switched tells
    // old hits by.
    std::uint64_t CharacterDamagedStarted() const { return characterDamaged_.Started(); }
    static std::uint64_t CharacterDamagedDelivering()
    {
        return KeyedEventStream<CharacterDamagedInfoPtr, const Manager*>::Delivering();
    }
    const ManagerStream& CharacterFell() const { return characterFell_.Observable(); }
    const ManagerStream& OnAnimationEventAttackHit() const { return animationEventAttackHit_.Observable(); }
    // Only the attack hits of `attacker`, in their place among the plain receivers above:
    // what a character's own parts take, so that a blow reaches the parts of its attacker
    // and not those of every character in the room.
    Engine::DisposablePtr SubscribeAnimationEventAttackHitOf(const Manager* attacker,
                                                             std::function<void(Manager* const&)> onHit) const
    {
        return animationEventAttackHit_.SubscribeFor(attacker, std::move(onHit));
    }
    const ManagerStream& OnCustomFinishState() const { return customFinishState_.Observable(); }
    const ManagerStream& OnChangeState() const { return changeState_.Observable(); }
    // The index of the cleared wave.
    const Engine::ObservablePtr<int>& OnEnemiesWaveCleared() const { return enemiesWaveCleared_.Observable(); }
    // (The hero-spawned stream has no subscription: SpawnHero reaches nobody.)
    const Engine::ObservablePtr<std::vector<Manager*>>& OnSpawnSquad() const { return spawnSquad_.Observable(); }
    const Engine::ObservablePtr<Engine::Unit>& OnEnemiesKilledTutorial() const
    {
        return enemiesKilledTutorial_.Observable();
    }

    // --- listener lists, in declaration order ---
    // (collector, loot type)
    Listeners<Manager*, Level::LootItemType>& OnLootItemCollected() { return lootItemCollected_; }
    // (amount: negative for a loss, current health, sender, critical, damage type)
    Listeners<int, int, Engine::Object*, bool, DamageType>& OnHealthChanged() { return healthChanged_; }
    // (sender, target stats, current stats); each listener gets its own copies.
    Listeners<Engine::Object*, Character::Stats, Character::Stats>& OnStatsUpdated() { return statsUpdated_; }
    // (hero, clip filling, reloading, play effect)
    Listeners<Manager*, float, bool, bool>& OnClipFillingUpdated() { return clipFillingUpdated_; }
    SenderListeners& OnDashOccured() { return dashOccured_; }
    SenderListeners& OnCharacterBlocked() { return characterBlocked_; }
    // (sender, moving)
    Listeners<Engine::Object*, bool>& OnMovementStateChanged() { return movementStateChanged_; }
    // (sender, target or none, from leader)
    Listeners<Engine::Object*, Engine::Transform*, bool>& OnRotationTargetSet() { return rotationTargetSet_; }
    SenderListeners& OnCharacterPushed() { return characterPushed_; }
    SenderListeners& OnEnemiesSpawned() { return enemiesSpawned_; }
    SenderListeners& OnCharacterAwakenAfterPush() { return characterAwakenAfterPush_; }
    // (sender, attack action or none, attacks per second, animation trigger, may be empty)
    Listeners<Engine::Object*, const AttackAction&, float, const std::string&>& OnAttackTimerElapsed()
    {
        return attackTimerElapsed_;
    }
    Listeners<Manager*>& OnCharacterAttack() { return characterAttack_; }
    // (target, enable)
    Listeners<Engine::Transform*, bool>& OnPlayerTargetChanged() { return playerTargetChanged_; }
    SenderListeners& OnCharacterTargetReached() { return characterTargetReached_; }
    // (enemy, with player)
    Listeners<Manager*, bool>& OnCollisionWithObstacle() { return collisionWithObstacle_; }
    Listeners<Manager*>& OnStateFinished() { return stateFinished_; }
    // (buff sender, target, buff)
    Listeners<Manager*, Manager*, const std::shared_ptr<Combat::IBuff>&>& OnBuffSet() { return buffSet_; }
    // (sender, animator state hash, use attack skill)
    Listeners<Engine::Object*, int, bool>& OnAttackAnimationExit() { return attackAnimationExit_; }
    Listeners<Manager*>& OnCustomAnimationTriggerCalled() { return customAnimationTriggerCalled_; }
    // (character, trigger name)
    Listeners<Manager*, const std::string&>& OnCustomAnimationTriggerSetted() { return customAnimationTriggerSetted_; }
    Listeners<>& OnUpdateAttackTargets() { return updateAttackTargets_; }
    Listeners<>& OnGroupChanged() { return groupChanged_; }
    Listeners<>& OnAllEnemiesKilled() { return allEnemiesKilled_; }

    // --- publishing methods: streams ---
    void OverkillCharacter(const std::shared_ptr<Level::OverkilledEventData>& data) const
    {
        characterOverkilled_.Publish(data);
    }
    void StartCharacterOverkill(Manager* target) const { characterOverkillStarted_.Publish(target); }
    void DieCharacter(Manager* sender) const { characterDied_.Publish(sender, sender); }
    void PreDestroyCharacter(Manager* sender) const { readyForDestruction_.Publish(sender); }
    void HpRestore(Manager* sender) const { hpRestore_.Publish(sender); }
    void DamageCharacter(const CharacterDamagedInfoPtr& info) const
    {
        characterDamaged_.Publish(info, info ? info->Target() : nullptr);
    }
    void DropCharacter(Manager* characterManager) const { characterFell_.Publish(characterManager); }
    void AnimationEventAttackHit(Manager* characterManager) const
    {
        animationEventAttackHit_.Publish(characterManager, characterManager);
    }
    void CustomStateFinish(Manager* characterManager) const { customFinishState_.Publish(characterManager); }
    void ChangeState(Manager* characterManager) const { changeState_.Publish(characterManager); }
    void EnemiesWaveCleared(int wave) const { enemiesWaveCleared_.Publish(wave); }
    void SpawnHero(Manager* characterManager) const { heroSpawned_.Publish(characterManager); }
    void SpawnSquad(const std::vector<Manager*>& heroes) const { spawnSquad_.Publish(heroes); }
    void EnemiesKilledTutorial() const { enemiesKilledTutorial_.Publish(Engine::Unit::Default); }

    // --- publishing methods: listener lists ---
    void CollectCoin(Manager* sender, Level::LootItemType lootType) const { lootItemCollected_.Invoke(sender, lootType); }
    void ChangeHealth(int amount, int currentHealth, Engine::Object* sender, bool isCritical, DamageType damageType) const
    {
        healthChanged_.Invoke(amount, currentHealth, sender, isCritical, damageType);
    }
    void UpdateStats(Engine::Object* sender, Character::Stats targetStats, Character::Stats currentStats) const
    {
        statsUpdated_.Invoke(sender, targetStats, currentStats);
    }
    void ChangeClipFilling(Manager* sender, float currentFilling, bool isReloading, bool playVfx) const
    {
        clipFillingUpdated_.Invoke(sender, currentFilling, isReloading, playVfx);
    }
    // Nothing raises a dash yet; the method keeps the one-publisher rule for the event.
    void OccurDash(Engine::Object* sender) const { dashOccured_.InvokeFor(ListenerKey(sender), sender); }
    void CharacterBlocked(Engine::Object* sender) const { characterBlocked_.Invoke(sender); }
    void ChangeMovementState(Engine::Object* sender, bool isMoving) const { movementStateChanged_.InvokeFor(ListenerKey(sender), sender, isMoving); }
    void SetRotationTarget(Engine::Object* sender, Engine::Transform* target, bool isFromLeader) const
    {
        rotationTargetSet_.Invoke(sender, target, isFromLeader);
    }
    void PushCharacter(Engine::Object* sender) const { characterPushed_.InvokeFor(ListenerKey(sender), sender); }
    void SpawnedEnemies(Engine::Object* sender) const { enemiesSpawned_.Invoke(sender); }
    void WakeCharacterAfterPush(Engine::Object* sender) const
    {
        characterAwakenAfterPush_.InvokeFor(ListenerKey(sender), sender);
    }
    void FinishAttackTimer(Engine::Object* sender, const AttackAction& attackAction, float attackSpeed,
                           const std::string& triggerName) const
    {
        attackTimerElapsed_.InvokeFor(ListenerKey(sender), sender, attackAction, attackSpeed, triggerName);
    }
    void CharacterAttack(Manager* manager) const { characterAttack_.InvokeFor(ListenerKey(manager), manager); }
    void ChangePlayerTarget(Engine::Transform* target, bool enable) const { playerTargetChanged_.Invoke(target, enable); }
    void ReachCharacterTarget(Engine::Object* sender) const
    {
        characterTargetReached_.InvokeFor(ListenerKey(sender), sender);
    }
    void CollideWithObstacle(Manager* characterManager, bool withPlayer) const
    {
        collisionWithObstacle_.InvokeFor(ListenerKey(characterManager), characterManager, withPlayer);
    }
    void FinishState(Manager* characterManager) const
    {
        stateFinished_.InvokeFor(ListenerKey(characterManager), characterManager);
    }
    void SetBuffOnTarget(Manager* buffSender, Manager* target, const std::shared_ptr<Combat::IBuff>& buff) const
    {
        buffSet_.Invoke(buffSender, target, buff);
    }
    // The sender is given as the character and reaches the listeners as an object.
    void ExitAttackAnimation(Manager* sender, int stateHash, bool useAttackSkill) const
    {
        Engine::Object* object = dynamic_cast<Engine::Object*>(sender);
        attackAnimationExit_.InvokeFor(ListenerKey(object), object, stateHash, useAttackSkill);
    }
    void CustomAnimationTriggerCall(Manager* characterManager) const
    {
        customAnimationTriggerCalled_.InvokeFor(ListenerKey(characterManager), characterManager);
    }
    void CustomAnimationTriggerSet(Manager* characterManager, const std::string& triggerName) const
    {
        customAnimationTriggerSetted_.InvokeFor(ListenerKey(characterManager), characterManager, triggerName);
    }
    void UpdateAttackTargets() const { updateAttackTargets_.Invoke(); }
    void GroupChanged() const { groupChanged_.Invoke(); }
    void AllEnemiesKilled() const { allEnemiesKilled_.Invoke(); }

private:
    EventStream<std::shared_ptr<Level::OverkilledEventData>> characterOverkilled_;
    EventStream<Manager*> characterOverkillStarted_;
    KeyedEventStream<Manager*, const Manager*> characterDied_;
    EventStream<Manager*> readyForDestruction_;
    EventStream<Manager*> hpRestore_;
    KeyedEventStream<CharacterDamagedInfoPtr, const Manager*> characterDamaged_;
    EventStream<Manager*> characterFell_;
    KeyedEventStream<Manager*, const Manager*> animationEventAttackHit_;
    EventStream<Manager*> customFinishState_;
    EventStream<Manager*> changeState_;
    EventStream<int> enemiesWaveCleared_;
    EventStream<Manager*> heroSpawned_;
    EventStream<std::vector<Manager*>> spawnSquad_;
    EventStream<Engine::Unit> enemiesKilledTutorial_;

    ListenerList<Manager*, Level::LootItemType> lootItemCollected_;
    ListenerList<int, int, Engine::Object*, bool, DamageType> healthChanged_;
    ListenerList<Engine::Object*, Character::Stats, Character::Stats> statsUpdated_;
    ListenerList<Manager*, float, bool, bool> clipFillingUpdated_;
    ListenerList<Engine::Object*> dashOccured_;
    ListenerList<Engine::Object*> characterBlocked_;
    ListenerList<Engine::Object*, bool> movementStateChanged_;
    ListenerList<Engine::Object*, Engine::Transform*, bool> rotationTargetSet_;
    ListenerList<Engine::Object*> characterPushed_;
    ListenerList<Engine::Object*> enemiesSpawned_;
    ListenerList<Engine::Object*> characterAwakenAfterPush_;
    ListenerList<Engine::Object*, const AttackAction&, float, const std::string&> attackTimerElapsed_;
    ListenerList<Manager*> characterAttack_;
    ListenerList<Engine::Transform*, bool> playerTargetChanged_;
    ListenerList<Engine::Object*> characterTargetReached_;
    ListenerList<Manager*, bool> collisionWithObstacle_;
    ListenerList<Manager*> stateFinished_;
    ListenerList<Manager*, Manager*, const std::shared_ptr<Combat::IBuff>&> buffSet_;
    ListenerList<Engine::Object*, int, bool> attackAnimationExit_;
    ListenerList<Manager*> customAnimationTriggerCalled_;
    ListenerList<Manager*, const std::string&> customAnimationTriggerSetted_;
    ListenerList<> updateAttackTargets_;
    ListenerList<> groupChanged_;
    ListenerList<> allEnemiesKilled_;
};

} // namespace Brimrock::Services::Events
