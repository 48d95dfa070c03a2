/*
 * Paints a schematic picture of the live scene into a raster and returns it as a texture or writes
 * it as a PNG. CollectDrawn picks the styled objects, renderers and texts, and a View maps world
 * points to pixels, either from above or through the main camera. Capture turns what was collected
 * into sortable items whose draw closures run back to front. Gizmos, overlay sources, the legend
 * and a caption follow on top, in that order. SnapshotCanvas gives overlay sources screen
 * coordinates with y up, scaled to the image.
 */
#include "engine/render/SceneSnapshot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/io/File.h"
#include "engine/log/Debug.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SnapshotStyle.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/internal/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace Engine {

namespace {

// An overlay callback with the id that RemoveOverlaySource looks for.
struct Source {
    int id;
    SceneSnapshot::OverlaySource draw;
};

// Allocated once and never freed, so sources can still be added or removed while other static
// objects are being destroyed.
std::vector<Source>& Sources()
{
    static auto* sources = new std::vector<Source>();
    return *sources;
}

// Incremented before use, so the first id is 1 and 0 is not given to a source.
int g_nextSourceId = 0;

// Default text size in screen pixels: readable on a phone-sized snapshot.
constexpr float kDefaultLineHeight = 24.0f;

// Text is drawn at whole multiples of the raster font, so sizes snap: a height of 1.4 times
// kLineUnits gives scale 1, and 1.6 times gives 2. The minimum of 1 keeps text from vanishing on
// small images.
int TextScale(float lineHeightImagePixels)
{
    return std::max(1, static_cast<int>(std::lround(lineHeightImagePixels / Internal::Raster::kLineUnits)));
}

// A stable, light colour per name, so untextured boxes can be told apart.
Color ColourFromName(const std::string& name)
{
    // The hash wraps in unsigned 32-bit arithmetic and depends only on the bytes of the name, so a
    // name keeps its colour from one snapshot to the next. Only the hue varies, in 360 steps;
    // saturation and brightness are fixed.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return Color::HSVToRGB(static_cast<float>(h % 360u) / 360.0f, 0.45f, 0.9f);
}

// The result is opaque whatever the input alpha was; a caller that wants a see-through edge has to
// put the alpha back, as DrawStyle does for boxes.
Color Darker(const Color& c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, 1.0f}; }

// Where world points land on the image: a top-down projection or the main camera's.
class View {
public:
    // Capture holds either view through a unique_ptr to this base, so the destructor must be
    // virtual.
    virtual ~View() = default;
    // Image pixel (origin top-left), or nothing when the point is behind the camera.
    virtual std::optional<Vector2> Project(const Vector3& world) const = 0;
    // Image pixels per world unit near a point (line widths, circles).
    virtual float PixelsPerUnit(const Vector3& world) const = 0;
    // Sorting key: larger draws later (on top).
    virtual float DrawKey(const Bounds& b) const = 0;

    // The image rectangle covering a world box: min and max corners.
    bool ProjectBox(const Bounds& b, Vector2& lo, Vector2& hi) const
    {
        // Returns false, with lo and hi untouched, when no corner can be projected. Otherwise the
        // rectangle covers just the corners in front of the camera, so a box that reaches behind
        // it is drawn from the part that can be seen.
        bool any = false;
        const Vector3 mn = b.Min(), mx = b.Max();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the maximum or minimum on x, y and z: i = 5 (binary 101)
            // takes the largest x, the smallest y and the largest z.
            const Vector3 corner{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
            auto p = Project(corner);
            if (!p) continue;
            if (!any) lo = hi = *p;
            lo = Vector2::Min(lo, *p);
            hi = Vector2::Max(hi, *p);
            any = true;
        }
        return any;
    }
};

// Looks straight down with x to the right and z up the image. The height y does not move a point;
// it only decides what covers what.
class TopDownView final : public View {
public:
    TopDownView(float cx, float cz, float pixelsPerUnit, int width, int height)
        : cx_(cx), cz_(cz), scale_(pixelsPerUnit), w_(static_cast<float>(width)), h_(static_cast<float>(height))
    {
    }
    std::optional<Vector2> Project(const Vector3& p) const override
    {
        // The image y runs down, so z is subtracted. On a 200 by 100 image centred on the origin
        // at 10 pixels per unit, x = 3, z = 2 lands on (130, 30). There is a result for each
        // point, which DrawGrid relies on when it dereferences without a check.
        return Vector2(w_ * 0.5f + (p.x - cx_) * scale_, h_ * 0.5f - (p.z - cz_) * scale_);
    }
    float PixelsPerUnit(const Vector3&) const override { return scale_; }
    // Seen from above, the box with the higher top is drawn later and covers the lower one.
    float DrawKey(const Bounds& b) const override { return b.Max().y; }
    float Scale() const { return scale_; }
    // World x/z at an image pixel.
    float WorldX(float ix) const { return cx_ + (ix - w_ * 0.5f) / scale_; }
    // The inverse of Project for z; the sign and the half-height must change together with it.
    float WorldZ(float iy) const { return cz_ - (iy - h_ * 0.5f) / scale_; }

private:
    float cx_, cz_, scale_, w_, h_;
};

