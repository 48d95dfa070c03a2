#include "engine/ui/internal/UiSystem.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiGuard.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Engine::detail {

// The list is allocated once and never freed, so it can still be used by objects destroyed late
// during program exit, whatever the order of static destruction.
std::vector<Canvas*>& EnabledCanvases()
{
    static auto* list = new std::vector<Canvas*>();
    return *list;
}

std::size_t& AwakeCanvases()
{
    static std::size_t count = 0;
    return count;
}

std::vector<Handle<UIBehaviour>>& LayoutControllers()
{
    static auto* list = new std::vector<Handle<UIBehaviour>>();
    return *list;
}

// Adding an item that is already listed does nothing, so repeated calls are harmless.
void RegisterIn(std::vector<Handle<UIBehaviour>>& list, UIBehaviour* item)
{
    EnsureUiSystems();
    Handle<UIBehaviour> h(item);
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

// Also sweeps out handles whose object has died, so entries that never unregistered do not pile
// up.
void UnregisterFrom(std::vector<Handle<UIBehaviour>>& list, UIBehaviour* item)
{
    Handle<UIBehaviour> h(item);
    std::erase_if(list, [&](const Handle<UIBehaviour>& e) { return e == h || !e.IsAlive(); });
}

namespace {

// Appends where an object stands in hierarchy order: its scene, then sibling indices
// from the root.
void AppendHierarchyKey(const Transform* t, std::vector<std::uintptr_t>& keys)
{
    // Keys of several objects share one vector, so only the part appended from here on is
    // reversed.
    const std::size_t start = keys.size();
    const Scene* scene = t->GetGameObject()->GetScene();
    // Indices are gathered from the object upwards and then turned round. A canvas at index 0
    // under a root at index 2 pushes 0, 2, scene and ends up as scene, 2, 0, which compares from
    // the root down.
    for (; t; t = t->Parent()) keys.push_back(static_cast<std::uintptr_t>(t->GetSiblingIndex()));
    keys.push_back(reinterpret_cast<std::uintptr_t>(scene));
    std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.end());
}

// A camera canvas whose camera is missing or destroyed counts as an overlay.
bool IsOverlay(const Canvas* root)
{
    return root->renderMode == RenderMode::ScreenSpaceOverlay ||
           (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera.IsAlive());
}

// Visits parents before children and siblings in order, so later entries lie on top. `depth` is
// shared by reference and keeps counting across roots, while `sorting` is passed by value, so an
// override holds for that subtree only: with a root at order 0 and a nested override at 5,
// graphics after the nested canvas are back at 0.
void Walk(Transform* t, Canvas* root, Canvas* sorting, int& depth, std::vector<DrawnGraphic>& out)
{
    GameObject* go = t->GetGameObject();
    if (!go->ActiveInHierarchy()) return;
    if (Canvas* c = go->GetComponent<Canvas>(); c && c != root) {
        // A disabled canvas hides what it holds.
        if (!c->Enabled()) return;
        if (c->overrideSorting) sorting = c;
    }
    for (Graphic* g : go->GetComponents<Graphic>()) {
        if (!g->Enabled()) continue;
        DrawnGraphic d;
        d.graphic = g;
        d.rootCanvas = root;
        d.sortingCanvas = sorting;
        d.sortingOrder = sorting->sortingOrder;
        d.depth = depth++;
        d.overlay = IsOverlay(root);
        out.push_back(d);
    }
    for (Transform* child : t->Children()) Walk(child, root, sorting, depth, out);
}

} // namespace

