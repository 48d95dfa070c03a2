#include "platform/notifications/NotificationManager.h"

#include "engine/core/Application.h"
#include "engine/sdk/JavaBridge.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "platform/notifications/PlatformNotificationManager.h"
#include "platform/notifications/PlatformNotificationSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Modules::Notifications {

using Corvel::CustomDebug;
using Corvel::CustomPlayerPrefs;
using Engine::DateTime;

namespace {

std::mutex& InstanceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<NotificationManager>& Current()
{
    static std::shared_ptr<NotificationManager> manager;
    return manager;
}

} // namespace

NotificationManager& NotificationManager::Instance()
{
    std::lock_guard lock(InstanceMutex());
    if (!Current()) Current() = std::make_shared<NotificationManager>();
    return *Current();
}

void NotificationManager::ResetForTests()
{
    std::shared_ptr<NotificationManager> old;
    {
        std::lock_guard lock(InstanceMutex());
        old = std::move(Current());
    }
}

NotificationManager::~NotificationManager()
{
    if (backgroundToken_) ZunKit::ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(*backgroundToken_);
}

NotificationManager* NotificationManager::Forward()
{
    NotificationManager& main = Instance();
    return &main == this ? nullptr : &main;
}

const NotificationManager* NotificationManager::Forward() const
{
    return const_cast<NotificationManager*>(this)->Forward();
}

// ---------------------------------------------------------------- settings

bool NotificationManager::AreNotificationsEnabled() const
{
    if (auto* main = Forward()) return main->AreNotificationsEnabled();
    std::lock_guard lock(mutex_);
    return areNotificationsEnabled_;
}

void NotificationManager::SetAreNotificationsEnabled(bool value)
{
    if (auto* main = Forward()) return main->SetAreNotificationsEnabled(value);
    std::lock_guard lock(mutex_);
    if (value == areNotificationsEnabled_) return;
    areNotificationsEnabled_ = value;
    CustomPlayerPrefs::SetBool(AreNotificationsEnabledKey, value);
}

std::map<std::string, std::vector<std::string>> NotificationManager::RegisteredNotificationsIdentifiers() const
{
    if (auto* main = Forward()) return main->RegisteredNotificationsIdentifiers();
    std::lock_guard lock(mutex_);
    return registeredNotificationsIdentifiers_;
}

// ---------------------------------------------------------------- start

void NotificationManager::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container,
                                            OnComplete onCompleteCallback, OnError onErrorCallback)
{
    if (auto* main = Forward()) return main->InitializeService(std::move(container), std::move(onCompleteCallback), std::move(onErrorCallback));
    {
        std::lock_guard lock(mutex_);
        onCompleteCallback_ = std::move(onCompleteCallback);
    }
    Initialize();
}

void NotificationManager::Initialize()
{
    if (auto* main = Forward()) return main->Initialize();
    if (!Engine::Sdk::JavaBridge::Current()) {
        // No phone under the game (a tool or a test without one): nothing to follow.
        CustomDebug::Log("[NotificationManager] No Java side: the switch to the background is not followed");
    } else if (!IsSubscribed()) {
        try {
            auto token = ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground(
                [this](bool isOnBackground) { OnApplicationEnteredBackground(isOnBackground); });
            std::lock_guard lock(mutex_);
            backgroundToken_ = token;
        } catch (const std::exception& e) {
            // Without the switch nothing is ever scheduled; the game still runs.
            CustomDebug::LogError(std::string("[NotificationManager] The switch to the background cannot be followed: ") + e.what());
        }
    }
    const bool enabled = CustomPlayerPrefs::GetBool(AreNotificationsEnabledKey,
                                                    PlatformNotificationSettings::Instance()->defaultEnabledNotifications);
    OnComplete onComplete;
    {
        std::lock_guard lock(mutex_);
        areNotificationsEnabled_ = enabled;
        onComplete = std::move(onCompleteCallback_);
        onCompleteCallback_ = nullptr;
    }
    if (enabled) {
        PlatformNotificationManager::Initialize(onComplete);
        ClearAllNotifications();
    } else if (onComplete) {
        onComplete();
    }
}

