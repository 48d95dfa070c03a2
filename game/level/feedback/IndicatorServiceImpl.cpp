/*
 * Projects a target through the camera to test it against the screen size, and forwards
 * registrations to the indicator events without keeping a list of its own.
 */
#include "game/level/feedback/IndicatorServiceImpl.h"

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

namespace Brimrock::Level {

IndicatorServiceImpl::IndicatorServiceImpl(std::shared_ptr<Services::Events::IEventsService> events)
    : mainCamera(Engine::Camera::Main()), screenWidth(static_cast<float>(Engine::Screen::Width())),
      screenHeight(static_cast<float>(Engine::Screen::Height())), eventsService(std::move(events))
{
}

Engine::Camera* IndicatorServiceImpl::MainCamera() const
{
    if (Engine::Camera* camera = mainCamera.Get()) return camera;
    // The fallback is not stored, so it is looked up on each call once the first camera is gone.
    return Engine::Camera::Main();
}

bool IndicatorServiceImpl::IsTargetOnScreen(Engine::Transform* target, Engine::Vector3& screenPosition) const
{
    // Without a live target or a camera the caller gets zero; an off-screen target still yields
    // its projected point.
    screenPosition = Engine::Vector3::zero;
    Engine::Camera* camera = MainCamera();
    if (!target || !target->IsAlive() || !camera) return false;
    // z is the depth in front of the camera: a target behind it can have x and y within the
    // screen, so z must be tested too.
    screenPosition = camera->WorldToScreenPoint(target->Position());
    // Strict on every side: a point on the border counts as off screen.
    return screenPosition.z > 0.0f && screenPosition.x > 0.0f && screenPosition.x < screenWidth &&
           screenPosition.y > 0.0f && screenPosition.y < screenHeight;
}

void IndicatorServiceImpl::AddTarget(Engine::Transform* target)
{
    if (eventsService) eventsService->IndicatorEvents().Register(target);
}

void IndicatorServiceImpl::RemoveTarget(Engine::Transform* target)
{
    if (eventsService) eventsService->IndicatorEvents().Unregister(target);
}

} // namespace Brimrock::Level
