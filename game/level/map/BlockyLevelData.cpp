/*
 * Reads a room map from JSON, checks it and lays its tiles into a sparse grid of shared records,
 * which the editing and query methods then work on. LoadFromFile reads and checks a record, then
 * LoadFromSerializable places its tiles one by one through SetTile; FlushToSerializable walks the
 * grid back into a record. Footprints come from blocksInfo_, so the catalogue has to be set before
 * loading, and a block must be cleared with the same size it was placed with. Records are shared
 * by pointer with callers, so changing one changes the map; GetGridCacheCopy is the way to get
 * separate ones.
 */
#include "game/level/map/BlockyLevelData.h"

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/io/File.h"
#include "engine/math/Mathf.h"
#include "framework/common/CustomDebug.h"
#include "game/level/map/BlocksCatalogue.h"
#include "game/services/data/DataHub.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Brimrock::Level {

using Engine::Vector3;
using Engine::Vector3Int;

namespace {

// Whether the n cells from `origin` on have int coordinates.
bool FitsInt(int origin, int n)
{
    // The sum is taken in 64 bits so that the test cannot overflow. From origin 2147483647 one
    // cell fits and two do not; a size of zero or less has no cells and fits.
    return n <= 0 || static_cast<long long>(origin) + n - 1 <= std::numeric_limits<int>::max();
}

// The map record at a resource path, or nullptr with the reason in `problem`.
std::shared_ptr<SerializeLevelData> ReadMapRecord(const std::string& path, std::string& problem)
{
    std::string source;
    if (auto text = Engine::Resources::Load<Engine::TextAsset>(path)) {
        source = text->Text();
    } else {
        // A .json file that is not JSON loads as nothing: its text is read as it is, so
        // the parser can say what is wrong with it.
        const std::string file = Engine::Resources::FilePathOf(path);
        auto raw = file.empty() ? std::nullopt : Engine::File::TryReadAllText(file);
        if (!raw) {
            // Each reason is worded to follow the map's path in the log messages of LoadFromFile.
            problem = file.empty() ? "is missing" : "could not be read";
            return nullptr;
        }
        source = std::move(*raw);
    }
    std::string why;
    auto record = SerializeLevelData::FromJson(source, &why);
    if (!record) problem = "could not be parsed (" + why + ")";
    return record;
}

} // namespace

BlockyLevelData::BlockyLevelData() : blocksInfo_(Data::DataHub::Instance().BlocksInfo()) {}

BlockyLevelData::BlockyLevelData(const std::string& path) : BlockyLevelData() { LoadFromFile(path); }

BlockyLevelData::BlockyLevelData(const std::string& path, std::shared_ptr<const Data::BlocksInfoData> blocksInfo)
    : blocksInfo_(std::move(blocksInfo))
{
    LoadFromFile(path);
}

std::shared_ptr<BlockyLevelData> BlockyLevelData::LoadRoom(const std::string& path)
{
    auto map = std::make_shared<BlockyLevelData>();
    // Has to be set before loading, because LoadFromFile reads it to choose between the two
    // checks. The path constructors load at once, so they cannot be used here.
    map->requirePlayable_ = true;
    map->LoadFromFile(path);
    return map;
}

void BlockyLevelData::LoadFromFile(const std::string& path)
{
    if (path.empty()) return;
    std::string problem;
    auto record = ReadMapRecord(path, problem);
    // The version is compared first, so the contents of a record in another format are not judged
    // by the rules of this one.
    if (record && record->version != CurrentDataVersion)
        problem = "has version " + std::to_string(record->version) + ", not " + std::to_string(CurrentDataVersion);
    else if (record)
        problem = requirePlayable_ ? Unplayable(*record) : Uncomputable(*record);
    loadedPath_ = path;
    fallbackReason_.clear();
    if (!record || !problem.empty()) {
        // Kept before the default map is read, since `problem` is used again for that map.
        fallbackReason_ = problem;
        Corvel::CustomDebug::LogWarning("[BlockyLevelData] LoadFromFile: the room map \"" + path + "\" " + problem +
                                        "; loading the default map \"" + DefaultMapPath + "\"");
        loadedPath_ = DefaultMapPath;
        record = ReadMapRecord(DefaultMapPath, problem);
        // The default map is the last resort: only one that cannot be read, or could never
        // be computed, is refused, with an error.
        if (record) {
            // The assignment also drops the reason left over from the asked-for map, which
            // ReadMapRecord does not clear when it succeeds.
            problem = Uncomputable(*record);
            if (!problem.empty()) record.reset();
        }
        if (!record)
            Corvel::CustomDebug::LogError(std::string("[BlockyLevelData] LoadFromFile: the default map \"") +
                                          DefaultMapPath + "\" " + problem);
    }
    // When the default map was refused too, the record is null and the grid and room kind stay as
    // they were.
    LoadFromSerializable(record.get());
}

