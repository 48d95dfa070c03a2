// A picture of the current frame for people: a PNG of the scene drawn as simple shapes.
//
// Objects with a SnapshotStyle show as their style says (the room's floor and walls,
// characters as discs, projectiles as strokes, pickups as dots), with a legend of those
// colours. Other renderers show as their bounds (filled boxes in their material's colour),
// sprite renderers as their rectangles in their tint, line and trail renderers as lines, 3D
// texts and this frame's gizmos as what they are. The view is either top-down (an
// orthographic view from above over the room: the styles that frame the view, or without
// them every renderer; world X to the right, world Z up the image) or through the main camera. Layers above the scene (the UI) come
// from overlay sources that draw in screen pixels on a SnapshotCanvas; the UI module
// registers its own, so this module knows nothing about canvases.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace Internal {
class Raster;
}

enum class SnapshotView { TopDown = 0, MainCamera = 1 };

struct SnapshotOptions {
    SnapshotView view = SnapshotView::TopDown;
    // Image size in pixels; 0 for either takes half the screen's size (keeping its shape).
    int width = 0;
    int height = 0;
    Color background{0.11f, 0.12f, 0.14f, 1.0f};
    // Top-down: the part of the scene's extent added around it on every side.
    float margin = 0.08f;
    // Top-down: faint lines every world unit (every 10 when units get small).
    bool drawGrid = true;
    // Object names beside their shapes (renderers drawn as boxes).
    bool drawNames = false;
    // A corner box naming the colours of the styles drawn (see SnapshotStyle).
    bool drawLegend = true;
    bool drawGizmos = true;
    // The overlay sources (the UI layer).
    bool drawOverlays = true;
    // Renderers on these layers only (bit per layer).
    int layerMask = -1;
};

// Drawing in screen pixels (origin bottom-left) onto the snapshot image.
class SnapshotCanvas {
public:
    explicit SnapshotCanvas(Internal::Raster& raster);

    // Image size in pixels.
    int Width() const;
    int Height() const;
    // Image pixels per screen pixel.
    float Scale() const { return scale_; }
    // Image pixel (origin top-left) of a screen point.
    Vector2 ToImage(const Vector2& screenPoint) const;

    // Colours with alpha below 1 blend over what is there.
    void DrawRect(const Rect& screenRect, const Color& color, bool filled = true);
    void DrawLine(const Vector2& from, const Vector2& to, const Color& color, float thickness = 1.0f);
    // Text from its top-left corner, in a small built-in font; lineHeight in screen pixels
    // (0: a readable default). Letters outside plain ASCII show as boxes.
    void DrawText(const Vector2& topLeft, std::string_view text, const Color& color, float lineHeight = 0.0f);
    // Width in screen pixels that DrawText would use for the longest line.
    float TextWidth(std::string_view text, float lineHeight = 0.0f) const;
    // The same for a picture of `scale` image pixels per screen pixel (tools that lay
    // texts out as a snapshot draws them).
    static float TextWidthAt(std::string_view text, float lineHeight, float scale);
    // The part `source` (texture pixels, origin bottom-left) of a texture stretched over a
    // screen rectangle, tinted; nothing for a texture without pixels.
    void DrawTexture(const Rect& screenRect, const Texture2D& texture, const Rect& source, const Color& tint);

private:
    Internal::Raster* raster_;
    float scale_ = 1.0f;
};

// Where the top-down view puts the world: the picture's centre over (centerX, centerZ),
// pixelsPerUnit image pixels per world unit, world X to the right and Z up.
struct SnapshotFrame {
    float centerX = 0.0f;
    float centerZ = 0.0f;
    float pixelsPerUnit = 1.0f;
    int width = 0;
    int height = 0;
    // Image pixel (origin top-left) of a world point.
    Vector2 ToImage(const Vector3& world) const;
};

class SceneSnapshot {
public:
    using OverlaySource = std::function<void(SnapshotCanvas&)>;

    // Draws the frame into a texture of the options' size.
    static std::shared_ptr<Texture2D> Capture(const SnapshotOptions& options = {});
    // Captures and writes a PNG (replacing the file whole). False, with an error logged,
    // when the file cannot be written.
    static bool WritePng(const std::string& path, const SnapshotOptions& options = {});
    // The top-down view a capture with these options would use now.
    static SnapshotFrame TopDownFrame(const SnapshotOptions& options = {});

    // Sources are called in the order added, after the scene is drawn. They stay for the
    // life of the process unless removed.
    static int AddOverlaySource(OverlaySource source);
    static void RemoveOverlaySource(int id);
};

} // namespace Engine
