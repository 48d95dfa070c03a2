// Quaternion: Euler order Z-X-Y, reading angles back, look and from-to rotations, interpolation.
#include "engine/math/Quaternion.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

using Testing::Near;
using Testing::SameRotation;

// Fixes the rotation conventions of Quaternion and then checks the operations built on them. The
// first tests settle the turning direction and the order of the Euler axes with hand-worked
// vectors, and the later ones use Euler to write their expected results. Most rotations are
// compared with SameRotation, as a quaternion and its negative turn things the same way, while
// exact identities use ==. Directions are checked by rotating an axis and comparing with Near.
TEST(Quaternion, PositiveAnglesTurnTheLeftHandedWay)
{
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up) * Vector3::forward, Vector3::right));
    EXPECT_EQ(Quaternion(), Quaternion::identity);
    EXPECT_TRUE(Near(Quaternion::identity * Vector3(1, 2, 3), Vector3(1, 2, 3)));
}

TEST(Quaternion, EulerAppliesZThenXThenY)
{
    // Worked by hand: Rz(60) then Rx(30) then Ry(45) applied to each axis.
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    // Forward is untouched by the Z turn, becomes (0, -0.5, 0.866) after X by 30, and Y by 45
    // splits 0.866 evenly into 0.612 on x and z.
    EXPECT_TRUE(Near(q * Vector3::forward, Vector3(0.612372f, -0.5f, 0.612372f)));
    EXPECT_TRUE(Near(q * Vector3::right, Vector3(0.659740f, 0.75f, -0.047367f)));
    EXPECT_TRUE(Near(q * Vector3::up, Vector3(-0.435596f, 0.433013f, 0.789149f)));

    // The list includes X at 90, where two axes line up, and angles beyond a full turn, such as
    // 400, which acts as 40.
    const Vector3 angles[] = {{30, 45, 60}, {-20, 170, 5}, {90, 10, -30}, {0, 0, 45}, {400, -700, 13}};
    for (const Vector3& e : angles) {
        // Products apply from right to left, so Z comes last in the text but turns first.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed)) << e.ToString();
    }
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360)
{
    struct Case { Vector3 in, out; };
    // Negative angles come back with 360 added, so -30 reads as 330. For X at 135 the equivalent
    // is 180 - 135 = 45 with Y and Z each turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 300}, {10, 200, 300}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{300, 350, 10}, {300, 350, 10}},
        {{89, 10, 20}, {89, 10, 20}},
        {{135, 0, 0}, {45, 180, 180}},  // X past 90 comes back as the equivalent triple
        {{0, 720, -360}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.EulerAngles();
        EXPECT_TRUE(Near(e, c.out, 0.01f)) << "in " << c.in.ToString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The bound is strict: adding 360 to a tiny negative angle can round to exactly 360 in
            // float, which must still be reported below it.
            EXPECT_LT(e[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << "in " << c.in.ToString();
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockPutTheTwistInY)
{
    // Looking straight up or down, Y and Z turn about one axis: Z reads back as 0 and the
    // rotation survives the round trip.
    struct Case { Vector3 in; float x; };
    // At X = 90 only Y minus Z matters, so (90, 30, 20) is the same rotation as (90, 10, 0). At
    // -90 it is the sum, so (-90, 0, 45) matches Y = 45 with Z = 0.
    const Case cases[] = {{{90, 30, 0}, 90}, {{90, 30, 20}, 90}, {{-90, 0, 45}, 270}, {{90, 0, 0}, 90},
                          {{89.99f, 10, 20}, 89.99f}};
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.EulerAngles();
        EXPECT_NEAR(e.x, c.x, 0.01f) << c.in.ToString();
        // Y and Z may differ from the input here, so the rotation is compared in their place. The
        // tolerance is wider because precision drops close to the pole.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.05f)) << c.in.ToString() << " -> " << e.ToString();
    }
    EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 0).EulerAngles(), Vector3(90, 30, 0), 0.01f));
}

