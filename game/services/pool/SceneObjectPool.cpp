#include "game/services/pool/SceneObjectPool.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/ActiveSelfWatch.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/math/Guid.h"
#include "engine/rx/AddTo.h"
#include "framework/common/CustomDebug.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/PoolItem.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

using Brimrock::Services::PoolItem;
BRIM_COMPONENT(PoolItem, "Brimrock.Services")

namespace Brimrock::Services {

using Engine::GameObject;
using Engine::Handle;

namespace {

struct PathList;

// What the pool knows of an object it made: its list and its place in making order. The
// handle tells the object from a later one made at the same address.
struct Slot {
    PathList* list = nullptr;
    std::uint64_t serial = 0;
    Handle<GameObject> object;
};

// A resting candidate: an object that went inactive while listed. It may have been taken
// again, destroyed or forgotten since; Get checks it when it comes up.
struct Resting {
    std::uint64_t serial = 0;
    Handle<GameObject> object;
    // The min-heap's order: the earliest made first, as a walk of the list would find it.
    friend bool operator<(const Resting& a, const Resting& b) { return a.serial > b.serial; }
};

struct PathList {
    // In making order (entries are appended and only ever dropped).
    std::vector<Handle<GameObject>> objects;
    std::vector<Resting> resting;
    std::uint64_t nextSerial = 0;
};

struct PoolState {
    std::unordered_map<std::string, PathList> pool;
    // Every object the pool lists, by address; entries of destroyed objects are dropped
    // when the table has doubled since it was last pruned, and with their lists.
    std::unordered_map<const GameObject*, Slot> slots;
    std::size_t pruneAt = 64;
    // Shared by DeactivateByTransform; cleared at its start.
    std::vector<Handle<GameObject>> scratch;
    std::vector<const Slot*> scratchSlots;
};

PoolState& State();

// The slot of an object the pool lists, or none.
const Slot* SlotOf(const GameObject* obj)
{
    const auto& slots = State().slots;
    auto it = slots.find(obj);
    return it != slots.end() && it->second.object.Get() == obj ? &it->second : nullptr;
}
const Slot* SlotOf(const GameObject* obj, const PathList& list)
{
    const Slot* slot = SlotOf(obj);
    return slot && slot->list == &list ? slot : nullptr;
}

// Every object the pool lists that goes inactive becomes a resting candidate.
void Watch(GameObject& object)
{
    if (object.ActiveSelf()) return;
    const Slot* slot = SlotOf(&object);
    if (!slot) return;
    PathList& list = *slot->list;
    list.resting.push_back(Resting{slot->serial, slot->object});
    std::push_heap(list.resting.begin(), list.resting.end());
}

// The pool lets go of every object of the list.
void Release(PathList& list)
{
    std::erase_if(State().slots, [&list](const auto& entry) { return entry.second.list == &list; });
    list.objects.clear();
    list.resting.clear();
}

PoolState& State()
{
    // Never destroyed: the watcher may still hear of objects late in the process's exit.
    static PoolState& state = *new PoolState();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::AddActiveSelfWatcher(&Watch);
        // Handles of a finished runtime are all missing; forget them with it.
        Engine::Runtime::ShuttingDown().Connect([] {
            state.slots.clear();
            state.pool.clear();
            state.scratch.clear();
        });
    }
    return state;
}

// Whether the pool holds the object under its path.
bool Lists(const std::string& path, const GameObject* obj)
{
    auto& st = State();
    auto it = st.pool.find(path);
    return it != st.pool.end() && SlotOf(obj, it->second);
}

// Candidates pile up when objects go inactive and are made active again without the pool
// (each time leaves one that is stale); past twice the list they are gathered afresh.
void Regather(PathList& list)
{
    if (list.resting.size() <= 2 * list.objects.size() + 16) return;
    list.resting.clear();
    for (const Handle<GameObject>& entry : list.objects) {
        GameObject* obj = entry.Get();
        if (!obj || obj->ActiveSelf()) continue;
        if (const Slot* slot = SlotOf(obj, list)) list.resting.push_back(Resting{slot->serial, entry});
    }
    std::make_heap(list.resting.begin(), list.resting.end());
}

void DeactivateAllOf(const IPoolData* data)
{
    if (!data) return;
    for (const std::string& id : data->GetTypes()) SceneObjectPool::DeactivateAll(data->GetPath(id));
}

} // namespace

