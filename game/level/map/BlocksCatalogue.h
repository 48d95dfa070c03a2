// Look-ups in the block catalogue ("Data/RoomsData/Data_BlocksInfo") shared by the room
// map and the room builder.
#pragma once

#include "game/services/data/RoomRecords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Brimrock::Level::BlocksCatalogue {

// The catalogue's entry for a block name; nullptr for an empty or unknown name, or no catalogue.
inline const Data::BlocksInfoData::BlockInfo* GetBlockInfo(const Data::BlocksInfoData* catalogue,
                                                           const std::string& name)
{
    if (!catalogue || name.empty() || !catalogue->blocks.ContainsKey(name)) return nullptr;
    return &catalogue->blocks.At(name);
}

// The names the map tools offer: entries not marked hidden, sorted.
inline std::vector<std::string> GetVisibleBlockIds(const Data::BlocksInfoData& catalogue)
{
    std::vector<std::string> out;
    for (const auto& [name, info] : catalogue.blocks)
        if (!info.hidden) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace Brimrock::Level::BlocksCatalogue
