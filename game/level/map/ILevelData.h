// What the game asks of the current room's tile map: the room kind, tile tests and
// look-ups by world or tile position, cell centres and the room's extent.
//
// Tiles are 1 unit and world and tile coordinates share their origin: the cell (x, y, z)
// covers world [x, x + 1) x [y, y + 1) x [z, z + 1). Holders keep the map through a
// shared pointer: a controller made in one room may still read that room's map later.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "game/level/map/SerializeLevelData.h"
#include "game/services/data/RoomRecords.h"

namespace Brimrock::Level {

class ILevelData {
public:
    virtual ~ILevelData() = default;

    virtual Data::RoomSize Size() const = 0;
    virtual bool HasTile(const Engine::Vector3& worldPosition) const = 0;
    virtual bool HasTile(const Engine::Vector3Int& tilePosition) const = 0;
    // A walkable block covers the cell (spawners test floor cells at y = -1).
    virtual bool IsForSpawn(const Engine::Vector3Int& tilePosition) const = 0;
    // The record of the cell, which may be a "Sub" record; nullptr for an empty cell.
    virtual SerializeTilePtr GetTile(const Engine::Vector3& worldPosition) const = 0;
    // (x, z) of the cell under a world position.
    virtual Engine::Vector2Int GetTiledPlaneCoordinates(const Engine::Vector3& worldPosition) const = 0;
    // The centre of a cell.
    virtual Engine::Vector3 GetAbsolutePosition(const Engine::Vector3Int& tilePosition) const = 0;
    // (x + 0.5, 0.5, z + 0.5).
    virtual Engine::Vector3 GetAbsolutePlanePosition(int tileX, int tileZ) const = 0;
    // The room's extent on the ground: x and y of the rectangle are world x and z.
    virtual Engine::Rect GetFlatBounds() const = 0;
    virtual Engine::Bounds GetBounds() const = 0;
};

} // namespace Brimrock::Level