TEST(Quaternion, LookRotationAimsForwardAndKeepsUpUp)
{
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
    // With right given as up, the object must roll so that its own up points right, which is -90
    // about Z.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90)));
    // A zero vector has no direction to aim at, so the result is no rotation.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);

    const Vector3 forwards[] = {{1, 0, 1}, {0, 1, 1}, {-3, -2, 0.5f}, {0.2f, -0.9f, -0.1f}};
    for (const Vector3& f : forwards) {
        const Quaternion q = Quaternion::LookRotation(f);
        EXPECT_TRUE(Near(q * Vector3::forward, f.Normalized())) << f.ToString();
        // Aiming forward still leaves the roll free. A level right axis together with an up axis
        // that points upwards leaves just one rotation.
        EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-5f) << "right stays level for " << f.ToString();
        EXPECT_GT((q * Vector3::up).y, 0.0f) << f.ToString();
    }
    // Up parallel to forward still aims forward.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3(0, 5, 0)) * Vector3::forward, Vector3::up));
}

TEST(Quaternion, FromToRotationTurnsTheShortestWay)
{
    struct Case { Vector3 from, to; };
    const Case cases[] = {{Vector3::forward, Vector3::right},
                          {Vector3::up, Vector3(1, 1, 0)},
                          {Vector3::forward, Vector3::back},  // opposite: any half turn will do
                          {Vector3::right, Vector3::left},
                          {Vector3(2, 0, 0), Vector3(2, 0, 0)}};
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized())) << c.from.ToString() << " -> " << c.to.ToString();
        // Many rotations carry one direction onto another; a turn no larger than the angle between
        // them is what makes it the shortest. From up to (1, 1, 0) that is 45 degrees.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 0.01f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, InterpolationFollowsTheShorterArc)
{
    const Quaternion a = Quaternion::identity;
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    // Slerp clamps t, so 2 acts as 1, while SlerpUnclamped carries on past b to 180 degrees.
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b);
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // At the midpoint a straight blend and Slerp agree by symmetry. Elsewhere between the ends
    // they differ, so a Slerp result would be the wrong expectation for Lerp.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));

    // The same rotation written as -b: the result must not swing the long way round.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    // The dot product of a and negB is negative, so one side has to be negated first. Otherwise
    // halfway along the long arc of 270 degrees would be 135 degrees the other way.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));

    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 30, 0)));
    // A step larger than the 90 degrees between them stops at b instead of passing it.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 200.0f), b);
}

TEST(Quaternion, InverseAngleAndAxisForms)
{
    const Quaternion q = Quaternion::Euler(25, -60, 110);
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // Exact zero is required although rounding can leave the dot product just under 1, where an
    // arc cosine would give a small angle.
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
    EXPECT_EQ(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f);
    // == is a dot product test, so the negated quaternion is not == even though it is the same turn.
    EXPECT_NE(q, Quaternion(-q.x, -q.y, -q.z, -q.w));

    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(120, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120.0f, 1e-3f);
    // The axis went in with length 1.414 and comes back with unit length.
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).Normalized()));
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    // No rotation has no axis of its own, so right is the agreed answer. The variable still held
    // the previous axis, so this also shows that it is overwritten.
    EXPECT_EQ(axis, Vector3::right);
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);

    // An all-zero quaternion cannot be scaled to unit length and becomes the identity, which
    // avoids a division by zero.
    EXPECT_EQ(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::identity);
    // The length of (0, 3, 0, 4) is 5, so it becomes (0, 0.6, 0, 0.8), and 0.36 + 0.64 = 1.
    EXPECT_FLOAT_EQ(Quaternion::Dot(Quaternion(0, 3, 0, 4).Normalized(), Quaternion(0, 3, 0, 4).Normalized()), 1.0f);
    Quaternion set;
    set.SetEulerAngles(Vector3(0, 90, 0));
    EXPECT_EQ(set, Quaternion::Euler(0, 90, 0));
}

} // namespace
} // namespace Engine
