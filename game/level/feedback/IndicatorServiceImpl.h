// The indicator service of the services hub: the on-screen test of a target through the
// main camera, and the registration of targets for edge arrows (published on the
// indicator events, which the in-game screen's indicators controller turns into arrows).
//
// The camera and the screen size are taken when the service is built. Should that camera
// be gone later (the game scene was loaded anew), the current main camera is asked.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/types/Object.h"
#include "game/level/IIndicatorService.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class IndicatorServiceImpl final : public Engine::Object, public IIndicatorService {
public:
    explicit IndicatorServiceImpl(std::shared_ptr<Services::Events::IEventsService> eventsService);

    bool IsTargetOnScreen(Engine::Transform* target, Engine::Vector3& screenPosition) const override;
    void AddTarget(Engine::Transform* target) override;
    void RemoveTarget(Engine::Transform* target) override;

    // The screen size in pixels taken at construction.
    float ScreenWidth() const { return screenWidth; }
    float ScreenHeight() const { return screenHeight; }

private:
    Engine::Camera* MainCamera() const;

    Engine::Handle<Engine::Camera> mainCamera;
    float screenWidth;
    float screenHeight;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Level
