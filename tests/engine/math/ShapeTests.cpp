// Rect, Bounds, Ray and Plane: containment edges, overlap, growth and ray tests.
#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

using Testing::Near;

// Containment is half-open: the edges at the rect's own x and y count as inside, the opposite
// edges do not. With width 2, x = 1.999 is in and x = 2 is out, so two rects laid side by side do
// not both claim a point on their shared edge.
TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges)
{
    const Rect r(0, 0, 2, 1);
    struct Case { Vector2 point; bool inside; };
    const Case cases[] = {
        {{0, 0}, true},    {{1, 0.5f}, true},   {{1.999f, 0.999f}, true}, {{2, 0.5f}, false},
        {{1, 1}, false},   {{2, 1}, false},     {{-0.001f, 0.5f}, false}, {{1, -0.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();
        // The z of 99 lies far from the rect's plane, so a Vector3 overload that looked at depth
        // would fail on the inside rows.
        EXPECT_EQ(r.Contains(Vector3(c.point.x, c.point.y, 99)), c.inside) << "z is ignored";
    }

    // Width -2 puts the far edge at x = 0, left of the start at x = 2, so no x is both at or past
    // the start and before the end. Passing true makes the reversed span count, and x = 1 falls
    // within it.
    const Rect inverted(2, 0, -2, 1);
    EXPECT_FALSE(inverted.Contains(Vector3(1, 0.5f, 0)));
    EXPECT_TRUE(inverted.Contains(Vector3(1, 0.5f, 0), true));
}

TEST(Rect, OverlapsIsStrictAtTheEdges)
{
    const Rect r(0, 0, 2, 2);
    struct Case { Rect other; bool overlaps; };
    // Sharing only an edge or corner is not overlap: {2, 0, 1, 1} starts exactly where r ends, and
    // {-1, -1, 1, 1} ends at r's corner (0, 0).
    const Case cases[] = {
        {{1, 1, 2, 2}, true},  {{2, 0, 1, 1}, false}, {{0, 2, 1, 1}, false}, {{-1, -1, 1, 1}, false},
        {{0.5f, 0.5f, 1, 1}, true}, {{-5, -5, 20, 20}, true}, {{3, 3, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.ToString();
        // Swapping the operands catches a comparison that handles only one rect's edges correctly.
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << "symmetric: " << c.other.ToString();
    }
    // This rect runs from x = 3 back to x = 1, and over y from 1 to 2. It covers part of r, but
    // that counts only when the flag allows negative sizes.
    EXPECT_FALSE(r.Overlaps(Rect(3, 1, -2, 1)));
    EXPECT_TRUE(r.Overlaps(Rect(3, 1, -2, 1), true));
}

TEST(Rect, EdgesCentreAndExactEquality)
{
    Rect r = Rect::MinMaxRect(1, 2, 4, 6);
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    EXPECT_EQ(r.Center(), Vector2(2.5f, 4));
    EXPECT_EQ(r.Max(), Vector2(4, 6));
    r.SetXMin(0);  // the max edge stays
    // Moving the left edge from 1 to 0 with the right edge fixed at 4 widens the rect from 3 to 4.
    EXPECT_EQ(r, Rect(0, 2, 4, 4));
    r.SetYMax(10);
    EXPECT_EQ(r.height, 8.0f);
    // Recentring keeps the 4 by 8 size, so the corner lands at minus half of it, (-2, -4).
    r.SetCenter(Vector2(0, 0));
    EXPECT_EQ(r, Rect(-2, -4, 4, 8));
    // Rect equality has no tolerance, unlike the vector ==, which accepts differences this small.
    EXPECT_NE(Rect(0, 0, 1, 1), Rect(0, 0, 1, 1.000001f));
    EXPECT_EQ(Rect::PointToNormalized(Rect(0, 0, 4, 2), Vector2(1, 2)), Vector2(0.25f, 1));
    // The normalized y of 2 is clamped to 1 before scaling by the height of 2, giving 2 instead of
    // 4.
    EXPECT_EQ(Rect::NormalizedToPoint(Rect(0, 0, 4, 2), Vector2(0.5f, 2)), Vector2(2, 2));
}

TEST(Bounds, ContainsAndIntersectsIncludeTheFaces)
{
    // The second argument is the full size, not the half size, so this box spans -1 to 1 on each
    // axis.
    const Bounds b(Vector3::zero, Vector3(2, 2, 2));
    struct Point { Vector3 p; bool inside; };
    const Point points[] = {{{0, 0, 0}, true},   {{1, 1, 1}, true},      {{1, 0, 0}, true},
                            {{1.001f, 0, 0}, false}, {{0, -1.001f, 0}, false}, {{-1, -1, -1}, true}};
    for (const Point& c : points) EXPECT_EQ(b.Contains(c.p), c.inside) << c.p.ToString();

    struct Box { Bounds other; bool intersects; };
    // A box starts at its centre minus half its size: 2.01 - 1 = 1.01 leaves a gap of 0.01 to the
    // face at 1, while 1.5 - 0.5 = 1 just touches.
    const Box boxes[] = {{{Vector3(2, 0, 0), Vector3(2, 2, 2)}, true},   // touching faces
                         {{Vector3(2.01f, 0, 0), Vector3(2, 2, 2)}, false},
                         {{Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f)}, true},
                         {{Vector3(1.5f, 1.5f, 1.5f), Vector3(1, 1, 1)}, true},  // touching corner
                         {{Vector3(0, 5, 0), Vector3(2, 2, 2)}, false}};
    for (const Box& c : boxes) {
        EXPECT_EQ(b.Intersects(c.other), c.intersects) << c.other.ToString();
        EXPECT_EQ(c.other.Intersects(b), c.intersects) << c.other.ToString();
    }
}

TEST(Bounds, GrowsAndMeasuresDistance)
{
    // A box of zero size still counts as the point (1, 1, 1), which must stay enclosed as it
    // grows.
    Bounds b(Vector3(1, 1, 1), Vector3::zero);
    b.Encapsulate(Vector3(3, -1, 1));
    EXPECT_EQ(b.Min(), Vector3(1, -1, 1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    // The added box covers -1 to 1 in x and y and 4 to 6 in z. Only the sides it passes move: the
    // minimum z stays 1 and the maximum x stays 3.
    b.Encapsulate(Bounds(Vector3(0, 0, 5), Vector3(2, 2, 2)));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, 1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 6));
    // The amount is added to the full size, one unit per side, so (4, 2, 5) becomes (6, 4, 7).
    b.Expand(2);
    EXPECT_EQ(b.Size(), Vector3(6, 4, 7));
    b.SetMinMax(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(b.center, Vector3(1, 2, 3));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));

    const Bounds unit(Vector3::zero, Vector3(2, 2, 2));
    struct Case { Vector3 p, closest; float sqrDistance; };
    // Outside points are clamped to the box axis by axis. (-2, -3, 4) becomes (-1, -1, 1), with
    // offsets 1, 2 and 3, hence 1 + 4 + 9. An inside point is its own closest point, at distance
    // 0.
    const Case cases[] = {{{0.5f, 0, 0}, {0.5f, 0, 0}, 0},
                          {{3, 0, 0}, {1, 0, 0}, 4},
                          {{2, 2, 0}, {1, 1, 0}, 2},
                          {{-2, -3, 4}, {-1, -1, 1}, 1 + 4 + 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(unit.ClosestPoint(c.p), c.closest) << c.p.ToString();
        EXPECT_FLOAT_EQ(unit.SqrDistance(c.p), c.sqrDistance) << c.p.ToString();
    }
}

TEST(Bounds, IntersectRayReportsTheEntryDistance)
{
    const Bounds b(Vector3::zero, Vector3(2, 2, 2));
    struct Case { Vector3 origin, direction; bool hit; float distance; };
    // Distances are in world units because the ray's direction is normalized. The diagonal ray
    // enters at (-1, -1, 0), which is 2 * sqrt(2) = 2.828 away, not the 2 that the raw direction
    // (1, 1, 0) would give.
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4},
        {{-5, 0, 0}, {-1, 0, 0}, false, 0},   // pointing away
        {{-5, 2, 0}, {1, 0, 0}, false, 0},    // parallel, outside the slab
        {{0, 0, 0}, {0, 0, 1}, true, -1},     // inside: the entry lies behind the origin
        {{-3, -3, 0}, {1, 1, 0}, true, 2.828427f},
        {{-5, 1, 0}, {1, 0, 0}, true, 4},     // grazing the top face
    };
    for (const Case& c : cases) {
        // The preset of 123 matches no expected distance, so a hit that forgets to write its
        // result fails. On a miss the value is not checked.
        float distance = 123;
        EXPECT_EQ(b.IntersectRay(Ray(c.origin, c.direction), distance), c.hit) << c.origin.ToString();
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f) << c.origin.ToString();
        }
    }
}

