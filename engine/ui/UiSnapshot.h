// What the UI would draw this frame, for snapshots and tests: every visible graphic
// under an active canvas as a screen rectangle, back to front.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/TextAnchor.h"

#include <string>
#include <vector>

namespace Engine {

struct UiDrawItem {
    enum class Kind { Image = 0, RawImage = 1, Text = 2, Other = 3 };
    Kind kind = Kind::Other;
    // Pixels, origin bottom-left: the bounds of the graphic's drawn rectangle on the
    // screen (through the canvas camera for camera and world canvases).
    Rect screenRect;
    // The drawn colour (tint and canvas-group alpha applied).
    Color color = Color::white;
    std::string sprite;  // sprite asset name (images), empty without one
    std::string texture; // texture asset name (raw images)
    std::string text;    // the visible text (rich-text tags taken out)
    int fontSize = 0;           // canvas units
    float pixelsPerUnit = 1.0f; // screen pixels per canvas unit of the graphic
    TextAnchor alignment = TextAnchor::UpperLeft;
    float fillAmount = 1.0f; // filled images
    int sortingOrder = 0;
    bool overlay = true;     // screen overlay (drawn over every camera)
    std::string objectName;
};

// The scene snapshot (engine/render/SceneSnapshot.h) draws these over the scene: images
// as filled rectangles in their colour, texts as text placed by their alignment.
class UiSnapshot {
public:
    // Appends the visible graphics in drawing order (later items over earlier ones).
    // Graphics with no alpha left, or off screen behind their camera, are left out.
    static void Collect(std::vector<UiDrawItem>& items);
    static std::vector<UiDrawItem> Collect();
};

} // namespace Engine
