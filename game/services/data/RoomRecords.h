// The records of room maps and blocks that the data hub loads: the room kinds, the block
// catalogue with each theme's block assets, and the older flat-map tables. Room maps
// themselves are JSON text assets {"version": 1, "size": <RoomSize>, "tiles": [...]}
// read by the level code.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/Collections.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Brimrock::Data {

// The room kind of a map; spawn patterns are chosen by it.
enum class RoomSize {
    None = 0,
    S = 1,
    M = 2,
    L = 3,
    Warlock = 4,
    Troll = 5,
    Necromancer = 6,
    Bull = 7,
    TrollMission = 8,
    WarlockMission = 9,
    BullMission = 10,
    NecroMission = 11,
    BullNecroMission = 12,
    BullTrollMission = 13,
    BullWarlockMission = 14,
    NecroTrollMission = 15,
    NecroWarlockMission = 16,
    TrollWarlockMission = 17,
    HugeMob = 18,
    SmallMob = 19,
    DogsDPSCheck = 20,
    ArchersWithWall = 21,
    StumpsWithArchersDPSCheck = 22,
    StumpsAndArchersMission = 23,
    DogsMissionOnHugeMap = 24,
    SmallTrollsAndStumpsMission = 25,
    Location1_Room1 = 26,
    Location1_Room2 = 27,
    Location1_Room3 = 28,
    Location2_Room1 = 29,
    Location2_Room2 = 30,
    Location2_Room3 = 31,
    Location3_Room1 = 32,
    Location3_Room2 = 33,
    Location3_Room3 = 34,
    Location3_Room4 = 35,
    Location4_Room1 = 36,
    Location4_Room2 = 37,
    Location4_Room3 = 38,
    Location4_Room4 = 39,
    Location5_Room1 = 40,
    Location5_Room2 = 41,
    Location5_Room3 = 42,
    Location5_Room4 = 43,
    Location5_Room5 = 44,
    Location6_Room1 = 45,
    Location6_Room2 = 46,
    Location6_Room3 = 47,
    Location6_Room4 = 48,
    Location6_Room5 = 49,
    TestLevel = 50,
    TutorialLocation_Room1 = 51,
    TutorialLocation_Room2 = 52,
    TutorialLocation_Room3 = 53,
    TutorialLocation_Room4 = 54,
    Location7_Room1 = 55,
    Location7_Room2 = 56,
    Location7_Room3 = 57,
    Location7_Room4 = 58,
    Location7_Room5 = 59,
    Location8_Room1 = 60,
    Location8_Room2 = 61,
    Location8_Room3 = 62,
    Location8_Room4 = 63,
    Location8_Room5 = 64,
    Location9_Room1 = 65,
    Location9_Room2 = 66,
    Location9_Room3 = 67,
    Location9_Room4 = 68,
    Location9_Room5 = 69,
    Location10_Room1 = 70,
    Location10_Room2 = 71,
    Location10_Room3 = 72,
    Location10_Room4 = 73,
    Location10_Room5 = 74,
    Location11_Room1 = 75,
    Location11_Room2 = 76,
    Location11_Room3 = 77,
    Location11_Room4 = 78,
    Location11_Room5 = 79,
    Location12_Room1 = 80,
    Location12_Room2 = 81,
    Location12_Room3 = 82,
    Location12_Room4 = 83,
    Location12_Room5 = 84,
    Location13_Room1 = 85,
    Location13_Room2 = 86,
    Location13_Room3 = 87,
    Location13_Room4 = 88,
    Location13_Room5 = 89,
    Location14_Room1 = 90,
    Location14_Room2 = 91,
    Location14_Room3 = 92,
    Location14_Room4 = 93,
    Location14_Room5 = 94,
};

enum class BlockType { None = 0, Simple = 1, FreeForm = 2, Stretch = 3 };

struct FreeFormAssetsPaths {
    std::vector<std::string> corner;
    std::vector<std::string> cornerIn;
    std::vector<std::string> straight;
    std::vector<std::string> fill;
    BRIM_FIELDS(corner, cornerIn, straight, fill)
};

struct StretchAssetsPaths {
    std::vector<std::string> cap;
    std::vector<std::string> fill;
    BRIM_FIELDS(cap, fill)
};

