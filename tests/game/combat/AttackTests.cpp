// The attack controller's common part: the damage roll, the attack distance, what the
// callback does without a target or while blocked, the attack-speed modifiers, the timer,
// the aim prediction and the room clamp of the aim point.
#include "tests/game/combat/CombatFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/content/Serialization.h"
#include "engine/math/Random.h"
#include "engine/math/Rect.h"
#include "game/characters/IMovementController.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/combat/attack/AttackTargetPositioningHelper.h"
#include "game/services/data/CharacterRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace CombatTest {

using Brimrock::Combat::AttackControllerBase;
using Brimrock::Helpers::AttackTargetPositioningHelper;
using Engine::Vector3;

// The common part alone, as an enemy's controller would use it.
class BaseAttack final : public AttackControllerBase {
};

// The defaults make the sums easy: 2 attacks per second is an attack time of 0.5 s, and a chance
// of 0 rules out critical hits until a test raises it.
struct FakeStats final : Brimrock::Character::IStatsHandler {
    int base = 10;
    float critChance = 0.0f;
    float critAttack = 150.0f;
    float attackSpeed = 2.0f;
    bool dead = false;
    int Health() const override { return dead ? 0 : 100; }
    bool IsDead() const override { return dead; }
    float AttackSpeed() const override { return attackSpeed; }
    float CritChance() const override { return critChance; }
    float CritAttack() const override { return critAttack; }
    int GetBaseDamage() const override { return base; }
};

struct FakeMover final : Brimrock::Character::IMovementController {
    Vector3 velocity;
    Brimrock::Services::Events::ListenerList<bool> blocked;
    Brimrock::Services::Events::Listeners<bool>& OnBlockedByAim() override { return blocked; }
    Vector3 MovementSpeed() const override { return velocity; }
};

// A character that is only a root and a mover.
class Dummy final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    FakeMover mover;
    Engine::GameObject* Root() const override { return GetGameObject(); }
    Brimrock::Character::IMovementController* MovementController() const override
    {
        // The interface asks a const method for a mutable mover, so the cast drops the const. That
        // is legal here because AddComponent creates the Dummy as a non-const object.
        return const_cast<FakeMover*>(&mover);
    }
};

} // namespace CombatTest

// The registration stands at global scope with qualified names, which is why the namespace is
// closed above and reopened below.
BRIM_COMPONENT(CombatTest::BaseAttack, "CombatTest")
BRIM_COMPONENT(CombatTest::Dummy, "CombatTest")

