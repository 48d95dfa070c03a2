// Room maps: footprints and rotation, overlaps, look-ups, bounds, writing and reading
// back, grid order, the default map taken for a bad file, editing, and the flat maps of
// the map tools.
#include "tests/game/level/RoomsFixture.h"

#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "game/level/map/MapData.h"

#include <filesystem>
#include <limits>
#include <map>
#include <tuple>

using namespace Brimrock::Level;
using Brimrock::Data::RoomSize;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Vector3;
using Engine::Vector3Int;

namespace {

// Each test starts from a freshly written content folder, so a map written by one test cannot be
// seen by another.
class RoomMapTest : public LevelTest::RoomsTest {};

// Builds the JSON text of one tile with no comma after it, so callers join tiles with ", "
// themselves. T("Long", 0, -1, 0, 90) gives {"name": "Long", "x": 0, "y": -1, "z": 0, "rotation":
// 90}. Zeros are written out too, and the name goes in unescaped, so it must not hold a quote.
std::string T(const char* name, int x, int y, int z, int rotation = 0)
{
    return std::string(R"({"name": ")") + name + R"(", "x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "z": )" + std::to_string(z) + R"(, "rotation": )" + std::to_string(rotation) +
           "}";
}

// Every cell of a map: position -> (record name, origin of the record).
std::map<std::tuple<int, int, int>, std::pair<std::string, Vector3Int>> Cells(const BlockyLevelData& map)
{
    // Names and positions are copied out of the records, so two maps compare by content and not by
    // which record objects they hold. Parameters and rotation are not part of the result and need
    // their own checks.
    std::map<std::tuple<int, int, int>, std::pair<std::string, Vector3Int>> out;
    // A map without a grid gives the same empty result as a map with an empty grid.
    if (!map.GetGridCache()) return out;
    for (const auto& [x, row] : *map.GetGridCache())
        for (const auto& [y, column] : row)
            for (const auto& [z, record] : column) out[{x, y, z}] = {record->name, record->Position()};
    return out;
}

} // namespace

