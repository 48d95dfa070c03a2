// The members of a JSON object: kept in the order they were written (content and saved
// games are read and diffed by people, and a writer's order is part of the format), and
// found by name in constant time once an object is large enough to need it.
//
// Objects of fewer than IndexFrom members are searched front to back, which is what the
// small records of content are fastest with; larger ones keep an open-addressing table of
// member positions beside the members (4 bytes a slot, at most half full), so that parsing
// an object of n members, and n look-ups in it, cost O(n) instead of O(n^2). The table
// holds positions, never pointers, so the members may move as the vector grows.
//
// This is the object type of Engine::Json::Value (nlohmann::basic_json's ObjectType): the
// members are a std::vector of (name, value) pairs, as the package's own ordered object
// is, and every operation the package calls that adds, finds or removes a member is
// answered here. A name written twice keeps its first place (the later value is the one
// a parse leaves there).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::Json {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class OrderedMembers : public std::vector<std::pair<const Key, T>, Allocator> {
public:
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using key_type = Key;
    using mapped_type = T;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    // Transparent: names may be looked up as const char* or string_view without a copy.
    using key_compare = std::equal_to<>;

    // From this many members on, an object keeps its table.
    static constexpr size_type IndexFrom = 16;

    OrderedMembers() noexcept(noexcept(Container())) : Container{} {}
    explicit OrderedMembers(const Allocator& alloc) noexcept(noexcept(Container(alloc))) : Container{alloc} {}
    template <class It>
    OrderedMembers(It first, It last, const Allocator& alloc = Allocator()) : Container{alloc}
    {
        insert(first, last);
    }
    OrderedMembers(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Container{alloc}
    {
        insert(init.begin(), init.end());
    }
    OrderedMembers(const OrderedMembers&) = default;
    OrderedMembers(OrderedMembers&& other) noexcept
        : Container(std::move(static_cast<Container&>(other))), slots_(std::move(other.slots_))
    {
        other.Forget();
    }
    OrderedMembers& operator=(const OrderedMembers& other)
    {
        if (this != &other) {
            OrderedMembers copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    OrderedMembers& operator=(OrderedMembers&& other) noexcept
    {
        if (this != &other) {
            Container::operator=(std::move(static_cast<Container&>(other)));
            slots_ = std::move(other.slots_);
            other.Forget();
        }
        return *this;
    }
    ~OrderedMembers() = default;

    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    std::pair<iterator, bool> emplace(KeyType&& key, T&& t)
    {
        if (const size_type at = IndexOf(key); at != npos) return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        Container::emplace_back(std::forward<KeyType>(key), std::forward<T>(t));
        Added();
        return {std::prev(this->end()), true};
    }
    std::pair<iterator, bool> emplace(const key_type& key, T&& t) { return emplace<const key_type&>(key, std::move(t)); }

    T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    T& operator[](KeyType&& key)
    {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }
    const T& operator[](const key_type& key) const { return at(key); }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    const T& operator[](KeyType&& key) const
    {
        return at(key);
    }

    T& at(const key_type& key) { return Found(IndexOf(key)); }
    const T& at(const key_type& key) const { return Found(IndexOf(key)); }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    T& at(KeyType&& key)
    {
        return Found(IndexOf(key));
    }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    const T& at(KeyType&& key) const
    {
        return Found(IndexOf(key));
    }

    size_type count(const key_type& key) const { return IndexOf(key) != npos ? 1 : 0; }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    size_type count(KeyType&& key) const
    {
        return IndexOf(key) != npos ? 1 : 0;
    }

    iterator find(const key_type& key) { return At(IndexOf(key)); }
    const_iterator find(const key_type& key) const { return At(IndexOf(key)); }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    iterator find(KeyType&& key)
    {
        return At(IndexOf(key));
    }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view>, int> = 0>
    const_iterator find(KeyType&& key) const
    {
        return At(IndexOf(key));
    }

    size_type erase(const key_type& key)
    {
        const size_type at = IndexOf(key);
        if (at == npos) return 0;
        erase(this->begin() + static_cast<std::ptrdiff_t>(at));
        return 1;
    }
    template <class KeyType, std::enable_if_t<std::is_convertible_v<KeyType&&, std::string_view> &&
                                                  !std::is_convertible_v<KeyType&&, const_iterator>,
                                              int> = 0>
    size_type erase(KeyType&& key)
    {
        const size_type at = IndexOf(key);
        if (at == npos) return 0;
        erase(this->begin() + static_cast<std::ptrdiff_t>(at));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last)
    {
        if (first == last) return first;
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(this->begin(), first);
        // The names are const, so the members after the gap are rebuilt in place one
        // step forward rather than assigned.
        for (auto it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - static_cast<size_type>(removed));
        Reindex();
        return this->begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value)
    {
        if (const size_type at = IndexOf(value.first); at != npos)
            return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        Container::push_back(value);
        Added();
        return {std::prev(this->end()), true};
    }
    template <class InputIt,
              class = std::enable_if_t<std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                                             std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last)
    {
        for (auto it = first; it != last; ++it) insert(*it);
    }

    void clear() noexcept
    {
        Container::clear();
        slots_.clear();
    }

private:
    static constexpr size_type npos = static_cast<size_type>(-1);

    static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

    template <class K>
    size_type IndexOf(const K& key) const
    {
        const std::string_view name(key);
        if (slots_.empty()) {
            for (size_type i = 0; i < this->size(); ++i)
                if (Container::operator[](i).first == name) return i;
            return npos;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = Hash(name) & mask;; s = (s + 1) & mask) {
            const std::uint32_t slot = slots_[s];
            if (slot == 0) return npos;
            if (Container::operator[](slot - 1).first == name) return slot - 1;
        }
    }

    iterator At(size_type at) { return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at); }
    const_iterator At(size_type at) const
    {
        return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
    }
    T& Found(size_type at)
    {
        if (at == npos) throw std::out_of_range("key not found");
        return Container::operator[](at).second;
    }
    const T& Found(size_type at) const
    {
        if (at == npos) throw std::out_of_range("key not found");
        return Container::operator[](at).second;
    }

    // The member just appended goes into the table, which grows to stay at most half full.
    void Added() noexcept
    {
        const size_type n = this->size();
        if (n < IndexFrom) return;
        if (n * 2 > slots_.size()) Reindex();
        else Place(n - 1);
    }

    void Place(size_type at)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = Hash(Container::operator[](at).first) & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = static_cast<std::uint32_t>(at + 1);
    }

    // The table made afresh for the members as they stand (none below IndexFrom). Without
    // the memory for it the object goes back to searching front to back: slower, never wrong.
    void Reindex() noexcept
    {
        slots_.clear();
        if (this->size() < IndexFrom) return;
        std::size_t capacity = 64;
        while (capacity < this->size() * 4) capacity *= 2;
        try {
            slots_.assign(capacity, 0);
        } catch (...) {
            slots_.clear();
            return;
        }
        for (size_type i = 0; i < this->size(); ++i) Place(i);
    }

    void Forget() noexcept
    {
        Container::clear();
        slots_.clear();
    }

    // 0 is an empty slot; any other value is a member's position + 1.
    std::vector<std::uint32_t> slots_;
};

} // namespace Engine::Json