std::string BlockyLevelData::Unplayable(const SerializeLevelData& record) const
{
    if (std::string problem = Uncomputable(record); !problem.empty()) return problem;
    const int size = static_cast<int>(record.size);
    // Any number from 0 to Location14_Room5 passes, so a room kind numbered above that one is
    // refused until this bound is raised.
    if (size < 0 || size > static_cast<int>(Data::RoomSize::Location14_Room5))
        return "has the room kind " + std::to_string(size) + ", which is no RoomSize";
    // A list holding only null tiles gets past this test and is refused below for want of an Enter
    // block.
    if (record.tiles.empty()) return "has no tiles";
    bool enter = false, exit = false;
    for (const SerializeTilePtr& tile : record.tiles) {
        if (!tile) continue;
        enter = enter || tile->name == EnterBlockId;
        exit = exit || tile->name == ExitBlockId;
    }
    if (!enter) return std::string("has no \"") + EnterBlockId + "\" block";
    if (!exit) return std::string("has no \"") + ExitBlockId + "\" block";
    return {};
}

// Judges tiles by their catalogue footprints before any cell is written, which bounds the work
// SetTile will do. Overlapping blocks are counted in full although loading drops the later one, so
// the count is an upper limit on the cells filled.
std::string BlockyLevelData::Uncomputable(const SerializeLevelData& record) const
{
    // Sums and ends in 64 bits: the numbers come from a file and may be anything an int holds.
    long long cells = 0;
    for (std::size_t i = 0; i < record.tiles.size(); ++i) {
        const SerializeTilePtr& tile = record.tiles[i];
        if (!tile) continue;
        const Vector3Int extent = BlockSize(tile->name, tile->rotation);
        const long long origin[3] = {tile->x, tile->y, tile->z};
        const long long sizes[3] = {extent.x, extent.y, extent.z};
        for (int axis = 0; axis < 3; ++axis) {
            // At least one cell is assumed, so the origin of a block with a zero size is still
            // checked. At x = 9998 a size of 3 ends at 10000 and passes; a size of 4 ends at 10001
            // and is refused.
            const long long last = origin[axis] + std::max(sizes[axis], 1LL) - 1;
            // Blocks extend only upwards from their origin, so the lower limit needs testing at
            // the origin alone.
            if (origin[axis] < -MaxCoordinate || last > MaxCoordinate)
                return "has " + tile->ToString() + " of " + std::to_string(extent.x) + " x " +
                       std::to_string(extent.y) + " x " + std::to_string(extent.z) + " cells reaching beyond " +
                       std::to_string(MaxCoordinate) + " cells from the origin";
        }
        // Negative sizes count as zero, otherwise two of them would multiply to a positive count.
        // The axis check holds each size to 20001 at most, so the product stays near 8e12 and fits
        // in 64 bits.
        cells += std::max(sizes[0], 0LL) * std::max(sizes[1], 0LL) * std::max(sizes[2], 0LL);
        if (cells > MaxCells)
            return "fills more than " + std::to_string(MaxCells) + " cells (at tile " + std::to_string(i) + ")";
    }
    return {};
}

void BlockyLevelData::LoadFromSerializable(const SerializeLevelData* record)
{
    if (!record) return;
    roomSize_ = record->size;
    // Made even for a record with no tiles, so that a loaded but empty map differs from one with
    // no grid.
    if (!grid_) grid_.emplace();
    // Tiles are added to whatever the grid already holds, and the grid keeps the record's own tile
    // objects. Without force the first block to take a cell keeps it.
    for (const SerializeTilePtr& tile : record->tiles) SetTile(tile, false);
}

SerializeLevelData BlockyLevelData::FlushToSerializable() const
{
    SerializeLevelData out;
    out.version = CurrentDataVersion;
    out.size = roomSize_;
    if (!grid_) return out;
    // "Sub" records are left out because SetTile rebuilds them from the origin block. The tiles
    // pushed are the grid's own objects, not copies.
    for (const auto& [x, row] : *grid_)
        for (const auto& [y, column] : row)
            for (const auto& [z, record] : column)
                if (record && record->name != SubId) out.tiles.push_back(record);
    return out;
}

