// Collection helpers of the framework: random picks and shuffles, exclusive adds,
// list-as-queue, early-stop enumeration, array growth by copy, a dictionary the
// editor can store, one-shot keyed callbacks and a draw without recent repeats.
//
// Every random operation uses the engine's shared generator (an integer in
// [lower, upper)) unless a draw function is passed.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Guid.h"
#include "engine/math/Random.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/OrderedMap.h"

#include <algorithm>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Corvel {

using DrawFunction = std::function<int(int lower, int upper)>;

inline int EngineDraw(int lower, int upper) { return Engine::Random::Range(lower, upper); }

class ArrayExtension {
public:
    template <class T>
    static T RandomObject(const std::vector<T>& list, const DrawFunction& draw = EngineDraw)
    {
        // An empty list gives a default value and makes no draw.
        if (list.empty()) return T{};
        // The upper bound is exclusive, so a draw from 0 to size is a valid index. A draw function
        // passed in must keep to that range, as the index is not checked.
        return list[static_cast<std::size_t>(draw(0, static_cast<int>(list.size())))];
    }

    // Distinct positions picked at random: the count is clamped to [1, size].
    template <class T>
    static std::vector<T> RandomObjects(const std::vector<T>& sequence, int elementsCount)
    {
        if (sequence.empty()) return {};
        // At least one element is picked even when zero or fewer are asked for: from 5 elements, 0
        // gives 1 and 9 gives 5.
        int count = std::clamp(elementsCount, 1, static_cast<int>(sequence.size()));
        // Each position gets a new Guid as its sort key. Sorting by the keys mixes the positions,
        // and the first `count` of them are taken, so no position comes up twice, though equal
        // values at different positions can.
        std::vector<std::pair<Engine::Guid, std::size_t>> keyed;
        keyed.reserve(sequence.size());
        for (std::size_t i = 0; i < sequence.size(); ++i) keyed.emplace_back(Engine::Guid::NewGuid(), i);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T> out;
        for (int i = 0; i < count; ++i) out.push_back(sequence[keyed[static_cast<std::size_t>(i)].second]);
        return out;
    }

    template <class T>
    static T FirstObject(const std::vector<T>& list)
    {
        return list.empty() ? T{} : list.front();
    }
    template <class T>
    static T LastObject(const std::vector<T>& list)
    {
        return list.empty() ? T{} : list.back();
    }

    template <class T>
    static void Shuffle(std::vector<T>& list, const DrawFunction& draw = EngineDraw)
    {
        // Works from the back: a draw among the first n elements picks the one that goes to place
        // n - 1, which is then final. With 3 elements, draw(0, 3) settles index 2 and draw(0, 2)
        // settles index 1. An element may be drawn for its own place, which an even shuffle needs.
        for (int n = static_cast<int>(list.size()); n >= 2; --n)
            std::swap(list[static_cast<std::size_t>(draw(0, n))], list[static_cast<std::size_t>(n - 1)]);
    }

    // The elements of list1 missing from list2 (in order, repeats kept), then those of
    // list2 missing from list1.
    template <class T>
    static std::vector<T> Diff(const std::vector<T>& list1, const std::vector<T>& list2)
    {
        // Each element is searched for in the other list, so the cost grows with the product of
        // the sizes. {1, 2, 2, 3} and {3, 4} give {1, 2, 2, 4}.
        std::vector<T> out;
        for (const T& e : list1)
            if (std::find(list2.begin(), list2.end(), e) == list2.end()) out.push_back(e);
        for (const T& e : list2)
            if (std::find(list1.begin(), list1.end(), e) == list1.end()) out.push_back(e);
        return out;
    }