bool NotificationManager::IsSubscribed() const
{
    if (auto* main = Forward()) return main->IsSubscribed();
    std::lock_guard lock(mutex_);
    return backgroundToken_.has_value();
}

// ---------------------------------------------------------------- the rules

DateTime NotificationManager::VerifyDate(DateTime date) const
{
    if (auto* main = Forward()) return main->VerifyDate(date);
    std::lock_guard lock(mutex_);
    return VerifyDateLocked(date);
}

DateTime NotificationManager::VerifyDateLocked(DateTime date) const
{
    const int hour = date.Hour();
    if (hour >= MinNotificationHour && hour < MaxNotificationHour) return date;
    try {
        DateTime moved = hour < MinNotificationHour ? date.AddHours(MinNotificationHour - hour)
                                                    : date.AddHours(HoursInDay + MinNotificationHour - hour);
        FindEmptyDateTime(moved);
        return moved;
    } catch (const std::out_of_range&) {
        // The last day of the calendar: left as asked, the year rule refuses it.
        return date;
    }
}

bool NotificationManager::FindEmptyDateTime(DateTime& date) const
{
    std::vector<DateTime> sameDay;
    for (const DateTime& taken : notificationDates_)
        if (taken.Day() == date.Day() && taken.Month() == date.Month()) sameDay.push_back(taken);
    DateTime candidate = date;
    if (FindEmptyHour(sameDay, candidate) && candidate.Hour() <= MaxNotificationHour - 1) {
        date = candidate;
        return true;
    }
    return false;
}

bool NotificationManager::FindEmptyHour(const std::vector<DateTime>& dates, DateTime& date) const
{
    bool result = true;
    for (const DateTime& taken : dates) {
        if (std::abs((date - taken).TotalHours()) >= static_cast<double>(minHoursBetweenNotifications_)) continue;
        date = date.AddHours(minHoursBetweenNotifications_);
        if (taken.Day() != date.Day()) return false;
        result = FindEmptyHour(dates, date);
    }
    return result;
}

bool NotificationManager::CanRegisterNotificationForDate(const DateTime& date, const std::string& notificationId) const
{
    const DateTime now = DateTime::Now();
    if (date <= now) {
        CustomDebug::LogWarningFormat("Notification date {0} is less than {1}, notification {2} won't be set!", date.ToString(),
                                      now.ToString(), notificationId);
        return false;
    }
    if (date >= now.AddYears(1)) {
        CustomDebug::LogWarning("Notification date is to big, notification " + notificationId + " won't be set!");
        return false;
    }
    for (const DateTime& taken : notificationDates_) {
        if (std::abs((date - taken).TotalHours()) < static_cast<double>(minHoursBetweenNotifications_)) {
            CustomDebug::LogWarning("Time between notifications less, then minimal, notification " + notificationId +
                                    " won't be set!");
            return false;
        }
    }
    return true;
}

