/*
 * Turns the JSON text of a room map into a record of shared tiles and back. Reading checks the
 * shape member by member and stops at the first problem, dropping the partly filled record, so a
 * caller gets a full record or nullptr. Values are not judged beyond their kind and range: the
 * version, block names and positions pass through as given. Writing walks the same members.
 */
#include "game/level/map/SerializeLevelData.h"

#include "game/level/map/internal/JsonMembers.h"

namespace Brimrock::Level {

namespace {

using Engine::Json::Value;
using MapJson::ReadInt;

// The && chain stops at the first member that fails, so `error` describes that one. The tile may
// be partly filled by then, and the caller must discard it.
bool ReadTile(const Value& value, SerializeTile& tile, std::string& error)
{
    if (!value.is_object()) {
        error = "a tile is not an object";
        return false;
    }
    return MapJson::ReadText(value, "name", tile.name, error) && ReadInt(value, "x", tile.x, error) &&
           ReadInt(value, "y", tile.y, error) && ReadInt(value, "z", tile.z, error) &&
           ReadInt(value, "rotation", tile.rotation, error) &&
           MapJson::ReadFloats(value, "parameters", tile.parameters, error);
}

} // namespace

std::string SerializeTile::ToString() const
{
    return "Block " + name + " (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
}

std::shared_ptr<SerializeLevelData> SerializeLevelData::FromJson(std::string_view text, std::string* error)
{
    std::string problem;
    // Every failure leaves through here, which copies the reason out only if the caller asked for
    // one and returns an empty pointer.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::shared_ptr<SerializeLevelData>();
    };
    Value root;
    if (!Engine::Json::Parse(text, root, problem)) return fail(problem);
    if (!root.is_object()) return fail("the map is not a JSON object");

    auto record = std::make_shared<SerializeLevelData>();
    int size = 0;
    if (!ReadInt(root, "version", record->version, problem) || !ReadInt(root, "size", size, problem))
        return fail(problem);
    record->size = static_cast<Data::RoomSize>(size);
    if (auto it = root.find("tiles"); it != root.end() && !it->is_null()) {
        if (!it->is_array()) return fail("\"tiles\" is not a list");
        // Null entries are skipped, so the entry count is an upper bound on the tiles stored.
        record->tiles.reserve(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Value& entry = (*it)[i];
            if (entry.is_null()) continue; // an empty slot places nothing
            auto tile = std::make_shared<SerializeTile>();
            // The index counts entries in the text, nulls included: for [null, 5] the message is
            // "tile 1: a tile is not an object", although no tile was stored before it.
            if (!ReadTile(entry, *tile, problem)) return fail("tile " + std::to_string(i) + ": " + problem);
            record->tiles.push_back(std::move(tile));
        }
    }
    return record;
}

std::string SerializeLevelData::ToJson(int indent) const
{
    Value root = Value::object();
    if (version != 0) root["version"] = version;
    if (size != Data::RoomSize::None) root["size"] = static_cast<int>(size);
    // The list is written even when it is empty, unlike the members that are left out at their
    // defaults.
    Value list = Value::array();
    for (const SerializeTilePtr& tile : tiles) {
        if (!tile) continue;
        Value t = Value::object();
        if (!tile->name.empty()) t["name"] = tile->name;
        // Only 0 is left out, so a floor block at x 0, y -1, z 4 is written with "y" and "z" but
        // no "x".
        if (tile->x != 0) t["x"] = tile->x;
        if (tile->y != 0) t["y"] = tile->y;
        if (tile->z != 0) t["z"] = tile->z;
        if (tile->rotation != 0) t["rotation"] = tile->rotation;
        if (!tile->parameters.empty()) t["parameters"] = tile->parameters;
        list.push_back(std::move(t));
    }
    root["tiles"] = std::move(list);
    return root.dump(indent);
}

} // namespace Brimrock::Level
