// The phone's local-notification service on this machine: one process-wide stand-in
// that keeps notification channels, takes notifications to show at a time, gives each
// a number, cancels by number or all at once, and answers the notification that opened
// the application. Every request is kept in a record (tests, the main job's
// "notifications" command).
//
//   LocalNotifications::RegisterNotificationChannel(channel);
//   std::int32_t id = LocalNotifications::SendNotification(notification, "default_channel");
//   LocalNotifications::CancelNotification(id);
//
// A notification is shown only when its channel was registered and the player allows
// notifications (SetPermissionGranted, allowed by default); either way it gets its
// number, as on the phone, where the sender is not told. Numbers start at 1 and grow
// for the whole run. The runtime's shutdown forgets everything. Any thread may call.
#pragma once

#include "engine/core/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Sdk {

enum class NotificationImportance : std::int32_t { None = 0, Low = 2, Default = 3, High = 4 };
enum class LockScreenVisibility : std::int32_t { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    // Milliseconds off and on; empty: none.
    std::vector<std::int64_t> vibrationPattern;
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

// The fields a sender sets; the rest (style, colour, number, group, repeat interval,
// timestamp) stay at the platform's defaults.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    // Local time of the showing.
    DateTime fireTime;
    std::string intentData;
};

struct SentNotification {
    std::int32_t id = 0;
    std::string channelId;
    LocalNotification notification;
    // Registered channel and permission at the time it was sent.
    bool shown = false;
};

class LocalNotifications {
public:
    // A channel of the same id is replaced.
    static void RegisterNotificationChannel(const NotificationChannel& channel);
    static std::optional<NotificationChannel> Channel(const std::string& id);
    // The notification's number.
    static std::int32_t SendNotification(const LocalNotification& notification, const std::string& channelId);
    // An unknown number is recorded and does nothing else.
    static void CancelNotification(std::int32_t id);
    static void CancelAllNotifications();
    // The notification the player opened the application from, or none.
    static std::optional<SentNotification> GetLastNotificationIntent();

    // ---- the phone's side
    static void SetPermissionGranted(bool granted);
    // The player taps notification `id`: later intent reads answer it. False for a number
    // that is not waiting (never sent, or cancelled).
    static bool OpenFromNotification(std::int32_t id);
    // Sent and not cancelled, in sending order.
    static std::vector<SentNotification> Pending();
    // One line per request, in order: channel, send, cancel, cancel all.
    static std::vector<std::string> RecordLines();
    // Forgets everything (the runtime's shutdown does it too).
    static void Reset();
};

} // namespace Engine::Sdk
