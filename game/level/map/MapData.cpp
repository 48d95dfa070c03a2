/*
 * Reads and writes a flat room map, answers cell and world-position questions about it, and picks
 * maps from a rooms record. The tile list is what gets loaded and saved; look-ups go through a
 * grid derived from it, built on the first query and then kept. Edits to the list show in look-ups
 * only after UpdateGrid, and edits to the grid reach the list only through UpdateTiles. World
 * positions are turned into cells first and then follow the same grid path.
 */
#include "game/level/map/MapData.h"

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "game/level/map/internal/JsonMembers.h"

#include <algorithm>

namespace Brimrock::Level {

using MapJson::ReadInt;

std::shared_ptr<MapData> MapData::FromJson(std::string_view text, std::string* error)
{
    // The readers need a string to write to, so problems are collected here and copied out only
    // when the caller passed `error`. On success the caller's string is left untouched.
    std::string problem;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::shared_ptr<MapData>();
    };
    MapJson::Value root;
    if (!Engine::Json::Parse(text, root, problem)) return fail(problem);
    if (!root.is_object()) return fail("the map is not a JSON object");
    // Members absent from the text keep the values a new MapData starts with, so a map without
    // "width" is 10 wide.
    auto map = std::make_shared<MapData>();
    int size = 0;
    if (!ReadInt(root, "width", map->width, problem) || !ReadInt(root, "height", map->height, problem) ||
        !ReadInt(root, "size", size, problem))
        return fail(problem);
    map->size = static_cast<Data::RoomSize>(size);
    if (auto it = root.find("tiles"); it != root.end() && !it->is_null()) {
        if (!it->is_array()) return fail("\"tiles\" is not a list");
        for (const MapJson::Value& entry : *it) {
            if (entry.is_null()) continue;
            if (!entry.is_object()) return fail("a tile is not an object");
            auto tile = std::make_shared<Tile>();
            if (!MapJson::ReadText(entry, "name", tile->name, problem) || !ReadInt(entry, "x", tile->x, problem) ||
                !ReadInt(entry, "y", tile->y, problem) || !ReadInt(entry, "rotation", tile->rotation, problem) ||
                !ReadInt(entry, "flags", tile->flags, problem) ||
                !MapJson::ReadFloats(entry, "parameters", tile->parameters, problem))
                return fail(problem);
            // Position is not checked here: a tile outside width x height stays in the list, and
            // UpdateGrid passes over it.
            map->tiles.push_back(std::move(tile));
        }
    }
    return map;
}

std::string MapData::ToJson() const
{
    MapJson::Value root = MapJson::Value::object();
    if (width != 0) root["width"] = width;
    if (height != 0) root["height"] = height;
    if (size != Data::RoomSize::None) root["size"] = static_cast<int>(size);
    MapJson::Value list = MapJson::Value::array();
    for (const TilePtr& tile : tiles) {
        if (!tile) continue;
        MapJson::Value t = MapJson::Value::object();
        if (!tile->name.empty()) t["name"] = tile->name;
        if (tile->x != 0) t["x"] = tile->x;
        if (tile->y != 0) t["y"] = tile->y;
        if (tile->rotation != 0) t["rotation"] = tile->rotation;
        if (tile->flags != 0) t["flags"] = tile->flags;
        if (!tile->parameters.empty()) t["parameters"] = tile->parameters;
        list.push_back(std::move(t));
    }
    root["tiles"] = std::move(list);
    return root.dump();
}

void MapData::EnsureGrid()
{
    if (!gridBuilt_) UpdateGrid();
}

TilePtr MapData::GridAt(int x, int y)
{
    // The bounds test uses the current width and height, while the grid has the extent of its last
    // build. Code that assigns those fields directly must call UpdateGrid before the next look-up.
    EnsureGrid();
    if (!CheckIndexes(x, y)) return nullptr;
    // Cells are stored column by column: with height 16, cell (2, 3) is at 2 * 16 + 3 = 35.
    return grid_[static_cast<std::size_t>(x * height + y)];
}

void MapData::UpdateGrid()
{
    // A negative extent counts as 0 and gives an empty grid; CheckIndexes then refuses every cell,
    // so nothing is written to it.
    grid_.assign(static_cast<std::size_t>(std::max(0, width) * std::max(0, height)), nullptr);
    gridBuilt_ = true;
    for (const TilePtr& tile : tiles)
        if (tile && CheckIndexes(tile->x, tile->y)) grid_[static_cast<std::size_t>(tile->x * height + tile->y)] = tile;
}