// Keeps references to the camera and the canvas, so both must outlive the view.
class CameraView final : public View {
public:
    CameraView(const Camera& camera, const SnapshotCanvas& canvas) : camera_(camera), canvas_(canvas) {}
    std::optional<Vector2> Project(const Vector3& p) const override
    {
        const Vector3 s = camera_.WorldToScreenPoint(p);
        // Depth at or below zero means the point lies in or behind the camera plane, where
        // projected x and y would not be usable.
        if (s.z <= 0.0f) return std::nullopt;
        return canvas_.ToImage({s.x, s.y});
    }
    float PixelsPerUnit(const Vector3& p) const override
    {
        // The scale is measured, not computed: the point and a point one unit along the camera's
        // right axis are projected, and their distance in pixels is the answer. This takes in
        // perspective as well as image scaling. If either fails, 1 stands in so widths stay
        // finite.
        auto a = Project(p);
        auto b = Project(p + camera_.GetTransform()->Right());
        if (!a || !b) return 1.0f;
        return (*b - *a).Magnitude();
    }
    float DrawKey(const Bounds& b) const override
    {
        // The negated distance makes far boxes sort first, so near ones are painted over them. It
        // goes from the box centre, not from its nearest side.
        return -(b.center - camera_.GetTransform()->Position()).Magnitude();
    }

private:
    const Camera& camera_;
    const SnapshotCanvas& canvas_;
};

// One thing to paint, with the values the sort in Capture compares. The closures refer to locals
// of Capture, so an item must not outlive that call.
struct Item {
    float key;
    int layerValue;
    int order;
    std::function<void()> draw;
    // Back to front: ground, structure, plain renderers, then items, actors, missiles, effects.
    int group = 0;
};

// Plain renderers sit between what a room is made of and what moves in it.
constexpr int kRendererGroup = static_cast<int>(SnapshotTier::Item);

// Draws a line segment by segment, sampling colour and width at the middle of each. An open line
// of three points has two segments, sampled at t = 0.25 and 0.75. Fewer than two points draw
// nothing.
void PolyLine(Internal::Raster& r, const View& view, const std::vector<Vector3>& points, bool closed,
              const std::function<Color(float)>& colourAt, const std::function<float(float)>& widthAt)
{
    const std::size_t n = points.size();
    if (n < 2) return;
    // A closed line has one more segment, from the last point back to the first; the modulo below
    // wraps the index for it.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector3& a = points[i];
        const Vector3& b = points[(i + 1) % n];
        auto pa = view.Project(a), pb = view.Project(b);
        // A segment with an end behind the camera is left out whole, not clipped.
        if (!pa || !pb) continue;
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        // World width becomes pixels at the segment's start. The limits keep thin lines visible
        // and stop lines close to the camera from flooding the image.
        const float px = std::clamp(widthAt(t) * view.PixelsPerUnit(a), 1.0f, 24.0f);
        r.Line(*pa, *pb, colourAt(t), px);
    }
}

// Points along an arc around g.a, turning from the direction g.b about the normal. A missing
// normal falls back to up and a missing start direction to forward, because a zero vector has no
// direction to normalize.
std::vector<Vector3> ArcPoints(const GizmoCommand& g)
{
    std::vector<Vector3> out;
    const Vector3 normal = g.normal.SqrMagnitude() > 0 ? g.normal.Normalized() : Vector3::up;
    Vector3 from = g.b.SqrMagnitude() > 0 ? g.b.Normalized() : Vector3::forward;
    // About one step per 5 degrees: 90 degrees gives 18 steps and 19 points. The lower limit keeps
    // a tiny arc at two segments, the upper one bounds the work for large angles. The sign of the
    // angle is kept for the turn itself.
    const int steps = std::clamp(static_cast<int>(std::abs(g.angle) / 5.0f), 2, 90);
    for (int i = 0; i <= steps; ++i) {
        const float a = g.angle * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back(g.a + Quaternion::AngleAxis(a, normal) * from * g.radius);
    }
    return out;
}

void DrawGizmos(Internal::Raster& r, const View& view)
{
    for (const GizmoCommand& g : Gizmos::Commands()) {
        switch (g.shape) {
        case GizmoShape::Line: {
            auto a = view.Project(g.a), b = view.Project(g.b);
            if (a && b) r.Line(*a, *b, g.color);
            break;
        }
        case GizmoShape::Sphere:
        case GizmoShape::WireSphere: {
            auto c = view.Project(g.a);
            if (!c) break;
            // A sphere is approximated by a flat circle, scaled by the pixels per unit at its
            // centre.
            const float radius = g.radius * view.PixelsPerUnit(g.a);
            if (g.shape == GizmoShape::Sphere) r.FillCircle(*c, radius, {g.color.r, g.color.g, g.color.b, g.color.a * 0.6f});
            r.StrokeCircle(*c, radius, g.color);
            break;
        }
        case GizmoShape::Cube:
        case GizmoShape::WireCube: {
            Vector2 lo, hi;
            if (!view.ProjectBox(Bounds(g.a, g.b), lo, hi)) break;
            if (g.shape == GizmoShape::Cube) r.FillRect(lo.x, lo.y, hi.x, hi.y, {g.color.r, g.color.g, g.color.b, g.color.a * 0.6f});
            r.StrokeRect(lo.x, lo.y, hi.x, hi.y, g.color);
            break;
        }
        case GizmoShape::Arc:
        case GizmoShape::SolidArc: {
            std::vector<Vector2> outline;
            auto centre = view.Project(g.a);
            // A solid arc starts its outline at the centre, so the polygon closes into a wedge; a
            // plain arc stays an open line.
            if (g.shape == GizmoShape::SolidArc && centre) outline.push_back(*centre);
            for (const Vector3& p : ArcPoints(g))
                if (auto q = view.Project(p)) outline.push_back(*q);
            if (g.shape == GizmoShape::SolidArc) {
                r.FillPolygon(outline, {g.color.r, g.color.g, g.color.b, g.color.a * 0.6f});
            } else {
                for (std::size_t i = 1; i < outline.size(); ++i) r.Line(outline[i - 1], outline[i], g.color);
            }
            break;
        }
        }
    }
}

