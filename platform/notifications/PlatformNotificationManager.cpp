/*
 * Passes notification requests on to the platform's LocalNotifications service and keeps no state
 * of its own. Initialize registers the channel that ScheduleLocalNotification later sends on, so
 * it belongs before the first schedule. The text returned by scheduling is the handle that
 * ClearNotification takes back.
 */
#include "platform/notifications/PlatformNotificationManager.h"

#include "engine/core/NumberText.h"
#include "engine/sdk/LocalNotifications.h"
#include "platform/notifications/PlatformNotificationSettings.h"

namespace Modules::Notifications {

using Engine::Sdk::LocalNotifications;

void PlatformNotificationManager::Initialize(const std::function<void()>& onCompleteCallback)
{
    RegisterNotificationChannel();
    // The default argument is an empty function, and calling one would throw
    // std::bad_function_call.
    if (onCompleteCallback) onCompleteCallback();
}

void PlatformNotificationManager::RegisterNotificationChannel()
{
    Engine::Sdk::NotificationChannel channel;
    // Sending names the same ChannelId(), so the two must stay equal for a notification to land on
    // this channel.
    channel.id = PlatformNotificationSettings::ChannelId();
    channel.name = PlatformNotificationSettings::ChannelName();
    channel.description = PlatformNotificationSettings::ChannelDescription();
    channel.importance = Engine::Sdk::NotificationImportance::Default;
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.vibrationPattern.clear();
    channel.lockScreenVisibility = Engine::Sdk::LockScreenVisibility::Private;
    LocalNotifications::RegisterNotificationChannel(channel);
}

std::string PlatformNotificationManager::ScheduleLocalNotification(const std::string& /*notificationId*/,
                                                                   const std::string& title, const std::string& text,
                                                                   const Engine::DateTime& fireDate,
                                                                   const std::string& intentData)
{
    const auto settings = PlatformNotificationSettings::Instance();
    Engine::Sdk::LocalNotification notification;
    notification.title = title;
    notification.text = text;
    notification.smallIcon = settings->smallIconName;
    notification.fireTime = fireDate;
    notification.largeIcon = settings->largeIconName;
    notification.intentData = intentData;
    // The number becomes text here and ClearNotification parses it back: 17 is returned as "17"
    // and cancelled as 17. A caller that wants to cancel has to keep this text, not its own
    // notificationId.
    return std::to_string(LocalNotifications::SendNotification(notification, PlatformNotificationSettings::ChannelId()));
}

void PlatformNotificationManager::ClearNotification(const std::string& identifier)
{
    std::int32_t id = 0;
    // Sets the fallback explicitly, whatever a failed parse may have left in id.
    if (!Engine::Invariant::TryParseInt32(identifier, id)) id = 0;
    LocalNotifications::CancelNotification(id);
}

void PlatformNotificationManager::ClearAllNotifications() { LocalNotifications::CancelAllNotifications(); }

std::optional<std::string> PlatformNotificationManager::GetLastNotificationIntent()
{
    auto intent = LocalNotifications::GetLastNotificationIntent();
    // No intent gives nullopt, which callers can tell from a notification whose intent data is an
    // empty string.
    if (!intent) return std::nullopt;
    return intent->notification.intentData;
}

} // namespace Modules::Notifications
