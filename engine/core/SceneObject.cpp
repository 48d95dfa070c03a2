/*
 * Gives each scene object an instance id and a slot in one shared table, which lets a handle tell
 * a living object from one that is gone. Constructors acquire a slot together with a generation,
 * and ReleaseIdentity gives it back. Reusing a slot raises its generation, so index and generation
 * pairs kept from the earlier object stop matching.
 */
#include "engine/core/SceneObject.h"

#include <vector>

namespace Engine {

namespace {

using Slot = detail::HandleTable::Slot;

struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used, so a zero handle is empty
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

Table& GetTable()
{
    static Table* table = new Table(); // outlives static destructors that release handles
    return *table;
}

int NextInstanceId()
{
    static int next = 0;
    return ++next;
}

} // namespace

namespace detail {

std::uint32_t HandleTable::Acquire(SceneObject* object, std::uint32_t& generation)
{
    Table& t = GetTable();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        // Every slot may be free at once: the free list takes its room as the slots grow,
        // so that an object's end never allocates.
        if (t.freeList.capacity() < t.slots.capacity()) t.freeList.reserve(t.slots.capacity());
        // The static copies of the data pointer and size must follow each growth, since push_back
        // may move the buffer.
        slots_ = t.slots.data();
        slotCount_ = static_cast<std::uint32_t>(t.slots.size());
    }
    Slot& slot = t.slots[index];
    slot.object = object;
    // A slot last used with generation 4 comes back with 5, so older handles to it no longer
    // match.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1; // generation 0 means "never set"
    generation = slot.generation;
    ++t.live;
    return index;
}

void HandleTable::Release(std::uint32_t index, std::uint32_t generation)
{
    Table& t = GetTable();
    if (index == 0 || index >= t.slots.size()) return;
    Slot& slot = t.slots[index];
    // A stale or repeated release is ignored. Without this check an index could enter the free
    // list twice and two objects would share a slot.
    if (slot.generation != generation || !slot.object) return;
    slot.object = nullptr;
    t.freeList.push_back(index);
    --t.live;
    ++releases_;
}

std::size_t HandleTable::LiveCount() { return GetTable().live; }

SceneObject* HandleIdentity(const SceneObject* object, std::uint32_t& index, std::uint32_t& generation)
{
    index = object->HandleIndex();
    generation = object->HandleGeneration();
    return const_cast<SceneObject*>(object);
}

} // namespace detail

SceneObject::SceneObject() : instanceId_(NextInstanceId())
{
    handleIndex_ = detail::HandleTable::Acquire(this, handleGeneration_);
}

// A copy takes its own id and slot; with a shared slot, the end of one object would invalidate
// handles to the other.
SceneObject::SceneObject(const SceneObject& other) : Object(other), instanceId_(NextInstanceId()), hideFlags_(other.hideFlags_)
{
    handleIndex_ = detail::HandleTable::Acquire(this, handleGeneration_);
}

SceneObject::~SceneObject() { ReleaseIdentity(); }

// Can be called ahead of the destructor: generation 0 marks the identity as released, so the
// second call does nothing.
void SceneObject::ReleaseIdentity()
{
    if (handleGeneration_ == 0) return;
    detail::HandleTable::Release(handleIndex_, handleGeneration_);
    handleGeneration_ = 0;
}

std::string SceneObject::ToString() const { return Name() + " (" + Object::ToString() + ")"; }

} // namespace Engine