// The XZ extent of everything drawn, for the top-down view.
bool SceneExtent(const std::vector<Renderer*>& renderers, const std::vector<TextMesh*>& texts, float& minX, float& maxX,
                 float& minZ, float& maxZ)
{
    bool any = false;
    auto add = [&](float x0, float x1, float z0, float z1) {
        // One infinite or NaN coordinate would ruin the minimum and maximum for the whole scene,
        // so such an entry is left out entirely.
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(z0) || !std::isfinite(z1)) return;
        if (!any) {
            minX = x0, maxX = x1, minZ = z0, maxZ = z1;
            any = true;
            return;
        }
        minX = std::min(minX, x0), maxX = std::max(maxX, x1);
        minZ = std::min(minZ, z0), maxZ = std::max(maxZ, z1);
    };
    for (Renderer* r : renderers) {
        const Bounds b = r->WorldBounds();
        add(b.Min().x, b.Max().x, b.Min().z, b.Max().z);
    }
    // A text widens the extent by its position alone, not by the width of its letters.
    for (TextMesh* t : texts) {
        const Vector3 p = t->GetTransform()->Position();
        add(p.x, p.x, p.z, p.z);
    }
    // On false the four outputs are unchanged, and FrameOf counts on that to keep its default
    // area.
    return any;
}

void DrawGrid(Internal::Raster& r, const TopDownView& view)
{
    // The step grows as the view zooms out so lines stay apart: at 12 pixels per unit or more they
    // are 1 unit apart, from 1.5 up they are 10 units and so at least 15 pixels apart, and below
    // that 100 units.
    const float step = view.Scale() >= 12.0f ? 1.0f : view.Scale() >= 1.5f ? 10.0f : 100.0f;
    const Color minor{1.0f, 1.0f, 1.0f, 0.06f};
    const Color axis{1.0f, 1.0f, 1.0f, 0.22f};
    // Starts on the multiple of the step at or before the left edge, so lines stay on round world
    // coordinates: an edge at -7.3 starts at -8 with step 1, or at -10 with step 10.
    const float x0 = std::floor(view.WorldX(0.0f) / step) * step;
    const float x1 = view.WorldX(static_cast<float>(r.Width()));
    for (float x = x0; x <= x1; x += step) {
        const float ix = view.Project({x, 0.0f, 0.0f})->x;
        // Compares with half a step instead of zero because x is built up by repeated addition and
        // may not hit zero exactly.
        r.FillRect(ix - 0.5f, 0.0f, ix + 0.5f, static_cast<float>(r.Height()), std::abs(x) < step * 0.5f ? axis : minor);
    }
    // The bottom row of the image has the smallest z, so the loop starts there and ends at the top
    // row.
    const float z0 = std::floor(view.WorldZ(static_cast<float>(r.Height())) / step) * step;
    const float z1 = view.WorldZ(0.0f);
    for (float z = z0; z <= z1; z += step) {
        const float iy = view.Project({0.0f, 0.0f, z})->y;
        r.FillRect(0.0f, iy - 0.5f, static_cast<float>(r.Width()), iy + 0.5f, std::abs(z) < step * 0.5f ? axis : minor);
    }
}

// The four corners of a box's top face in world space, in order around it.
std::array<Vector3, 4> TopFace(const SnapshotStyle& style)
{
    // Each corner goes through the transform by itself, so a turned box keeps its turned outline.
    // The order matters: swapping two corners would make the polygon cross itself.
    const Vector3 c = style.box.center, e = style.box.extents;
    const Transform* t = style.GetTransform();
    return {t->TransformPoint({c.x - e.x, c.y + e.y, c.z - e.z}), t->TransformPoint({c.x + e.x, c.y + e.y, c.z - e.z}),
            t->TransformPoint({c.x + e.x, c.y + e.y, c.z + e.z}), t->TransformPoint({c.x - e.x, c.y + e.y, c.z + e.z})};
}

// The XZ extent of styles: those that frame the view, or all of them.
bool StyleExtent(const std::vector<SnapshotStyle*>& styles, bool framingOnly, float& minX, float& maxX, float& minZ,
                 float& maxZ)
{
    // With framingOnly, styles without framesView are skipped, and false means none counted, with
    // the outputs left as they were. Boxes add their four top corners, other shapes a square of
    // their radius around the offset point.
    bool any = false;
    auto add = [&](const Vector3& p, float r) {
        if (!std::isfinite(p.x) || !std::isfinite(p.z) || !std::isfinite(r)) return;
        if (!any) {
            minX = p.x - r, maxX = p.x + r, minZ = p.z - r, maxZ = p.z + r;
            any = true;
            return;
        }
        minX = std::min(minX, p.x - r), maxX = std::max(maxX, p.x + r);
        minZ = std::min(minZ, p.z - r), maxZ = std::max(maxZ, p.z + r);
    };
    for (const SnapshotStyle* style : styles) {
        if (framingOnly && !style->framesView) continue;
        if (style->shape == SnapshotShape::Box) {
            for (const Vector3& corner : TopFace(*style)) add(corner, 0.0f);
        } else {
            add(style->GetTransform()->TransformPoint(style->offset), std::max(style->radius, 0.0f));
        }
    }
    return any;
}

