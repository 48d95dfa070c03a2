// The movement kinds that leave the navigation mesh, over the real engine in the 9 x 9 test
// room: flight and hovering, the side weave, the jump along its curve, the dive and the
// reappearance, and the capsules each kind lifts.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/content/Json.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/skills/FlyingMovementSkills.h"
#include "game/combat/skills/MeleeAttack.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CombatTest {

namespace {

using Brimrock::Skills::FlyMovementSkill;
using Brimrock::Skills::FlySinMovementSkill;
using Brimrock::Skills::IMovementSkill;
using Brimrock::Skills::JumpMovementSkill;
using Brimrock::Skills::UnderGroundMovementSkill;
using Engine::Vector3;

class FlyingMovementTest : public EnemyCombatTest {
protected:
    // A bound copy of `skill` for `walker`. A walker without a body is moved through its
    // transform, one step per Move.
    template <class Skill>
    std::shared_ptr<Skill> Bind(const Skill& skill, Walker* walker, float stoppingDistance)
    {
        auto copy = std::dynamic_pointer_cast<Skill>(skill.Copy());
        copy->Initialize(walker->GetTransform(), walker, stoppingDistance);
        return copy;
    }
    bool Move(IMovementSkill& skill, Walker* walker, std::optional<Vector3> target)
    {
        bool moving = false;
        skill.Move(walker->stats.CurrentStats(), target, [this](bool blocked) { aimBlocks.push_back(blocked); }, moving,
                   std::nullopt);
        return moving;
    }
    static float Step() { return Engine::Time::FixedDeltaTime(); }
    static Vector3 At(Walker* walker) { return walker->GetTransform()->Position(); }

