/*
 * Turns a reward table into the items of one opened chest and answers what a table holds.
 * GetRewards copies the fixed items first, then calls DrawItem once for each remaining place;
 * DrawItem picks by weight and hands back a pointer into the table's own list. The draws are
 * independent of each other, so one item can come up more than once in the same chest.
 */
#include "game/services/data/ChestRecords.h"

#include "engine/math/Random.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>
#include <limits>

namespace Brimrock::Data {

namespace {

const char* TypeName(ChestsRewardType type)
{
    switch (type) {
    case ChestsRewardType::Card: return "Card";
    case ChestsRewardType::Currency: return "Currency";
    case ChestsRewardType::Spell: return "Spell";
    }
    return "";
}

int DrawBetween(const ChestRewardInfo::Draw& draw, int lower, int upper)
{
    // An empty std::function tests false, so the default argument of GetRewards and DrawItem leads
    // to the shared generator.
    return draw ? draw(lower, upper) : Engine::Random::Range(lower, upper);
}

} // namespace

std::string ChestsRewardItem::ToString() const
{
    return std::string("ChestsRewardType: ") + TypeName(ChestsRewardType) + ", SquadId: " + SquadId +
           ", SpellId: " + SpellId + ", Currency: " + Currency + ", FixedMarker: " + (FixedMarker ? "True" : "False");
}

std::vector<ChestsRewardItem> ChestRewardInfo::GetRewards(int count, const Draw& draw) const
{
    std::vector<ChestsRewardItem> result;
    int fixedCount = 0;
    for (const ChestsRewardItem& item : chestsRewardInfoItems) {
        if (!item.FixedMarker) continue;
        ++fixedCount;
        if (static_cast<int>(result.size()) < count) result.push_back(item);
    }
    // With count 5 and 2 fixed items this gives 3 draws; with count 2 and 3 fixed items, -1 is
    // raised to 0. The std::max keeps the upper bound from falling below the lower one for a
    // negative count, which std::clamp does not allow.
    const int draws = std::clamp(count - fixedCount, 0, std::max(count, 0));
    // A draw that finds nothing adds nothing, so the result can be shorter than count.
    for (int i = 0; i < draws; ++i)
        if (const ChestsRewardItem* item = DrawItem(draw)) result.push_back(*item);
    return result;
}

const ChestsRewardItem* ChestRewardInfo::DrawItem(const Draw& draw) const
{
    int total = 0;
    // A negative weight counts as 0. The walk below must clamp in the same way, or its sum would
    // no longer match the total.
    for (const ChestsRewardItem& item : chestsRewardInfoItems)
        if (!item.FixedMarker) total += std::max(item.Weight, 0);
    if (total <= 0) {
        Corvel::CustomDebug::LogError("[ChestRewardInfo] GetRewards: '" + Id() + "' has no item to draw");
        return nullptr;
    }
    // r runs over the whole range 1..total; item i owns the values in (remaining after it,
    // remaining before it], so it is drawn for exactly Weight values, the first item for the
    // highest ones.
    const int r = DrawBetween(draw, 1, total + 1);
    // Weights 5, 3 and 2 make a total of 10: the first item takes r 6 to 10, the second 3 to 5,
    // the third 1 and 2. An item of weight 0 leaves remaining unchanged and so is never picked.
    int remaining = total;
    for (const ChestsRewardItem& item : chestsRewardInfoItems) {
        if (item.FixedMarker) continue;
        remaining -= std::max(item.Weight, 0);
        if (r > remaining) return &item;
    }
    return nullptr; // unreachable for a draw inside 1..total
}

bool ChestRewardInfo::HasCurrencyMinMax(int& min, int& max) const
{
    min = std::numeric_limits<int>::max();
    max = 0;
    for (const ChestsRewardItem& item : chestsRewardInfoItems) {
        if (item.ChestsRewardType != ChestsRewardType::Currency) continue;
        min = std::min(min, item.CountMin);
        max = std::max(max, item.CountMax);
    }
    return max > 0;
}

bool ChestRewardInfo::HasCardCount(int& count) const
{
    count = static_cast<int>(std::count_if(chestsRewardInfoItems.begin(), chestsRewardInfoItems.end(), [](const auto& item) {
        return item.ChestsRewardType == ChestsRewardType::Card || item.ChestsRewardType == ChestsRewardType::Spell;
    }));
    return count > 0;
}

std::string ChestInfo::ToString() const
{
    return Engine::ScriptableObject::ToString() + ", OpenTimeSeconds: " + std::to_string(openTimeSeconds) + ", Id: " + Id();
}

} // namespace Brimrock::Data