    // Engine objects, position by position; a missing or destroyed element of list1 counts as equal.
    template <class T>
    static bool ArrayEqual(const std::vector<T*>* list1, const std::vector<T*>* list2)
    {
        // Two null lists are not equal either.
        if (!list1 || !list2 || list1->size() != list2->size()) return false;
        for (std::size_t i = 0; i < list1->size(); ++i) {
            T* a = (*list1)[i];
            // The test is one-sided: null in list1 matches whatever list2 holds at that place,
            // while a live object in list1 against null in list2 makes the lists differ.
            if (!Engine::IsAlive(a)) continue;
            if (a != (*list2)[i]) return false;
        }
        return true;
    }
    template <class T>
    static bool ArrayContains(const std::vector<T*>* array, const T* value)
    {
        // A destroyed object is not found even when the array still holds its pointer.
        if (!array || !Engine::IsAlive(value)) return false;
        return std::find(array->begin(), array->end(), value) != array->end();
    }

    template <class T>
    static bool AddExclusive(std::vector<T>& list, const T& element)
    {
        // False means that an equal element was there already and the list is unchanged. The
        // search is linear.
        if (std::find(list.begin(), list.end(), element) != list.end()) return false;
        list.push_back(element);
        return true;
    }
    template <class T>
    static void AddRangeExclusive(std::vector<T>& list, const std::vector<T>& elements)
    {
        // Each search sees the elements added before it, so a value repeated within `elements` is
        // added once.
        for (const T& e : elements) AddExclusive(list, e);
    }
    template <class T>
    static bool InsertExclusive(std::vector<T>& list, int index, const T& element)
    {
        if (std::find(list.begin(), list.end(), element) != list.end()) return false;
        // An index out of range moves to the nearer end: in a list of 3, -2 inserts at the front
        // and 9 appends.
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, element);
        return true;
    }

    // Stops after the first element for which breakFunc returns true.
    template <class Seq, class F>
    static void ForEach(const Seq& sequence, const F& breakFunc)
    {
        // Callables that convert to bool, such as std::function or a function pointer, are tested
        // first, so an empty one means no enumeration instead of a failed call. Callables without
        // that conversion skip the test at compile time.
        if constexpr (requires { static_cast<bool>(breakFunc); })
            if (!static_cast<bool>(breakFunc)) return;
        for (const auto& e : sequence)
            if (breakFunc(e)) break;
    }

    // The same array when its length fits, else a new empty (default-filled) one.
    template <class T>
    static std::vector<T> EnsureLength(const std::vector<T>* array, int desiredLength, bool ensureAtLeast)
    {
        // The result is a copy in either case, and old elements are not carried into a new array.
        // For a desired length of 5, an array of 3 gives five default values; an array of 7 is
        // returned whole with `ensureAtLeast` and otherwise replaced by five default values.
        if (array && (static_cast<int>(array->size()) == desiredLength ||
                      (ensureAtLeast && static_cast<int>(array->size()) >= desiredLength)))
            return *array;
        return std::vector<T>(static_cast<std::size_t>(std::max(desiredLength, 0)));
    }

    // `with` may be a function of the index, a function without arguments or a plain value, tried
    // in that order at compile time. Old elements are dropped first, so a count of zero or less
    // leaves the collection empty.
    template <class T, class F>
    static std::vector<T>& InitWith(std::vector<T>& collection, F with, int count)
    {
        collection.clear();
        for (int i = 0; i < count; ++i) {
            if constexpr (std::is_invocable_v<F, int>)
                collection.push_back(with(i));
            else if constexpr (std::is_invocable_v<F>)
                collection.push_back(with());
            else
                collection.push_back(with);
        }
        return collection;
    }

    // Chooses among the kinds of `with` as InitWith does, but keeps the length and overwrites each
    // element in place.
    template <class T, class F>
    static std::vector<T>& FillWith(std::vector<T>& array, F with)
    {
        for (std::size_t i = 0; i < array.size(); ++i) {
            if constexpr (std::is_invocable_v<F, int>)
                array[i] = with(static_cast<int>(i));
            else if constexpr (std::is_invocable_v<F>)
                array[i] = with();
            else
                array[i] = with;
        }
        return array;
    }
    // A grid [first][second]: the outer loop runs over the second index.
    template <class T, class F>
    static std::vector<std::vector<T>>& FillWith2D(std::vector<std::vector<T>>& array, F with)
    {
        // The second size is taken from the first inner vector, so the others must be at least as
        // long. For a 2 by 2 grid the calls run (0,0), (1,0), (0,1), (1,1), which matters when
        // `with` keeps state or draws random numbers.
        std::size_t second = array.empty() ? 0 : array.front().size();
        for (std::size_t j = 0; j < second; ++j)
            for (std::size_t i = 0; i < array.size(); ++i) {
                if constexpr (std::is_invocable_v<F, int, int>)
                    array[i][j] = with(static_cast<int>(i), static_cast<int>(j));
                else if constexpr (std::is_invocable_v<F>)
                    array[i][j] = with();
                else
                    array[i][j] = with;
            }
        return array;
    }

    template <class T>
    static std::vector<T> RemoveAt(const std::vector<T>& array, int index)
    {
        // An index out of range gives an unchanged copy; the input array itself is not modified in
        // either case.
        if (index < 0 || index >= static_cast<int>(array.size())) return array;
        std::vector<T> out = array;
        out.erase(out.begin() + index);
        return out;
    }
};

