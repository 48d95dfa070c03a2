/*
 * Rebuilds the camera's placement from a kept yaw, pitch and distance. Start takes the angles from
 * the scene; LateUpdate changes them by mouse, then sets rotation and position together.
 */
#include "game/services/helpers/MouseOrbit.h"

#include "engine/content/Serialization.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"

namespace Brimrock::Helpers {

float MouseOrbit::ClampAngle(float angle, float min, float max)
{
    // With limits of -20 and 80, 370 wraps to 10 and stays there, while 800 wraps to 440 and is
    // clamped to 80.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return Engine::Mathf::Clamp(angle, min, max);
}

void MouseOrbit::Start()
{
    const Engine::Vector3 angles = GetTransform()->EulerAngles();
    // Yaw turns about the y axis and pitch about the x axis, hence the crossed assignment.
    x = angles.y;
    y = angles.x;
}

void MouseOrbit::LateUpdate()
{
    Engine::Transform* camera = GetTransform();
    const Engine::Transform* pivotTransform = target.Get();
    const Engine::Vector3 pivot = pivotTransform ? pivotTransform->Position() : Engine::Vector3::zero;

    if (Engine::Input::GetMouseButton(0)) {
        // Yaw also scales with distance: at the default 5 and 120, one axis unit turns 12 degrees
        // of yaw but 2.4 of pitch.
        x += Engine::Input::GetAxis("Mouse X") * xSpeed * distance * 0.02f;
        y -= Engine::Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
        y = ClampAngle(y, yMinLimit, yMaxLimit);
    }
    const Engine::Quaternion rotation = Engine::Quaternion::Euler(y, x, 0.0f);

    distance = Engine::Mathf::Clamp(distance - Engine::Input::GetAxis("Mouse ScrollWheel") * 5.0f, distanceMin, distanceMax);

    // Something between the pivot and the camera: move in by the hit's distance (kept).
    Engine::RaycastHit hit;
    if (Engine::Physics::Linecast(pivot, camera->Position(), hit)) distance -= hit.distance;

    camera->SetRotation(rotation);
    camera->SetPosition(pivot + rotation * Engine::Vector3(0.0f, 0.0f, -distance));
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::MouseOrbit, "Brimrock.Helpers")
