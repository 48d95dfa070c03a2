// Drag-to-rotate for a 3D item shown in a menu: a horizontal drag turns the item about
// its own up axis, and after the drag ends it coasts on, its speed shrinking by a fixed
// factor every frame until it falls to SpeedMinValue. Each time the component is enabled
// the item is put back in the rotation it had when the component was made.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventInterfaces.h"

namespace Brimrock::Helpers {

class UiItemRotator final : public Engine::MonoBehaviour, public Engine::IDragHandler, public Engine::IEndDragHandler {
public:
    // Coasting stops at or below this speed.
    static constexpr float SpeedMinValue = 0.01f;

    // Editor-set.
    Engine::Handle<Engine::Transform> targetObject;
    float rotationSpedMultiplier = 1.0f; // degrees per unit of horizontal drag
    float speedDecreaseCoeff = 0.5f;     // applied to the coasting speed every frame
    BRIM_FIELDS(targetObject, rotationSpedMultiplier, speedDecreaseCoeff)

    bool IsDragging() const { return isDragging; }
    float CurrentDragSpeed() const { return currentDragSpeed; }

    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void RotateBy(float dragDelta);

    bool isDragging = false;
    float currentDragSpeed = 0.0f;
    Engine::Vector3 startItemRotation;
};

} // namespace Brimrock::Helpers
