/*
 * Turns a switch to the background into local notifications. Initialize subscribes once through
 * ZuApplicationStateRegister and keeps the token, which Dispose gives back; the destructor calls
 * Dispose too, because the handler captures this. Each switch that reports true runs
 * CreateNotifications, which empties the manager and then builds the chest notification and the
 * reminder from their settings entries. A missing entry or chest time drops that one notification
 * and leaves the other alone.
 */
#include "game/flow/NotificationService.h"

#include "engine/sdk/JavaBridge.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "platform/notifications/NotificationManager.h"

namespace Brimrock::Flow {

using Corvel::CustomDebug;
using Modules::Notifications::NotificationManager;

Modules::General::NotificationData NotificationDataBuilder::CreateNotificationData(const Notification& notification,
                                                                                 const Engine::DateTime& firedTime)
{
    // The arguments go by position and the text comes before the title; both are strings, so
    // swapping them would still compile.
    return Modules::General::NotificationData(ToString(notification.notificationType), notification.notificationText,
                                              firedTime, 1, notification.notificationTitle, std::string());
}

NotificationService::NotificationService(std::shared_ptr<NotificationSettings> notificationSettings,
                                         std::shared_ptr<IChestNotificationTime> chestDataService)
    : chestDataService_(std::move(chestDataService)), notificationSettings_(std::move(notificationSettings))
{
}

NotificationService::~NotificationService() { Dispose(); }

void NotificationService::Initialize()
{
    // A second call keeps the first subscription; subscribing again would build the notifications
    // twice per switch and lose the first token.
    if (backgroundToken_) return;
    if (!Engine::Sdk::JavaBridge::Current()) {
        // No phone under the game (a tool or a test without one): nothing to follow.
        CustomDebug::Log("[NotificationService] No Java side: the switch to the background is not followed");
        return;
    }
    try {
        backgroundToken_ = ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground(
            [this](bool isOnBackground) { OnApplicationEnteredBackground(isOnBackground); });
    } catch (const std::exception& e) {
        // The token stays empty after a throw, so Dispose has nothing to remove and a later
        // Initialize tries again.
        CustomDebug::LogError(std::string("[NotificationService] The switch to the background cannot be followed: ") + e.what());
    }
}

void NotificationService::Dispose()
{
    if (!backgroundToken_) return;
    ZunKit::ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(*backgroundToken_);
    // Emptied so that the destructor does nothing after an explicit Dispose, and so that
    // Initialize can subscribe anew.
    backgroundToken_.reset();
}

void NotificationService::OnApplicationEnteredBackground(bool isOnBackground)
{
    CustomDebug::LogFormat("Enter in OnApplicationEnteredBackground {0}", isOnBackground);
    if (isOnBackground) CreateNotifications();
}

void NotificationService::CreateNotifications()
{
    // Must come before the two calls below, or it would drop what they have just registered.
    NotificationManager::Instance().ClearAllNotifications();
    CreateChestNotification();
    CreateRemindPlayNotification();
}

const Notification* NotificationService::Entry(NotificationType type) const
{
    const Notification* entry = notificationSettings_ ? notificationSettings_->GetNotificationByType(type) : nullptr;
    if (!entry)
        CustomDebug::LogError("[NotificationService] NotificationSettings has no entry of type " + Flow::ToString(type) +
                              "; that notification is not made");
    return entry;
}

void NotificationService::CreateChestNotification()
{
    Engine::DateTime unlockTime;
    // Asked before the settings are searched, so a missing ChestAvailable entry is logged as an
    // error only when a chest time exists. unlockTime is used only after a true result.
    if (!chestDataService_ || !chestDataService_->HasProgressChestTimeForNotification(unlockTime)) return;
    const Notification* entry = Entry(NotificationType::ChestAvailable);
    if (!entry) return;
    auto data = NotificationDataBuilder::CreateNotificationData(*entry, unlockTime);
    CustomDebug::LogFormat("Chest notification will be in {0}", unlockTime.ToString());
    NotificationManager::Instance().RegisterLocalNotification(std::move(data));
}

void NotificationService::CreateRemindPlayNotification()
{
    const Notification* entry = Entry(NotificationType::RemindPlay);
    if (!entry) return;
    // Counted from this call: with remindTimeInHours at 24, a switch at 10:00 sets the reminder
    // for 10:00 the next day.
    const Engine::DateTime firedTime = Engine::DateTime::Now().AddHours(entry->remindTimeInHours);
    auto data = NotificationDataBuilder::CreateNotificationData(*entry, firedTime);
    CustomDebug::LogFormat("Remind notification will be in {0}", firedTime.ToString());
    NotificationManager::Instance().RegisterLocalNotification(std::move(data));
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::NotificationService, "Brimrock.Flow", .Ctor<std::shared_ptr<Brimrock::Flow::NotificationSettings>,
                std::shared_ptr<Brimrock::Flow::IChestNotificationTime>>())
