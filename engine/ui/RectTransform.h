// Rectangles of the UI: a transform whose position and size follow anchors in the
// parent's rectangle.
//
// Anchors (anchorMin, anchorMax) are fractions of the parent's rectangle; the pivot is
// a fraction of the own rectangle. The rectangle's size is the anchored span of the
// parent plus sizeDelta; anchoredPosition places the pivot relative to the anchor point
// (the pivot-weighted point between the anchors). A parent that is not a rectangle
// counts as an empty one at its origin.
//
// anchoredPosition and sizeDelta are the stored values: when a parent's rectangle
// changes (or the object is re-parented keeping its local values), the local position
// follows so they stay. Moving the transform directly (SetLocalPosition, SetPosition,
// a re-parent keeping the world pose) moves the rectangle, and anchoredPosition is
// read back from where it went. A size or pivot change reaches the object's
// components through OnRectTransformDimensionsChange, and the children's rectangles
// follow at once.
//
// A rectangle made, copied or read from content carries a dirty mark until it is applied
// (placed in its parent for the first time); a canvas update applies the marked ones and,
// through them, their children, and nothing else: an untouched tree costs nothing. A
// transform moved directly is read back when the rectangle is next queried or applied.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace Engine {

class RectTransform : public Transform {
public:
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };

    const Vector2& AnchorMin() const { return anchorMin; }
    void SetAnchorMin(const Vector2& value);
    const Vector2& AnchorMax() const { return anchorMax; }
    void SetAnchorMax(const Vector2& value);
    // Both anchors at once (one change, one notification).
    void SetAnchors(const Vector2& min, const Vector2& max);
    const Vector2& Pivot() const { return pivot; }
    void SetPivot(const Vector2& value);
    const Vector2& SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(const Vector2& value);
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& value);
    // anchoredPosition with the local z.
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& value);
    // Lower-left corner relative to the lower-left anchor, and upper-right corner
    // relative to the upper-right anchor.
    Vector2 OffsetMin() const;
    void SetOffsetMin(const Vector2& value);
    Vector2 OffsetMax() const;
    void SetOffsetMax(const Vector2& value);

    // The rectangle in the object's own space (its origin is the pivot).
    Rect GetRect() const;
    // Corners in the object's space and in the world: bottom-left, top-left, top-right,
    // bottom-right. World corners of a screen-space canvas are pixels.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Makes the size along an axis `size` keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the axis of `edge` to that edge of the parent and places the rectangle
    // `inset` from it with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    RectTransform();
    ~RectTransform() override;

    RectTransform* ParentRect() const;
    // Brings the local positions of this object and its descendants up to date with
    // their parents' rectangles (done by every query; needed only by code that reads
    // the plain transform of a copy made this frame).
    void ForceUpdateRectTransforms();

    // Applies every rectangle that carries the dirty mark, parents before children (the
    // canvas update's pass; main thread only).
    static void ApplyDirty();
    // Times a rectangle was checked against its parent and its transform so far, whether
    // or not it had to move: what the layout passes cost (tests and tools).
    static std::uint64_t ApplyCount();
    bool IsDirty() const { return dirtySlot_ >= 0; }

    // Copied by Instantiate (with the bookkeeping that tells a copy's placement apart).
    // The template is brought up to date first: one moved directly since it was last
    // applied hands its copy the anchored position it has where it stands.
    template <class BrimVisitor>
    void VisitFields(BrimVisitor& visitor)
    {
        if constexpr (std::is_same_v<BrimVisitor, detail::FieldAddressCollector>)
            if (applied_) EnsureApplied();
        visitor("anchorMin", anchorMin);
        visitor("anchorMax", anchorMax);
        visitor("pivot", pivot);
        visitor("sizeDelta", sizeDelta);
        visitor("anchoredPosition", anchoredPosition);
        visitor("appliedLocal_", appliedLocal_);
    }

    // Content form: {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
    // "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}; missing keys
    // keep their defaults.
    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

protected:
    void OnHierarchyChanged() override;

private:
    friend struct RectTransformAccess;

    Rect ComputeRect(const Rect& parentRect) const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    Rect ParentRectValue() const;
    // Takes in moves of the transform and changes of the parent's rectangle.
    void EnsureApplied();
    void EnsureChainApplied() const;
    // Applies a change of the stored values: moves the transform, tells the
    // components and the children when the rectangle changed.
    template <class Fn>
    void Modify(Fn&& change);
    void WriteLocal(const Vector2& position);
    void NotifyDimensionsChanged();
    // Applies the children in this rectangle's `own` (its rectangle when the rectangle
    // count stood at `changes`; read afresh when a callback changed one since).
    void PropagateToChildren(const Rect& own, std::uint64_t changes);
    void MarkRectDirty();
    void ClearRectDirty();

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition;
    // The local x, y this rectangle last wrote; anything else means the transform was moved.
    Vector2 appliedLocal_;

    // Not copied: a copy applies itself afresh under its own parent.
    Handle<Transform> appliedParent_;
    Rect appliedParentRect_;
    bool applied_ = false;
    // Where the rectangle stands in the list of dirty ones; -1 when it is not dirty.
    std::int32_t dirtySlot_ = -1;
};

} // namespace Engine
