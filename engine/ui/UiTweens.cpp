/*
 * Builds tweens for UI components, with one factory per animated property. Each factory wraps its
 * component in a Handle, makes a getter and a setter over that handle, passes them to Tweens with
 * the end value and duration, and returns the result through Adopt, which binds the tween to the
 * component or kills it when there is none. Single-axis variants share two helpers that take an
 * axis index, 0 for x and 1 for y. No state is kept here: what a tween needs lives in its
 * closures, and callers get a tween back even for a missing component.
 */
#include "engine/ui/UiTweens.h"

#include "engine/log/Debug.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <type_traits>

namespace Engine::UiTweens {

namespace {

// Ties a tween to what it changes: Kill(target) finds it and a destroyed target ends it.
template <class T>
TweenPtr Adopt(TweenPtr tween, T* target, const char* what)
{
    // The tween already exists at this point, so a null or destroyed target is settled by killing
    // it and still returning it; callers can chain on the result without a null check.
    if (!IsAlive(target)) {
        Debug::LogWarning(std::string("UiTweens: no ") + what + " given; the tween is killed");
        tween->Kill();
        return tween;
    }
    tween->SetTarget(target);
    tween->SetGuard(target);
    return tween;
}

// Accessors through a handle, so nothing is read or written once the target died. A
// stateless accessor is made afresh at each call rather than kept, so that the closure
// holds the handle alone and fits the std::function's own storage: a fade or a move then
// costs no heap block per tween.
template <class T, class V, class Get>
std::function<V()> Reader(Handle<T> h, Get get)
{
    // True for a lambda without captures, which since C++20 can be default-constructed. A lambda
    // that captures an axis fails the test and is stored beside the handle in the other branch.
    if constexpr (std::is_empty_v<Get> && std::is_default_constructible_v<Get>) {
        (void)get;
        return [h]() -> V {
            T* t = h.Get();
            // A dead target reads as a value-initialized V, for example 0 for a float, so the
            // getter has a result to return in every case.
            return t ? Get{}(*t) : V{};
        };
    } else {
        return [h, get]() -> V {
            T* t = h.Get();
            return t ? get(*t) : V{};
        };
    }
}

// The writing counterpart of Reader: a write to a dead target is dropped silently. Callers spell
// out T and V, and only the type of the accessor is deduced.
template <class T, class V, class Set>
std::function<void(V)> Writer(Handle<T> h, Set set)
{
    if constexpr (std::is_empty_v<Set> && std::is_default_constructible_v<Set>) {
        (void)set;
        return [h](V v) {
            if (T* t = h.Get()) Set{}(*t, v);
        };
    } else {
        return [h, set](V v) {
            if (T* t = h.Get()) set(*t, v);
        };
    }
}

// Moves one coordinate and leaves the other free, so an x and a y tween can run on the same
// rectangle together.
TweenPtr AxisTween(RectTransform* rect, int axis, float endValue, float duration)
{
    Handle<RectTransform> h(rect);
    auto tween = Tweens::To(Reader<RectTransform, float>(h, [axis](RectTransform& r) { return r.AnchoredPosition()[axis]; }),
                            Writer<RectTransform, float>(h, [axis](RectTransform& r, float v) {
                                // The position is read afresh on every write, not remembered from
                                // the start. With axis 0, v = 25 and a current position of (10,
                                // 40), this stores (25, 40), whatever moved y in the meantime.
                                Vector2 p = r.AnchoredPosition();
                                p[axis] = v;
                                r.SetAnchoredPosition(p);
                            }),
                            endValue, duration);
    return Adopt(tween, rect, "rectangle");
}

// Like AxisTween, but each axis has its own setter on ScrollRect, so the other axis is not written
// back.
TweenPtr ScrollAxis(ScrollRect* scroll, int axis, float endValue, float duration)
{
    Handle<ScrollRect> h(scroll);
    auto tween = Tweens::To(Reader<ScrollRect, float>(h, [axis](ScrollRect& s) { return s.NormalizedPosition()[axis]; }),
                            Writer<ScrollRect, float>(h, [axis](ScrollRect& s, float v) {
                                // Any axis other than 0 counts as vertical here, while the getter
                                // indexes the vector with it, so callers must pass only 0 or 1.
                                if (axis == 0)
                                    s.SetHorizontalNormalizedPosition(v);
                                else
                                    s.SetVerticalNormalizedPosition(v);
                            }),
                            endValue, duration);
    return Adopt(tween, scroll, "scroll area");
}

} // namespace

TweenPtr Fade(Graphic* graphic, float endAlpha, float duration)
{
    Handle<Graphic> h(graphic);
    // The accessors carry the whole colour although only alpha is animated, so another tween
    // writing the same graphic's colour in the same period shares this field with it.
    auto tween = Tweens::ToAlpha(Reader<Graphic, Color>(h, [](Graphic& g) { return g.color; }),
                                 Writer<Graphic, Color>(h, [](Graphic& g, Color c) { g.color = c; }), endAlpha, duration);
    return Adopt(tween, graphic, "graphic");
}

// The alpha of endValue is part of the goal: unlike Fade, an end colour with alpha 0 also makes
// the graphic disappear.
TweenPtr ColorTo(Graphic* graphic, const Color& endValue, float duration)
{
    Handle<Graphic> h(graphic);
    auto tween = Tweens::To(Reader<Graphic, Color>(h, [](Graphic& g) { return g.color; }),
                            Writer<Graphic, Color>(h, [](Graphic& g, Color c) { g.color = c; }), endValue, duration);
    return Adopt(tween, graphic, "graphic");
}

TweenPtr Fade(CanvasGroup* group, float endAlpha, float duration)
{
    Handle<CanvasGroup> h(group);
    auto tween = Tweens::To(Reader<CanvasGroup, float>(h, [](CanvasGroup& g) { return g.alpha; }),
                            Writer<CanvasGroup, float>(h, [](CanvasGroup& g, float a) { g.alpha = a; }), endAlpha,
                            duration);
    return Adopt(tween, group, "canvas group");
}

// Writes both coordinates at each step, so a simultaneous AnchorPosX or AnchorPosY on this
// rectangle would compete with it, the later write winning.
TweenPtr AnchorPos(RectTransform* rect, const Vector2& endValue, float duration)
{
    Handle<RectTransform> h(rect);
    auto tween = Tweens::To(Reader<RectTransform, Vector2>(h, [](RectTransform& r) { return r.AnchoredPosition(); }),
                            Writer<RectTransform, Vector2>(h, [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }),
                            endValue, duration);
    return Adopt(tween, rect, "rectangle");
}

TweenPtr AnchorPosX(RectTransform* rect, float endValue, float duration) { return AxisTween(rect, 0, endValue, duration); }
TweenPtr AnchorPosY(RectTransform* rect, float endValue, float duration) { return AxisTween(rect, 1, endValue, duration); }

TweenPtr SizeDelta(RectTransform* rect, const Vector2& endValue, float duration)
{
    Handle<RectTransform> h(rect);
    auto tween = Tweens::To(Reader<RectTransform, Vector2>(h, [](RectTransform& r) { return r.SizeDelta(); }),
                            Writer<RectTransform, Vector2>(h, [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); }),
                            endValue, duration);
    return Adopt(tween, rect, "rectangle");
}

