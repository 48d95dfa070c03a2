/*
 * Cuts segments against each other and against the x-y outline of a box by means of cross
 * products, keeping no state between calls. The two box queries walk the same four edges and give
 * each one to the segment test, so they agree on what counts as a crossing; one gathers every hit,
 * the other stops at the first.
 */
#include "game/services/helpers/VectorMathHelper.h"

#include "engine/math/Vector3.h"

#include <array>

namespace Brimrock::Helpers {

namespace {

float Cross(const Engine::Vector2& a, const Engine::Vector2& b) { return a.x * b.y - a.y * b.x; }

// The corners of the bounds' x-y rectangle in order round it: edge i runs from corner i
// to corner i + 1 (mod 4).
std::array<Engine::Vector2, 4> CornersOf(const Engine::Bounds& bounds)
{
    const Engine::Vector3 lo = bounds.Min();
    const Engine::Vector3 hi = bounds.Max();
    return {{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}};
}

} // namespace

bool VectorMathHelper::IsPointInsideBox(const Engine::Vector2& point, const Engine::Bounds& bounds)
{
    // Depth counts here, unlike in the edge queries: a box whose z range does not reach 0 holds no
    // point.
    return bounds.Contains(Engine::Vector3(point.x, point.y, 0.0f));
}

std::optional<Engine::Vector2> VectorMathHelper::GetVectorsIntersection(const Engine::Vector2& s1,
                                                                        const Engine::Vector2& e1,
                                                                        const Engine::Vector2& s2,
                                                                        const Engine::Vector2& e2)
{
    // Solves s1 + d1 * t = s2 + d2 * u by crossing both sides with d2, then with d1, which removes
    // one unknown at a time. For (0,0)-(4,0) and (1,-1)-(1,3) the denominator is 16, t and u are
    // both 4 / 16, and the crossing is (1,0).
    const Engine::Vector2 d1 = e1 - s1;
    const Engine::Vector2 d2 = e2 - s2;
    const Engine::Vector2 w = s2 - s1;
    const float denominator = Cross(d1, d2);
    if (denominator == 0.0f) return std::nullopt; // parallel or degenerate
    const float t = Cross(w, d2) / denominator;
    const float u = Cross(w, d1) / denominator;
    // Written so that a NaN (overflow on nearly parallel segments) fails the test too.
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)) return std::nullopt;
    return s1 + d1 * t;
}

std::vector<Engine::Vector2> VectorMathHelper::GetVectorIntersectionWithBounds(const Engine::Vector2& start,
                                                                               const Engine::Vector2& end,
                                                                               const Engine::Bounds& bounds)
{
    const std::array<Engine::Vector2, 4> corners = CornersOf(bounds);
    std::vector<Engine::Vector2> crossings;
    // Neighbouring edges share a corner and both ends of an edge count, so a cut through a corner
    // is listed twice: (-1,-1)-(3,3) over a box from 0 to 2 gives (0,0), (2,2), (2,2), (0,0). A
    // segment that touches no edge gives an empty list.
    for (int edge = 0; edge < 4; ++edge)
        if (auto point = GetVectorsIntersection(start, end, corners[edge], corners[(edge + 1) % 4]))
            crossings.push_back(*point);
    return crossings;
}

std::optional<Engine::Vector2> VectorMathHelper::GetFirstVectorIntersectionWithBounds(const Engine::Vector2& start,
                                                                                      const Engine::Vector2& end,
                                                                                      const Engine::Bounds& bounds)
{
    const std::array<Engine::Vector2, 4> corners = CornersOf(bounds);
    // First in edge order, not along the segment: (1,3)-(1,-1) over a box from 0 to 2 returns
    // (1,0) on the bottom edge, while the top crossing (1,2) is nearer the start.
    for (int edge = 0; edge < 4; ++edge)
        if (auto point = GetVectorsIntersection(start, end, corners[edge], corners[(edge + 1) % 4])) return point;
    return std::nullopt;
}

} // namespace Brimrock::Helpers
