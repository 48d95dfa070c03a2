// Whether a target is on screen, and the targets that get an arrow at the screen's edge
// while off screen (the arrows themselves are the in-game screen's indicators controller,
// which listens to the indicator events this service publishes).
#pragma once

#include "engine/math/Vector3.h"

namespace Engine {
class Transform;
}

namespace Brimrock::Level {

class IIndicatorService {
public:
    virtual ~IIndicatorService() = default;

    // In slot order.
    // `screenPosition` becomes the main camera's screen point of the target's world
    // position (pixels from the bottom-left, z = depth in front of the camera); true when
    // z > 0 and the point lies strictly inside the screen (a point on the border is off
    // screen). A missing target (or no camera) gives false and a zero point.
    virtual bool IsTargetOnScreen(Engine::Transform* target, Engine::Vector3& screenPosition) const = 0;
    // Publishes IndicatorEvents.Register(target): the target gets an edge arrow.
    virtual void AddTarget(Engine::Transform* target) = 0;
    // Publishes IndicatorEvents.Unregister(target): its arrow goes.
    virtual void RemoveTarget(Engine::Transform* target) = 0;
};

} // namespace Brimrock::Level
