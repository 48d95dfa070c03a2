// The thin layer over the platform's notification service: one channel, schedule,
// cancel, and the notification that opened the application.
#pragma once

#include "engine/core/DateTime.h"

#include <functional>
#include <optional>
#include <string>

namespace Modules::Notifications {

class PlatformNotificationManager {
public:
    // Registers the channel, then calls `onCompleteCallback` when given.
    static void Initialize(const std::function<void()>& onCompleteCallback = {});
    static void RegisterNotificationChannel();
    // The platform's number of the notification, as decimal text. `notificationId` is the
    // caller's name for it and is not sent: the platform numbers notifications itself.
    static std::string ScheduleLocalNotification(const std::string& notificationId, const std::string& title,
                                                 const std::string& text, const Engine::DateTime& fireDate,
                                                 const std::string& intentData);
    // Text that is no number cancels number 0.
    static void ClearNotification(const std::string& identifier);
    static void ClearAllNotifications();
    // The intent data of the notification that opened the application, or none.
    static std::optional<std::string> GetLastNotificationIntent();
};

} // namespace Modules::Notifications
