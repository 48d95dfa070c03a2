/*
 * Turns press, drag and release events into a steering vector and moves the ring and knob to
 * match. Awake fetches the events service and the ring's resting position, Start caches the canvas
 * and fixes pivots and anchors, and OnEnable and OnDisable add and remove the three handlers. A
 * press places the ring and then runs the drag code, so both share one calculation. The unscaled
 * deflection stays in input, while the published vector also carries the speed factor.
 */
#include "game/services/input/Joystick.h"

#include "engine/content/Serialization.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/common/CustomDebug.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Services::Joystick;
BRIM_COMPONENT(Joystick, "Brimrock.Services")

namespace Brimrock::Services {

using Engine::Vector2;

namespace {

// The game timings' speed factor for a deflection of this length; 1 without the record.
float SpeedFactor(float magnitude)
{
    auto timings = Data::DataHub::Instance().GameTimings();
    return timings ? timings->accelarationCurve.Evaluate(magnitude) : 1.0f;
}

// The rectangle's real size (a stretched rectangle's size delta is not its size).
Vector2 SizeOf(const Engine::RectTransform& rect)
{
    const Engine::Rect r = rect.GetRect();
    return {r.width, r.height};
}

} // namespace

void Joystick::Awake()
{
    eventsService = ServicesHub::Instance().EventsService();
    if (Engine::RectTransform* ring = background.Get()) backgroundStartAnchoredPosition = ring->AnchoredPosition();
}

void Joystick::Start()
{
    baseRect = dynamic_cast<Engine::RectTransform*>(GetTransform());
    canvas = GetGameObject()->GetComponentInParent<Engine::Canvas>();
    if (!canvas.IsAlive()) {
        // Without a canvas the joystick stays where it is and publishes nothing.
        Corvel::CustomDebug::LogError("The Joystick is not placed inside a canvas");
        return;
    }
    canvasCamera = canvas->worldCamera;
    const Vector2 centre(0.5f, 0.5f);
    // OnDrag takes the ring's position as its centre, which holds only while the pivot is in the
    // middle.
    if (Engine::RectTransform* ring = background.Get()) ring->SetPivot(centre);
    if (Engine::RectTransform* knob = handle.Get()) {
        // With both anchors at the ring's centre, an anchored position of zero is the middle and
        // any other is a plain offset from it.
        knob->SetAnchors(centre, centre);
        knob->SetPivot(centre);
        knob->SetAnchoredPosition(Vector2::zero);
    }
}

void Joystick::OnEnable()
{
    // The handlers are registered only when the service exists, so OnDrag and OnPointerUp use it
    // without a test.
    if (!eventsService) return;
    auto& events = eventsService->InputEvents();
    // The id derives from this object, so OnDisable can rebuild it and remove the lambdas without
    // having stored them.
    const auto id = Events::ListenerId::Of(this);
    events.OnPointerUp().Add(id, [this](Engine::PointerEventData* data) { OnPointerUp(data); });
    events.OnPointerDown().Add(id, [this](Engine::PointerEventData* data) { OnPointerDown(data); });
    events.OnDrag().Add(id, [this](Engine::PointerEventData* data) { OnDrag(data); });
}

void Joystick::OnDisable()
{
    if (!eventsService) return;
    auto& events = eventsService->InputEvents();
    const auto id = Events::ListenerId::Of(this);
    events.OnPointerUp().Remove(id);
    events.OnPointerDown().Remove(id);
    events.OnDrag().Remove(id);
}

void Joystick::OnPointerDown(Engine::PointerEventData* eventData)
{
    if (!eventData) return;
    if (Engine::RectTransform* ring = background.Get())
        ring->SetAnchoredPosition(ScreenPointToAnchoredPosition(eventData->position));
    // The ring has moved by now, so the deflection is measured from its new centre.
    OnDrag(eventData);
}

void Joystick::OnDrag(Engine::PointerEventData* eventData)
{
    Engine::RectTransform* ring = background.Get();
    Engine::Canvas* parentCanvas = canvas.Get();
    if (!eventData || !ring || !parentCanvas) return;

    const Vector2 centre = Engine::RectTransformUtility::WorldToScreenPoint(canvasCamera.Get(), ring->Position());
    const Vector2 radius = SizeOf(*ring) / 2.0f;
    // The scale factor turns the radius from canvas units into screen pixels. With a ring 200
    // wide, a scale of 2 and a finger 150 pixels to the right, this gives 150 / (100 * 2) = 0.75.
    input = (eventData->position - centre) / (radius * parentCanvas->ScaleFactor());

    const float magnitude = input.Magnitude();
    if (magnitude <= deadZone)
        input = Vector2::zero;
    else if (magnitude > 1.0f)
        input = input.Normalized();

    if (Engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(input * radius * handleRange);
    // The length is at most 1 here, so the curve is read between 0 and 1. At length 0.75 a curve
    // value of 0.5 publishes a vector of length 0.375.
    eventsService->InputEvents().ChangeDirectionJoystick(input * SpeedFactor(input.Magnitude()));
}

void Joystick::OnPointerUp(Engine::PointerEventData*)
{
    // Cleared before publishing, so a listener that reads Direction() already sees zero.
    input = Vector2::zero;
    if (Engine::RectTransform* knob = handle.Get()) knob->SetAnchoredPosition(Vector2::zero);
    if (Engine::RectTransform* ring = background.Get()) ring->SetAnchoredPosition(backgroundStartAnchoredPosition);
    eventsService->InputEvents().ChangeDirectionJoystick(Vector2::zero);
}

Vector2 Joystick::ScreenPointToAnchoredPosition(const Vector2& screenPosition) const
{
    const Engine::RectTransform* own = baseRect.Get();
    const Engine::RectTransform* ring = background.Get();
    if (!own || !ring) return Vector2::zero;
    Vector2 localPoint;
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(own, screenPosition, canvasCamera.Get(),
                                                                         localPoint))
        return Vector2::zero;
    const Vector2 size = SizeOf(*own);
    // The local point counts from the pivot, the result from the ring's anchor. With a 1000 by 600
    // rectangle, pivot (0.5, 0.5) and anchor (0, 0), local (100, 50) becomes (600, 350).
    return localPoint - ring->AnchorMax() * size + own->Pivot() * size;
}

} // namespace Brimrock::Services
