// Where the enemies or special objects of one wave go. The handler works on one room's
// tile map: it collects the free tiles in a ring of tile distances around the squad (and,
// by default, inside the main camera's view), then picks tiles at random, either scattered
// with a minimum spacing or clustered around one random tile.
//
// Tiles are (x, z) pairs of the map's plane; distances between tiles are Euclidean in
// single precision. Positions handed back are the plane positions of the map's cells.
// Random picks use the engine's shared generator.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "game/level/map/ILevelData.h"
#include "game/level/spawn/SpawnSectorsHandler.h"
#include "game/services/data/LevelRecords.h"

#include <functional>
#include <memory>
#include <vector>

namespace Brimrock::Level {

class SpawnPositionsHandler {
public:
    // Spawns do not mark their sector, so the sector record never excludes a tile.
    static constexpr bool useSectors = false;

    // `mapData` is the room the handler works in (none: no tile is free); `squadPosition`
    // gives the squad's centre; `settings` the pattern data's spawn settings (none: the
    // record's defaults).
    SpawnPositionsHandler(std::shared_ptr<ILevelData> mapData, std::function<Engine::Vector3()> squadPosition,
                          std::shared_ptr<const Data::SpawnPatternsData> settings);

    // An enemy wave: grouped or scattered by the wave's groupSpawn.
    std::vector<Engine::Vector3> GetSpawnPositions(const Data::SpawnWave& wave);
    // `count` picks from the free tiles of the ring, each taking away the tiles nearer than
    // `minDistanceBetween` to it; once none is left the picks come from the whole free list.
    // Tiles nearer than `minDistanceBetween` to an occupied position are never free. Empty
    // only when the ring holds no free tile.
    std::vector<Engine::Vector3> GetSpawnsRandomDistanced(float minDistance, float maxDistance,
                                                          float minDistanceBetween, int count,
                                                          const std::vector<Engine::Vector3>* alreadyOccupiedTiles);
    // The wave's count of tiles around one random free tile, in the ring of rounded
    // distances groupMinRadius..groupMaxRadius from it; empty when that ring is empty.
    std::vector<Engine::Vector3> GetSpawnsGrouped(const Data::SpawnWave& wave);
    // The free tiles with minDistance <= distance to the squad's tile <= maxDistance, x-major.
    std::vector<Engine::Vector2Int> GetFreeTiles(float minDistance, float maxDistance);
    // Removes from `tiles` every tile strictly nearer than `radius` to `spawnTile`.
    static void RemoveTilesAround(std::vector<Engine::Vector2Int>& tiles, const Engine::Vector2Int& spawnTile,
                                  float radius);

    void ClearSectors() { sectors.Clear(); }
    // Marks the sector of a position relative to the squad (only while useSectors is on).
    void UseSector(const Engine::Vector3& relativePosition);

    const std::shared_ptr<ILevelData>& MapData() const { return mapData; }
    const SpawnSectorsHandler& Sectors() const { return sectors; }

private:
    bool OnScreenOnly() const;
    int MinDistanceToHero() const;
    int MinDistanceBetweenSpawns() const;
    Engine::Vector3 PlanePosition(const Engine::Vector2Int& tile) const;

    SpawnSectorsHandler sectors;
    std::shared_ptr<ILevelData> mapData;
    std::function<Engine::Vector3()> squadPosition;
    std::shared_ptr<const Data::SpawnPatternsData> settings;
};

} // namespace Brimrock::Level
