// 2D segment geometry in the x/y plane for the attack-target positioning: a point in a
// box, the crossing of two segments, and the crossings of a segment with a box's edges.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"

#include <optional>
#include <vector>

namespace Brimrock::Helpers {

class VectorMathHelper {
public:
    VectorMathHelper() = delete;

    // Whether the box holds (point.x, point.y, 0), faces included.
    static bool IsPointInsideBox(const Engine::Vector2& point, const Engine::Bounds& bounds);
    // The crossing point of two segments; none when they miss each other within both
    // segments or are parallel.
    static std::optional<Engine::Vector2> GetVectorsIntersection(const Engine::Vector2& startPoint1,
                                                                 const Engine::Vector2& endPoint1,
                                                                 const Engine::Vector2& startPoint2,
                                                                 const Engine::Vector2& endPoint2);
    // The segment's crossings with the box's edges in the order bottom, right, top, left;
    // an edge it does not cross adds nothing.
    static std::vector<Engine::Vector2> GetVectorIntersectionWithBounds(const Engine::Vector2& startPoint,
                                                                        const Engine::Vector2& endPoint,
                                                                        const Engine::Bounds& bounds);
    // The first of those crossings, without building the list (every attack aimed past a
    // room's edge asks).
    static std::optional<Engine::Vector2> GetFirstVectorIntersectionWithBounds(const Engine::Vector2& startPoint,
                                                                               const Engine::Vector2& endPoint,
                                                                               const Engine::Bounds& bounds);
};

} // namespace Brimrock::Helpers
