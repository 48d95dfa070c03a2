/*
 * Draws a flat sector as a chain of gizmo lines, after turning the facing direction into an angle
 * to centre it on.
 */
#include "game/services/debug/GizmosExtensions.h"

#include "engine/math/Mathf.h"
#include "engine/render/Gizmos.h"

#include <cmath>

namespace Brimrock::Services::DebugTools {

namespace {
constexpr float DegreesToRadians = 0.017453292f;
}

float GizmosExtensions::GetAnglesFromDir(const Engine::Vector3& position, const Engine::Vector3& dir)
{
    const Engine::Vector3 forward = position + dir;
    return std::atan2(forward.z - position.z, forward.x - position.x) * Engine::Mathf::Rad2Deg;
}

void GizmosExtensions::DrawWireArc(const Engine::Vector3& position, const Engine::Vector3& dir, float anglesRange,
                                   float radius, float maxSteps, bool fill)
{
    if (!Engine::Gizmos::enabled) return;
    // Half the range back from the facing: for direction +x, 90 degrees and 3 steps, the points
    // fall at -45, -15, 15 and 45.
    float angle = GetAnglesFromDir(position, dir) - anglesRange / 2.0f;
    const float step = anglesRange / maxSteps;
    // Starting at the centre makes the first line drawn the opening radius.
    Engine::Vector3 previous = position;
    // The comparison includes maxSteps, since n steps need n + 1 points to reach the far edge.
    for (int i = 0; static_cast<float>(i) <= maxSteps; ++i) {
        const float radians = angle * DegreesToRadians;
        const Engine::Vector3 point = position + Engine::Vector3(std::cos(radians) * radius, 0.0f, std::sin(radians) * radius);
        Engine::Gizmos::DrawLine(previous, point);
        if (fill) Engine::Gizmos::DrawLine(point, position);
        angle += step;
        previous = point;
    }
    Engine::Gizmos::DrawLine(previous, position);
}

} // namespace Brimrock::Services::DebugTools
