// The behaviour-skill controller and the melee behaviour skill over the real engine: the
// kit's Knight gets its tree with the variables its record and weapon give, a melee skill
// without a tree still takes the attack away from the controller's own timer, and a hero
// without a behaviour skill keeps its timer.
#include "tests/game/combat/CombatFixture.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/log/LogCapture.h"
#include "game/characters/behaviour_tree/SharedCharacterVariables.h"
#include "game/combat/skills/BehaviorSkills.h"

#include <gtest/gtest.h>

namespace CombatTest {

namespace {

using Brimrock::Combat::CharacterBehaviorSkillController;
using Brimrock::Skills::HeroMeleeAttackBehaviorSkill;

class BehaviorSkillTest : public CombatTest {
protected:
    static CharacterBehaviorSkillController* ControllerOf(ICharacterManager* hero)
    {
        return hero->Root()->GetComponent<CharacterBehaviorSkillController>();
    }
};

} // namespace

TEST_F(BehaviorSkillTest, TheKnightsTreeReadsItsRecordAndItsSword)
{
    ICharacterManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    CharacterBehaviorSkillController* controller = ControllerOf(knight);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(knight->BehaviorSkillController(), controller);
    EXPECT_TRUE(controller->HasSkill());
    auto* skill = dynamic_cast<HeroMeleeAttackBehaviorSkill*>(controller->Skill().get());
    ASSERT_NE(skill, nullptr);
    EXPECT_NE(controller->Skill(), knight->CharacterInfo()->BehaviorSkill) << "the hero's own copy";
    Engine::BT::BehaviorTree* tree = skill->BehaviorTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetGameObject(), knight->Root());
    EXPECT_EQ(tree->Asset(), dynamic_cast<HeroMeleeAttackBehaviorSkill&>(*knight->CharacterInfo()->BehaviorSkill).externalBehaviorTree);
    EXPECT_TRUE(tree->IsRunning());

    auto number = [&](const char* name) { return tree->GetVariable<Engine::BT::SharedFloat>(name)->Value(); };
    auto* hero = tree->GetVariable<Brimrock::Character::SharedHeroManagerClass>("HeroManager");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Get(), knight);
    EXPECT_FLOAT_EQ(number("DistanceSwitchAttackMode"), 3.0f) << "the record's attack radius";
    EXPECT_FLOAT_EQ(number("DistanceAttackRange"), skill->distanceAttackRange);
    EXPECT_FLOAT_EQ(number("PercentIncrementDistanceAttack"), 10.0f);
    EXPECT_FLOAT_EQ(number("DelayBeforeSwitchAttackMode"), 0.5f);
    EXPECT_FLOAT_EQ(number("DistanceLimitToGroup"), skill->distanceLimitToGroup);
    EXPECT_FLOAT_EQ(number("SplashAngle"), 140.0f) << "the sword's cone";
    EXPECT_EQ(tree->GetVariable<Engine::BT::SharedVector3>("WeaponOffset")->Value(), (Engine::Vector3{0, -1.0f, -0.6f}));
    EXPECT_FLOAT_EQ(tree->GetVariable<Engine::BT::SharedAnimationCurve>("SpeedAttackCurve")->Value().Evaluate(0.0f),
                    skill->speedAttackCurve.Evaluate(0.0f));
}

// A melee behaviour skill without a tree logs its error; the hero still counts as having a
// behaviour skill, so its attack controller runs no timer of its own.
TEST_F(BehaviorSkillTest, AMeleeSkillWithoutATreeLogsAndStillCountsAsASkill)
{
    auto record = dynamic_cast<HeroMeleeAttackBehaviorSkill*>(Data().Heroes()->GetInfo("Knight")->BehaviorSkill.get());
    ASSERT_NE(record, nullptr);
    record->externalBehaviorTree = nullptr;
    Engine::LogCapture log;
    ICharacterManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "[HeroMeleeAttackBehaviorSkill] Initialize error externalBehaviorTree is null"));
    CharacterBehaviorSkillController* controller = ControllerOf(knight);
    EXPECT_TRUE(controller->HasSkill());
    EXPECT_EQ(dynamic_cast<HeroMeleeAttackBehaviorSkill&>(*controller->Skill()).BehaviorTree(), nullptr);
    EXPECT_EQ(knight->Root()->GetComponent<Engine::BT::BehaviorTree>(), nullptr);

    ICharacterManager* goblin = SpawnEnemy("Goblin", {2.0f, 0.0f, 1.0f});
    Place(knight, {1.0f, 0.0f, 1.0f});
    AttackOf(knight)->SetAttackTarget(goblin->Root()->GetTransform());
    RunSeconds(3.0f);
    for (const HandOver& h : handOvers) EXPECT_NE(h.sender, dynamic_cast<Engine::Object*>(knight));
}

// A hero whose record names no behaviour skill gets an empty controller and keeps its timer.
TEST_F(BehaviorSkillTest, AHeroWithoutABehaviourSkillKeepsItsTimer)
{
    ICharacterManager* ranger = MakeHero("Ranger");
    ASSERT_NE(ranger, nullptr);
    CharacterBehaviorSkillController* controller = ControllerOf(ranger);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->HasSkill());
    EXPECT_EQ(ranger->Root()->GetComponent<Engine::BT::BehaviorTree>(), nullptr);
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 1.0f});
    Place(ranger, {1.0f, 0.0f, 1.0f});
    AttackOf(ranger)->SetAttackTarget(goblin->Root()->GetTransform());
    RunSeconds(3.0f);
    bool attacked = false;
    for (const HandOver& h : handOvers) attacked = attacked || h.sender == dynamic_cast<Engine::Object*>(ranger);
    EXPECT_TRUE(attacked);
}

} // namespace CombatTest