// A faded colour for what is no longer in play: towards the background, half seen.
Color Faded(const Color& c, const Color& background)
{
    // The colour moves 55 percent of the way to the background before the lower alpha is applied,
    // so it looks faded over other shapes too.
    const Color mixed = Color::Lerp(c, background, 0.55f);
    return {mixed.r, mixed.g, mixed.b, 0.7f};
}

// Draws one styled object by its shape. Pixel sizes have lower limits so small objects can still
// be seen on a small image, and a shape whose anchor points cannot be projected is left out.
void DrawStyle(Internal::Raster& r, const View& view, const SnapshotStyle& style, const Color& background)
{
    const Color colour = style.IsDimmed() ? Faded(style.color, background) : style.color;
    const Color edge = Darker(colour);
    const Transform* t = style.GetTransform();
    switch (style.shape) {
    case SnapshotShape::Box: {
        std::vector<Vector2> outline;
        outline.reserve(4);
        for (const Vector3& corner : TopFace(style))
            if (auto p = view.Project(corner)) outline.push_back(*p);
        // With corners behind the camera dropped, fewer than three points make no area to fill.
        if (outline.size() < 3) return;
        r.FillPolygon(outline, colour);
        for (std::size_t i = 0; i < outline.size(); ++i)
            r.Line(outline[i], outline[(i + 1) % outline.size()], {edge.r, edge.g, edge.b, colour.a});
        return;
    }
    case SnapshotShape::Disc:
    case SnapshotShape::Ring:
    case SnapshotShape::Dot: {
        const Vector3 centre = t->TransformPoint(style.offset);
        auto c = view.Project(centre);
        if (!c) return;
        // Scaled with the object, as an effect grown to its reach is.
        const Vector3 scale = t->LossyScale();
        // A flat shape uses the larger ground scale and ignores y: radius 0.5 at scale (2, 1, 3)
        // gives 1.5. abs keeps a mirrored object from getting a negative radius.
        const float worldRadius = std::max(style.radius, 0.0f) * std::max(std::abs(scale.x), std::abs(scale.z));
        float radius = worldRadius * view.PixelsPerUnit(centre);
        if (style.shape == SnapshotShape::Dot) radius = std::max(radius, 3.0f);
        else radius = std::max(radius, 2.0f);
        if (style.shape == SnapshotShape::Ring) {
            r.StrokeCircle(*c, radius, colour, 2.0f);
            return;
        }
        r.FillCircle(*c, radius, colour);
        if (style.shape == SnapshotShape::Disc) {
            r.StrokeCircle(*c, radius, edge);
            if (style.facingTick) {
                Vector3 forward = t->Forward();
                // The tick shows the heading on the ground. An object facing straight up or down
                // has almost nothing left after y is removed, so it gets no tick instead of an
                // arbitrary one.
                forward.y = 0.0f;
                if (forward.SqrMagnitude() > 1e-6f) {
                    // The tip lies at 1.5 times the radius, so the tick sticks out of the disc;
                    // the 0.1 minimum gives a disc without a radius a tick as well.
                    auto tip = view.Project(centre + forward.Normalized() * std::max(worldRadius, 0.1f) * 1.5f);
                    if (tip) r.Line(*c, *tip, {1.0f, 1.0f, 1.0f, style.IsDimmed() ? 0.4f : 0.95f}, 2.0f);
                }
            }
        }
        return;
    }
    case SnapshotShape::Stroke: {
        const Vector3 head = t->TransformPoint(style.offset);
        Vector3 back = t->Forward();
        if (back.SqrMagnitude() < 1e-6f) back = Vector3::forward;
        // The offset marks the head, and the stroke trails behind it against the facing direction,
        // with a minimum length so there is something to draw.
        const Vector3 tail = head - back.Normalized() * std::max(style.length, 0.05f);
        auto a = view.Project(tail), b = view.Project(head);
        if (!a || !b) return;
        // The stroke is as wide as the object's diameter, held between 2 and 6 pixels so that it
        // still reads as a line.
        const float px = std::clamp(style.radius * 2.0f * view.PixelsPerUnit(head), 2.0f, 6.0f);
        r.Line(*a, *b, colour, px);
        return;
    }
    }
}

