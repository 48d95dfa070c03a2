// A small software canvas for the scene snapshot: RGBA pixels, top row first, with
// alpha-blended rectangles, lines, circles, polygons and text in a built-in font.
// Coordinates are image pixels (origin top-left); a pixel is covered when its centre is.
// Lines are drawn opaque (their brush steps overlap).
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Internal {

class Raster {
public:
    Raster(int width, int height, const Color& background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Color32 At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    void Blend(int x, int y, const Color& color);
    void FillRect(float x0, float y0, float x1, float y1, const Color& color);
    void StrokeRect(float x0, float y0, float x1, float y1, const Color& color, float thickness = 1.0f);
    void Line(const Vector2& from, const Vector2& to, const Color& color, float thickness = 1.0f);
    void FillCircle(const Vector2& center, float radius, const Color& color);
    void StrokeCircle(const Vector2& center, float radius, const Color& color, float thickness = 1.0f);
    // Even-odd fill of a closed outline.
    void FillPolygon(const std::vector<Vector2>& points, const Color& color);

    // Text from its top-left corner; `scale` whole pixels per font unit (the font is about 12
    // units per line). Returns the width drawn.
    float Text(const Vector2& topLeft, std::string_view text, const Color& color, int scale);
    static float TextWidth(std::string_view text, int scale);
    static constexpr int kLineUnits = 12;

    // Bottom row first, as textures keep their pixels.
    std::shared_ptr<Texture2D> ToTexture() const;

private:
    int width_;
    int height_;
    std::vector<Color32> pixels_;
};

} // namespace Engine::Internal
