// A screen that tries the local notifications by hand: three buttons register test
// notifications with the process-wide manager (in a minute, in an hour, in a minute on
// seven days) and one clears them. The buttons are set on the object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Selectable.h"

#include <vector>

namespace Modules::Notifications {

class DemoNotificationController final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> sendMinuteNotificationButton;
    Engine::Handle<Engine::Button> sendHourNotificationButton;
    Engine::Handle<Engine::Button> sendRepeatableMinuteNotificationButton;
    Engine::Handle<Engine::Button> clearNotificationsButton;
    BRIM_FIELDS(sendMinuteNotificationButton, sendHourNotificationButton, sendRepeatableMinuteNotificationButton,
                clearNotificationsButton)

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Listener {
        Engine::Handle<Engine::Button> button;
        Engine::UiListenerId id;
    };
    void Listen(const Engine::Handle<Engine::Button>& button, std::function<void()> onClick);

    std::vector<Listener> listeners_;
};

} // namespace Modules::Notifications