TEST(Plane, RaycastsAndSides)
{
    const Plane ground(Vector3::up, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 4, 5)), 3.0f);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 2, 0)));
    EXPECT_FALSE(ground.GetSide(Vector3(0, 0, 0)));
    EXPECT_TRUE(ground.SameSide(Vector3(0, 2, 0), Vector3(9, 5, 9)));
    EXPECT_EQ(ground.ClosestPointOnPlane(Vector3(3, 7, 3)), Vector3(3, 1, 3));

    float enter = 0;
    // The direction of length 3 is normalized first, so enter is the 10 units from y = 11 down to
    // y = 1, not 10 / 3.
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 11, 0), Vector3(0, -3, 0)), enter));
    EXPECT_FLOAT_EQ(enter, 10.0f);
    // Both misses return false, but enter tells them apart: 0 for a ray parallel to the plane,
    // negative when the plane lies behind the origin.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 11, 0), Vector3::right), enter));
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 11, 0), Vector3::up), enter));
    EXPECT_LT(enter, 0.0f);

    const Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 10));
    EXPECT_EQ(ray.Direction(), Vector3::forward);
    EXPECT_EQ(ray.GetPoint(2), Vector3(1, 2, 5));

    // The order of the points decides which way the normal faces: forward crossed with right gives
    // up, and swapping the last two points would flip it.
    const Plane fromPoints(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_TRUE(Near(fromPoints.normal, Vector3::up));
}

} // namespace
} // namespace Engine
