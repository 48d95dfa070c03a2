/*
 * Keeps root canvases sized, placed and scaled to their screen or camera, works out the scale
 * factor, and folds canvas group settings along the parent chain. A nested canvas finds its root
 * by climbing the transforms and takes scale, render mode and camera from there.
 * CanvasScaler::Apply passes its factor to Canvas::SetScaleFactor, which lays the root rectangle
 * out again through UpdateRootRect. Enabling and disabling maintain a shared list of canvases,
 * whose room is reserved earlier, in Awake.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The nearest enabled canvas strictly above `t`.
Canvas* CanvasAbove(const Transform* t)
{
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent()) {
        GameObject* go = p->GetGameObject();
        // An inactive ancestor is passed over rather than ending the search, so an enabled canvas
        // higher up can still be found.
        if (!go->ActiveInHierarchy()) continue;
        if (Canvas* c = go->GetComponent<Canvas>(); c && c->Enabled()) return c;
    }
    return nullptr;
}

// How many of the unit make an inch.
float UnitsPerInch(PhysicalUnit unit)
{
    switch (unit) {
    case PhysicalUnit::Centimeters: return 2.54f;
    case PhysicalUnit::Millimeters: return 25.4f;
    case PhysicalUnit::Inches: return 1.0f;
    case PhysicalUnit::Points: return 72.0f;
    case PhysicalUnit::Picas: return 6.0f;
    }
    return 1.0f;
}

// Exact comparison without tolerance: callers use it to skip a setter only when nothing at all
// changed.
bool SameVector(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

// --- Canvas ---

void Canvas::Awake()
{
    // A canvas always has a rectangle.
    if (!ComponentCast<RectTransform>(GetTransform())) GetGameObject()->AddComponent<RectTransform>();
    detail::EnsureUiSystems();
    // Pooled popups each carry a canvas and come on together in a busy moment: the list
    // of enabled canvases has room for every canvas awake, so enabling one never grows it.
    auto& list = detail::EnabledCanvases();
    const std::size_t awake = ++detail::AwakeCanvases();
    // Growth at least doubles: with room for 8 and a ninth canvas awake, max(9, 16) reserves 16.
    if (list.capacity() < awake) list.reserve(std::max(awake, 2 * list.capacity()));
}

void Canvas::OnDestroy()
{
    if (detail::AwakeCanvases() > 0) --detail::AwakeCanvases();
}

void Canvas::OnEnable()
{
    auto& list = detail::EnabledCanvases();
    // The look-up keeps a canvas from being listed twice.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    UpdateRootRect();
}

void Canvas::OnDisable() { std::erase(detail::EnabledCanvases(), this); }

RectTransform* Canvas::GetRectTransform() const { return ComponentCast<RectTransform>(GetTransform()); }

bool Canvas::IsRootCanvas() const { return CanvasAbove(GetTransform()) == nullptr; }

Canvas* Canvas::RootCanvas() const
{
    // With no enabled canvas above, the loop ends at once and the canvas is its own root, so the
    // result is never null.
    const Canvas* root = this;
    while (Canvas* above = CanvasAbove(root->GetTransform())) root = above;
    return const_cast<Canvas*>(root);
}

float Canvas::ScaleFactor() const
{
    const Canvas* root = RootCanvas();
    return root->scaleFactor;
}

void Canvas::SetScaleFactor(float value)
{
    // A nested canvas ignores the call, since ScaleFactor reads the root's value anyway.
    if (!IsRootCanvas()) return;
    scaleFactor = value;
    UpdateRootRect();
}

int Canvas::EffectiveSortingOrder() const
{
    const Canvas* c = this;
    // Climbs to the nearest canvas that overrides sorting, or else to the root. A canvas with
    // order 5 and no override under a root with order 2 sorts at 2.
    while (!c->overrideSorting) {
        Canvas* above = CanvasAbove(c->GetTransform());
        if (!above) break;
        c = above;
    }
    return c->sortingOrder;
}

Camera* Canvas::EventCamera() const
{
    const Canvas* root = RootCanvas();
    switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get();
    case RenderMode::WorldSpace: {
        // Only world space falls back to the main camera; a camera-space root without a camera
        // yields null.
        Camera* cam = root->worldCamera.Get();
        return cam ? cam : Camera::Main();
    }
    }
    return nullptr;
}

Rect Canvas::PixelRect() const
{
    const Canvas* root = RootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera)
        if (Camera* cam = root->worldCamera.Get()) return cam->PixelRect();
    return Rect(0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

void Canvas::UpdateRootRect()
{
    RectTransform* rt = GetRectTransform();
    // Nested canvases and world space canvases keep the transform they were given.
    if (!rt || !IsRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    // The floor keeps the division of the pixel size below finite for a zero or negative factor.
    const float factor = scaleFactor > 1e-6f ? scaleFactor : 1e-6f;
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    const Rect pixels = PixelRect();

    if (!SameVector(rt->AnchorMin(), Vector2::zero) || !SameVector(rt->AnchorMax(), Vector2::zero))
        rt->SetAnchors(Vector2::zero, Vector2::zero);
    rt->SetPivot(Vector2(0.5f, 0.5f));
    // In canvas units: 1920 x 1080 pixels at factor 2 give 960 x 540.
    rt->SetSizeDelta(pixels.Size() / factor);

    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    float worldPerCanvasUnit = factor;
    if (cam) {
        // Facing the camera at planeDistance, one canvas unit spanning `factor` pixels there.
        const Transform* ct = cam->GetTransform();
        const float distance = planeDistance;
        // World height visible at the plane; under perspective it grows with the distance, under
        // orthographic projection it does not.
        const float viewHeight = cam->orthographic
                                     ? 2.0f * cam->orthographicSize
                                     : 2.0f * distance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        // An orthographic size of 5 over 1000 pixels gives 10 / 1000 = 0.01 per pixel, so at
        // factor 2 one canvas unit spans 0.02.
        const float worldPerPixel = pixels.height > 0.0f ? viewHeight / pixels.height : 0.0f;
        worldPerCanvasUnit = worldPerPixel * factor;
        position = ct->Position() + ct->Forward() * distance;
        rotation = ct->Rotation();
    } else {
        position = Vector3(pixels.Center().x, pixels.Center().y, 0.0f);
    }

    Vector3 scale(worldPerCanvasUnit, worldPerCanvasUnit, worldPerCanvasUnit);
    if (Transform* parent = rt->Parent()) {
        // The wanted scale is in world terms, so the parent's is divided out: 1 under a parent
        // scaled by 2 becomes 0.5. A zero parent axis gives 0 instead of infinity.
        const Vector3 p = parent->LossyScale();
        auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        scale = Vector3(div(scale.x, p.x), div(scale.y, p.y), div(scale.z, p.z));
    }
    if (!SameVector(rt->LocalScale(), scale)) rt->SetLocalScale(scale);
    if (!(rt->Rotation() == rotation)) rt->SetRotation(rotation);
    if (!SameVector(rt->Position(), position)) rt->SetPosition(position);
}

void Canvas::ForceUpdateCanvases() { detail::UpdateCanvases(); }

// --- CanvasScaler ---

float CanvasScaler::ComputeScaleFactor(const Vector2& screenSize, float dpi) const
{
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor;
    case ScaleMode::ScaleWithScreenSize: {
        // Rejects sizes that would divide by zero or have no finite logarithm.
        if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f)
            return 1.0f;
        const float byWidth = screenSize.x / referenceResolution.x;
        const float byHeight = screenSize.y / referenceResolution.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending the logarithms keeps the scale neutral for equal and opposite
            // changes of width and height at 0.5.
            const float blended = Mathf::Lerp(std::log2(byWidth), std::log2(byHeight), matchWidthOrHeight);
            // Ratios 2 and 0.5 at a match of 0.5 blend to (1 - 1) / 2 = 0, hence a scale of 1; a
            // plain average would give 1.25.
            return std::pow(2.0f, blended);
        }
        // The smaller ratio leaves the canvas at least as large as the reference on both axes;
        // Shrink takes the larger, so neither axis exceeds it.
        case ScreenMatchMode::Expand: return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink: return std::max(byWidth, byHeight);
        }
        return 1.0f;
    }
    case ScaleMode::ConstantPhysicalSize: {
        const float screenDpi = dpi == 0.0f ? fallbackScreenDPI : dpi;
        // Pixels per physical unit: 96 dpi in points gives 96 / 72, about 1.33.
        return screenDpi / UnitsPerInch(physicalUnit);
    }
    }
    return 1.0f;
}

void CanvasScaler::Apply()
{
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsRootCanvas()) return;
    if (canvas->renderMode == RenderMode::WorldSpace) {
        canvas->referencePixelsPerUnit = referencePixelsPerUnit;
        return;
    }
    float pixelsPerUnit = referencePixelsPerUnit;
    // With 100 reference pixels, points and a sprite dpi of 96, this gives 100 * 72 / 96 = 75.
    if (uiScaleMode == ScaleMode::ConstantPhysicalSize && defaultSpriteDPI > 0.0f)
        pixelsPerUnit = referencePixelsPerUnit * UnitsPerInch(physicalUnit) / defaultSpriteDPI;
    canvas->referencePixelsPerUnit = pixelsPerUnit;
    const float factor = ComputeScaleFactor(canvas->PixelRect().Size(), Screen::Dpi());
    // Skipping an equal factor avoids a needless new layout of the root rectangle.
    if (canvas->ScaleFactor() != factor) canvas->SetScaleFactor(factor);
}

void CanvasScaler::OnEnable()
{
    detail::EnsureUiSystems();
    Apply();
}

void CanvasScaler::OnDisable()
{
    if (Canvas* canvas = GetComponent<Canvas>()) {
        // Going through the setter also lays a root canvas out again at factor 1.
        canvas->SetScaleFactor(1.0f);
        canvas->referencePixelsPerUnit = 100.0f;
    }
}

// --- CanvasGroup ---

float CanvasGroup::Alpha() const { return Mathf::Clamp01(alpha); }

float CanvasGroup::GroupAlpha(const Transform* t)
{
    float a = 1.0f;
    for (; t; t = t->Parent())
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            a *= g->Alpha();
            // The group's own alpha is already multiplied in; only what follows it on the chain is
            // left out.
            if (g->ignoreParentGroups) return a;
        }
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const Transform* t)
{
    for (; t; t = t->Parent())
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            // Tested before ignoreParentGroups, so a non-interactable group blocks even when it
            // ignores its parents.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    return true;
}

} // namespace Engine
