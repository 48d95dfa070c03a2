#include "engine/ui/RectTransform.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/internal/UiGuard.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

namespace {

bool SameXY(const Vector3& local, const Vector2& applied) { return local.x == applied.x && local.y == applied.y; }
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

// Counts the changes that can move a rectangle (stored values, a re-parent, a read from
// content). A pass over a tree hands each rectangle its parent's, computed once, as long as
// this count stays where it was; when a callback of the pass changed something, the rest
// of the pass reads each parent's rectangle afresh.
std::uint64_t g_rectChanges = 0;

std::uint64_t g_applyCount = 0;

// The rectangles with the dirty mark, in the order they got it; a slot whose rectangle
// was applied or destroyed since holds nullptr until the next pass empties the list.
std::vector<RectTransform*>& DirtyRects()
{
    static auto* list = new std::vector<RectTransform*>();
    return *list;
}

} // namespace

RectTransform::RectTransform() { MarkRectDirty(); }

RectTransform::~RectTransform() { ClearRectDirty(); }

void RectTransform::MarkRectDirty()
{
    if (dirtySlot_ >= 0) return;
    auto& list = DirtyRects();
    dirtySlot_ = static_cast<std::int32_t>(list.size());
    list.push_back(this);
}

void RectTransform::ClearRectDirty()
{
    if (dirtySlot_ < 0) return;
    DirtyRects()[static_cast<std::size_t>(dirtySlot_)] = nullptr;
    dirtySlot_ = -1;
}

std::uint64_t RectTransform::ApplyCount() { return g_applyCount; }

RectTransform* UIBehaviour::GetRectTransform() const { return ComponentCast<RectTransform>(GetTransform()); }

RectTransform* RectTransform::ParentRect() const { return ComponentCast<RectTransform>(Parent()); }

Rect RectTransform::ParentRectValue() const
{
    RectTransform* parent = ParentRect();
    return parent ? parent->GetRect() : Rect::zero;
}

// Leaves anchoredPosition out, so comparing two results tells a change of size or pivot from a
// mere move. With a parent 800 wide, anchors 0 and 1, sizeDelta.x -20 and pivot 0.5, the width is
// 780 and x runs from -390 to 390.
Rect RectTransform::ComputeRect(const Rect& parentRect) const
{
    Vector2 size = parentRect.Size() * (anchorMax - anchorMin) + sizeDelta;
    return Rect(-(pivot * size), size);
}

// The point in the parent's space that anchoredPosition is measured from. For a parent running
// from -400 to 400 with anchors 0.25 and 0.75, low is -200 and high is 200: pivot 0.5 gives 0,
// pivot 0 gives -200.
Vector2 RectTransform::AnchorReference(const Rect& parentRect) const
{
    Vector2 low = parentRect.Min() + parentRect.Size() * anchorMin;
    Vector2 high = parentRect.Min() + parentRect.Size() * anchorMax;
    return low + (high - low) * pivot;
}

// Recurses through the parent rectangles on each call, so the cost grows with depth. It needs no
// applied position and changes nothing.
Rect RectTransform::GetRect() const { return ComputeRect(ParentRectValue()); }

void RectTransform::WriteLocal(const Vector2& position)
{
    Vector3 local = LocalPosition();
    // Recorded before the transform moves, so a query made while SetLocalPosition runs takes this
    // position for the rectangle's own write, not for an outside move.
    appliedLocal_ = position;
    if (local.x == position.x && local.y == position.y) return;
    SetLocalPosition(Vector3(position.x, position.y, local.z));
}

// The passes that hand each rectangle its parent's.
struct RectTransformAccess {
    // EnsureApplied with the parent's rectangle as it is now, known to the caller.
    static void Apply(RectTransform& rt, const Rect& parentRect);
    // Applies the rectangle and every one above it, from the top; returns its rectangle.
    static Rect ApplyChain(const RectTransform& rt);
    static Rect ParentRectValue(const RectTransform& rt) { return rt.ParentRectValue(); }
    static Rect ComputeRect(const RectTransform& rt, const Rect& parentRect) { return rt.ComputeRect(parentRect); }
};

void RectTransform::EnsureApplied() { RectTransformAccess::Apply(*this, ParentRectValue()); }

