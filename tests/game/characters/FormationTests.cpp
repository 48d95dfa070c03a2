// The squad's formation: rings by radial layer in order of preferred angle, the gravity
// packing, and the turn toward the joystick (the short way, inside a rotation window).
// Heroes are stand-ins: the formation only keys its slots by them.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/types/Exceptions.h"
#include "engine/math/Mathf.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/squad/HeroesFormation.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Brimrock::Character::ICharacterManager;
using Brimrock::HeroesGroup::CirclesGravityPacker;
using Brimrock::HeroesGroup::HeroesFormation;
using Engine::Vector2;
using Engine::Vector3;

struct StandIn final : ICharacterManager {};

class FormationTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
        data = std::make_shared<Brimrock::Data::HeroesGroupData>();
        formation = std::make_unique<HeroesFormation>(data, Brimrock::Services::ServicesHub::Instance().EventsService());
    }
    void TearDown() override
    {
        formation.reset();
        BrimTest::ResetGameSingletons();
        BrimTest::EngineTest::TearDown();
    }

    ICharacterManager* Hero(std::size_t i)
    {
        while (heroes.size() <= i) heroes.push_back(std::make_unique<StandIn>());
        return heroes[i].get();
    }
    Vector3 Local(std::size_t i) { return formation->Find(Hero(i))->LocalPosition; }
    static auto& Input() { return Brimrock::Services::ServicesHub::Instance().EventsService()->InputEvents(); }
    // A finger down and dragged so: the joystick's direction d turns the target to atan2(-d.y, d.x).
    static void Steer(const Vector2& d)
    {
        Input().PointerDown(nullptr);
        Input().ChangeDirectionJoystick(d);
    }

    std::shared_ptr<Brimrock::Data::HeroesGroupData> data;
    std::unique_ptr<HeroesFormation> formation;
    std::vector<std::unique_ptr<StandIn>> heroes;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST_F(FormationTest, ALoneHeroStandsOnTheCentreAndSetsThePackRadius)
{
    formation->AddHero(Hero(0), 0.7f, 90.0f, 0, true);
    EXPECT_EQ(formation->GetHeroPosition(Hero(0)), Vector3::zero);
    EXPECT_FLOAT_EQ(formation->Radius(), 0.7f);
}