std::optional<TileGrid> BlockyLevelData::GetGridCacheCopy() const
{
    if (!grid_) return std::nullopt;
    // Copying the maps copies only the pointers, so the loop below gives each cell its own record.
    // The "Sub" cells of one block, which share a single object in the grid, each get a separate
    // one.
    TileGrid copy = *grid_;
    for (auto& [x, row] : copy)
        for (auto& [y, column] : row)
            for (auto& [z, record] : column)
                if (record) record = std::make_shared<SerializeTile>(*record);
    return copy;
}

// ---- editing ----

void BlockyLevelData::SetTile(const SerializeTilePtr& tile, bool force)
{
    if (!tile) return;
    const Vector3Int size = BlockSize(tile->name, tile->rotation);
    // A footprint past the largest int has no cells to write.
    if (!FitsInt(tile->x, size.x) || !FitsInt(tile->y, size.y) || !FitsInt(tile->z, size.z)) return;
    // The whole footprint is tested before the first write, so an unforced block is placed
    // entirely or not at all.
    if (!force && !CanSetTile(*tile, size.x, size.y, size.z)) return;
    SerializeTilePtr sub;
    for (int i = 0; i < size.x; ++i)
        for (int j = 0; j < size.y; ++j)
            for (int k = 0; k < size.z; ++k) {
                const Vector3Int cell(tile->x + i, tile->y + j, tile->z + k);
                if (i == 0 && j == 0 && k == 0) {
                    SetSingleCell(cell, tile, force);
                    continue;
                }
                // One "Sub" record, made only when a second cell needs it, serves the rest of the
                // block. A 2 x 1 x 1 block at (4, 0, 7) puts its own record there and a "Sub"
                // holding position (4, 0, 7) at (5, 0, 7).
                if (!sub) {
                    sub = std::make_shared<SerializeTile>();
                    sub->name = SubId;
                    sub->x = tile->x;
                    sub->y = tile->y;
                    sub->z = tile->z;
                }
                SetSingleCell(cell, sub, force);
            }
}

void BlockyLevelData::SetSingleCell(const Vector3Int& position, const SerializeTilePtr& tile, bool force)
{
    // Forcing removes the whole block that covers the cell. Replacing just this cell could leave
    // "Sub" cells pointing at an origin that now belongs to another block. Without force the cell
    // is overwritten unchecked, so the caller must have tested it.
    if (force) ClearTile(position.x, position.y, position.z);
    if (!grid_) grid_.emplace();
    grid_->GetOrAdd(position.x).GetOrAdd(position.y).GetOrAdd(position.z) = tile;
    // The clearing methods do not shrink the bounds, so after edits they may reach beyond the
    // remaining blocks.
    bounds_.Encapsulate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y),
                                static_cast<float>(position.z)));
}

bool BlockyLevelData::CanSetTile(const SerializeTile& tile, int nx, int ny, int nz) const
{
    // Repeated from SetTile because this method can be called on its own, and the int additions
    // below must not overflow.
    if (!FitsInt(tile.x, nx) || !FitsInt(tile.y, ny) || !FitsInt(tile.z, nz)) return false;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                if (HasTile(Vector3Int(tile.x + i, tile.y + j, tile.z + k))) return false;
    return true;
}

void BlockyLevelData::SetTiles(const std::vector<SerializeTilePtr>& tiles, bool force)
{
    for (const SerializeTilePtr& tile : tiles) SetTile(tile, force);
}

void BlockyLevelData::ClearTile(int x, int y, int z)
{
    SerializeTilePtr record = GetTile(Vector3Int(x, y, z));
    // A "Sub" record leads to its origin, so naming any cell of a block clears all of it.
    if (record && record->name == SubId) record = GetTile(record->Position());
    if (record) ClearTile(*record);
}

