// The enemy's attack component (a timer that runs while blocked, the states that skip the
// attack animation) and the target marker under an aimed-at enemy.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/render/Material.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/combat/attack/CharacterTargetMarker.h"
#include "game/combat/attack/EnemyAttackController.h"

#include <gtest/gtest.h>

namespace CombatTest {

// A running pattern that answers only whether it skips the attack animation.
class SkipState final : public Brimrock::Character::IEnemyBehaviourStateController {
public:
    // Tests flip this in the middle of a run; at the default false a running state lets the attack
    // go ahead as usual.
    bool skip = false;

    Brimrock::Data::EnemyActionType ActionType() const override { return Brimrock::Data::EnemyActionType::AttackBehavior; }
    bool SkipAnimationWithCallActionType() const override { return skip; }
    float StateTime() const override { return 0.0f; }
    bool UseCustomActionTrigger() const override { return false; }
    std::string CustomTriggerName() const override { return {}; }
    std::string AnimationClipName() const override { return {}; }
    bool IsRandomTimer() const override { return false; }
    bool IsOnceUsed() const override { return false; }
    Engine::Vector2 RandomPercents() const override { return {}; }
    bool IsCustomAttack() const override { return false; }
    Brimrock::Skills::AttackSkillPtr AttackSkill() const override { return nullptr; }
    Brimrock::Skills::MovementSkillPtr MovementSkill() const override { return nullptr; }
    Brimrock::Data::BehaviourStateFinishType StateFinishType() const override
    {
        return Brimrock::Data::BehaviourStateFinishType::None;
    }
    Brimrock::Data::MovementStateType MovementType() const override { return Brimrock::Data::MovementStateType::None; }
    float MinimumFollowingDistance() const override { return 0.0f; }
    float MaximumFollowingDistance() const override { return 0.0f; }
    bool FixRotationOnPlayer() const override { return false; }
    bool CollideWithPlayer() const override { return false; }
    bool CollideWithWalls() const override { return false; }
    bool DamageOnCollision() const override { return false; }
    bool EndStateOnCollision() const override { return false; }
    std::optional<float> PlayerCollisionRadius() const override { return std::nullopt; }
    std::optional<float> WallCollisionRadius() const override { return std::nullopt; }
    // The callback passed in is dropped and nothing is stored, so this state never reports
    // anything back; it starts and stops only through the running flag of StubBehaviour.
    void Initialize(ICharacterManager*, const Brimrock::Data::CharacterVfxsInfoPtr&, std::function<void()>) override {}
    void CustomFixedUpdate() override {}
    void Dispose() override {}
    void FinishState() override {}
};

// The behaviour on the enemy's root; none running until a test gives it a state.
class StubBehaviour final : public Engine::MonoBehaviour, public Brimrock::Character::IEnemyBehaviourController {
public:
    // Held by value, so the state lives exactly as long as the component, and pointers from
    // GetCurrentBehaviour must not outlive it.
    SkipState state;
    bool running = false;
    Brimrock::Data::EnemyActionType CurrentActionType() const override { return state.ActionType(); }
    // Null stands for no running pattern. The const_cast is needed because the method is const
    // while the interface returns a mutable pointer.
    Brimrock::Character::IEnemyBehaviourStateController* GetCurrentBehaviour() const override
    {
        return running ? const_cast<SkipState*>(&state) : nullptr;
    }
};

} // namespace CombatTest

// Placed at global scope with the qualified name, which is why the namespace closes above it and
// opens again below.
BRIM_COMPONENT(CombatTest::StubBehaviour, "CombatTest")

