// The game's local notifications: each time the application goes to the background the
// service clears what the notification manager holds and registers anew a notification
// for the chest being opened (when one is) and a reminder to play; the manager then
// schedules them under its own rules and cancels them when the application comes back.
//
// The service subscribes to the background switch when the main scene initializes, before
// the loading state starts the manager, so its handler runs first on every switch.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/di/Contracts.h"
#include "engine/types/Object.h"
#include "framework/common/ModuleRecords.h"
#include "game/flow/IChestNotificationTime.h"
#include "game/flow/NotificationSettings.h"

#include <memory>
#include <optional>

namespace Brimrock::Flow {

class NotificationDataBuilder {
public:
    // Id: the entry's type name; shown on one day; no intent data.
    static Modules::General::NotificationData CreateNotificationData(const Notification& notification,
                                                                     const Engine::DateTime& firedTime);
};

class NotificationService final : public Engine::Object, public Engine::IInitializable, public Engine::IDisposable {
public:
    // Without a chest source no chest notification is made.
    explicit NotificationService(std::shared_ptr<NotificationSettings> notificationSettings,
                                 std::shared_ptr<IChestNotificationTime> chestDataService = nullptr);
    ~NotificationService() override;

    void Initialize() override;
    void Dispose() override;

    void OnApplicationEnteredBackground(bool isOnBackground);
    void CreateNotifications();
    void CreateChestNotification();
    void CreateRemindPlayNotification();

private:
    // The entry of that type; null, with an error naming the type, when the settings have none.
    const Notification* Entry(NotificationType type) const;

    std::shared_ptr<IChestNotificationTime> chestDataService_;
    std::shared_ptr<NotificationSettings> notificationSettings_;
    std::optional<Engine::SignalToken> backgroundToken_;
};

} // namespace Brimrock::Flow
