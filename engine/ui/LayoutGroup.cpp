/*
 * Measures and places the children of row, column and grid groups, and sizes rectangles to their
 * content. The horizontal input step must run first: it refills rectChildren_, which the later
 * steps of both axes reuse. Each input step stores its axis totals through SetLayoutInputForAxis,
 * and the row and column groups compare them with the real rectangle when placing children. Axis 0
 * is width and axis 1 height throughout, and positions are measured from the left and top edges.
 * Groups and fitters join the shared controller list while enabled, which is how a full rebuild
 * finds them.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// One enabled ignorer that answers true is enough; a disabled one has no say.
bool IgnoredByLayout(const GameObject* go)
{
    for (const auto& c : go->Components())
        if (auto* ignorer = ComponentCast<ILayoutIgnorer>(c.get()); ignorer && c->IsActiveAndEnabled() && ignorer->IgnoreLayout())
            return true;
    return false;
}

} // namespace

// --- LayoutGroup ---

void LayoutGroup::OnEnable() { detail::RegisterIn(detail::LayoutControllers(), this); }
// Leaving the list stops this group from starting a rebuild of its own while disabled.
void LayoutGroup::OnDisable() { detail::UnregisterFrom(detail::LayoutControllers(), this); }

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    // Cleared before the null check, so an early return leaves no children from the previous run.
    rectChildren_.clear();
    RectTransform* rect = GetRectTransform();
    if (!rect) return;
    for (Transform* child : rect->Children()) {
        auto* rt = ComponentCast<RectTransform>(child);
        // Inactive and ignored children are left out here once, so they take up neither space nor
        // spacing in any later step.
        if (!rt || !rt->GetGameObject()->ActiveInHierarchy() || IgnoredByLayout(rt->GetGameObject())) continue;
        rectChildren_.push_back(rt);
    }
}

// A negative flexible total, as the grid passes, reads as "no opinion" in LayoutUtility.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis)
{
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

// The alignment value is read as row * 3 + column, giving 0 for the start, 0.5 for the middle and
// 1 for the end. A value of 5 gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1, so 0.5 down.
float LayoutGroup::GetAlignmentOnAxis(int axis) const
{
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::RectSize(int axis) const
{
    RectTransform* rect = GetRectTransform();
    return rect ? rect->GetRect().Size()[axis] : 0.0f;
}

// Takes the space the content needs without padding and returns where it begins. With a width of
// 200, padding of 10 on both sides, content of 100 and alignment 0.5, the surplus is 80 and the
// start is 10 + 40 = 50.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const
{
    const float requiredSpace =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // Negative when the content is too large; centred content then overflows on both sides, and
    // end-aligned content at the start.
    const float surplus = RectSize(axis) - requiredSpace;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// This overload moves the child and passes its present sizeDelta back as the size.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) const
{
    if (!child) return;
    SetChildAlongAxis(child, axis, pos, child->SizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const
{
    if (!child) return;
    // The vertical position is an inset from the top edge, so a larger `pos` lies further down.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// --- HorizontalOrVerticalLayoutGroup ---

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const
{
    // A child whose size is not controlled counts with its present sizeDelta as both minimum and
    // preferred, so it neither shrinks nor claims extra space by itself.
    if (!controlSize) {
        min = child->SizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Raises the share to at least 1 and keeps larger ones, so a child asking for 3 still gets
    // three times the extra of one asking for nothing. For an uncontrolled child this widens its
    // slot, not the child.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical)
{
    // Padding is part of the totals from the start. In a row with padding 20, spacing 5 and
    // children preferring 50 and 70, the width is 20 + 55 + 75 - 5 = 145. Across a column the same
    // children and padding need max(70, 90) = 90.
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // Across the group's direction every child gets the whole span; along it they add up.
    const bool across = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (across) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after each child, one more than lies between them. An empty group added
    // none, so nothing may be taken off.
    if (!across && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical)
{
    const float size = RectSize(axis);
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
    // True for widths in a column and heights in a row, where children do not compete for space.
    const bool across = isVertical != (axis == 1);

    // The order is reversed in a copy, because rectChildren_ serves the other axis too and a
    // second reversal would undo the first.
    std::vector<RectTransform*> order = rectChildren_;
    if (reverseArrangement) std::reverse(order.begin(), order.end());

    if (across) {
        const float innerSize = size - combinedPadding;
        for (RectTransform* child : order) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // With size 200 and padding 20 the inner span is 180: a child with minimum 30 and
            // preferred 100 gets 100, or the full 180 once it is flexible. The minimum holds even
            // when the span is smaller.
            const float required = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            const float start = GetStartOffset(axis, required);
            if (controlSize)
                SetChildAlongAxis(child, axis, start, required);
            else
                SetChildAlongAxis(child, axis, start + (required - child->SizeDelta()[axis]) * alignment);
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0.0f;
    // Space left after all preferred sizes. Flexible children divide it; without them the whole
    // block is moved by the alignment.
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0.0f) {
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    // Between the minimum and the preferred sizes the children share the space in proportion.
    float minToPreferred = 0.0f;
    // Equal totals would divide by zero. The factor can then stay 0, because no child's preferred
    // size is below its minimum and so the two match for each child.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minToPreferred = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (RectTransform* child : order) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float childSize = Mathf::Lerp(min, preferred, minToPreferred) + flexible * flexibleMultiplier;
        if (controlSize)
            SetChildAlongAxis(child, axis, pos, childSize);
        else
            SetChildAlongAxis(child, axis, pos + (childSize - child->SizeDelta()[axis]) * alignment);
        // Advances by the slot, not by the child's own size, so an uncontrolled child in a widened
        // slot does not pull the next one closer.
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base call must come first, since CalcAlongAxis adds up the list it refills.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // Collects the children before measuring them; here width is the cross axis, so the widest
    // child decides.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// --- GridLayoutGroup ---

namespace {

// The small subtraction keeps rounding noise from adding a row or column: 6 over 3 stays 2 and 7
// over 3 gives 3. A count of 0 gives 0, and `per` must not be 0.
int CeilCount(int count, int per) { return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(per) - 0.001f)); }

} // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int count = static_cast<int>(rectChildren_.size());
    int minColumns, preferredColumns;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = ConstraintCount();
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilCount(count, ConstraintCount());
    } else {
        // With no fixed count the grid can shrink to one column and prefers a roughly square
        // shape: 10 children ask for 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float pad = static_cast<float>(padding.Horizontal());
    // n columns have n - 1 gaps, so one spacing comes off: 3 cells of 100 with spacing 10 and
    // padding 20 need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                          pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int count = static_cast<int>(rectChildren_.size());
    int minRows;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilCount(count, ConstraintCount());
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = ConstraintCount();
    } else {
        // This is the width applied by the preceding width pass, so the row count fits the real
        // rectangle. At 340, with cells of 100, spacing 10 and padding 20, 330 / 110 gives 3
        // columns, and 10 children need 4 rows. The added 0.001 keeps an exact fit from rounding
        // down to 2.
        const float width = RectSize(0);
        const int columns = std::max(
            1, static_cast<int>(std::floor((width - static_cast<float>(padding.Horizontal()) + spacing.x + 0.001f) /
                                           (cellSize.x + spacing.x))));
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(columns)));
    }
    const float space = static_cast<float>(padding.Vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis)
{
    const int count = static_cast<int>(rectChildren_.size());
    // The width pass only sizes the cells; the height pass places them, when both
    // sizes are known.
    if (axis == 0) {
        for (RectTransform* child : rectChildren_) {
            // Both anchors share one point, so sizeDelta is the cell's size whatever the size of
            // the parent.
            child->SetAnchors(Vector2::up, Vector2::up);
            child->SetSizeDelta(cellSize);
        }
        return;
    }
    // The clamps below use `count` as an upper bound with 1 as the lower, which is undefined for
    // std::clamp when the count is 0.
    if (count == 0) return;
    const float width = RectSize(0);
    const float height = RectSize(1);

    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = ConstraintCount();
        // Rounds up so that a partly filled last row counts: 10 children in 4 columns make 3 rows.
        if (count > cellsX) cellsY = count / cellsX + (count % cellsX > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = ConstraintCount();
        if (count > cellsY) cellsX = count / cellsY + (count % cellsY > 0 ? 1 : 0);
    } else {
        auto fit = [](float space, float pad, float cell, float gap) {
            // Cells that take no room would divide by zero or give a negative count. The huge
            // result is cut to the number of children further down.
            if (cell + gap <= 0.0f) return std::numeric_limits<int>::max();
            return std::max(1, static_cast<int>(std::floor((space - pad + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(width, static_cast<float>(padding.Horizontal()), cellSize.x, spacing.x);
        cellsY = fit(height, static_cast<float>(padding.Vertical()), cellSize.y, spacing.y);
    }

    // The low bit chooses the side and the half the top or bottom; a value of 3 fills from the
    // right and from the bottom.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    auto ceilDiv = [](int a, int b) { return static_cast<int>(std::ceil(static_cast<float>(a) / static_cast<float>(b))); };
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Counts only the columns in use, so 3 children in a grid with room for 5 are aligned as a
        // block of 3.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, ceilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, ceilDiv(count, perMainAxis));
    }

    const Vector2 required(static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                           static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));

    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            // The main axis runs fastest: with 4 per row, child 5 lands in column 1 of row 1,
            // counted from 0.
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors within the used columns, so with 4 of them column 1 becomes column 2 and the
        // block itself stays where the alignment put it.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform* child = rectChildren_[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

// --- ContentSizeFitter ---

void ContentSizeFitter::OnEnable() { detail::RegisterIn(detail::LayoutControllers(), this); }
// A disabled fitter no longer starts a rebuild, and the rectangle keeps the size it last had.
void ContentSizeFitter::OnDisable() { detail::UnregisterFrom(detail::LayoutControllers(), this); }

void ContentSizeFitter::SetLayoutHorizontal() { FitAlongAxis(0); }
void ContentSizeFitter::SetLayoutVertical() { FitAlongAxis(1); }

void ContentSizeFitter::FitAlongAxis(int axis)
{
    const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* rect = GetRectTransform();
    if (fit == FitMode::Unconstrained || !rect) return;
    // Reads what the elements on this same object report, so the input pass for this axis must
    // already have run. MinSize takes the minimum; the other constrained mode takes the preferred
    // size, which is at least that.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

} // namespace Engine
