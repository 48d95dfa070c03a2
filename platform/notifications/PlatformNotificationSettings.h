// The settings of the platform's notifications, found among the resources as
// "PlatformNotificationSettings".
#pragma once

#include "framework/common/ScriptableSingleton.h"

#include <string>

namespace Modules::Notifications {

class PlatformNotificationSettings final : public Corvel::ScriptableSingleton<PlatformNotificationSettings> {
public:
    // The preference's value when it was never stored.
    bool defaultEnabledNotifications = true;
    // Icon names of every notification.
    std::string smallIconName = "app_icon_small";
    std::string largeIconName = "app_icon_large";
    // Kept for the build; nothing reads them.
    bool showInForeground = true;
    bool autoSendRequest = true;
    BRIM_FIELDS(defaultEnabledNotifications, smallIconName, largeIconName, showInForeground, autoSendRequest)

    static std::string ChannelId() { return "default_channel"; }
    static std::string ChannelName() { return "Application Notifications"; }
    static std::string ChannelDescription() { return "All application android notifications"; }
};

} // namespace Modules::Notifications
