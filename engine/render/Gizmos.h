// Debug drawing: lines, rays, spheres, cubes and arcs recorded for the current frame.
//
// Off by default, and then every call returns at once. When `enabled`, calls are kept
// until the start of the next frame (the list is cleared as a frame begins), so a debug
// view or the scene snapshot can draw what the game asked for this frame. Points are in
// world space after `matrix`; `color` is the colour of the calls that follow.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace Engine {

enum class GizmoShape { Line, Sphere, WireSphere, Cube, WireCube, Arc, SolidArc };

struct GizmoCommand {
    GizmoShape shape = GizmoShape::Line;
    Color color = Color::white;
    // Line: from and to. Sphere: centre and (radius, 0, 0). Cube: centre and size.
    // Arc: centre and the arc's start direction; normal, angle (degrees) and radius below.
    Vector3 a;
    Vector3 b;
    Vector3 normal;
    float angle = 0.0f;
    float radius = 0.0f;
};

class Gizmos {
public:
    static inline bool enabled = false;
    static inline Color color = Color::white;
    static inline Matrix4x4 matrix = Matrix4x4::identity;

    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawRay(const Vector3& from, const Vector3& direction);
    static void DrawSphere(const Vector3& center, float radius);
    static void DrawWireSphere(const Vector3& center, float radius);
    static void DrawCube(const Vector3& center, const Vector3& size);
    static void DrawWireCube(const Vector3& center, const Vector3& size);
    // An arc around `normal` starting along `from`, sweeping `angle` degrees.
    static void DrawWireArc(const Vector3& center, const Vector3& normal, const Vector3& from, float angle,
                            float radius);
    static void DrawSolidArc(const Vector3& center, const Vector3& normal, const Vector3& from, float angle,
                             float radius);

    // This frame's calls, in call order.
    static const std::vector<GizmoCommand>& Commands();
    static void Clear();
    // enabled, colour and matrix back to their defaults, and the list emptied.
    static void Reset();
};

} // namespace Engine