class ArrayHelper {
public:
    template <class T>
    static T& AddArrayElement(std::vector<T>& array, T element)
    {
        // The returned reference holds only until the vector next reallocates, so it should not be
        // kept across further additions.
        array.push_back(std::move(element));
        return array.back();
    }
    template <class T>
    static T& AddArrayElement(std::vector<T>& array)
    {
        array.emplace_back();
        return array.back();
    }
    template <class T>
    static void DeleteArrayElement(std::vector<T>& array, int index)
    {
        // Unlike ArrayExtension::RemoveAt, this edits the array in place and reports a bad index
        // in the log.
        if (index < 0 || index >= static_cast<int>(array.size())) {
            CustomDebug::LogWarning("invalid index in DeleteArrayElement: " + std::to_string(index));
            return;
        }
        array.erase(array.begin() + index);
    }
};

class ListExtensions {
public:
    template <class T>
    static void Enqueue(std::vector<T>& list, T item)
    {
        list.push_back(std::move(item));
    }
    template <class T>
    static T Dequeue(std::vector<T>& list)
    {
        if (list.empty()) throw Engine::ArgumentOutOfRangeException("index", "Index was out of range.");
        // The item is moved out before its slot is erased. Erasing the front shifts all later
        // elements, so each Dequeue costs time in proportion to the length.
        T item = std::move(list.front());
        list.erase(list.begin());
        return item;
    }
    template <class T>
    static const T& Peek(const std::vector<T>& list)
    {
        // Peek and Dequeue throw on an empty list, while First and Last answer a default value for
        // an empty or null one. The reference returned here is good only until the list changes.
        if (list.empty()) throw Engine::ArgumentOutOfRangeException("index", "Index was out of range.");
        return list.front();
    }
    template <class T>
    static T First(const std::vector<T>* list)
    {
        return (!list || list->empty()) ? T{} : list->front();
    }
    template <class T>
    static T Last(const std::vector<T>* list)
    {
        return (!list || list->empty()) ? T{} : list->back();
    }
    template <class T>
    static bool IsNullOrEmpty(const std::vector<T>* list)
    {
        return !list || list->empty();
    }
};

template <class T>
using HashSet_Flash = std::unordered_set<T>;

class HashSetExtensions {
public:
    template <class T>
    static bool AddIfNotContains(std::unordered_set<T>& set, const T& item)
    {
        // One insert does both the test and the addition: `second` is true only when the item was
        // new.
        return set.insert(item).second;
    }
    template <class T, class Range>
    static void AddRange(std::unordered_set<T>& set, const Range& range)
    {
        for (const auto& e : range) set.insert(e);
    }
    template <class T, class Range>
    static void AddRangeIfNotContains(std::unordered_set<T>& set, const Range& range)
    {
        // Ends with the same set as AddRange, since inserting an item that is present changes
        // nothing.
        for (const auto& e : range) AddIfNotContains(set, e);
    }
    template <class T>
    static bool IsNullOrEmpty(const std::unordered_set<T>* set)
    {
        return !set || set->empty();
    }
    template <class T>
    static T ItemAtIndexLinear(const std::unordered_set<T>* set, int index)
    {
        if (!set || set->empty() || index >= static_cast<int>(set->size()) || index < 0) return T{};
        int i = 0;
        // Counts along the set's own iteration order, which is unspecified and can change when an
        // insertion rehashes the set. An index therefore names the same item only while the set
        // stays unchanged, and the walk takes time in proportion to it.
        for (const T& e : *set)
            if (i++ == index) return e;
        return T{};
    }
};

