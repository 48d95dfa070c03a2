#include "engine/nav/NavMeshSurface.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/internal/NavWorld.h"

#include <algorithm>
#include <exception>

namespace Engine {

BRIM_COMPONENT(NavMeshSurface, "Engine")

namespace {

detail::BakeConfig ConfigFrom(const NavMeshBuildSettings& s)
{
    // Code-made settings may not have been validated: clamp quietly.
    detail::BakeConfig c;
    c.cellSize = std::max(0.01f, s.cellSize);
    c.cellHeight = std::max(0.005f, s.cellHeight);
    c.agentRadius = std::max(0.0f, s.agentRadius);
    c.agentHeight = std::max(c.cellHeight * 3.0f, s.agentHeight);
    c.maxSlope = std::clamp(s.maxSlope, 0.0f, 89.0f);
    c.stepHeight = std::max(0.0f, s.stepHeight);
    c.minRegionArea = std::max(0.0f, s.minRegionArea);
    for (std::size_t i = 0; i < c.areaCosts.size(); ++i)
        c.areaCosts[i] = i < s.areaCosts.size() ? std::max(1.0f, s.areaCosts[i]) : 1.0f;
    return c;
}

} // namespace

std::shared_ptr<NavMeshBuildSettings> NavMeshSurface::EffectiveSettings() const
{
    return settings ? settings : NavMeshBuildSettings::Project();
}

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

bool NavMeshSurface::BuildNavMesh()
{
    auto& world = detail::NavWorld::Get();
    NavMeshGeometry geometry(GetGameObject(), layerMask, defaultArea);
    CollectGeometry(geometry);
    std::string warning;
    data_ = detail::BakeNavMesh(geometry, ConfigFrom(*EffectiveSettings()), warning);
    bakeSerial_ = world.NextBakeSerial();
    world.RegisterSurface(this);
    world.Refresh();
    if (!data_->Usable()) {
        Debug::LogWarningFormat(this, "NavMeshSurface '{0}': {1}; the navigation mesh is empty", Name(), warning);
        return false;
    }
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
