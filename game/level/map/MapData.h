// The older flat room map and the map-list operations of "Data/RoomsData/Data_Rooms".
// Only the map tools read this format; the running game uses BlockyLevelData.
//
//   {"width", "height", "size", "tiles": [{"name", "x", "y", "rotation", "flags", "parameters"}]}
//
// A tile's "y" is its row along world z. The map is centred on the origin.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "game/services/data/RoomRecords.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Level {

struct Tile {
    std::string name;
    int x = 0;        // column
    int y = 0;        // row along world z
    int rotation = 0; // degrees
    int flags = 0;
    std::vector<float> parameters;
};

using TilePtr = std::shared_ptr<Tile>;

class MapData {
public:
    static constexpr const char* SpawnId = "Spawn";
    static constexpr const char* PartId = "Part";

    int width = 10;
    int height = 16;
    Data::RoomSize size = Data::RoomSize::None;
    std::vector<TilePtr> tiles;

    // nullptr with a reason when the text is not a flat map.
    static std::shared_ptr<MapData> FromJson(std::string_view text, std::string* error = nullptr);
    std::string ToJson() const;

    // The tile at a cell (x outer), the grid built on first use.
    TilePtr GridAt(int x, int y);
    // A fresh width x height grid of the listed tiles inside it (a later tile wins).
    void UpdateGrid();
    // The list rebuilt from the grid, x outer and y inner, without empty cells.
    void UpdateTiles();
    void SetSize(const Engine::Vector2Int& newSize);
    void Clear();

    Engine::Vector3 GetAbsolutePosition(int tileX, int tileZ) const;
    Engine::Vector2Int GetTilesCoordinates(const Engine::Vector3& world) const;
    TilePtr GetTileByWorldPosition(const Engine::Vector3& world);
    // Inside the map and no tile there.
    bool CanFallThere(const Engine::Vector3& world);
    // nullptr when empty or outside.
    const std::string* GetTileName(int x, int z);
    bool IsSpawn(int x, int y);
    std::vector<TilePtr> GetSpawns();
    bool CheckIndexes(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    bool CheckIndexes(const Engine::Vector2Int& cell) const { return CheckIndexes(cell.x, cell.y); }

    int Width() const { return width; }
    int Height() const { return height; }
    // None reads back as S.
    Data::RoomSize Size() const { return size == Data::RoomSize::None ? Data::RoomSize::S : size; }

private:
    void EnsureGrid();

    std::vector<TilePtr> grid_; // x * height + y
    bool gridBuilt_ = false;
};

// The map-list operations of the rooms record.
namespace FlatMaps {

// The theme's paths; a theme without an entry is a key-not-found error.
const Data::RoomsData::RoomPaths& GetContentPaths(const Data::RoomsData& rooms, const std::string& theme);
// Remembers the path as the last one read, then parses the text resource there
// (nullptr when it is missing or not a flat map).
std::shared_ptr<MapData> GetMap(Data::RoomsData& rooms, const std::string& path);
// One of the listed maps other than the last one read, drawn with the shared generator;
// nullptr when no other map is listed.
std::shared_ptr<MapData> GetRandomMap(Data::RoomsData& rooms);

} // namespace FlatMaps

} // namespace Brimrock::Level
