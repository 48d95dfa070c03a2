// Input geometry of a navigation bake: world-space shapes, each with an area.
//
// Geometry sources (the colliders of the physics module, renderer bounds, tests)
// append shapes; the bake rasterises them. A shape of area "Not Walkable" (1) is an
// obstacle: it blocks and its footprint is cut out of the walkable surface, so no
// agent stands on or walks through it.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace Engine {

class GameObject;
struct Quaternion;
class Transform;

class NavMeshGeometry {
public:
    NavMeshGeometry() = default;
    // Geometry collected for a bake of the objects below `root`.
    NavMeshGeometry(const GameObject* root, int layerMask, int defaultArea)
        : root_(root), layerMask_(layerMask), defaultArea_(defaultArea) {}

    // Whether a source should take geometry from `object`: active in the hierarchy and
    // on a layer of the collection's mask.
    bool Includes(const GameObject* object) const;
    // The area for geometry of `object` (its modifiers, else the default area).
    int AreaFor(const GameObject* object) const;
    const GameObject* Root() const { return root_; }
    // Whether geometry on `layer` counts (the collection's mask).
    bool IncludesLayer(int layer) const;

    struct Shape {
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;
        int area = 0;
    };

    // The faces AddBox writes, two triangles (a, b, c), (a, c, d) per face; corner i of
    // a box has bit 0 = +x, bit 1 = +y, bit 2 = +z in the box's own frame.
    static constexpr int kBoxFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

    // A box of `size` around `center`, in the frame of `localToWorld` (rotation,
    // scale and skew all apply).
    void AddBox(const Matrix4x4& localToWorld, const Vector3& center, const Vector3& size, int area);
    void AddBox(const Bounds& worldBounds, int area);
    void AddSphere(const Vector3& center, float radius, int area);
    // A capsule around the segment a-b.
    void AddCapsule(const Vector3& a, const Vector3& b, float radius, int area);
    // World-space triangles, three indices each (into `vertices`), as one shape.
    // Triangles with an index out of range are dropped.
    void AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area);

    // The colliders a copy of `original` would add, made by Instantiate(original, position,
    // rotation, parent) and then, when `copyArea` >= 0 and the copy's root carries no
    // modifier, given a modifier of that area: the shapes the collider source would collect
    // from the copy, without making it. False when that cannot be told without the copy (no
    // parent, or sphere and capsule colliders, whose world shape the copy's transform
    // works out); shapes appended until then stay.
    bool AddCopyColliders(const GameObject* original, const Transform* parent, const Vector3& position,
                          const Quaternion& rotation, int copyArea);
    // Whether both hold the same shapes bit for bit, in the same order (vertices, indices,
    // areas): a bake of one is a bake of the other.
    bool SameInput(const NavMeshGeometry& other) const;

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    const std::vector<Shape>& Shapes() const { return shapes_; }
    int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }
    bool Empty() const { return indices_.empty(); }
    void Clear();

private:
    void BeginShape(int area);
    void EndShape();

    const GameObject* root_ = nullptr;
    int layerMask_ = -1;
    int defaultArea_ = 0;
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    std::vector<Shape> shapes_;
};

} // namespace Engine
