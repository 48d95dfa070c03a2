/*
 * Looks up shard counts by card kind and turns them into a JSON object and back. Get goes through
 * Find, which leaves the map alone, while operator[] adds a missing kind at 0. ReadJson relies on
 * that to append kinds in the order the JSON lists them.
 */
#include "game/flow/CardsVo.h"

#include <cstdint>

namespace Brimrock::Flow {

const ShardsCountMap::Entry* ShardsCountMap::Find(const std::string& cardId) const
{
    auto it = entries_.find(cardId);
    return it == entries_.end() ? nullptr : &*it;
}

std::size_t ShardsCountMap::PlaceOf(const std::string& cardId) const
{
    return static_cast<std::size_t>(entries_.find(cardId) - entries_.begin());
}

int ShardsCountMap::Get(const std::string& cardId) const
{
    const Entry* entry = Find(cardId);
    return entry ? entry->second : 0;
}

int& ShardsCountMap::operator[](const std::string& cardId) { return entries_[cardId]; }

void ShardsCountMap::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("expected an object of shard counts, found " + std::string(value.type_name()));
        return;
    }
    // Cleared only after the type check, so a value that is not an object leaves the earlier
    // counts in place.
    entries_.clear();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool whole = it.value().is_number_integer();
        const long long count = whole ? it.value().get<long long>() : 0;
        if (!whole || count < INT32_MIN || count > INT32_MAX) {
            ctx.Error("the shard count of '" + it.key() + "' is not a whole number of 32 bits: " + it.value().dump());
            // Skips ahead of operator[], so a refused member does not leave its kind behind with a
            // count of 0.
            continue;
        }
        (*this)[it.key()] = static_cast<int>(count);
    }
}

void ShardsCountMap::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& /*ctx*/) const
{
    value = Engine::Json::Value::object();
    for (const Entry& entry : entries_) value[entry.first] = entry.second;
}

} // namespace Brimrock::Flow