void RectTransformAccess::Apply(RectTransform& rt, const Rect& parentRect)
{
    ++g_applyCount;
    rt.ClearRectDirty();
    const Handle<Transform> parent(rt.Parent());
    const Vector3 local = rt.LocalPosition();
    const bool localMoved = !SameXY(local, rt.appliedLocal_);

    if (!rt.applied_) {
        // A new or copied rectangle: its stored values hold unless the transform was
        // placed since (a copy put at a world pose, a plain transform replaced).
        const Rect oldRect = rt.ComputeRect(rt.appliedParentRect_);
        rt.applied_ = true;
        rt.appliedParent_ = parent;
        rt.appliedParentRect_ = parentRect;
        if (localMoved) {
            rt.anchoredPosition = Vector2(local.x, local.y) - rt.AnchorReference(parentRect);
            rt.appliedLocal_ = Vector2(local.x, local.y);
        } else {
            rt.WriteLocal(rt.AnchorReference(parentRect) + rt.anchoredPosition);
        }
        const std::uint64_t changes = g_rectChanges;
        const Rect rect = rt.ComputeRect(parentRect);
        if (rect != oldRect) rt.NotifyDimensionsChanged();
        // Always the children: they may have been placed in what stood here before (a
        // plain transform this rectangle replaced, the values content read over).
        rt.PropagateToChildren(rect, changes);
        return;
    }

    const bool sameParent = parent == rt.appliedParent_;
    const bool parentResized = parentRect != rt.appliedParentRect_;
    if (!localMoved && sameParent && !parentResized) return;

    const Rect oldRect = rt.ComputeRect(rt.appliedParentRect_);
    if (localMoved)
        rt.anchoredPosition = Vector2(local.x, local.y) - rt.AnchorReference(sameParent ? rt.appliedParentRect_ : parentRect);
    // Same parent: follow its new rectangle. New parent: a kept world pose stays put,
    // kept local values are re-anchored in the new parent.
    const bool write = sameParent ? parentResized : !localMoved;
    rt.appliedParent_ = parent;
    rt.appliedParentRect_ = parentRect;
    if (write)
        rt.WriteLocal(rt.AnchorReference(parentRect) + rt.anchoredPosition);
    else
        rt.appliedLocal_ = Vector2(local.x, local.y);
    const std::uint64_t changes = g_rectChanges;
    if (const Rect rect = rt.ComputeRect(parentRect); rect != oldRect) {
        rt.NotifyDimensionsChanged();
        rt.PropagateToChildren(rect, changes);
    }
}

void RectTransform::EnsureChainApplied() const { RectTransformAccess::ApplyChain(*this); }

Rect RectTransformAccess::ApplyChain(const RectTransform& self)
{
    // Every canvas runs this every frame: the list is lent, not made.
    static BufferLender<std::vector<RectTransform*>> chains;
    auto chain = chains.Borrow();
    for (Transform* t = const_cast<RectTransform*>(&self); t; t = t->Parent())
        if (auto* rt = ComponentCast<RectTransform>(t)) chain->push_back(rt);
    // From the top down, each rectangle from the one its parent just got.
    const std::uint64_t changes = g_rectChanges;
    std::optional<Rect> rect;
    const RectTransform* above = nullptr;
    for (auto it = chain->rbegin(); it != chain->rend(); ++it) {
        RectTransform& rt = **it;
        // The rectangle just computed serves only for a direct child: with a plain transform in
        // between, ParentRect() is null and the parent counts as zero. As the count only grows,
        // one change by a callback ends the reuse for the rest of the loop.
        const Rect parentRect = rect && g_rectChanges == changes && rt.ParentRect() == above ? *rect : rt.ParentRectValue();
        Apply(rt, parentRect);
        rect = rt.ComputeRect(parentRect);
        above = &rt;
    }
    return rect && g_rectChanges == changes ? *rect : self.GetRect();
}

template <class Fn>
void RectTransform::Modify(Fn&& change)
{
    EnsureApplied();
    const Rect parentRect = appliedParentRect_;
    const Rect oldRect = ComputeRect(parentRect);
    ++g_rectChanges;
    change();
    WriteLocal(AnchorReference(parentRect) + anchoredPosition);
    const std::uint64_t changes = g_rectChanges;
    if (const Rect rect = ComputeRect(parentRect); rect != oldRect) {
        NotifyDimensionsChanged();
        PropagateToChildren(rect, changes);
    }
}