    std::vector<bool> aimBlocks;
};

TEST_F(FlyingMovementTest, FlyCoversFiveUnitsAtSpeedTwoInAboutTwoAndAHalfSecondsThenHoversReportingArrival)
{
    Walker* walker = MakeWalker({2.0f, 0.0f, 4.5f});
    walker->stats.speed = 2.0f;
    FlyMovementSkill skill;
    auto copy = Bind(skill, walker, 0.1f);
    const Vector3 target(7.0f, 0.0f, 4.5f);
    int steps = 0;
    while (ArrivalsOf(walker) == 0 && steps < 1000) {
        if (Move(*copy, walker, target)) ++steps;
    }
    EXPECT_NEAR(static_cast<float>(steps) * Step(), 2.45f, 0.03f);
    EXPECT_LT(Vector3::Distance(At(walker), target), 0.1f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Move(*copy, walker, target));
    EXPECT_EQ(ArrivalsOf(walker), 4);
    // It turned to look at where it flew.
    EXPECT_LT(Vector3::Angle(walker->GetTransform()->Forward(), Vector3::right), 1.0f);
    // The flight follows the target's height too.
    EXPECT_TRUE(Move(*copy, walker, target + Vector3::up));
    EXPECT_NEAR(At(walker).y, 0.04f, 1e-3f);

    // Stopped, or without a target: neither moving nor arriving.
    copy->SetMovementState(false);
    EXPECT_FALSE(Move(*copy, walker, Vector3(1.0f, 0.0f, 1.0f)));
    copy->SetMovementState(true);
    EXPECT_FALSE(Move(*copy, walker, std::nullopt));
    EXPECT_EQ(ArrivalsOf(walker), 4);
}

TEST_F(FlyingMovementTest, FlySinDriftsSidewaysByTheSineOfGameTimeInEveryStep)
{
    Walker* walker = MakeWalker({4.5f, 0.0f, 0.5f});
    walker->stats.speed = 1.0f;
    FlySinMovementSkill skill;
    skill.needRotationToTheHero = false; // right stays +x
    auto copy = Bind(skill, walker, 0.1f);
    const Vector3 target(4.5f, 0.0f, 50.0f);
    float largest = 0.0f;
    bool bothWays[2] = {false, false};
    for (int i = 0; i < 120; ++i) {
        const Vector3 before = At(walker);
        const float expected = std::sin(Engine::Time::ScaledTime() * skill.period) * skill.amplitude;
        ASSERT_TRUE(Move(*copy, walker, target));
        const Vector3 after = At(walker);
        // Forward along the way to the target, sideways by the weave.
        ASSERT_NEAR(after.x - before.x, expected, 1e-3f) << "step " << i;
        EXPECT_GT(after.z, before.z);
        largest = std::max(largest, std::fabs(after.x - before.x));
        bothWays[after.x > before.x ? 0 : 1] = true;
        Engine::Runtime::Run(3); // 0.05 s on
    }
    EXPECT_LE(largest, 0.1f + 1e-3f);
    EXPECT_GT(largest, 0.09f);
    EXPECT_TRUE(bothWays[0] && bothWays[1]) << "the drift changes direction within 6 s";
}

TEST_F(FlyingMovementTest, JumpCoversTenTimesItsSpeedAlongItsCurveAndArrivesOnce)
{
    struct Case {
        const char* name;
        float top;         // the curve's value halfway
        float seconds;     // flight time to the landing point 5 away at speed 1
        float tolerance;
    };
    // Flat, 10 units per second; a high arc spends part of every step's reach on the height.
    for (const Case& c : {Case{"flat", 0.0f, 0.5f, 0.03f}, Case{"arc", 1.0f, 0.75f, 0.2f}}) {
        SCOPED_TRACE(c.name);
        arrivals.clear();
        Walker* walker = MakeWalker({2.0f, 0.0f, 4.5f});
        walker->stats.speed = 1.0f;
        JumpMovementSkill skill;
        skill.curve.AddKey(0.0f, 0.0f);
        skill.curve.AddKey(0.5f, c.top);
        skill.curve.AddKey(1.0f, 0.0f);
        auto copy = Bind(skill, walker, 0.1f);
        const Vector3 target(7.0f, 0.0f, 4.5f);
        int steps = 0;
        float highest = 0.0f;
        while (Move(*copy, walker, target) && steps < 1000) {
            ++steps;
            highest = std::max(highest, At(walker).y);
        }
        EXPECT_NEAR(static_cast<float>(steps) * Step(), c.seconds, c.tolerance);
        EXPECT_NEAR(highest, c.top * 3.0f, 0.3f) << "the curve times the default amplitude";
        EXPECT_EQ(ArrivalsOf(walker), 1);
        EXPECT_NEAR(At(walker).x, 7.0f, 0.01f);
        EXPECT_NEAR(At(walker).y, 0.0f, 0.1f) << "the curve's last step";
        // A new jump from the point it stands on ends at once, without arrival.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Move(*copy, walker, target));
        EXPECT_EQ(ArrivalsOf(walker), 1);
        EXPECT_FALSE(copy->jumping);
        EXPECT_EQ(copy->FromToRange(), Engine::Vector2Int(2, 5));
        Engine::Destroy(walker->GetGameObject());
    }
}

TEST_F(FlyingMovementTest, UnderGroundHidesTheEnemyFromTheAimUntilItReappearsWhereTheTargetWas)
{
    Walker* walker = MakeWalker({2.0f, 0.0f, 4.5f});
    UnderGroundMovementSkill skill;
    skill.disappearTimer = 0.5f;
    skill.appearTimer = 2.0f;
    skill.vfxName = "Spawn";
    auto copy = Bind(skill, walker, 0.5f);
    Engine::GameObject* root = walker->GetGameObject();
    const Vector3 target(7.0f, 0.0f, 4.5f);

    EXPECT_TRUE(Move(*copy, walker, target));
    EXPECT_TRUE(copy->isUnderGround);
    // The target moves on; a step while diving does not start another dive.
    EXPECT_TRUE(Move(*copy, walker, Vector3(1.0f, 0.0f, 1.0f)));
    RunSeconds(0.4f);
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_TRUE(aimBlocks.empty());
    RunSeconds(0.2f);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(aimBlocks, std::vector<bool>{true});
    RunSeconds(1.3f);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(ArrivalsOf(walker), 0);
    RunSeconds(0.2f);
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_EQ(aimBlocks, (std::vector<bool>{true, false}));
    EXPECT_EQ(ArrivalsOf(walker), 1);
    EXPECT_NEAR(Vector3::Distance(At(walker), target), 0.0f, 1e-4f);
    // There: the next step ends the burrow, so the one after may dive again.
    EXPECT_FALSE(Move(*copy, walker, target));
    EXPECT_FALSE(copy->isUnderGround);
}

TEST_F(FlyingMovementTest, ADiveEndsQuietlyWithTheEnemy)
{
    Walker* walker = MakeWalker({2.0f, 0.0f, 4.5f});
    UnderGroundMovementSkill skill;
    skill.disappearTimer = 0.2f;
    skill.appearTimer = 0.6f;
    auto copy = Bind(skill, walker, 0.5f);
    EXPECT_TRUE(Move(*copy, walker, Vector3(7.0f, 0.0f, 4.5f)));
    Engine::Destroy(walker->GetGameObject());
    RunSeconds(1.0f);
    EXPECT_TRUE(aimBlocks.empty());
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(FlyingMovementTest, BindingFreesTheBodyAndLiftsTheMovementCapsules)
{
    struct Case {
        const char* kind;
        std::shared_ptr<IMovementSkill> skill;
        float liftedCentreY; // of a capsule of height 2 centred at 0.5
    };
    const float offset = FlyMovementSkill::ColliderOffsetY;
    for (const Case& c : {Case{"Fly", std::make_shared<FlyMovementSkill>(), 1.0f + offset},
                          Case{"FlySin", std::make_shared<FlySinMovementSkill>(), 1.0f + offset},
                          Case{"Jump", std::make_shared<JumpMovementSkill>(), 0.5f + offset},
                          Case{"UnderGround", std::make_shared<UnderGroundMovementSkill>(), 0.5f + offset}}) {
        SCOPED_TRACE(c.kind);
        Walker* walker = MakeWalker();
        auto* body = walker->GetGameObject()->AddComponent<Engine::Rigidbody>();
        body->SetIsKinematic(true);
        auto addCapsule = [&](int layer) {
            Engine::GameObject* child = Engine::GameObject::Create("Capsule");
            child->SetLayer(layer);
            child->GetTransform()->SetParent(walker->GetTransform(), false);
            auto* capsule = child->AddComponent<Engine::CapsuleCollider>();
            capsule->SetHeight(2.0f);
            capsule->SetCenter({0.0f, 0.5f, 0.0f});
            return capsule;
        };
        Engine::CapsuleCollider* movement = addCapsule(Brimrock::Services::LayerManager::CharacterMovementLayer());
        Engine::CapsuleCollider* hit = addCapsule(Brimrock::Services::LayerManager::EnemyLayer());
        auto copy = c.skill->Copy();
        copy->Initialize(walker->GetTransform(), walker, 0.1f);
        EXPECT_NEAR(movement->Center().y, c.liftedCentreY, 1e-5f);
        EXPECT_FLOAT_EQ(hit->Center().y, 0.5f);
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_EQ(Brimrock::Combat::FlyingMovement::BodyOf(*copy), body);
        // Every later state binds a fresh copy: the capsule stays where the first put it.
        for (int state = 0; state < 3; ++state) c.skill->Copy()->Initialize(walker->GetTransform(), walker, 0.1f);
        EXPECT_NEAR(movement->Center().y, c.liftedCentreY, 1e-5f);
        Engine::Destroy(walker->GetGameObject());
    }
}

// The kit's bat as the level fields it: its flight lifts its movement capsule, while its own
// capsule keeps it on the floor and in reach of a hero's arrow and blow.
TEST_F(FlyingMovementTest, TheKitsBatLiftsItsMovementCapsuleYetStandsOnTheFloorAndTakesArrowsAndBlows)
{
    Brimrock::Character::HeroManager* ranger = MakeHero("Ranger");
    ranger->Root()->GetTransform()->SetPosition({1.5f, 0.0f, 4.5f});
    Brimrock::Character::EnemyManager* bat = MakeEnemy("Bat", {7.5f, 0.0f, 4.5f});
    ASSERT_NE(bat, nullptr);
    HealthLog& health = Watch(bat);
    bat->EnemyBehaviourController()->SetTargets({ranger});
    Events().CharacterEvents().SpawnedEnemies(dynamic_cast<Engine::Object*>(bat));
    Engine::Runtime::Run(2); // its flight starts and binds

    const int movementLayer = Brimrock::Services::LayerManager::CharacterMovementLayer();
    Engine::CapsuleCollider* movement = nullptr;
    for (Engine::CapsuleCollider* capsule : bat->Root()->GetComponentsInChildren<Engine::CapsuleCollider>(true))
        if (capsule->GetGameObject()->Layer() == movementLayer) movement = capsule;
    ASSERT_NE(movement, nullptr) << "the bat's template holds a movement capsule";
    EXPECT_TRUE(movement->Enabled());
    EXPECT_NEAR(movement->Center().y - movement->Height() * 0.5f, FlyMovementSkill::ColliderOffsetY, 1e-5f);
    auto* hitCapsule = dynamic_cast<Engine::CapsuleCollider*>(bat->SkinHandler()->HitCollider());
    ASSERT_NE(hitCapsule, nullptr);
    EXPECT_EQ(hitCapsule->GetGameObject()->Layer(), Brimrock::Services::LayerManager::EnemyLayer());
    EXPECT_FLOAT_EQ(hitCapsule->Center().y, hitCapsule->Height() * 0.5f) << "the hit capsule stays on the floor";
    // The flight turns the movement capsule into a trigger; the hit capsule stays solid.
    EXPECT_TRUE(movement->IsTrigger());
    EXPECT_FALSE(hitCapsule->IsTrigger());

    // An arrow from the ranger's bow, flat at its height, flies into the bat coming at it.
    ShootArrow(ranger, ranger->SkinHandler()->BulletOrigin()->Position(), 3);
    RunSeconds(0.5f);
    ASSERT_EQ(health.amounts, std::vector<int>{-3}) << "the arrow hits the bat";

    // A blow struck from the floor in front of the bat, on the layer the heroes' blows search.
    const Vector3 at = bat->Root()->GetTransform()->Position();
    EXPECT_TRUE(Brimrock::Combat::MeleeAttack::Strike(ranger, at - Vector3(1.0f, 0.0f, 0.0f), 1.5f, 360.0f, nullptr, 4,
                                                      false, Brimrock::Services::LayerManager::EnemyLayer()));
    EXPECT_EQ(health.amounts, (std::vector<int>{-3, -4}));

    // Through its flight and its strikes it neither sinks into the floor nor rises off it.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int frame = 0; frame < 240; ++frame) {
        Engine::Runtime::Run(1);
        const float y = bat->Root()->GetTransform()->Position().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_GT(lowest, -0.05f);
    EXPECT_LT(highest, 0.3f);

    // Killed while it strikes (its movement capsule solid then), its corpse lets bodies
    // through at every height.
    for (int frame = 0; frame < 600 && movement->IsTrigger(); ++frame) Engine::Runtime::Run(1);
    ASSERT_FALSE(movement->IsTrigger());
    Hit(bat, 1000);
    RunSeconds(1.0f);
    EXPECT_TRUE(hitCapsule->IsTrigger());
    EXPECT_TRUE(movement->IsTrigger());
}

TEST_F(FlyingMovementTest, CopiesCarryTheirSettingsAndABurrowThatReappearsFirstIsRefusedAtLoad)
{
    UnderGroundMovementSkill skill;
    skill.disappearTimer = 0.5f;
    skill.appearTimer = 2.0f;
    skill.vfxName = "Spawn";
    skill.isUnderGround = true;
    auto copy = std::dynamic_pointer_cast<UnderGroundMovementSkill>(skill.Copy());
    EXPECT_FLOAT_EQ(copy->disappearTimer, 0.5f);
    EXPECT_FLOAT_EQ(copy->appearTimer, 2.0f);
    EXPECT_EQ(copy->vfxName, "Spawn");
    EXPECT_FALSE(copy->isUnderGround);

    for (const auto& [text, ok] : {std::pair{R"({"disappearTimer": 0.5, "appearTimer": 2})", true},
                                   std::pair{R"({"disappearTimer": 2, "appearTimer": 2})", false},
                                   std::pair{R"({"disappearTimer": 2, "appearTimer": 0.5})", false}}) {
        SCOPED_TRACE(text);
        Engine::Json::Value json;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(text, json, error)) << error;
        UnderGroundMovementSkill read;
        Engine::Json::ReadContext ctx;
        Engine::Json::Read(json, read, ctx);
        EXPECT_EQ(ctx.Ok(), ok);
        if (!ok) {
            ASSERT_FALSE(ctx.errors.empty());
            EXPECT_NE(ctx.errors.front().find("appearTimer"), std::string::npos) << ctx.errors.front();
        }
    }
}

} // namespace

} // namespace CombatTest