// One line per colour with a legend name, in tier order, in the lower-right corner.
void DrawLegend(Internal::Raster& r, const std::vector<SnapshotStyle*>& styles, int scale)
{
    // What one legend row shows, copied from the first style that carries the name.
    struct Entry {
        int tier;
        std::string name;
        Color colour;
        SnapshotShape shape;
    };
    std::vector<Entry> entries;
    for (const SnapshotStyle* style : styles) {
        if (style->legend.empty()) continue;
        // Later styles with the same legend text are ignored, even if their colour or shape
        // differs, which leaves one row per name.
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [style](const Entry& e) { return e.name == style->legend; });
        if (!known) entries.push_back({static_cast<int>(style->tier), style->legend, style->color, style->shape});
    }
    if (entries.empty()) return;
    // The stable sort keeps rows of the same tier in the order their names were first met.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tier < b.tier; });
    const float line = static_cast<float>(Internal::Raster::kLineUnits * scale) + 2.0f;
    const float swatch = line - 4.0f;
    float widest = 0.0f;
    for (const Entry& e : entries) widest = std::max(widest, Internal::Raster::TextWidth(e.name, scale));
    // The 10 pixels of width are 3 before the swatch, 4 between swatch and text and 3 after the
    // text; the 6 of height are 3 above and 3 below the rows.
    const float boxW = swatch + 10.0f + widest, boxH = line * static_cast<float>(entries.size()) + 6.0f;
    const float x0 = static_cast<float>(r.Width()) - boxW - 4.0f, y0 = static_cast<float>(r.Height()) - boxH - 4.0f;
    r.FillRect(x0, y0, x0 + boxW, y0 + boxH, {0.0f, 0.0f, 0.0f, 0.55f});
    float y = y0 + 3.0f;
    for (const Entry& e : entries) {
        const float cy = y + line * 0.5f;
        // The swatch repeats the shape the object has in the picture; discs and dots share the
        // filled circle.
        if (e.shape == SnapshotShape::Box) r.FillRect(x0 + 3.0f, y + 2.0f, x0 + 3.0f + swatch, y + 2.0f + swatch, e.colour);
        else if (e.shape == SnapshotShape::Ring) r.StrokeCircle({x0 + 3.0f + swatch * 0.5f, cy}, swatch * 0.45f, e.colour, 2.0f);
        else if (e.shape == SnapshotShape::Stroke) r.Line({x0 + 3.0f, cy}, {x0 + 3.0f + swatch, cy}, e.colour, 3.0f);
        else r.FillCircle({x0 + 3.0f + swatch * 0.5f, cy}, swatch * 0.45f, e.colour);
        r.Text({x0 + swatch + 7.0f, y + 2.0f}, e.name, {1.0f, 1.0f, 1.0f, 0.9f}, scale);
        y += line;
    }
}

} // namespace

// --- SnapshotCanvas ---

SnapshotCanvas::SnapshotCanvas(Internal::Raster& raster) : raster_(&raster)
{
    // The smaller of the two ratios sizes text and line widths, so they fit when the image does
    // not have the screen's shape. A 1000 by 2000 screen on a 500 by 800 image has ratios 0.5 and
    // 0.4 and uses 0.4.
    scale_ = std::min(static_cast<float>(raster.Width()) / static_cast<float>(Screen::Width()),
                      static_cast<float>(raster.Height()) / static_cast<float>(Screen::Height()));
}

int SnapshotCanvas::Width() const { return raster_->Width(); }
int SnapshotCanvas::Height() const { return raster_->Height(); }

// Positions scale separately on each axis, so the screen fills the whole image, and y is flipped
// because screen y runs up. On a 1000 by 2000 screen and a 500 by 800 image, (100, 2000) becomes
// (50, 0).
Vector2 SnapshotCanvas::ToImage(const Vector2& p) const
{
    const float sx = static_cast<float>(raster_->Width()) / static_cast<float>(Screen::Width());
    const float sy = static_cast<float>(raster_->Height()) / static_cast<float>(Screen::Height());
    return {p.x * sx, static_cast<float>(raster_->Height()) - p.y * sy};
}

void SnapshotCanvas::DrawRect(const Rect& rect, const Color& color, bool filled)
{
    // a is the lower left corner and b the upper right. After the flip b.y is the smaller value,
    // so it is passed as the top edge.
    const Vector2 a = ToImage({rect.XMin(), rect.YMin()});
    const Vector2 b = ToImage({rect.XMax(), rect.YMax()});
    if (filled) raster_->FillRect(a.x, b.y, b.x, a.y, color);
    else raster_->StrokeRect(a.x, b.y, b.x, a.y, color, std::max(1.0f, std::round(scale_ * 2.0f)));
}

void SnapshotCanvas::DrawLine(const Vector2& from, const Vector2& to, const Color& color, float thickness)
{
    raster_->Line(ToImage(from), ToImage(to), color, std::max(1.0f, thickness * scale_));
}

void SnapshotCanvas::DrawText(const Vector2& topLeft, std::string_view text, const Color& color, float lineHeight)
{
    // A line height of zero or less selects the default. The height is in screen pixels and is
    // scaled to the image before it snaps to a whole text scale.
    const float h = (lineHeight > 0.0f ? lineHeight : kDefaultLineHeight) * scale_;
    raster_->Text(ToImage(topLeft), text, color, TextScale(h));
}

float SnapshotCanvas::TextWidth(std::string_view text, float lineHeight) const
{
    return TextWidthAt(text, lineHeight, scale_);
}

// Measures with the same snapped text scale that DrawText uses and divides by the scale to return
// screen pixels, so a layout made with it matches what is drawn. A scale of zero or less divides
// by 1 instead.
float SnapshotCanvas::TextWidthAt(std::string_view text, float lineHeight, float scale)
{
    const float h = (lineHeight > 0.0f ? lineHeight : kDefaultLineHeight) * scale;
    return Internal::Raster::TextWidth(text, TextScale(h)) / (scale > 0.0f ? scale : 1.0f);
}