// Each case loads its own small map, then checks the covered cells, the cells that must stay free,
// and how many records are written back. The free cells matter as much as the covered ones: they
// tell a swapped footprint from an unswapped one.
TEST_F(RoomMapTest, BlocksFillTheirRotatedFootprintAndLaterOverlapsAreDropped)
{
    struct Cell {
        Vector3Int at;
        const char* block; // the block covering the cell
        bool sub;          // a "Sub" record rather than the block's own
    };
    struct Case {
        const char* what;
        std::string tiles;
        std::vector<Cell> filled;
        std::vector<Vector3Int> empty;
        std::size_t blocks; // records written back
    };
    // Long is 2 x 1 x 1 in the catalogue. Turned by 90 or 270 it covers (0, -1, 0) and (0, -1, 1),
    // still growing from its origin towards positive z; at -90 or 180 it covers (0, -1, 0) and (1,
    // -1, 0). An overlap rejects the whole later block: with Floor already on x 1, Long at x 0
    // would need cells 0 and 1, so cell 0 stays empty as well.
    const Case cases[] = {
        {"rotation 90 swaps a 2x1 block", T("Long", 0, -1, 0, 90),
         {{{0, -1, 0}, "Long", false}, {{0, -1, 1}, "Long", true}}, {{1, -1, 0}}, 1},
        {"rotation 270 swaps it too", T("Long", 0, -1, 0, 270),
         {{{0, -1, 0}, "Long", false}, {{0, -1, 1}, "Long", true}}, {{1, -1, 0}}, 1},
        {"rotation -90 does not swap", T("Long", 0, -1, 0, -90),
         {{{0, -1, 0}, "Long", false}, {{1, -1, 0}, "Long", true}}, {{0, -1, 1}}, 1},
        {"rotation 180 does not swap", T("Long", 0, -1, 0, 180),
         {{{0, -1, 0}, "Long", false}, {{1, -1, 0}, "Long", true}}, {{0, -1, 1}}, 1},
        {"a tall block stands up", T("Tall", 2, 0, 2),
         {{{2, 0, 2}, "Tall", false}, {{2, 1, 2}, "Tall", true}}, {{2, 2, 2}, {3, 0, 2}}, 1},
        {"a name the catalogue lacks is one cell", T("Mystery", 3, 0, 3), {{{3, 0, 3}, "Mystery", false}},
         {{4, 0, 3}, {3, 1, 3}, {3, 0, 4}}, 1},
        {"a later block on a taken cell is dropped", T("Long", 0, -1, 0) + ", " + T("Floor", 1, -1, 0),
         {{{0, -1, 0}, "Long", false}, {{1, -1, 0}, "Long", true}}, {}, 1},
        {"a later block overlapping part of an earlier one is dropped whole",
         T("Floor", 1, -1, 0) + ", " + T("Long", 0, -1, 0), {{{1, -1, 0}, "Floor", false}}, {{0, -1, 0}}, 1},
        {"nulls keep the defaults",
         R"({"name": "Floor", "x": null, "y": -1, "z": 2, "rotation": null, "parameters": null}, null)",
         {{{0, -1, 2}, "Floor", false}}, {}, 1},
    };
    // The running number gives each case its own file, Maps/Case0, Maps/Case1 and so on, so no
    // case can read the map of another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockyLevelData map(WriteMap("Case" + std::to_string(n++), c.tiles));
        for (const Cell& cell : c.filled) {
            SCOPED_TRACE(testing::Message() << cell.at.x << ", " << cell.at.y << ", " << cell.at.z);
            // A fatal check, because the next line dereferences the tile found here.
            ASSERT_TRUE(map.HasTile(cell.at));
            EXPECT_EQ(map.GetTile(cell.at)->name, cell.sub ? "Sub" : cell.block);
            ASSERT_NE(map.GetParentTile(cell.at), nullptr);
            // The parent look-up has one answer for the whole block: asked at the origin or at a
            // sub-cell, it gives the record that carries the block's own name.
            EXPECT_EQ(map.GetParentTile(cell.at)->name, cell.block);
        }
        for (const Vector3Int& cell : c.empty) {
            EXPECT_FALSE(map.HasTile(cell));
            EXPECT_EQ(map.GetTile(cell), nullptr);
            EXPECT_EQ(map.GetParentTile(cell), nullptr);
        }
        // A Long fills two cells but counts as one here, since its sub-cell is not written.
        // Dropped blocks and the null list entry are not counted either.
        EXPECT_EQ(map.FlushToSerializable().tiles.size(), c.blocks);
    }
}