namespace CombatTest {

namespace {

// GoogleTest builds a new fixture for each test, so changes to `stats` never reach the next one.
// Within a test, all controllers share that one object by address.
class AttackBaseTest : public CombatTest {
protected:
    // A controller on its own object at the origin, with `skill` (a copy is made).
    BaseAttack* MakeAttack(const Brimrock::Skills::AttackSkillPtr& skill, float distance = 5.0f)
    {
        Engine::GameObject* owner = Engine::GameObject::Create("Attacker");
        auto* attack = owner->AddComponent<BaseAttack>();
        auto info = std::make_shared<Brimrock::Data::HeroInfo>();
        info->attackPredictionCoeff = 1.0f;
        attack->Initialize(&stats, nullptr, nullptr, skill, info);
        // Set after Initialize, so the test's distance is the last one written.
        attack->SetAttackDistance(distance);
        return attack;
    }
    // A target is a bare object without a character component, so it has a position but no mover
    // or health.
    Engine::GameObject* MakeTarget(const Vector3& at)
    {
        Engine::GameObject* target = Engine::GameObject::Create("Target");
        target->GetTransform()->SetPosition(at);
        return target;
    }
    FakeStats stats;
};

std::shared_ptr<Brimrock::Skills::RangeAttackSkill> RangeSkill()
{
    auto skill = std::make_shared<Brimrock::Skills::RangeAttackSkill>();
    skill->projectileType = "Arrow";
    return skill;
}

} // namespace

TEST_F(AttackBaseTest, CriticalHitsFollowTheChanceAndRoundHalfToEven)
{
    struct Case {
        float chance;
        int base;
        int critical; // the damage of a critical hit at CritAttack 150
    };
    // 7 x 1.5 = 10.5 gives 10 and 9 x 1.5 = 13.5 gives 14, so halves go to the even neighbour;
    // rounding half up would give 11 for the first. The chance 50.5 shows that the fraction
    // counts: a roll of 50 is critical, which it would not be if the chance were cut to 50.
    for (const Case c : {Case{0.0f, 7, 10}, Case{100.0f, 7, 10}, Case{100.0f, 9, 14}, Case{50.5f, 9, 14}}) {
        stats.critChance = c.chance;
        stats.base = c.base;
        BaseAttack* attack = MakeAttack(RangeSkill());
        // Seeding after MakeAttack gives each case the same 200 rolls, whatever the setup may have
        // drawn.
        Engine::Random::InitState(3);
        for (int i = 0; i < 200; ++i) {
            // The roll the controller is about to draw.
            const auto state = Engine::Random::State();
            const int r = Engine::Random::Range(0, 100);
            // Putting the state back lets the controller draw the same number again; without it,
            // the controller would get the following roll and the comparison below would mean
            // nothing. This relies on CalculateDamage making the same Range(0, 100) draw first.
            Engine::Random::SetState(state);
            bool isCritical = false;
            const int damage = attack->CalculateDamage(isCritical);
            // The comparison is strict: with chance 0 even a roll of 0 is not critical.
            EXPECT_EQ(isCritical, c.chance > static_cast<float>(r)) << "chance " << c.chance << ", roll " << r;
            EXPECT_EQ(damage, isCritical ? c.critical : c.base);
        }
    }
}

TEST_F(AttackBaseTest, ACriticalHitBeyondTheLargestDamageSaturates)
{
    stats.critChance = 100.0f;
    // Half the largest int is 1073741823, and four times that is 4294967292, about twice what an
    // int holds. Converting such a float to int is undefined in C++, so the limit has to be
    // applied before the conversion.
    stats.base = std::numeric_limits<int>::max() / 2;
    stats.critAttack = 400.0f;
    bool isCritical = false;
    EXPECT_EQ(MakeAttack(RangeSkill())->CalculateDamage(isCritical), std::numeric_limits<int>::max());
    EXPECT_TRUE(isCritical);
}

TEST_F(AttackBaseTest, ATargetExactlyAtTheAttackDistanceCanBeAttackedAndHeightIsIgnored)
{
    BaseAttack* attack = MakeAttack(RangeSkill(), 5.0f);
    EXPECT_TRUE(attack->IsAttackBlocked()) << "no target";
    // On the ground 3 and 4 give exactly 5, the attack distance. If the height of 40 counted, the
    // distance would be about 40.3 and the target out of reach.
    attack->SetAttackTarget(MakeTarget({3.0f, 40.0f, 4.0f})->GetTransform());
    EXPECT_FLOAT_EQ(attack->GetTargetDistance(), 5.0f);
    EXPECT_FALSE(attack->IsAttackBlocked());
    // About 5.00008 away: just past the limit, yet far enough from 5 for a float to tell them
    // apart.
    attack->SetAttackTarget(MakeTarget({3.0f, 0.0f, 4.0001f})->GetTransform());
    EXPECT_TRUE(attack->IsAttackBlocked());
    // Back in reach, so the switch is the one thing left that can block.
    attack->SetAttackTarget(MakeTarget({3.0f, 0.0f, 4.0f})->GetTransform());
    attack->SetAttackState(false);
    EXPECT_TRUE(attack->IsAttackBlocked()) << "the switch blocks a target in reach";
}

TEST_F(AttackBaseTest, WithoutATargetMeleeAndRamStrikeAtNothingWhileRangeDoesNothing)
{
    struct Strike {
        ICharacterManager* enemy;
        Vector3 aim;
    };
    std::vector<Strike> strikes;
    auto& melee = Brimrock::Skills::MeleeAttackSkill::Runtime();
    auto& ram = Brimrock::Skills::BullRamAttackSkill::Runtime();
    auto& range = Brimrock::Skills::RangeAttackSkill::Runtime();
    // Runtime() returns a reference, so the assignments below change the object itself. The
    // earlier functions are kept to be put back at the end.
    const auto meleeBefore = melee.tryAttack;
    const auto ramBefore = ram.tryAttack;
    const auto rangeBefore = range.tryAttack;
    // The generic first parameter lets one recorder fit the hooks of all three skills.
    auto record = [&strikes](auto&, const Brimrock::Skills::AttackRequest& r) { strikes.push_back({r.enemy, r.aimPoint}); };
    melee.tryAttack = record;
    ram.tryAttack = record;
    range.tryAttack = record;

    struct Case {
        Brimrock::Skills::AttackSkillPtr skill;
        bool strikes;
    };
    for (const Case& c : {Case{std::make_shared<Brimrock::Skills::MeleeAttackSkill>(), true},
                          Case{std::make_shared<Brimrock::Skills::BullRamAttackSkill>(), true},
                          Case{RangeSkill(), false}}) {
        strikes.clear();
        attacks.clear();
        BaseAttack* attack = MakeAttack(c.skill);
        Engine::GameObject* target = MakeTarget({1.0f, 0.0f, 0.0f});
        attack->SetAttackTarget(target->GetTransform());
        // The controller had a target and lost it, which differs from never having one: it still
        // holds something that refers to a destroyed object. DestroyImmediate makes the loss take
        // effect before Attack runs.
        Engine::DestroyImmediate(target);
        attack->Attack();
        // Fatal on a mismatch, because strikes[0] is read below. The second count covers the
        // attack event, so a ranged attack without a target must neither strike nor announce
        // itself.
        ASSERT_EQ(strikes.size(), c.strikes ? 1u : 0u) << c.skill->Id();
        EXPECT_EQ(attacks.size(), c.strikes ? 1u : 0u) << c.skill->Id();
        if (c.strikes) {
            EXPECT_EQ(strikes[0].enemy, nullptr);
            EXPECT_EQ(strikes[0].aim, Vector3::zero);
        }
    }
    // A live target while blocked: nothing at all, and the attack stays pending.
    strikes.clear();
    attacks.clear();
    BaseAttack* attack = MakeAttack(std::make_shared<Brimrock::Skills::MeleeAttackSkill>());
    attack->SetAttackTarget(MakeTarget({1.0f, 0.0f, 0.0f})->GetTransform());
    // Ten seconds is far beyond the 0.5 s attack time, so the attack is handed over and waits for
    // its callback. The block comes after that, between the hand-over and the blow.
    attack->PhysicsStep(10.0f);
    ASSERT_TRUE(attack->IsAttacking());
    attack->SetAttackState(false);
    attack->Attack();
    EXPECT_TRUE(strikes.empty());
    EXPECT_TRUE(attacks.empty());
    EXPECT_TRUE(attack->IsAttacking());

    melee.tryAttack = meleeBefore;
    ram.tryAttack = ramBefore;
    range.tryAttack = rangeBefore;
}

TEST_F(AttackBaseTest, SlowdownsChainFromTheLastSlowedValueAndEveryChangeRestartsTheTimer)
{
    BaseAttack* attack = MakeAttack(RangeSkill());
    attack->IncrementSpeedPercentage(20.0f);
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 1.2f);
    // The timer takes the new length at once, 1 / 2.4 or about 0.417 s, although no target is set.
    EXPECT_FLOAT_EQ(attack->CurrentAttackTimer(), 1.0f / (2.0f * 1.2f));
    // A plain percentage is taken off as points: 1 - 0.3 = 0.7. Starting from 1.2 would give 0.9.
    attack->DecreaseSpeedPercentageStack(30.0f, false);
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 0.7f) << "from the last slowed value 1, not from 1.2";
    // The complex kind multiplies: 0.7 x (1 - 0.5) = 0.35, where plain points would leave 0.2.
    attack->DecreaseSpeedPercentageStack(50.0f, true);
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 0.35f) << "a complex percentage of the slowed value";
    // Each undo removes the latest slowdown, so the values return in reverse order, 0.35 to 0.7 to
    // 1. The earlier increase to 1.2 does not come back.
    attack->IncrementSpeedPercentageFromStack();
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 0.7f);
    attack->IncrementSpeedPercentageFromStack();
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 1.0f);
    attack->IncrementSpeedPercentageFromStack();
    EXPECT_FLOAT_EQ(attack->AttackSpeedScaler(), 1.0f) << "an empty stack changes nothing";

    attack->SetAttackTarget(MakeTarget({1.0f, 0.0f, 0.0f})->GetTransform());
    // A full slowdown makes the scaler exactly 0, and the attack time 1 / (2 x 0) is infinity in
    // floating point. Subtracting steps from infinity never brings it down, so the timer cannot
    // run out.
    attack->DecreaseSpeedPercentageStack(100.0f, false);
    EXPECT_EQ(attack->AttackSpeedScaler(), 0.0f);
    EXPECT_TRUE(std::isinf(attack->GetAttackTime()));
    handOvers.clear();
    for (int i = 0; i < 100; ++i) attack->PhysicsStep(1.0f);
    EXPECT_TRUE(handOvers.empty()) << "no attacks until the slowdown is undone";
    attack->IncrementSpeedPercentageFromStack();
    // The undo restarted the timer at 0.5 s, so this step brings it to exactly zero, which already
    // counts as due. The 100 s spent waiting earn no extra attack.
    attack->PhysicsStep(0.5f);
    EXPECT_EQ(handOvers.size(), 1u);
}