void SnapshotCanvas::DrawTexture(const Rect& rect, const Texture2D& texture, const Rect& source, const Color& tint)
{
    // A texture with a size but no pixel data would give GetPixel nothing to read.
    if (texture.Width() <= 0 || texture.Height() <= 0 || texture.GetPixels32().empty()) return;
    const Vector2 a = ToImage({rect.XMin(), rect.YMax()}); // top-left
    const Vector2 b = ToImage({rect.XMax(), rect.YMin()}); // bottom-right
    // The loops are clipped to the image, yet u and v below are measured from the unclipped
    // corner, so a picture partly outside is cut off instead of squeezed.
    const int x0 = std::max(0, static_cast<int>(std::floor(a.x))), x1 = std::min(raster_->Width(), static_cast<int>(std::ceil(b.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(a.y))), y1 = std::min(raster_->Height(), static_cast<int>(std::ceil(b.y)));
    const float w = b.x - a.x, h = b.y - a.y;
    if (w <= 0.0f || h <= 0.0f) return;
    for (int y = y0; y < y1; ++y) {
        // Image rows run down, texture rows up.
        const float v = 1.0f - (static_cast<float>(y) + 0.5f - a.y) / h;
        // source is in texels. Sampling at pixel centres picks the nearest one: with 4 image
        // pixels over 2 texels, u runs 0.125, 0.375, 0.625, 0.875 and gives texels 0, 0, 1, 1.
        const int ty = static_cast<int>(std::floor(source.y + v * source.height));
        for (int x = x0; x < x1; ++x) {
            const float u = (static_cast<float>(x) + 0.5f - a.x) / w;
            const int tx = static_cast<int>(std::floor(source.x + u * source.width));
            raster_->Blend(x, y, texture.GetPixel(tx, ty) * tint);
        }
    }
}

// --- SceneSnapshot ---

int SceneSnapshot::AddOverlaySource(OverlaySource source)
{
    const int id = ++g_nextSourceId;
    Sources().push_back({id, std::move(source)});
    return id;
}

void SceneSnapshot::RemoveOverlaySource(int id)
{
    // An id that is not in the list removes nothing, so removing twice does no harm.
    std::erase_if(Sources(), [id](const Source& s) { return s.id == id; });
}

namespace {

// The image size of the options: as asked, or half the screen, keeping the screen's shape
// for a missing side.
void ImageSize(const SnapshotOptions& options, int& width, int& height)
{
    // A side of zero or less counts as missing. On a 1080 by 1920 screen, a height of 960 alone
    // gives a width of 540. Derived sides are at least 1, so the raster does not end up without
    // pixels.
    const float screenW = static_cast<float>(Screen::Width()), screenH = static_cast<float>(Screen::Height());
    width = options.width, height = options.height;
    if (width <= 0 && height <= 0) {
        width = std::max(1, Screen::Width() / 2);
        height = std::max(1, Screen::Height() / 2);
    } else if (width <= 0) {
        width = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * screenW / screenH)));
    } else if (height <= 0) {
        height = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * screenH / screenW)));
    }
}

// What a snapshot draws of the scene: the styled objects, and the renderers and texts that
// no style covers.
struct Drawn {
    // Objects with an active SnapshotStyle; the pointers here are not owned and hold only while
    // the scene objects live.
    std::vector<SnapshotStyle*> styles;
    std::vector<Renderer*> renderers;
    std::vector<TextMesh*> texts;
};

// Works in two passes because a child can come before its styled parent in the list: the covering
// objects must all be known before the first renderer is tested.
Drawn CollectDrawn(const SnapshotOptions& options)
{
    Drawn drawn;
    // Styled objects first: their renderers are drawn by the style, not as boxes.
    std::unordered_set<const GameObject*> covering;
    const std::vector<GameObject*> live = GameObject::AllLive();
    for (GameObject* go : live) {
        // Inactive objects and layers outside the mask are skipped. The & 31 keeps the shift
        // within the 32 bits of the mask.
        if (!go->ActiveInHierarchy() || !(options.layerMask & (1 << (go->Layer() & 31)))) continue;
        if (auto* style = go->GetComponent<SnapshotStyle>(); style && style->IsActiveAndEnabled()) {
            drawn.styles.push_back(style);
            if (style->coversRenderers) covering.insert(go);
        }
    }
    // An object is covered when it or one of its ancestors has a covering style, so one style on a
    // character's root hides the boxes of its parts.
    auto covered = [&covering](const GameObject* go) {
        if (covering.empty()) return false;
        for (const Transform* t = go->GetTransform(); t; t = t->Parent())
            if (covering.count(t->GetGameObject())) return true;
        return false;
    };
    for (GameObject* go : live) {
        if (!go->ActiveInHierarchy() || !(options.layerMask & (1 << (go->Layer() & 31)))) continue;
        // The walk up the parents runs at most once per object, and only when it has a visible
        // renderer.
        bool checked = false, hidden = false;
        for (Renderer* r : go->GetComponents<Renderer>()) {
            if (!r->IsVisible()) continue;
            if (!checked) hidden = covered(go), checked = true;
            if (!hidden) drawn.renderers.push_back(r);
        }
        for (TextMesh* t : go->GetComponents<TextMesh>())
            if (!t->text.empty()) drawn.texts.push_back(t);
    }
    return drawn;
}

