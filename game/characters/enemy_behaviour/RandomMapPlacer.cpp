/*
 * Picks destination points for an enemy and passes each one through NavMeshHelper before returning
 * it. The constructor reads the active level's map once and shares its ownership, so later draws
 * keep using that room. With a map the point comes from the room's bounds, otherwise from the
 * enemy's own position.
 */
#include "game/characters/enemy_behaviour/RandomMapPlacer.h"

#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/map/ILevelData.h"
#include "game/services/navigation/NavMeshHelper.h"

namespace Brimrock::Character::EnemyBehaviour {

using Services::NavMeshHelper;

RandomMapPlacer::RandomMapPlacer(Level::ILevelService* levelService, Engine::Transform* transform)
    : transform_(transform)
{
    // A missing service, level or map leaves currentMapData empty, which GetRandomPointOnNavMesh
    // accepts.
    Level::LevelController* level = levelService ? levelService->ActiveLevelController() : nullptr;
    if (level) currentMapData = level->CurrentMapData();
}

Engine::Vector3 RandomMapPlacer::GetRandomPlace(Engine::Transform*, const Skills::MovementSkillPtr&) const
{
    return GetRandomPointOnNavMesh();
}

Engine::Vector3 RandomMapPlacer::GetRandomPointOnNavMesh() const
{
    if (!currentMapData) {
        // The enemy may already be gone; the world origin then stands in for its position.
        Engine::Transform* at = transform_.Get();
        return NavMeshHelper::GetPointOnNavMesh(at ? at->Position() : Engine::Vector3::zero);
    }
    const Engine::Bounds bounds = currentMapData->GetBounds();
    const Engine::Vector3 lo = bounds.Min();
    const Engine::Vector3 hi = bounds.Max();
    const float x = Engine::Random::Range(lo.x, hi.x);
    const float y = Engine::Random::Range(lo.y, hi.y);
    const float z = Engine::Random::Range(lo.z, hi.z);
    return NavMeshHelper::GetPointOnNavMesh({x, y, z});
}

Engine::Vector3 RandomMapPlacer::GetRandomPointInArea(const Engine::Vector3& position, float min, float max)
{
    // Size first, sign second. With min 2 and max 5 each axis moves by -5 to -2 or by 2 to 5, so
    // before the mesh step the point is never within 2 of the start on either axis.
    float dx = Engine::Random::Range(min, max);
    if (Engine::Random::Range(0.0f, 1.0f) < 0.5f) dx = -dx;
    float dz = Engine::Random::Range(min, max);
    if (Engine::Random::Range(0.0f, 1.0f) < 0.5f) dz = -dz;
    return NavMeshHelper::GetPointOnNavMesh(position + Engine::Vector3(dx, 0.0f, dz));
}

bool RandomMapPlacer::CheckTileAvailability(const Engine::Vector3& position) { return NavMeshHelper::OnSurface(position); }

} // namespace Brimrock::Character::EnemyBehaviour
