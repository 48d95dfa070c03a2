#include "game/flow/NotificationSettings.h"

#include "engine/content/Serialization.h"

namespace Brimrock::Flow {

std::string ToString(NotificationType type)
{
    switch (type) {
    case NotificationType::None: return "None";
    case NotificationType::RemindPlay: return "RemindPlay";
    case NotificationType::ChestAvailable: return "ChestAvailable";
    }
    return std::to_string(static_cast<int>(type));
}

const Notification* NotificationSettings::GetNotificationByType(NotificationType type) const
{
    for (const Notification& notification : allNotifications)
        if (notification.notificationType == type) return &notification;
    return nullptr;
}

} // namespace Brimrock::Flow

BRIM_ASSET(Brimrock::Flow::NotificationSettings, "Brimrock.Flow", .Base<Engine::ScriptableObject>())
