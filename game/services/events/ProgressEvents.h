// Four small families of the game event bus: a hero's experience, the squad's mana-driven
// ultimate, the kill combo and stuck projectiles. Delivery follows EventKinds.h.
#pragma once

#include "engine/rx/Unit.h"
#include "engine/types/Object.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/records/AttackSkills.h"
#include "game/services/events/EventKinds.h"

#include <cstdint>
#include <memory>

namespace Brimrock::Character {
// A hero's experience component (level, current, previous and target experience).
class CharacterExperience;
} // namespace Brimrock::Character
namespace Brimrock::Combat {
// The component of a projectile that stays stuck in what it hit.
class BulletPierceController;
} // namespace Brimrock::Combat

namespace Brimrock::Services::Events {

// A change of a hero's experience. It holds the experience component itself, so a
// receiver reads the component's values as they are when it reads them.
class ExperienceInfo {
public:
    ExperienceInfo(Character::ICharacterManager* sender, Character::CharacterExperience* characterExperience)
        : sender_(sender), characterExperience_(characterExperience)
    {
    }
    Character::ICharacterManager* Sender() const { return sender_; }
    Character::CharacterExperience* CharacterExperience() const { return characterExperience_; }

private:
    Character::ICharacterManager* sender_;
    Character::CharacterExperience* characterExperience_;
};

// The squad's ultimate charge; published as given (not clamped).
class UltimateInfo {
public:
    UltimateInfo(float progress, float maxProgress) : progress_(progress), maxProgress_(maxProgress) {}
    float Progress() const { return progress_; }
    float MaxProgress() const { return maxProgress_; }

private:
    float progress_;
    float maxProgress_;
};

enum class UltimateActivationType : std::int32_t { None = 0, Button = 1, AutoInstant = 2, AutoOnStop = 3 };

using Skills::BulletPierceTargetType;

class CharacterExperienceEvents {
public:
    using Stream = Engine::ObservablePtr<std::shared_ptr<ExperienceInfo>>;

    CharacterExperienceEvents() = default;
    CharacterExperienceEvents(const CharacterExperienceEvents&) = delete;
    CharacterExperienceEvents& operator=(const CharacterExperienceEvents&) = delete;

    const Stream& ExperienceChanged() const { return experienceChanged_.Observable(); }
    const Stream& ExperienceLevelIncreased() const { return experienceLevelIncreased_.Observable(); }

    void ChangeExperience(const std::shared_ptr<ExperienceInfo>& info) const { experienceChanged_.Publish(info); }
    void NewLevelExperience(const std::shared_ptr<ExperienceInfo>& info) const { experienceLevelIncreased_.Publish(info); }

private:
    EventStream<std::shared_ptr<ExperienceInfo>> experienceChanged_;
    EventStream<std::shared_ptr<ExperienceInfo>> experienceLevelIncreased_;
};

class CharacterUltimateEvents {
public:
    CharacterUltimateEvents() = default;
    CharacterUltimateEvents(const CharacterUltimateEvents&) = delete;
    CharacterUltimateEvents& operator=(const CharacterUltimateEvents&) = delete;

    const Engine::ObservablePtr<std::shared_ptr<UltimateInfo>>& UltimateProgressChanged() const
    {
        return ultimateProgressChanged_.Observable();
    }
    const Engine::ObservablePtr<Engine::Unit>& UltimateUsed() const { return ultimateUsed_.Observable(); }
    const Engine::ObservablePtr<Engine::Unit>& UltimateUiClicked() const { return ultimateUiClicked_.Observable(); }
    const Engine::ObservablePtr<UltimateActivationType>& UltimateActivationTypeUpdated() const
    {
        return activationTypeUpdated_.Observable();
    }

    void ChangeUltimateProgress(const std::shared_ptr<UltimateInfo>& info) const { ultimateProgressChanged_.Publish(info); }
    void UseUltimate() const { ultimateUsed_.Publish(Engine::Unit::Default); }
    void ClickUltimateUi() const { ultimateUiClicked_.Publish(Engine::Unit::Default); }
    void UpdateActivationType(UltimateActivationType newType) const { activationTypeUpdated_.Publish(newType); }

private:
    EventStream<std::shared_ptr<UltimateInfo>> ultimateProgressChanged_;
    EventStream<Engine::Unit> ultimateUsed_;
    EventStream<Engine::Unit> ultimateUiClicked_;
    EventStream<UltimateActivationType> activationTypeUpdated_;
};

class ComboEvents {
public:
    ComboEvents() = default;
    ComboEvents(const ComboEvents&) = delete;
    ComboEvents& operator=(const ComboEvents&) = delete;

    // (combo count, combo time left in seconds, damage)
    Listeners<int, float, int>& OnComboUpdated() { return comboUpdated_; }
    // (combo count)
    Listeners<int>& OnComboElapsed() { return comboElapsed_; }

    void UpdateCombo(int comboCount, float timer, int damage) const { comboUpdated_.Invoke(comboCount, timer, damage); }
    void StopCombo(int comboCount) const { comboElapsed_.Invoke(comboCount); }

private:
    ListenerList<int, float, int> comboUpdated_;
    ListenerList<int> comboElapsed_;
};

class BulletsEvents {
public:
    using PierceListeners = Listeners<Engine::Object*, BulletPierceTargetType, Combat::BulletPierceController*>;

    BulletsEvents() = default;
    BulletsEvents(const BulletsEvents&) = delete;
    BulletsEvents& operator=(const BulletsEvents&) = delete;

    // (what the projectile stuck in, its kind, the projectile's pierce component)
    PierceListeners& OnBulletPierced() { return bulletPierced_; }

    void HandleBulletPierce(Engine::Object* target, BulletPierceTargetType type,
                            Combat::BulletPierceController* controller) const
    {
        bulletPierced_.Invoke(target, type, controller);
    }

private:
    ListenerList<Engine::Object*, BulletPierceTargetType, Combat::BulletPierceController*> bulletPierced_;
};

} // namespace Brimrock::Services::Events
