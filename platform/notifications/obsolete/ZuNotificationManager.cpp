/*
 * Hands notifications to a native Java library through static calls by method name. Init copies
 * the texture names and colours from the settings into one mutex-guarded record, and each later
 * schedule call combines that record with the notification's own data. Init therefore has to run
 * before scheduling for the configured look to be sent. The builder's methods are defined here
 * too; its Build is where required fields are checked.
 */
#include "platform/notifications/obsolete/ZuNotificationManager.h"

#include "engine/content/Serialization.h"
#include "engine/render/Texture2D.h"
#include "engine/types/Exceptions.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

#include <mutex>

namespace Modules::Notification::Obsolete {

namespace {

using Facade = ZunKit::ZuAndroidJavaSingletone<ZuNotificationManager>;
using Engine::Sdk::JavaValue;

// What Init took from the settings, shared by all threads; the mutex guards the other five fields.
// Until Init runs the names are absent and both colours are 0, which as ARGB is fully transparent.
struct Look {
    std::mutex mutex;
    std::optional<std::string> notificationIconTextureName;
    std::optional<std::string> viewIconTextureName;
    std::optional<std::string> viewBackgroundTextureName;
    std::int32_t titleColor = 0;
    std::int32_t descriptionColor = 0;
};

Look& TheLook()
{
    // Allocated once and never deleted, so a thread that still schedules while the process exits
    // does not meet a destroyed mutex.
    static auto* look = new Look();
    return *look;
}

std::optional<std::string> NameOf(const std::shared_ptr<Engine::Texture2D>& texture)
{
    if (!texture) return std::nullopt;
    return texture->Name();
}

// An absent text travels as a default JavaValue and so stays distinct from an empty string.
JavaValue Text(const std::optional<std::string>& value) { return value ? JavaValue(*value) : JavaValue(); }

// Both public overloads end here, so the argument list is built in one place.
void Schedule(const std::optional<std::string>& key, const std::optional<std::string>& id,
              const std::optional<std::string>& title, const std::optional<std::string>& description,
              const Engine::DateTime& fireDate, int daysRepeat, const std::optional<std::string>& customView)
{
    Engine::Sdk::JavaArgs args;
    {
        // The lock covers only the copying of the look into args. The Java call comes after it is
        // released, so a slow or throwing call does not hold up other threads.
        auto& look = TheLook();
        std::lock_guard lock(look.mutex);
        // Arguments are matched by position: each colour follows its text, and the date goes as
        // text. Reordering or dropping one shifts the rest on the Java side.
        args = {Text(key),
                Text(id),
                Text(look.notificationIconTextureName),
                Text(look.viewIconTextureName),
                Text(look.viewBackgroundTextureName),
                Text(title),
                look.titleColor,
                Text(description),
                look.descriptionColor,
                fireDate.ToString("G"),
                static_cast<std::int32_t>(daysRepeat),
                Text(customView)};
    }
    Facade::CallStatic(ZuNotificationManager::MethodScheduleLocalNotification, args);
}

} // namespace

std::int32_t ZuNotificationManager::PackColor(const Engine::Color32& color)
{
    // Each channel is widened to 32 unsigned bits before the shift; a promoted signed int would
    // reach its sign bit at alpha << 24. Alpha 255, red 255, green 128, blue 0 gives 0xFFFF8000,
    // returned as -32768.
    const std::uint32_t packed = (std::uint32_t{color.a} << 24) | (std::uint32_t{color.r} << 16) |
                                 (std::uint32_t{color.g} << 8) | std::uint32_t{color.b};
    return static_cast<std::int32_t>(packed);
}

void ZuNotificationManager::Init()
{
    // The settings are read only here, so later changes to them show in notifications only after
    // another Init.
    const auto settings = ZuNotificationSettings::Instance();
    {
        auto& look = TheLook();
        std::lock_guard lock(look.mutex);
        look.notificationIconTextureName = NameOf(settings->notificationIconTexture);
        look.viewIconTextureName = NameOf(settings->viewIconTexture);
        look.viewBackgroundTextureName = NameOf(settings->viewBackgroundTexture);
        look.titleColor = PackColor(settings->titleColor);
        look.descriptionColor = PackColor(settings->descriptionColor);
    }
    // Runs after the look is stored and the lock released; if it throws, the stored look remains.
    Facade::CallStatic(MethodInit);
}

void ZuNotificationManager::ScheduleLocalNotification(const NotificationData& data)
{
    // Nothing is checked here: a record filled by hand without a Key, Id or Title is passed on
    // with that value absent. Only Build refuses it.
    Schedule(data.Key, data.Id, data.Title, data.Description, data.FireDate, data.DaysRepeat, data.CustomViewFactoryClassName);
}

void ZuNotificationManager::ScheduleLocalNotification(const std::string& notificationKey, const std::string& notificationId,
                                                      const std::string& title, const std::string& description,
                                                      const Engine::DateTime& fireDate, int daysRepeat)
{
    Schedule(notificationKey, notificationId, title, description, fireDate, daysRepeat, std::nullopt);
}

void ZuNotificationManager::CancelAllLocalNotification(const std::string& notificationKey)
{
    // Works on the group key, not the notification id, so it reaches everything scheduled under
    // that key.
    Facade::CallStatic(MethodCancelAllLocalNotificationWithKey, {notificationKey});
}

void ZuNotificationManager::ResetForTests()
{
    auto& look = TheLook();
    std::lock_guard lock(look.mutex);
    look.notificationIconTextureName.reset();
    look.viewIconTextureName.reset();
    look.viewBackgroundTextureName.reset();
    look.titleColor = 0;
    look.descriptionColor = 0;
}

// ---------------------------------------------------------------- the builder

NotificationDataBuilder& NotificationDataBuilder::SetKey(std::string value)
{
    // Like the other setters, replaces any earlier value and returns the builder itself so that
    // calls can be chained.
    data_.Key = std::move(value);
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetId(std::string value)
{
    data_.Id = std::move(value);
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetTitle(std::string value)
{
    data_.Title = std::move(value);
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetDescription(std::string value)
{
    data_.Description = std::move(value);
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetFireDate(const Engine::DateTime& value)
{
    data_.FireDate = value;
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetDaysRepeat(int value)
{
    data_.DaysRepeat = value;
    return *this;
}
NotificationDataBuilder& NotificationDataBuilder::SetCustomViewFactoryClassName(std::string value)
{
    data_.CustomViewFactoryClassName = std::move(value);
    return *this;
}

NotificationData NotificationDataBuilder::Build() const
{
    // Tests presence only, so an empty string passes. Description and the custom view may stay
    // absent, and the fire date is not checked. An unset repeat count is 1 from the builder,
    // against 0 in a bare record.
    if (!data_.Key) throw Engine::ArgumentNullException("Key");
    if (!data_.Id) throw Engine::ArgumentNullException("Id");
    if (!data_.Title) throw Engine::ArgumentNullException("Title");
    // Copying leaves the builder intact, so it can be altered and built again without touching
    // records already handed out.
    return NotificationData(data_);
}

} // namespace Modules::Notification::Obsolete

BRIM_ASSET(Modules::Notification::Obsolete::ZuNotificationSettings, "Modules.Notification.Obsolete")
