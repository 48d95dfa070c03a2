/*
 * Collects a chest's currencies and cards and writes them as JSON. Cards are merged by id on
 * creation, and WriteJson relies on that, since the id becomes the member name and a repeated one
 * would overwrite the earlier count. ToJson runs WriteJson with a fresh write context and dumps
 * the result.
 */
#include "game/services/analytics/RewardChestDto.h"

#include <algorithm>

namespace Brimrock::Services::Analytics {

RewardChestDto RewardChestDto::CreateChestDto(std::vector<Data::CurrencyVo> currencyRewards,
                                              const std::vector<std::pair<std::string, int>>& cardRewards)
{
    RewardChestDto dto;
    dto.currencyRewards = std::move(currencyRewards);
    for (const auto& [cardId, count] : cardRewards) {
        // A linear search over a vector keeps first-seen order: (a, 1), (b, 2), (a, 3) becomes (a,
        // 4), (b, 2).
        auto it = std::find_if(dto.cards.begin(), dto.cards.end(), [&](const auto& e) { return e.first == cardId; });
        if (it == dto.cards.end()) dto.cards.emplace_back(cardId, count);
        else it->second += count;
    }
    return dto;
}

int RewardChestDto::CardCount(const std::string& cardId) const
{
    for (const auto& [id, count] : cards)
        if (id == cardId) return count;
    return 0;
}

void RewardChestDto::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const
{
    value = Engine::Json::Value::object();
    Engine::Json::Value& cardsValue = value["Cards"];
    cardsValue = Engine::Json::Value::object();
    for (const auto& [id, count] : cards) cardsValue[id] = count;
    Engine::Json::Value& currencies = value["CurrencyRewards"];
    // Set to an array even without currencies, so the member is then written as [].
    currencies = Engine::Json::Value::array();
    for (const Data::CurrencyVo& currency : currencyRewards) {
        Engine::Json::Value item;
        Engine::Json::Write(item, currency, ctx);
        currencies.push_back(std::move(item));
    }
}

std::string RewardChestDto::ToJson() const
{
    Engine::Json::Value value;
    Engine::Json::WriteContext ctx;
    WriteJson(value, ctx);
    return value.dump();
}

} // namespace Brimrock::Services::Analytics
