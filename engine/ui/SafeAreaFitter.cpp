/*
 * Turns the screen's safe area into anchor fractions, with OnEnable fitting at once and Update
 * fitting again only when the wanted area or the screen size differs from what Apply last
 * recorded.
 */
#include "engine/ui/SafeAreaFitter.h"

#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void SafeAreaFitter::Apply()
{
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    screenWidth_ = w;
    screenHeight_ = h;
    Rect area = Screen::SafeArea();
    if (!conformX) {
        area.x = 0.0f;
        area.width = w;
    }
    if (!conformY) {
        area.y = 0.0f;
        area.height = h;
    }
    // Recorded before the early return, so Update does not call Apply every frame while there is
    // no transform.
    applied_ = area;
    RectTransform* rt = GetRectTransform();
    if (!rt || w <= 0.0f || h <= 0.0f) return;
    // Anchors are fractions of the parent: a safe area from 50 to 950 on a 1000 pixel wide screen
    // gives 0.05 and 0.95.
    rt->SetAnchors(Vector2(area.XMin() / w, area.YMin() / h), Vector2(area.XMax() / w, area.YMax() / h));
    rt->SetSizeDelta(Vector2::zero);
    rt->SetAnchoredPosition(Vector2::zero);
}

Vector4 SafeAreaFitter::UnsafeMargins() const
{
    return Vector4(applied_.XMin(), applied_.YMin(), screenWidth_ - applied_.XMax(), screenHeight_ - applied_.YMax());
}

void SafeAreaFitter::OnEnable() { Apply(); }

void SafeAreaFitter::Update()
{
    const Rect area = Screen::SafeArea();
    const bool screenChanged = static_cast<float>(Screen::Width()) != screenWidth_ ||
                               static_cast<float>(Screen::Height()) != screenHeight_;
    Rect wanted = area;
    if (!conformX) {
        wanted.x = 0.0f;
        wanted.width = static_cast<float>(Screen::Width());
    }
    if (!conformY) {
        wanted.y = 0.0f;
        wanted.height = static_cast<float>(Screen::Height());
    }
    if (screenChanged || wanted != applied_) Apply();
}

} // namespace Engine
