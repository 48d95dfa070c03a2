/*
 * Keeps one arrow per registered target and moves it every frame to the edge of the screen the
 * target lies beyond. Registration events add and remove entries, each tying a target to its
 * arrow; Update walks these entries, asks the indicator service whether the target is visible and
 * gets its screen point from the same call. For off-screen targets the pure function EdgePlacement
 * turns that point and the canvas measures from ReadCanvas into a position and an angle. Awake
 * must run first, since it fetches the services and subscribes.
 */
#include "game/level/feedback/IndicatorsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/common/CustomDebug.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Level {

using Services::Events::ListenerId;

// Works from the slope f of the line from the centre to the point: it first tests whether that
// line meets a side edge within the canvas height, and otherwise uses the top or bottom edge. The
// arrow is pulled in by half its size so that it stays whole.
IndicatorsController::Placement IndicatorsController::EdgePlacement(const Engine::Vector3& screenPoint,
                                                                    const Engine::Vector2& canvasSize,
                                                                    float scaleFactor,
                                                                    const Engine::Vector2& arrowSize)
{
    const float w = canvasSize.x;
    const float h = canvasSize.y;
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float s = scaleFactor;
    const float px = screenPoint.x;
    const float py = screenPoint.y;

    // The slope of the line from the centre, kept finite: a point straight above or below
    // the centre (px == cx) has no slope and goes to the top or bottom edge.
    const bool vertical = px == cx;
    const float f = vertical ? 0.0f : (cy - py) / (cx - px);
    // How far the line has risen or fallen when it reaches a side edge. On an 800 x 600 canvas
    // with s = 1, the point (1200, 500) gives f = 0.25 and an offset of 100, within 300 either
    // way, so a 40 wide arrow goes to (780, 400) at -90 degrees.
    const float sideOffset = f * w * 0.5f;
    if (!vertical && -0.5f * h <= sideOffset && sideOffset <= 0.5f * h) {
        if (px > cx) return {{w - 0.5f * arrowSize.x, (cy + f * cx) * s}, -90.0f};
        // A point on the left can have the same slope as one on the right, so the side is chosen
        // by px and the offset is subtracted here.
        return {{0.5f * arrowSize.x, (cy - f * cx) * s}, 90.0f};
    }
    // cy / f with f from above; straight above or below the centre it is 0.
    const float run = vertical || py == cy ? 0.0f : cy * (cx - px) / (cy - py);
    // With the same canvas and a 40 high arrow, the point (500, 900) has slope 6, too steep for a
    // side; run is 300 / 6 = 50, which gives (450, 580) on the top edge.
    if (py > cy) return {{(cx + run) * s, h - 0.5f * arrowSize.y}, 0.0f};
    return {{(cx - run) * s, 0.5f * arrowSize.y}, 180.0f};
}

void IndicatorsController::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    indicatorService = hub.IndicatorService();
    eventsService = hub.EventsService();
    auto& events = eventsService->IndicatorEvents();
    events.OnRegistered().Add(ListenerId::Of(this), [this](Engine::Transform* target) { OnRegistered(target); });
    events.OnUnregistered().Add(ListenerId::Of(this), [this](Engine::Transform* target) { OnUnregistered(target); });
    ReadCanvas();
}

// The handlers capture this, so they must be removed before the controller goes. Without a prior
// Awake there is no events service and nothing to remove.
void IndicatorsController::OnDestroy()
{
    if (!eventsService) return;
    auto& events = eventsService->IndicatorEvents();
    events.OnRegistered().Remove(ListenerId::Of(this));
    events.OnUnregistered().Remove(ListenerId::Of(this));
}

IIndicator* IndicatorsController::IndicatorOf(const Engine::Transform* target) const
{
    for (const Entry& entry : indicatorsDictionary)
        if (entry.key == target) return entry.indicator.Get();
    return nullptr;
}