// With the packing held back, the rings as laid out: each layer on a ring of
// max(a / sin(pi / n), pack radius + a), heroes by ascending preferred angle from the front.
TEST_F(FormationTest, LayersGoOnRingsInOrderOfPreferredAngle)
{
    formation->Packer().SetSteps(0);
    const float r = 0.5f;
    formation->AddHero(Hero(0), r, 200.0f, 0, false);
    formation->AddHero(Hero(1), r, 10.0f, 0, true);
    ExpectNear(Local(1), {r, 0, 0}, 1e-5f);
    ExpectNear(Local(0), {-r, 0, 0}, 1e-5f);
    EXPECT_NEAR(formation->Radius(), 2 * r, 1e-5f);

    formation->ClearAll();
    const float a = 0.6f;
    for (std::size_t i = 0; i < 3; ++i) formation->AddHero(Hero(10 + i), a, 100.0f * static_cast<float>(i), 0, false);
    formation->AddHero(Hero(13), a, 300.0f, 1, true);
    const float inner = a / std::sin(Engine::Mathf::PI / 3.0f);
    EXPECT_NEAR(inner, 1.1547f * a, 1e-4f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(Local(10 + i).Magnitude(), inner, 1e-4f) << i;
    ExpectNear(Local(10), {inner, 0, 0}, 1e-4f);
    // The outer ring is the inner pack radius plus the hero's radius, its lone hero at the front.
    ExpectNear(Local(13), {inner + a + a, 0, 0}, 1e-4f);
}

TEST_F(FormationTest, EqualPreferredAnglesKeepTheOrderOfAdding)
{
    formation->Packer().SetSteps(0);
    for (std::size_t i = 0; i < 3; ++i) formation->AddHero(Hero(i), 0.5f, 45.0f, 0, false);
    formation->UpdateFormation();
    const float ring = 0.5f / std::sin(Engine::Mathf::PI / 3.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const float theta = static_cast<float>(i) * 6.2831855f / 3.0f;
        ExpectNear(Local(i), {ring * std::cos(theta), 0, ring * std::sin(theta)}, 1e-4f);
    }
}

// Packed, two equal circles touch across the centre; the formation then faces world +z.
TEST_F(FormationTest, PackingSettlesTouchingCirclesAndTurnsTheFrontToPlusZ)
{
    const float r = 0.5f;
    formation->AddHero(Hero(0), r, 0.0f, 0, false);
    formation->AddHero(Hero(1), r, 180.0f, 0, true);
    EXPECT_NEAR(formation->Radius(), 2 * r, 0.05f);
    EXPECT_GT(Local(0).x, 0.4f);
    EXPECT_NEAR(Local(0).x, -Local(1).x, 1e-5f) << "the packing keeps the layout's symmetry";
    EXPECT_FLOAT_EQ(formation->Angle(), HeroesFormation::FacingForward);
    ExpectNear(formation->GetHeroPosition(Hero(0)), {0, 0, Local(0).x}, 1e-5f);
    EXPECT_NEAR(formation->MaxSlotDistance(), Local(0).Magnitude(), 1e-5f);

    // A death lays out the rest: the survivor stands on the centre.
    formation->RemoveHero(Hero(1));
    EXPECT_EQ(formation->GetHeroPosition(Hero(0)), Vector3::zero);
    formation->RemoveHero(Hero(1));
    EXPECT_EQ(formation->Count(), 1u) << "removing a hero that has no slot does nothing";
    EXPECT_EQ(formation->GetHeroPosition(Hero(1)), Vector3::zero);
}

// Only while the finger is down, and the short way round: a turn across the left-pointing
// direction moves a hair, not nearly a full circle.
TEST_F(FormationTest, TheFormationTurnsTowardTheJoystickTheShortWay)
{
    data->rotateOnChangeDirectionOnly = false;
    data->groupRotationSpeed = 0.5f;
    formation->AddHero(Hero(0), 0.5f, 0.0f, 0, false);
    formation->AddHero(Hero(1), 0.5f, 180.0f, 0, true);

    Input().ChangeDirectionJoystick({1, 0});
    Engine::Runtime::Step();
    EXPECT_FLOAT_EQ(formation->Angle(), HeroesFormation::FacingForward) << "the finger is up";

    Steer({-1.0f, -0.01f}); // just above the left-pointing direction
    Engine::Runtime::Run(60);
    const float above = std::atan2(0.01f, -1.0f);
    EXPECT_NEAR(std::remainder(formation->Angle() - above, 6.2831855f), 0.0f, 1e-3f);
    const Vector3 front = formation->GetHeroPosition(Hero(0));
    EXPECT_LT(front.x, 0.0f) << "the front points left";

    Steer({-1.0f, 0.01f}); // just below it
    Engine::Runtime::Step();
    const float turned = std::remainder(formation->Angle() - above, 6.2831855f);
    EXPECT_NEAR(std::fabs(turned), 0.01f, 2e-3f) << "half of the 0.02 rad between the two directions";
    EXPECT_LT(formation->GetHeroPosition(Hero(0)).x, 0.0f);
    Engine::Runtime::Run(30);
    EXPECT_NEAR(std::remainder(formation->Angle() - std::atan2(-0.01f, -1.0f), 6.2831855f), 0.0f, 1e-3f);
}

// Turning only after a change of direction: a jump past the threshold opens a window of
// timeAfterChange seconds of real time, also at time scale 0; a steady direction does not.
TEST_F(FormationTest, AJumpOfDirectionOpensARotationWindowInRealTime)
{
    data->rotateOnChangeDirectionOnly = true;
    data->thresholdAngle = 0.1f;
    data->timeAfterChange = 0.5f;
    formation->AddHero(Hero(0), 0.5f, 0.0f, 0, false);
    formation->AddHero(Hero(1), 0.5f, 180.0f, 0, true);
    Engine::Time::SetTimeScale(0.0f);

    Steer({1, 0}); // target 0, as the previous target: no jump
    Engine::Runtime::Run(10);
    EXPECT_FLOAT_EQ(formation->Angle(), HeroesFormation::FacingForward);
    EXPECT_FALSE(formation->CanRotate());

    Input().ChangeDirectionJoystick({0, -1}); // target pi/2: a jump
    Engine::Runtime::Step();
    EXPECT_TRUE(formation->CanRotate());
    Engine::Runtime::Run(12); // 0.2 s
    const float during = formation->Angle();
    EXPECT_GT(during, HeroesFormation::FacingForward + 0.5f) << "it turned inside the window";
    Engine::Runtime::Run(24); // past 0.5 s
    EXPECT_FALSE(formation->CanRotate());
    const float closed = formation->Angle();
    Engine::Runtime::Run(30);
    EXPECT_FLOAT_EQ(formation->Angle(), closed) << "the window closed: the formation holds";
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(FormationTest, PackerSeparatesOverlapsAndPullsTowardTheCentre)
{
    CirclesGravityPacker packer;
    int a = 0;
    int b = 0;
    packer.AddCircle(&a, 1.0f);
    packer.AddCircle(&b, 1.0f);
    EXPECT_THROW(packer.AddCircle(&a, 2.0f), Engine::ArgumentException);
    packer.Find(&a)->Position = {0.5f, 0};
    packer.Find(&b)->Position = {-0.5f, 0};
    packer.Step();
    // Push 0.003 x 1 away, pull 0.001 x 0.5 back: 0.0025 outward, then damped.
    EXPECT_NEAR(packer.Find(&a)->Position.x, 0.5f + 0.0025f, 1e-6f);
    EXPECT_NEAR(packer.Find(&a)->Velocity().x, 0.0025f * 0.85f, 1e-6f);
    packer.Pack();
    EXPECT_NEAR(Vector2::Distance(packer.Find(&a)->Position, packer.Find(&b)->Position), 2.0f, 0.05f);
    EXPECT_NEAR(packer.PackRadius(), 2.0f, 0.05f);

    packer.ClearCircles();
    EXPECT_EQ(packer.PackRadius(), 0.0f);
    EXPECT_TRUE(packer.Circles().empty());

    // Two circles on one point feel no push and never part.
    CirclesGravityPacker stacked;
    stacked.AddCircle(&a, 1.0f);
    stacked.AddCircle(&b, 1.0f);
    stacked.Find(&a)->Position = stacked.Find(&b)->Position = {0.3f, 0.3f};
    stacked.Pack();
    EXPECT_EQ(stacked.Find(&a)->Position, stacked.Find(&b)->Position);
}