TEST_F(AttackBaseTest, TheTimerHandsOverOncePerAttackTimeWithoutCarryingTheRestOver)
{
    BaseAttack* attack = MakeAttack(RangeSkill());
    attack->SetAttackTarget(MakeTarget({1.0f, 0.0f, 0.0f})->GetTransform());
    attack->PhysicsStep(0.3f);
    EXPECT_TRUE(handOvers.empty());
    attack->PhysicsStep(0.3f); // 0.5 s is one attack at 2 per second
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_FLOAT_EQ(handOvers[0].speed, 2.0f);
    EXPECT_FLOAT_EQ(attack->CurrentAttackTimer(), 0.5f) << "the 0.1 s overshoot is not carried over";
    ASSERT_TRUE(handOvers[0].action);
    // The hand-over alone does not attack. Running its action performs the attack, which raises
    // one attack event and clears the pending state.
    handOvers[0].action();
    EXPECT_FALSE(attack->IsAttacking());
    EXPECT_EQ(attacks.size(), 1u);
}

TEST_F(AttackBaseTest, APredictionThatTurnsTheShotByMoreThanAbout84DegreesIsDropped)
{
    Engine::GameObject* target = Engine::GameObject::Create("Target");
    // The helper receives just the target's Transform, so it has to find the velocity through the
    // character component on the same object.
    auto* dummy = target->AddComponent<Dummy>();
    target->GetTransform()->SetPosition({0.0f, 0.0f, 10.0f});
    Brimrock::Data::HeroInfo info;
    info.attackPredictionCoeff = 1.0f;
    // cos = 10 / sqrt(100 + v * v) > 0.1 while v < 99.5.
    struct Case {
        float speed;
        Vector3 expected;
    };
    // With a coefficient of 1 the lead equals the velocity. At 99 the cosine is about 0.1005 and
    // the lead is kept whole; at 100 it is about 0.0995 and the aim falls back to the target's own
    // position, not to a shortened lead.
    for (const Case c : {Case{3.0f, {3.0f, 0.0f, 10.0f}}, Case{99.0f, {99.0f, 0.0f, 10.0f}}, Case{100.0f, {0.0f, 0.0f, 10.0f}}}) {
        dummy->mover.velocity = {c.speed, 0.0f, 0.0f};
        const Vector3 aim = AttackTargetPositioningHelper::GetPredictedPosition(Vector3::zero, target->GetTransform(), &info, nullptr);
        EXPECT_EQ(aim, c.expected) << "speed " << c.speed;
    }
}