void IndicatorsController::OnRegistered(Engine::Transform* target)
{
    if (!target) return;
    auto it = std::find_if(indicatorsDictionary.begin(), indicatorsDictionary.end(),
                           [target](const Entry& entry) { return entry.key == target; });
    if (it != indicatorsDictionary.end()) {
        // Registering a living target twice keeps its first arrow. A dead handle under an equal
        // key means the address now belongs to another object.
        if (it->target.IsAlive()) return;
        // A new target where a destroyed, never unregistered one was: the old entry goes.
        OnUnregistered(target);
    }
    const auto* arrowTemplate = dynamic_cast<const Engine::Component*>(indicatorTemplate.Get());
    auto* arrow = dynamic_cast<IIndicator*>(Engine::Instantiate(arrowTemplate, indicatorsRoot.Get()));
    if (!arrow) {
        Corvel::CustomDebug::LogWarning("[IndicatorsController] no indicator template: the target gets no arrow");
        return;
    }
    indicatorsDictionary.push_back(Entry{target, Engine::Handle<Engine::Transform>(target), arrow});
    RebuildKeys();
}

// Matches by address alone, so it also works for a target already destroyed. If the arrow itself
// is gone, just the entry is dropped.
void IndicatorsController::OnUnregistered(Engine::Transform* target)
{
    auto it = std::find_if(indicatorsDictionary.begin(), indicatorsDictionary.end(),
                           [target](const Entry& entry) { return entry.key == target; });
    if (it == indicatorsDictionary.end()) return;
    if (auto* arrow = dynamic_cast<Engine::Component*>(it->indicator.Get())) Engine::Destroy(arrow->GetGameObject());
    indicatorsDictionary.erase(it);
    RebuildKeys();
}

void IndicatorsController::RebuildKeys()
{
    keys.clear();
    for (const Entry& entry : indicatorsDictionary) keys.push_back(entry.key);
}

void IndicatorsController::ReadCanvas()
{
    const float pixelsWide = static_cast<float>(Engine::Screen::Width());
    Engine::Canvas* canvas = GetComponentInParent<Engine::Canvas>();
    Engine::RectTransform* rect = canvas ? canvas->GetRectTransform() : nullptr;
    if (rect) {
        const Engine::Rect size = rect->GetRect();
        screenWidth = size.width;
        screenHeight = size.height;
    } else {
        // Outside a canvas the arrows are placed in pixels.
        screenWidth = pixelsWide;
        screenHeight = static_cast<float>(Engine::Screen::Height());
    }
    // Canvas units per pixel: a canvas 960 wide on a 1920 pixel screen gives 0.5. A zero pixel
    // width falls back to 1 to avoid dividing by zero.
    scaleFactor = pixelsWide > 0.0f ? screenWidth / pixelsWide : 1.0f;
    screenCenter = Engine::Vector3(screenWidth * 0.5f, screenHeight * 0.5f, 0.0f);
}

void IndicatorsController::Update()
{
    if (indicatorsDictionary.empty() || !indicatorService) return;
    ReadCanvas();
    // The loop holds references into the vector, so nothing called from it may register or
    // unregister a target.
    for (const Entry& entry : indicatorsDictionary) {
        IIndicator* arrow = entry.indicator.Get();
        if (!arrow) continue;
        Engine::Transform* target = entry.target.Get();
        Engine::Vector3 screenPoint;
        if (!target || indicatorService->IsTargetOnScreen(target, screenPoint)) {
            arrow->SetState(false);
            continue;
        }
        Engine::Vector2 arrowSize;
        if (Engine::RectTransform* image = arrow->ImageRoot()) {
            const Engine::Rect imageRect = image->GetRect();
            arrowSize = Engine::Vector2(imageRect.width, imageRect.height);
        }
        const Placement placement =
            EdgePlacement(screenPoint, Engine::Vector2(screenWidth, screenHeight), scaleFactor, arrowSize);
        arrow->SetState(true);
        arrow->SetPosition(Engine::Vector3(placement.position.x, placement.position.y, 0.0f));
        arrow->SetRotation(placement.angle);
    }
}

} // namespace Brimrock::Level
