// Transform tweens: end values per kind, axis-only moves, rotation modes, punches and shakes,
// blending, and the safety rule for destroyed targets.
#include "TweenFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/math/Random.h"
#include "engine/tween/TransformTweens.h"

#include <cmath>

namespace {

using namespace Engine;
using TweenTesting::TweenTest;
namespace TT = Engine::TransformTweens;

// Gives each test one object to move. Both pointers are plain and do not own it, so after a test
// destroys the object, transform may still be compared as an address but not read.
class TransformTweenTest : public TweenTest {
protected:
    void SetUp() override
    {
        TweenTest::SetUp();
        object = GameObject::Create("mover");
        transform = object->GetTransform();
    }
    GameObject* object = nullptr;
    Transform* transform = nullptr;
};

// Checks each axis by itself, so a failure names the axis that is off. A tolerance of 0 asks for
// exactly equal values.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Each tween lasts 0.5 s, or 4 frames, and only its end value is compared, so the default ease
// does not matter here.
TEST_F(TransformTweenTest, EachKindReachesItsEndValue)
{
    struct Case {
        const char* name;
        std::function<TweenPtr(Transform*)> make;
        std::function<Vector3(const Transform*)> read;
        Vector3 expected;
    };
    auto position = [](const Transform* t) { return t->Position(); };
    auto local = [](const Transform* t) { return t->LocalPosition(); };
    auto scale = [](const Transform* t) { return t->LocalScale(); };
    // Expected values follow from the set-up in the loop: the parent stands at y = 10 and the
    // mover at world {1, 2, 3}, so its local position is {1, -8, 3} and a local x move to 7 ends
    // at {7, -8, 3}. Snapping rounds to whole numbers, 4.4 to 4 and 5.6 to 6.
    const Case cases[] = {
        {"move", [](Transform* t) { return TT::Move(t, {4, 5, 6}, 0.5f); }, position, {4, 5, 6}},
        {"move z", [](Transform* t) { return TT::MoveZ(t, -2, 0.5f); }, position, {1, 2, -2}},
        {"move snapped", [](Transform* t) { return TT::Move(t, {4.4f, 5.6f, 6}, 0.5f, true); }, position, {4, 6, 6}},
        {"local move under a parent", [](Transform* t) { return TT::LocalMove(t, {1, 1, 1}, 0.5f); }, local, {1, 1, 1}},
        {"local move x", [](Transform* t) { return TT::LocalMoveX(t, 7, 0.5f); }, local, {7, -8, 3}},
        {"relative move", [](Transform* t) { return TT::Move(t, {1, 1, 1}, 0.5f)->SetRelative(); }, position, {2, 3, 4}},
        {"uniform scale", [](Transform* t) { return TT::Scale(t, 2.0f, 0.5f); }, scale, {2, 2, 2}},
        {"scale y", [](Transform* t) { return TT::ScaleY(t, 3.0f, 0.5f); }, scale, {1, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = GameObject::Create("parent");
        parent->GetTransform()->SetPosition({0, 10, 0});
        transform->SetParent(parent->GetTransform(), false);
        transform->SetPosition({1, 2, 3});
        transform->SetLocalScale(Vector3::one);
        auto tween = c.make(transform);
        Frames(2);
        // Asked halfway, while the tween still runs. The transform itself is the key, so these
        // helpers must register it with the tween they make.
        EXPECT_TRUE(Tweens::IsTweening(transform));
        Frames(2);
        ExpectNear(c.read(transform), c.expected);
        EXPECT_FALSE(tween->IsActive());
        // The mover is detached before the parent goes, because the next case uses it again.
        transform->SetParent(nullptr, false);
        DestroyImmediate(parent);
    }
}

// An axis move must write only its own component over the current position. Halfway, x is 1 + 4 /
// 2 = 3 and y is 2 - 4 / 2 = 0; a tween that wrote back a whole stored vector would undo the other
// one and the outside change to z.
TEST_F(TransformTweenTest, AxisMovesRunTogetherAndKeepTheOtherAxes)
{
    transform->SetPosition({1, 2, 3});
    TT::MoveX(transform, 5, 1.0f)->SetEase(Ease::Linear);
    TT::MoveY(transform, -2, 1.0f)->SetEase(Ease::Linear);
    Frames(4);
    ExpectNear(transform->Position(), {3, 0, 3});
    transform->SetPosition({3, 0, 9});  // someone else moves z meanwhile
    Frames(4);
    ExpectNear(transform->Position(), {5, -2, 9});
}

// Blendable moves add their own progress to whatever position they find instead of setting one. So
// the two tweens and the outside Translate all survive in the sum {2, 4, 1}, even though the
// shorter move ends halfway through the longer one.
TEST_F(TransformTweenTest, BlendableMovesAddUp)
{
    transform->SetPosition({0, 0, 0});
    TT::BlendableMoveBy(transform, {2, 0, 0}, 1.0f)->SetEase(Ease::Linear);
    TT::BlendableMoveBy(transform, {0, 4, 0}, 0.5f)->SetEase(Ease::Linear);
    Frames(2);
    transform->Translate({0, 0, 1}, Space::World);
    Frames(6);
    ExpectNear(transform->Position(), {2, 4, 1});
}

// The halfway pose is what tells the modes apart. A turn to 540 degrees ends in the same pose as
// one to 180, but the fast mode passes 90 halfway while FastBeyond360 passes 270.
TEST_F(TransformTweenTest, RotateModesTable)
{
    struct Case {
        const char* name;
        Vector3 startEuler;
        std::function<TweenPtr(Transform*)> make;
        Quaternion halfway;
        Quaternion end;
    };
    // The order of the products holds the rule for the additive modes: a local turn is multiplied
    // on the right of the start rotation, a world turn on the left. Starting at 90 degrees about x
    // makes the two results differ.
    const Case cases[] = {
        {"fast takes the short way over 0", {0, 350, 0},
         [](Transform* t) { return TT::Rotate(t, {0, 10, 0}, 1.0f); }, Quaternion::Euler(0, 0, 0),
         Quaternion::Euler(0, 10, 0)},
        {"fast halves the turn to 540", {0, 0, 0}, [](Transform* t) { return TT::Rotate(t, {0, 540, 0}, 1.0f); },
         Quaternion::Euler(0, 90, 0), Quaternion::Euler(0, 180, 0)},
        {"beyond 360 turns as told", {0, 0, 0},
         [](Transform* t) { return TT::Rotate(t, {0, 540, 0}, 1.0f, RotateMode::FastBeyond360); },
         Quaternion::Euler(0, 270, 0), Quaternion::Euler(0, 540, 0)},
        {"local axis add", {90, 0, 0},
         [](Transform* t) { return TT::LocalRotate(t, {0, 0, 90}, 1.0f, RotateMode::LocalAxisAdd); },
         Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 0, 45),
         Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 0, 90)},
        {"world axis add", {90, 0, 0},
         [](Transform* t) { return TT::Rotate(t, {0, 0, 90}, 1.0f, RotateMode::WorldAxisAdd); },
         Quaternion::Euler(0, 0, 45) * Quaternion::Euler(90, 0, 0),
         Quaternion::Euler(0, 0, 90) * Quaternion::Euler(90, 0, 0)},
        {"look at", {0, 0, 0}, [](Transform* t) { return TT::LookAt(t, {10, 0, 0}, 1.0f); },
         Quaternion::Euler(0, 45, 0), Quaternion::Euler(0, 90, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The look-at case depends on position as well as rotation: seen from the origin, {10, 0,
        // 0} is a yaw of 90 degrees.
        transform->SetPosition(Vector3::zero);
        transform->SetEulerAngles(c.startEuler);
        c.make(transform)->SetEase(Ease::Linear);
        Frames(4);
        EXPECT_LT(Quaternion::Angle(transform->Rotation(), c.halfway), 0.05f);
        Frames(4);
        EXPECT_LT(Quaternion::Angle(transform->Rotation(), c.end), 0.05f);
    }
}

TEST_F(TransformTweenTest, PunchesAndShakesSwingAndEndWhereTheyStarted)
{
    struct Case {
        const char* name;
        std::function<TweenPtr(Transform*)> make;
        std::function<Vector3(const Transform*)> read;
        // Rotations are measured through the forward vector, so their reach is a length and not an
        // angle: a 30 degree punch moves forward.x by sin 30 = 0.5, inside the 0.6 allowed.
        float reach;  // the largest offset allowed on any axis
    };
    auto local = [](const Transform* t) { return t->LocalPosition(); };
    auto scale = [](const Transform* t) { return t->LocalScale(); };
    auto forward = [](const Transform* t) { return t->Forward(); };
    const Case cases[] = {
        {"punch position", [](Transform* t) { return TT::PunchPosition(t, {0, 1, 0}, 0.5f); }, local, 1.0f},
        {"punch scale", [](Transform* t) { return TT::PunchScale(t, {0.05f, 0.05f, 0.05f}, 0.5f, 10, 1); }, scale,
         0.05f},
        {"punch rotation", [](Transform* t) { return TT::PunchRotation(t, {0, 30, 0}, 0.5f); }, forward, 0.6f},
        {"shake position", [](Transform* t) { return TT::ShakePosition(t, 0.5f, 1.0f); }, local, 1.0f},
        {"shake scale", [](Transform* t) { return TT::ShakeScale(t, 0.5f, {0.5f, 0, 0}); }, scale, 0.5f},
        {"shake rotation", [](Transform* t) { return TT::ShakeRotation(t, 0.5f, 20.0f); }, forward, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three parts are reset, so a case starts from the same pose whatever the previous one
        // animated.
        transform->SetLocalPosition({1, 2, 3});
        transform->SetLocalRotation(Quaternion::identity);
        transform->SetLocalScale(Vector3::one);
        const Vector3 start = c.read(transform);
        c.make(transform)->SetEase(Ease::Linear);
        float largest = 0.0f;
        for (int i = 0; i < 6; ++i) {
            Frames(1, 0.07);  // off the beat of the swings
            const Vector3 d = c.read(transform) - start;
            largest = std::max({largest, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        }
        // The samples cover 6 * 0.07 = 0.42 s of the 0.5 s tween; these two frames carry it past
        // its end, where the offset has to be gone.
        Frames(2, 0.1);
        ExpectNear(c.read(transform), start);
        // The lower bound catches a tween that never moves, which would pass both the end check
        // and the upper bound.
        EXPECT_GT(largest, 0.1f * c.reach);
        EXPECT_LE(largest, c.reach + 1e-4f);
    }
}

// The generator is seeded before the shake is made, so both runs draw the same numbers. The
// comparison uses a tolerance of 0, and the frame lengths have to match between runs as well.
TEST_F(TransformTweenTest, ShakesRepeatForTheSameSeed)
{
    std::vector<Vector3> runs[2];
    for (auto& run : runs) {
        Random::InitState(7);
        transform->SetLocalPosition(Vector3::zero);
        TT::ShakePosition(transform, 0.5f, 2.0f, 20);
        for (int i = 0; i < 4; ++i) {
            Frames(1, 0.1);
            run.push_back(transform->LocalPosition());
        }
        // Brings the run to 0.6 s, past the 0.5 s shake, so the first shake is over before the
        // second one starts on the same transform.
        Frames(2, 0.1);
    }
    for (std::size_t i = 0; i < runs[0].size(); ++i) ExpectNear(runs[0][i], runs[1][i], 0.0f);
}

// Kill returns how many tweens it ended: the move and the scale share this transform as their
// target, while the tween on the other transform goes on.
TEST_F(TransformTweenTest, KillByTransformKillsEveryTweenOnIt)
{
    TT::Move(transform, {1, 1, 1}, 1.0f);
    TT::Scale(transform, 2.0f, 1.0f);
    Transform* other = GameObject::Create("other")->GetTransform();
    auto untouched = TT::Move(other, {1, 1, 1}, 1.0f);
    EXPECT_EQ(Tweens::Kill(transform), 2);
    EXPECT_FALSE(Tweens::IsTweening(transform));
    EXPECT_TRUE(untouched->IsActive());
}

// Destroy is deferred, so the tween still has a live target when it is called. Once the object is
// gone the tween counts as killed and not completed: OnKill runs once and OnComplete does not run.
TEST_F(TransformTweenTest, ATweenOfADestroyedObjectStopsAndIsKilled)
{
    int kills = 0, completes = 0;
    auto tween = TT::Move(transform, {10, 0, 0}, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->OnKill([&] { ++kills; })
                     ->OnComplete([&] { ++completes; });
    Frames(1);
    Destroy(object);
    Frames(1);  // the destroy happens at the end of this frame
    Frames(1);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    // Ten more frames go well past the tween's 1 s, so a tween that was still being stepped would
    // show itself here.
    Frames(10);
    EXPECT_EQ(kills, 1);
    // The destroyed transform's pointer still names nothing, without being read.
    EXPECT_EQ(Tweens::Kill(transform), 0);
    EXPECT_FALSE(Tweens::IsTweening(transform));
}

TEST_F(TransformTweenTest, AnObjectDestroyedDuringTheStepIsNotTouchedAfterwards)
{
    // The first tween's callback destroys the object at once; the second, stepped after it
    // in the same step, must skip the dead transform (a sanitizer build catches a touch).
    Tweens::DelayedCall(0.25f, [this] { DestroyImmediate(object); });
    // It has to be made after the delayed call, because the test relies on being stepped second.
    // The call fires in frame 2, at 0.25 s, while this move is under way.
    auto move = TT::Move(transform, {10, 0, 0}, 1.0f);
    Frames(3);
    EXPECT_FALSE(move->IsActive());
}

// Unlike a lone tween, a child with a dead target does not take its sequence down. The timeline
// keeps its length, so the callback at 0.5 s still fires in frame 4 and the sequence ends by
// itself.
TEST_F(TransformTweenTest, InsideASequenceADestroyedTargetOnlyStopsItsTween)
{
    int called = 0;
    auto sequence = Tweens::Sequence();
    sequence->Append(TT::Move(transform, {10, 0, 0}, 0.5f))->AppendCallback([&] { ++called; });
    Frames(1);
    Destroy(object);
    Frames(4);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(sequence->IsActive());
    EXPECT_FALSE(sequence->IsNested());
}

} // namespace
