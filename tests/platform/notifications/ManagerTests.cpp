// The local-notification manager: its time rules, its registrations, the trips to the
// background and back, one manager per process, and the platform layer under it.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/JavaBridge.h"
#include "engine/types/TypeRegistry.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "platform/notifications/DemoNotificationController.h"
#include "platform/notifications/PlatformNotificationManager.h"
#include "tests/platform/notifications/NotificationsFixture.h"

#include <optional>
#include <string>
#include <vector>

using namespace NotificationsTest;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::LocalNotifications;
using Modules::General::NotificationData;
using Modules::Notifications::PlatformNotificationManager;

namespace {

// A time on 1 May 2024 (day 0) or a later day.
DateTime At(int hour, int minute, int day = 0) { return DateTime(2024, 5, 1, hour, minute, 0).AddDays(day); }

// Text and intent are built from the id, so a pending notification can be traced to its
// registration: chest gives "Text of chest" and "intent:chest". The day count is the number of
// days in a row it shows, and an empty title is replaced by the product's name when it is
// scheduled.
NotificationData Note(const std::string& id, const DateTime& fire, int days = 1, std::string title = "Title")
{
    return NotificationData(id, "Text of " + id, fire, days, std::move(title), "intent:" + id);
}

// Platform numbers held for one id, read from a copy of the manager's map. An unknown id gives an
// empty list.
std::vector<std::string> PlatformIds(const std::string& id)
{
    auto ids = NotificationManager::Instance().RegisteredNotificationsIdentifiers();
    return ids.count(id) ? ids[id] : std::vector<std::string>{};
}

class ManagerTest : public NotificationsTestBase {};

} // namespace

TEST_F(ManagerTest, ARequestedTimeMovesIntoTheShownHoursAndPastTheTakenTimesOfItsDay)
{
    struct Case {
        const char* name;
        std::vector<DateTime> taken;
        DateTime requested;
        DateTime expected;
        // The registration's answer, and the warning it gives when refused.
        bool registers;
        const char* warning;
    };
    std::vector<DateTime> wholeDay;
    // Twelve times from 10:00 to 21:00, which also shows that exactly one hour apart is allowed.
    // Any half hour between them lies 30 minutes from a taken time, so a search that starts at
    // 10:30 finds no free place.
    for (int hour = 10; hour <= 21; ++hour) wholeDay.push_back(At(hour, 0));
    // Hours 10 to 21 count as shown. A time that had to be moved is then pushed on hour by hour
    // while it is too near a taken one: 8:30 becomes 10:30, which is 30 minutes from 10:00, and so
    // 11:30. A time already inside the hours is left alone even when it collides, and its
    // registration is refused instead.
    const Case cases[] = {
        {"early: 10 o'clock, same minutes", {}, At(8, 30), At(10, 30), true, nullptr},
        {"late: 10 o'clock the next day", {}, At(23, 15), At(10, 15, 1), true, nullptr},
        {"inside the hours: unchanged", {}, At(21, 59), At(21, 59), true, nullptr},
        {"10:30 is within an hour of 10:00", {At(10, 0)}, At(8, 30), At(11, 30), true, nullptr},
        {"an unmoved time is not searched", {At(13, 0)}, At(13, 30), At(13, 30), false, "Time between notifications less"},
        {"a search past 21:xx keeps 10:xx", wholeDay, At(8, 30), At(10, 30), false, "Time between notifications less"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the taken times of the case before. The manager is fetched after the reset, so no
        // reference to the old one is used.
        NotificationManager::ResetForTests();
        auto& manager = Manager();
        for (std::size_t i = 0; i < c.taken.size(); ++i)
            ASSERT_TRUE(manager.RegisterLocalNotification(Note("taken" + std::to_string(i), c.taken[i])));
        // Asked before the registration, while just the taken times stand in the way; afterwards
        // the new notification's own time could count as well.
        EXPECT_EQ(manager.VerifyDate(c.requested), c.expected);
        LogCapture log;
        EXPECT_EQ(manager.RegisterLocalNotification(Note("asked", c.requested)), c.registers);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogType::Warning, c.warning));
        } else {
            EXPECT_EQ(log.Count(LogType::Warning), 0u);
        }
        if (c.registers) {
            // The stored data carries the moved time, so the switch to the background does not
            // depend on the time first asked for.
            EXPECT_EQ(manager.RegisteredNotifications().back().fireDate, c.expected) << "kept corrected";
        }
    }
}

