// The animations controller on the kit's heroes and enemies: the attack speed that fits
// the attack clips into one attack period, the triggers, the hit moments that land the
// pending attack, death and overkill.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Resources.h"
#include "game/characters/presentation/AnimationsController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/CharacterRecords.h"

#include <gtest/gtest.h>

namespace CharactersTest {

namespace {

using Brimrock::Character::Animations::AnimationsController;

class AnimationsTest : public CharactersTest {
protected:
    static AnimationsController* AnimationsOf(ICharacterManager* character)
    {
        return character->Root()->GetComponent<AnimationsController>();
    }
    static Engine::Object* AsObject(ICharacterManager* character) { return dynamic_cast<Engine::Object*>(character); }
};

} // namespace

TEST_F(AnimationsTest, TheAttackClipsAreSpedUpToFillOneAttackPeriod)
{
    HeroManager* hero = MakeHero("Ranger");
    AnimationsController* animations = AnimationsOf(hero);
    ASSERT_NE(animations, nullptr);
    Engine::Animator* animator = animations->CharacterAnimator();
    ASSERT_NE(animator, nullptr);
    // An attack clip in capitals (0.5 s), a wind-up (0.3 s) and a clip that is neither.
    animator->SetRuntimeAnimatorController(Engine::AnimatorController::Parse(R"({
        "parameters": [{"name": "SpeedMultiplier", "type": "Float", "default": 1}, {"name": "attack", "type": "Trigger"},
                       {"name": "charge", "type": "Trigger"}, {"name": "isWalking", "type": "Bool"}],
        "clips": [{"name": "Idle", "length": 1}, {"name": "Hero_ATTACK", "length": 0.5}, {"name": "WindUp_Bow", "length": 0.3}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})"));
    int attacks = 0;
    auto& characters = Events().CharacterEvents();
    characters.FinishAttackTimer(AsObject(hero), [&attacks] { ++attacks; }, 2.0f, "");
    EXPECT_FLOAT_EQ(animator->GetFloat(AnimationsController::SpeedMultiplier), 1.6f);
    EXPECT_TRUE(animator->GetBool("attack"));
    EXPECT_FALSE(animator->GetBool("charge"));

    animator->ResetTrigger("attack");
    characters.FinishAttackTimer(AsObject(hero), [&attacks] { ++attacks; }, 1.0f, "charge");
    EXPECT_TRUE(animator->GetBool("charge")) << "the custom trigger in place of the attack";
    EXPECT_FALSE(animator->GetBool("attack"));

    // Two hit moments in one attack land the same pending attack twice.
    int hitEvents = 0;
    Keep(characters.OnAnimationEventAttackHit()->Subscribe([&hitEvents, hero](ICharacterManager* c) {
        if (c == hero) ++hitEvents;
    }));
    animations->EventsHandler()->OnHitEvent();
    animations->EventsHandler()->OnHitEvent();
    EXPECT_EQ(attacks, 2);
    EXPECT_EQ(hitEvents, 2);

    // Leaving an attack state lands it only with its attack skill.
    characters.ExitAttackAnimation(hero, 0, false);
    EXPECT_EQ(attacks, 2);
    characters.ExitAttackAnimation(hero, 0, true);
    EXPECT_EQ(attacks, 3);

    // Moving sets the speed back.
    characters.ChangeMovementState(AsObject(hero), true);
    EXPECT_FLOAT_EQ(animator->GetFloat(AnimationsController::SpeedMultiplier), 1.0f);
    EXPECT_TRUE(animator->GetBool(AnimationsController::IsRunning));
}

TEST_F(AnimationsTest, TheKitsModelsHitHalfwayThroughTheirAttackPeriod)
{
    HeroManager* hero = MakeHero("Mage");
    RunSeconds(1.0f);
    int attacks = 0;
    Events().CharacterEvents().FinishAttackTimer(AsObject(hero), [&attacks] { ++attacks; }, 2.0f, "");
    RunSeconds(0.2f);
    EXPECT_EQ(attacks, 0);
    RunSeconds(0.1f); // wind-up 0.15 and 0.1 of the attack clip at twice 0.5 s per second: 0.25 s
    EXPECT_EQ(attacks, 1);
    RunSeconds(1.0f);
    EXPECT_EQ(attacks, 1);
}

TEST_F(AnimationsTest, ADeadCharactersAttackTimersAreIgnored)
{
    HeroManager* hero = MakeHero("Ranger");
    Hit(hero, 100000); // the last-chance filter leaves it a little health
    RunSeconds(1.2f);  // past the after-hit immunity
    Hit(hero, 100000);
    ASSERT_TRUE(hero->StatsHandler()->IsDead());
    Engine::Animator* animator = AnimationsOf(hero)->CharacterAnimator();
    animator->ResetTrigger("attack");
    int attacks = 0;
    Events().CharacterEvents().FinishAttackTimer(AsObject(hero), [&attacks] { ++attacks; }, 2.0f, "");
    EXPECT_FALSE(animator->GetBool("attack"));
    AnimationsOf(hero)->EventsHandler()->OnHitEvent();
    EXPECT_EQ(attacks, 0);
}

TEST_F(AnimationsTest, AnOverkillEnemyPlaysItsDeathWhenItsOverkillEnds)
{
    auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>(Data().Enemies()->GetInfoPath("Goblin"));
    record->enableOverkill = true;
    record->isSkipOverkillAnimations = false;
    ICharacterManager* enemy = MakeEnemy("Goblin");
    Engine::Animator* animator = AnimationsOf(enemy)->CharacterAnimator();
    ASSERT_NE(animator, nullptr);
    Hit(enemy, 100000);
    ASSERT_TRUE(enemy->StatsHandler()->IsDead());
    EXPECT_TRUE(animator->GetBool(AnimationsController::Overkill));
    EXPECT_FALSE(animator->GetBool(AnimationsController::Dead)) << "the death itself starts no animation";
    Events().CharacterEvents().OverkillCharacter(std::make_shared<Brimrock::Level::OverkilledEventData>(enemy, true, false));
    EXPECT_TRUE(animator->GetBool(AnimationsController::Dead));
    record->enableOverkill = false;

    // Without overkill the death plays at once.
    ICharacterManager* plain = MakeEnemy("Goblin");
    Hit(plain, 100000);
    EXPECT_TRUE(AnimationsOf(plain)->CharacterAnimator()->GetBool(AnimationsController::Dead));
}

TEST_F(AnimationsTest, AnEmptyTriggerNameKeepsThePreviousCustomTrigger)
{
    ICharacterManager* enemy = MakeEnemy("Bull");
    auto& characters = Events().CharacterEvents();
    characters.CustomAnimationTriggerSet(enemy, "dash");
    characters.CustomAnimationTriggerSet(enemy, "");
    EXPECT_EQ(AnimationsOf(enemy)->CustomTrigger(), "dash");
    characters.CustomAnimationTriggerCall(enemy);
    EXPECT_TRUE(AnimationsOf(enemy)->CharacterAnimator()->GetBool("dash"));
}

} // namespace CharactersTest
