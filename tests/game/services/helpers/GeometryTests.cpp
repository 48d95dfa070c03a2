// Segment geometry of the attack-target positioning and the behaviour-tree speed and
// distance rules.
#include "tests/game/services/helpers/HelpersFixture.h"

#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/helpers/UtilsAndHelpers.h"
#include "game/services/helpers/VectorMathHelper.h"

#include <optional>
#include <vector>

using namespace Brimrock;
using namespace HelpersTest;
using Engine::Bounds;
using Engine::Vector2;
using Engine::Vector3;
using Helpers::UtilsAndHelpers;
using Helpers::VectorMathHelper;

namespace {

// A box from (0, 0) to (4, 4), flat at z = 0.
const Bounds kBox(Vector3(2, 2, 0), Vector3(4, 4, 0));

// Compares the points by position in the list, so their order counts as well. A size mismatch
// returns from this helper before the loop can index past the shorter list, but the calling test
// goes on.
void ExpectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << i;
    }
}

TEST(SegmentGeometry, IntersectionOfTwoSegments)
{
    struct Case {
        const char* name;
        Vector2 s1, e1, s2, e2;
        std::optional<Vector2> expected;
    };
    // In the third row the lines meet at (1.5, 1.5), which lies on the first segment but past the
    // second one's end at (2.5, 0.5). Touching at an end counts as a crossing. Overlapping
    // collinear segments share many points and no single one, so they give nothing, like parallel
    // ones.
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, Vector2(1, 1)},
        {"lines cross beyond the first segment", {0, 0}, {1, 1}, {3, 0}, {2, 1}, std::nullopt},
        {"lines cross beyond the second segment", {0, 0}, {4, 4}, {3, 0}, {2.5f, 0.5f}, std::nullopt},
        {"touching at an end", {0, 0}, {2, 0}, {2, -1}, {2, 1}, Vector2(2, 0)},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, std::nullopt},
        {"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = VectorMathHelper::GetVectorsIntersection(c.s1, c.e1, c.s2, c.e2);
        // Stops on a mismatch, so a present result below guarantees that the expected value can be
        // read too.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_NEAR(result->x, c.expected->x, 1e-5f);
            EXPECT_NEAR(result->y, c.expected->y, 1e-5f);
        }
    }
}

// The points follow the order of the box's edges, not the distance from the start: going right
// from (-1, 1) the segment meets x = 0 first, yet (4, 1) is listed first. In the last crossing, x
// reaches 4 at two thirds of the way, where y is about 3.73. It reaches y = 4 only at x of about
// 4.31, outside the top edge.
TEST(SegmentGeometry, CrossingsWithABoxComeInEdgeOrder)
{
    // Straight through: the right edge comes before the left one.
    ExpectPoints(VectorMathHelper::GetVectorIntersectionWithBounds({-1, 1}, {5, 1}, kBox), {{4, 1}, {0, 1}});
    // Up and out: bottom, then top.
    ExpectPoints(VectorMathHelper::GetVectorIntersectionWithBounds({1, -1}, {3, 5}, kBox),
                 {{1.0f + 2.0f / 6.0f, 0}, {1.0f + 10.0f / 6.0f, 4}});
    // Leaving just below the top-right corner: only the right edge is crossed.
    ExpectPoints(VectorMathHelper::GetVectorIntersectionWithBounds({2, 2}, {5, 4.6f}, kBox),
                 {{4, 2.0f + 2.6f * 2.0f / 3.0f}});
    // Inside and outside without leaving: nothing.
    EXPECT_TRUE(VectorMathHelper::GetVectorIntersectionWithBounds({1, 1}, {3, 3}, kBox).empty());
    // This segment keeps x at 5 or more, to the right of the box for its whole length.
    EXPECT_TRUE(VectorMathHelper::GetVectorIntersectionWithBounds({5, 5}, {6, 1}, kBox).empty());
}

