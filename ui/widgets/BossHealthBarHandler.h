// The boss bar of the in-run screen layout. It keeps its bar hidden: at every wave's
// spawn announcement during a level it clears its switch and hides the bar again, so the
// boss bar is never shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "ui/widgets/HealthBar.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class BossHealthBarHandler final : public Engine::MonoBehaviour {
public:
    Engine::Handle<HealthBar> uiBar;
    Engine::Handle<Engine::GameObject> uiBarRoot;
    bool isBarEnabled = false;
    BRIM_FIELDS(uiBar, uiBarRoot, isBarEnabled)

    void OnEnable() override;
    void OnDisable() override;

    bool IsBarEnabled() const { return isBarEnabled; }

private:
    void OnEnemiesSpawned();
    void HideBar();

    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Ui
