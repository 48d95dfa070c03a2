// Type look-ups of components without comparing type names.
//
// Every component class gets a dense number when its description is made (see
// ComponentType.h), and every attached component carries the number of its complete
// class. Whether that class is a T, and where the T part of such an object lies, is the
// same for every object of the class; ComponentCast<T> asks dynamic_cast once per class
// and T and answers from a table afterwards. The frame loop's look-ups (GetComponent and
// its relatives, FindObjectsOfType) go through it.
#pragma once

#include "engine/core/Component.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

class GameObject;

namespace detail {

constexpr std::uint32_t kNoComponentType = 0xffffffffu;
// Classes numbered beyond the tables' reach are answered by dynamic_cast every time.
constexpr std::uint32_t kMaxCachedComponentTypes = 64 * 64;

// The next class number (thread-safe).
std::uint32_t NextComponentTypeIndex();

// One answer per complete class: 0 while unknown, kNotA when the class is no T, else
// 2 * offset + 1 where offset is the byte distance from the Component part to the T part.
// Written once per class and T; readers and writers may race harmlessly since every
// writer stores the same answer.
class CastCache {
public:
    static constexpr std::int32_t kUnknown = 0;
    static constexpr std::int32_t kNotA = 2;

    constexpr CastCache() = default;

    std::int32_t Find(std::uint32_t type) const
    {
        const std::atomic<std::int32_t>* chunk = chunks_[type / kChunk].load(std::memory_order_acquire);
        return chunk ? chunk[type % kChunk].load(std::memory_order_relaxed) : kUnknown;
    }
    void Store(std::uint32_t type, std::int32_t answer);

private:
    static constexpr std::uint32_t kChunk = 64;
    std::atomic<std::atomic<std::int32_t>*> chunks_[kMaxCachedComponentTypes / kChunk]{};
};

template <class T>
constinit inline CastCache castCacheOf{};

template <class T>
T* LearnCast(Component* c, std::uint32_t type)
{
    T* t = dynamic_cast<T*>(c);
    if (type >= kMaxCachedComponentTypes) return t;
    std::int32_t answer = CastCache::kNotA;
    if (t) {
        const std::ptrdiff_t offset = reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) -
                                      reinterpret_cast<char*>(c);
        if (offset < -(1 << 29) || offset > (1 << 29)) return t;
        answer = static_cast<std::int32_t>(offset * 2 + 1);
    }
    castCacheOf<std::remove_cv_t<T>>.Store(type, answer);
    return t;
}

} // namespace detail

// The component as a T, or nullptr when it is none: what dynamic_cast<T*> answers.
template <class T>
T* ComponentCast(Component* c)
{
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const std::uint32_t type = c->ComponentTypeIndex();
        const std::int32_t answer =
            type < detail::kMaxCachedComponentTypes ? detail::castCacheOf<std::remove_cv_t<T>>.Find(type)
                                                    : detail::CastCache::kUnknown;
        if (answer == detail::CastCache::kUnknown) return detail::LearnCast<T>(c, type);
        if (answer == detail::CastCache::kNotA) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + (answer - 1) / 2);
    }
}

template <class T>
const T* ComponentCast(const Component* c)
{
    return ComponentCast<const T>(const_cast<Component*>(c));
}

// A scene object (game object or component) as a T, or nullptr: what dynamic_cast<T*>
// answers, without comparing type names.
template <class T>
T* SceneObjectCast(SceneObject* object)
{
    if constexpr (std::is_base_of_v<T, SceneObject>) {
        return object;
    } else {
        if (!object) return nullptr;
        if constexpr (std::is_same_v<std::remove_cv_t<T>, GameObject>) {
            return object->IsGameObject() ? static_cast<T*>(object) : nullptr;
        } else {
            // A game object is nothing but a game object (the class is final).
            if (object->IsGameObject()) return nullptr;
            return ComponentCast<T>(static_cast<Component*>(object));
        }
    }
}

} // namespace Engine
