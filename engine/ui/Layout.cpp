/*
 * Turns layout controllers into layout roots, rebuilds the tree under each root, and resolves the
 * sizes an object reports. RebuildAll collects distinct roots from the registered controllers and
 * ForceRebuildLayoutImmediate climbs to a single one; both end in Rebuild, which walks the tree
 * through CalculateInputs and ApplyControllers once per axis. The LayoutUtility queries cache
 * nothing: they ask the active elements on every call, so a group's answer is as fresh as its last
 * calculated input.
 */
#include "engine/ui/Layout.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiGuard.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <limits>

namespace Engine {

namespace {

// Every layout is rebuilt in each canvas update, and the sizes are asked many times per
// child: the lists below are lent, not made (a callback that rebuilds again borrows others).
template <class I>
BufferLender<std::vector<I*>>& Lists()
{
    static BufferLender<std::vector<I*>> lender;
    return lender;
}

BufferLender<std::vector<Transform*>>& ChildLists()
{
    static BufferLender<std::vector<Transform*>> lender;
    return lender;
}

// Appends in component order and does not clear the list, so callers must pass an empty one. A
// null rectangle adds nothing.
template <class I>
void ActiveComponents(const RectTransform* rect, std::vector<I*>& out)
{
    if (!rect || !rect->GetGameObject()) return;
    for (const auto& c : rect->GetGameObject()->Components())
        if (auto* i = ComponentCast<I>(c.get()); i && c->IsActiveAndEnabled()) out.push_back(i);
}

bool HasLayoutGroup(const RectTransform* rect)
{
    if (!rect || !rect->GetGameObject()) return false;
    for (const auto& c : rect->GetGameObject()->Components())
        if (ComponentCast<ILayoutGroup>(c.get()) && c->IsActiveAndEnabled()) return true;
    return false;
}

// Children come before the object's own elements, so a group can total sizes its children have
// already calculated. A child that is a plain transform casts to null and ends the walk there.
void CalculateInputs(RectTransform* rect, bool horizontal)
{
    if (!rect) return;
    auto elements = Lists<ILayoutElement>().Borrow();
    ActiveComponents<ILayoutElement>(rect, *elements);
    // An object with no element and no group ends the walk: anything below it is a
    // layout root of its own.
    if (elements->empty() && !HasLayoutGroup(rect)) return;
    {
        // The loop runs over a copy because a callback further down may add or remove children,
        // which would invalidate iterators into the live list.
        auto children = ChildLists().Borrow();
        children->assign(rect->Children().begin(), rect->Children().end());
        for (Transform* child : *children) CalculateInputs(ComponentCast<RectTransform>(child), horizontal);
    }
    for (ILayoutElement* e : *elements)
        detail::UiGuard(rect, [&] {
            if (horizontal)
                e->CalculateLayoutInputHorizontal();
            else
                e->CalculateLayoutInputVertical();
        });
}

// Parent before children, the reverse of CalculateInputs. An object without an active controller
// ends this walk, even if it has elements whose inputs were calculated.
void ApplyControllers(RectTransform* rect, bool horizontal)
{
    if (!rect) return;
    auto controllers = Lists<ILayoutController>().Borrow();
    ActiveComponents<ILayoutController>(rect, *controllers);
    if (controllers->empty()) return;
    auto run = [&](ILayoutController* c) {
        detail::UiGuard(rect, [&] {
            if (horizontal)
                c->SetLayoutHorizontal();
            else
                c->SetLayoutVertical();
        });
    };
    // Controllers that size their own rectangle go first: groups place children in it.
    for (ILayoutController* c : *controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) run(c);
    for (ILayoutController* c : *controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) run(c);
    auto children = ChildLists().Borrow();
    children->assign(rect->Children().begin(), rect->Children().end());
    for (Transform* child : *children) ApplyControllers(ComponentCast<RectTransform>(child), horizontal);
}

// Climbs while the direct parent has an active group. With groups on A and B in A > B > C, the
// root of C is A; with B's group disabled, C is its own root. The rectangle must not be null.
RectTransform* LayoutRootOf(RectTransform* rect)
{
    RectTransform* root = rect;
    while (RectTransform* parent = root->ParentRect()) {
        if (!HasLayoutGroup(parent)) break;
        root = parent;
    }
    return root;
}

int DepthOf(const Transform* t)
{
    int d = 0;
    for (const Transform* p = t->Parent(); p; p = p->Parent()) ++d;
    return d;
}

// The order matters: widths are set before height inputs are calculated, so an element whose
// height depends on its width reads the new one.
void Rebuild(RectTransform* root)
{
    CalculateInputs(root, true);
    ApplyControllers(root, true);
    CalculateInputs(root, false);
    ApplyControllers(root, false);
}

} // namespace

// A null rectangle gives 0, not defaultValue.
float LayoutUtility::GetLayoutProperty(const RectTransform* rect,
                                       const std::function<float(const ILayoutElement&)>& property, float defaultValue)
{
    if (!rect) return 0.0f;
    float result = defaultValue;
    int bestPriority = std::numeric_limits<int>::min();
    auto elements = Lists<ILayoutElement>().Borrow();
    ActiveComponents<ILayoutElement>(rect, *elements);
    for (ILayoutElement* e : *elements) {
        const int priority = e->LayoutPriority();
        if (priority < bestPriority) continue;
        const float value = property(*e);
        // Skipped before bestPriority rises, so a silent element does not shut out lower
        // priorities: 50 at priority 0, then -1 at priority 1, gives 50; a further 30 at priority
        // 1 gives 30.
        if (value < 0.0f) continue; // no opinion
        if (priority > bestPriority) {
            result = value;
            bestPriority = priority;
        } else if (value > result) {
            result = value;
        }
    }
    return result;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis)
{
    return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.MinWidth(); }, 0.0f)
                     : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.MinHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis)
{
    const float preferred =
        axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0.0f)
                  : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0.0f);
    // The two sizes are resolved separately and may come from different elements: minimum 60 and
    // preferred 40 give 60.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis)
{
    return axis == 0 ? GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0.0f)
                     : GetLayoutProperty(rect, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0.0f);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect)
{
    if (!IsAlive(rect)) return;
    Rebuild(LayoutRootOf(rect));
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform*) {}

