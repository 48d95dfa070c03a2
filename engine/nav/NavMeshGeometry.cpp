/*
 * Collects world-space triangles for a bake in one shared vertex list and one shared index list,
 * with a Shape marking the range and area of each piece. Each Add method opens a shape, appends
 * its vertices and indices, and closes it, so the ranges follow one another without overlap.
 * Spheres go through the capsule code and world bounds through the box code. SameInput compares
 * two collections exactly, which lets a bake prepared from one stand in for a bake of the other.
 */
#include "engine/nav/NavMeshGeometry.h"

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshModifier.h"

#include <cmath>
#include <cstring>

namespace Engine {

namespace {
constexpr int kRoundSegments = 12;
constexpr int kRoundRings = 6;
} // namespace

bool NavMeshGeometry::Includes(const GameObject* object) const
{
    if (!object || !object->ActiveInHierarchy()) return false;
    return IncludesLayer(object->Layer());
}

bool NavMeshGeometry::IncludesLayer(int layer) const
{
    // A layer outside 0 to 31 has no bit in the mask, and shifting by it would be undefined, so it
    // is let in before the shift. The default mask of -1 has every bit set.
    return layer < 0 || layer > 31 || (layerMask_ & (1 << layer)) != 0;
}

bool NavMeshGeometry::SameInput(const NavMeshGeometry& other) const
{
    // Compares bytes, not values: 0.0 and -0.0 count as different, so a doubtful case leads to a
    // fresh bake. Empty lists skip memcmp, as their data pointer may be null.
    auto sameBytes = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    if (!sameBytes(vertices_, other.vertices_) || !sameBytes(indices_, other.indices_) ||
        shapes_.size() != other.shapes_.size())
        return false;
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const Shape &a = shapes_[i], &b = other.shapes_[i];
        if (a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount || a.firstIndex != b.firstIndex ||
            a.indexCount != b.indexCount || a.area != b.area)
            return false;
    }
    return true;
}

int NavMeshGeometry::AreaFor(const GameObject* object) const
{
    return NavMeshModifier::ResolveArea(object, defaultArea_, root_);
}

// Notes where the shape starts; EndShape works out the counts from how far the lists have grown.
// The calls must come in pairs and can't be nested, since EndShape closes the last shape.
void NavMeshGeometry::BeginShape(int area)
{
    Shape shape;
    shape.firstVertex = static_cast<int>(vertices_.size());
    shape.firstIndex = static_cast<int>(indices_.size());
    shape.area = area;
    shapes_.push_back(shape);
}

void NavMeshGeometry::EndShape()
{
    Shape& shape = shapes_.back();
    shape.vertexCount = static_cast<int>(vertices_.size()) - shape.firstVertex;
    shape.indexCount = static_cast<int>(indices_.size()) - shape.firstIndex;
    // A shape without triangles is undone. Its vertices can be cut off because no index refers to
    // them and they are the last in the list.
    if (shape.indexCount == 0) {
        vertices_.resize(static_cast<std::size_t>(shape.firstVertex));
        shapes_.pop_back();
    }
}

void NavMeshGeometry::AddBox(const Matrix4x4& localToWorld, const Vector3& center, const Vector3& size, int area)
{
    BeginShape(area);
    const Vector3 h = size * 0.5f;
    // Face corners count from 0 within the box, while indices refer to the shared list: with 20
    // vertices already there, the first face becomes 20, 24, 26 and 20, 26, 22.
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 8; ++i) {
        const Vector3 local(center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                            center.z + ((i & 4) ? h.z : -h.z));
        vertices_.push_back(localToWorld.MultiplyPoint3x4(local));
    }
    for (const auto& f : kBoxFaces) {
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices_.push_back(base + k);
    }
    EndShape();
}

void NavMeshGeometry::AddBox(const Bounds& worldBounds, int area)
{
    AddBox(Matrix4x4::identity, worldBounds.center, worldBounds.Size(), area);
}

