// Where a wandering enemy goes: a random point of the room it was made in, on the
// navigation mesh. One per behaviour controller; it keeps the room's map from its creation.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "game/combat/records/MovementSkills.h"

#include <memory>

namespace Engine {
class Transform;
}
namespace Brimrock::Level {
class ILevelData;
class ILevelService;
} // namespace Brimrock::Level

namespace Brimrock::Character::EnemyBehaviour {

class RandomMapPlacer {
public:
    RandomMapPlacer(Level::ILevelService* levelService, Engine::Transform* transform);

    // A random point of the room for every skill (jumping ones will pick around the enemy).
    Engine::Vector3 GetRandomPlace(Engine::Transform* transform, const Skills::MovementSkillPtr& movementSkill) const;
    // x, y and z each drawn between the room's bounds, then moved onto the mesh; without a
    // room the point under the enemy.
    Engine::Vector3 GetRandomPointOnNavMesh() const;
    // `position` moved by min .. max on each horizontal axis, each with its own random
    // sign, then onto the mesh.
    static Engine::Vector3 GetRandomPointInArea(const Engine::Vector3& position, float min, float max);
    // Whether `position` lies on the mesh.
    static bool CheckTileAvailability(const Engine::Vector3& position);

private:
    std::shared_ptr<Level::ILevelData> currentMapData;
    Engine::Handle<Engine::Transform> transform_;
};

} // namespace Brimrock::Character::EnemyBehaviour