void RootCanvasesInOrder(std::vector<Canvas*>& roots)
{
    roots.clear();
    for (Canvas* c : EnabledCanvases())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    // Runs twice a frame: the keys are lent, one run of `keys` per root.
    static BufferLender<std::vector<std::uintptr_t>> keyLists;
    static BufferLender<std::vector<std::pair<std::size_t, std::size_t>>> runLists;
    auto keys = keyLists.Borrow();
    auto runs = runLists.Borrow();
    for (Canvas* c : roots) {
        // Runs are kept as index pairs rather than iterators, because `keys` may reallocate while
        // later roots append to it.
        const std::size_t start = keys->size();
        AppendHierarchyKey(c->GetTransform(), *keys);
        runs->emplace_back(start, keys->size());
    }
    // Where one key is the beginning of another, the shorter comes first, so an ancestor precedes
    // its descendants.
    auto before = [&](std::size_t a, std::size_t b) {
        const auto at = [&](std::size_t i) { return keys->begin() + static_cast<std::ptrdiff_t>(i); };
        return std::lexicographical_compare(at((*runs)[a].first), at((*runs)[a].second), at((*runs)[b].first),
                                            at((*runs)[b].second));
    };
    // Insertion sort: stable, in place, and there are a handful of roots.
    for (std::size_t i = 1; i < roots.size(); ++i)
        for (std::size_t j = i; j > 0 && before(j, j - 1); --j) {
            std::swap(roots[j], roots[j - 1]);
            // The run must move with its canvas, or before() would compare the keys of the wrong
            // roots.
            std::swap((*runs)[j], (*runs)[j - 1]);
        }
}

std::vector<Canvas*> RootCanvasesInOrder()
{
    std::vector<Canvas*> roots;
    RootCanvasesInOrder(roots);
    return roots;
}

std::vector<DrawnGraphic> CollectDrawnGraphics()
{
    std::vector<DrawnGraphic> out;
    int depth = 0;
    for (Canvas* root : RootCanvasesInOrder()) Walk(root->GetTransform(), root, root, depth, out);
    // Without an event camera a canvas sorts as if its camera depth were 0.
    auto cameraDepth = [](const DrawnGraphic& d) {
        Camera* cam = d.overlay ? nullptr : d.rootCanvas->EventCamera();
        return cam ? cam->depth : 0.0f;
    };
    // Back to front: other canvases under overlays; then camera order, sorting order
    // and hierarchy order.
    std::stable_sort(out.begin(), out.end(), [&](const DrawnGraphic& a, const DrawnGraphic& b) {
        // Decided before anything else: an overlay with sorting order -10 still lands over a
        // camera canvas with order 100.
        if (a.overlay != b.overlay) return !a.overlay;
        if (!a.overlay) {
            const float da = cameraDepth(a), db = cameraDepth(b);
            if (da != db) return da < db;
        }
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth < b.depth;
    });
    return out;
}

void UpdateCanvases()
{
    // Twice a frame: the lists are lent, not made.
    static BufferLender<std::vector<Handle<Canvas>>> canvasLists;
    auto canvases = canvasLists.Borrow();
    // As much room as the list copied, which has room for every canvas awake: the copy
    // grows only when a canvas wakes, never when more of them are enabled at once.
    canvases->reserve(EnabledCanvases().capacity());
    canvases->assign(EnabledCanvases().begin(), EnabledCanvases().end());
    // Scalers first: the root rectangles follow their scale factors.
    for (const auto& h : *canvases) {
        Canvas* c = h.Get();
        if (!c || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        UiGuard(c, [c] {
            if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->IsActiveAndEnabled()) scaler->Apply();
            c->UpdateRootRect();
        });
    }
    // The rest of the rectangles follow their parents as they change: only the new ones
    // (made, copied or read from content since the last update) are left to place.
    RectTransform::ApplyDirty();
    LayoutRebuilder::RebuildAll();
}

void EnsureUiSystems()
{
    static const bool registered = [] {
        Runtime::AddSystem(FramePhase::Update, -100, "ui.events", [] {
            UpdateCanvases();
            if (EventSystem* es = EventSystem::current; es && es->IsActiveAndEnabled()) es->Process();
        });
        Runtime::AddSystem(FramePhase::LateUpdate, 1000, "ui.canvases", &UpdateCanvases);
        Runtime::ShuttingDown().Connect([] {
            EnabledCanvases().clear();
            AwakeCanvases() = 0;
            LayoutControllers().clear();
            EnabledEventSystems().clear();
            RefreshCurrentEventSystem();
        });
        return true;
    }();
    (void)registered;
}

namespace {
// Registers the systems during static initialization, so they do not depend on a layout controller
// being registered first.
[[maybe_unused]] const bool kSystems = (EnsureUiSystems(), true);
} // namespace

} // namespace Engine::detail
