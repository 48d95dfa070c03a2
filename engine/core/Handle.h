// Generation-checked weak handles to scene objects (game objects and components).
//
// The scene owns every scene object; code that keeps a reference across frames
// keeps a Handle. A handle answers "missing" once its object is destroyed, and a
// slot reused by a later object never revives an old handle.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

namespace Engine {

class SceneObject;

namespace detail {

class HandleTable {
public:
    struct Slot {
        SceneObject* object = nullptr;
        std::uint32_t generation = 0; // bumped each time the slot is taken
    };

    // Gives `object` a slot; returns its index and writes its generation.
    static std::uint32_t Acquire(SceneObject* object, std::uint32_t& generation);
    static void Release(std::uint32_t index, std::uint32_t generation);
    // Inline: every handle test of every frame comes here, so it is two loads and a compare.
    static SceneObject* Resolve(std::uint32_t index, std::uint32_t generation)
    {
        if (index == 0 || index >= slotCount_) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    static std::size_t LiveCount();
    // How many objects have been released so far: while it stays the same, no handle that
    // resolved has stopped resolving, so a watcher of handles can skip its walk.
    static std::uint64_t ReleaseCount() { return releases_; }

private:
    // The table's storage as last grown (the table lives in SceneObject.cpp).
    inline static const Slot* slots_ = nullptr;
    inline static std::uint32_t slotCount_ = 0;
    inline static std::uint64_t releases_ = 0;
};

SceneObject* HandleIdentity(const SceneObject* object, std::uint32_t& index, std::uint32_t& generation);

} // namespace detail

template <class T>
class Handle {
public:
    using element_type = T;

    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) { Assign(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : object_(other.object_), index_(other.index_), generation_(other.generation_) {}

    // The object, or nullptr when it is missing (never set, or destroyed).
    T* Get() const
    {
        SceneObject* live = detail::HandleTable::Resolve(index_, generation_);
        if (!live) return nullptr;
        if constexpr (std::is_base_of_v<SceneObject, T>)
            return static_cast<T*>(live);
        else
            return dynamic_cast<T*>(live);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return detail::HandleTable::Resolve(index_, generation_) != nullptr; }
    bool IsAlive() const { return static_cast<bool>(*this); }
    // True for a handle that was never set (as opposed to one whose object died).
    bool IsEmpty() const { return generation_ == 0; }
    void Reset() { *this = Handle(); }

    template <class U>
    bool operator==(const Handle<U>& other) const { return index_ == other.index_ && generation_ == other.generation_; }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }

    std::uint32_t Index() const { return index_; }
    std::uint32_t Generation() const { return generation_; }
    // The scene object the handle was made from (even when destroyed; do not dereference then).
    SceneObject* RawObject() const { return object_; }

private:
    template <class U> friend class Handle;

    void Assign(T* object)
    {
        if (!object) return;
        const SceneObject* so;
        if constexpr (std::is_base_of_v<SceneObject, T>)
            so = object;
        else
            so = dynamic_cast<const SceneObject*>(object);
        if (!so) return;
        object_ = detail::HandleIdentity(so, index_, generation_);
    }

    SceneObject* object_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace Engine

template <class T>
struct std::hash<Engine::Handle<T>> {
    std::size_t operator()(const Engine::Handle<T>& h) const noexcept
    {
        return (static_cast<std::size_t>(h.Index()) << 32) ^ h.Generation();
    }
};
