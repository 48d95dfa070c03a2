// What the UI would draw this frame, for snapshots and tests: every visible graphic
// under an active canvas as a screen rectangle, back to front.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/TextAnchor.h"

#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

namespace Engine {

class Sprite;
class Texture2D;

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
    // The pictures themselves, for drawing their pixels (none without one).
    std::shared_ptr<const Sprite> spriteAsset;
    std::shared_ptr<const Texture2D> textureAsset;
    std::string text;    // the visible text (rich-text tags taken out)
    int fontSize = 0;           // canvas units
    float pixelsPerUnit = 1.0f; // screen pixels per canvas unit of the graphic
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Texts: lines wrap at the rectangle's width; lines below its bottom are cut; the
    // size shrinks (down to bestFitMinSize) until the text fits.
    bool wrap = false;
    bool truncate = false;
    bool bestFit = false;
    int bestFitMinSize = 0;
    int bestFitMaxSize = 0;
    float lineSpacing = 1.0f;
    float fillAmount = 1.0f; // filled images
    int sortingOrder = 0;
    bool overlay = true;     // screen overlay (drawn over every camera)
    std::string objectName;
    // The path of the canvas the graphic sorts with ("Root/Child"), so tools can tell the
    // layers of one screen from another's.
    std::string canvasPath;
};

// The scene snapshot (engine/render/SceneSnapshot.h) draws these over the scene: images
// as their picture when it has pixels (else a filled rectangle in their colour, with the
// sprite's name in small type), texts wrapped and placed as the screen would show them.
class UiSnapshot {
public:
    // Appends the visible graphics in drawing order (later items over earlier ones).
    // Graphics with no alpha left, or off screen behind their camera, are left out.
    static void Collect(std::vector<UiDrawItem>& items);
    static std::vector<UiDrawItem> Collect();

    // The lines a text item shows and the line height (screen pixels) it is drawn at:
    // wrapped at word breaks within its width, shrunk for best fit, cut at its bottom.
    struct TextLayout {
        std::vector<std::string> lines;
        float lineHeight = 0.0f;
    };
    static TextLayout LayOut(const UiDrawItem& item, const std::function<float(std::string_view, float)>& measure);
};

} // namespace Engine
