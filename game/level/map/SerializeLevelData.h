// The room map record as stored in a JSON text asset, and its reader and writer.
//
//   {"version": 1, "size": <RoomSize>, "tiles": [{"name", "x", "y", "z", "rotation", "parameters"?}]}
//
// Writing leaves out members equal to their default (0, an empty name, no parameters);
// reading treats a missing member or a JSON null as the default. So a map without
// "version" reads as version 0, which the map loader rejects.
#pragma once

#include "engine/math/VectorInt.h"
#include "game/services/data/RoomRecords.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Level {

// One block of a map: its catalogue name and the grid cell of its lowest corner.
struct SerializeTile {
    std::string name;     // a block catalogue key, or "Sub" for the other cells of a block
    int x = 0;
    int y = 0;            // the level; floor blocks lie at -1
    int z = 0;
    int rotation = 0;     // degrees about the vertical axis; 90 and 270 swap x and z sizes
    std::vector<float> parameters; // per-block numbers; empty when the map gives none

    Engine::Vector3Int Position() const { return {x, y, z}; }
    // "Block <name> (x, y, z)".
    std::string ToString() const;
};

using SerializeTilePtr = std::shared_ptr<SerializeTile>;

struct SerializeLevelData {
    int version = 0;
    Data::RoomSize size = Data::RoomSize::None;
    std::vector<SerializeTilePtr> tiles; // file order

    // Parses a map; nullptr with a reason in `error` when the text is not JSON or does
    // not have the map's shape (a member of the wrong kind).
    static std::shared_ptr<SerializeLevelData> FromJson(std::string_view text, std::string* error = nullptr);
    // Compact JSON, defaults left out; `indent` >= 0 pretty-prints.
    std::string ToJson(int indent = -1) const;
};

} // namespace Brimrock::Level