void SceneObjectPool::InitWithParent(GameObject* root)
{
    auto& hub = Data::DataHub::Instance();
    InitPools(hub.Vfx().get());
    InitPools(hub.Bullets().get());

    auto& levelEvents = ServicesHub::Instance().EventsService()->LevelEvents();
    Engine::AddTo(levelEvents.RoomChanged()->Subscribe([](Level::LevelController*) { DeactivateActivePools(); }), root);
    // The level's asset services forget the pool at the end of a level too; forgetting
    // twice is harmless, and this way the pool never outlives a level on its own.
    Engine::AddTo(levelEvents.LevelFinished()->Subscribe([](const std::shared_ptr<Level::LevelCompleteData>&) {
        ClearAll();
    }),
                  root);
}

void SceneObjectPool::InitPools(const IPoolData* data)
{
    if (!data) return;
    const int count = data->PoolCount();
    Corvel::CustomDebug::LogFormat("InitPools count = {0}; pool name : {1}", count, data->PoolName());
    auto& st = State();
    for (const std::string& id : data->GetTypes()) {
        const std::string path = data->GetPath(id);
        if (st.pool.contains(path)) {
            // Listed twice, or filled before: one prefill per path.
            Corvel::CustomDebug::LogWarning("InitPools: the path '" + path + "' is already pooled");
            continue;
        }
        st.pool.try_emplace(path);
        for (int i = 0; i < count; ++i) {
            GameObject* obj = AddItem(path);
            if (!obj) break;
            obj->SetActive(false);
        }
    }
}

void SceneObjectPool::WarmForLevel()
{
    auto& hub = Data::DataHub::Instance();
    WarmPools(hub.Vfx().get());
    WarmPools(hub.Bullets().get());
}

void SceneObjectPool::WarmPools(const IPoolData* data)
{
    if (!data) return;
    const int count = data->PoolCount();
    if (count <= 0) return;
    auto& st = State();
    for (const std::string& id : data->GetTypes()) {
        const std::string path = data->GetPath(id);
        if (path.empty()) continue;
        PathList& list = st.pool[path];
        int resting = 0;
        for (const Handle<GameObject>& entry : list.objects) {
            const GameObject* obj = entry.Get();
            resting += obj && !obj->ActiveSelf() ? 1 : 0;
        }
        for (; resting < count; ++resting) {
            GameObject* obj = AddItem(path);
            if (!obj) break;
            obj->SetActive(false);
        }
    }
}

void SceneObjectPool::Grow(const std::string& path, int count)
{
    for (int i = 0; i < count; ++i) {
        GameObject* obj = AddItem(path);
        if (!obj) break;
        obj->SetActive(false);
    }
}

GameObject* SceneObjectPool::AddItem(const std::string& path)
{
    GameObject* obj = Engine::Instantiate(Engine::Resources::Load<GameObject>(path));
    if (!obj) return nullptr;
    auto* item = obj->AddComponent<PoolItem>();
    item->SetPath(path);
    item->SetGuid(Engine::Guid::NewGuid().ToString());
    item->SetVfxRegulator(obj->GetComponent<Data::VfxRegulator>());
    auto& st = State();
    PathList& list = st.pool[path];
    // The list grows only here: the entries of destroyed objects go first.
    std::erase_if(list.objects, [](const Handle<GameObject>& entry) { return !entry.IsAlive(); });
    list.objects.emplace_back(obj);
    if (st.slots.size() >= st.pruneAt) {
        std::erase_if(st.slots, [](const auto& entry) { return !entry.second.object.IsAlive(); });
        st.pruneAt = std::max<std::size_t>(64, 2 * st.slots.size());
    }
    st.slots.insert_or_assign(obj, Slot{&list, list.nextSerial++, Handle<GameObject>(obj)});
    // Made inactive (its template is): resting from the start.
    if (!obj->ActiveSelf()) Watch(*obj);
    return obj;
}

GameObject* SceneObjectPool::Get(const std::string& path)
{
    PathList& list = State().pool[path];
    Regather(list);
    // The earliest made of the resting objects: the candidates that are stale (taken
    // again, destroyed, forgotten) are dropped as they come up.
    GameObject* chosen = nullptr;
    while (!chosen && !list.resting.empty()) {
        std::pop_heap(list.resting.begin(), list.resting.end());
        GameObject* obj = list.resting.back().object.Get();
        list.resting.pop_back();
        if (obj && !obj->ActiveSelf() && SlotOf(obj, list)) chosen = obj;
    }
    if (!chosen) chosen = AddItem(path);
    if (chosen) chosen->SetActive(true);
    return chosen;
}

