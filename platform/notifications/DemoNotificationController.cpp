/*
 * Wires a screen's buttons to the process-wide notification manager. Start initializes that
 * manager, while OnEnable attaches the click handlers through Listen, which notes each one in
 * listeners_. OnDisable goes through that record to detach them, so a handler added without Listen
 * would survive the screen being disabled.
 */
#include "platform/notifications/DemoNotificationController.h"

#include "engine/content/Serialization.h"
#include "platform/notifications/NotificationManager.h"

namespace Modules::Notifications {

namespace {

constexpr const char* TestText = "Test notification text";

// The fire time counts from the click, because Now() is read here: 60.0 clicked at 10:00 gives
// 11:00.
void Send(const char* id, double minutesAhead, int days)
{
    NotificationManager::Instance().RegisterLocalNotification(
        NotificationData(id, TestText, Engine::DateTime::Now().AddMinutes(minutesAhead), days, {}, {}));
}

} // namespace

void DemoNotificationController::Start() { NotificationManager::Instance().Initialize(); }

void DemoNotificationController::OnEnable()
{
    Listen(sendMinuteNotificationButton, [] { Send("testId0", 1.0, 1); });
    Listen(sendHourNotificationButton, [] { Send("testId1", 60.0, 1); });
    Listen(sendRepeatableMinuteNotificationButton, [] { Send("testId2", 1.0, 7); });
    Listen(clearNotificationsButton, [] { NotificationManager::Instance().ClearAllNotifications(); });
}

void DemoNotificationController::OnDisable()
{
    // A button that Get() no longer finds is skipped, as there is nothing left to detach from.
    for (const Listener& listener : listeners_)
        if (Engine::Button* button = listener.button.Get()) button->onClick.RemoveListener(listener.id);
    // Emptying the record keeps the next OnDisable from removing the same ids again.
    listeners_.clear();
}

void DemoNotificationController::Listen(const Engine::Handle<Engine::Button>& button, std::function<void()> onClick)
{
    if (Engine::Button* target = button.Get()) listeners_.push_back({button, target->onClick.AddListener(std::move(onClick))});
}

} // namespace Modules::Notifications

BRIM_COMPONENT(Modules::Notifications::DemoNotificationController, "Modules.Notifications")