TweenPtr FillAmount(Image* image, float endValue, float duration)
{
    Handle<Image> h(image);
    auto tween = Tweens::To(Reader<Image, float>(h, [](Image& i) { return i.FillAmount(); }),
                            Writer<Image, float>(h, [](Image& i, float v) { i.SetFillAmount(v); }), endValue, duration);
    return Adopt(tween, image, "image");
}

// Drives both axes through one setter; the two functions below drive one axis and leave the other
// to the user or another tween.
TweenPtr ScrollNormalizedPosition(ScrollRect* scroll, const Vector2& endValue, float duration)
{
    Handle<ScrollRect> h(scroll);
    auto tween = Tweens::To(Reader<ScrollRect, Vector2>(h, [](ScrollRect& s) { return s.NormalizedPosition(); }),
                            Writer<ScrollRect, Vector2>(h, [](ScrollRect& s, Vector2 v) { s.SetNormalizedPosition(v); }),
                            endValue, duration);
    return Adopt(tween, scroll, "scroll area");
}

TweenPtr ScrollHorizontalNormalizedPosition(ScrollRect* scroll, float endValue, float duration)
{
    return ScrollAxis(scroll, 0, endValue, duration);
}

TweenPtr ScrollVerticalNormalizedPosition(ScrollRect* scroll, float endValue, float duration)
{
    return ScrollAxis(scroll, 1, endValue, duration);
}

// Uses its own closures instead of Reader and Writer, so the setter takes the growing string by
// const reference, where Writer would take it by value. They hold only the handle and follow the
// same rule: a dead text reads as empty and ignores writes.
TweenPtr Typewriter(Text* text, std::string endValue, float duration, bool richTextEnabled)
{
    Handle<Text> h(text);
    auto tween = Tweens::To(
        [h]() -> std::string {
            Text* t = h.Get();
            return t ? t->text : std::string();
        },
        [h](const std::string& shown) {
            if (Text* t = h.Get()) t->text = shown;
        },
        std::move(endValue), duration, richTextEnabled);
    return Adopt(tween, text, "text");
}

} // namespace Engine::UiTweens