void SceneObjectPool::Deactivate(GameObject* obj)
{
    if (!obj || !obj->IsAlive()) return;
    if (auto* item = obj->GetComponent<PoolItem>()) {
        Data::VfxRegulator* regulator = item->VfxRegulator();
        // The timed return must not fire on an object that is already back.
        if (regulator && regulator->IsPending()) regulator->Kill();
        // In use when the pool forgot its path (at the end of a level): nobody will ever
        // take it again, so it goes instead of resting.
        if (!Lists(item->Path(), obj)) {
            Engine::Destroy(obj);
            return;
        }
    }
    obj->GetTransform()->SetParent(nullptr, false);
    obj->SetActive(false);
}

void SceneObjectPool::DeactivateAll(const std::string& path)
{
    auto& st = State();
    auto it = st.pool.find(path);
    if (it == st.pool.end()) return;
    // By index: a deactivation callback may take a new object of this very path.
    for (std::size_t i = 0; i < it->second.objects.size(); ++i) Deactivate(it->second.objects[i].Get());
}

void SceneObjectPool::DeactivateActivePools()
{
    auto& hub = Data::DataHub::Instance();
    DeactivateAllOf(hub.Vfx().get());
    DeactivateAllOf(hub.Bullets().get());
}

void SceneObjectPool::DeactivateByTransform(const std::string& path, Engine::Transform* parent, bool shouldDestroyAll)
{
    auto& st = State();
    st.scratch.clear();
    auto it = st.pool.find(path);
    if (it == st.pool.end()) return;
    PathList& pathList = it->second;
    if (!parent) {
        // The objects at the scene's root have no list of their own: the path's list is walked.
        auto& list = pathList.objects;
        std::erase_if(list, [](const Handle<GameObject>& entry) { return !entry.IsAlive(); });
        for (const Handle<GameObject>& entry : list) {
            if (entry->GetTransform()->Parent() != parent) continue;
            st.scratch.push_back(entry);
            if (!shouldDestroyAll) break;
        }
    } else {
        // A character's effects are looked for among its few children, not in a list that
        // holds the effects of the whole room; they go back in the list's (making) order.
        auto& found = st.scratchSlots;
        found.clear();
        for (const Engine::Transform* child : parent->Children())
            if (const Slot* slot = SlotOf(child->GetGameObject(), pathList)) found.push_back(slot);
        std::sort(found.begin(), found.end(), [](const Slot* a, const Slot* b) { return a->serial < b->serial; });
        for (const Slot* slot : found) {
            st.scratch.push_back(slot->object);
            if (!shouldDestroyAll) break;
        }
    }
    for (std::size_t i = 0; i < st.scratch.size(); ++i) Deactivate(st.scratch[i].Get());
}

void SceneObjectPool::DeactivatePoolItemsByTransform(Engine::Transform* t)
{
    if (!t || !t->IsAlive()) return;
    // Collected first: each deactivation detaches its object from the tree being walked.
    std::vector<Handle<GameObject>> found;
    for (PoolItem* item : t->GetGameObject()->GetComponentsInChildren<PoolItem>(false))
        found.emplace_back(item->GetGameObject());
    for (const Handle<GameObject>& obj : found) Deactivate(obj.Get());
}

void SceneObjectPool::Clear(const std::string& path)
{
    auto& st = State();
    if (auto it = st.pool.find(path); it != st.pool.end()) Release(it->second);
}

void SceneObjectPool::ClearAll()
{
    auto& st = State();
    // A resting object (inactive, at the scene's root) that the pool forgets is reachable
    // by nobody: it goes, or every level would leave its resting objects behind. One still
    // in use goes when it is given back (see Deactivate), or with its parent.
    for (const auto& [path, list] : st.pool) {
        for (const Handle<GameObject>& handle : list.objects) {
            GameObject* obj = handle.Get();
            if (obj && !obj->ActiveSelf() && !obj->GetTransform()->Parent()) Engine::Destroy(obj);
        }
    }
    st.pool.clear();
    st.slots.clear();
    st.scratch.clear();
}

bool SceneObjectPool::HasPath(const std::string& path) { return State().pool.contains(path); }

std::vector<std::string> SceneObjectPool::Paths()
{
    std::vector<std::string> paths;
    for (const auto& entry : State().pool) paths.push_back(entry.first);
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::size_t SceneObjectPool::Count(const std::string& path)
{
    auto& st = State();
    auto it = st.pool.find(path);
    return it == st.pool.end() ? 0 : it->second.objects.size();
}

} // namespace Brimrock::Services
