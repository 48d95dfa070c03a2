// A room map in memory: blocks on an integer 3D grid, read from a JSON text asset.
//
// A block of catalogue size (sx, sy, sz) (x and z swapped for rotations of exactly 90
// and 270) at origin (x, y, z) fills the cells (x + i, y + j, z + k). The origin cell
// holds the block's record; every other cell holds a "Sub" record carrying the origin.
// A name the catalogue does not know counts as a 1 x 1 x 1 block. While reading, a block
// that overlaps cells taken by an earlier one is dropped.
//
// The grid walks x keys in the order they were first written, then y, then z: the
// builder lays blocks out, and draws its random pieces, in that order.
//
// `bounds` starts as a zero box at the origin and grows to every cell origin written
// (a block at x = 5 widens it to 5, not 6), so it always holds the origin.
//
// A map that is missing, that cannot be parsed or whose version is not 1 is replaced by
// the default map, with a warning that names it; so is a map that parses but whose grid
// cannot be computed: a block whose footprint reaches beyond +-MaxCoordinate cells on
// any axis, or blocks that fill more than MaxCells cells. A map read to play a room on
// (LoadRoom) must also be playable: tiles, an "Enter" and an "Exit" block, and a room kind
// of RoomSize; the map tools may read maps still being made.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/VectorInt.h"
#include "framework/common/OrderedMap.h"
#include "game/level/map/ILevelData.h"
#include "game/level/map/SerializeLevelData.h"
#include "game/services/data/RoomRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Level {

// x -> y -> z -> the cell's record.
using TileColumn = Corvel::OrderedMap<int, SerializeTilePtr>;
using TileRow = Corvel::OrderedMap<int, TileColumn>;
using TileGrid = Corvel::OrderedMap<int, TileRow>;

class BlockyLevelData final : public ILevelData {
public:
    static constexpr const char* SubId = "Sub";
    static constexpr const char* EnterBlockId = "Enter";
    static constexpr const char* ExitBlockId = "Exit";
    static constexpr int CurrentDataVersion = 1;
    static constexpr const char* DefaultMapPath = "Data/RoomsData/SpecialMaps/DefaultMap";
    // Limits of a map that can be played: grid coordinates of every cell a block fills, and
    // the cells of all blocks together (a room of the kit fills a few hundred).
    static constexpr int MaxCoordinate = 10000;
    static constexpr long long MaxCells = 65536;

    // An empty map (no grid) over the data hub's block catalogue.
    BlockyLevelData();
    // Loads the map at a resource path (an empty path loads nothing).
    explicit BlockyLevelData(const std::string& path);
    // The same, with a catalogue of its own (tools and tests; nullptr: every block 1 x 1 x 1).
    BlockyLevelData(const std::string& path, std::shared_ptr<const Data::BlocksInfoData> blocksInfo);
    // The map of a room to play: a map that cannot be played is replaced as well.
    static std::shared_ptr<BlockyLevelData> LoadRoom(const std::string& path);

    // Reading and writing.
    void LoadFromFile(const std::string& path);
    // Why the record cannot be played or computed, or empty when it can.
    std::string Unplayable(const SerializeLevelData& record) const;
    // Why its grid could not even be built (coordinates or cells beyond the limits), or empty.
    std::string Uncomputable(const SerializeLevelData& record) const;
    // The resource path the grid was read from (the default map's after a fallback), and
    // why the asked-for map was replaced (empty when it was not).
    const std::string& LoadedPath() const { return loadedPath_; }
    const std::string& FallbackReason() const { return fallbackReason_; }
    void LoadFromSerializable(const SerializeLevelData* record);
    // Version 1, the room kind and every non-"Sub" record in grid order.
    SerializeLevelData FlushToSerializable() const;
    const TileGrid* GetGridCache() const { return grid_ ? &*grid_ : nullptr; }
    void SetGridCache(std::optional<TileGrid> grid) { grid_ = std::move(grid); }
    // A copy whose records are new objects; empty when there is no grid.
    std::optional<TileGrid> GetGridCacheCopy() const;

