#include "game/services/pool/SceneObjectPool.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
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
#include <unordered_map>
#include <vector>

using Brimrock::Services::PoolItem;
BRIM_COMPONENT(PoolItem, "Brimrock.Services")

namespace Brimrock::Services {

using Engine::GameObject;
using Engine::Handle;

namespace {

struct PoolState {
    std::unordered_map<std::string, std::vector<Handle<GameObject>>> pool;
    // Shared by Get and DeactivateByTransform; cleared at the start of each.
    std::vector<Handle<GameObject>> scratch;
};

PoolState& State()
{
    static PoolState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Handles of a finished runtime are all missing; forget them with it.
        Engine::Runtime::ShuttingDown().Connect([] {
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
    if (it == st.pool.end()) return false;
    for (const Handle<GameObject>& entry : it->second)
        if (entry.Get() == obj) return true;
    return false;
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
        st.pool.emplace(path, std::vector<Handle<GameObject>>{});
        for (int i = 0; i < count; ++i) {
            GameObject* obj = AddItem(path);
            if (!obj) break;
            obj->SetActive(false);
        }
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
    State().pool[path].emplace_back(obj);
    return obj;
}

GameObject* SceneObjectPool::Get(const std::string& path)
{
    auto& st = State();
    auto& list = st.pool[path];
    st.scratch.clear();
    GameObject* chosen = nullptr;
    for (const Handle<GameObject>& entry : list) {
        GameObject* obj = entry.Get();
        if (!obj) {
            st.scratch.push_back(entry);
            continue;
        }
        if (!obj->ActiveSelf()) {
            chosen = obj;
            break;
        }
    }
    // Only the destroyed entries met before the chosen one go.
    if (!st.scratch.empty()) {
        std::erase_if(list, [&](const Handle<GameObject>& entry) {
            return std::find(st.scratch.begin(), st.scratch.end(), entry) != st.scratch.end();
        });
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
    for (std::size_t i = 0; i < it->second.size(); ++i) Deactivate(it->second[i].Get());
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
    auto& list = it->second;
    std::erase_if(list, [](const Handle<GameObject>& entry) { return !entry.IsAlive(); });
    for (const Handle<GameObject>& entry : list) {
        if (entry->GetTransform()->Parent() != parent) continue;
        st.scratch.push_back(entry);
        if (!shouldDestroyAll) break;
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
    if (auto it = st.pool.find(path); it != st.pool.end()) it->second.clear();
}

void SceneObjectPool::ClearAll()
{
    auto& st = State();
    // A resting object (inactive, at the scene's root) that the pool forgets is reachable
    // by nobody: it goes, or every level would leave its resting objects behind. One still
    // in use goes when it is given back (see Deactivate), or with its parent.
    for (const auto& [path, objects] : st.pool)
        for (const Handle<GameObject>& handle : objects) {
            GameObject* obj = handle.Get();
            if (obj && !obj->ActiveSelf() && !obj->GetTransform()->Parent()) Engine::Destroy(obj);
        }
    st.pool.clear();
    st.scratch.clear();
}

bool SceneObjectPool::HasPath(const std::string& path) { return State().pool.contains(path); }

std::size_t SceneObjectPool::Count(const std::string& path)
{
    auto& st = State();
    auto it = st.pool.find(path);
    return it == st.pool.end() ? 0 : it->second.size();
}

} // namespace Brimrock::Services