namespace CombatTest {

namespace {

using Brimrock::Combat::CharacterTargetMarkerView;
using Brimrock::Combat::CharacterTargetVisualPresenter;
using Brimrock::Combat::EnemyAttackController;
using Engine::Vector3;

// The walker stands at x = 2 with an attack distance of 2 and the hero at x = 3, so the hero
// starts in range. Attack speed stays at the 1.0 of WalkerStats, which makes the period one
// second. Tests step the controller by hand and read the fixture's handOvers, where each due
// attack is recorded but not carried out.
class EnemyAttackTest : public EnemyCombatTest {
protected:
    void SetUp() override
    {
        // Must come first: it builds the room that MakeWalker parents to and subscribes the
        // handOvers recorder.
        EnemyCombatTest::SetUp();
        enemy = MakeWalker({2.0f, 0.0f, 2.0f});
        enemy->info->attackDistance = 2.0f;
        behaviour = enemy->GetGameObject()->AddComponent<StubBehaviour>();
        attack = enemy->GetGameObject()->AddComponent<EnemyAttackController>();
        auto skill = std::make_shared<Brimrock::Skills::MeleeAttackSkill>();
        // The stats go in as a raw pointer into the walker, while the info record is shared with
        // it.
        attack->Initialize(&enemy->stats, enemy, nullptr, skill, enemy->info);
        hero = Engine::GameObject::Create("Hero");
        hero->GetTransform()->SetPosition({3.0f, 0.0f, 2.0f});
    }
    // `seconds` of physics steps of 0.02 s.
    void Steps(float seconds)
    {
        // Adding 0.5 rounds to the nearest step, because the cast cuts off: 0.9 / 0.02 may come
        // out just under 45 and would otherwise lose a step.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) attack->PhysicsStep(0.02f);
    }

    Walker* enemy = nullptr;
    StubBehaviour* behaviour = nullptr;
    EnemyAttackController* attack = nullptr;
    Engine::GameObject* hero = nullptr;
};

TEST_F(EnemyAttackTest, TheTimerRunsWhileBlockedSoTheFirstUnblockedStepAttacks)
{
    EXPECT_EQ(attack->EnemyInfo(), enemy->info);
    attack->SetAttackTarget(hero->GetTransform());
    attack->SetAttackState(false);
    // 150 steps, three whole periods. The timer keeps falling below zero rather than stopping or
    // restarting, and that is what lets the single step after unblocking attack.
    Steps(3.0f);
    EXPECT_TRUE(handOvers.empty());
    EXPECT_LT(attack->CurrentAttackTimer(), 0.0f);

    attack->SetAttackState(true);
    attack->PhysicsStep(0.02f);
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(handOvers[0].sender, enemy));
    EXPECT_FLOAT_EQ(handOvers[0].speed, 1.0f);
    EXPECT_TRUE(attack->IsAttacking());
    // The attack sets the timer to a full period and does not carry over the time spent below
    // zero, so the long block earns no burst of attacks.
    EXPECT_FLOAT_EQ(attack->CurrentAttackTimer(), 1.0f);
    // 45 steps leave about 0.1 s on the timer; the 10 steps after them cross zero. The second
    // hand-over comes although the action of the first was never called.
    Steps(0.9f);
    EXPECT_EQ(handOvers.size(), 1u);
    Steps(0.2f);
    EXPECT_EQ(handOvers.size(), 2u);
}

TEST_F(EnemyAttackTest, ATargetComingIntoRangeIsAttackedAtOnce)
{
    // Four units from the walker, twice its attack distance. The 2 s spent here use up the timer,
    // so one step is enough once the hero is 1.5 away.
    hero->GetTransform()->SetPosition({6.0f, 0.0f, 2.0f});
    attack->SetAttackTarget(hero->GetTransform());
    Steps(2.0f);
    EXPECT_TRUE(handOvers.empty());
    hero->GetTransform()->SetPosition({3.5f, 0.0f, 2.0f});
    attack->PhysicsStep(0.02f);
    EXPECT_EQ(handOvers.size(), 1u);
}

TEST_F(EnemyAttackTest, AStateThatSkipsTheAnimationRestartsTheTimerWithoutAttacking)
{
    behaviour->running = true;
    behaviour->state.skip = true;
    attack->SetAttackTarget(hero->GetTransform());
    Steps(3.0f);
    EXPECT_TRUE(handOvers.empty());
    // Unlike a blocked attack, a skipped one restarts the timer, so even after 3 s it lies above
    // zero and within one period.
    EXPECT_GT(attack->CurrentAttackTimer(), 0.0f);
    EXPECT_LE(attack->CurrentAttackTimer(), 1.0f);

    behaviour->state.skip = false;
    // Whatever was left on the timer is at most 1 s, so 50 steps reach one attack, and too few
    // remain for a second.
    Steps(1.0f);
    EXPECT_EQ(handOvers.size(), 1u);
    // Without a running state the enemy attacks as usual.
    behaviour->running = false;
    Steps(1.0f);
    EXPECT_EQ(handOvers.size(), 2u);
}

TEST_F(EnemyAttackTest, TheHandOverCarriesTheStateTriggerAndItsCallbackStrikes)
{
    auto ram = std::make_shared<Brimrock::Skills::BullRamAttackSkill>();
    // The walker faces +z and the hero stands to its +x side, so a full circle keeps facing out of
    // the test; the check range of 2 covers the distance of 1.
    ram->splashAngle = 360.0f;
    ram->attackCheckRange = 2.0f;
    attack->SetAttackSkill(ram, "Ram");
    attack->SetAttackTarget(hero->GetTransform());
    // 55 steps, just over one period: long enough for one hand-over and too short for two.
    Steps(1.1f);
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].trigger, "Ram");
    // Stands in for the animation reaching its strike. Only this call announces the attack to the
    // attacks record and ends IsAttacking; the hand-over alone does neither.
    handOvers[0].action();
    EXPECT_EQ(attacks.size(), 1u);
    EXPECT_FALSE(attack->IsAttacking());
}

