// The older notification path: the makers' native library schedules each notification
// itself, with its look (icon, custom view images, text colours), and repeats it daily
// (Java class com.zunkit.ZuNotificationManager.ZuNotificationManager). Nothing in the
// game calls it; it stays available beside the local notification manager.
//
//   ZuNotificationManager::Init();
//   ZuNotificationManager::ScheduleLocalNotification(NotificationDataBuilder().SetKey("k")
//       .SetId("1").SetTitle("Come back").SetFireDate(when).Build());
//   ZuNotificationManager::CancelAllLocalNotification("k");
//
// Any thread may call; Java errors propagate to the caller.
#pragma once

#include "engine/math/Color.h"
#include "framework/common/ScriptableSingleton.h"
#include "platform/notifications/obsolete/ObsoleteNotificationData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {
class Texture2D;
}

namespace Modules::Notification::Obsolete {

// Found among the resources as "ZuNotificationSettings"; only the textures' names are used.
class ZuNotificationSettings final : public Corvel::ScriptableSingleton<ZuNotificationSettings> {
public:
    std::shared_ptr<Engine::Texture2D> notificationIconTexture;
    std::shared_ptr<Engine::Texture2D> viewIconTexture;
    std::shared_ptr<Engine::Texture2D> viewBackgroundTexture;
    // Sent as 8-bit RGBA.
    Engine::Color titleColor{0.0f, 0.0f, 0.0f, 1.0f};
    Engine::Color descriptionColor{0.0f, 0.0f, 0.0f, 1.0f};
    BRIM_FIELDS(notificationIconTexture, viewIconTexture, viewBackgroundTexture, titleColor, descriptionColor)
};

class ZuNotificationManager {
public:
    static constexpr std::string_view TypeName = "ZuNotificationManager";

    static constexpr const char* MethodInit = "ZuNotificationInit";
    static constexpr const char* MethodScheduleLocalNotification = "ZuNotificationScheduleLocalNotification";
    static constexpr const char* MethodCancelAllLocalNotificationWithKey = "ZuNotificationCancelAllLocalNotificationWithKey";

    // Takes the texture names and colours of the settings, then starts the native side.
    static void Init();
    static void ScheduleLocalNotification(const NotificationData& data);
    [[deprecated("Build a NotificationData with NotificationDataBuilder")]]
    static void ScheduleLocalNotification(const std::string& notificationKey, const std::string& notificationId,
                                          const std::string& title, const std::string& description,
                                          const Engine::DateTime& fireDate, int daysRepeat);
    static void CancelAllLocalNotification(const std::string& notificationKey);

    // 0xAARRGGBB as a signed int, the form Java takes colours in.
    static std::int32_t PackColor(const Engine::Color32& color);
    // Forgets what Init took (tests).
    static void ResetForTests();
};

} // namespace Modules::Notification::Obsolete
