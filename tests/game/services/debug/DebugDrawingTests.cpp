// Debug drawing and state labels: the per-class gizmo switches, the gizmo pass that costs
// nothing while debug drawing is off, the wire arc, and the labels that follow the
// developer menu's stats switch.
#include "devtools/game/UaService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/Gizmos.h"
#include "engine/ui/Text.h"
#include "framework/startup/Services.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/IStatsHandler.h"
#include "game/services/data/DataHub.h"
#include "game/services/debug/GizmosExtensions.h"
#include "game/services/debug/IGizmoComponent.h"
#include "game/services/debug/StateDebugTextHelpers.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Brimrock::Data::DataHub;
using Brimrock::Data::EnemyActionType;
using Brimrock::Services::ServicesHub;
using Brimrock::Services::DebugTools::EnemyStateDebugTextHelper;
using Brimrock::Services::DebugTools::GizmosExtensions;
using Brimrock::Services::DebugTools::HeroStateDebugTextHelper;
using Brimrock::Services::DebugTools::IGizmoComponent;
using Engine::Vector3;

// Gizmo commands, the gizmo switch and the service singletons are process-wide, so the fixture
// clears them on both sides of a test. Without that, a line drawn or a switch flipped in one test
// would show up in the next.
class DebugTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetSingletons();
        Engine::Gizmos::Reset();
    }
    // Undoes SetUp from the inside out: the gizmo and singleton state goes first, while the engine
    // underneath is still up.
    void TearDown() override
    {
        Engine::Gizmos::Reset();
        ResetSingletons();
        EngineTest::TearDown();
    }
    static void ResetSingletons()
    {
        ServicesHub::ResetForTests();
        DataHub::ResetForTests();
        Modules::General::Services::ResetForTests();
    }
};

// ---------------------------------------------------------------- wire arc

std::vector<Engine::GizmoCommand> Lines()
{
    std::vector<Engine::GizmoCommand> lines;
    // Keeps the drawing order, because the tests address lines by index. The result is a copy, so
    // a later Clear or frame does not change it.
    for (const auto& c : Engine::Gizmos::Commands())
        if (c.shape == Engine::GizmoShape::Line) lines.push_back(c);
    return lines;
}

// Compares with a tolerance since the expected points come from float sine and cosine. The label
// tells apart failures that all report the same source lines.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The 90 degree span is split evenly about the direction, so it runs from 45 to 135. Four segments
// give steps of 22.5 degrees and five points. The line out, four arc pieces and the line back make
// six.
TEST_F(DebugTest, AWireArcIsAClosedSectorCentredOnItsDirection)
{
    Engine::Gizmos::enabled = true;
    const Vector3 centre(1.0f, 2.0f, 3.0f);
    const float radius = 2.0f;
    // Five arc points 22.5 degrees apart around 90 degrees (the +z direction).
    std::vector<Vector3> points;
    for (float degrees : {45.0f, 67.5f, 90.0f, 112.5f, 135.0f}) {
        const float r = degrees * Engine::Mathf::Deg2Rad;
        points.push_back(centre + Vector3(std::cos(r) * radius, 0.0f, std::sin(r) * radius));
    }

    // The second argument is an offset, not a target point. Read as a point it would lie at (-1,
    // -2, -1) from the centre, which is 225 degrees instead of 90.
    GizmosExtensions::DrawWireArc(centre, Vector3(0.0f, 0.0f, 2.0f), 90.0f, radius, 4.0f, false);
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    ExpectNear(lines[0].a, centre, "the first line starts at the centre");
    ExpectNear(lines[0].b, points[0], "and ends at the arc's start");
    for (std::size_t i = 1; i < points.size(); ++i) {
        ExpectNear(lines[i].a, points[i - 1], "arc segment start");
        ExpectNear(lines[i].b, points[i], "arc segment end");
    }
    ExpectNear(lines[5].a, points[4], "the last line leaves the arc's end");
    ExpectNear(lines[5].b, centre, "back to the centre");

    // The list accumulates until cleared, and the indices below count from the second arc's first
    // line.
    Engine::Gizmos::Clear();
    GizmosExtensions::DrawWireArc(centre, Vector3(0.0f, 0.0f, 2.0f), 90.0f, radius, 4.0f, true);
    lines = Lines();
    // The six lines of the plain sector plus one spoke for each of the five points. The arc's
    // start gets a spoke too, so spokes sit at the odd indices 1, 3, 5, 7 and 9.
    ASSERT_EQ(lines.size(), 11u) << "a spoke after every arc segment";
    for (std::size_t i = 0; i < points.size(); ++i) {
        ExpectNear(lines[2 * i + 1].a, points[i], "spoke start");
        ExpectNear(lines[2 * i + 1].b, centre, "spoke end");
    }
}

