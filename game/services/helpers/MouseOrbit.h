// A debug camera that orbits a target: dragging with the primary mouse button turns it,
// the scroll wheel zooms, and a collider between the pivot and the camera pulls it in.
// Developer-only; all fields are editor-settable with the defaults below.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace Brimrock::Helpers {

class MouseOrbit final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> target; // the origin is orbited when absent
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f; // degrees of pitch
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    BRIM_FIELDS(target, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit, distanceMin, distanceMax)

    // Current yaw and pitch, degrees.
    float X() const { return x; }
    float Y() const { return y; }

    // Wraps an angle below -360 or above 360 by one turn, then clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void Start() override;
    void LateUpdate() override;

private:
    float x = 0.0f;
    float y = 0.0f;
};

} // namespace Brimrock::Helpers
