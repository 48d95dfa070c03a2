// The texts and the reminder delay of the game's local notifications, set in the editor
// (the game's notification service builds its notifications from them).
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace Brimrock::Flow {

enum class NotificationType : int { None = 0, RemindPlay = 1, ChestAvailable = 2 };

struct Notification {
    NotificationType notificationType = NotificationType::None;
    std::string notificationTitle;
    std::string notificationText;
    int remindTimeInHours = 0; // RemindPlay: hours from going to the background until the reminder
    BRIM_FIELDS(notificationType, notificationTitle, notificationText, remindTimeInHours)
};

// Settings asset "NotificationSettings".
class NotificationSettings final : public Engine::ScriptableObject {
public:
    std::vector<Notification> allNotifications;
    BRIM_FIELDS(allNotifications)
};

} // namespace Brimrock::Flow
