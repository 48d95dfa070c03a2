/*
 * Turns an item by horizontal drag and lets it coast after release. OnDrag rotates it and records
 * the latest delta; once OnEndDrag clears the flag, Update goes on from that delta. OnEnable
 * returns the item to the rotation saved in Awake.
 */
#include "game/services/helpers/UiItemRotator.h"

#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"
#include "engine/ui/EventData.h"

namespace Brimrock::Helpers {

void UiItemRotator::Awake()
{
    if (Engine::Transform* item = targetObject.Get()) startItemRotation = item->EulerAngles();
}

void UiItemRotator::OnEnable()
{
    if (Engine::Transform* item = targetObject.Get()) item->SetEulerAngles(startItemRotation);
}

void UiItemRotator::OnDrag(Engine::PointerEventData& eventData)
{
    isDragging = true;
    RotateBy(eventData.delta.x);
    currentDragSpeed = eventData.delta.x;
}

void UiItemRotator::OnEndDrag(Engine::PointerEventData&) { isDragging = false; }

void UiItemRotator::Update()
{
    // The decay is per frame, not per second: the coast lasts the same number of frames
    // at any frame rate.
    if (isDragging || Engine::Mathf::Abs(currentDragSpeed) <= SpeedMinValue) return;
    RotateBy(currentDragSpeed);
    // With a coefficient of 0.9, a speed of 10 would go to 9, then 8.1; the coast ends once it is
    // down to SpeedMinValue.
    currentDragSpeed *= speedDecreaseCoeff;
}

void UiItemRotator::RotateBy(float dragDelta)
{
    if (Engine::Transform* item = targetObject.Get())
        item->Rotate(Engine::Vector3::up, -(rotationSpedMultiplier * dragDelta), Engine::Space::Self);
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::UiItemRotator, "Brimrock.Helpers")