void RectTransform::NotifyDimensionsChanged()
{
    GameObject* go = GetGameObject();
    if (!go) return;
    // Handles are gathered first because a callback may add or destroy components; one that is
    // gone or disabled by its turn is skipped.
    std::vector<Handle<Component>> components;
    for (const auto& c : go->Components())
        if (c.get() != this) components.emplace_back(c.get());
    for (const auto& h : components) {
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        detail::UiGuard(c, [c] {
            if (auto* ui = ComponentCast<UIBehaviour>(c))
                ui->OnRectTransformDimensionsChange();
            else
                c->OnMessage("OnRectTransformDimensionsChange", {});
        });
    }
}

void RectTransform::PropagateToChildren(const Rect& own, std::uint64_t changes)
{
    if (Children().empty()) return;
    std::vector<Handle<RectTransform>> children;
    for (Transform* child : Children())
        if (auto* rt = ComponentCast<RectTransform>(child)) children.emplace_back(rt);
    for (const auto& h : children) {
        RectTransform* rt = h.Get();
        if (!rt) continue;
        // A callback that changed a rectangle may have changed this one or moved the child.
        if (g_rectChanges == changes && rt->Parent() == this)
            RectTransformAccess::Apply(*rt, own);
        else
            rt->EnsureApplied();
    }
}

void RectTransform::ApplyDirty()
{
    // Rectangles made by a callback of the pass join the list and are applied in it.
    auto& list = DirtyRects();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (RectTransform* rt = list[i]) RectTransformAccess::ApplyChain(*rt);
    // Each was applied in its turn; one marked again after its turn waits for the next pass.
    std::size_t kept = 0;
    for (RectTransform* rt : list)
        if (rt) {
            rt->dirtySlot_ = static_cast<std::int32_t>(kept);
            list[kept++] = rt;
        }
    list.resize(kept);
}

void RectTransform::OnHierarchyChanged()
{
    ++g_rectChanges;
    EnsureApplied();
}

void RectTransform::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    auto read = [&](const char* key, Vector2& field) {
        if (auto it = value.find(key); it != value.end()) Json::Read(*it, field, ctx);
    };
    read("anchorMin", anchorMin);
    read("anchorMax", anchorMax);
    read("pivot", pivot);
    read("sizeDelta", sizeDelta);
    read("anchoredPosition", anchoredPosition);
    // The stored values hold: the next query places the transform from them.
    ++g_rectChanges;
    applied_ = false;
    MarkRectDirty();
    const Vector3 local = LocalPosition();
    appliedLocal_ = Vector2(local.x, local.y);
}

void RectTransform::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    Json::Write(value["anchorMin"], anchorMin, ctx);
    Json::Write(value["anchorMax"], anchorMax, ctx);
    Json::Write(value["pivot"], pivot, ctx);
    Json::Write(value["sizeDelta"], sizeDelta, ctx);
    // Read through the getter, which takes in a direct move first; the bare field could be out of
    // date.
    Json::Write(value["anchoredPosition"], AnchoredPosition(), ctx);
}

void RectTransform::ForceUpdateRectTransforms()
{
    // Each canvas's tree, twice a frame: every rectangle is computed once, from the one
    // its parent got just before, instead of from the whole chain above it.
    struct Pending {
        Transform* transform;
        Rect parentRect; // the rectangle of its parent (zero under a plain transform)
    };
    const std::uint64_t changes = g_rectChanges;
    const Rect own = RectTransformAccess::ApplyChain(*this);
    static BufferLender<std::vector<Pending>> stacks;
    auto stack = stacks.Borrow();
    // Pushed in reverse, so the stack yields children in their order, each subtree finished before
    // the next sibling.
    for (auto it = Children().rbegin(); it != Children().rend(); ++it) stack->push_back({*it, own});
    while (!stack->empty()) {
        const Pending next = stack->back();
        stack->pop_back();
        Transform* t = next.transform;
        Rect childrenParent = Rect::zero;
        if (auto* rt = ComponentCast<RectTransform>(t)) {
            // After a change by a callback, the rectangles already on the stack may be stale, so
            // they are ignored from then on.
            const Rect parentRect =
                g_rectChanges == changes ? next.parentRect : RectTransformAccess::ParentRectValue(*rt);
            RectTransformAccess::Apply(*rt, parentRect);
            childrenParent =
                g_rectChanges == changes ? RectTransformAccess::ComputeRect(*rt, parentRect) : rt->GetRect();
        }
        for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack->push_back({*it, childrenParent});
    }
}

