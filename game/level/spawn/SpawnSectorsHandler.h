// Six sectors of directions around the squad, counted from +x toward +z, each a sixth of
// a turn. A spawn may mark the sector it went into, and the free-tile search then skips
// tiles in marked sectors, which spreads one wave around the squad.
#pragma once

#include "engine/math/Vector3.h"

#include <array>

namespace Brimrock::Level {

class SpawnSectorsHandler {
public:
    static constexpr int SpawnSectorsCount = 6;
    static constexpr float SpawnSectorAngle = 1.0471975803375244f;

    // The sector of a direction relative to the squad; y is ignored. Always 0..5: a tiny
    // negative angle that wraps to a full turn falls in the last sector.
    static int GetPositionSector(const Engine::Vector3& relativePosition);
    bool IsSectorUsed(const Engine::Vector3& relativePosition) const;
    void UseSector(const Engine::Vector3& relativePosition);
    void Clear();

private:
    std::array<bool, SpawnSectorsCount> usedSpawnSectors{};
};

} // namespace Brimrock::Level
