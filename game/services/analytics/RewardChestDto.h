// The rewards of one opened chest as chest analytics report them: the currencies and the
// cards won, written as JSON text into the "reward" parameter of "chest_reward_claim".
#pragma once

#include "engine/content/Json.h"
#include "game/services/data/Currency.h"

#include <string>
#include <utility>
#include <vector>

namespace Brimrock::Services::Analytics {

class RewardChestDto {
public:
    // Card id and count, in the order the ids first appeared.
    using CardCounts = std::vector<std::pair<std::string, int>>;

    // Keeps the currency list as given; the counts of a card id that comes more than once
    // are added up under its first place.
    static RewardChestDto CreateChestDto(std::vector<Data::CurrencyVo> currencyRewards,
                                         const std::vector<std::pair<std::string, int>>& cardRewards);

    const std::vector<Data::CurrencyVo>& CurrencyRewards() const { return currencyRewards; }
    const CardCounts& Cards() const { return cards; }
    // The count of a card id; 0 when it was not won.
    int CardCount(const std::string& cardId) const;

    // {"Cards": {id: count, ...}, "CurrencyRewards": [{"currency_type": "Soft", "Amount": 50}, ...]}:
    // members in that order, each currency in its own JSON form, no white space.
    std::string ToJson() const;
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    std::vector<Data::CurrencyVo> currencyRewards;
    CardCounts cards;
};

} // namespace Brimrock::Services::Analytics