// --- stored values ---

void RectTransform::SetAnchorMin(const Vector2& value)
{
    if (anchorMin.x == value.x && anchorMin.y == value.y) return;
    Modify([&] { anchorMin = value; });
}

void RectTransform::SetAnchorMax(const Vector2& value)
{
    if (anchorMax.x == value.x && anchorMax.y == value.y) return;
    Modify([&] { anchorMax = value; });
}

void RectTransform::SetAnchors(const Vector2& min, const Vector2& max)
{
    if (Same(anchorMin, min) && Same(anchorMax, max)) return;
    Modify([&] {
        anchorMin = min;
        anchorMax = max;
    });
}

void RectTransform::SetPivot(const Vector2& value)
{
    if (pivot.x == value.x && pivot.y == value.y) return;
    Modify([&] { pivot = value; });
}

void RectTransform::SetSizeDelta(const Vector2& value)
{
    if (sizeDelta.x == value.x && sizeDelta.y == value.y) return;
    Modify([&] { sizeDelta = value; });
}

Vector2 RectTransform::AnchoredPosition() const
{
    const_cast<RectTransform*>(this)->EnsureApplied();
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(const Vector2& value)
{
    // Layouts and scroll areas set the same values every frame: those cost a comparison,
    // once a transform moved directly is read back.
    EnsureApplied();
    if (Same(anchoredPosition, value)) return;
    Modify([&] { anchoredPosition = value; });
}

Vector3 RectTransform::AnchoredPosition3D() const
{
    Vector2 p = AnchoredPosition();
    return Vector3(p.x, p.y, LocalPosition().z);
}

void RectTransform::SetAnchoredPosition3D(const Vector3& value)
{
    SetAnchoredPosition(Vector2(value.x, value.y));
    Vector3 local = LocalPosition();
    if (local.z != value.z) SetLocalPosition(Vector3(local.x, local.y, value.z));
}

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta * pivot; }

Vector2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta * (Vector2::one - pivot); }

void RectTransform::SetOffsetMin(const Vector2& value)
{
    // Moves the lower-left corner and keeps the upper-right one. With sizeDelta.x 100, pivot 0.5
    // and position 0, the offsets are -50 and 50; setting -30 gives offset 20, size 80 and
    // position 10, so the upper offset is still 50.
    Modify([&] {
        Vector2 offset = value - (anchoredPosition - sizeDelta * pivot);
        sizeDelta -= offset;
        anchoredPosition += offset * (Vector2::one - pivot);
    });
}

void RectTransform::SetOffsetMax(const Vector2& value)
{
    Modify([&] {
        Vector2 offset = value - (anchoredPosition + sizeDelta * (Vector2::one - pivot));
        sizeDelta += offset;
        anchoredPosition += offset * pivot;
    });
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const
{
    Rect r = GetRect();
    return {Vector3(r.XMin(), r.YMin(), 0), Vector3(r.XMin(), r.YMax(), 0), Vector3(r.XMax(), r.YMax(), 0),
            Vector3(r.XMax(), r.YMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    // The matrix depends on the local positions of the rectangles above too, so the whole chain is
    // applied before it is read.
    EnsureChainApplied();
    auto corners = GetLocalCorners();
    const Matrix4x4& m = LocalToWorldMatrix();
    for (auto& c : corners) c = m.MultiplyPoint3x4(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int i = static_cast<int>(axis);
    const Vector2 parentSize = ParentRectValue().Size();
    Vector2 delta = sizeDelta;
    // ComputeRect solved for sizeDelta: for size 700 in a parent 800 wide with anchors 0 and 1,
    // the delta is -100.
    delta[i] = size - parentSize[i] * (anchorMax[i] - anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    const float position = fromEnd ? -inset - size * (1.0f - pivot[axis]) : inset + size * pivot[axis];
    // A layout group places every child like this in every canvas update: a child already
    // there costs a comparison.
    EnsureApplied();
    if (anchorMin[axis] == anchor && anchorMax[axis] == anchor && sizeDelta[axis] == size &&
        anchoredPosition[axis] == position)
        return;
    Modify([&] {
        anchorMin[axis] = anchor;
        anchorMax[axis] = anchor;
        sizeDelta[axis] = size;
        anchoredPosition[axis] = position;
    });
}

} // namespace Engine
