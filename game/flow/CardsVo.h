// The saved card collection: the owned cards in the order they were gained, the deck (owned
// card numbers in deck order) and the shards counted per card kind.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "game/services/data/CardRecords.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brimrock::Flow {

// Shards per card kind, kept in the order the kinds were first counted (the saved record
// lists them so), found by kind in O(1) however many there are (the ordered map of JSON
// objects), so that counting n kinds, as a read of the record does, costs O(n). JSON
// form: an object with one whole number per kind.
class ShardsCountMap {
public:
    using Entries = Engine::Json::OrderedMembers<std::string, int>;
    using Entry = Entries::value_type;

    // The count of a kind; 0 when none was ever counted.
    int Get(const std::string& cardId) const;
    bool Contains(const std::string& cardId) const { return Find(cardId) != nullptr; }
    // The kind's place in the order; Size() when it was never counted.
    std::size_t PlaceOf(const std::string& cardId) const;
    // The count of a kind, made 0 at the end of the order when the kind is new.
    int& operator[](const std::string& cardId);

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

    friend bool operator==(const ShardsCountMap& a, const ShardsCountMap& b)
    {
        return static_cast<const Entries::Container&>(a.entries_) == static_cast<const Entries::Container&>(b.entries_);
    }

    // A member that is not a 32-bit whole number is an error of the read and is left out;
    // a kind written twice keeps its first place and its last value.
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    const Entry* Find(const std::string& cardId) const;

    Entries entries_;
};

struct CardsVo {
    std::vector<Data::CardVo> Cards;
    std::vector<std::uint32_t> Deck;
    ShardsCountMap ShardsCounts;
    BRIM_FIELDS(Cards, Deck, ShardsCounts)
};

} // namespace Brimrock::Flow
