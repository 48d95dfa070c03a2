/*
 * Gives a character its own copy of a behavior skill and runs that copy through a behavior tree.
 * The controller copies the shared definition, initializes the copy and forwards updates until it
 * is disposed. The melee skill adds a tree component to the character's root, loads the tree asset
 * and fills its variables once from the character and the skill's settings. After that each Update
 * ticks the tree.
 */
#include "game/combat/skills/BehaviorSkills.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/services/data/CharacterRecords.h"

#include <any>

namespace Brimrock::Skills {

// The tree handle is cleared because it belongs to one character: a copy that kept it would tick
// the tree of the instance it was copied from.
BehaviorSkillPtr HeroMeleeAttackBehaviorSkill::Copy() const
{
    auto copy = std::make_shared<HeroMeleeAttackBehaviorSkill>(*this);
    copy->behaviorTree = nullptr;
    return copy;
}

// Either early return leaves the tree handle as it was, which on a fresh copy is empty, so Update
// then does nothing.
void HeroMeleeAttackBehaviorSkill::Initialize(Character::ICharacterManager* characterManager)
{
    if (!externalBehaviorTree) {
        Corvel::CustomDebug::LogError("[HeroMeleeAttackBehaviorSkill] Initialize error externalBehaviorTree is null");
        return;
    }
    Engine::GameObject* root = characterManager ? characterManager->Root() : nullptr;
    if (!root) return;
    auto* tree = root->AddComponent<Engine::BT::BehaviorTree>();
    tree->startWhenEnabled = true;
    tree->SetAsset(externalBehaviorTree);
    behaviorTree = tree;
    // Comes after SetAsset so that the lookup of an existing HeroManager variable sees the loaded
    // tree. The root check above also guarantees a non-null manager, which WriteVariables
    // dereferences.
    WriteVariables(*tree, characterManager);
}

void HeroMeleeAttackBehaviorSkill::WriteVariables(Engine::BT::BehaviorTree& tree,
                                                  Character::ICharacterManager* characterManager) const
{
    // The hero's variable class belongs to the characters library, above this one: it is
    // made by its registered name and takes any character manager, keeping only a hero.
    const std::any hero(characterManager);
    // A variable the tree already has is reused. Otherwise one is created by type name, and if
    // that name is not registered or makes another kind of object, HeroManager stays unset.
    if (Engine::BT::SharedVariable* existing = tree.GetVariable("HeroManager")) {
        existing->SetValueAny(hero);
    } else if (Engine::TypeId type = Engine::TypeRegistry::FindByName(HeroManagerVariableType)) {
        if (auto made = std::dynamic_pointer_cast<Engine::BT::SharedVariable>(type->CreateInstance())) {
            made->SetValueAny(hero);
            tree.SetVariable("HeroManager", *made);
        }
    }
    auto info = characterManager->CharacterInfo();
    // The names are plain strings that must match those used in the tree asset; the compiler will
    // not catch a rename. Without character info the switch distance is 0.
    tree.SetVariableValue("DistanceSwitchAttackMode", info ? info->AttackRadius() : 0.0f);
    tree.SetVariableValue("PercentIncrementDistanceAttack", percentIncrementDistanceAttack);
    tree.SetVariableValue("DistanceAttackRange", distanceAttackRange);
    tree.SetVariableValue("SpeedAttackCurve", speedAttackCurve);
    tree.SetVariableValue("DelayBeforeSwitchAttackMode", delayBeforeSwitchAttackMode);
    tree.SetVariableValue("DistanceLimitToGroup", distanceLimitToGroup);
    Combat::IAttackController* attack = characterManager->AttackController();
    auto skill = attack ? attack->GetAttackSkill() : nullptr;
    // The splash values are written only if the attack controller already holds a melee skill at
    // this moment; they are not read again later.
    if (auto* melee = dynamic_cast<MeleeAttackSkill*>(skill.get())) {
        tree.SetVariableValue("SplashAngle", melee->splashAngle);
        tree.SetVariableValue("WeaponOffset", melee->offset);
    }
}

void HeroMeleeAttackBehaviorSkill::Update()
{
    if (Engine::BT::BehaviorTree* tree = behaviorTree.Get()) tree->Tick();
}

} // namespace Brimrock::Skills

namespace Brimrock::Combat {

// A null skill is allowed and leaves the controller idle.
void CharacterBehaviorSkillController::Initialize(Character::ICharacterManager* characterManager,
                                                  const Skills::BehaviorSkillPtr& behaviorSkill)
{
    if (!behaviorSkill) return;
    behaviorSkills = behaviorSkill->Copy();
    if (behaviorSkills) behaviorSkills->Initialize(characterManager);
}

void CharacterBehaviorSkillController::Dispose()
{
    if (disposed_) return;
    // Set before the skill's Dispose, so a repeated or nested call returns at once, and Update
    // stops forwarding from here on.
    disposed_ = true;
    if (behaviorSkills) behaviorSkills->Dispose();
}

void CharacterBehaviorSkillController::Update()
{
    if (!disposed_ && behaviorSkills) behaviorSkills->Update();
}

} // namespace Brimrock::Combat

using namespace Brimrock;

BRIM_RECORD(Skills::HeroMeleeAttackBehaviorSkill, "Brimrock.Skills", .Base<Skills::ICharacterBehaviorSkill>())
BRIM_COMPONENT(Combat::CharacterBehaviorSkillController, "Brimrock.Skills")
