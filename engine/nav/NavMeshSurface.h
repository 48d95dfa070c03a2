// A navigation surface: bakes a navigation mesh from the geometry under its object.
//
// BuildNavMesh() collects the active objects below the surface's object (objects
// deactivated earlier in the frame are left out), asks every geometry source for their
// shapes (the colliders of the physics module are built in: enabled, non-trigger
// colliders on the surface's layers; further sources such as renderer bounds register
// with AddGeometrySource), honours NavMeshModifier areas and bakes synchronously with
// the settings record (the project's when none is set). The mesh lies in world space
// where the geometry was; moving the surface afterwards does not move it.
//
// The active mesh for queries and agents is that of the enabled surface that baked
// last. Re-baking replaces it at once: agents re-attach to the new mesh where they
// stand and keep their destinations. A bake without walkable geometry leaves an empty
// mesh (queries fail, agents are off the mesh) and logs a warning. So does geometry beyond
// the bake's work budget (far larger than a room, or too many shapes), which is refused
// unbaked; large geometry within it is baked with coarser cells, with a warning.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/nav/NavMeshBuildSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class GameObject;
class NavMeshGeometry;
class NavMeshPrebake;

namespace detail {
struct NavMeshData;
class NavWorld;
}

// Only the objects below the surface are collected.
enum class CollectObjects { Children = 2 };

class NavMeshSurface : public MonoBehaviour {
public:
    CollectObjects collectObjects = CollectObjects::Children;
    // Layers whose objects are collected (bit per layer).
    int layerMask = -1;
    // Area of geometry without a modifier.
    int defaultArea = 0;
    // Bake settings; empty uses NavMeshBuildSettings::Project().
    std::shared_ptr<NavMeshBuildSettings> settings;

    BRIM_FIELDS(collectObjects, layerMask, defaultArea, settings)

    // Bakes now. Returns false (with a warning) when the mesh came out empty.
    bool BuildNavMesh();
    // The same bake, taking the mesh of the first of `prepared` that baked exactly the
    // geometry and settings this bake has (see NavMeshPrebake); bakes itself when none did.
    bool BuildNavMesh(const std::vector<std::shared_ptr<NavMeshPrebake>>& prepared);
    // Whether the last bake took a prepared mesh.
    bool LastBakePrepared() const { return lastBakePrepared_; }
    // Drops the baked mesh (agents on it leave the mesh unless another surface's applies).
    void RemoveData();
    bool HasData() const { return data_ != nullptr; }
    int PolygonCount() const;
    // World bounds of the baked polygons (empty bounds when none).
    Bounds MeshBounds() const;
    // Of the last bake: whether its geometry exceeded the work budget (nothing was baked),
    // and the cell size it used (above the settings' when large geometry made it coarsen;
    // 0 when nothing was baked).
    bool LastBakeOverBudget() const;
    float LastBakeCellSize() const;
    // The settings a bake uses.
    std::shared_ptr<NavMeshBuildSettings> EffectiveSettings() const;

    // The surface whose mesh answers queries, or nullptr.
    static NavMeshSurface* Active();

    // Geometry sources are process-wide: a source is called for every bake with the
    // surface's object and appends the shapes it finds under it, asking the geometry
    // which objects count (Includes) and which area they get (AreaFor).
    using GeometrySource = std::function<void(GameObject* root, NavMeshGeometry& geometry)>;
    static int AddGeometrySource(GeometrySource source);
    static void RemoveGeometrySource(int id);
    // Collects the geometry a bake of this surface would use.
    void CollectGeometry(NavMeshGeometry& geometry);
    // An empty collection of this surface's object, layers and default area.
    NavMeshGeometry NewGeometry() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::NavWorld;
    std::shared_ptr<detail::NavMeshData> data_;
    std::uint64_t bakeSerial_ = 0;
    bool lastBakePrepared_ = false;
};

} // namespace Engine
