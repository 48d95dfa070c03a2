// A throw-away content folder with a small block catalogue, one theme of marker
// templates and a default map, for the room map and room builder tests. Each test adds
// the maps it needs with WriteMap and loads them by resource path.
#pragma once

#include "game/level/map/BlockyLevelData.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace LevelTest {

// Blocks of the test catalogue (sizes before rotation):
//   Floor 1x1x1 walkable, Long 2x1x1 not walkable, Tall 1x2x1 walkable, Rock 1x1x1 not
//   walkable (a solid box), Marked 1x1x1 not walkable whose template has its own modifier,
//   Bush and Hedge free-form (Hedge counts Bush as the same), Fence stretch, Pond ringed
//   by the free-form Shore, Ghost of type None ringed by Shore, Plain with no asset in the
//   theme, Plateau (walkable) and Mesa (not walkable) that share one 3 x 1 x 3 box, and
//   Slab, 300 x 1 x 300, more cells than a room may fill.
// The theme "Test" gives each piece its own template, so a copy's name tells the piece.
inline const char* kCatalogue = R"({
  "$type": "BlocksInfoData",
  "blocks": {
    "keysList": ["Floor", "Long", "Tall", "Rock", "Marked", "Bush", "Hedge", "Fence", "Pond", "Shore", "Ghost",
                 "Plain", "Plateau", "Mesa", "Slab"],
    "valuesList": [
      {"type": 1, "isWalkable": true},
      {"sizeX": 2, "type": 1},
      {"sizeY": 2, "type": 1, "isWalkable": true},
      {"type": 1},
      {"type": 1},
      {"type": 2, "isWalkable": true},
      {"type": 2, "isWalkable": true, "similarBlocks": ["Bush"]},
      {"type": 3},
      {"type": 1, "edgeBlock": "Shore"},
      {"type": 2, "isWalkable": true, "hidden": true},
      {"type": 0, "edgeBlock": "Shore"},
      {"type": 1, "isWalkable": true},
      {"type": 1, "isWalkable": true},
      {"type": 1},
      {"sizeX": 300, "sizeZ": 300, "type": 1, "isWalkable": true}
    ]
  },
  "blocksAssetsPaths": {
    "keysList": ["Test", "Bare"],
    "valuesList": [
      {
        "blocks": {
          "keysList": ["Floor", "Long", "Tall", "Rock", "Marked", "Pond", "Plateau", "Mesa", "Ocean"],
          "valuesList": [["T/Floor"], ["T/Long"], ["T/Tall"], ["T/Rock"], ["T/Marked"], ["T/Pond"], ["T/Box3"],
                         ["T/Box3"], ["T/Ocean"]]
        },
        "freeFormBlocks": {
          "keysList": ["Bush", "Hedge", "Shore"],
          "valuesList": [
            {"corner": ["T/Corner"], "cornerIn": ["T/CornerIn"], "straight": ["T/Straight"], "fill": ["T/Fill"]},
            {"corner": ["T/Corner"], "cornerIn": ["T/CornerIn"], "straight": ["T/Straight"], "fill": ["T/Fill"]},
            {"corner": ["T/ShoreCorner"], "cornerIn": ["T/ShoreCornerIn"], "straight": ["T/ShoreStraight"],
             "fill": ["T/ShoreFill"]}
          ]
        },
        "stretchBlocks": {"keysList": ["Fence"], "valuesList": [{"cap": ["T/Cap"], "fill": ["T/StretchFill"]}]}
      },
      {"blocks": {"keysList": ["Floor"], "valuesList": [["T/Floor"]]}}
    ]
  }
})";

// One floor block at (7, -1, 7): what a test sees when the default map was taken.
inline const char* kDefaultMap = R"({"version": 1, "size": 3, "tiles": [{"name": "Floor", "x": 7, "y": -1, "z": 7}]})";

class RoomsTest : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        content_ = dataDir_ + "-content";
        std::filesystem::remove_all(content_);
        config.contentDir = content_;
        WriteResource("Data/RoomsData/Data_BlocksInfo", kCatalogue);
        WriteResource(Brimrock::Level::BlockyLevelData::DefaultMapPath, kDefaultMap);
        // Floors and solid blocks fill their cell; a floor cell at y = -1 is walked on at 0.
        const char* solid = R"({"$type": "GameObject", "components": [{"$type": "BoxCollider", "center": [0, 0.5, 0]}]})";
        for (const char* name : {"Floor", "Rock", "Tall"}) WriteResource(std::string("T/") + name, solid);
        WriteResource("T/Box3",
                      R"({"$type": "GameObject", "components": [{"$type": "BoxCollider", "center": [0, 0.5, 0], "size": [3, 1, 3]}]})");
        WriteResource("T/Marked", R"({"$type": "GameObject", "components": [
            {"$type": "BoxCollider", "center": [0, 0.5, 0]},
            {"$type": "NavMeshModifier", "overrideArea": true, "area": 2}]})");
        for (const char* name : {"Long", "Pond", "Ocean", "Corner", "CornerIn", "Straight", "Fill", "ShoreCorner",
                                 "ShoreCornerIn", "ShoreStraight", "ShoreFill", "Cap", "StretchFill"})
            WriteResource(std::string("T/") + name, R"({"$type": "GameObject"})");
        Brimrock::Data::DataHub::ResetForTests();
    }
    void TearDown() override
    {
        Brimrock::Services::ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
        std::filesystem::remove_all(content_);
    }

    void WriteResource(const std::string& path, const std::string& text) const
    {
        const std::filesystem::path file = std::filesystem::path(content_) / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A map {"version": 1, "size": 1, "tiles": [<tiles>]} at "Maps/<name>".
    std::string WriteMap(const std::string& name, const std::string& tiles) const
    {
        const std::string path = "Maps/" + name;
        WriteResource(path, R"({"version": 1, "size": 1, "tiles": [)" + tiles + "]}");
        return path;
    }

    std::string content_;
};

} // namespace LevelTest