class LinkedListExtensions {
public:
    template <class T, class Range>
    static void AddRangeAsLast(std::list<T>& list, const Range& range)
    {
        for (const auto& e : range) list.push_back(e);
    }
    template <class T>
    static bool IsNullOrEmpty(const std::list<T>* list)
    {
        return !list || list->empty();
    }
};

// A dictionary stored as two parallel lists; the live map is rebuilt after loading and
// walks its keys in the order the lists give them (a repeated key keeps its first place).
template <class TKey, class TValue>
class SerializableDictionary {
public:
    // These lists are the stored form. Look-ups work on `dictionary_`, which OnAfterDeserialize
    // builds from them, so code that fills the lists by hand must call it before reading the map.
    std::vector<TKey> keysList;
    std::vector<TValue> valuesList;

    template <class V>
    void VisitFields(V& visitor)
    {
        visitor("keysList", keysList);
        visitor("valuesList", valuesList);
    }

    std::vector<TKey> Keys() const
    {
        std::vector<TKey> out;
        out.reserve(dictionary_.Size());
        for (const auto& [k, v] : dictionary_) out.push_back(k);
        return out;
    }
    std::vector<TValue> Values() const
    {
        std::vector<TValue> out;
        out.reserve(dictionary_.Size());
        for (const auto& [k, v] : dictionary_) out.push_back(v);
        return out;
    }
    int Count() const { return static_cast<int>(dictionary_.Size()); }
    TValue& operator[](const TKey& key) { return dictionary_.GetOrAdd(key); }
    const TValue& At(const TKey& key) const
    {
        const TValue* found = dictionary_.Find(key);
        // The readers differ on a missing key: this one throws, Find answers null, Get answers the
        // default, and TryGetValue answers false and leaves its output untouched.
        if (!found) throw Engine::KeyNotFoundException("The given key was not present in the dictionary.");
        return *found;
    }
    // The stored value, or nullptr.
    const TValue* Find(const TKey& key) const { return dictionary_.Find(key); }
    // The stored value or `defaultValue`.
    TValue Get(const TKey& key, const TValue& defaultValue) const
    {
        const TValue* found = dictionary_.Find(key);
        return found ? *found : defaultValue;
    }
    bool TryGetValue(const TKey& key, TValue& value) const
    {
        const TValue* found = dictionary_.Find(key);
        if (!found) return false;
        value = *found;
        return true;
    }
    void Add(const TKey& key, TValue value)
    {
        // A repeated key is an error here, whereas OnAfterDeserialize lets the later value win.
        if (!dictionary_.TryAdd(key, std::move(value)))
            throw Engine::ArgumentException("An item with the same key has already been added.");
    }
    void Clear() { dictionary_.Clear(); }
    bool Remove(const TKey& key) { return dictionary_.Erase(key); }
    bool ContainsKey(const TKey& key) const { return dictionary_.Contains(key); }
    bool ContainsValue(const TValue& value) const
    {
        // Values are not indexed, so this walks the entries until one compares equal.
        for (const auto& [k, v] : dictionary_)
            if (v == value) return true;
        return false;
    }
    auto begin() const { return dictionary_.begin(); }
    auto end() const { return dictionary_.end(); }

    void OnBeforeSerialize() {}
    // Pairs by position; a repeated key keeps its last value; surplus entries are dropped.
    void OnAfterDeserialize()
    {
        dictionary_.Clear();
        // Keys {a, b, a} with values {1, 2, 3} give a = 3 and b = 2, with a still first. With four
        // keys and three values the fourth key is left out.
        const std::size_t n = std::min(keysList.size(), valuesList.size());
        for (std::size_t i = 0; i < n; ++i) dictionary_.InsertOrAssign(keysList[i], valuesList[i]);
    }