void BlockyLevelData::ClearTile(const SerializeTile& record)
{
    if (!grid_) return;
    // The record may live only in the cells about to be emptied.
    const Vector3Int origin = record.Position();
    const Vector3Int size = BlockSize(record.name, record.rotation);
    if (!FitsInt(origin.x, size.x) || !FitsInt(origin.y, size.y) || !FitsInt(origin.z, size.z)) return;
    for (int i = 0; i < size.x; ++i) {
        // Find is used rather than GetOrAdd so that clearing adds no keys. Emptied rows and
        // columns stay in the grid and keep their place in the walk order.
        TileRow* row = grid_->Find(origin.x + i);
        if (!row) continue;
        for (int j = 0; j < size.y; ++j) {
            TileColumn* column = row->Find(origin.y + j);
            if (!column) continue;
            for (int k = 0; k < size.z; ++k) column->Erase(origin.z + k);
        }
    }
}

void BlockyLevelData::ClearTiles(const std::vector<SerializeTilePtr>& tiles)
{
    // Only the position of each tile is used: whatever block covers that cell is cleared, even if
    // it is a different record.
    for (const SerializeTilePtr& tile : tiles)
        if (tile) ClearTile(tile->x, tile->y, tile->z);
}

void BlockyLevelData::FillRect(const std::string& name, const Engine::Vector2Int& rect, int floor)
{
    const Vector3Int size = BlockSize(name, 0);
    // A zero size would divide by zero here and leave the loops below without a step.
    if (size.x <= 0 || size.z <= 0) return;
    // Half the extent is rounded down to whole blocks. With rect.x = 10 and blocks 2 wide, 2.5
    // becomes 2, so blocks start at -4, -2, 0 and 2 and cover 8 of the 10 cells.
    const int nx = Engine::Mathf::FloorToInt(rect.x * 0.5f / static_cast<float>(size.x));
    const int nz = Engine::Mathf::FloorToInt(rect.y * 0.5f / static_cast<float>(size.z));
    for (int h = -size.x * nx; h < size.x * nx; h += size.x)
        for (int l = -size.z * nz; l < size.z * nz; l += size.z) {
            auto tile = std::make_shared<SerializeTile>();
            tile->name = name;
            tile->x = h;
            tile->y = floor;
            tile->z = l;
            // Unforced, so blocks already in the rectangle stay and the new ones that would
            // overlap them are skipped.
            SetTile(tile, false);
        }
}

void BlockyLevelData::FlipMap(bool xAxis)
{
    if (!grid_) return;
    // Taken before the grid is emptied; these pointers keep the records alive, and SetTile makes
    // new "Sub" cells for them.
    std::vector<SerializeTilePtr> blocks = FlushToSerializable().tiles;
    grid_->Clear();
    for (const SerializeTilePtr& tile : blocks) {
        const Vector3Int size = BlockSize(tile->name, tile->rotation);
        // Subtracting the size keeps the origin at the block's lowest corner. Along x, a block 2
        // wide at 3 covers cells 3 and 4; it moves to -3 - 2 = -5 and covers -5 and -4.
        if (xAxis) tile->z = -tile->z - size.z;
        else tile->x = -tile->x - size.x;
        SetTile(tile, false);
    }
}

void BlockyLevelData::Clear()
{
    // The grid stays present but empty, so GetGridCache still returns a pointer.
    if (grid_) grid_->Clear();
}

void BlockyLevelData::ClearFloor(int floor)
{
    if (!grid_) return;
    // Blocks are collected first because erasing cells during the walk would change the maps being
    // iterated.
    std::vector<SerializeTilePtr> blocks;
    for (const auto& [x, row] : *grid_) {
        const TileColumn* column = row.Find(floor);
        if (!column) continue;
        // A block that merely crosses the floor is removed whole: one 3 high from y = -1 goes when
        // floor 0 is cleared. It is listed once for each of its cells on the floor, and the
        // repeats erase cells that are already empty.
        for (const auto& [z, record] : *column)
            if (auto parent = GetParentTile(Vector3Int(x, floor, z))) blocks.push_back(std::move(parent));
    }
    for (const SerializeTilePtr& block : blocks) ClearTile(*block);
}

SerializeTilePtr BlockyLevelData::GetFirstTileByName(const std::string& name) const
{
    if (!grid_) return nullptr;
    for (const auto& [x, row] : *grid_)
        for (const auto& [y, column] : row)
            for (const auto& [z, record] : column)
                if (record && record->name == name) return record;
    return nullptr;
}

Vector3Int BlockyLevelData::GetBlockSize(const Data::BlocksInfoData* blocksInfo, const std::string& name,
                                         int rotation)
{
    const auto* info = BlocksCatalogue::GetBlockInfo(blocksInfo, name);
    return info ? GetActualBlockSize(*info, rotation) : Vector3Int(1, 1, 1);
}