TEST_F(ManagerTest, RegistrationsAreRefusedWithTheirWarningAndPartlyFreeDaysStillCount)
{
    auto& manager = Manager();
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("chest", At(12, 0))));
    struct Case {
        const char* name;
        NotificationData data;
        bool accepted;
        const char* warning;
    };
    // The old one falls on 30 April at 13:00, inside the shown hours, so it is not moved forward
    // and stays in the past. The daily one is 30 minutes from the chest on its first day but free
    // on the next two, so it is accepted and still warns.
    const Case cases[] = {
        {"the same id twice", Note("chest", At(15, 0)), false, "Notification id already exists, notification chest won't be set!"},
        {"shown on no day", Note("none", At(15, 0), 0), false, nullptr},
        {"in the past", Note("old", At(6, 0).AddDays(-1).AddHours(7)), false, "is less than"},
        {"a year ahead", Note("far", At(12, 0, 366)), false, "Notification date is to big, notification far won't be set!"},
        {"first day collides, two days free", Note("daily", At(12, 30), 3), true,
         "Time between notifications less, then minimal, notification daily won't be set!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(manager.RegisterLocalNotification(c.data), c.accepted);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(LogType::Warning, c.warning));
        } else {
            EXPECT_EQ(log.Count(LogType::Warning), 0u);
        }
    }
    // The refused first day of the daily one is absent, and so are the times of the refused
    // notifications, which would otherwise block later ones.
    EXPECT_EQ(manager.NotificationDates(), (std::vector<DateTime>{At(12, 0), At(12, 30, 1), At(12, 30, 2)}));
    EXPECT_EQ(manager.RegisteredNotifications().size(), 2u);
    EXPECT_EQ(manager.RegisteredNotificationsIdentifiers().count("far"), 0u) << "a refused id is not kept";
}

TEST_F(ManagerTest, AHugeDayCountEndsAtTheYearRuleInsteadOfWalkingEveryDay)
{
    LogCapture log;
    // Days 0 to 364 are stored and the next one breaks the year rule. The single warning shows
    // that the walk ends there; going on would mean two billion rounds with a warning in each.
    EXPECT_TRUE(Manager().RegisterLocalNotification(Note("daily", At(12, 0), 2'000'000'000)));
    EXPECT_EQ(Manager().NotificationDates().size(), 365u) << "every day less than a year ahead";
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

TEST_F(ManagerTest, ATripToTheBackgroundSchedulesInOrderAndTheReturnCancelsEverything)
{
    auto& manager = Manager();
    // Must come before the registrations, because a start clears those made earlier.
    manager.Initialize();
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("chest", At(10, 30))));
    // 9:00 is before the shown hours, so it is kept as 10:00 of the same day.
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("remind", At(9, 0, 1), 1, "")));

    GoToBackground();
    const auto pending = LocalNotifications::Pending();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].notification.title, "Title");
    EXPECT_EQ(pending[0].notification.text, "Text of chest");
    EXPECT_EQ(pending[0].notification.fireTime, At(10, 30));
    EXPECT_EQ(pending[0].notification.intentData, "intent:chest");
    EXPECT_EQ(pending[1].notification.title, Engine::Application::ProductName()) << "no title: the product's name";
    EXPECT_EQ(pending[1].notification.fireTime, At(10, 0, 1)) << "kept as registered (moved into the hours)";
    // The manager keeps the platform's number as text under the notification's own id; this link
    // is what lets it cancel a single notification later.
    EXPECT_EQ(PlatformIds("chest"), std::vector<std::string>{std::to_string(pending[0].id)});
    EXPECT_EQ(PlatformIds("remind"), std::vector<std::string>{std::to_string(pending[1].id)});
    const auto scheduled = manager.LastScheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].notificationId, "chest");
    EXPECT_EQ(scheduled[0].platformId, std::to_string(pending[0].id));

    ComeBack();
    EXPECT_TRUE(LocalNotifications::Pending().empty());
    // The return cancels with one call for everything, not number by number.
    EXPECT_EQ(LocalNotifications::RecordLines().back(), "cancel all");
    EXPECT_EQ(manager.RegisteredNotifications().size(), 2u) << "registrations stay for the next trip";
}