TEST_F(RoomMapTest, WorldLookupsRoundDownAndSpawnTestsAskTheBlockUnderTheCell)
{
    // The rotated Long covers z 0 and 1, Tall reaches from y -1 up to y 0, and Floor lies at
    // negative coordinates on all three axes, where rounding down and cutting off the fraction
    // give different cells.
    BlockyLevelData map(WriteMap("Lookups", T("Long", 0, -1, 0, 90) + ", " + T("Floor", -1, -1, -1) + ", " +
                                                T("Tall", 3, -1, 0) + ", " + T("Mystery", 5, -1, 0)));
    // A world point in the rotated block's second cell.
    ASSERT_NE(map.GetTile(Vector3(0.5f, -0.5f, 1.5f)), nullptr);
    EXPECT_EQ(map.GetTile(Vector3(0.5f, -0.5f, 1.5f))->name, "Sub");
    // Asked at the sub-cell (0, -1, 1), the text still shows the block's origin, (0, -1, 0).
    EXPECT_EQ(map.GetParentTile({0, -1, 1})->ToString(), "Block Long (0, -1, 0)");
    EXPECT_TRUE(map.HasTile(Vector3(-0.01f, -0.99f, -0.5f))); // floors to (-1, -1, -1)
    // The same column as the line above, but y 0.0 belongs to level 0, so the cell is (-1, 0, -1),
    // which is empty.
    EXPECT_FALSE(map.HasTile(Vector3(-0.01f, 0.0f, -0.5f)));

    // Height plays no part here: x -0.5 floors to -1, z 2.99 floors to 2, and the 7 is ignored.
    EXPECT_EQ(map.GetTiledPlaneCoordinates(Vector3(-0.5f, 7.0f, 2.99f)), Engine::Vector2Int(-1, 2));
    // A cell's position is its centre, half a unit beyond its origin on each axis: 2 becomes 2.5,
    // -1 becomes -0.5, 3 becomes 3.5. The plane form below takes x and z and uses the centre
    // height of level 0.
    EXPECT_EQ(map.GetAbsolutePosition({2, -1, 3}), Vector3(2.5f, -0.5f, 3.5f));
    EXPECT_EQ(map.GetAbsolutePlanePosition(-2, 4), Vector3(-1.5f, 0.5f, 4.5f));

    struct Case {
        Vector3Int cell;
        bool forSpawn;
    };
    // The upper cell of Tall holds a "Sub" record, a name the catalogue does not list, so its
    // answer has to come from the parent block. An unknown name and an empty cell both count as
    // not walkable.
    for (const Case& c : {Case{{-1, -1, -1}, true},  // a walkable floor
                          Case{{0, -1, 0}, false},   // a block that is not walkable
                          Case{{3, 0, 0}, true},     // the upper cell of a walkable tall block
                          Case{{5, -1, 0}, false},   // a name the catalogue lacks
                          Case{{9, -1, 9}, false}}) { // nothing
        SCOPED_TRACE(testing::Message() << c.cell.x << ", " << c.cell.y << ", " << c.cell.z);
        EXPECT_EQ(map.IsForSpawn(c.cell), c.forSpawn);
    }
    EXPECT_EQ(map.Size(), RoomSize::S);
}