// Never sets the switch: the test relies on the reset in SetUp leaving debug drawing off. The same
// kind of call records lines once the switch is on.
TEST_F(DebugTest, ArcsDrawNothingWhileDebugDrawingIsOff)
{
    GizmosExtensions::DrawWireArc(Vector3::zero, Vector3(1.0f, 0.0f, 0.0f), 60.0f, 1.0f, 3.0f, true);
    EXPECT_TRUE(Engine::Gizmos::Commands().empty());
}

TEST_F(DebugTest, DirectionAnglesAreInTheGroundPlane)
{
    struct Case {
        Vector3 position, dir;
        float degrees;
    };
    // Angles run from +x towards +z. The second case sits away from the origin and still gives 90,
    // so the position cancels out. Straight along -x gives +180, not -180, while -z gives -90.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {1, 0, 0}, 0.0f},     {{5, 1, -2}, {0, 0, 3}, 90.0f}, {{0, 0, 0}, {-2, 0, 0}, 180.0f},
        {{0, 0, 0}, {0, 0, -1}, -90.0f},  {{3, 0, 3}, {1, 7, 1}, 45.0f},  // height plays no part
    };
    for (const Case& c : cases) EXPECT_NEAR(GizmosExtensions::GetAnglesFromDir(c.position, c.dir), c.degrees, 1e-3f);
}

// ---------------------------------------------------------------- gizmo switches

struct ArcDrawer : IGizmoComponent {
    int draws = 0;
    void CustomDrawGizmos() override
    {
        // Counts the calls themselves, so a test can tell a skipped component from one that was
        // called but recorded no lines.
        ++draws;
        GizmosExtensions::DrawWireArc(Vector3::zero, Vector3(0, 0, 1), 90.0f, 1.0f, 2.0f, false);
    }
};
// Records no lines, so whatever is in the list comes from the arc drawer. The struct's name
// doubles as its key in the settings, so renaming it means changing the strings in the tests as
// well.
struct QuietDrawer : IGizmoComponent {
    int draws = 0;
    void CustomDrawGizmos() override { ++draws; }
};

// Tests start after one gizmo pass, with arc->draws at 1 and quiet->draws at 0. The counts
// expected below all build on that.
class GizmoSwitchTest : public DebugTest {
protected:
    void SetUp() override
    {
        DebugTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a missing settings object or null drawers.
        ASSERT_TRUE(DataHub::Instance().Gizmos());
        // Stored as off in the settings before anything draws.
        DataHub::Instance().Gizmos()->gizmos.Add("QuietDrawer", false);
        arc = Engine::GameObject::Create("Arc")->AddComponent<ArcDrawer>();
        quiet = Engine::GameObject::Create("Quiet")->AddComponent<QuietDrawer>();
        // Has to come before the step, or the first pass would be skipped and the starting counts
        // would be off by one.
        Engine::Gizmos::enabled = true;
        Engine::Runtime::Step(); // both start, then the first gizmo pass
    }
    // Calls the listeners directly and leaves the stored settings alone, so a test sees the effect
    // of the notice by itself.
    static void Notify(const IGizmoComponent::GizmoSwitches& switches)
    {
        for (const auto& listener : DataHub::Instance().Gizmos()->OnValuesUpdated) listener(switches);
    }
    static IGizmoComponent::GizmoSwitches Switches(std::initializer_list<std::pair<const char*, bool>> entries)
    {
        IGizmoComponent::GizmoSwitches switches;
        for (const auto& [name, on] : entries) switches.Add(name, on);
        return switches;
    }

    // Plain pointers to components that belong to their game objects. They must not be used once
    // the object's destruction has taken effect.
    ArcDrawer* arc = nullptr;
    QuietDrawer* quiet = nullptr;
};

TEST_F(GizmoSwitchTest, ANewKindIsAddedSwitchedOnAndAKindStoredOffStaysSilent)
{
    EXPECT_EQ(arc->GetGizmoName(), "ArcDrawer");
    EXPECT_TRUE(arc->IsGizmosEnabled());
    EXPECT_FALSE(quiet->IsGizmosEnabled());
    EXPECT_EQ(arc->draws, 1);
    EXPECT_EQ(quiet->draws, 0);
    EXPECT_FALSE(Lines().empty()) << "the arc drawer's lines are in this frame's list";
    // The settings held no entry for this kind before the step. Starting the component added one
    // with the value true.
    EXPECT_TRUE(DataHub::Instance().Gizmos()->gizmos.At("ArcDrawer")) << "the new kind joined the settings";

    Engine::Runtime::Step();
    EXPECT_EQ(arc->draws, 2) << "once per frame";
    EXPECT_EQ(quiet->draws, 0);
}