TEST_F(ManagerTest, EachTripKeepsOnlyItsOwnPlatformNumbers)
{
    auto& manager = Manager();
    manager.Initialize();
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("chest", At(14, 0), 2)));
    GoToBackground();
    // Shown on two days, so one pass schedules it twice and holds two numbers.
    const auto first = PlatformIds("chest");
    ASSERT_EQ(first.size(), 2u);
    ComeBack();
    GoToBackground();
    const auto second = PlatformIds("chest");
    ASSERT_EQ(second.size(), 2u) << "one list per pass, not one per trip";
    // The platform gives new numbers in each pass. Were the old ones kept too, the list would hold
    // four after the second trip.
    EXPECT_NE(second, first);

    // Unregistering cancels the numbers of the last pass only.
    const auto before = LocalNotifications::RecordLines().size();
    // The record's length was noted just before, so the slice below holds what this call wrote and
    // nothing from the two trips.
    manager.UnregisterLocalNotification("chest");
    const auto record = LocalNotifications::RecordLines();
    // Two cancels in the order of scheduling, and none for the numbers of the first trip, which
    // the return already cancelled.
    EXPECT_EQ(std::vector<std::string>(record.begin() + static_cast<long>(before), record.end()),
              (std::vector<std::string>{"cancel " + second[0], "cancel " + second[1]}));
    EXPECT_TRUE(manager.RegisteredNotifications().empty());
    EXPECT_TRUE(LocalNotifications::Pending().empty());
}

TEST_F(ManagerTest, ShowingsInThePastOrTooCloseAreSkippedAtTheSwitch)
{
    auto& manager = Manager();
    manager.Initialize();
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("soon", At(10, 0), 2)));
    // Moves the clock past the first showing after it was accepted. Times are therefore checked
    // again at the switch: 10:00 today is skipped and 10:00 tomorrow is scheduled.
    SetNow(At(11, 0));
    LogCapture log;
    GoToBackground();
    EXPECT_TRUE(log.Contains(LogType::Warning, "is less than"));
    ASSERT_EQ(LocalNotifications::Pending().size(), 1u) << "the second day still shows";
    EXPECT_EQ(LocalNotifications::Pending()[0].notification.fireTime, At(10, 0, 1));
    // Skipping a showing does not drop the registration, so later trips still consider it.
    EXPECT_EQ(manager.RegisteredNotifications().size(), 1u);
}

TEST_F(ManagerTest, SwitchedOffTheTripCancelsAndSchedulesNothingAndThePreferenceKeepsIt)
{
    auto& manager = Manager();
    manager.Initialize();
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("chest", At(12, 0))));
    manager.SetAreNotificationsEnabled(false);
    // The default passed here is true, so reading false proves that the value was written.
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::GetBool(NotificationManager::AreNotificationsEnabledKey, true));
    // Switched off, the trip still cancels, so nothing from an earlier pass can stay pending.
    GoToBackground();
    EXPECT_TRUE(LocalNotifications::Pending().empty());
    EXPECT_EQ(LocalNotifications::RecordLines().back(), "cancel all");

    // Drops the manager but not the stored preference, which stands in for a new start of the
    // application.
    NotificationManager::ResetForTests();
    Manager().Initialize();
    EXPECT_FALSE(Manager().AreNotificationsEnabled()) << "read back from the preference";
}

TEST_F(ManagerTest, InitializeRegistersTheChannelClearsOldRegistrationsAndSubscribesOnce)
{
    auto& manager = Manager();
    // Made before any start, to show that the start throws it away.
    ASSERT_TRUE(manager.RegisterLocalNotification(Note("early", At(12, 0))));
    int completed = 0;
    // The first of three starts, this one through the service queue's entry point; the two that
    // follow must not call the completion again.
    manager.InitializeService(nullptr, [&] { ++completed; }, nullptr);
    manager.Initialize();
    manager.Initialize();
    EXPECT_EQ(completed, 1) << "the queue's completion runs once";
    EXPECT_TRUE(manager.RegisteredNotifications().empty());
    EXPECT_EQ(sim->CallsTo("ZuActivitySetCallbackChangeVisibleState").size(), 1u);

    ASSERT_TRUE(manager.RegisterLocalNotification(Note("chest", At(12, 0))));
    // One pending notification means the pass ran through one handler, although the manager was
    // started three times.
    GoToBackground();
    EXPECT_EQ(LocalNotifications::Pending().size(), 1u) << "three starts, one handler";

    const auto channel = LocalNotifications::Channel("default_channel");
    // Fatal, because the lines below read through this result.
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Application Notifications");
    EXPECT_EQ(channel->description, "All application android notifications");
    EXPECT_EQ(channel->importance, Engine::Sdk::NotificationImportance::Default);
    EXPECT_EQ(channel->lockScreenVisibility, Engine::Sdk::LockScreenVisibility::Private);
    EXPECT_FALSE(channel->canBypassDnd || channel->canShowBadge || channel->enableLights || channel->enableVibration);
    EXPECT_TRUE(channel->vibrationPattern.empty());
}

