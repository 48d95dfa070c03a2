// The developer menu's frame-rate view: shows the frame-rate service's average over the
// last `fpsTimeInterval` seconds in the text on the same object, refreshed every
// `fpsTimeInterval` seconds for as long as the component lives.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/di/DiContainer.h"
#include "engine/ui/Text.h"
#include "game/services/fps/FpsService.h"

#include <memory>

namespace Brimrock::Services::Fps {

class FpsUiPresenter : public Engine::MonoBehaviour, public Engine::IInjectable {
public:
    // Seconds between refreshes and the width of the averaging window.
    int fpsTimeInterval = 1;
    BRIM_FIELDS(fpsTimeInterval)

    // Injected by the context.
    std::shared_ptr<FpsService> fpsService;
    BRIM_INJECT(fpsService)

    void Start() override;

    Engine::Text* FpsText() const { return fpsText.Get(); }

private:
    void Refresh();

    Engine::Handle<Engine::Text> fpsText;
};

} // namespace Brimrock::Services::Fps