// The box starts as the single point (0, 0, 0) in effect, and grows to the origin of each filled
// cell, sub-cells included. The far side is therefore the origin of the last cell and not its
// outer edge.
TEST_F(RoomMapTest, BoundsRunOverCellOriginsAndAlwaysHoldTheOrigin)
{
    struct Case {
        const char* what;
        std::string tiles;
        Vector3 min, max;
        // Position and size on the x-z plane, where the size is max minus min. For the block at
        // (-2, -1, -3) that is position (-2, -3) and size (2, 3).
        Engine::Rect flat;
    };
    // In the first case the blocks stand at x 3 and 5 on level -1, yet the minimum x is 0 and the
    // maximum y is 0, both because of the origin. The rotated Long at z 4 has its second cell at z
    // 5, which sets the maximum z.
    const Case cases[] = {
        {"cells at x >= 3 still start at 0", T("Floor", 3, -1, 2) + ", " + T("Floor", 5, -1, 4), {0, -1, 0},
         {5, 0, 4}, Engine::Rect(0, 0, 5, 4)},
        {"cells below the origin", T("Floor", -2, -1, -3), {-2, -1, -3}, {0, 0, 0}, Engine::Rect(-2, -3, 2, 3)},
        {"a sub-cell widens to its own origin", T("Long", 4, -1, 4, 90), {0, -1, 0}, {4, 0, 5},
         Engine::Rect(0, 0, 4, 5)},
        {"a tall block reaches its upper cell", T("Tall", 1, 2, 1), {0, 0, 0}, {1, 3, 1}, Engine::Rect(0, 0, 1, 1)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockyLevelData map(WriteMap("Bounds" + std::to_string(n++), c.tiles));
        EXPECT_EQ(map.GetBounds().Min(), c.min);
        EXPECT_EQ(map.GetBounds().Max(), c.max);
        EXPECT_EQ(map.GetFlatBounds(), c.flat);
    }

    // A map without a grid still answers each question asked here: its bounds have no size,
    // look-ups find nothing, and it writes back an empty tile list.
    BlockyLevelData none("");
    EXPECT_EQ(none.GetGridCache(), nullptr);
    EXPECT_EQ(none.GetBounds().Size(), Vector3(0, 0, 0));
    EXPECT_FALSE(none.HasTile(Vector3Int(0, 0, 0)));
    EXPECT_EQ(none.FlushToSerializable().tiles.size(), 0u);
}

TEST_F(RoomMapTest, WritingLeavesOutSubCellsAndDefaultsAndReadsBackToTheSameCells)
{
    // The middle tile is spelled out by hand because T cannot give a tile parameters.
    BlockyLevelData map(WriteMap("Written", T("Long", 0, -1, 0, 90) +
                                                R"(, {"name": "Floor", "x": 3, "y": -1, "z": 0, "parameters": [2.5]}, )" +
                                                T("Tall", 1, 0, 5)));
    const SerializeLevelData written = map.FlushToSerializable();
    // The whole text is compared, so the order of the members counts too. Values equal to their
    // defaults are left out: Long loses x and z, Floor loses z and rotation, Tall loses y. The y
    // of -1 differs from the default 0 and stays.
    EXPECT_EQ(written.ToJson(),
              R"({"version":1,"size":1,"tiles":[{"name":"Long","y":-1,"rotation":90},)"
              R"({"name":"Floor","x":3,"y":-1,"parameters":[2.5]},{"name":"Tall","x":1,"z":5}]})");

    std::string error;
    auto reread = SerializeLevelData::FromJson(written.ToJson(), &error);
    ASSERT_NE(reread, nullptr) << error;
    BlockyLevelData copy;
    copy.LoadFromSerializable(reread.get());
    // The JSON holds three blocks and no sub-cells, so this can only match if loading builds the
    // second cells of Long and Tall again, with Long's rotation taken into account.
    EXPECT_EQ(Cells(copy), Cells(map));
    EXPECT_EQ(copy.Size(), RoomSize::S);
    // Cells does not compare parameters, so they are checked on their own.
    EXPECT_EQ(copy.GetTile(Vector3Int(3, -1, 0))->parameters, std::vector<float>{2.5f});
}

TEST_F(RoomMapTest, TheGridWalksKeysInTheOrderTheyWereFirstWritten)
{
    // The x values are interleaved on purpose: sorted order would begin with x 2, and plain file
    // order would put (2, 0, 0) second. Neither matches the expected walk, which groups by x, then
    // y, then z.
    BlockyLevelData map(WriteMap("Order", T("Floor", 5, 0, 1) + ", " + T("Floor", 2, 0, 0) + ", " +
                                              T("Floor", 5, -1, 3) + ", " + T("Floor", 2, 0, -4) + ", " +
                                              T("Floor", 7, 0, 0) + ", " + T("Floor", 5, 0, 0)));
    std::vector<Vector3Int> order;
    for (const auto& tile : map.FlushToSerializable().tiles) order.push_back(tile->Position());
    // x 5 first (as written), its y 0 before -1, its z 1 before 0; then x 2, then x 7.
    const std::vector<Vector3Int> expected{{5, 0, 1}, {5, 0, 0}, {5, -1, 3}, {2, 0, 0}, {2, 0, -4}, {7, 0, 0}};
    EXPECT_EQ(order, expected);
    // "First" means first in that walk, so the block at x 5 comes before the ones at x 2.
    EXPECT_EQ(map.GetFirstTileByName("Floor")->Position(), Vector3Int(5, 0, 1));
}

TEST_F(RoomMapTest, ABadMapFileLoadsTheDefaultMapWithAWarningNamingIt)
{
    struct Case {
        const char* what;
        const char* text; // nullptr: no file at all
        const char* reason;
    };
    // A file without a version reads as version 0, so it is refused by the same check that refuses
    // version 2. Wrong kinds of value, such as text for x, fail the parse as a whole and do not
    // merely drop the tile.
    const Case cases[] = {
        {"missing", nullptr, "is missing"},
        {"not JSON", R"({"version": 1, "tiles": [)", "could not be parsed (JSON parse error"},
        {"another version", R"({"version": 2, "size": 1, "tiles": []})", "has version 2, not 1"},
        {"no version", R"({"size": 1, "tiles": []})", "has version 0, not 1"},
        {"not an object", "[1, 2]", "could not be parsed"},
        {"tiles that are no list", R"({"version": 1, "tiles": {"name": "Floor"}})", "could not be parsed"},
        {"a tile member of the wrong kind", R"({"version": 1, "tiles": [{"name": "Floor", "x": "left"}]})",
         "could not be parsed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "Maps/Bad" + std::to_string(n++);
        if (c.text) WriteResource(path, c.text);
        // Created before the map so that it sees the warnings of the constructor, and anew for
        // each case so that the count starts at zero.
        LogCapture capture;
        BlockyLevelData map(path);
        EXPECT_TRUE(map.HasTile(Vector3Int(7, -1, 7))); // the default map's only block
        // The default map is written with size 3, which reads as L, while no bad file here gives a
        // size other than 1. The size was thus replaced along with the tiles.
        EXPECT_EQ(map.Size(), RoomSize::L);
        EXPECT_EQ(map.FlushToSerializable().tiles.size(), 1u);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "\"" + path + "\" " + c.reason));
        EXPECT_TRUE(capture.Contains(LogType::Warning, BlockyLevelData::DefaultMapPath));
        // With exactly one warning, the bad path, the reason and the default map's path must all
        // stand in the same message.
        EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    }

    // The opposite case: neither a valid map nor one without a grid logs a warning or an error,
    // and the valid one takes nothing from the default map.
    LogCapture quiet;
    BlockyLevelData good(WriteMap("Good", T("Floor", 0, -1, 0)));
    EXPECT_TRUE(good.HasTile(Vector3Int(0, -1, 0)));
    EXPECT_FALSE(good.HasTile(Vector3Int(7, -1, 7)));
    BlockyLevelData none("");
    EXPECT_EQ(none.GetGridCache(), nullptr);
    EXPECT_EQ(quiet.Count(LogType::Warning) + quiet.Count(LogType::Error), 0u);
}

