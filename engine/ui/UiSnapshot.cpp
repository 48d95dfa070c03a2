/*
 * Flattens the live UI into a list of screen-space draw items and paints them over a scene
 * snapshot. Collect projects each graphic's rectangle to the screen, cuts it by the masks above it
 * and lets the graphic describe its content. LayOut then breaks a text item into lines in pixels,
 * using a measuring function from the caller. DrawOverlay, registered at static initialization,
 * collects afresh on each call and paints the items in list order, so later ones cover earlier
 * ones.
 */
#include "engine/ui/UiSnapshot.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {

namespace {

// The screen bounds of a rectangle in an object's space; none when a corner lies behind
// the camera (a null camera: the space is the screen's).
std::optional<Rect> ScreenBounds(const Matrix4x4& toWorld, const Rect& local, const Camera* cam)
{
    // All four corners are projected, since a rotated rectangle may have any of them outermost.
    // The result is the axis-aligned box around them, so a square with side 100 turned by 45
    // degrees gives a box about 141 wide.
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
    // Rectangles that only share an edge count as apart: 0..10 and 10..20 give xMin 10 and xMax
    // 10.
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
        // An image may fill only part of its rectangle, so its own drawn area replaces the full
        // one.
        if (auto* image = ComponentCast<const Image>(g)) local = image->DrawnRect();
        // The drawn rectangle's corners on the screen.
        (void)rt->GetWorldCorners(); // brings the pose up to date
        const Matrix4x4 m = rt->LocalToWorldMatrix();
        // On an overlay canvas, world coordinates are taken as screen pixels and no camera is
        // needed. Other canvases can't be projected without one, so their graphics are left out.
        Camera* cam = d.overlay ? nullptr : d.rootCanvas->EventCamera();
        if (!d.overlay && !cam) continue;
        std::optional<Rect> drawn = ScreenBounds(m, local, cam);
        if (!drawn) continue;
        // Masks above the graphic cut what it draws.
        for (Transform* up = rt->Parent(); up && drawn; up = up->Parent()) {
            // The walk starts at the parent, so a mask on the graphic's own object doesn't cut it.
            // Disabled masks are passed over.
            auto* mask = up->GetGameObject()->GetComponent<RectMask2D>();
            auto* maskRect = mask && mask->IsActiveAndEnabled() ? ComponentCast<RectTransform>(up) : nullptr;
            if (!maskRect) continue;
            (void)maskRect->GetWorldCorners();
            std::optional<Rect> window = ScreenBounds(maskRect->LocalToWorldMatrix(), maskRect->GetRect(), cam);
            // Nested masks narrow the area step by step. A mask with a corner behind the camera
            // has no window and hides the graphic; an empty result also ends the loop.
            drawn = window ? Intersection(*drawn, *window) : std::nullopt;
        }
        if (!drawn) continue;
        item.screenRect = *drawn;
        if (local.height > 0.0f) item.pixelsPerUnit = item.screenRect.height / local.height;
        item.sortingOrder = d.sortingOrder;
        item.overlay = d.overlay;
        item.objectName = g->GetGameObject()->Name();
        if (const Canvas* sorting = d.sortingCanvas ? d.sortingCanvas : d.rootCanvas)
            item.canvasPath = sorting->GetTransform()->HierarchyPath();
        // Called after the shared fields are set, so the graphic can read or replace them.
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

// Splits a paragraph at spaces into lines no wider than `width`; a word wider than the
// line stays whole on its own line, as the screen shows it.
void WrapParagraph(std::string_view paragraph, float width, float lineHeight,
                   const std::function<float(std::string_view, float)>& measure, std::vector<std::string>& out)
{
    // Greedy filling. With 10 pixels a character and a width of 50, "aaa bb cc" gives "aaa" and
    // "bb cc": "aaa bb" needs 60, while "bb cc" needs exactly 50 and stays.
    std::string line;
    std::size_t at = 0;
    // The <= lets an empty paragraph through once, so a blank line in the text stays a blank line.
    while (at <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', at);
        if (space == std::string_view::npos) space = paragraph.size();
        const std::string_view word = paragraph.substr(at, space - at);
        // A repeated space inside a line is kept, because its empty word adds another space;
        // spaces at the start of a line vanish, because the line is still empty.
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && measure(candidate, lineHeight) > width) {
            out.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
        at = space + 1;
    }
    out.push_back(std::move(line));
}

std::vector<std::string> Lines(const UiDrawItem& item, float lineHeight,
                               const std::function<float(std::string_view, float)>& measure)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string_view text = item.text;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        // Wrapped paragraphs append to the same list, so line order follows the text.
        if (item.wrap && item.screenRect.width > 0.0f) WrapParagraph(paragraph, item.screenRect.width, lineHeight, measure, lines);
        else lines.emplace_back(paragraph);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

UiSnapshot::TextLayout UiSnapshot::LayOut(const UiDrawItem& item,
                                          const std::function<float(std::string_view, float)>& measure)
{
    TextLayout layout;
    if (item.text.empty()) return layout;
    const float spacing = item.lineSpacing > 0.0f ? item.lineSpacing : 1.0f;
    // Font size to pixels: 14 at 2 pixels per unit is 28. Very small text is held at 4 pixels.
    const auto heightOf = [&](int size) { return std::max(4.0f, static_cast<float>(size) * item.pixelsPerUnit); };
    int size = item.bestFit ? std::max(item.bestFitMaxSize, 1) : item.fontSize;
    // The largest size is at least 1, which gives the clamp a valid range. A minimum above the
    // maximum ends up equal to it. Without best fit both sizes agree, and the loop runs once.
    const int smallest = item.bestFit ? std::clamp(item.bestFitMinSize, 1, size) : size;
    for (;;) {
        layout.lineHeight = heightOf(size);
        // Wrapped anew for each size, since a smaller size may need fewer lines.
        layout.lines = Lines(item, layout.lineHeight, measure);
        // The smallest size is taken whether or not it fits.
        if (size <= smallest) break;
        const float height = layout.lineHeight * spacing * static_cast<float>(layout.lines.size());
        float widest = 0.0f;
        // The width is checked even with wrapping on, because an overlong word stays whole and can
        // stick out.
        for (const std::string& line : layout.lines) widest = std::max(widest, measure(line, layout.lineHeight));
        if (height <= item.screenRect.height && widest <= item.screenRect.width) break;
        --size;
    }
    if (item.truncate) {
        // Only whole lines that fit the rectangle show; the first always does.
        const float step = layout.lineHeight * spacing;
        // A height of 50 with a step of 16 gives 3 lines. The small addition keeps a line that
        // fits exactly from being lost to rounding.
        const std::size_t fit = step > 0.0f ? static_cast<std::size_t>(std::floor(item.screenRect.height / step + 1e-3f)) : 1;
        if (layout.lines.size() > std::max<std::size_t>(fit, 1)) layout.lines.resize(std::max<std::size_t>(fit, 1));
    }
    return layout;
}

namespace {

void DrawText(SnapshotCanvas& canvas, const UiDrawItem& item)
{
    if (item.text.empty()) return;
    // The canvas that draws the text also measures it, so line breaks and alignment agree with
    // what appears.
    const auto measure = [&canvas](std::string_view line, float height) { return canvas.TextWidth(line, height); };
    const UiSnapshot::TextLayout layout = UiSnapshot::LayOut(item, measure);
    if (layout.lines.empty()) return;
    const float step = layout.lineHeight * (item.lineSpacing > 0.0f ? item.lineSpacing : 1.0f);
    const float height = step * static_cast<float>(layout.lines.size());
    const int a = static_cast<int>(item.alignment);
    const Rect& r = item.screenRect;
    // The alignment value is read as a 3 by 3 grid: a / 3 is the row from the top, a % 3 the
    // column from the left, so 5 is middle right. Y grows upward. For a rectangle from 0 to 100
    // and two lines with a step of 20, the middle row starts at 50 + 20 = 70 and the second line
    // at 50.
    float top = a / 3 == 0 ? r.YMax() : (a / 3 == 1 ? r.Center().y + height * 0.5f : r.YMin() + height);
    for (const std::string& line : layout.lines) {
        const float width = canvas.TextWidth(line, layout.lineHeight);
        const float x = a % 3 == 0 ? r.XMin() : (a % 3 == 1 ? r.Center().x - width * 0.5f : r.XMax() - width);
        canvas.DrawText(Vector2(x, top), line, item.color, layout.lineHeight);
        top -= step;
    }
}

void DrawPicture(SnapshotCanvas& canvas, const UiDrawItem& item)
{
    const Texture2D* texture = nullptr;
    Rect source;
    // A sprite with a texture wins over a plain texture and limits the source to its own part of
    // it.
    if (item.spriteAsset && item.spriteAsset->texture) {
        texture = item.spriteAsset->texture.get();
        source = item.spriteAsset->rect;
    } else if (item.textureAsset) {
        texture = item.textureAsset.get();
        source = Rect(0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    }
    // A texture without pixel data or an empty source area falls through to a filled rectangle in
    // the item's color.
    if (texture && !texture->GetPixels32().empty() && source.width > 0.0f && source.height > 0.0f) {
        canvas.DrawTexture(item.screenRect, *texture, source, item.color);
        return;
    }
    canvas.DrawRect(item.screenRect, item.color, true);
    // Without pixels the picture's name (or its object's) says what would be there.
    if (!item.spriteAsset && !item.textureAsset) return;
    const std::string& name = !item.sprite.empty() ? item.sprite : !item.texture.empty() ? item.texture : item.objectName;
    if (name.empty()) return;
    // Thirty percent of the height, within 8 to 16 pixels: 40 high gives 12, 20 high gives 8. A
    // label that doesn't fit the rectangle is left out.
    const float lineHeight = std::clamp(item.screenRect.height * 0.3f, 8.0f, 16.0f);
    if (canvas.TextWidth(name, lineHeight) > item.screenRect.width || lineHeight > item.screenRect.height) return;
    const float luminance = 0.3f * item.color.r + 0.59f * item.color.g + 0.11f * item.color.b;
    // Dark ink on light colors, light ink on dark ones: white has luminance 1.0 and gets dark ink,
    // pure red has 0.3 and gets white.
    const Color ink = luminance > 0.55f ? Color(0.1f, 0.1f, 0.1f, 0.85f) : Color(1.0f, 1.0f, 1.0f, 0.85f);
    canvas.DrawText(Vector2(item.screenRect.XMin() + 2.0f, item.screenRect.YMax() - 2.0f), name, ink, lineHeight);
}

void DrawOverlay(SnapshotCanvas& canvas)
{
    for (const UiDrawItem& item : UiSnapshot::Collect()) {
        if (item.kind == UiDrawItem::Kind::Text)
            DrawText(canvas, item);
        else
            DrawPicture(canvas, item);
    }
}

// Exists for its initializer, which registers DrawOverlay without an explicit call from elsewhere.
[[maybe_unused]] const int kOverlay = SceneSnapshot::AddOverlaySource(&DrawOverlay);

} // namespace

} // namespace Engine
