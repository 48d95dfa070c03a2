// Automatic layout: what elements ask for and who places them.
//
// An element (a LayoutElement, an image, a text, a layout group) reports minimum,
// preferred and flexible sizes; a negative value means "no opinion". Where several
// elements on one object report, the highest layoutPriority wins and, within it, the
// largest value. Controllers (layout groups, content size fitters) then place and size
// rectangles. A rebuild runs per layout root (a controller whose parent is not a layout
// group): sizes are gathered bottom-up and applied top-down, widths first, then
// heights. Every layout is rebuilt in each canvas update (after LateUpdate, before the
// event system, and at Canvas::ForceUpdateCanvases).
#pragma once

#include "engine/ui/UIBehaviour.h"

#include <functional>

namespace Engine {

class RectTransform;

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called bottom-up before the sizes are read, widths before heights.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const = 0;
    virtual float PreferredWidth() const = 0;
    virtual float FlexibleWidth() const = 0;
    virtual float MinHeight() const = 0;
    virtual float PreferredHeight() const = 0;
    virtual float FlexibleHeight() const = 0;
    virtual int LayoutPriority() const = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Places its children.
class ILayoutGroup : public ILayoutController {};
// Sizes its own rectangle; runs before the groups of the same object.
class ILayoutSelfController : public ILayoutController {};

// An element that layout groups leave out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool IgnoreLayout() const = 0;
};

// Overrides the sizes an object reports to its layout group (-1: not set).
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    int layoutPriority = 1;

    BRIM_FIELDS(ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight,
                layoutPriority)

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
    bool IgnoreLayout() const override { return ignoreLayout; }
};

// Reads the sizes the elements of an object report (axis 0 width, 1 height).
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform* rect, int axis);
    // At least the minimum.
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
    // The winning value of one property over the object's active elements, or
    // defaultValue when none has an opinion.
    static float GetLayoutProperty(const RectTransform* rect, const std::function<float(const ILayoutElement&)>& property,
                                   float defaultValue);
};

class LayoutRebuilder {
public:
    // Rebuilds the layout that `rect` belongs to (from its layout root), now.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Every layout is rebuilt in the next canvas update; kept for callers that ask.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds every active layout (the canvas update does this).
    static void RebuildAll();
};

} // namespace Engine