TEST_F(ManagerTest, AManagerTheQueueMakesHandsEveryCallToTheProcessWideOne)
{
    // The queue creates services by type name, which makes an object apart from the process-wide
    // manager.
    auto made = Engine::TypeRegistry::CreateInstance("Modules.Notifications.NotificationManager");
    auto queued = std::dynamic_pointer_cast<NotificationManager>(made);
    ASSERT_TRUE(queued);
    int completed = 0;
    queued->InitializeService(nullptr, [&] { ++completed; }, nullptr);
    EXPECT_EQ(completed, 1);
    // Starts the shared manager again after the queue's object did. One hook in the Java calls
    // below shows that both starts went to the same manager.
    Manager().Initialize();
    // Registered through the queue's object but expected in the shared manager, so the made one
    // keeps no list of its own.
    ASSERT_TRUE(queued->RegisterLocalNotification(Note("chest", At(12, 0))));
    EXPECT_EQ(Manager().RegisteredNotifications().size(), 1u);
    EXPECT_EQ(sim->CallsTo("ZuActivitySetCallbackChangeVisibleState").size(), 1u);

    GoToBackground();
    EXPECT_EQ(LocalNotifications::Pending().size(), 1u) << "no second handler cancels what the first scheduled";
    EXPECT_EQ(queued->RegisteredNotificationsIdentifiers(), Manager().RegisteredNotificationsIdentifiers());
}

namespace {

// A Java side that fails every call, as a broken VM would.
struct FailingBridge final : Engine::Sdk::IJavaBridge {
    // The lookup of the class comes first, so this exception is the one expected in the logged
    // error.
    std::shared_ptr<Engine::Sdk::JavaClass> FindClass(const std::string& name) override
    {
        throw Engine::Sdk::JavaException("java.lang.ClassNotFoundException", name);
    }
    Engine::Sdk::JavaValue CallStatic(const Engine::Sdk::JavaClass&, const std::string& method, const Engine::Sdk::JavaArgs&) override
    {
        throw Engine::Sdk::JavaException("java.lang.NoSuchMethodError", method);
    }
    std::string GetStaticStringField(const Engine::Sdk::JavaClass&, const std::string& field) override
    {
        throw Engine::Sdk::JavaException("java.lang.NoSuchFieldError", field);
    }
    void AttachCurrentThread() override {}
    void DetachCurrentThread() override {}
    // Claims to be attached, so a start fails on the lookup and not over its thread.
    bool IsCurrentThreadAttached() const override { return true; }
};

} // namespace

TEST_F(ManagerTest, WithoutAWorkingJavaSideTheStartGoesOnWithoutTheSwitch)
{
    struct Case {
        const char* name;
        std::shared_ptr<Engine::Sdk::IJavaBridge> bridge;
        LogType type;
        const char* line;
    };
    // A missing Java side is a normal state and gives a plain log line, while one that throws is
    // logged as an error. Neither may stop the start.
    const Case cases[] = {
        {"no Java side", nullptr, LogType::Log, "[NotificationManager] No Java side: the switch to the background is not followed"},
        {"a failing Java side", std::make_shared<FailingBridge>(), LogType::Error,
         "[NotificationManager] The switch to the background cannot be followed: java.lang.ClassNotFoundException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, so no subscription or registration is carried over.
        NotificationManager::ResetForTests();
        Engine::Sdk::JavaBridge::Install(c.bridge);
        LogCapture log;
        Manager().Initialize();
        EXPECT_TRUE(log.Contains(c.type, c.line));
        EXPECT_FALSE(Manager().IsSubscribed());
        // The channel is registered although the hook failed, so the failure is caught inside the
        // start and not passed to the caller.
        EXPECT_TRUE(LocalNotifications::Channel("default_channel")) << "the start itself went on";
        EXPECT_TRUE(Manager().RegisterLocalNotification(Note("chest", At(12, 0))));
    }
    // The bridge is process-wide, so the simulated one is put back for whatever still runs after
    // the loop.
    Engine::Sdk::JavaBridge::Install(sim);
}

TEST_F(ManagerTest, ThePlatformLayerSendsTheFieldsNumbersThemAndAnswersTheLaunchIntent)
{
    PlatformNotificationManager::Initialize();
    // The platform hands out its own numbers from 1 and returns them as text. The name chest_0 is
    // not sent along, which the search through the record below confirms.
    const std::string first = PlatformNotificationManager::ScheduleLocalNotification("chest_0", "T", "X", At(12, 0), "open:chest");
    const std::string second = PlatformNotificationManager::ScheduleLocalNotification("chest_1", "T", "X", At(12, 0, 1), "");
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "2");
    const auto sent = LocalNotifications::Pending();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].channelId, "default_channel");
    EXPECT_EQ(sent[0].notification.smallIcon, "app_icon_small");
    EXPECT_EQ(sent[0].notification.largeIcon, "app_icon_large");
    EXPECT_TRUE(sent[0].shown);
    for (const std::string& line : LocalNotifications::RecordLines()) EXPECT_EQ(line.find("chest_0"), std::string::npos);

    // Empty until the application is opened from a notification; afterwards it holds the intent
    // text that was scheduled with it.
    EXPECT_FALSE(PlatformNotificationManager::GetLastNotificationIntent());
    ASSERT_TRUE(LocalNotifications::OpenFromNotification(1));
    EXPECT_EQ(PlatformNotificationManager::GetLastNotificationIntent(), std::optional<std::string>("open:chest"));

    // Numbers that were cancelled, or text that is no number, change nothing.
    PlatformNotificationManager::ClearNotification("1");
    PlatformNotificationManager::ClearNotification("two");
    // The text "two" is read as 0. Numbers start at 1, so that cancel matches nothing and
    // notification 2 stays pending.
    EXPECT_EQ(LocalNotifications::RecordLines().back(), "cancel 0");
    EXPECT_EQ(LocalNotifications::Pending().size(), 1u);
    EXPECT_FALSE(LocalNotifications::OpenFromNotification(1));
}

