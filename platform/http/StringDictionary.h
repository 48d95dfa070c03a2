// The string-to-string dictionary of HTTP headers and query parameters: keys compare
// exactly, and entries keep the order in which they were first added, which is the order
// in which they go out on the wire.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Http {

// A text that may be missing (the "null" of a header value, a tag or a key).
using NullableString = std::optional<std::string>;

class StringDictionary {
public:
    using Entry = std::pair<std::string, std::string>;

    // The value under the key, or null when absent.
    NullableString Get(std::string_view key) const
    {
        const Entry* entry = Find(key);
        return entry ? NullableString(entry->second) : std::nullopt;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // Adds the entry at the end, or replaces the value in place.
    void Set(std::string key, std::string value)
    {
        for (auto& entry : entries_)
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        entries_.emplace_back(std::move(key), std::move(value));
    }
    bool Remove(std::string_view key)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { entries_.clear(); }

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    const Entry* Find(std::string_view key) const
    {
        for (const auto& entry : entries_)
            if (entry.first == key) return &entry;
        return nullptr;
    }

    std::vector<Entry> entries_;
};

} // namespace Http
