// A navigation bake done ahead of time on worker threads, for geometry that a later
// NavMeshSurface::BuildNavMesh is expected to collect (the next room of a level, say).
//
// The workers bake their own copy of the geometry with a copy of the surface's settings and
// touch nothing else. BuildNavMesh takes the prepared mesh only when what it collects is
// that geometry bit for bit and the settings are the same, so the mesh is the one it
// would have baked itself; otherwise it bakes as always. A bake still queued when it is
// needed is dropped and done inline; of one under way, the thread that needs it bakes the
// tiles no worker has begun itself, and those a worker has begun but not finished within
// about two tiles' time as well (the first copy done is kept), so it never waits long for
// a worker to be scheduled. Dropping the last handle cancels a bake
// not yet started, and the tiles no worker has begun of one under way (the worker that
// runs a bake from Start finishes it unseen).
#pragma once

#include "engine/nav/NavMeshGeometry.h"

#include <memory>

namespace Engine {

class NavMeshSurface;

class NavMeshPrebake {
public:
    // Queues the bake of `geometry` with the settings `surface` bakes with now.
    static std::shared_ptr<NavMeshPrebake> Start(NavMeshGeometry geometry, const NavMeshSurface& surface);
    // The same bake with its first step run on the calling thread, so its tiles are on the
    // workers' queue at once: for a mesh needed within the frame (a room built without a
    // bake ahead), which no worker would otherwise begin before it is needed.
    static std::shared_ptr<NavMeshPrebake> StartHere(NavMeshGeometry geometry, const NavMeshSurface& surface);
    ~NavMeshPrebake();
    NavMeshPrebake(const NavMeshPrebake&) = delete;
    NavMeshPrebake& operator=(const NavMeshPrebake&) = delete;

    // Whether the workers have finished.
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
