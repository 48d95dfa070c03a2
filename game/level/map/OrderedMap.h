// A map that iterates in insertion order, with hashed look-ups.
//
// The room grid and the tables read by the builder walk their keys in the order they were
// first added: which block is built first decides the random draws, so a sorted or hashed
// walk would lay rooms out differently. Erasing a key keeps the order of the others; a
// key added again after being erased goes to the end.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Brimrock::Level {

template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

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

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t> index_;
};

} // namespace Brimrock::Level