TEST(AttackClamp, AnAimPointBeyondTheInsetBorderIsPulledBackAlongTheLineFromTheTarget)
{
    // The rect lies on the ground: its second axis is the world's z, while y is height and passes
    // through unchanged.
    const Engine::Rect room(0.0f, 0.0f, 10.0f, 10.0f); // inset by 2 x 0.5: 1 .. 9
    struct Case {
        Vector3 previous;
        Vector3 next;
        Vector3 expected;
    };
    for (const Case& c : {
             Case{{5, 0, 5}, {6, 2, 6}, {6, 2, 6}},     // inside: as it is
             Case{{5, 0, 5}, {5, 2, 12}, {5, 2, 9}},    // through the top edge, its height kept
             Case{{5, 0, 5}, {12, 1, 5}, {9, 1, 5}},    // through the right edge
             Case{{-3, 0, 5}, {12, 1, 5}, {9, 1, 5}},   // the target outside is first moved in
         }) {
        const Vector3 clamped = AttackTargetPositioningHelper::ClampPosition(c.previous, c.next, room, 0.5f);
        // The tolerance leaves room for rounding where the line is cut at the border.
        EXPECT_NEAR(clamped.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(clamped.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(clamped.z, c.expected.z, 1e-4f);
    }
    // A room narrower than four radii has no inset box: the point stays.
    EXPECT_EQ(AttackTargetPositioningHelper::ClampPosition({1, 0, 1}, {30, 0, 30}, Engine::Rect(0, 0, 1.5f, 10), 0.5f),
              Vector3(30, 0, 30));
}

} // namespace CombatTest
