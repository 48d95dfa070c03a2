// A navigation bake done ahead of time on a worker thread, for geometry that a later
// NavMeshSurface::BuildNavMesh is expected to collect (the next room of a level, say).
//
// The worker bakes its own copy of the geometry with a copy of the surface's settings and
// touches nothing else. BuildNavMesh takes the prepared mesh only when what it collects is
// that geometry bit for bit and the settings are the same, so the mesh is the one it
// would have baked itself; otherwise it bakes as always. A bake still queued when it is
// needed is dropped and done inline; one under way is waited for. Dropping the last
// handle cancels a bake not yet started (one under way finishes on its worker unseen).
#pragma once

#include "engine/nav/NavMeshGeometry.h"

#include <memory>

namespace Engine {

class NavMeshSurface;

class NavMeshPrebake {
public:
    // Queues the bake of `geometry` with the settings `surface` bakes with now.
    static std::shared_ptr<NavMeshPrebake> Start(NavMeshGeometry geometry, const NavMeshSurface& surface);
    ~NavMeshPrebake();
    NavMeshPrebake(const NavMeshPrebake&) = delete;
    NavMeshPrebake& operator=(const NavMeshPrebake&) = delete;

    // Whether the worker has finished.
    bool IsDone() const;
    // Whether a BuildNavMesh took the mesh.
    bool Taken() const;
    const NavMeshGeometry& Geometry() const;

    struct State;

private:
    friend class NavMeshSurface;
    explicit NavMeshPrebake(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

} // namespace Engine
