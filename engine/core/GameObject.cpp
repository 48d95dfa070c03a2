/*
 * Creates game objects, switches them and their components on and off, finds and messages them,
 * and tears down whole trees. Creation and attachment first enter the new item in the shared
 * tables, then call Refresh or RefreshHierarchy, which send Awake, OnEnable and OnDisable. Those
 * tables (object store, tick lists, start queue, per-type lists, stay-listener counts) live in
 * State(), and each entry's position is kept on the object or component, so removal needs no
 * search. Component callbacks may change the tree, so the loops that send them walk copies or
 * handles instead of the live lists.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ActiveSelfWatch.h"
#include "engine/core/BufferLender.h"
#include "engine/core/Objects.h"
#include "engine/core/Routines.h"
#include "engine/core/Scene.h"
#include "engine/core/StayListeners.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <unordered_map>

namespace Engine {

using detail::Guarded;
using detail::State;

namespace {

// Objects in a tree that DestroyGameObjectNow takes without growing its lists.
constexpr std::size_t DestroyTreeRoom = 256;
// Components on one object of such a tree (a character's root carries the most).
constexpr std::size_t DestroyComponentRoom = 64;

// Appends to out without clearing it, a parent before its children: A with children B (holding C)
// and D gives A, B, C, D. RefreshHierarchy and the destroy order both depend on parents coming
// first.
void PreOrder(GameObject* root, std::vector<GameObject*>& out)
{
    out.push_back(root);
    for (Transform* child : root->GetTransform()->Children()) PreOrder(child->GetGameObject(), out);
}

} // namespace

// ---------------------------------------------------------------- lifecycle

bool ObjectLifecycle::IsLive(const GameObject* object)
{
    // An object whose scene pointer is null, as a finished destroy leaves it, is not live, so
    // Refresh sends it nothing.
    return object && object->scene_ && object->scene_->IsLive() && State().initialized;
}

// Brings callbacks and tick lists in line with the component's flags. It acts only when the wanted
// state differs from enabledState_, so a repeated call does nothing. A component with enabled_
// false on an active object gets Awake here but no OnEnable.
void ObjectLifecycle::Refresh(Component* c)
{
    GameObject* go = c->gameObject_;
    if (!go || c->destroyed_ || !IsLive(go)) return;
    // Awake can destroy this component, so the handle is asked first and c is read only if it
    // still answers.
    Handle<Component> self(c);
    if (go->activeInHierarchy_ && !c->awoken_) {
        // Set before the call, so a Refresh made from inside Awake does not wake the component a
        // second time.
        c->awoken_ = true;
        Guarded(c, [c] { c->Awake(); });
        if (!self.IsAlive() || c->destroyed_) return;
    }
    const bool want = go->activeInHierarchy_ && c->enabled_ && c->awoken_ && !c->destroyDisabled_;
    if (want == c->enabledState_) return;
    auto& st = State();
    if (want) {
        // Set before OnEnable runs: if that callback switches the component off, the nested
        // Refresh sees an enabled component and takes the disable branch.
        c->enabledState_ = true;
        if (c->tickMask_ & detail::kTickFixed) st.ticks[0].Add(c, c->tickIndex_[0]);
        if (c->tickMask_ & detail::kTickUpdate) st.ticks[1].Add(c, c->tickIndex_[1]);
        if (c->tickMask_ & detail::kTickLate) st.ticks[2].Add(c, c->tickIndex_[2]);
        // A component waits in the start queue at most once, and one that has already started is
        // not queued again when it is re-enabled.
        if (!c->started_ && c->startIndex_ < 0) {
            if (auto* m = ComponentCast<MonoBehaviour>(c)) {
                c->startIndex_ = static_cast<std::int32_t>(st.startQueue.size());
                st.startQueue.push_back(m);
            }
        }
        Guarded(c, [c] { c->OnEnable(); });
    } else {
        c->enabledState_ = false;
        for (int i = 0; i < 3; ++i) st.ticks[i].Remove(c->tickIndex_[i]);
        // The slot is set to null, not erased, because erasing would shift later entries away from
        // their own startIndex_. The bounds and pointer tests keep an outdated index from clearing
        // another component's entry.
        if (c->startIndex_ >= 0 && static_cast<std::size_t>(c->startIndex_) < st.startQueue.size() &&
            st.startQueue[static_cast<std::size_t>(c->startIndex_)] == c)
            st.startQueue[static_cast<std::size_t>(c->startIndex_)] = nullptr;
        c->startIndex_ = -1;
        Guarded(c, [c] { c->OnDisable(); });
        detail::StopRoutinesOnDisable(c);
    }
}

// Works in two passes: the first sets the active flag on the whole tree, the second sends the
// callbacks. A callback therefore sees the new flags on every object of the tree, not a
// half-switched one.
void ObjectLifecycle::RefreshHierarchy(GameObject* root)
{
    // Pooled objects are switched on and off every frame: the lists are lent, not made.
    static BufferLender<std::vector<GameObject*>> orders;
    static BufferLender<std::vector<Handle<GameObject>>> handleLists;
    static BufferLender<std::vector<Handle<Component>>> componentLists;
    auto order = orders.Borrow();
    PreOrder(root, *order);
    auto handles = handleLists.Borrow();
    // Handles are taken before any callback runs; the second pass uses them because a callback may
    // destroy objects that the raw pointers in order still name.
    handles->assign(order->begin(), order->end());
    // The parent's flag is already the new one here, since parents come first. A child with
    // activeSelf_ true under a parent just switched off becomes inactive without its own flag
    // changing.
    for (GameObject* go : *order) {
        Transform* parent = go->transform_->Parent();
        bool parentActive = parent ? parent->GetGameObject()->activeInHierarchy_ : true;
        go->SetActiveInHierarchy(go->activeSelf_ && parentActive && go->scene_ && go->scene_->IsLive());
    }
    for (auto& h : *handles) {
        GameObject* go = h.Get();
        if (!go) continue;
        // Copy: callbacks may add or remove components.
        auto comps = componentLists.Borrow();
        // Handles let the loop skip a component that an earlier callback destroyed. One added
        // meanwhile is not in this copy and gets its Refresh from Attach.
        for (auto& c : go->components_) comps->emplace_back(c.get());
        for (auto& hc : *comps)
            if (Component* c = hc.Get()) Refresh(c);
    }
}

// The store's shared_ptr is what keeps an object alive after Create hands out a raw pointer.
// storeIndex_ must always equal the object's position in the store, as destroy uses it to find the
// entry.
void ObjectLifecycle::Register(const std::shared_ptr<GameObject>& object)
{
    auto& st = State();
    object->storeIndex_ = static_cast<std::int32_t>(st.objects.size());
    st.objects.push_back(object);
}

// The flag makes Refresh want the component off from now on, so a callback that enables it again
// during the destroy has no effect. Refresh is called only for an enabled component, which also
// avoids a first Awake on one that is going away.
void ObjectLifecycle::DisableForDestroy(Component* c)
{
    if (c->destroyDisabled_) return;
    c->destroyDisabled_ = true;
    if (c->enabledState_) Refresh(c);
}

// Null and objects that are no longer alive are ignored, so a repeated request does nothing.
void ObjectLifecycle::DestroyNow(SceneObject* object)
{
    if (!object || !object->IsAlive()) return;
    if (object->IsGameObject())
        DestroyGameObjectNow(static_cast<GameObject*>(object));
    else
        DestroyComponentNow(static_cast<Component*>(object));
}

// Sends OnDisable, then OnDestroy, and only then marks the component destroyed and takes it out of
// the tables, so both callbacks still run on a component that lookups can find. The object's own
// transform is refused with an error.
void ObjectLifecycle::DestroyComponentNow(Component* c)
{
    if (c->destroyed_) return;
    GameObject* go = c->gameObject_;
    if (go && c == go->transform_) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the game object instead.", c);
        return;
    }
    // Holds the component until this function returns, whatever the callbacks do to the object's
    // list and even after the erase at the end.
    std::shared_ptr<Component> keep;
    if (go) {
        auto it = std::find_if(go->components_.begin(), go->components_.end(),
                               [c](const auto& p) { return p.get() == c; });
        if (it != go->components_.end()) keep = *it;
    }
    DisableForDestroy(c);
    // A component that never woke gets no OnDestroy, so the callback always has an Awake before
    // it.
    if (c->awoken_) Guarded(c, [c] { c->OnDestroy(); });
    c->destroyed_ = true;
    UnlistComponent(c);
    auto& st = State();
    for (int i = 0; i < 3; ++i) st.ticks[i].Remove(c->tickIndex_[i]);
    c->ReleaseIdentity();
    // Searched again by pointer, because the callbacks may have added or removed components and
    // left the earlier iterator invalid.
    if (go) std::erase_if(go->components_, [c](const auto& p) { return p.get() == c; });
}

// Runs in phases over the tree as it stood at the start: disable all, OnDestroy to all, destroy
// newcomers, detach from outside, release identities and store slots, then cut the inner links.
// Each phase relies on the links and pointers the earlier ones left intact, so their order
// matters.
void ObjectLifecycle::DestroyGameObjectNow(GameObject* root)
{
    // Lent lists: objects go at the end of frames in the middle of a fight, and a destroy
    // that a callback starts borrows lists of its own.
    static BufferLender<std::vector<GameObject*>> orders;
    static BufferLender<std::vector<const GameObject*>> memberLists;
    static BufferLender<std::vector<std::shared_ptr<GameObject>>> keepers;
    static BufferLender<std::vector<std::shared_ptr<Component>>> componentLists;
    auto orderLoan = orders.Borrow();
    std::vector<GameObject*>& order = *orderLoan;
    // A character's body is the largest tree a fight destroys, and its first one goes in
    // the middle of the fight: the lists start with room for a body.
    order.reserve(DestroyTreeRoom);
    PreOrder(root, order);
    // This destroy's own objects, to tell them from those that callbacks move into or out
    // of the tree while it runs.
    auto membersLoan = memberLists.Borrow();
    std::vector<const GameObject*>& members = *membersLoan;
    members.reserve(std::max(order.size(), DestroyTreeRoom));
    members.assign(order.begin(), order.end());
    // Sorted by address for the binary search in member; order stays as it is, because the
    // callbacks need parents first.
    std::sort(members.begin(), members.end());
    auto member = [&members](const Transform* t) {
        return std::binary_search(members.begin(), members.end(), t->GetGameObject());
    };
    auto keepLoan = keepers.Borrow();
    std::vector<std::shared_ptr<GameObject>>& keep = *keepLoan;
    keep.reserve(std::max(order.size(), DestroyTreeRoom));
    auto& st = State();
    for (GameObject* go : order) {
        go->destroyRequested_ = true;
        // A second owner for each stored object, since the store gives up its own reference
        // further down while the raw pointers in order are still in use.
        if (go->storeIndex_ >= 0) keep.push_back(st.objects[static_cast<std::size_t>(go->storeIndex_)]);
    }
    // OnDisable on everything, then OnDestroy on everything, parents first; each walks a
    // copy of the object's components, which the callbacks may change.
    for (GameObject* go : order) {
        auto compsLoan = componentLists.Borrow();
        compsLoan->reserve(DestroyComponentRoom);
        compsLoan->assign(go->components_.begin(), go->components_.end());
        for (auto& c : *compsLoan) DisableForDestroy(c.get());
    }
    for (GameObject* go : order) {
        auto compsLoan = componentLists.Borrow();
        compsLoan->reserve(DestroyComponentRoom);
        compsLoan->assign(go->components_.begin(), go->components_.end());
        for (auto& c : *compsLoan)
            if (c->awoken_ && !c->destroyed_) Guarded(c.get(), [&c] { c->OnDestroy(); });
    }
    // An object given to the tree by those callbacks goes with its new parent; no destroyed
    // parent may be left to point at it.
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Collected first, because destroying a child takes it out of the children_ list being
        // walked.
        std::vector<Transform*> newcomers;
        for (Transform* child : order[i]->transform_->children_)
            if (!member(child)) newcomers.push_back(child);
        // Checked again for each one: the callbacks of one newcomer's destroy may have destroyed
        // or moved the next.
        for (Transform* child : newcomers)
            if (child->IsAlive() && child->parent_ == order[i]->transform_) DestroyGameObjectNow(child->GetGameObject());
    }
    // Detach the root from its parent or scene, and so every object of the tree that those
    // callbacks moved out of it (a pool taking its item back as its holder goes): a scene's
    // root list or an outside parent must never keep a destroyed object.
    for (GameObject* go : order) {
        Transform* t = go->transform_;
        Transform* parent = t->parent_;
        if (go != root && parent && member(parent)) continue;
        if (parent) {
            // The link is cut before the parent is told, so its callback no longer finds this
            // child in its list.
            std::erase(parent->children_, t);
            t->parent_ = nullptr;
            if (parent->IsAlive()) Guarded(parent, [parent] { parent->OnTransformChildrenChanged(); });
        } else if (go->scene_) {
            go->scene_->RemoveRoot(t);
        }
    }
    for (GameObject* go : order) {
        // Walks the live list, not the earlier copies, so components that callbacks added during
        // the destroy are marked and unlisted too.
        for (auto& c : go->components_) {
            c->destroyed_ = true;
            UnlistComponent(c.get());
            for (int i = 0; i < 3; ++i) st.ticks[i].Remove(c->tickIndex_[i]);
            c->ReleaseIdentity();
        }
        go->ReleaseIdentity();
        go->SetActiveInHierarchy(false);
        // Remove from the store (swap with the last).
        if (go->storeIndex_ >= 0) {
            auto index = static_cast<std::size_t>(go->storeIndex_);
            auto& objects = st.objects;
            // With a store of A, B, C, D, removing B at 1 moves D into slot 1, sets D's
            // storeIndex_ to 1 and drops the last slot. The last entry itself is just popped,
            // which avoids moving it onto itself.
            if (index != objects.size() - 1) {
                objects[index] = std::move(objects.back());
                objects[index]->storeIndex_ = static_cast<std::int32_t>(index);
            }
            objects.pop_back();
            go->storeIndex_ = -1;
        }
    }
    // Break the hierarchy links so nothing reaches a destroyed object through them.
    for (GameObject* go : order) {
        go->transform_->children_.clear();
        go->transform_->parent_ = nullptr;
        go->scene_ = nullptr;
    }
}

// Changes only the scene pointers of the object and everything below it; root lists and active
// flags are left to the caller.
void ObjectLifecycle::SetSceneRecursive(GameObject* object, Scene* scene)
{
    object->scene_ = scene;
    for (Transform* child : object->transform_->Children()) SetSceneRecursive(child->GetGameObject(), scene);
}

// ---------------------------------------------------------------- GameObject

void ObjectLifecycle::ListComponent(Component* c, const ComponentType& type)
{
    // Enters the component in the list of its exact type and remembers both list and position,
    // which UnlistComponent needs to take it out again.
    c->typeIndex_ = type.index;
    auto& lists = State().liveByType;
    // Grows the table on demand: type index 5 with three lists present makes it six, the new ones
    // empty.
    if (type.index >= lists.size()) lists.resize(static_cast<std::size_t>(type.index) + 1);
    auto& list = lists[type.index];
    c->typeSlot_ = static_cast<std::int32_t>(list.size());
    list.push_back(c);
    // Listeners are counted per object and in total. Both counts must move together here and in
    // UnlistComponent, or the quick answers of the AnyHears functions would drift from the
    // per-object ones.
    if (c->HearsCollisionStay() || c->HearsTriggerStay()) {
        auto& counts = State().stayListeners[c->gameObject_];
        const std::uint32_t collision = c->HearsCollisionStay() ? 1 : 0, trigger = c->HearsTriggerStay() ? 1 : 0;
        counts.collision += collision;
        counts.trigger += trigger;
        State().stayListenersInAll.collision += collision;
        State().stayListenersInAll.trigger += trigger;
    }
}

// May be called more than once for a component, as both the destroy path and the GameObject
// destructor do; later calls change nothing.
void ObjectLifecycle::UnlistComponent(Component* c)
{
    const std::int32_t slot = c->typeSlot_;
    if (slot < 0) return;
    c->typeSlot_ = -1;
    auto& lists = State().liveByType;
    if (c->typeIndex_ >= lists.size()) return;
    auto& list = lists[c->typeIndex_];
    const auto index = static_cast<std::size_t>(slot);
    // Nothing changes, counts included, unless the slot really holds c. This also covers a
    // repeated call after c was the last entry: the swap below then writes slot back into c's own
    // typeSlot_, but the list no longer has c there.
    if (index >= list.size() || list[index] != c) return;
    // The last entry fills the gap, so the list's order is not kept: X, c, Y becomes X, Y, with
    // Y's slot now 1. InSceneOrder can put such results in a fixed order.
    list[index] = list.back();
    list[index]->typeSlot_ = slot;
    list.pop_back();
    if (c->HearsCollisionStay() || c->HearsTriggerStay()) {
        auto& listeners = State().stayListeners;
        auto it = listeners.find(c->gameObject_);
        if (it == listeners.end()) return;
        // Takes off one only if the object's count is above zero, since the counts are unsigned
        // and would wrap. The totals drop by the same amounts.
        const std::uint32_t collision = c->HearsCollisionStay() && it->second.collision > 0 ? 1 : 0;
        const std::uint32_t trigger = c->HearsTriggerStay() && it->second.trigger > 0 ? 1 : 0;
        it->second.collision -= collision;
        it->second.trigger -= trigger;
        State().stayListenersInAll.collision -= collision;
        State().stayListenersInAll.trigger -= trigger;
        // An entry with no listeners left is removed, so the map does not keep the address of a
        // destroyed object as a key and can become empty again for the early return in the
        // queries.
        if (it->second.collision == 0 && it->second.trigger == 0) listeners.erase(it);
    }
}

// Counts listed components whether or not they are enabled, because listing follows attachment and
// destruction, not the enabled state.
bool HearsCollisionStay(const GameObject& go)
{
    const auto& listeners = State().stayListeners;
    if (listeners.empty()) return false;
    const auto it = listeners.find(&go);
    return it != listeners.end() && it->second.collision != 0;
}

// Reads the running total, so the cost does not grow with the number of objects.
bool AnyHearsCollisionStay() { return State().stayListenersInAll.collision != 0; }
bool AnyHearsTriggerStay() { return State().stayListenersInAll.trigger != 0; }

// Finding an entry is not enough: an object that hears only collisions has one with a trigger
// count of zero.
bool HearsTriggerStay(const GameObject& go)
{
    const auto& listeners = State().stayListeners;
    if (listeners.empty()) return false;
    const auto it = listeners.find(&go);
    return it != listeners.end() && it->second.trigger != 0;
}

// Sorts components by their place in the scenes, and drops those whose place can't be established.
// Entries must be non-null and attached to an object, as both are read without a check.
std::vector<Component*> ObjectLifecycle::InSceneOrder(std::vector<Component*> found)
{
    std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    // Scenes still loading are added after the loaded ones, so their components sort last.
    for (int i = 0; i < SceneManager::SceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (!scene->IsLoaded() && scene->IsLive()) scenes.push_back(scene);
    }
    for (Scene* scene : scenes) scene->Compact(); // root slots are exact from here on

    // Each component's place as a path: scene, root, child numbers (from 1) down to its
    // object, then 0 and its place among the object's components, so an object's own
    // components come before those of its children.
    struct Keyed {
        // For scene 0, root slot 3, the root's second child and its component at place 1, the path
        // is 0, 3, 2, 0, 1. The root's own component at place 1 has 0, 3, 0, 1 and sorts earlier,
        // because 0 is less than any child number.
        std::vector<std::uint32_t> path;
        Component* component;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found.size());
    // Shared by all components of this call, so a parent's children are numbered once however many
    // of them appear in found.
    std::unordered_map<const Transform*, std::uint32_t> childNumbers;
    std::vector<const Transform*> chain;
    for (Component* c : found) {
        const GameObject* go = c->gameObject_;
        chain.clear();
        for (const Transform* t = go->transform_; t; t = t->parent_) chain.push_back(t);
        const Transform* root = chain.back();
        const Scene* scene = root->GetGameObject()->scene_;
        const auto sceneAt = std::find(scenes.begin(), scenes.end(), scene);
        // A component in a scene outside the list is left out of the result, not placed at the
        // end.
        if (sceneAt == scenes.end()) continue;
        const std::int32_t slot = root->rootSlot_;
        // The slot must really hold this root; otherwise it says nothing about the order and the
        // component is dropped.
        if (slot < 0 || static_cast<std::size_t>(slot) >= scene->roots_.size() ||
            scene->roots_[static_cast<std::size_t>(slot)] != root)
            continue;
        Keyed k{{}, c};
        k.path.reserve(chain.size() + 3);
        k.path.push_back(static_cast<std::uint32_t>(sceneAt - scenes.begin()));
        k.path.push_back(static_cast<std::uint32_t>(slot));
        bool linked = true;
        // The chain runs from the object up to its root, so it is walked backwards, past the root
        // that the slot number already stands for.
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
            auto number = childNumbers.find(*it);
            if (number == childNumbers.end()) {
                const auto& children = (*it)->parent_->children_; // numbered all at once
                for (std::size_t i = 0; i < children.size(); ++i)
                    childNumbers[children[i]] = static_cast<std::uint32_t>(i + 1);
                number = childNumbers.find(*it);
                if (number == childNumbers.end()) {
                    linked = false;
                    break;
                }
            }
            k.path.push_back(number->second);
        }
        if (!linked) continue;
        k.path.push_back(0);
        const auto& comps = go->components_;
        k.path.push_back(static_cast<std::uint32_t>(
            std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; }) - comps.begin()));
        keyed.push_back(std::move(k));
    }
    if (keyed.size() > 1)
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.path < b.path; });
    found.clear();
    for (const Keyed& k : keyed) found.push_back(k.component);
    return found;
}

// The transform goes in as the first component, and ReplaceTransform relies on finding it at index
// 0. Its tick mask is zero, so Refresh adds it to no tick list. It is listed here but woken only
// by the RefreshHierarchy in Create.
GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene)
{
    isGameObject_ = true;
    auto transform = std::make_shared<Transform>();
    transform_ = transform.get();
    transform->AttachTo(this);
    transform->tickMask_ = 0;
    components_.push_back(std::move(transform));
    ObjectLifecycle::ListComponent(transform_, ComponentTypeOf<Transform>());
}

GameObject::~GameObject()
{
    // Objects dropped without a destroy (a store reset) leave no stale entries behind.
    for (auto& c : components_) ObjectLifecycle::UnlistComponent(c.get());
}

GameObject* GameObject::Create(std::string name) { return Create(std::move(name), nullptr); }

// A null scene means the active one. The object enters the store and its scene's root list before
// RefreshHierarchy, so it can be found by the time callbacks run. The returned pointer does not
// own the object; the store does.
GameObject* GameObject::Create(std::string name, Scene* scene)
{
    if (!State().initialized) throw std::logic_error("GameObject::Create before Runtime::Initialize");
    if (!scene) scene = SceneManager::GetActiveScene();
    auto go = std::make_shared<GameObject>(std::move(name), scene);
    ObjectLifecycle::Register(go);
    scene->AddRoot(go->transform_);
    GameObject* raw = go.get();
    ObjectLifecycle::RefreshHierarchy(raw);
    return raw;
}

// A real change is announced through the transform's change notice; setting the same layer sends
// none. Children keep their own layers.
void GameObject::SetLayer(int layer)
{
    if (layer_ == layer) return;
    layer_ = layer;
    if (transform_) transform_->NotifyChanged();
}

namespace {

// Built on first use, so a watcher can be added even while other files' static objects are still
// being constructed.
std::vector<ActiveSelfWatcher>& ActiveSelfWatchers()
{
    static std::vector<ActiveSelfWatcher> watchers;
    return watchers;
}

} // namespace

// Null and already listed watchers are ignored, so adding one twice still gives a single call for
// each change.
void AddActiveSelfWatcher(ActiveSelfWatcher watcher)
{
    auto& watchers = ActiveSelfWatchers();
    if (watcher && std::find(watchers.begin(), watchers.end(), watcher) == watchers.end()) watchers.push_back(watcher);
}

void RemoveActiveSelfWatcher(ActiveSelfWatcher watcher) { std::erase(ActiveSelfWatchers(), watcher); }

// Watchers hear of every change to the object's own flag, but the tree is refreshed only if the
// effective state changes. Switching on a child of an inactive parent sets activeSelf_ and calls
// the watchers, then returns because the child stays inactive.
void GameObject::SetActive(bool active)
{
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    for (ActiveSelfWatcher watcher : ActiveSelfWatchers()) watcher(*this);
    Transform* parent = transform_->Parent();
    bool parentActive = parent ? parent->GetGameObject()->activeInHierarchy_ : true;
    bool now = active && parentActive && scene_ && scene_->IsLive();
    if (now == activeInHierarchy_) return;
    ObjectLifecycle::RefreshHierarchy(this);
}

// The tick mask must be set before Refresh, which picks the tick lists from it. The component is
// also listed by type first, so its own Awake can already find it.
Component* GameObject::Attach(std::shared_ptr<Component> component, const ComponentType& type)
{
    component->AttachTo(this);
    component->tickMask_ = type.tickMask;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    ObjectLifecycle::ListComponent(raw, type);
    ObjectLifecycle::Refresh(raw);
    return raw->IsAlive() ? raw : nullptr;
}

// An unknown type, or one that can't be created, logs an error and gives null. A transform type
// does not become a second transform but takes the place of the present one.
Component* GameObject::AddComponent(TypeId type)
{
    const ComponentType* ct = ComponentTypeOf(type);
    if (!ct || !ct->create) {
        Debug::LogError("AddComponent: '" + (type ? type->FullName() : std::string("null")) +
                            "' is not a known component type",
                        this);
        return nullptr;
    }
    auto made = ct->create();
    if (ct->isTransform) {
        Component* raw = made.get();
        ReplaceTransform(std::move(made), *ct);
        return raw;
    }
    return Attach(std::move(made), *ct);
}

void GameObject::ReplaceTransform(std::shared_ptr<Component> component, const ComponentType& type)
{
    auto* replacement = ComponentCast<Transform>(component.get());
    if (!replacement) return;
    replacement->AttachTo(this);
    Transform* old = transform_;
    // Copied while the old transform is still the object's current one, before any pointer is
    // switched to the replacement.
    replacement->AdoptStateFrom(*old);
    transform_ = replacement;
    // Held until its identity is released: the slot was its last owner.
    std::shared_ptr<Component> retired = std::move(components_[0]);
    components_[0] = std::move(component);
    old->transform_ = replacement;
    // Each component holds its own pointer to the transform, so all of them must be moved over
    // before the old one is released.
    for (const auto& c : components_) c->transform_ = replacement;
    ObjectLifecycle::ListComponent(replacement, type);
    // The old transform dies with no callbacks: it never was a separate part of the object.
    old->destroyed_ = true;
    ObjectLifecycle::UnlistComponent(old);
    old->ReleaseIdentity();
}

// Returns the first match in attachment order, disabled components included; a type also matches
// components derived from it. A null type gives null.
Component* GameObject::GetComponent(TypeId type) const
{
    for (const auto& c : components_)
        if (!c->destroyed_ && type && type->IsInstance(c.get())) return c.get();
    return nullptr;
}

// Offers the message to every active and enabled component without stopping at the first that
// handles it, and returns whether at least one did.
bool GameObject::SendMessage(std::string_view method, const std::any& argument)
{
    bool handled = false;
    // Animation events send messages every frame: the list is lent, not made.
    static BufferLender<std::vector<Handle<Component>>> componentLists;
    auto comps = componentLists.Borrow();
    for (auto& c : components_) comps->emplace_back(c.get());
    for (auto& h : *comps) {
        Component* c = h.Get();
        // Tested just before each call, so a component that an earlier handler destroyed or
        // disabled is passed over.
        if (!c || !c->IsActiveAndEnabled()) continue;
        bool result = false;
        Guarded(c, [&] { result = c->OnMessage(method, argument); });
        handled = handled || result;
    }
    return handled;
}

bool GameObject::BroadcastMessage(std::string_view method, const std::any& argument)
{
    std::vector<GameObject*> order;
    PreOrder(this, order);
    std::vector<Handle<GameObject>> handles(order.begin(), order.end());
    bool handled = false;
    // SendMessage stands on the left of the || so that it runs for each object; the other way
    // round, the first handled message would end the broadcast.
    for (auto& h : handles)
        if (GameObject* go = h.Get(); go && go->activeInHierarchy_) handled = go->SendMessage(method, argument) || handled;
    return handled;
}

// Includes inactive objects, with the loaded scenes first. Each call walks every tree and builds a
// new list, and the pointers in it hold only until something is destroyed.
std::vector<GameObject*> GameObject::AllLive()
{
    std::vector<GameObject*> out;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (Transform* root : scene->Roots()) PreOrder(root->GetGameObject(), out);
    // A scene still being loaded counts too: its objects look each other up while they
    // wake, before the load has finished.
    for (int i = 0; i < SceneManager::SceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (scene->IsLoaded() || !scene->IsLive()) continue;
        for (Transform* root : scene->Roots()) PreOrder(root->GetGameObject(), out);
    }
    return out;
}

// A name with a slash is a path from a root: "/A/B/C" looks for root A and then "B/C" below it. A
// plain name is compared with every live object. Either way only objects active in the hierarchy
// are returned.
GameObject* GameObject::Find(std::string_view nameOrPath)
{
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        auto slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (Scene* scene : SceneManager::LoadedScenes())
            for (Transform* root : scene->Roots()) {
                if (root->GetGameObject()->Name() != rootName) continue;
                Transform* found = rest.empty() ? root : root->Find(rest);
                // An inactive match does not end the search, so a later root of the same name can
                // still supply an active one.
                if (found && found->GetGameObject()->activeInHierarchy_) return found->GetGameObject();
            }
        return nullptr;
    }
    for (GameObject* go : AllLive())
        if (go->activeInHierarchy_ && go->name_ == nameOrPath) return go;
    return nullptr;
}

// Returns the first active match in the order of AllLive, or null if there is none.
GameObject* GameObject::FindWithTag(std::string_view tag)
{
    for (GameObject* go : AllLive())
        if (go->activeInHierarchy_ && go->tag_ == tag) return go;
    return nullptr;
}

// Gives the active matches in the order of AllLive, and an empty list when nothing carries the
// tag.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag)
{
    std::vector<GameObject*> out;
    for (GameObject* go : AllLive())
        if (go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
    return out;
}

} // namespace Engine
