// The local-notification manager. It keeps the notifications the game registered and
// hands them to the platform only when the application goes to the background; the
// return to the front cancels them all. On the way it keeps its rules: showings between
// 10:00 and 22:00 local time, at least an hour apart, less than a year ahead.
//
//   auto& manager = NotificationManager::Instance();
//   manager.Initialize();                                  // once the game has started
//   manager.RegisterLocalNotification({"ChestAvailable", "Your chest is ready", readyAt, 1});
//
// One manager per process: the game and the demo use Instance(); a manager the
// initialization queue makes hands every call to Instance(), so there is one set of
// lists and one background handler, whose cancelling would otherwise wipe what the
// other one scheduled. Initialize subscribes to the background switch once however often
// it runs; the game's notification service subscribes first and re-registers its
// notifications in its own handler, which the switch calls before this one.
//
// Threads: every operation locks the manager's lists, so the background handler may run
// on another thread than the other calls.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Notifications {

using General::NotificationData;

class NotificationManager final : public Engine::Object,
                                  public General::INotificationManager,
                                  public General::IInitializableService {
public:
    static constexpr const char* AreNotificationsEnabledKey = "are_notifications_enabled";
    static constexpr int MinNotificationHour = 10;
    static constexpr int MaxNotificationHour = 22;
    static constexpr int HoursInDay = 24;

    // One showing handed to the platform by the last trip to the background.
    struct ScheduledShowing {
        std::string notificationId;
        std::string title;
        Engine::DateTime fireDate;
        std::string platformId;
    };

    // The process-wide manager, made on first use.
    static NotificationManager& Instance();
    // A fresh process-wide manager (tests only): the old one leaves the background switch.
    static void ResetForTests();

    NotificationManager() = default;
    ~NotificationManager() override;
    NotificationManager(const NotificationManager&) = delete;
    NotificationManager& operator=(const NotificationManager&) = delete;

    // ---- INotificationManager
    bool AreNotificationsEnabled() const override;
    void SetAreNotificationsEnabled(bool value) override;
    std::map<std::string, std::vector<std::string>> RegisteredNotificationsIdentifiers() const override;
    void Initialize() override;
    bool RegisterLocalNotification(NotificationData data) override;
    void UnregisterLocalNotification(const std::string& notificationId) override;
    void ClearAllNotifications() override;

    // ---- the initialization queue: keeps the completion for Initialize; never fails.
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    // ---- what the manager holds (tests, the main job)
    std::vector<NotificationData> RegisteredNotifications() const;
    std::vector<Engine::DateTime> NotificationDates() const;
    bool IsSubscribed() const;
    // The showings the last switch to the background scheduled, in order.
    std::vector<ScheduledShowing> LastScheduled() const;

    // The move of a requested time into the shown hours, and then past the taken times of
    // that day when it was moved (tests call it on their own taken times).
    Engine::DateTime VerifyDate(Engine::DateTime date) const;

private:
    // The process-wide manager when this one is not it, else null.
    NotificationManager* Forward();
    const NotificationManager* Forward() const;

    void OnApplicationEnteredBackground(bool isOnBackground);
    // Callers hold mutex_.
    Engine::DateTime VerifyDateLocked(Engine::DateTime date) const;
    bool FindEmptyDateTime(Engine::DateTime& date) const;
    bool FindEmptyHour(const std::vector<Engine::DateTime>& dates, Engine::DateTime& date) const;
    bool CanRegisterNotificationForDate(const Engine::DateTime& date, const std::string& notificationId) const;
    void ScheduleLocalNotification(const NotificationData& data);
    void ClearAllLocked();

    mutable std::mutex mutex_;
    float minHoursBetweenNotifications_ = 1.0f;
    bool areNotificationsEnabled_ = true;
    std::vector<NotificationData> registeredNotifications_;
    std::map<std::string, std::vector<std::string>> registeredNotificationsIdentifiers_;
    std::vector<Engine::DateTime> notificationDates_;
    std::vector<ScheduledShowing> lastScheduled_;
    OnComplete onCompleteCallback_;
    std::optional<Engine::SignalToken> backgroundToken_;
};

} // namespace Modules::Notifications