// Drives the marker through the player-target event, as aiming heroes would, and reads back its
// size, colour and active flag. The timings follow from a 0.2 s delay and a 0.25 s fade, so a full
// marker is gone 0.45 s after the last aim ends.
class MarkerTest : public EnemyCombatTest {
protected:
    void SetUp() override
    {
        EnemyCombatTest::SetUp();
        enemy = MakeWalker({3.0f, 0.0f, 5.0f});
        Engine::GameObject* skin = Engine::GameObject::Create("Skin");
        skin->GetTransform()->SetParent(enemy->GetTransform());
        // A scale other than 1 shows that the marker's base scale is taken from the skin.
        skin->GetTransform()->SetLocalScale(Vector3::one * 1.5f);
        presenter = enemy->GetGameObject()->AddComponent<CharacterTargetVisualPresenter>();
        presenter->Initialize(enemy->GetTransform(), skin->GetTransform());
    }
    void Aim(bool enable) { Events().CharacterEvents().ChangePlayerTarget(enemy->GetTransform(), enable); }
    // Relative to the base scale, so 1 means full size. Like Active and Colour it dereferences the
    // marker, which is null until the first Aim(true).
    float Shown() const { return presenter->Marker()->GetTransform()->LocalScale().x / presenter->BaseScale(); }
    bool Active() const { return presenter->Marker()->GetGameObject()->ActiveSelf(); }
    Engine::Color Colour() const
    {
        return presenter->Marker()->meshRenderer.Get()->Material()->GetColor("_Color");
    }

    Walker* enemy = nullptr;
    CharacterTargetVisualPresenter* presenter = nullptr;
};

TEST_F(MarkerTest, TheMarkerIsMadeOnTheFirstAimAtFullSize)
{
    EXPECT_FLOAT_EQ(presenter->ScaleDuration(), 0.25f);
    EXPECT_FLOAT_EQ(presenter->HideDelay(), 0.2f);
    // Aims at other characters change nothing.
    Events().CharacterEvents().ChangePlayerTarget(Engine::GameObject::Create("Other")->GetTransform(), true);
    EXPECT_EQ(presenter->Marker(), nullptr);

    Aim(true);
    CharacterTargetMarkerView* marker = presenter->Marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetTransform()->Parent(), enemy->GetTransform());
    EXPECT_FLOAT_EQ(presenter->BaseScale(), 1.5f);
    EXPECT_EQ(Colour(), marker->enabledColor);
    // No frame has run since the aim, so the first showing starts at full size instead of scaling
    // in.
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
    EXPECT_TRUE(Active());
    EXPECT_EQ(presenter->UsedBy(), 1);
}

