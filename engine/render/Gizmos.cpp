/*
 * Turns debug draw calls into a list of GizmoCommand entries for later reading. Each draw method
 * checks enabled and passes its arguments to Record, which applies the current matrix, stamps the
 * current colour and appends to one shared list. Colour and matrix must therefore be set before
 * the call they should affect. The list is not locked and grows until Clear or Reset empties it.
 */
#include "engine/render/Gizmos.h"

namespace Engine {

namespace {

std::vector<GizmoCommand>& List()
{
    static auto* list = new std::vector<GizmoCommand>();
    return *list;
}

void Record(GizmoShape shape, const Vector3& a, const Vector3& b, float radius = 0.0f, const Vector3& normal = {},
            float angle = 0.0f)
{
    GizmoCommand c;
    c.shape = shape;
    // Copied now, so later changes to the colour leave recorded commands alone.
    c.color = Gizmos::color;
    const Matrix4x4& m = Gizmos::matrix;
    // An identity matrix skips the arithmetic and keeps the caller's numbers exactly.
    const bool moved = !m.IsIdentity();
    c.a = moved ? m.MultiplyPoint3x4(a) : a;
    // Lines carry a second point, cubes a size and arcs a direction: only points move.
    if (shape == GizmoShape::Line) c.b = moved ? m.MultiplyPoint3x4(b) : b;
    else if (shape == GizmoShape::Cube || shape == GizmoShape::WireCube) c.b = moved ? Vector3::Scale(b, m.LossyScale()) : b;
    else c.b = moved ? m.MultiplyVector(b) : b;
    // A direction turns with the matrix but is not shifted by its translation, and its length is
    // not restored to 1 here.
    c.normal = moved ? m.MultiplyVector(normal) : normal;
    c.radius = radius;
    c.angle = angle;
    List().push_back(c);
}

} // namespace

void Gizmos::DrawLine(const Vector3& from, const Vector3& to)
{
    if (enabled) Record(GizmoShape::Line, from, to);
}

void Gizmos::DrawRay(const Vector3& from, const Vector3& direction)
{
    // The end is found before the matrix applies, so both ends move together: from (1, 0, 0) with
    // direction (0, 2, 0) ends at (1, 2, 0).
    if (enabled) Record(GizmoShape::Line, from, from + direction);
}

void Gizmos::DrawSphere(const Vector3& center, float radius)
{
    // The second vector stays zero; a sphere's size travels in radius alone.
    if (enabled) Record(GizmoShape::Sphere, center, {}, radius);
}

void Gizmos::DrawWireSphere(const Vector3& center, float radius)
{
    if (enabled) Record(GizmoShape::WireSphere, center, {}, radius);
}

void Gizmos::DrawCube(const Vector3& center, const Vector3& size)
{
    if (enabled) Record(GizmoShape::Cube, center, size);
}

void Gizmos::DrawWireCube(const Vector3& center, const Vector3& size)
{
    if (enabled) Record(GizmoShape::WireCube, center, size);
}

void Gizmos::DrawWireArc(const Vector3& center, const Vector3& normal, const Vector3& from, float angle, float radius)
{
    // The start direction takes the slot that holds a line's end point, and Record treats it as a
    // direction because of the shape.
    if (enabled) Record(GizmoShape::Arc, center, from, radius, normal, angle);
}

void Gizmos::DrawSolidArc(const Vector3& center, const Vector3& normal, const Vector3& from, float angle, float radius)
{
    if (enabled) Record(GizmoShape::SolidArc, center, from, radius, normal, angle);
}

// This is the live list, not a copy: a later draw call can invalidate iterators into it, and Clear
// empties it.
const std::vector<GizmoCommand>& Gizmos::Commands() { return List(); }

void Gizmos::Clear() { List().clear(); }

void Gizmos::Reset()
{
    enabled = false;
    color = Color::white;
    matrix = Matrix4x4::identity;
    List().clear();
}

} // namespace Engine
