/*
 * Gives a surface its navigation mesh, either baked on the spot or taken from a bake begun earlier
 * on worker threads. A prebake handle and its worker task share one State, so either can go away
 * first; its mutex guards the status, the job and the result. A build collects the shapes, offers
 * them to the prepared bakes in turn, bakes inline if none yields a mesh, then registers the
 * surface and refreshes the navigation world.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/threading/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace Engine {

BRIM_COMPONENT(NavMeshSurface, "Engine")

namespace {

// Prepared and inline bakes both get their settings through here, so TakePrepared compares clamped
// values: radii of -1 and 0 both become 0 and still match.
detail::BakeConfig ConfigFrom(const NavMeshBuildSettings& s)
{
    // Code-made settings may not have been validated: clamp quietly.
    detail::BakeConfig c;
    c.cellSize = std::max(0.01f, s.cellSize);
    c.cellHeight = std::max(0.005f, s.cellHeight);
    c.agentRadius = std::max(0.0f, s.agentRadius);
    // Uses the cell height clamped above, so it must come after it. With cells of 0.2, an agent
    // height of 0.5 becomes 0.6.
    c.agentHeight = std::max(c.cellHeight * 3.0f, s.agentHeight);
    c.maxSlope = std::clamp(s.maxSlope, 0.0f, 89.0f);
    c.stepHeight = std::max(0.0f, s.stepHeight);
    c.minRegionArea = std::max(0.0f, s.minRegionArea);
    // Missing entries cost 1: with three costs given, areas 3 and up get 1. Given costs below 1
    // are raised to it.
    for (std::size_t i = 0; i < c.areaCosts.size(); ++i)
        c.areaCosts[i] = i < s.areaCosts.size() ? std::max(1.0f, s.areaCosts[i]) : 1.0f;
    return c;
}

} // namespace

// ---- bakes ahead of time ----

struct NavMeshPrebake::State {
    // A bake from Start goes from Queued to Running to Done, or from Queued to Dropped. One from
    // StartHere begins at Running and stays there; its progress shows only in the job's tiles.
    enum class Status { Queued, Running, Done, Dropped };
    // Written before the work is queued, then only read (by the worker and the main thread).
    NavMeshGeometry geometry;
    detail::BakeConfig config;
    std::mutex mutex;
    std::condition_variable changed;
    Status status = Status::Queued;
    // The bake's tiles, once its first step has run: a thread that needs the mesh bakes
    // those not done itself rather than wait for a worker to get to them.
    std::shared_ptr<detail::BakeJob> job;
    std::shared_ptr<detail::NavMeshData> data;
    std::string warning;
    bool taken = false;
};

std::shared_ptr<NavMeshPrebake> NavMeshPrebake::Start(NavMeshGeometry geometry, const NavMeshSurface& surface)
{
    auto state = std::make_shared<State>();
    state->geometry = std::move(geometry);
    state->config = ConfigFrom(*surface.EffectiveSettings());
    ThreadPool::Shared().Run([state] {
        {
            std::lock_guard lock(state->mutex);
            if (state->status != State::Status::Queued) return;
            state->status = State::Status::Running;
        }
        std::shared_ptr<detail::BakeJob> job = detail::PrepareBake(state->geometry, state->config);
        {
            std::lock_guard lock(state->mutex);
            state->job = job;
        }
        state->changed.notify_all();
        detail::ShareTiles(job, true);
        std::string warning;
        auto data = detail::CompleteBake(*job, warning);
        {
            std::lock_guard lock(state->mutex);
            // A build may have completed the same job meanwhile. It already holds the mesh, and
            // storing it again would keep it alive through the handle.
            if (!state->taken) {
                state->data = std::move(data);
                state->warning = std::move(warning);
            }
            state->status = State::Status::Done;
        }
        state->changed.notify_all();
    });
    return std::shared_ptr<NavMeshPrebake>(new NavMeshPrebake(std::move(state)));
}

std::shared_ptr<NavMeshPrebake> NavMeshPrebake::StartHere(NavMeshGeometry geometry, const NavMeshSurface& surface)
{
    auto state = std::make_shared<State>();
    state->geometry = std::move(geometry);
    state->config = ConfigFrom(*surface.EffectiveSettings());
    state->job = detail::PrepareBake(state->geometry, state->config);
    state->status = State::Status::Running;
    detail::ShareTiles(state->job, false);
    return std::shared_ptr<NavMeshPrebake>(new NavMeshPrebake(std::move(state)));
}

NavMeshPrebake::~NavMeshPrebake()
{
    std::lock_guard lock(state_->mutex);
    // A running bake that has no job yet is left to finish, as there are no tiles to cancel. A
    // taken one has all its tiles published already.
    if (state_->status == State::Status::Queued) state_->status = State::Status::Dropped;
    else if (state_->job && !state_->taken) detail::CancelBake(*state_->job);
}

bool NavMeshPrebake::IsDone() const
{
    std::shared_ptr<detail::BakeJob> job;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->status == State::Status::Done) return true;
        if (state_->status != State::Status::Running || !state_->job) return false;
        // Copied so that the state's lock is released before BakeTilesDone takes the job's. A job
        // without tiles counts as done, since 0 of 0 are published.
        job = state_->job;
    }
    return detail::BakeTilesDone(*job);
}

bool NavMeshPrebake::Taken() const
{
    std::lock_guard lock(state_->mutex);
    return state_->taken;
}

const NavMeshGeometry& NavMeshPrebake::Geometry() const { return state_->geometry; }

namespace {

// The prepared mesh of a bake of exactly this input: null (bake inline) while still queued,
// which drops it; once under way, its tiles not yet done are baked here.
std::shared_ptr<detail::NavMeshData> TakePrepared(NavMeshPrebake::State& state, const NavMeshGeometry& geometry,
                                                  const detail::BakeConfig& config, std::string& warning)
{
    using Status = NavMeshPrebake::State::Status;
    // Read without the lock, as both are fixed before the bake is shared. A mismatch leaves the
    // prebake untouched for a later build.
    if (!(state.config == config) || !state.geometry.SameInput(geometry)) return nullptr;
    std::unique_lock lock(state.mutex);
    if (state.taken || state.status == Status::Dropped) return nullptr;
    if (state.status == Status::Queued) {
        state.status = Status::Dropped;
        return nullptr;
    }
    // A worker in the first step is waited for: it is short, and its tiles are shared next.
    state.changed.wait(lock, [&] { return state.job || state.status == Status::Done; });
    std::shared_ptr<detail::NavMeshData> data;
    if (state.data) {
        data = std::move(state.data);
        warning = state.warning;
    } else {
        const std::shared_ptr<detail::BakeJob> job = state.job;
        // The worker needs this lock to store its result, and IsDone to look at the status, so it
        // is not held while tiles are baked.
        lock.unlock();
        data = detail::CompleteBake(*job, warning);
        lock.lock();
        state.data.reset();
    }
    state.taken = true;
    return data;
}

} // namespace

std::shared_ptr<NavMeshBuildSettings> NavMeshSurface::EffectiveSettings() const
{
    return settings ? settings : NavMeshBuildSettings::Project();
}

// Order matters: a prepared bake matches only if its shapes come in the same order, built-in
// colliders first, then the registered sources.
void NavMeshSurface::CollectGeometry(NavMeshGeometry& geometry)
{
    GameObject* root = GetGameObject();
    detail::AddColliderGeometry(root, geometry);
    // A copy: a source may register or remove sources.
    const auto sources = detail::NavWorld::Get().Sources();
    for (const auto& [id, source] : sources) {
        try {
            source(root, geometry);
        } catch (const std::exception& e) {
            Debug::LogException(e, this);
        }
    }
}

NavMeshGeometry NavMeshSurface::NewGeometry() const { return NavMeshGeometry(GetGameObject(), layerMask, defaultArea); }

bool NavMeshSurface::BuildNavMesh() { return BuildNavMesh({}); }

bool NavMeshSurface::BuildNavMesh(const std::vector<std::shared_ptr<NavMeshPrebake>>& prepared)
{
    auto& world = detail::NavWorld::Get();
    NavMeshGeometry geometry = NewGeometry();
    CollectGeometry(geometry);
    const detail::BakeConfig config = ConfigFrom(*EffectiveSettings());
    std::string warning;
    std::shared_ptr<detail::NavMeshData> data;
    for (const auto& prebake : prepared)
        if (prebake && (data = TakePrepared(*prebake->state_, geometry, config, warning))) break;
    lastBakePrepared_ = data != nullptr;
    data_ = data ? std::move(data) : detail::BakeNavMesh(geometry, config, warning);
    bakeSerial_ = world.NextBakeSerial();
    world.RegisterSurface(this);
    world.Refresh();
    // The empty mesh stays in place of the former one, so HasData() is true even when this returns
    // false.
    if (!data_->Usable()) {
        Debug::LogWarningFormat(this, "NavMeshSurface '{0}': {1}; the navigation mesh is empty", Name(), warning);
        return false;
    }
    // When the bake succeeds, each part of the warning ends in a two-character separator, and the
    // last one is cut here: "baked as area 0; " is logged as "baked as area 0".
    if (!warning.empty())
        Debug::LogWarningFormat(this, "NavMeshSurface '{0}': {1}", Name(), warning.substr(0, warning.size() - 2));
    return true;
}

void NavMeshSurface::RemoveData()
{
    if (!data_) return;
    data_.reset();
    auto& world = detail::NavWorld::Get();
    world.UnregisterSurface(this);
    world.Refresh();
}

int NavMeshSurface::PolygonCount() const { return data_ ? data_->polygonCount : 0; }

Bounds NavMeshSurface::MeshBounds() const { return data_ && data_->Usable() ? data_->bounds : Bounds(); }

bool NavMeshSurface::LastBakeOverBudget() const { return data_ && data_->overBudget; }

// The first step notes a cell size before it can refuse the input, so the mesh itself is checked
// to give 0 for a refused bake.
float NavMeshSurface::LastBakeCellSize() const { return data_ && data_->Usable() ? data_->bakedCellSize : 0.0f; }

NavMeshSurface* NavMeshSurface::Active()
{
    auto& world = detail::NavWorld::Get();
    return world.ActiveData() ? world.ActiveSurface() : nullptr;
}

int NavMeshSurface::AddGeometrySource(GeometrySource source)
{
    auto& world = detail::NavWorld::Get();
    const int id = world.NextSourceId();
    world.Sources()[id] = std::move(source);
    return id;
}

void NavMeshSurface::RemoveGeometrySource(int id) { detail::NavWorld::Get().Sources().erase(id); }

// A disabled surface keeps its mesh, so enabling it again needs only a refresh, not a bake.
// Without a mesh there is nothing to choose anew.
void NavMeshSurface::OnEnable()
{
    if (data_) detail::NavWorld::Get().Refresh();
}

void NavMeshSurface::OnDisable()
{
    if (data_) detail::NavWorld::Get().Refresh();
}

void NavMeshSurface::OnDestroy() { RemoveData(); }

} // namespace Engine