// The starting counts are 1 and 0. The first notice takes them to 2 and 1. The second stops the
// arc drawer at 2 while the quiet one goes on to 2, and the name no component has is ignored.
TEST_F(GizmoSwitchTest, AChangeNoticeSwitchesOnlyTheKindsItNames)
{
    Notify(Switches({{"QuietDrawer", true}}));
    Engine::Runtime::Step();
    EXPECT_EQ(quiet->draws, 1) << "switched on";
    EXPECT_EQ(arc->draws, 2) << "a notice without its name leaves it as it was";

    Notify(Switches({{"ArcDrawer", false}, {"SomeOtherKind", true}}));
    Engine::Runtime::Step();
    EXPECT_EQ(arc->draws, 2) << "switched off";
    EXPECT_EQ(quiet->draws, 2);
}

TEST_F(GizmoSwitchTest, NothingDrawsWhileDebugDrawingIsOff)
{
    Engine::Gizmos::enabled = false;
    // The list was filled by the pass in SetUp, so finding it empty afterwards shows that frames
    // discard old commands even while drawing is off.
    Engine::Runtime::Run(3);
    EXPECT_EQ(arc->draws, 1);
    EXPECT_TRUE(Engine::Gizmos::Commands().empty());

    Engine::Gizmos::enabled = true;
    Engine::Runtime::Step();
    EXPECT_EQ(arc->draws, 2);
}

TEST_F(GizmoSwitchTest, InactiveAndDestroyedComponentsAreLeftOut)
{
    arc->GetGameObject()->SetActive(false);
    Engine::Runtime::Step();
    EXPECT_EQ(arc->draws, 1);

    // Switched on before the destroy, so it is the missing component and not its switch that keeps
    // it out of the later pass.
    Notify(Switches({{"QuietDrawer", true}}));
    Engine::Destroy(quiet->GetGameObject());
    Engine::Runtime::Step(); // the destroy takes effect at the end of this frame
    Engine::Runtime::Step();
    EXPECT_NO_THROW(Notify(Switches({{"QuietDrawer", false}}))) << "the listener outlives its component";
}

TEST_F(GizmoSwitchTest, AComponentMadeLaterReadsTheCurrentSwitch)
{
    // Replaces the false stored in SetUp. The new component has to pick this value up when it
    // starts, and it draws in that same frame.
    DataHub::Instance().Gizmos()->gizmos["QuietDrawer"] = true;
    auto* late = Engine::GameObject::Create("Late")->AddComponent<QuietDrawer>();
    Engine::Runtime::Step();
    EXPECT_TRUE(late->IsGizmosEnabled());
    EXPECT_EQ(late->draws, 1);
}

// ---------------------------------------------------------------- state labels

struct FakeStats final : Brimrock::Character::IStatsHandler {
    bool dead = false;
    int Health() const override { return dead ? 0 : 10; }
    bool IsDead() const override { return dead; }
};
struct FakeManager final : Engine::MonoBehaviour, Brimrock::Character::ICharacterManager {
    // Mutable because the const StatsHandler hands out a non-const pointer to it. Tests flip
    // stats.dead in place and the label sees it at its next check.
    mutable FakeStats stats;
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return &stats; }
};
struct FakeBehaviour final : Engine::MonoBehaviour, Brimrock::Character::IEnemyBehaviourController {
    EnemyActionType actionType = EnemyActionType::RandomMovement;
    EnemyActionType CurrentActionType() const override { return actionType; }
};