TEST(SegmentGeometry, PointInsideTheBoxIncludesItsBorder)
{
    // The second argument of Bounds is the full size, so the box reaches 2 to either side of its
    // centre. The corner (4, 0) is on the border and counts as inside, while 4.01 is just out.
    EXPECT_TRUE(VectorMathHelper::IsPointInsideBox({2, 2}, kBox));
    EXPECT_TRUE(VectorMathHelper::IsPointInsideBox({4, 0}, kBox));
    EXPECT_FALSE(VectorMathHelper::IsPointInsideBox({4.01f, 2}, kBox));
    // This box covers z from 4.5 to 5.5. Its x and y would contain the point, so the depth alone
    // rejects it.
    EXPECT_FALSE(VectorMathHelper::IsPointInsideBox({2, 2}, Bounds(Vector3(2, 2, 5), Vector3(4, 4, 1))))
        << "the point is taken at z = 0";
}

// ---------------------------------------------------------------- behaviour-tree rules

TEST(BehaviourTreeSpeed, TheCurveShapesTheSpeedAndNeverGoesBelowTheMinimum)
{
    const auto ramp = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    // The curve's value is a factor on the given speed: 0.5 on the ramp times 4 gives 2.
    EXPECT_FLOAT_EQ(UtilsAndHelpers::GetSpeedFromAnimationCurve(0.5f, ramp, 4), 2.0f);
    // Progress 3 lies past the last key, where the curve holds its end value of 3, and 3 times 2
    // gives 6. Continuing the slope would have given 18.
    EXPECT_FLOAT_EQ(UtilsAndHelpers::GetSpeedFromAnimationCurve(3.0f, Engine::AnimationCurve::Linear(0, 0, 1, 3), 2),
                    6.0f)
        << "no upper bound";
    EXPECT_FLOAT_EQ(UtilsAndHelpers::GetSpeedFromAnimationCurve(0.0f, ramp, 4), UtilsAndHelpers::MinSpeed);
    // The curve gives -2 and the product is -8. The minimum therefore replaces negative speeds as
    // well as the zero of the line before.
    EXPECT_FLOAT_EQ(UtilsAndHelpers::GetSpeedFromAnimationCurve(0.5f, Engine::AnimationCurve::Constant(0, 1, -2), 4),
                    UtilsAndHelpers::MinSpeed);
    // 2 of 8 left: progress 0.75.
    EXPECT_FLOAT_EQ(UtilsAndHelpers::GetActualSpeed(2, 8, 4, ramp), 3.0f);
}

// Lets a test put the squad anywhere and pass it in, in place of the squad service taken from the
// hub.
struct SquadAt final : Character::IHeroesGroupService {
    Vector3 position;
    Vector3 AveragePosition() const override { return position; }
};

using AttackDistanceTest = HelpersTestBase;

TEST_F(AttackDistanceTest, TheSquadMustBeNearerTheTargetThanTheSwitchDistance)
{
    FakeCharacter* hero = MakeCharacter("Hero", {0, 0, 0}, true);
    // Even a distance of 100 does not help: without a target the answer is false.
    EXPECT_FALSE(UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, 100)) << "no target";

    Engine::GameObject* target = Engine::GameObject::Create("Target");
    target->GetTransform()->SetPosition({0, 0, 2});
    hero->attack->target = target->GetTransform();
    // The hub's squad service of this build stands at the origin.
    EXPECT_TRUE(UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, 3));
    // The target is exactly 2 from the squad, so this is the boundary case, and equality does not
    // pass.
    EXPECT_FALSE(UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, 2)) << "strictly nearer";

    SquadAt squad;
    // The target at z = 2 is now 8 from the squad but still 2 from the hero. A limit of 3 would
    // pass if measured from the hero; from the squad, 8 fails against 3 and passes against 9.
    squad.position = {0, 0, 10};
    EXPECT_FALSE(UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, 3, squad))
        << "measured from the squad, not from the hero";
    EXPECT_TRUE(UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, 9, squad));
}

} // namespace