    // Editing (map tools; the game only places blocks while reading).
    void SetTile(const SerializeTilePtr& tile, bool force);
    void SetSingleCell(const Engine::Vector3Int& position, const SerializeTilePtr& tile, bool force);
    bool CanSetTile(const SerializeTile& tile, int nx, int ny, int nz) const;
    void SetTiles(const std::vector<SerializeTilePtr>& tiles, bool force);
    void ClearTile(int x, int y, int z);
    void ClearTile(const SerializeTile& record);
    void ClearTiles(const std::vector<SerializeTilePtr>& tiles);
    // A rectangle of `name` blocks centred on the origin at level `floor`; `rect` is the
    // extent along x and along z.
    void FillRect(const std::string& name, const Engine::Vector2Int& rect, int floor);
    // Mirrors every block: across the x axis (z -> -z - sz) or, otherwise, across the z
    // axis (x -> -x - sx); rotations stay.
    void FlipMap(bool xAxis);
    void Clear();
    void ClearFloor(int floor);
    void SetRoomInfo(Data::RoomSize size) { roomSize_ = size; }
    SerializeTilePtr GetFirstTileByName(const std::string& name) const;

    // The catalogue size of a block adjusted for rotation; (1, 1, 1) for an unknown name.
    static Engine::Vector3Int GetBlockSize(const Data::BlocksInfoData* blocksInfo, const std::string& name,
                                           int rotation);
    // The same over the data hub's catalogue.
    static Engine::Vector3Int GetBlockSize(const std::string& name, int rotation);
    // (sizeX, sizeY, sizeZ), x and z swapped when the rotation is exactly 90 or 270.
    static Engine::Vector3Int GetActualBlockSize(const Data::BlocksInfoData::BlockInfo& info, int rotation);
    Engine::Vector3Int BlockSize(const std::string& name, int rotation) const
    {
        return GetBlockSize(blocksInfo_.get(), name, rotation);
    }

    // Queries.
    static Engine::Vector3Int ToPositionInTiles(const Engine::Vector3& world);
    SerializeTilePtr GetTile(const Engine::Vector3Int& tilePosition) const;
    // The record at the origin of the block covering the cell; nullptr for an empty cell
    // or when that origin cell is empty.
    SerializeTilePtr GetParentTile(const Engine::Vector3Int& tilePosition) const;
    const Data::BlocksInfoData* BlocksInfo() const { return blocksInfo_.get(); }

    // ILevelData
    Data::RoomSize Size() const override { return roomSize_; }
    bool HasTile(const Engine::Vector3& worldPosition) const override;
    bool HasTile(const Engine::Vector3Int& tilePosition) const override;
    bool IsForSpawn(const Engine::Vector3Int& tilePosition) const override;
    SerializeTilePtr GetTile(const Engine::Vector3& worldPosition) const override;
    Engine::Vector2Int GetTiledPlaneCoordinates(const Engine::Vector3& worldPosition) const override;
    Engine::Vector3 GetAbsolutePosition(const Engine::Vector3Int& tilePosition) const override;
    Engine::Vector3 GetAbsolutePlanePosition(int tileX, int tileZ) const override;
    Engine::Rect GetFlatBounds() const override;
    Engine::Bounds GetBounds() const override { return bounds_; }

private:
    const SerializeTilePtr* FindCell(const Engine::Vector3Int& position) const;

    std::shared_ptr<const Data::BlocksInfoData> blocksInfo_;
    std::optional<TileGrid> grid_; // none until a map is loaded
    Data::RoomSize roomSize_ = Data::RoomSize::None;
    Engine::Bounds bounds_;
    std::string loadedPath_;
    std::string fallbackReason_;
    bool requirePlayable_ = false;
};

using BlockyLevelDataPtr = std::shared_ptr<BlockyLevelData>;

} // namespace Brimrock::Level
