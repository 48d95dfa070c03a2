/*
 * Draws shapes into an in-memory pixel array and copies the result out as a texture. The filled
 * shapes clip their loops to the canvas and pass pixels to Blend, which composites them over what
 * is already there. Outlines are built from the other shapes: StrokeRect from FillRect strips,
 * StrokeCircle from a ring of Line chords. Later calls paint over earlier ones, so call order is
 * layer order.
 */
#include "engine/render/internal/Raster.h"

#include <algorithm>
#include <cmath>

namespace Engine::Internal {

// Sizes below 1 become 1, so there is at least one pixel. The pixel count reads width_ and
// height_, which must therefore stay declared before pixels_.
Raster::Raster(int width, int height, const Color& background)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_, Color32(background))
{
}

void Raster::Blend(int x, int y, const Color& color)
{
    // Line relies on this bounds check, as it does no clipping of its own: a brush over the edge
    // just loses its outer pixels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || color.a <= 0.0f) return;
    Color32& dst = pixels_[static_cast<std::size_t>(y) * width_ + x];
    if (color.a >= 1.0f) {
        dst = Color32(color);
        return;
    }
    const Color under(dst);
    const float a = Mathf::Clamp01(color.a);
    Color out = Color::LerpUnclamped(under, color, a);
    // Coverage accumulates instead of being interpolated: alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5
    // = 0.75.
    out.a = a + under.a * (1.0f - a);
    dst = Color32(out);
}

void Raster::FillRect(float x0, float y0, float x1, float y1, const Color& color)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Pixels whose centre lies inside; anything thinner than a pixel still shows one.
    int ix0 = static_cast<int>(std::ceil(x0 - 0.5f)), ix1 = static_cast<int>(std::ceil(x1 - 0.5f));
    int iy0 = static_cast<int>(std::ceil(y0 - 0.5f)), iy1 = static_cast<int>(std::ceil(y1 - 0.5f));
    // From 2.6 to 3.4 both bounds round to 3, so the end moves to 4 and pixel 3 is drawn.
    if (ix1 <= ix0) ix1 = ix0 + 1;
    if (iy1 <= iy0) iy1 = iy0 + 1;
    // Clipping follows the widening, so a rectangle wholly outside ends up with an empty range and
    // is not pulled onto the border.
    ix0 = std::max(ix0, 0);
    iy0 = std::max(iy0, 0);
    ix1 = std::min(ix1, width_);
    iy1 = std::min(iy1, height_);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) Blend(x, y, color);
}

void Raster::StrokeRect(float x0, float y0, float x1, float y1, const Color& color, float thickness)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const float t = std::max(1.0f, thickness);
    // The strips would meet or overlap, so the whole area is filled once instead.
    if (x1 - x0 <= 2 * t || y1 - y0 <= 2 * t) {
        FillRect(x0, y0, x1, y1, color);
        return;
    }
    FillRect(x0, y0, x1, y0 + t, color);
    FillRect(x0, y1 - t, x1, y1, color);
    // The sides run only between the top and bottom strips, which keeps translucent corners from
    // being blended twice.
    FillRect(x0, y0 + t, x0 + t, y1 - t, color);
    FillRect(x1 - t, y0 + t, x1, y1 - t, color);
}

void Raster::Line(const Vector2& from, const Vector2& to, const Color& color, float thickness)
{
    // Converting a non-finite float to int is undefined, so such end points are rejected before
    // any cast.
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return;
    const float t = std::max(1.0f, thickness);
    const Vector2 d = to - from;
    // Stepping by the longer axis moves at most one pixel per step on either axis, so the line has
    // no gaps.
    const float length = std::max(std::abs(d.x), std::abs(d.y));
    // Far-off lines (a projection gone wild) are not worth walking.
    if (length > 8.0f * static_cast<float>(width_ + height_)) return;
    // At least one step, so a zero-length line draws a dot and the division by steps below is
    // valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    // The brush reaches r pixels to both sides of its centre: thickness 3 gives r = 1, a 3 by 3
    // square.
    const int r = static_cast<int>(t / 2.0f);
    if (color.a <= 0.0f) return;
    // A square brush stepped along the line. Steps overlap, so lines are drawn opaque
    // (blending would darken every overlap).
    const Color solid(color.r, color.g, color.b, 1.0f);
    for (int i = 0; i <= steps; ++i) {
        const Vector2 p = from + d * (static_cast<float>(i) / static_cast<float>(steps));
        const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
        for (int y = cy - r; y <= cy + (t > 1.0f ? r : 0); ++y)
            for (int x = cx - r; x <= cx + (t > 1.0f ? r : 0); ++x) Blend(x, y, solid);
    }
}

void Raster::FillCircle(const Vector2& c, float radius, const Color& color)
{
    const int y0 = std::max(0, static_cast<int>(std::floor(c.y - radius)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(c.y + radius)));
    const int x0 = std::max(0, static_cast<int>(std::floor(c.x - radius)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(c.x + radius)));
    const float r2 = radius * radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c.x, dy = static_cast<float>(y) + 0.5f - c.y;
            // Squared distances are compared, which avoids a square root per pixel.
            if (dx * dx + dy * dy <= r2) Blend(x, y, color);
        }
}

void Raster::StrokeCircle(const Vector2& c, float radius, const Color& color, float thickness)
{
    // One chord per unit of radius, within limits: radius 50 gives 50 chords of about 6.3 pixels,
    // radius 5 still gets 12.
    const int segments = std::clamp(static_cast<int>(radius), 12, 256);
    Vector2 prev{c.x + radius, c.y};
    for (int i = 1; i <= segments; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        const Vector2 p{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        Line(prev, p, color, thickness);
        prev = p;
    }
}

// Scanline fill: for each pixel row it collects where the outline crosses the row's centre line,
// sorts the crossings and fills between successive pairs.
void Raster::FillPolygon(const std::vector<Vector2>& points, const Color& color)
{
    if (points.size() < 3) return;
    float minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
    std::vector<float> xs;
    for (int y = y0; y <= y1; ++y) {
        const float sy = static_cast<float>(y) + 0.5f;
        xs.clear();
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vector2 a = points[i], b = points[j];
            // The one-sided comparison counts a vertex lying on the scanline once where the
            // outline passes through it, and keeps crossings even in number. It also skips
            // horizontal edges, whose b.y - a.y would be zero.
            if ((a.y > sy) != (b.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Same centre rule as FillRect, with the end excluded: a span from 1.2 to 3.5 fills
            // pixels 1 and 2.
            const int xa = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5f)));
            const int xb = std::min(width_, static_cast<int>(std::ceil(xs[k + 1] - 0.5f)));
            for (int x = xa; x < xb; ++x) Blend(x, y, color);
        }
    }
}

std::shared_ptr<Texture2D> Raster::ToTexture() const
{
    auto texture = std::make_shared<Texture2D>(width_, height_, TextureFormat::RGBA32, false);
    std::vector<Color32> rows(pixels_.size());
    // Flips the rows: with height 3, canvas row 0 lands in texture row 2.
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                    rows.begin() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * width_);
    texture->SetPixels32(rows);
    texture->SetName("Scene snapshot");
    return texture;
}

} // namespace Engine::Internal
