// The older notification module's record and its builder. Before the local notification
// manager, the makers' native library scheduled notifications itself (ZuNotificationManager);
// this record is that path's, not the manager's NotificationData.
#pragma once

#include "engine/core/DateTime.h"

#include <optional>
#include <string>

namespace Modules::Notification::Obsolete {

class NotificationData {
public:
    NotificationData() = default;
    NotificationData(const NotificationData&) = default;
    NotificationData& operator=(const NotificationData&) = default;

    // The group key that cancelling works on.
    std::optional<std::string> Key;
    std::optional<std::string> Id;
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    Engine::DateTime FireDate;
    int DaysRepeat = 0;
    // A Java class that builds a custom view, or none.
    std::optional<std::string> CustomViewFactoryClassName;
};

class NotificationDataBuilder {
public:
    NotificationDataBuilder() { data_.DaysRepeat = 1; }

    NotificationDataBuilder& SetKey(std::string value);
    NotificationDataBuilder& SetId(std::string value);
    NotificationDataBuilder& SetTitle(std::string value);
    NotificationDataBuilder& SetDescription(std::string value);
    NotificationDataBuilder& SetFireDate(const Engine::DateTime& value);
    NotificationDataBuilder& SetDaysRepeat(int value);
    NotificationDataBuilder& SetCustomViewFactoryClassName(std::string value);

    // A copy of the held record. Engine::ArgumentNullException naming "Key", then "Id",
    // then "Title" for the first of them that is missing.
    NotificationData Build() const;

private:
    NotificationData data_;
};

} // namespace Modules::Notification::Obsolete