// The top-down view over the room (the styles that frame the view), or without one over
// everything drawn.
SnapshotFrame FrameOf(const Drawn& drawn, const SnapshotOptions& options, int width, int height)
{
    // An empty scene keeps these values, a 10 by 10 area around the origin, because the extent
    // helpers write nothing when they find nothing.
    float minX = -5, maxX = 5, minZ = -5, maxZ = 5;
    if (!StyleExtent(drawn.styles, true, minX, maxX, minZ, maxZ)) {
        const bool any = SceneExtent(drawn.renderers, drawn.texts, minX, maxX, minZ, maxZ);
        float sx0 = minX, sx1 = maxX, sz0 = minZ, sz1 = maxZ;
        if (StyleExtent(drawn.styles, false, sx0, sx1, sz0, sz1)) {
            // Renderers and styles are joined when both exist. With styles alone their extent
            // replaces the defaults; joining would force the area around the origin into the
            // frame.
            if (any) {
                minX = std::min(minX, sx0), maxX = std::max(maxX, sx1);
                minZ = std::min(minZ, sz0), maxZ = std::max(maxZ, sz1);
            } else {
                minX = sx0, maxX = sx1, minZ = sz0, maxZ = sz1;
            }
        }
    }
    // At least one unit per side, so a scene with a single point does not divide by zero below.
    float spanX = std::max(maxX - minX, 1.0f), spanZ = std::max(maxZ - minZ, 1.0f);
    const float margin = std::max(0.0f, options.margin);
    // The margin is a share of the span added on both sides: 0.1 turns a span of 10 into 12.
    spanX *= 1.0f + 2.0f * margin;
    spanZ *= 1.0f + 2.0f * margin;
    SnapshotFrame frame;
    frame.centerX = (minX + maxX) * 0.5f;
    frame.centerZ = (minZ + maxZ) * 0.5f;
    // The smaller scale lets both axes fit. A 600 by 300 image over spans 12 and 10 allows 50 and
    // 30 pixels per unit and takes 30, leaving free space at the left and right.
    frame.pixelsPerUnit = std::min(static_cast<float>(width) / spanX, static_cast<float>(height) / spanZ);
    frame.width = width;
    frame.height = height;
    return frame;
}

} // namespace

// Must stay the same mapping as TopDownView::Project, or positions worked out from a frame would
// miss what Capture painted from above.
Vector2 SnapshotFrame::ToImage(const Vector3& world) const
{
    return {static_cast<float>(width) * 0.5f + (world.x - centerX) * pixelsPerUnit,
            static_cast<float>(height) * 0.5f - (world.z - centerZ) * pixelsPerUnit};
}

SnapshotFrame SceneSnapshot::TopDownFrame(const SnapshotOptions& options)
{
    int width = 0, height = 0;
    ImageSize(options, width, height);
    return FrameOf(CollectDrawn(options), options, width, height);
}

