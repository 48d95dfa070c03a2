// Tweens of UI values: graphic colours and fades, canvas-group fades, rectangle
// positions and sizes, fill amounts, scroll positions and typed-out text.
//
// Each tween targets the object it changes (Tweens::Kill(image) finds it) and guards
// it: once that component is destroyed the tween stops touching it and is killed.
// Start values are read when the tween starts. A missing target gives a killed tween.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/tween/Tween.h"

#include <string>

namespace Engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class ScrollRect;
class Text;

namespace UiTweens {

// The graphic's alpha (an image's, a text's); the colour channels stay as they are.
TweenPtr Fade(Graphic* graphic, float endAlpha, float duration);
TweenPtr ColorTo(Graphic* graphic, const Color& endValue, float duration);
TweenPtr Fade(CanvasGroup* group, float endAlpha, float duration);

TweenPtr AnchorPos(RectTransform* rect, const Vector2& endValue, float duration);
TweenPtr AnchorPosX(RectTransform* rect, float endValue, float duration);
TweenPtr AnchorPosY(RectTransform* rect, float endValue, float duration);
TweenPtr SizeDelta(RectTransform* rect, const Vector2& endValue, float duration);

TweenPtr FillAmount(Image* image, float endValue, float duration);

TweenPtr ScrollNormalizedPosition(ScrollRect* scroll, const Vector2& endValue, float duration);
TweenPtr ScrollHorizontalNormalizedPosition(ScrollRect* scroll, float endValue, float duration);
TweenPtr ScrollVerticalNormalizedPosition(ScrollRect* scroll, float endValue, float duration);

// Types `endValue` out over the duration (no scrambling): the shown part of the end
// text grows over what the text showed when the tween started (from "" it simply
// grows). With richTextEnabled, tags are written whole, kept balanced and not counted
// as characters. The default ease applies; typewriters usually want Ease::Linear.
TweenPtr Typewriter(Text* text, std::string endValue, float duration, bool richTextEnabled = true);

} // namespace UiTweens

} // namespace Engine
