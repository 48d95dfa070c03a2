// The particle effect of the in-run screen that plays while the squad's ultimate charge
// is full.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/render/ParticleSystem.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class UltimateVfx : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::ParticleSystem> vfx;

    BRIM_FIELDS(vfx)

    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Ui
