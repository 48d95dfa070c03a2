// Squad cards and their upgrade tables. A card's id is the id of the hero it brings; row L
// of its table holds the hero's health and damage at card level L (row 0 is unused).
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/OrderedMap.h"
#include "game/services/data/CardRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Data {

// "Data/Heroes/Data_Squads".
class SquadsData : public Engine::ScriptableObject {
public:
    std::vector<SquadCard> squads;
    BRIM_FIELDS(squads)

    // Card id to card in list order; a later card with the same id replaces the earlier
    // one in its place.
    Corvel::OrderedMap<std::string, SquadCard> GetCardsInfoAsDictionary() const
    {
        Corvel::OrderedMap<std::string, SquadCard> out;
        for (const auto& card : squads) out.InsertOrAssign(card.id, card);
        return out;
    }
    // The first card with the id, or nothing.
    const SquadCard* GetCardById(const std::string& cardId) const
    {
        for (const auto& card : squads)
            if (card.id == cardId) return &card;
        return nullptr;
    }
};

class SquadCardUpgrade : public BaseCardUpgrade {
public:
    int Health = 0;
    int Damage = 0;
    BRIM_FIELDS_DERIVED(BaseCardUpgrade, Health, Damage)
};

// Growth per row for the editor's table fill.
struct SquadCardUpgradeMultipliers {
    float Money = 0.0f;
    float Shards = 0.0f;
    float Power = 0.0f;
    float Health = 0.0f;
    float Damage = 0.0f;
    BRIM_FIELDS(Money, Shards, Power, Health, Damage)
};

// One per squad card, at "Data/Heroes/Upgrades/Data_SquadCardUpgrade_<card id>".
class SquadCardUpgradeData : public Engine::ScriptableObject {
public:
    std::vector<SquadCardUpgrade> Upgrades; // indexed by card level
    bool showDebugAutofillOptions = false;
    int count = 0;
    SquadCardUpgrade baseValues;
    SquadCardUpgradeMultipliers multipliers;

    BRIM_FIELDS(Upgrades, showDebugAutofillOptions, count, baseValues, multipliers)

    // The editor's table fill: row 0 empty, row 1 the base values, then `count` - 1 rows
    // each grown from the one before by its multiplier (value x multiplier + value, in
    // single precision, truncated toward zero). A count of 0 leaves the table alone; a
    // negative count is taken as 0. Values beyond the int range saturate.
    void AutoFillByMultipliers();
};

using SquadCardUpgradeDataPtr = std::shared_ptr<SquadCardUpgradeData>;

} // namespace Brimrock::Data