namespace {

// The showing of day `day`, or none past the calendar's end.
std::optional<DateTime> ShowingOn(const DateTime& first, std::int32_t day)
{
    try {
        return first.AddDays(day);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

// Later days lie further ahead still: once a day is a year or more away, the walk over
// the days stops (a count in the millions would otherwise hold up the background switch).
bool BeyondAYear(const DateTime& showing) { return showing >= DateTime::Now().AddYears(1); }

} // namespace

// ---------------------------------------------------------------- registration

bool NotificationManager::RegisterLocalNotification(NotificationData data)
{
    if (auto* main = Forward()) return main->RegisterLocalNotification(std::move(data));
    std::lock_guard lock(mutex_);
    data.fireDate = VerifyDateLocked(data.fireDate);
    if (registeredNotificationsIdentifiers_.count(data.notificationId)) {
        CustomDebug::LogWarning("Notification id already exists, notification " + data.notificationId + " won't be set!");
        return false;
    }
    if (data.notificationShowCount <= 0) return false;
    bool accepted = false;
    for (std::int32_t day = 0; day < data.notificationShowCount; ++day) {
        const auto showing = ShowingOn(data.fireDate, day);
        if (!showing) break;
        if (CanRegisterNotificationForDate(*showing, data.notificationId)) {
            notificationDates_.push_back(*showing);
            accepted = true;
        } else if (BeyondAYear(*showing)) {
            break;
        }
    }
    if (!accepted) return false;
    registeredNotificationsIdentifiers_[data.notificationId] = {};
    registeredNotifications_.push_back(std::move(data));
    return true;
}

void NotificationManager::UnregisterLocalNotification(const std::string& notificationId)
{
    if (auto* main = Forward()) return main->UnregisterLocalNotification(notificationId);
    std::lock_guard lock(mutex_);
    if (auto it = registeredNotificationsIdentifiers_.find(notificationId); it != registeredNotificationsIdentifiers_.end()) {
        for (const std::string& platformId : it->second) PlatformNotificationManager::ClearNotification(platformId);
        registeredNotificationsIdentifiers_.erase(it);
    }
    for (auto record = registeredNotifications_.begin(); record != registeredNotifications_.end();) {
        if (record->notificationId != notificationId) {
            ++record;
            continue;
        }
        if (auto date = std::find(notificationDates_.begin(), notificationDates_.end(), record->fireDate);
            date != notificationDates_.end())
            notificationDates_.erase(date);
        record = registeredNotifications_.erase(record);
    }
}

void NotificationManager::ClearAllNotifications()
{
    if (auto* main = Forward()) return main->ClearAllNotifications();
    std::lock_guard lock(mutex_);
    ClearAllLocked();
}

void NotificationManager::ClearAllLocked()
{
    notificationDates_.clear();
    registeredNotifications_.clear();
    registeredNotificationsIdentifiers_.clear();
    PlatformNotificationManager::ClearAllNotifications();
}

// ---------------------------------------------------------------- the background switch

void NotificationManager::OnApplicationEnteredBackground(bool isOnBackground)
{
    std::lock_guard lock(mutex_);
    PlatformNotificationManager::ClearAllNotifications();
    notificationDates_.clear();
    lastScheduled_.clear();
    if (!isOnBackground || !areNotificationsEnabled_) return;
    for (const NotificationData& data : registeredNotifications_) ScheduleLocalNotification(data);
}

void NotificationManager::ScheduleLocalNotification(const NotificationData& data)
{
    // Each pass replaces the numbers: the switch cancelled the last pass's notifications
    // already, and the platform may give those numbers to others later.
    std::vector<std::string>& platformIds = registeredNotificationsIdentifiers_[data.notificationId];
    platformIds.clear();
    const std::string title = data.notificationTitle.empty() ? Engine::Application::ProductName() : data.notificationTitle;
    for (std::int32_t day = 0; day < data.notificationShowCount; ++day) {
        const auto showing = ShowingOn(data.fireDate, day);
        if (!showing) break;
        if (!CanRegisterNotificationForDate(*showing, data.notificationId)) {
            if (BeyondAYear(*showing)) break;
            continue;
        }
        std::string platformId = PlatformNotificationManager::ScheduleLocalNotification(
            data.notificationId + "_" + std::to_string(day), title, data.notificationText, *showing, data.intentData);
        platformIds.push_back(platformId);
        notificationDates_.push_back(*showing);
        lastScheduled_.push_back({data.notificationId, title, *showing, std::move(platformId)});
    }
}

// ---------------------------------------------------------------- views

std::vector<NotificationData> NotificationManager::RegisteredNotifications() const
{
    if (auto* main = Forward()) return main->RegisteredNotifications();
    std::lock_guard lock(mutex_);
    return registeredNotifications_;
}

std::vector<DateTime> NotificationManager::NotificationDates() const
{
    if (auto* main = Forward()) return main->NotificationDates();
    std::lock_guard lock(mutex_);
    return notificationDates_;
}

std::vector<NotificationManager::ScheduledShowing> NotificationManager::LastScheduled() const
{
    if (auto* main = Forward()) return main->LastScheduled();
    std::lock_guard lock(mutex_);
    return lastScheduled_;
}

} // namespace Modules::Notifications

BRIM_TYPE(Modules::Notifications::NotificationManager, "Modules.Notifications",
          .Implements<Modules::General::INotificationManager, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(6, Engine::TypeOf<Modules::General::INotificationManager>())))