// Paints in a fixed order: background, grid, sorted scene items, gizmos, overlays, legend,
// caption. Each step covers the ones before, so moving one changes what stays readable.
std::shared_ptr<Texture2D> SceneSnapshot::Capture(const SnapshotOptions& options)
{
    int width = 0, height = 0;
    ImageSize(options, width, height);
    Internal::Raster raster(width, height, options.background);
    SnapshotCanvas canvas(raster);

    const Drawn drawn = CollectDrawn(options);
    const std::vector<SnapshotStyle*>& styles = drawn.styles;
    const std::vector<Renderer*>& renderers = drawn.renderers;
    const std::vector<TextMesh*>& texts = drawn.texts;

    // The draw closures hold this pointer by reference, so it must be set before they run and stay
    // alive until the last one has.
    std::unique_ptr<View> view;
    Camera* camera = options.view == SnapshotView::MainCamera ? Camera::Main() : nullptr;
    if (options.view == SnapshotView::MainCamera && !camera)
        Debug::LogWarning("Scene snapshot: there is no main camera; drawing the scene from above instead");
    if (camera) {
        view = std::make_unique<CameraView>(*camera, canvas);
    } else {
        const SnapshotFrame frame = FrameOf(drawn, options, width, height);
        auto topDown = std::make_unique<TopDownView>(frame.centerX, frame.centerZ, frame.pixelsPerUnit, width, height);
        // Drawn at once instead of being queued, which puts the grid under the scene items. The
        // camera view has no grid.
        if (options.drawGrid) DrawGrid(raster, *topDown);
        view = std::move(topDown);
    }

    // Scene items, painted back to front: the room, the plain renderers, then what moves.
    std::vector<Item> items;
    items.reserve(styles.size() + renderers.size() + texts.size());
    const int labelScale = TextScale(kDefaultLineHeight * 0.6f * canvas.Scale());
    for (SnapshotStyle* style : styles) {
        const Vector3 at = style->GetTransform()->TransformPoint(style->offset);
        const int tier = static_cast<int>(style->tier);
        Item item{view->DrawKey(Bounds(at, Vector3::zero)), 0, 0, {}};
        // Tiers from Item upwards move up by one, which frees the group number of Item for the
        // plain renderers. Structure stays below them, and items and actors come above.
        item.group = tier < static_cast<int>(SnapshotTier::Item) ? tier : tier + 1;
        item.draw = [&raster, &view, style, &options] { DrawStyle(raster, *view, *style, options.background); };
        items.push_back(std::move(item));
    }
    // Line and trail renderers are tested before the general case, since they have a real path to
    // show; the rest are drawn as flat boxes.
    for (Renderer* r : renderers) {
        const Bounds b = r->WorldBounds();
        Item item{view->DrawKey(b), SortingLayer::GetLayerValueFromID(r->sortingLayerID), r->sortingOrder, {}};
        item.group = kRendererGroup;
        if (auto* line = dynamic_cast<LineRenderer*>(r)) {
            item.draw = [&raster, &view, line] {
                std::vector<Vector3> points;
                for (int i = 0; i < line->PositionCount(); ++i) points.push_back(line->GetWorldPosition(i));
                PolyLine(raster, *view, points, line->loop, [line](float t) { return line->ColorAt(t); },
                         [line](float t) { return line->WidthAt(t); });
            };
        } else if (auto* trail = dynamic_cast<TrailRenderer*>(r)) {
            // Trails show the path of what moves: over the characters, under the effects.
            item.group = static_cast<int>(SnapshotTier::Missile) + 1;
            // The current position is added as the last point so the trail reaches its object. t
            // therefore runs from the tail to the head, which is why the gradient is read at 1 - t
            // and the width goes from endWidth to startWidth.
            item.draw = [&raster, &view, trail] {
                std::vector<Vector3> points = trail->GetPositions();
                points.push_back(trail->GetTransform()->Position());
                // Oldest point first: the gradient and widths run from the head (t = 0) back.
                PolyLine(raster, *view, points, false, [trail](float t) { return trail->colorGradient.Evaluate(1.0f - t); },
                         [trail](float t) { return Mathf::Lerp(trail->endWidth, trail->startWidth, t) * trail->widthMultiplier; });
            };
        } else {
            // A sprite multiplies its own tint with the effective colour. Other renderers use the
            // effective colour if they have a material or a block, and those with neither get a
            // colour from their name instead of all turning white.
            Color fill;
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) fill = sprite->color * r->EffectiveColor();
            else if (r->sharedMaterial || r->HasPropertyBlock()) fill = r->EffectiveColor();
            else fill = ColourFromName(r->GetGameObject()->Name());
            const bool drawNames = options.drawNames;
            GameObject* owner = r->GetGameObject();
            item.draw = [&raster, &view, b, fill, owner, drawNames, labelScale] {
                Vector2 lo, hi;
                if (!view->ProjectBox(b, lo, hi)) return;
                // Alpha is raised to at least 0.15 before the 0.85 factor, so an invisible
                // material still leaves a faint fill of about 0.13. The outline is opaque in any
                // case.
                raster.FillRect(lo.x, lo.y, hi.x, hi.y, {fill.r, fill.g, fill.b, std::max(fill.a, 0.15f) * 0.85f});
                raster.StrokeRect(lo.x, lo.y, hi.x, hi.y, Darker(fill));
                // Boxes 4 pixels wide or less get no name, as the labels would bury them.
                if (drawNames && hi.x - lo.x > 4.0f)
                    raster.Text({lo.x + 2.0f, lo.y + 2.0f}, owner->Name(), {1.0f, 1.0f, 1.0f, 0.9f}, labelScale);
            };
        }
        items.push_back(std::move(item));
    }
    for (TextMesh* t : texts) {
        const Vector3 p = t->GetTransform()->Position();
        // Texts share the group of the effects; the small addition to the key puts a text after an
        // effect at the same height or distance.
        Item item{view->DrawKey(Bounds(p, Vector3::zero)) + 1e-3f, 0, 0, {}};
        item.group = static_cast<int>(SnapshotTier::Effect) + 1;
        item.draw = [&raster, &view, t, p, &canvas] {
            auto at = view->Project(p);
            if (!at) return;
            const int scale = TextScale(kDefaultLineHeight * canvas.Scale());
            const float w = Internal::Raster::TextWidth(t->text, scale);
            // Centres the text on its point: half the measured width to the left, and up by 6
            // pixels per text scale.
            raster.Text({at->x - w * 0.5f, at->y - 6.0f * static_cast<float>(scale)}, t->text, t->color, scale);
        };
        items.push_back(std::move(item));
    }
    // Compares group, then sorting layer, then depth key, then sortingOrder, so the order decides
    // only between equal keys. Full ties keep the order of collection thanks to the stable sort.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
        if (a.key != b.key) return a.key < b.key;
        return a.order < b.order;
    });
    for (const Item& item : items) item.draw();

    if (options.drawGizmos) DrawGizmos(raster, *view);

    if (options.drawOverlays) {
        // A copy: a source may add or remove sources.
        const auto sources = Sources();
        for (const Source& s : sources) {
            // An exception from one source is logged and goes no further, so the other sources
            // still draw and the snapshot is still returned. What the failing source had painted
            // by then stays in the image.
            try {
                s.draw(canvas);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }

    if (options.drawLegend) DrawLegend(raster, styles, labelScale);

    // The count covers the renderers collected as plain ones; those hidden by a covering style are
    // not in it.
    const std::string caption = std::string(camera ? "camera view" : "top-down") + "  frame " +
                                std::to_string(Time::FrameCount()) + "  " + std::to_string(renderers.size()) +
                                " renderers";
    raster.Text({4.0f, 4.0f}, caption, {1.0f, 1.0f, 1.0f, 0.7f}, labelScale);
    return raster.ToTexture();
}

bool SceneSnapshot::WritePng(const std::string& path, const SnapshotOptions& options)
{
    // Capturing and encoding happen outside the try, so an exception from them reaches the caller.
    // Only a failed write is logged and turned into false.
    const auto texture = Capture(options);
    const auto png = texture->EncodeToPNG();
    try {
        File::WriteAllBytesAtomic(path, png);
    } catch (const std::exception& e) {
        Debug::LogError("Scene snapshot: cannot write '" + path + "': " + e.what());
        return false;
    }
    return true;
}

} // namespace Engine
