/*
 * Finds canvases by tag, sets colours and rectangles on UI parts, and scrolls a target into view.
 * A scroll takes one path: ScrollToCenter or ScrollToUpThird measures how far the target lies from
 * its goal, and ScrollBy turns that distance into a share of the scrollable range through
 * NormalizeScrollDistance, then clamps the new position and sets or tweens it. Boxes are compared
 * in the viewport's local space, where TransformBoundsTo brings the target and the content.
 */
#include "ui/core/ExtensionsUi.h"

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

#include <array>
#include <string>

namespace Pellik::Utils {

namespace {

// A flat box in the rectangle's own space, so it compares directly with what TransformBoundsTo
// gives for the same target.
Engine::Bounds BoxOf(const Engine::RectTransform* rect)
{
    const Engine::Rect r = rect->GetRect();
    return Engine::Bounds(Engine::Vector3(r.Center().x, r.Center().y, 0.0f), Engine::Vector3(r.width, r.height, 0.0f));
}

// Moves the vertical position by the normalized form of `distance`, clamped to 0..1.
Engine::TweenPtr ScrollBy(Engine::ScrollRect* scrollArea, float distance, float duration)
{
    // Distances are goal minus target, so a target below its goal gives a positive one and lowers
    // the position: from 1, a distance of 300 with 1000 to scroll ends at 0.7.
    const float end =
        Engine::Mathf::Clamp01(scrollArea->VerticalNormalizedPosition() -
                               ExtensionsUi::NormalizeScrollDistance(scrollArea, 1, distance));
    // A zero or negative duration sets the position at once and returns null, so callers must
    // check the tween before using it.
    if (duration > 0.0f) return Engine::UiTweens::ScrollVerticalNormalizedPosition(scrollArea, end, duration);
    scrollArea->SetVerticalNormalizedPosition(end);
    return nullptr;
}

} // namespace

Engine::Canvas* ExtensionsUi::GetCanvas(std::string_view tag)
{
    Engine::GameObject* tagged = Engine::GameObject::FindWithTag(tag);
    // Only the one object FindWithTag returns is examined; if it has no canvas, the search does
    // not go on to another with the same tag.
    Engine::Canvas* canvas = tagged ? tagged->GetComponent<Engine::Canvas>() : nullptr;
    if (!canvas) Engine::Debug::LogError("Canvas " + std::string(tag) + " not found");
    return canvas;
}

void ExtensionsUi::SetAlpha(Engine::Image* image, float alpha)
{
    if (image) image->color.a = alpha;
}

void ExtensionsUi::SetAlpha(Engine::Text* text, float alpha)
{
    if (text) text->color.a = alpha;
}

void ExtensionsUi::SetColor(Engine::SpriteRenderer* spriteRenderer, const Engine::Color& color)
{
    if (spriteRenderer) spriteRenderer->color = color;
}

void ExtensionsUi::SetPositionAndSizeToRect(Engine::RectTransform* rect, const Engine::Rect& area)
{
    if (!rect) return;
    rect->SetAnchoredPosition(Engine::Vector2(area.x, area.y));
    rect->SetSizeDelta(Engine::Vector2(area.width, area.height));
}

Engine::Bounds ExtensionsUi::TransformBoundsTo(const Engine::RectTransform* source, const Engine::RectTransform* target)
{
    if (!source) return Engine::Bounds(Engine::Vector3::zero, Engine::Vector3::zero);
    // One buffer for every call: this runs per scrolled frame.
    static std::array<Engine::Vector3, 4> corners;
    corners = source->GetWorldCorners();
    // Without a target the corners stay as they are, so the box is in world space.
    const Engine::Matrix4x4 toTarget = target ? target->WorldToLocalMatrix() : Engine::Matrix4x4::identity;
    // Starting from the first corner rather than from zero keeps the origin out of a box that does
    // not reach it.
    Engine::Vector3 min = toTarget.MultiplyPoint3x4(corners[0]);
    Engine::Vector3 max = min;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const Engine::Vector3 p = toTarget.MultiplyPoint3x4(corners[i]);
        min = Engine::Vector3::Min(min, p);
        max = Engine::Vector3::Max(max, p);
    }
    Engine::Bounds box;
    box.SetMinMax(min, max);
    return box;
}

float ExtensionsUi::NormalizeScrollDistance(const Engine::ScrollRect* scrollArea, int axis, float distance)
{
    const Engine::RectTransform* view = scrollArea->ViewRect();
    const Engine::Bounds viewBox = BoxOf(view);
    const Engine::RectTransform* content = scrollArea->content.Get();
    // Measuring the content in the viewport's space makes its scale count, so both sizes are in
    // the same units.
    const Engine::Bounds contentBox =
        content ? TransformBoundsTo(content, view) : Engine::Bounds(Engine::Vector3::zero, Engine::Vector3::zero);
    // Content 1500 high in a viewport of 500 leaves 1000 to scroll, so a distance of 250 becomes
    // 0.25.
    const float room = contentBox.Size()[axis] - viewBox.Size()[axis];
    // Equal sizes would divide by zero; returning 0 adds no movement in ScrollBy.
    if (room == 0.0f) return 0.0f;
    return distance / room;
}

Engine::TweenPtr ExtensionsUi::ScrollToCenter(Engine::ScrollRect* scrollArea, const Engine::RectTransform* target,
                                              float duration)
{
    if (!scrollArea || !target) return nullptr;
    const Engine::RectTransform* view = scrollArea->ViewRect();
    const float distance = BoxOf(view).center.y - TransformBoundsTo(target, view).center.y;
    return ScrollBy(scrollArea, distance, duration);
}

Engine::TweenPtr ExtensionsUi::ScrollToUpThird(Engine::ScrollRect* scrollArea, const Engine::RectTransform* target,
                                               float duration)
{
    if (!scrollArea || !target) return nullptr;
    const Engine::RectTransform* view = scrollArea->ViewRect();
    // The goal is a y in the viewport's local space: a height of 600 gives 600 / 3 * 0.5 = 100, so
    // a target centred at -150 yields a distance of 250.
    const float distance = view->GetRect().height / 3.0f * 0.5f - TransformBoundsTo(target, view).center.y;
    return ScrollBy(scrollArea, distance, duration);
}

} // namespace Pellik::Utils