// The block assets of one theme; every placement picks one of a block's paths.
struct BlockyAssetsPaths {
    Corvel::SerializableDictionary<std::string, std::vector<std::string>> blocks; // must hold "Ocean"
    Corvel::SerializableDictionary<std::string, FreeFormAssetsPaths> freeFormBlocks;
    Corvel::SerializableDictionary<std::string, StretchAssetsPaths> stretchBlocks;
    BRIM_FIELDS(blocks, freeFormBlocks, stretchBlocks)
};

// "Data/RoomsData/Data_BlocksInfo": what each block is, and each theme's assets.
class BlocksInfoData : public Engine::ScriptableObject {
public:
    static constexpr const char* OceanId = "Ocean";

    struct BlockInfo {
        int sizeX = 1; // footprint in cells before rotation
        int sizeY = 1;
        int sizeZ = 1;
        BlockType type = BlockType::Simple;
        bool isWalkable = false; // floor that characters walk and enemies spawn on
        std::string edgeBlock;   // free-form block laid around this one, empty for none
        std::vector<std::string> similarBlocks;
        bool hidden = false;
        bool extraSettings = false;
        bool forceReplace = false;
        bool singleton = false;
        BRIM_FIELDS(sizeX, sizeY, sizeZ, type, isWalkable, edgeBlock, similarBlocks, hidden, extraSettings,
                    forceReplace, singleton)
    };

    Corvel::SerializableDictionary<std::string, BlockInfo> blocks;
    std::string assetsPath = "/Resources/Prefabs/Locations";
    Corvel::SerializableDictionary<std::string, BlockyAssetsPaths> blocksAssetsPaths; // theme -> assets

    BRIM_FIELDS(blocks, assetsPath, blocksAssetsPaths)

    // The theme's assets, or nothing when the theme has none.
    const BlockyAssetsPaths* GetContentPaths(const std::string& theme) const
    {
        auto it = std::find_if(blocksAssetsPaths.begin(), blocksAssetsPaths.end(),
                               [&](const auto& entry) { return entry.first == theme; });
        return it == blocksAssetsPaths.end() ? nullptr : &it->second;
    }
    std::vector<std::string> ThemeIds() const { return blocksAssetsPaths.Keys(); }
};

// "Data/RoomsData/Data_Blocks": the older flat-map block table.
class BlocksData : public Engine::ScriptableObject {
public:
    struct BlockInfo {
        int width = 1;
        int height = 1;
        BlockType type = BlockType::Simple;
        BRIM_FIELDS(width, height, type)
    };

    Corvel::SerializableDictionary<std::string, BlockInfo> blocks;
    BRIM_FIELDS(blocks)
};

// "Data/RoomsData/Data_Rooms": the older flat-map tables.
class RoomsData : public Engine::ScriptableObject {
public:
    struct FreeFormPaths {
        std::vector<std::string> corner;
        std::vector<std::string> cornerIn;
        std::vector<std::string> straight;
        std::vector<std::string> fill;
        BRIM_FIELDS(corner, cornerIn, straight, fill)
    };
    struct StretchPaths {
        std::vector<std::string> cap;
        std::vector<std::string> fill;
        BRIM_FIELDS(cap, fill)
    };
    struct RoomPaths {
        std::string floor;
        std::string gates;
        std::vector<std::string> clouds;
        std::vector<std::string> corners;
        std::vector<std::string> borders;
        Corvel::SerializableDictionary<std::string, std::vector<std::string>> blocks;
        Corvel::SerializableDictionary<std::string, FreeFormPaths> freeFormBlocks;
        Corvel::SerializableDictionary<std::string, StretchPaths> stretchBlocks;
        BRIM_FIELDS(floor, gates, clouds, corners, borders, blocks, freeFormBlocks, stretchBlocks)
    };

    std::vector<std::string> blocksFolders{"Blocks", "Traps"};
    Corvel::SerializableDictionary<std::string, RoomPaths> roomContentPaths; // theme -> paths
    std::vector<std::string> mapsPaths;

    BRIM_FIELDS(blocksFolders, roomContentPaths, mapsPaths)

    std::string lastMap; // the map read last; not authored

    std::vector<std::string> ThemesIds() const { return roomContentPaths.Keys(); }
    const std::vector<std::string>& MapsPaths() const { return mapsPaths; }
};

} // namespace Brimrock::Data
