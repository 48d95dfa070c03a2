// An attack that strikes with an inner attack skill and then gives a buff to another hero
// of the squad: to one that does not hold a buff of that id yet, chosen at random, or,
// when every other hero holds it, to any of them. The attacker shows its effect on the
// ground at its feet. A squad of one gets no buff; the inner attack still happens.
//
// Each character runs its own copy of the inner skill: Copy copies it along, so two
// heroes made from one record strike each for itself. The buff is a template (never
// applied itself), shared by every copy. The attack controller's timer runs without a
// target for this kind (CanBeUsedWithoutTarget), and its attack fires without one.
// Main thread only.
#pragma once

#include "engine/core/Reflect.h"
#include "game/combat/IBuff.h"
#include "game/combat/records/AttackSkills.h"

#include <memory>
#include <string>

namespace Brimrock {

class BuffAttackSkill : public Skills::IAttackSkill {
public:
    Combat::BuffPtr buff;                 // the template given to an ally
    Skills::AttackSkillPtr attackSkill;   // the attack performed first
    std::string activeBuffVfxType;        // effect id played on the attacker, empty for none
    BRIM_FIELDS(buff, attackSkill, activeBuffVfxType)

    const std::string& Id() const override
    {
        static const std::string id = "BuffAttackSkill";
        return id;
    }
    bool CanRicochet() const override { return canRicochet_; }
    void SetCanRicochet(bool value) override { canRicochet_ = value; }
    bool CanGoThrough() const override { return canGoThrough_; }
    void SetCanGoThrough(bool value) override { canGoThrough_ = value; }
    bool CanBeUsedWithoutTarget() const override { return true; }
    bool ShouldGroupAttack() const override { return shouldGroupAttack_; }

    // The same buff and effect, a copy of the inner skill, the flags cleared.
    Skills::AttackSkillPtr Copy() const override;
    void Initialize(const std::shared_ptr<Data::CharacterInfo>& info, Character::ICharacterManager* sender) override;
    void TryAttack(Character::ICharacterManager* enemy, const Engine::Vector3& myPosition,
                   const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                   const std::string& destroyVfxName) override;
    // Releases the copy's inner skill.
    void Dispose() override;

    Character::ICharacterManager* Owner() const { return characterManager; }

private:
    Character::ICharacterManager* ChooseAlly() const;

    Character::ICharacterManager* characterManager = nullptr;
    bool canRicochet_ = false;
    bool canGoThrough_ = false;
    bool shouldGroupAttack_ = false;
};

} // namespace Brimrock
