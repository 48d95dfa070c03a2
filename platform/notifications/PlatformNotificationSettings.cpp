/*
 * Registers the platform notification settings as an asset of Modules.Notifications.
 */
#include "platform/notifications/PlatformNotificationSettings.h"

#include "engine/content/Serialization.h"

BRIM_ASSET(Modules::Notifications::PlatformNotificationSettings, "Modules.Notifications")