TEST_F(ManagerTest, WithNotificationsNotAllowedTheyAreNumberedAndStillCancelledOnTheReturn)
{
    // Without permission the platform still accepts and numbers the notification but marks it as
    // not shown, so the manager's bookkeeping works as usual.
    LocalNotifications::SetPermissionGranted(false);
    Manager().Initialize();
    ASSERT_TRUE(Manager().RegisterLocalNotification(Note("chest", At(12, 0))));
    GoToBackground();
    const auto pending = LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending[0].shown);
    EXPECT_NE(LocalNotifications::RecordLines().back().find("(not shown: notifications not allowed)"), std::string::npos);
    EXPECT_EQ(PlatformIds("chest").size(), 1u);
    ComeBack();
    EXPECT_TRUE(LocalNotifications::Pending().empty());
}

TEST_F(ManagerTest, TheDemoScreensButtonsRegisterThroughTheProcessWideManagerWhileItIsEnabled)
{
    Engine::GameObject* go = Engine::GameObject::Create("Demo");
    // Kept inactive until the four buttons are set, so the component is not enabled while its
    // button pointers are still empty.
    go->SetActive(false);
    auto* demo = go->AddComponent<Modules::Notifications::DemoNotificationController>();
    Engine::Button* buttons[4];
    // Iterates by reference to the pointer, so the array itself is filled.
    for (auto*& button : buttons) button = Engine::GameObject::Create("Button")->AddComponent<Engine::Button>();
    demo->sendMinuteNotificationButton = buttons[0];
    demo->sendHourNotificationButton = buttons[1];
    demo->sendRepeatableMinuteNotificationButton = buttons[2];
    demo->clearNotificationsButton = buttons[3];
    go->SetActive(true);
    Engine::Runtime::Step();
    EXPECT_TRUE(Manager().IsSubscribed()) << "the demo starts the manager";

    SetNow(At(12, 0));
    // Pressed in the order minute, hour, repeatable. At 12:00 they ask for 12:01, 13:00 and a time
    // near 12:01, so the first takes the place the other two collide with.
    for (int i = 0; i < 3; ++i) buttons[i]->Press();
    const auto registered = Manager().RegisteredNotifications();
    // The hour's one lies 59 minutes after the minute's one; the repeatable one loses
    // its first day to it.
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].notificationId, "testId0");
    EXPECT_EQ(registered[0].notificationText, "Test notification text");
    EXPECT_EQ(registered[0].fireDate, At(12, 1));
    EXPECT_EQ(registered[1].notificationId, "testId2");
    // The count stays as asked for, although one of the seven days was lost.
    EXPECT_EQ(registered[1].notificationShowCount, 7);
    // One time from the minute's notification and six of the repeatable one's seven days.
    EXPECT_EQ(Manager().NotificationDates().size(), 7u);
    buttons[3]->Press();
    EXPECT_TRUE(Manager().RegisteredNotifications().empty());

    // The list was emptied just before, so a press that still got through would show up as one
    // registration.
    go->SetActive(false);
    buttons[0]->Press();
    EXPECT_TRUE(Manager().RegisteredNotifications().empty()) << "no clicks while disabled";
}
