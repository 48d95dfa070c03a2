/*
 * Keeps the engine's scenes and the ordered list of root transforms in each. State().scenes owns
 * every scene, the two built-in ones included, and IsUserScene keeps those two out of lookup,
 * counting and unloading. LoadScene and UnloadScene act at once outside a frame; during one they
 * queue an operation that ProcessPending later hands to LoadNow or UnloadNow. Removing a root
 * leaves a null hole in its list, and reads through Roots or RootList close the holes first.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/log/Debug.h"

#include <algorithm>

namespace Engine {

using detail::State;

namespace {

// Empty until SetLoader is called. It lives outside RuntimeState, so an installed loader survives
// Shutdown, as do the signals below.
SceneManager::Loader& LoaderSlot()
{
    static auto* loader = new SceneManager::Loader();
    return *loader;
}

Signal<Scene*, LoadSceneMode>& LoadedSignal()
{
    static auto* s = new Signal<Scene*, LoadSceneMode>();
    return *s;
}

Signal<Scene*>& UnloadedSignal()
{
    static auto* s = new Signal<Scene*>();
    return *s;
}

Signal<Scene*, Scene*>& ActiveChangedSignal()
{
    static auto* s = new Signal<Scene*, Scene*>();
    return *s;
}

// Null passes as a user scene while the built-in scenes exist, so callers must rule it out first.
bool IsUserScene(const Scene* s)
{
    auto& st = State();
    return s != st.assetScene && s != st.dontDestroyScene;
}

} // namespace

// ---------------------------------------------------------------- Scene

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    std::vector<GameObject*> out;
    out.reserve(static_cast<std::size_t>(RootCount()));
    for (Transform* t : Roots()) out.push_back(t->GetGameObject());
    return out;
}

// Returns the live list, not a copy. Adding or removing roots changes it, so code that destroys
// roots while walking must copy it first, as UnloadNow and DestroyAllScenes do.
const std::vector<Transform*>& Scene::Roots() const
{
    Compact();
    return roots_;
}

std::vector<Transform*>& Scene::RootList()
{
    Compact();
    return roots_;
}

// Const because reading the list triggers it; the list and the hole count are mutable for that
// reason. Closing a hole shifts the entries behind it, so the slots are numbered afresh.
void Scene::Compact() const
{
    if (holes_ == 0) return;
    std::erase(roots_, nullptr);
    holes_ = 0;
    Renumber(0);
}

// Dereferences each entry from `from` on, so the list must have no holes there.
void Scene::Renumber(std::size_t from) const
{
    for (std::size_t i = from; i < roots_.size(); ++i) roots_[i]->rootSlot_ = static_cast<std::int32_t>(i);
}

void Scene::AddRoot(Transform* root, int index)
{
    // The default index of -1 appends, and so does one past the end: with three roots, index 3 or
    // 7 both append.
    if (index < 0 || index >= RootCount()) {
        // Pooled objects come and go as roots all the time: holes are filled before the list
        // grows, so it grows only when more objects are roots at once than ever before.
        if (holes_ > 0 && roots_.size() == roots_.capacity()) Compact();
        // The slot is the raw list size, not RootCount(): in {A, null, C} the new root goes to
        // slot 3, though only two roots are counted.
        root->rootSlot_ = static_cast<std::int32_t>(roots_.size());
        roots_.push_back(root);
        return;
    }
    // The index counts real roots, so the holes must go before it can serve as a position.
    Compact();
    roots_.insert(roots_.begin() + index, root);
    Renumber(static_cast<std::size_t>(index));
}

void Scene::RemoveRoot(Transform* root)
{
    // False when `scene` does not list the root.
    auto take = [root](const Scene& scene) {
        // The slot is only a hint: it is stale once the transform became a child.
        const auto slot = static_cast<std::size_t>(root->rootSlot_);
        // The slot is used only if the list really holds this root there; otherwise the whole list
        // is searched.
        if (root->rootSlot_ >= 0 && slot < scene.roots_.size() && scene.roots_[slot] == root) {
            scene.roots_[slot] = nullptr;
        } else {
            auto it = std::find(scene.roots_.begin(), scene.roots_.end(), root);
            if (it == scene.roots_.end()) return false;
            *it = nullptr;
        }
        root->rootSlot_ = -1;
        ++scene.holes_;
        // Closes the holes once they outnumber the remaining roots: in a list of four, two holes
        // are left alone and the third triggers it. The shifting thus stays rare when many roots
        // go one by one.
        if (scene.holes_ * 2 > scene.roots_.size()) scene.Compact();
        return true;
    };
    if (take(*this)) return;
    // The object's scene and the list that holds it disagree: whichever scene really lists
    // it gives it up, so that no root list keeps an object that is about to go.
    for (const auto& other : State().scenes)
        if (other.get() != this && take(*other)) return;
}

// ---------------------------------------------------------------- runtime access

Scene* SceneManagerAccess::Make(std::string name, bool live)
{
    auto& st = State();
    auto scene = std::make_unique<Scene>();
    Scene* raw = scene.get();
    // Built before the name is moved from on the next line.
    raw->path_ = "Scenes/" + name;
    raw->name_ = std::move(name);
    raw->live_ = live;
    // Handles count upward within one run and are not reused after an unload.
    raw->handle_ = st.nextSceneHandle++;
    st.scenes.push_back(std::move(scene));
    return raw;
}

// The asset scene is not live, while the other two are. "Main" is an ordinary user scene, so a
// Single load unloads it like any other.
void SceneManagerAccess::CreateBuiltInScenes()
{
    auto& st = State();
    st.assetScene = Make("PrefabAssets", false);
    st.dontDestroyScene = Make("DontDestroyOnLoad", true);
    st.activeScene = Make("Main", true);
}

void SceneManagerAccess::UnloadNow(Scene* scene)
{
    auto& st = State();
    // Searches by address without reading the scene, so an unload queued twice finds nothing the
    // second time and returns.
    auto owned = std::find_if(st.scenes.begin(), st.scenes.end(), [scene](const auto& p) { return p.get() == scene; });
    if (owned == st.scenes.end()) return;
    auto roots = scene->Roots();
    for (Transform* root : roots)
        if (root->IsAlive()) ObjectLifecycle::DestroyGameObjectNow(root->GetGameObject());
    // Cleared before the signal, so handlers already see the scene as not loaded.
    scene->loaded_ = false;
    if (IsUserScene(scene)) detail::SafeCall("sceneUnloaded", [scene] { UnloadedSignal().Emit(scene); });
    // Holds the scene until this method returns, because activeSceneChanged below still passes it
    // as the old scene.
    std::unique_ptr<Scene> keep = std::move(*owned);
    st.scenes.erase(std::find_if(st.scenes.begin(), st.scenes.end(), [](const auto& p) { return !p; }));
    // The first user scene left in the list takes over, or a new "Main" if there is none, so there
    // is an active scene after each unload.
    if (st.activeScene == scene) {
        st.activeScene = nullptr;
        for (auto& s : st.scenes)
            if (IsUserScene(s.get())) {
                st.activeScene = s.get();
                break;
            }
        if (!st.activeScene) st.activeScene = Make("Main", true);
        Scene* next = st.activeScene;
        detail::SafeCall("activeSceneChanged", [scene, next] { ActiveChangedSignal().Emit(scene, next); });
    }
}

void SceneManagerAccess::LoadNow(const std::string& name, LoadSceneMode mode, Scene* target)
{
    auto& st = State();
    if (mode == LoadSceneMode::Single) {
        // Gathered first, because UnloadNow erases from the list being walked. If A is active and
        // B is also loaded, unloading A makes B active and unloading B makes the target active,
        // with a signal each time; the check further down then finds the target active already and
        // sends no further one.
        std::vector<Scene*> others;
        for (auto& s : st.scenes)
            if (s.get() != target && IsUserScene(s.get())) others.push_back(s.get());
        for (Scene* s : others) UnloadNow(s);
    }
    bool ok = false;
    // `ok` stays false when no loader is installed, when it returns false and when it throws.
    detail::SafeCall("scene loader", [&] { ok = LoaderSlot() && LoaderSlot()(*target, name); });
    if (!ok) Debug::LogError("Scene '" + name + "' couldn't be loaded: no content describes it");
    target->loaded_ = true;
    if (mode == LoadSceneMode::Single) {
        Scene* old = st.activeScene;
        st.activeScene = target;
        if (old != target) detail::SafeCall("activeSceneChanged", [old, target] { ActiveChangedSignal().Emit(old, target); });
    }
    detail::SafeCall("sceneLoaded", [target, mode] { LoadedSignal().Emit(target, mode); });
}

void SceneManagerAccess::ProcessPending()
{
    auto& st = State();
    // Handlers and loaders may ask for more scene operations, which run in the next round. After
    // eight rounds the rest waits for the next frame, so scenes that keep loading each other
    // cannot hang this one.
    for (int round = 0; round < 8 && !st.sceneOps.empty(); ++round) {
        // Moved out because LoadNow and UnloadNow can lead to new entries while this batch is
        // walked. The clear then guarantees an empty queue, which a move alone does not promise.
        auto ops = std::move(st.sceneOps);
        st.sceneOps.clear();
        for (auto& op : ops) {
            if (op.kind == detail::PendingSceneOp::Load)
                LoadNow(op.name, op.mode, op.scene);
            else
                UnloadNow(op.scene);
        }
    }
}

// Covers the built-in scenes as well and sends no unload signals. The scenes themselves are freed
// only after the roots of all of them were handled, so teardown code in one can still reach
// another.
void SceneManagerAccess::DestroyAllScenes()
{
    auto& st = State();
    auto scenes = std::vector<Scene*>();
    for (auto& s : st.scenes) scenes.push_back(s.get());
    for (Scene* s : scenes) {
        // Handles, not pointers: tearing one root down may destroy others (a pool that
        // owns objects parked at the root), and a raw snapshot would then be read freed.
        std::vector<Handle<Transform>> roots(s->Roots().begin(), s->Roots().end());
        for (const Handle<Transform>& handle : roots)
            if (Transform* root = handle.Get(); root && root->IsAlive())
                ObjectLifecycle::DestroyGameObjectNow(root->GetGameObject());
    }
    st.scenes.clear();
    st.activeScene = st.dontDestroyScene = st.assetScene = nullptr;
}

// ---------------------------------------------------------------- SceneManager

Scene* SceneManager::GetActiveScene() { return State().activeScene; }

// Refuses null, the built-in scenes and a scene whose load is still pending. Choosing the scene
// that is active already succeeds without a signal.
bool SceneManager::SetActiveScene(Scene* scene)
{
    auto& st = State();
    if (!scene || !scene->IsLoaded() || !IsUserScene(scene)) return false;
    Scene* old = st.activeScene;
    st.activeScene = scene;
    if (old != scene) ActiveChangedSignal().Emit(old, scene);
    return true;
}

Scene* SceneManager::CreateScene(std::string name)
{
    // This also finds a scene still waiting for its load, so its name counts as taken.
    if (GetSceneByName(name)) {
        Debug::LogError("A scene named '" + name + "' is loaded already");
        return nullptr;
    }
    return SceneManagerAccess::Make(std::move(name), true);
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode)
{
    auto& st = State();
    if (!st.initialized) return nullptr;
    Scene* target = SceneManagerAccess::Make(std::string(name), true);
    // Make returns a scene marked as loaded; this one stays unloaded until LoadNow has run, though
    // it is listed and can be found by name from now on.
    target->loaded_ = false;
    if (st.inFrame)
        st.sceneOps.push_back({detail::PendingSceneOp::Load, std::string(name), mode, target});
    else
        SceneManagerAccess::LoadNow(std::string(name), mode, target);
    return target;
}

void SceneManager::UnloadScene(Scene* scene)
{
    auto& st = State();
    if (!scene || !IsUserScene(scene)) return;
    if (st.inFrame)
        st.sceneOps.push_back({detail::PendingSceneOp::Unload, {}, LoadSceneMode::Additive, scene});
    else
        SceneManagerAccess::UnloadNow(scene);
}

// LoadScene does not check for duplicates, so several scenes can share a name; the one created
// first is returned.
Scene* SceneManager::GetSceneByName(std::string_view name)
{
    for (auto& s : State().scenes)
        if (s->Name() == name && IsUserScene(s.get())) return s.get();
    return nullptr;
}

// Includes scenes whose load is still pending, unlike LoadedScenes.
int SceneManager::SceneCount()
{
    int n = 0;
    for (auto& s : State().scenes)
        if (IsUserScene(s.get())) ++n;
    return n;
}

// Only user scenes advance the counter: with the two built-in scenes followed by "Main" and
// "Level", index 1 gives "Level". Negative or too large indexes give nullptr.
Scene* SceneManager::GetSceneAt(int index)
{
    int n = 0;
    for (auto& s : State().scenes)
        if (IsUserScene(s.get()) && n++ == index) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes()
{
    std::vector<Scene*> out;
    auto& st = State();
    for (auto& s : st.scenes)
        if (IsUserScene(s.get()) && s->IsLoaded()) out.push_back(s.get());
    if (st.dontDestroyScene && st.dontDestroyScene->RootCount() > 0) out.push_back(st.dontDestroyScene);
    return out;
}

// Only roots can move; an object with a parent is refused. Moving to the scene it is already in
// succeeds and changes nothing.
bool SceneManager::MoveGameObjectToScene(GameObject* object, Scene* scene)
{
    if (!object || !object->IsAlive() || !scene || object->GetTransform()->Parent()) return false;
    Scene* from = object->GetScene();
    if (from == scene) return true;
    // Must come before AddRoot, which overwrites the slot that RemoveRoot uses to find the entry.
    if (from) from->RemoveRoot(object->GetTransform());
    ObjectLifecycle::SetSceneRecursive(object, scene);
    scene->AddRoot(object->GetTransform());
    ObjectLifecycle::RefreshHierarchy(object);
    return true;
}

Scene* SceneManager::DontDestroyOnLoadScene() { return State().dontDestroyScene; }
Scene* SceneManager::AssetScene() { return State().assetScene; }

void SceneManager::SetLoader(Loader loader) { LoaderSlot() = std::move(loader); }

Signal<Scene*, LoadSceneMode>& SceneManager::SceneLoaded() { return LoadedSignal(); }
Signal<Scene*>& SceneManager::SceneUnloaded() { return UnloadedSignal(); }
Signal<Scene*, Scene*>& SceneManager::ActiveSceneChanged() { return ActiveChangedSignal(); }

// Accepts a game object or one of its components and ignores null or any other kind. The whole
// hierarchy moves, so marking a child keeps its root and siblings too.
void DontDestroyOnLoad(SceneObject* object)
{
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->GetGameObject();
    if (!go || !go->IsAlive()) return;
    SceneManager::MoveGameObjectToScene(go->GetTransform()->Root()->GetGameObject(), State().dontDestroyScene);
}

} // namespace Engine