Vector3Int BlockyLevelData::GetBlockSize(const std::string& name, int rotation)
{
    // The size is returned by value, so nothing keeps the raw catalogue pointer after the call.
    return GetBlockSize(Data::DataHub::Instance().BlocksInfo().get(), name, rotation);
}

Vector3Int BlockyLevelData::GetActualBlockSize(const Data::BlocksInfoData::BlockInfo& info, int rotation)
{
    // Angles are compared as they stand, without wrapping. A 3 x 1 x 2 block becomes 2 x 1 x 3 at
    // 90 but stays 3 x 1 x 2 at -90 or 450.
    if (rotation == 90 || rotation == 270) return {info.sizeZ, info.sizeY, info.sizeX};
    return {info.sizeX, info.sizeY, info.sizeZ};
}

// ---- queries ----

Vector3Int BlockyLevelData::ToPositionInTiles(const Vector3& world) { return Vector3Int::FloorToInt(world); }

// Looks up without adding keys. The result points into the grid, so it must not be kept across an
// edit; it is null when a key is absent, while a present cell may still hold a null record, which
// callers test separately.
const SerializeTilePtr* BlockyLevelData::FindCell(const Vector3Int& position) const
{
    if (!grid_) return nullptr;
    const TileRow* row = grid_->Find(position.x);
    if (!row) return nullptr;
    const TileColumn* column = row->Find(position.y);
    if (!column) return nullptr;
    return column->Find(position.z);
}

SerializeTilePtr BlockyLevelData::GetTile(const Vector3Int& tilePosition) const
{
    const SerializeTilePtr* cell = FindCell(tilePosition);
    return cell ? *cell : nullptr;
}

SerializeTilePtr BlockyLevelData::GetParentTile(const Vector3Int& tilePosition) const
{
    const SerializeTilePtr* cell = FindCell(tilePosition);
    if (!cell || !*cell) return nullptr;
    // A block's own record gives its own cell as position, so origin and "Sub" cells take the same
    // second look-up.
    return GetTile((*cell)->Position());
}

bool BlockyLevelData::HasTile(const Vector3& worldPosition) const { return HasTile(ToPositionInTiles(worldPosition)); }

bool BlockyLevelData::HasTile(const Vector3Int& tilePosition) const
{
    const SerializeTilePtr* cell = FindCell(tilePosition);
    return cell && *cell;
}

bool BlockyLevelData::IsForSpawn(const Vector3Int& tilePosition) const
{
    // The parent is needed because a "Sub" record does not carry the block's name. A block the
    // catalogue does not know fills its cell but is not for spawning.
    const SerializeTilePtr parent = GetParentTile(tilePosition);
    if (!parent) return false;
    const auto* info = BlocksCatalogue::GetBlockInfo(blocksInfo_.get(), parent->name);
    return info && info->isWalkable;
}

SerializeTilePtr BlockyLevelData::GetTile(const Vector3& worldPosition) const
{
    return GetTile(ToPositionInTiles(worldPosition));
}

Engine::Vector2Int BlockyLevelData::GetTiledPlaneCoordinates(const Vector3& worldPosition) const
{
    // Flooring, unlike a cast to int, keeps negative positions in the right cell: x = -0.3 gives
    // -1, not 0.
    return {Engine::Mathf::FloorToInt(worldPosition.x), Engine::Mathf::FloorToInt(worldPosition.z)};
}

Vector3 BlockyLevelData::GetAbsolutePosition(const Vector3Int& tilePosition) const
{
    return Vector3(static_cast<float>(tilePosition.x), static_cast<float>(tilePosition.y),
                   static_cast<float>(tilePosition.z)) +
           Vector3(0.5f, 0.5f, 0.5f);
}

Vector3 BlockyLevelData::GetAbsolutePlanePosition(int tileX, int tileZ) const
{
    return {static_cast<float>(tileX) + 0.5f, 0.5f, static_cast<float>(tileZ) + 0.5f};
}

Engine::Rect BlockyLevelData::GetFlatBounds() const
{
    // These bounds run between cell origins, so cells from x = -4 to 3 give a width of 7, not 8.
    const Vector3 min = bounds_.Min(), max = bounds_.Max();
    return Engine::Rect::MinMaxRect(min.x, min.z, max.x, max.z);
}

} // namespace Brimrock::Level
