// Chests and their reward tables, and the draw that turns a table into the items of one
// opened chest: the fixed items first, then one weighted draw per remaining item.
//
// A draw covers the whole weight range, 1 to the total inclusive, so every non-fixed item
// comes with exactly its weight's share.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "framework/common/Collections.h"
#include "game/services/data/ContentLimits.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {

enum class ChestsRewardType { Card = 0, Currency = 1, Spell = 2 };

struct ChestsRewardItem {
    Data::ChestsRewardType ChestsRewardType = Data::ChestsRewardType::Card;
    std::string SquadId;  // for Card items
    std::string SpellId;  // for Spell items
    std::string Currency; // an ECurrencyType name, for Currency items
    int Weight = 0;
    int CountMin = 0;
    int CountMax = 0;
    bool FixedMarker = false; // always given, never drawn

    BRIM_FIELDS(ChestsRewardType, SquadId, SpellId, Currency, Weight, CountMin, CountMax, FixedMarker)

    std::string ToString() const;
};

// One reward table, "Data/Chests/InfosReward/Data_ChestReward_Infos_<name>"; its id is its
// asset name.
class ChestRewardInfo : public Engine::ScriptableObject {
public:
    // An integer in [lower, upper); the shared generator unless a test passes its own.
    using Draw = std::function<int(int lower, int upper)>;

    std::vector<ChestsRewardItem> chestsRewardInfoItems;
    BRIM_FIELDS(chestsRewardInfoItems)

    const std::string& Id() const { return Name(); }
    const std::vector<ChestsRewardItem>& ChestsRewardInfoItems() const { return chestsRewardInfoItems; }

    // The items of one opened chest: the fixed items in list order (at most `count`), then
    // one weighted draw for each remaining place.
    std::vector<ChestsRewardItem> GetRewards(int count, const Draw& draw = {}) const;
    // One weighted draw among the non-fixed items. A table without a non-fixed item of
    // positive weight has nothing to draw: that is logged and the draw gives nothing.
    const ChestsRewardItem* DrawItem(const Draw& draw = {}) const;

    // The smallest CountMin and largest CountMax of the currency items; false when there
    // are none (min stays 2147483647, max 0).
    bool HasCurrencyMinMax(int& min, int& max) const;
    // The number of card and spell items.
    bool HasCardCount(int& count) const;
};

using ChestRewardInfoPtr = std::shared_ptr<ChestRewardInfo>;

// One chest kind, "Data/Chests/Infos/Data_Chest_Infos_<name>"; its id is its asset name.
class ChestInfo : public Engine::ScriptableObject {
public:
    std::string RewardChest; // id of the reward table
    int openTimeSeconds = 0;
    int itemsCount = 0;
    std::shared_ptr<Engine::Sprite> icon;

    BRIM_FIELDS(RewardChest, openTimeSeconds, itemsCount, icon)
    // Content: itemsCount 0 .. MaxContentCount.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "itemsCount", itemsCount, 0, MaxContentCount, 0);
    }

    const std::string& Id() const { return Name(); }
    int OpenTimeSeconds() const { return openTimeSeconds; }
    int ItemsCount() const { return itemsCount; }
    const std::shared_ptr<Engine::Sprite>& Icon() const { return icon; }
    std::string ToString() const override;
};

using ChestInfoPtr = std::shared_ptr<ChestInfo>;

// "Data/Chests/Data_Chest".
class ChestsData : public Engine::ScriptableObject {
public:
    int chestSlotsCount = 4;
    Corvel::SerializableDictionary<std::string, ChestInfoPtr> infoPathsByIdes;

    BRIM_FIELDS(chestSlotsCount, infoPathsByIdes)

    // The chest record, or nothing for an id the table lacks.
    ChestInfoPtr GetChestInfoById(const std::string& id) const { return infoPathsByIdes.Get(id, nullptr); }
    std::vector<std::string> Ids() const { return infoPathsByIdes.Keys(); }
    int ChestSlotsCount() const { return chestSlotsCount; }
};

// "Data/Chests/Data_ChestReward".
class ChestRewardData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, ChestRewardInfoPtr> infoPathsByIdes;
    BRIM_FIELDS(infoPathsByIdes)

    // An id the table lacks is a key-not-found error.
    ChestRewardInfoPtr GetRewardById(const std::string& id) const { return infoPathsByIdes.At(id); }
    std::vector<std::string> Ids() const { return infoPathsByIdes.Keys(); }
};

} // namespace Brimrock::Data