    // The content reader fills the lists, then the map is rebuilt.
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
    {
        // A list missing from the JSON keeps what it held, and the map is rebuilt from both lists
        // even then.
        if (auto it = value.find("keysList"); it != value.end()) Engine::Json::Read(*it, keysList, ctx);
        if (auto it = value.find("valuesList"); it != value.end()) Engine::Json::Read(*it, valuesList, ctx);
        OnAfterDeserialize();
    }
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const
    {
        value = Engine::Json::Value::object();
        Engine::Json::Write(value["keysList"], keysList, ctx);
        Engine::Json::Write(value["valuesList"], valuesList, ctx);
    }

private:
    OrderedMap<TKey, TValue> dictionary_;
};

// One-shot callbacks by key.
template <class T>
class CallbackCache {
public:
    using Callback = std::shared_ptr<std::function<void(const T&)>>;

    void AddCallback(const std::string& key, Callback callback)
    {
        auto& list = callbacks_[key];
        // Shared pointers compare by address, so adding the same pointer twice under a key stores
        // it once, while two separate pointers to identical functions are both stored and both
        // called.
        if (std::find(list.begin(), list.end(), callback) == list.end()) list.push_back(std::move(callback));
    }
    // Calls every callback of the key in the order added, then forgets the key.
    bool Call(const std::string& key, const T& arg)
    {
        auto it = callbacks_.find(key);
        if (it == callbacks_.end()) return false;
        // The loop runs over a copy because a callback may call AddCallback or RemoveAll on this
        // cache, which could invalidate the stored vector. The copy also keeps each function alive
        // until the loop ends.
        auto list = it->second;
        for (const auto& cb : list)
            if (cb && *cb) (*cb)(arg);
        // Erases by key and not through `it`, which a callback may have invalidated by changing
        // the map. Since this comes after the calls, a callback added under the same key meanwhile
        // is dropped uncalled.
        callbacks_.erase(key);
        return true;
    }
    bool DoesCallersExist(const std::string& key) const { return callbacks_.count(key) > 0; }
    void RemoveAll(const std::string& key) { callbacks_.erase(key); }

private:
    std::unordered_map<std::string, std::vector<Callback>> callbacks_;
};

// Random indexes that avoid the last `stackSize` values drawn.
class StackRandomizer {
public:
    StackRandomizer(int count, int stackSize) : StackRandomizer(0, count, stackSize) {}
    StackRandomizer(int startValue, int count, int stackSize)
    {
        for (int i = 0; i < count; ++i) objects_.push_back(startValue + i);
        // Capped at count - 1 so that at least one value stays free to draw: 5 values with a stack
        // size of 5 remember only 4.
        stackSize_ = stackSize < count ? stackSize : count - 1;
    }

    int GetRandomIndex(const DrawFunction& draw = EngineDraw)
    {
        // Gathers the values not drawn recently. The buffer is a member so that its memory is
        // reused from call to call.
        copyArray_.clear();
        for (int v : objects_)
            if (std::find(stack_.begin(), stack_.end(), v) == stack_.end()) copyArray_.push_back(v);
        // Because of the cap, nothing is left only when there are no values at all, that is for a
        // count of zero or less; the answer is then 0.
        if (copyArray_.empty()) return objects_.empty() ? 0 : objects_.front();
        int value = copyArray_[static_cast<std::size_t>(draw(0, static_cast<int>(copyArray_.size())))];
        stack_.push_back(value);
        // Drops the oldest draw once the stack is over its size. With values 0 to 3 and a size of
        // 2, after 3 and 0 the choice is 1 or 2; drawing 1 makes the stack {3, 0, 1}, trimmed to
        // {0, 1}, so 3 can come up again.
        if (static_cast<int>(stack_.size()) > stackSize_) stack_.erase(stack_.begin());
        return value;
    }
    int StackSize() const { return stackSize_; }

private:
    int stackSize_ = 0;
    std::vector<int> objects_;
    std::vector<int> stack_;
    std::vector<int> copyArray_;
};

} // namespace Corvel