void LayoutRebuilder::RebuildAll()
{
    auto& controllers = detail::LayoutControllers();
    std::erase_if(controllers, [](const Handle<UIBehaviour>& h) { return !h.IsAlive(); });
    if (controllers.empty()) return;
    static BufferLender<std::vector<Handle<UIBehaviour>>> controllerLists;
    static BufferLender<std::vector<RectTransform*>> rootLists;
    static BufferLender<std::vector<Handle<RectTransform>>> handleLists;
    auto copies = controllerLists.Borrow();
    copies->assign(controllers.begin(), controllers.end());
    auto roots = rootLists.Borrow();
    for (const auto& h : *copies) {
        UIBehaviour* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        RectTransform* rect = c->GetRectTransform();
        if (!rect) continue;
        RectTransform* root = LayoutRootOf(rect);
        // Nested groups share a root: an outer group holding three inner ones registers four
        // controllers but is rebuilt once.
        if (std::find(roots->begin(), roots->end(), root) == roots->end()) roots->push_back(root);
    }
    // Outer layouts first: an inner root may sit in a rectangle an outer one sizes.
    std::stable_sort(roots->begin(), roots->end(),
                     [](const RectTransform* a, const RectTransform* b) { return DepthOf(a) < DepthOf(b); });
    // Raw pointers suffice up to here; from now on layout callbacks run and may destroy a root
    // still waiting, whose handle then yields null and is skipped.
    auto handles = handleLists.Borrow();
    handles->assign(roots->begin(), roots->end());
    for (const auto& h : *handles)
        if (RectTransform* root = h.Get()) Rebuild(root);
}

} // namespace Engine
