// Small look-ups beside the saved game's store. Items are pointers (raw, shared or handles)
// to engine objects, found by their Name(); none counts as no match. Case is ignored for
// ASCII letters only, as the game's names are ASCII.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Flow::CollectionExtensions {

// Base64 of the UTF-8 bytes, and the text of decoded Base64 (errors of Corvel::Base64Decode).
std::string Base64Encode(std::string_view plainText);
std::string Base64Decode(std::string_view base64EncodedData);

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

inline std::string ToLowerInvariant(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Contains(array of strings, element) and ContainsIgnoreCase(list of strings, element).
template <class Strings>
bool ContainsIgnoreCase(const Strings& strings, std::string_view element)
{
    return std::any_of(std::begin(strings), std::end(strings),
                       [&](const auto& s) { return EqualsIgnoreCase(s, element); });
}

// The first item whose name equals `name` exactly (GetByName), or ignoring case (GetWithName).
template <class Items>
auto GetByName(const Items& items, std::string_view name) -> std::decay_t<decltype(*std::begin(items))>
{
    for (const auto& item : items)
        if (item && item->Name() == name) return item;
    return {};
}
template <class Items>
bool ContainsName(const Items& items, std::string_view name)
{
    return static_cast<bool>(GetByName(items, name));
}
template <class Items>
auto GetWithName(const Items& items, std::string_view name) -> std::decay_t<decltype(*std::begin(items))>
{
    for (const auto& item : items)
        if (item && EqualsIgnoreCase(item->Name(), name)) return item;
    return {};
}
// The first item whose name contains `name` (case-sensitive).
template <class Items>
auto GetWithNameContaining(const Items& items, std::string_view name) -> std::decay_t<decltype(*std::begin(items))>
{
    for (const auto& item : items)
        if (item && item->Name().find(name) != std::string::npos) return item;
    return {};
}

// The item under the lower-cased `name` of a map whose keys are lower case, else none.
template <class Map>
typename Map::mapped_type GetWithCaseInsensitiveNameOrNull(const Map& map, std::string_view name)
{
    auto it = map.find(ToLowerInvariant(name));
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// The first component whose object is not active by its own switch, else none.
template <class Components>
auto GetFirstInactiveOrNull(const Components& components) -> std::decay_t<decltype(*std::begin(components))>
{
    for (const auto& c : components)
        if (c && c->GetGameObject() && !c->GetGameObject()->ActiveSelf()) return c;
    return {};
}

// Adds `element` unless the list holds it; true when added.
template <class T>
bool AddIfNotPresent(std::vector<T>& list, const T& element)
{
    if (std::find(list.begin(), list.end(), element) != list.end()) return false;
    list.push_back(element);
    return true;
}

// `array` followed by `addition`, as a new list.
template <class T>
std::vector<T> AddAndReturn(const std::vector<T>& array, const T& addition)
{
    std::vector<T> result;
    result.reserve(array.size() + 1);
    result.insert(result.end(), array.begin(), array.end());
    result.push_back(addition);
    return result;
}

} // namespace Brimrock::Flow::CollectionExtensions
