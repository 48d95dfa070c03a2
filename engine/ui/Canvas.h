// Canvases: the roots of UI trees, and what scales and groups them.
//
// A root canvas drives its own rectangle: in screen space (overlay, or camera without
// a camera) it covers the screen, with world units equal to pixels and its size the
// screen divided by the scale factor; in camera space it faces the camera at
// planeDistance and fills its view; in world space it is placed like any object.
// Canvases follow the screen and their settings each frame (before the event system
// and again after LateUpdate, when layouts are rebuilt), on enable, and at
// Canvas::ForceUpdateCanvases().
//
// Drawing order: overlay canvases above the others; then a higher sortingOrder on top
// (a nested canvas has its own order only with overrideSorting); then hierarchy order,
// later drawn over earlier.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIBehaviour.h"

#include <string>

namespace Engine {

class Camera;

// A component that can refuse a raycast at a screen point (canvas groups, images with
// an alpha threshold). Asked for every component on the hit graphic's object and its
// parents.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const = 0;
};

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Drawing order among canvases; a nested canvas uses its own only with overrideSorting.
    int sortingOrder = 0;
    bool overrideSorting = false;
    int sortingLayerID = 0;
    std::string sortingLayerName = "Default";
    // The camera of a camera-space canvas, and the event camera of a world-space one
    // (the main camera when unset).
    Handle<Camera> worldCamera;
    // World units in front of the camera (camera space).
    float planeDistance = 100.0f;
    float referencePixelsPerUnit = 100.0f;
    bool pixelPerfect = false;

    BRIM_FIELDS(renderMode, sortingOrder, overrideSorting, sortingLayerID, sortingLayerName, worldCamera,
                planeDistance, referencePixelsPerUnit, pixelPerfect, scaleFactor)

    // Canvas units per pixel divisor: a root's own, a nested canvas's root's.
    float ScaleFactor() const;
    // Root canvases only (a nested canvas ignores it); refits the canvas at once.
    void SetScaleFactor(float value);

    bool IsRootCanvas() const;
    // The topmost enabled canvas above (this one for a root).
    Canvas* RootCanvas() const;
    // The order this canvas draws with: its own when root or overriding, else its parent's.
    int EffectiveSortingOrder() const;
    // The screen area the canvas covers, in pixels.
    Rect PixelRect() const;
    // The camera that screen points of this canvas go through; nullptr for screen
    // overlay (and camera space without a camera).
    Camera* EventCamera() const;
    // The canvas's rectangle (every canvas has one; adding a canvas makes it).
    RectTransform* GetRectTransform() const;

    // Refits the root canvases to the screen, applies the scalers, brings rectangles up
    // to date and rebuilds the layouts, now.
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Refits this canvas's rectangle if it is a root (called by the UI frame pass).
    void UpdateRootRect();

private:
    float scaleFactor = 1.0f;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
enum class PhysicalUnit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

// Sets the scale factor of the root canvas on its object, each frame.
class CanvasScaler : public UIBehaviour {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit = 100.0f;
    // ConstantPixelSize.
    float scaleFactor = 1.0f;
    // ScaleWithScreenSize: the layout's design resolution, and how width and height
    // weigh (0 width, 1 height; blended on a log scale so that going twice as wide and
    // half as high with 0.5 keeps the scale).
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    // ConstantPhysicalSize.
    PhysicalUnit physicalUnit = PhysicalUnit::Points;
    float fallbackScreenDPI = 96.0f;
    float defaultSpriteDPI = 96.0f;
    // WorldSpace canvases.
    float dynamicPixelsPerUnit = 1.0f;

    BRIM_FIELDS(uiScaleMode, referencePixelsPerUnit, scaleFactor, referenceResolution, screenMatchMode,
                matchWidthOrHeight, physicalUnit, fallbackScreenDPI, defaultSpriteDPI, dynamicPixelsPerUnit)

    // The scale factor the settings give for a screen of this size and density.
    float ComputeScaleFactor(const Vector2& screenSize, float dpi) const;
    // Applies the settings to the canvas now.
    void Apply();

    void OnEnable() override;
    void OnDisable() override;
};

// Opacity and input switches for a subtree. Groups multiply down the hierarchy until
// one with ignoreParentGroups; a disabled group counts for nothing.
class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
public:
    float alpha = 1.0f; // 0..1 (read clamped)
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    BRIM_FIELDS(alpha, interactable, blocksRaycasts, ignoreParentGroups)

    float Alpha() const;
    void SetAlpha(float value) { alpha = value; }

    bool IsRaycastLocationValid(const Vector2&, Camera*) const override { return blocksRaycasts; }

    // The alpha the groups on and above `t` give, and whether they leave its controls
    // interactable.
    static float GroupAlpha(const Transform* t);
    static bool GroupsAllowInteraction(const Transform* t);
};

} // namespace Engine