TEST_F(MarkerTest, TheMarkerStaysWhileAHeroStillAimsAndFadesAfterTheLastLeaves)
{
    Aim(true);
    Aim(true);
    RunSeconds(0.3f);
    Aim(false);
    // Well past the 0.45 s of delay and fade: the marker stays because two aims were counted and
    // only one has ended.
    RunSeconds(1.0f);
    EXPECT_EQ(presenter->UsedBy(), 1);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(Shown(), 1.0f);

    Aim(false);
    RunSeconds(0.15f);
    EXPECT_FLOAT_EQ(Shown(), 1.0f); // the delay
    EXPECT_EQ(Colour(), presenter->Marker()->enabledColor);
    // Now 0.3 s after the last aim ended, which is 0.1 s into the fade. The colour has changed and
    // the size is shrinking, but the object stays active until the fade ends at 0.45 s.
    RunSeconds(0.15f);
    EXPECT_EQ(Colour(), presenter->Marker()->disabledColor);
    EXPECT_LT(Shown(), 1.0f);
    EXPECT_TRUE(Active());
    RunSeconds(0.25f);
    EXPECT_FALSE(Active());
}

TEST_F(MarkerTest, ANewAimDuringTheDelayCancelsTheHideAndScalesBackToFull)
{
    Aim(true);
    RunSeconds(0.3f);
    Aim(false);
    // Half of the delay. The 1 s run after the new aim would outlast the rest of the delay and the
    // fade if the hide were still pending.
    RunSeconds(0.1f);
    Aim(true);
    RunSeconds(1.0f);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
    EXPECT_EQ(Colour(), presenter->Marker()->enabledColor);

    // And during the fade: back up from the current size.
    Aim(false);
    RunSeconds(0.3f);
    const float fading = Shown();
    EXPECT_LT(fading, 1.0f);
    Aim(true);
    // Checked before any frame runs: the colour returns at once, while the size needs time to grow
    // back.
    EXPECT_EQ(Colour(), presenter->Marker()->enabledColor);
    RunSeconds(0.5f);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
}

TEST_F(MarkerTest, AHalfShownMarkerFadesInHalfTheDuration)
{
    // Shown again after a full hide, it scales in from nothing.
    Aim(true);
    Aim(false);
    RunSeconds(0.6f);
    ASSERT_FALSE(Active());
    Aim(true);
    EXPECT_TRUE(Active());
    while (Shown() < 0.5f) Engine::Runtime::Run(1);
    const float half = Shown();
    // Guards the timing below: one frame may overshoot 0.5, but the marker must still be clearly
    // short of full size.
    ASSERT_LT(half, 0.75f);
    Aim(false);
    const float fade = half * 0.25f;
    // With half at 0.5 the fade lasts 0.125 s, so this stops at 0.275 s, 60% through it. The next
    // run goes to 120% plus two frames, about 0.35 s, where a fade of fixed length would still be
    // showing until 0.45 s.
    RunSeconds(0.2f + 0.6f * fade);
    EXPECT_TRUE(Active());
    RunSeconds(0.6f * fade + 2.0f * Frame);
    EXPECT_FALSE(Active());
}

TEST_F(MarkerTest, TheMarkerStandsLevelOnTheFloorUnderItsEnemyAndGoesWithIt)
{
    Aim(true);
    enemy->GetTransform()->SetPosition({4.0f, 2.0f, 6.0f});
    enemy->GetTransform()->SetRotation(Engine::Quaternion::Euler(20.0f, 0.0f, 0.0f));
    // The marker is a child of the enemy and would inherit its height and tilt; a frame has to run
    // before it is back on the floor and level.
    Engine::Runtime::Run(1);
    Engine::Transform* marker = presenter->Marker()->GetTransform();
    EXPECT_EQ(marker->Position(), Vector3(4.0f, 0.0f, 6.0f));
    EXPECT_NEAR(Vector3::Angle(marker->Up(), Vector3::up), 0.0f, 0.01f);

    // Disabling the presenter hides the marker even though the aim has not ended.
    presenter->SetEnabled(false);
    EXPECT_FALSE(Active());
    presenter->SetEnabled(true);
    presenter->DestroyCharacterTargetPosition();
    // The marker is looked up again after a frame; the transform pointer taken above must not be
    // used past this point.
    Engine::Runtime::Run(1);
    EXPECT_EQ(presenter->Marker(), nullptr);
}

} // namespace

} // namespace CombatTest
