// A map that iterates in insertion order, with hashed look-ups.
//
// Content tables are walked in the order their authors listed the entries (choice lists,
// default decks, the room grid, whose walk decides the builder's random draws), so a
// sorted or hashed walk would change what the game does. Assigning to a key that is
// already there keeps its place; erasing a key keeps the order of the others; a key added
// again after being erased goes to the end.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvel {

template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using key_type = K;
    using mapped_type = V;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries) InsertOrAssign(e.first, e.second);
    }

    V* Find(const K& key)
    {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const
    {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) > 0; }

    // The value of `key`, appended default-made when the key is new.
    V& GetOrAdd(const K& key)
    {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, V{});
        return entries_[it->second].second;
    }
    // Appends a new key; false (nothing changed) when the key is there.
    bool TryAdd(const K& key, V value)
    {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, std::move(value));
        return added;
    }
    // Sets the value; a new key goes to the end, a known one keeps its place.
    void InsertOrAssign(const K& key, V value) { GetOrAdd(key) = std::move(value); }

    bool Erase(const K& key)
    {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const std::size_t at = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        return true;
    }

    void Clear()
    {
        entries_.clear();
        index_.clear();
    }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // The same entries in the same order.
    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t> index_;
};

} // namespace Corvel