class StateLabelTest : public DebugTest {
protected:
    // A character root with its manager (and, for an enemy, its behaviour) and a label
    // object below it.
    template <class THelper>
    Engine::Text* MakeCharacter(bool enemy)
    {
        // The helper is added last, when the character components, the parent link and the Text
        // already exist. The text "before" is a marker: as long as it stands, the helper has not
        // written anything.
        Engine::GameObject* root = Engine::GameObject::Create("Character");
        manager = root->AddComponent<FakeManager>();
        if (enemy) behaviour = root->AddComponent<FakeBehaviour>();
        Engine::GameObject* labelObject = Engine::GameObject::Create("Label");
        labelObject->GetTransform()->SetParent(root->GetTransform(), false);
        Engine::Text* text = labelObject->AddComponent<Engine::Text>();
        text->text = "before";
        labelObject->AddComponent<THelper>();
        return text;
    }
    static void SetStatsSwitch(bool on)
    {
        // The cast is to a reference, so a hub that returned another kind of service would throw
        // here instead of leaving the switch silently unset.
        auto& ua = dynamic_cast<Brimrock::Ua::UaService&>(*ServicesHub::Instance().UaService());
        ua.UaDebug().SetAreStatsInfoEnabled(on);
    }
    // A quarter of a second of game time, in exact steps.
    static void Quarter()
    {
        // 0.125 is a power of two, so two steps add up to exactly 0.25 with no rounding. A test
        // can also take one step alone to look between two checks.
        Engine::Runtime::Step(0.125);
        Engine::Runtime::Step(0.125);
    }

    FakeManager* manager = nullptr;
    FakeBehaviour* behaviour = nullptr;
};

TEST_F(StateLabelTest, AnEnemyLabelShowsItsStateWhileTheSwitchIsOn)
{
    Engine::Text* label = MakeCharacter<EnemyStateDebugTextHelper>(true);
    // Starts the label without spending time, so its checks fall on whole quarters: 0.25, 0.5,
    // 0.75 and so on. The switch goes on at 0.25, nothing happens at 0.375, and the label appears
    // at 0.5.
    Engine::Runtime::Step(0.0); // the label starts
    Quarter();
    EXPECT_FALSE(label->Enabled()) << "hidden while the switch is off";
    EXPECT_EQ(label->text, "before");

    SetStatsSwitch(true);
    Engine::Runtime::Step(0.125);
    EXPECT_FALSE(label->Enabled()) << "not before the next check";
    Engine::Runtime::Step(0.125);
    EXPECT_TRUE(label->Enabled()) << "within a quarter of a second";
    EXPECT_EQ(label->text, "RandomMovement");

    behaviour->actionType = EnemyActionType::AttackBehavior;
    Quarter();
    EXPECT_EQ(label->text, "AttackBehavior");

    manager->stats.dead = true;
    Quarter();
    EXPECT_EQ(label->text, "True") << "a dead enemy shows True whatever its state";

    // The enemy is made alive again at the same time. A label still refreshing while hidden would
    // now read "AttackBehavior", so the old "True" proves the text is left alone.
    SetStatsSwitch(false);
    manager->stats.dead = false;
    Quarter();
    EXPECT_FALSE(label->Enabled());
    EXPECT_EQ(label->text, "True") << "a hidden label keeps its last text";
}

// Passes false for the enemy flag, so this character has no behaviour component. The hero label
// must work from the manager's stats alone.
TEST_F(StateLabelTest, AHeroLabelShowsTheDeadFlag)
{
    SetStatsSwitch(true);
    Engine::Text* label = MakeCharacter<HeroStateDebugTextHelper>(false);
    Engine::Runtime::Step(0.0);
    Quarter();
    EXPECT_TRUE(label->Enabled());
    EXPECT_EQ(label->text, "False");
    manager->stats.dead = true;
    Quarter();
    EXPECT_EQ(label->text, "True");
}

TEST_F(StateLabelTest, ALabelStopsWithItsCharacter)
{
    SetStatsSwitch(true);
    Engine::Text* label = MakeCharacter<EnemyStateDebugTextHelper>(true);
    Engine::Runtime::Step(0.0);
    Quarter();
    ASSERT_EQ(label->text, "RandomMovement");
    // Destroying the root takes the label with it as a child. The zero-length step lets the
    // destroy take effect, and the two quarters then pass two moments when a check was due.
    // Neither pointer is read after this.
    Engine::Destroy(manager->GetGameObject());
    Engine::Runtime::Step(0.0);
    EXPECT_NO_THROW(Quarter());
    EXPECT_NO_THROW(Quarter());
}

TEST(EnemyStateNames, EveryKindHasItsName)
{
    using Brimrock::Services::DebugTools::EnemyActionTypeName;
    EXPECT_EQ(EnemyActionTypeName(EnemyActionType::None), "None");
    EXPECT_EQ(EnemyActionTypeName(EnemyActionType::RandomIdle), "RandomIdle");
    EXPECT_EQ(EnemyActionTypeName(EnemyActionType::Movement), "Movement");
    // A value without a name falls back to its number as text. RandomMovement and AttackBehavior
    // are not listed here, but the label tests expect their names.
    EXPECT_EQ(EnemyActionTypeName(static_cast<EnemyActionType>(7)), "7");
}

} // namespace