// A map that parses but could never be played, or whose grid could not even be computed
// (coordinates near the ends of int, cells by the billion), is replaced like a bad file.
TEST_F(RoomMapTest, AMapThatCannotBePlayedOrComputedLoadsTheDefaultMap)
{
    // At the ends of int even the sum of origin and footprint cannot be formed: Long at the
    // largest x would need the cell one past it. The range must be checked before such sums are
    // made.
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    // Both required blocks, so that a case is refused for the reason it names and not for a lack
    // of doors. The catalogue lists neither name, so each fills one cell.
    const std::string doors = T("Enter", 0, 0, 0) + ", " + T("Exit", 3, 0, 0);
    struct Case {
        const char* what;
        int size;
        std::string tiles;
        const char* reason;   // nullptr: the map is played as it is
        bool toolsToo;        // the map tools' reader replaces it as well
    };
    // The limits are inclusive. Long at x 10000 would also cover 10001 and is refused; at 9999 it
    // ends on 10000 and is played, with z -10000 on the other limit. Slab fills 300 x 300 = 90000
    // cells, more than 65536. Room kind 94 is the last one accepted. The last column is true just
    // for the cases about reach and cell count.
    const Case cases[] = {
        {"an origin at the largest int", 1, doors + ", " + T("Floor", big, -1, 0), "reaching beyond 10000", true},
        {"an origin at the smallest int", 1, doors + ", " + T("Floor", 0, -1, small), "reaching beyond 10000", true},
        {"a footprint crossing the largest int", 1, doors + ", " + T("Long", big, -1, 0), "reaching beyond 10000", true},
        {"a block 100 000 cells away", 1, doors + ", " + T("Floor", 100000, -1, 0), "reaching beyond 10000", true},
        {"a footprint one cell past the limit", 1, doors + ", " + T("Long", 10000, -1, 0), "reaching beyond", true},
        {"a footprint that ends on the limit", 1, doors + ", " + T("Long", 9999, -1, -10000), nullptr, false},
        {"more cells than a room may fill", 1, doors + ", " + T("Slab", 0, -1, 0), "fills more than 65536 cells", true},
        {"no tiles", 1, "", "has no tiles", false},
        {"no Exit", 1, T("Enter", 0, 0, 0) + ", " + T("Floor", 0, -1, 0), "has no \"Exit\" block", false},
        {"no Enter", 1, T("Exit", 0, 0, 0), "has no \"Enter\" block", false},
        {"a room kind past the last RoomSize", 95, doors, "room kind 95, which is no RoomSize", false},
        {"a negative room kind", -1, doors, "room kind -1", false},
        {"the last RoomSize", 94, doors, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "Maps/Unplayable" + std::to_string(n++);
        WriteResource(path, "{\"version\": 1, \"size\": " + std::to_string(c.size) + ", \"tiles\": [" + c.tiles + "]}");
        LogCapture capture;
        const BlockyLevelDataPtr room = BlockyLevelData::LoadRoom(path);
        const bool replaced = c.reason != nullptr;
        EXPECT_EQ(room->HasTile(Vector3Int(7, -1, 7)), replaced);
        // LoadedPath names the map that was really loaded, so after a replacement it gives the
        // default map's path and not the one asked for.
        EXPECT_EQ(room->LoadedPath(), replaced ? std::string(BlockyLevelData::DefaultMapPath) : path);
        if (replaced) {
            EXPECT_TRUE(capture.Contains(LogType::Warning, "the room map \"" + path + "\""));
            EXPECT_TRUE(capture.Contains(LogType::Warning, c.reason));
            // The reason is kept on the map as well as logged, so a caller can learn why it got
            // the default map without reading the log.
            EXPECT_NE(room->FallbackReason().find(c.reason), std::string::npos) << room->FallbackReason();
            EXPECT_EQ(room->FlushToSerializable().tiles.size(), 1u);
        } else {
            EXPECT_EQ(capture.Count(LogType::Warning), 0u);
            EXPECT_TRUE(room->FallbackReason().empty());
        }
        // The tools read maps still being made, but never one whose grid cannot be computed.
        const BlockyLevelData draft(path);
        // The plain constructor checks less than LoadRoom: a map without an Exit is replaced above
        // but keeps its own path here. This load comes after the log checks, so its own warnings
        // do not disturb the count.
        EXPECT_EQ(draft.LoadedPath() == BlockyLevelData::DefaultMapPath, c.toolsToo);
    }
}

TEST_F(RoomMapTest, WithoutADefaultMapABadMapLeavesNoGridAndAnError)
{
    // The fixture writes the default map before each test, so its file is removed here before the
    // load that would fall back to it.
    std::filesystem::remove(std::filesystem::path(content_) / "Resources" /
                            (std::string(BlockyLevelData::DefaultMapPath) + ".json"));
    LogCapture capture;
    BlockyLevelData map("Maps/Nowhere");
    EXPECT_EQ(map.GetGridCache(), nullptr);
    EXPECT_FALSE(map.HasTile(Vector3Int(7, -1, 7)));
    // The error names the default map, the second file that failed, and not just the one first
    // asked for.
    EXPECT_TRUE(capture.Contains(LogType::Error, BlockyLevelData::DefaultMapPath));
}

TEST_F(RoomMapTest, EditingKeepsBlocksWhole)
{
    BlockyLevelData map(WriteMap("Edit", T("Long", 0, -1, 0) + ", " + T("Tall", 4, -1, 4) + ", " +
                                             T("Floor", 6, 0, 0) + ", " + T("Floor", 6, -1, 0)));
    // Taken before any edit, to show at the end that later changes to the map do not reach the
    // copy.
    const std::optional<TileGrid> before = map.GetGridCacheCopy();

    map.ClearTile(1, -1, 0); // the sub-cell clears the whole block
    EXPECT_FALSE(map.HasTile(Vector3Int(0, -1, 0)));
    EXPECT_FALSE(map.HasTile(Vector3Int(1, -1, 0)));
    map.ClearTile(9, 9, 9); // nothing there: nothing happens

    auto floor = std::make_shared<SerializeTile>(SerializeTile{"Floor", 4, 0, 4, 0, {}});
    // Without force, one taken cell is enough to refuse the block, and the map stays as it was.
    map.SetTile(floor, false); // the tall block's upper cell is taken
    EXPECT_EQ(map.GetParentTile({4, 0, 4})->name, "Tall");
    map.SetTile(floor, true); // forced: the tall block goes whole
    // Compares the record objects: the map holds the very record it was given, not a copy of it.
    EXPECT_EQ(map.GetTile(Vector3Int(4, 0, 4)), floor);
    EXPECT_FALSE(map.HasTile(Vector3Int(4, -1, 4)));

    // At this point level 0 holds the Floor forced in at (4, 0, 4) and the one at (6, 0, 0).
    map.ClearFloor(0); // the blocks on level 0 go, level -1 stays
    EXPECT_FALSE(map.HasTile(Vector3Int(6, 0, 0)));
    EXPECT_FALSE(map.HasTile(Vector3Int(4, 0, 4)));
    EXPECT_TRUE(map.HasTile(Vector3Int(6, -1, 0)));

    // The copy taken before holds records of its own.
    ASSERT_TRUE(before.has_value());
    BlockyLevelData restored;
    restored.SetGridCache(before);
    EXPECT_EQ(restored.GetParentTile({1, -1, 0})->name, "Long");
    // Both maps have a Floor in this cell, but as two separate objects, so changing one record
    // cannot change the other map.
    EXPECT_NE(restored.GetTile(Vector3Int(6, -1, 0)), map.GetTile(Vector3Int(6, -1, 0)));
}

TEST_F(RoomMapTest, FillRectAndFlipMapPlaceWholeBlocks)
{
    BlockyLevelData map;
    map.FillRect("Long", {8, 4}, -1); // 2 x 1 blocks: x from -4 to 3, z from -2 to 1
    // 8 x 4 cells make 32, and each Long covers two of them, which gives 16 blocks.
    EXPECT_EQ(map.FlushToSerializable().tiles.size(), 16u);
    // The cells run from x -4 to 3 and z -2 to 1. Bounds go from origin to origin, so the sizes
    // are 7 and 3, one less than the number of cells.
    EXPECT_EQ(map.GetFlatBounds(), Engine::Rect(-4, -2, 7, 3));
    EXPECT_TRUE(map.HasTile(Vector3Int(3, -1, 1)));
    EXPECT_FALSE(map.HasTile(Vector3Int(4, -1, 0)));

    BlockyLevelData flipped(WriteMap("Flip", T("Long", 1, -1, 0) + ", " + T("Long", 0, 0, 1, 90)));
    // The block's own width enters the sum so that its origin stays its lowest cell. Long at x 1
    // is 2 wide: -1 - 2 = -3, covering -3 and -2. The rotated one at x 0 is 1 wide and goes to -1.
    flipped.FlipMap(false); // x -> -x - sx
    EXPECT_EQ(flipped.GetParentTile({-3, -1, 0})->name, "Long");
    EXPECT_EQ(flipped.GetTile(Vector3Int(-2, -1, 0))->name, "Sub");
    EXPECT_FALSE(flipped.HasTile(Vector3Int(1, -1, 0)));
    EXPECT_EQ(flipped.GetTile(Vector3Int(-1, 0, 1))->rotation, 90);
    // The rotated block goes from z 1 to -1 - 2 = -3 and covers -3 and -2. The other is 1 deep and
    // goes from z 0 to -1. Its x of -3 comes from the first flip.
    flipped.FlipMap(true); // z -> -z - sz, with the rotated block 2 deep along z
    EXPECT_EQ(flipped.GetTile(Vector3Int(-1, 0, -3))->name, "Long");
    EXPECT_EQ(flipped.GetTile(Vector3Int(-1, 0, -2))->name, "Sub");
    EXPECT_EQ(flipped.GetTile(Vector3Int(-3, -1, -1))->name, "Long");
}

TEST_F(RoomMapTest, FlatMapsAreCentredAndTheRandomMapAvoidsTheLastOne)
{
    std::string error;
    // Rock and Bush share cell (0, 0) because a tile without y gets 0, and Far lies outside the 4
    // x 2 area.
    auto map = MapData::FromJson(R"({"width": 4, "height": 2, "tiles": [
        {"name": "Spawn", "x": 3, "y": 1}, {"name": "Rock", "x": 0}, {"name": "Bush", "x": 0},
        {"name": "Spawn", "x": 1, "y": 0}, {"name": "Far", "x": 9, "y": 9}]})", &error);
    ASSERT_NE(map, nullptr) << error;
    EXPECT_EQ(map->Size(), RoomSize::S); // None reads back as S
    EXPECT_EQ(*map->GetTileName(0, 0), "Bush"); // a later tile wins its cell
    EXPECT_EQ(map->GetTileName(9, 9), nullptr);
    // The middle of the map lies at the world origin: 0 - 4/2 + 0.5 = -1.5 and 0 - 2/2 + 0.5 =
    // -0.5. The way back adds the half sizes and floors: 1.2 + 2 = 3.2 gives 3, and 0.1 + 1 = 1.1
    // gives 1.
    EXPECT_EQ(map->GetAbsolutePosition(0, 0), Vector3(-1.5f, 0, -0.5f));
    EXPECT_EQ(map->GetTilesCoordinates(Vector3(1.2f, 0, 0.1f)), Engine::Vector2Int(3, 1));
    // Something can fall only into a free cell of the map. (3, 1) holds a Spawn, (2, 1) is free,
    // and x 5 falls in column 7, outside the width of 4.
    EXPECT_FALSE(map->CanFallThere(Vector3(1.2f, 0, 0.1f)));
    EXPECT_TRUE(map->CanFallThere(Vector3(0.2f, 0, 0.1f)));
    EXPECT_FALSE(map->CanFallThere(Vector3(5, 0, 0)));
    ASSERT_EQ(map->GetSpawns().size(), 2u);
    // The Spawn at x 1 comes first although the file lists it last, so the order follows the cells
    // and not the file.
    EXPECT_EQ(map->GetSpawns()[0]->x, 1);
    map->UpdateTiles();
    // Of the five tiles read, Bush and the two Spawns remain. Rock lost its cell to Bush, and Far
    // never had one.
    EXPECT_EQ(map->tiles.size(), 3u);

    for (const char* name : {"A", "B"}) WriteResource(std::string("Flat/") + name, R"({"width": 3, "tiles": []})");
    Brimrock::Data::RoomsData rooms;
    rooms.mapsPaths = {"Flat/A", "Flat/B"};
    rooms.lastMap = "Flat/A";
    // With two maps and the last one excluded, the choice must alternate between A and B. Several
    // rounds also show that each call stores its choice in lastMap for the next one.
    for (int i = 0; i < 4; ++i) {
        const std::string last = rooms.lastMap;
        ASSERT_NE(FlatMaps::GetRandomMap(rooms), nullptr);
        EXPECT_NE(rooms.lastMap, last);
    }
    rooms.mapsPaths = {"Flat/A"};
    rooms.lastMap = "Flat/A";
    // The one map listed is also the last one played, so nothing is left to choose and the result
    // is null instead of a repeat.
    EXPECT_EQ(FlatMaps::GetRandomMap(rooms), nullptr);
    EXPECT_THROW(FlatMaps::GetContentPaths(rooms, "Forest"), Engine::KeyNotFoundException);
}
