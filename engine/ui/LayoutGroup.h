// Layout groups that place their children (in a row, a column or a grid), and the
// fitter that sizes a rectangle to what its content asks for.
//
// Children taken part: active, with a rectangle, not ignoring layout. A group anchors
// each child to its own top-left corner and sets the child's position (and size, where
// it controls it) along each axis.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/Layout.h"

#include <vector>

namespace Engine {

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }

    BRIM_FIELDS(left, right, top, bottom)
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    BRIM_FIELDS(padding, childAlignment)

    void CalculateLayoutInputHorizontal() override;
    float MinWidth() const override { return totalMin_[0]; }
    float PreferredWidth() const override { return totalPreferred_[0]; }
    float FlexibleWidth() const override { return totalFlexible_[0]; }
    float MinHeight() const override { return totalMin_[1]; }
    float PreferredHeight() const override { return totalPreferred_[1]; }
    float FlexibleHeight() const override { return totalFlexible_[1]; }
    int LayoutPriority() const override { return 0; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // 0, 0.5 or 1 along the axis, from childAlignment.
    float GetAlignmentOnAxis(int axis) const;
    // Where content of this size starts along the axis, with padding and alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child `pos` from the top-left along the axis, with or without a new size.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const;
    float RectSize(int axis) const;

    // The children placed by the rebuild in progress (gathered in its width pass).
    std::vector<RectTransform*> rectChildren_;

private:
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    // Children placed last to first.
    bool reverseArrangement = false;

    BRIM_FIELDS_DERIVED(LayoutGroup, spacing, childForceExpandWidth, childForceExpandHeight, childControlWidth,
                        childControlHeight, reverseArrangement)

protected:
    // Sizes along one axis; `isVertical` says which way the group runs.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Corner startCorner = Corner::UpperLeft;
    // The axis that fills first.
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    // Columns (FixedColumnCount) or rows (FixedRowCount); at least 1.
    int constraintCount = 2;

    BRIM_FIELDS_DERIVED(LayoutGroup, startCorner, startAxis, cellSize, spacing, constraint, constraintCount)

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
    int ConstraintCount() const { return constraintCount < 1 ? 1 : constraintCount; }
};

// Sizes its own rectangle to the minimum or preferred size of its elements.
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    BRIM_FIELDS(horizontalFit, verticalFit)

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void FitAlongAxis(int axis);
};

} // namespace Engine