void NavMeshGeometry::AddSphere(const Vector3& center, float radius, int area)
{
    // With both ends in one place, the capsule's two equator rings coincide and the band between
    // them has no area.
    AddCapsule(center, center, radius, area);
}

void NavMeshGeometry::AddCapsule(const Vector3& a, const Vector3& b, float radius, int area)
{
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0.0f)) return;
    // An axis frame along a-b (any frame for a ball).
    Vector3 axis = b - a;
    Vector3 up = axis.SqrMagnitude() > 1e-12f ? axis.Normalized() : Vector3::up;
    // The cross product with world up vanishes when the axis is nearly vertical, so such an axis
    // is crossed with world right instead.
    Vector3 side = std::fabs(up.y) < 0.99f ? Vector3::Cross(up, Vector3::up).Normalized()
                                           : Vector3::Cross(up, Vector3::right).Normalized();
    Vector3 front = Vector3::Cross(side, up);
    BeginShape(area);
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(a - up * radius);
    // Rings of latitude from the bottom pole to the top pole: the lower ones round `a`,
    // the upper ones round `b`, the equator once round each (the cylinder between).
    int ringCount = 0;
    // Adds one circle of vertices at latitude phi: cos(phi) sets its width and sin(phi) its height
    // along the axis, so 0 is the equator.
    auto addRing = [&](const Vector3& origin, float phi) {
        for (int s = 0; s < kRoundSegments; ++s) {
            const float theta = 2.0f * Mathf::PI * static_cast<float>(s) / kRoundSegments;
            const Vector3 dir = (side * std::cos(theta) + front * std::sin(theta)) * std::cos(phi) + up * std::sin(phi);
            vertices_.push_back(origin + dir * radius);
        }
        ++ringCount;
    };
    // With 6 rings, r runs from 1 to 5 and gives -60, -30, 0, 30 and 60 degrees. The middle one is
    // added twice, which makes 6 circles, 74 vertices with the poles, and 144 triangles. The
    // equator is hit only because kRoundRings is even.
    for (int r = 1; r < kRoundRings; ++r) {
        const float phi = Mathf::PI * (static_cast<float>(r) / kRoundRings - 0.5f);
        if (2 * r < kRoundRings) addRing(a, phi);
        else if (2 * r > kRoundRings) addRing(b, phi);
        else {
            addRing(a, 0.0f);
            addRing(b, 0.0f);
        }
    }
    const int top = static_cast<int>(vertices_.size());
    vertices_.push_back(b + up * radius);
    // The bottom pole sits at base, hence the 1. The remainder wraps the last segment round to the
    // first: s = 12 is vertex 0 of the same ring.
    auto ring = [&](int r, int s) { return base + 1 + r * kRoundSegments + (s % kRoundSegments); };
    for (int s = 0; s < kRoundSegments; ++s) {
        indices_.insert(indices_.end(), {base, ring(0, s + 1), ring(0, s)});
        indices_.insert(indices_.end(), {top, ring(ringCount - 1, s), ring(ringCount - 1, s + 1)});
    }
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < kRoundSegments; ++s) {
            indices_.insert(indices_.end(), {ring(r, s), ring(r, s + 1), ring(r + 1, s + 1)});
            indices_.insert(indices_.end(), {ring(r, s), ring(r + 1, s + 1), ring(r + 1, s)});
        }
    }
    EndShape();
}

void NavMeshGeometry::AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area)
{
    BeginShape(area);
    const int base = static_cast<int>(vertices_.size());
    const int count = static_cast<int>(vertices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        // Checked against the caller's own vertex count before base is added; a bad index could
        // otherwise reach the vertices of another shape. One or two indices left over at the end
        // are ignored by the loop condition.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
        indices_.insert(indices_.end(), {base + i0, base + i1, base + i2});
    }
    EndShape();
}

void NavMeshGeometry::Clear()
{
    // Root, layer mask and default area stay, so the object can collect again under the same
    // rules.
    vertices_.clear();
    indices_.clear();
    shapes_.clear();
}

} // namespace Engine
