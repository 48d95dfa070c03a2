#include "engine/ui/UiSnapshot.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <optional>

namespace Engine {

namespace {

// The screen bounds of a rectangle in an object's space; none when a corner lies behind
// the camera (a null camera: the space is the screen's).
std::optional<Rect> ScreenBounds(const Matrix4x4& toWorld, const Rect& local, const Camera* cam)
{
    const Vector3 corners[4] = {Vector3(local.XMin(), local.YMin(), 0), Vector3(local.XMin(), local.YMax(), 0),
                                Vector3(local.XMax(), local.YMax(), 0), Vector3(local.XMax(), local.YMin(), 0)};
    Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(Mathf::NegativeInfinity, Mathf::NegativeInfinity);
    for (const Vector3& c : corners) {
        Vector3 world = toWorld.MultiplyPoint3x4(c);
        Vector3 screen = cam ? cam->WorldToScreenPoint(world) : world;
        if (cam && screen.z <= 0.0f) return std::nullopt;
        lo = Vector2::Min(lo, Vector2(screen.x, screen.y));
        hi = Vector2::Max(hi, Vector2(screen.x, screen.y));
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

// The overlap of two rectangles; none when they do not overlap.
std::optional<Rect> Intersection(const Rect& a, const Rect& b)
{
    const float xMin = std::max(a.XMin(), b.XMin()), yMin = std::max(a.YMin(), b.YMin());
    const float xMax = std::min(a.XMax(), b.XMax()), yMax = std::min(a.YMax(), b.YMax());
    if (xMax <= xMin || yMax <= yMin) return std::nullopt;
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

} // namespace

void UiSnapshot::Collect(std::vector<UiDrawItem>& items)
{
    for (const detail::DrawnGraphic& d : detail::CollectDrawnGraphics()) {
        const Graphic* g = d.graphic;
        RectTransform* rt = g->GetRectTransform();
        if (!rt) continue;
        UiDrawItem item;
        item.color = g->DrawColor();
        if (item.color.a <= 0.0f) continue;
        Rect local = rt->GetRect();
        if (auto* image = ComponentCast<const Image>(g)) local = image->DrawnRect();
        // The drawn rectangle's corners on the screen.
        (void)rt->GetWorldCorners(); // brings the pose up to date
        const Matrix4x4 m = rt->LocalToWorldMatrix();
        Camera* cam = d.overlay ? nullptr : d.rootCanvas->EventCamera();
        if (!d.overlay && !cam) continue;
        std::optional<Rect> drawn = ScreenBounds(m, local, cam);
        if (!drawn) continue;
        // Masks above the graphic cut what it draws.
        for (Transform* up = rt->Parent(); up && drawn; up = up->Parent()) {
            auto* mask = up->GetGameObject()->GetComponent<RectMask2D>();
            auto* maskRect = mask && mask->IsActiveAndEnabled() ? ComponentCast<RectTransform>(up) : nullptr;
            if (!maskRect) continue;
            (void)maskRect->GetWorldCorners();
            std::optional<Rect> window = ScreenBounds(maskRect->LocalToWorldMatrix(), maskRect->GetRect(), cam);
            drawn = window ? Intersection(*drawn, *window) : std::nullopt;
        }
        if (!drawn) continue;
        item.screenRect = *drawn;
        if (local.height > 0.0f) item.pixelsPerUnit = item.screenRect.height / local.height;
        item.sortingOrder = d.sortingOrder;
        item.overlay = d.overlay;
        item.objectName = g->GetGameObject()->Name();
        g->DescribeDrawing(item);
        items.push_back(std::move(item));
    }
}

std::vector<UiDrawItem> UiSnapshot::Collect()
{
    std::vector<UiDrawItem> items;
    Collect(items);
    return items;
}

namespace {

void DrawText(SnapshotCanvas& canvas, const UiDrawItem& item)
{
    if (item.text.empty()) return;
    const float lineHeight = std::max(4.0f, static_cast<float>(item.fontSize) * item.pixelsPerUnit);
    int lines = 1;
    for (char c : item.text)
        if (c == '\n') ++lines;
    const float width = canvas.TextWidth(item.text, lineHeight);
    const float height = lineHeight * static_cast<float>(lines);
    const int a = static_cast<int>(item.alignment);
    const Rect& r = item.screenRect;
    const float x = a % 3 == 0 ? r.XMin() : (a % 3 == 1 ? r.Center().x - width * 0.5f : r.XMax() - width);
    const float top = a / 3 == 0 ? r.YMax() : (a / 3 == 1 ? r.Center().y + height * 0.5f : r.YMin() + height);
    canvas.DrawText(Vector2(x, top), item.text, item.color, lineHeight);
}

void DrawOverlay(SnapshotCanvas& canvas)
{
    for (const UiDrawItem& item : UiSnapshot::Collect()) {
        if (item.kind == UiDrawItem::Kind::Text)
            DrawText(canvas, item);
        else
            canvas.DrawRect(item.screenRect, item.color, true);
    }
}

[[maybe_unused]] const int kOverlay = SceneSnapshot::AddOverlaySource(&DrawOverlay);

} // namespace

} // namespace Engine
