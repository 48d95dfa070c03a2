/*
 * Fits its own rectangle to the screen's safe area. Awake finds the rectangle, and Update then
 * rechecks the area, writing anchors only on a change.
 */
#include "devtools/uamenu/SafeArea.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

using Modules::UaMenu::SafeArea;
BRIM_COMPONENT(SafeArea, "Modules.UaMenu")

namespace Modules::UaMenu {

void SafeArea::Awake()
{
    Panel = Engine::Handle<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(GetTransform()));
    Refresh();
}

void SafeArea::Update() { Refresh(); }

void SafeArea::Refresh()
{
    const Engine::Rect area = Engine::Screen::SafeArea();
    if (area == LastSafeArea) return;
    Engine::RectTransform* panel = Panel.Get();
    if (!panel) return;
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    // With x 100 and width 800 on a screen 1000 wide, the anchors run from 0.1 to 0.9.
    panel->SetAnchorMin({area.x / width, area.y / height});
    panel->SetAnchorMax({(area.x + area.width) / width, (area.y + area.height) / height});
    // Recorded only once applied, so a missing panel is retried.
    LastSafeArea = area;
}

} // namespace Modules::UaMenu