void MapData::UpdateTiles()
{
    // The grid must exist before the list is cleared, since a first build afterwards would start
    // from an empty list. Tiles outside the map, or covered by a later tile in the same cell, are
    // dropped from the list here.
    EnsureGrid();
    tiles.clear();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (TilePtr tile = grid_[static_cast<std::size_t>(x * height + y)]) tiles.push_back(std::move(tile));
}

void MapData::SetSize(const Engine::Vector2Int& newSize)
{
    // An unchanged size skips the rebuild, so this call cannot be used to pick up edits to the
    // list. On a real change, tiles now outside stay listed and return to the grid if the map
    // grows again.
    if (newSize.x == width && newSize.y == height) return;
    width = newSize.x;
    height = newSize.y;
    UpdateGrid();
}

void MapData::Clear()
{
    tiles.clear();
    // Rebuilding at once makes the grid let go of its shared tiles too; otherwise GridAt would
    // still return them.
    UpdateGrid();
}

Engine::Vector3 MapData::GetAbsolutePosition(int tileX, int tileZ) const
{
    // The half cell added gives the middle of the cell: at width 10, column 0 lies at -4.5 and
    // column 9 at 4.5.
    return {tileX - width * 0.5f + 0.5f, 0.0f, tileZ - height * 0.5f + 0.5f};
}

Engine::Vector2Int MapData::GetTilesCoordinates(const Engine::Vector3& world) const
{
    // Rounding down, not toward zero, keeps positions just outside the map outside: at width 10, x
    // = -5.2 gives -0.2 and so column -1, where truncation would give 0. The result is not
    // clamped.
    return {Engine::Mathf::FloorToInt(world.x + width * 0.5f), Engine::Mathf::FloorToInt(world.z + height * 0.5f)};
}

TilePtr MapData::GetTileByWorldPosition(const Engine::Vector3& world)
{
    const Engine::Vector2Int cell = GetTilesCoordinates(world);
    return GridAt(cell.x, cell.y);
}

bool MapData::CanFallThere(const Engine::Vector3& world)
{
    const Engine::Vector2Int cell = GetTilesCoordinates(world);
    // The bounds test is needed because GridAt returns nullptr both for an empty cell and for one
    // outside the map.
    return CheckIndexes(cell) && !GridAt(cell.x, cell.y);
}

const std::string* MapData::GetTileName(int x, int z)
{
    // The returned pointer refers to the name inside the tile, so it is valid only as long as the
    // list, the grid or another owner holds that tile.
    TilePtr tile = GridAt(x, z);
    return tile ? &tile->name : nullptr;
}

bool MapData::IsSpawn(int x, int y)
{
    TilePtr tile = GridAt(x, y);
    return tile && tile->name == SpawnId;
}

std::vector<TilePtr> MapData::GetSpawns()
{
    std::vector<TilePtr> out;
    // Walking the grid rather than the list fixes the order (x outer, y inner) and leaves out
    // spawns outside the map.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (IsSpawn(x, y)) out.push_back(GridAt(x, y));
    return out;
}

namespace FlatMaps {

const Data::RoomsData::RoomPaths& GetContentPaths(const Data::RoomsData& rooms, const std::string& theme)
{
    // The returned reference points into `rooms`, so it must not outlive that record.
    if (!rooms.roomContentPaths.ContainsKey(theme))
        throw Engine::KeyNotFoundException("The given key '" + theme + "' was not present in the dictionary.");
    return rooms.roomContentPaths.At(theme);
}

std::shared_ptr<MapData> GetMap(Data::RoomsData& rooms, const std::string& path)
{
    // The path is stored before loading, so one that fails to load or parse also counts as the
    // last map, and GetRandomMap passes over it next time.
    rooms.lastMap = path;
    auto text = Engine::Resources::Load<Engine::TextAsset>(path);
    return text ? MapData::FromJson(text->Text()) : nullptr;
}

std::shared_ptr<MapData> GetRandomMap(Data::RoomsData& rooms)
{
    // The choice is made on a copy, so the record's own list stays whole. With one listed path
    // that was also read last, no candidate is left and the result is nullptr, without a random
    // draw.
    std::vector<std::string> candidates = rooms.mapsPaths;
    if (!rooms.lastMap.empty())
        if (auto it = std::find(candidates.begin(), candidates.end(), rooms.lastMap); it != candidates.end())
            candidates.erase(it);
    if (candidates.empty()) return nullptr;
    const std::string path = candidates[static_cast<std::size_t>(
        Engine::Random::Range(0, static_cast<int>(candidates.size())))];
    return GetMap(rooms, path);
}

} // namespace FlatMaps

} // namespace Brimrock::Level
