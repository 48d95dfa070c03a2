// The abilities a character holds: one Ability component per held ability on the
// character's root, run every physics step and stopped when the root goes away.
//
//   AddAbility(info)     a new ability starts its components (each initialised and
//                        applied before the next); one already held (same Id) is upgraded
//   AddBulletBuffs(b)    every held ability marks a projectile the character fired
//
// Each holder runs its own copies of the asset's components (Copy), so holders of one
// asset share no state. An ability is appended to the held list only after its
// components have started, so a component does not see its own ability while it applies.
//
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "game/combat/records/Abilities.h"

#include <memory>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services {
class ITimeService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class IAbilitiesService;

class Ability final : public Engine::MonoBehaviour {
public:
    void Awake() override;
    // Copies the asset's components for `characterManager` and starts them in order.
    void Initialize(const Data::AbilityInfoPtr& abilityInfo, Character::ICharacterManager* characterManager);
    void Upgrade();
    void AddBulletBuffs(Engine::GameObject* bullet);
    // True when every component can still be raised (and for an ability without any).
    bool CanUpgrade() const;
    const std::vector<Data::AbilityComponentPtr>& AbilityComponents() const { return abilityComponents_; }
    template <class T>
    bool HasAbilityComponentType() const
    {
        for (const auto& component : abilityComponents_)
            if (component && component->IsAbilityComponentType<T>()) return true;
        return false;
    }
    const Data::AbilityInfoPtr& AbilityInfo() const { return abilityInfo_; }
    void SetAbilityInfo(Data::AbilityInfoPtr info) { abilityInfo_ = std::move(info); }

    void FixedUpdate() override;
    // Components are stopped, never started again by a later enable.
    void OnDisable() override;

private:
    std::shared_ptr<Services::ITimeService> timeService_;
    std::vector<Data::AbilityComponentPtr> abilityComponents_;
    Data::AbilityInfoPtr abilityInfo_;
};

class AbilitiesHandler : public Engine::MonoBehaviour {
public:
    virtual void Initialize(Character::ICharacterManager* manager) { characterManager_ = manager; }
    void AddAbility(const Data::AbilityInfoPtr& info);
    void AddBulletBuffs(Engine::GameObject* bullet);
    // Held abilities in the order they were received; they live as long as the character.
    const std::vector<Ability*>& AvailableAbilities() const { return availableAbilities_; }
    Character::ICharacterManager* CharacterManager() const { return characterManager_; }

protected:
    Character::ICharacterManager* characterManager_ = nullptr;

private:
    std::vector<Ability*> availableAbilities_;
};

// The heroes' kind: it also keeps the events and abilities services (for the level-up
// offer, which nothing opens yet).
class HeroAbilitiesHandler final : public AbilitiesHandler {
public:
    void Initialize(Character::ICharacterManager* manager) override;

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<IAbilitiesService> abilitiesService_;
};

} // namespace Brimrock::Combat
