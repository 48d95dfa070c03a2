// Canvas look-up and rectangle geometry of the UI: alpha and colour shortcuts, boxes of
// one rectangle in another's space, and scrolling a target into view.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/tween/Tween.h"

#include <string_view>

namespace Engine {
class Canvas;
class Image;
class RectTransform;
class ScrollRect;
class SpriteRenderer;
class Text;
} // namespace Engine

namespace Pellik::Utils {

class ExtensionsUi {
public:
    // The canvas of the active object tagged `tag`; none, with the error "Canvas <tag>
    // not found" logged, when no active object carries the tag (or it has no canvas).
    static Engine::Canvas* GetCanvas(std::string_view tag);

    // The colour kept, its alpha replaced.
    static void SetAlpha(Engine::Image* image, float alpha);
    static void SetAlpha(Engine::Text* text, float alpha);
    static void SetColor(Engine::SpriteRenderer* spriteRenderer, const Engine::Color& color);
    // Anchored position (area.x, area.y), size offset (area.width, area.height).
    static void SetPositionAndSizeToRect(Engine::RectTransform* rect, const Engine::Rect& area);

    // The axis-aligned box, in target's space, of source's four world corners; an empty
    // box at the origin without a source.
    static Engine::Bounds TransformBoundsTo(const Engine::RectTransform* source, const Engine::RectTransform* target);
    // `distance` (canvas units along axis 0 = x, 1 = y) as a change of the normalized
    // scroll position: distance / (content size - viewport size). 0 when the content is
    // as large as the viewport (it cannot scroll).
    static float NormalizeScrollDistance(const Engine::ScrollRect* scrollArea, int axis, float distance);
    // Scrolls vertically until the target's centre is at the viewport's centre (clamped
    // to the content's range): over `duration` seconds of game time, or at once for 0.
    // Returns the tween, none when set at once.
    static Engine::TweenPtr ScrollToCenter(Engine::ScrollRect* scrollArea, const Engine::RectTransform* target,
                                           float duration);
    // The same with the target's centre at half of the viewport's upper third.
    static Engine::TweenPtr ScrollToUpThird(Engine::ScrollRect* scrollArea, const Engine::RectTransform* target,
                                            float duration);
};

} // namespace Pellik::Utils
