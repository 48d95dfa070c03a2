/*
 * Keeps channels, waiting notifications, the last opened one and a text record in a single service
 * behind one mutex. A send fixes its number and its shown flag at that moment and joins the
 * waiting list; a cancel or an opening takes it out again, and opening also makes it the last
 * intent. No clock is consulted, so a notification stays waiting past its fire time. Queries
 * return copies, and Reset puts the whole service back to its starting values.
 */
#include "engine/sdk/LocalNotifications.h"

#include "engine/core/Runtime.h"
#include "engine/sdk/JavaBridge.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Engine::Sdk {

namespace {

struct Service {
    std::mutex mutex;
    std::map<std::string, NotificationChannel> channels;
    std::vector<SentNotification> pending;
    std::optional<SentNotification> lastIntent;
    std::vector<std::string> record;
    std::int32_t nextId = 1;
    bool permissionGranted = true;

    // The caller holds the mutex. Fields are reset one by one because the mutex cannot be
    // assigned, so a new field needs its line here too.
    void Clear()
    {
        channels.clear();
        pending.clear();
        lastIntent.reset();
        record.clear();
        nextId = 1;
        permissionGranted = true;
    }
};

Service& TheService()
{
    // Never deleted, so threads still running at process exit find it intact.
    static auto* s = new Service();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { LocalNotifications::Reset(); }), true);
    (void)hooked;
    return *s;
}

// Borrows the bridge's literal form, so quotes and line breaks in a title are escaped and each
// request stays on one record line.
std::string Quoted(const std::string& text) { return JavaValueText(JavaValue(text)); }

const char* YesNo(bool value) { return value ? "yes" : "no"; }

} // namespace

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // Notifications already sent keep their shown flag; registering a channel late does not revise
    // them.
    s.channels[channel.id] = channel;
    s.record.push_back("channel " + channel.id + " " + Quoted(channel.name) + " " + Quoted(channel.description) +
                       ", importance " + std::to_string(static_cast<int>(channel.importance)) + ", lock screen " +
                       std::to_string(static_cast<int>(channel.lockScreenVisibility)) + ", bypass dnd " +
                       YesNo(channel.canBypassDnd) + ", badge " + YesNo(channel.canShowBadge) + ", lights " +
                       YesNo(channel.enableLights) + ", vibration " + YesNo(channel.enableVibration) +
                       (channel.vibrationPattern.empty() ? "" : " (pattern)"));
}

std::optional<NotificationChannel> LocalNotifications::Channel(const std::string& id)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    auto it = s.channels.find(id);
    if (it == s.channels.end()) return std::nullopt;
    return it->second;
}

std::int32_t LocalNotifications::SendNotification(const LocalNotification& notification, const std::string& channelId)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // The number is used up whether or not the notification is shown. After sends 1 and 2,
    // cancelling 2 still makes the next send 3; only Reset returns to 1.
    SentNotification sent{s.nextId++, channelId, notification, false};
    const bool hasChannel = s.channels.count(channelId) > 0;
    sent.shown = hasChannel && s.permissionGranted;
    std::string line = "send " + std::to_string(sent.id) + " on " + channelId + ": " + Quoted(notification.title) + " " +
                       Quoted(notification.text) + " at " + notification.fireTime.ToString() + ", icons " +
                       notification.smallIcon + " " + notification.largeIcon + ", intent " + Quoted(notification.intentData);
    // With both the channel and the permission lacking, only the channel is named.
    if (!hasChannel) line += " (not shown: no such channel)";
    else if (!s.permissionGranted) line += " (not shown: notifications not allowed)";
    s.record.push_back(std::move(line));
    // Notifications that were not shown wait here as well, so they can be cancelled by number.
    s.pending.push_back(std::move(sent));
    return s.pending.back().id;
}

void LocalNotifications::CancelNotification(std::int32_t id)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // Written before the search, so unknown numbers leave a line too.
    s.record.push_back("cancel " + std::to_string(id));
    std::erase_if(s.pending, [id](const SentNotification& n) { return n.id == id; });
}

void LocalNotifications::CancelAllNotifications()
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    s.record.push_back("cancel all");
    // The last intent and the number counter are left as they are.
    s.pending.clear();
}

std::optional<SentNotification> LocalNotifications::GetLastNotificationIntent()
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // Reading does not use it up: the same intent is answered until another opening or Reset.
    return s.lastIntent;
}

void LocalNotifications::SetPermissionGranted(bool granted)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    // Affects later sends only, and adds no line to the record.
    s.permissionGranted = granted;
}

bool LocalNotifications::OpenFromNotification(std::int32_t id)
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    auto it = std::find_if(s.pending.begin(), s.pending.end(), [id](const SentNotification& n) { return n.id == id; });
    if (it == s.pending.end()) return false;
    // Copied before the erase, which invalidates the iterator. A second opening of the same number
    // finds nothing and returns false, keeping the stored intent.
    s.lastIntent = *it;
    s.pending.erase(it);
    return true;
}

std::vector<SentNotification> LocalNotifications::Pending()
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    return s.pending;
}

std::vector<std::string> LocalNotifications::RecordLines()
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    return s.record;
}

void LocalNotifications::Reset()
{
    auto& s = TheService();
    std::lock_guard lock(s.mutex);
    s.Clear();
}

} // namespace Engine::Sdk
