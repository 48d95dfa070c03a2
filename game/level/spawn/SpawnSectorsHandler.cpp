/*
 * Maps a direction in the x-z plane to one of six sector indices and keeps a used flag for each,
 * with marking and testing sharing the same mapping.
 */
#include "game/level/spawn/SpawnSectorsHandler.h"

#include <algorithm>
#include <cmath>

namespace Brimrock::Level {

int SpawnSectorsHandler::GetPositionSector(const Engine::Vector3& relativePosition)
{
    float angle = std::atan2(relativePosition.z, relativePosition.x);
    if (!std::isfinite(angle)) return 0;
    // atan2 returns -pi to pi; (0, 0, -1) gives -1.57, becomes 4.71 and so falls in sector 4.
    if (angle < 0.0f) angle += 6.2831855f;
    const int sector = static_cast<int>(std::floor(angle / SpawnSectorAngle));
    return std::clamp(sector, 0, SpawnSectorsCount - 1);
}

bool SpawnSectorsHandler::IsSectorUsed(const Engine::Vector3& relativePosition) const
{
    return usedSpawnSectors[static_cast<std::size_t>(GetPositionSector(relativePosition))];
}

void SpawnSectorsHandler::UseSector(const Engine::Vector3& relativePosition)
{
    usedSpawnSectors[static_cast<std::size_t>(GetPositionSector(relativePosition))] = true;
}

void SpawnSectorsHandler::Clear()
{
    usedSpawnSectors.fill(false);
}

} // namespace Brimrock::Level
