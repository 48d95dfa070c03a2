// The game's notifications over the real notification manager and the simulated phone:
// what each trip to the background registers and schedules, and the service in the
// booted Main scene.
#include "engine/core/Clock.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/LocalNotifications.h"
#include "engine/threading/MainThread.h"
#include "game/flow/NotificationService.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/game/flow/FlowFixture.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using Brimrock::Flow::IChestNotificationTime;
using Brimrock::Flow::Notification;
using Brimrock::Flow::NotificationService;
using Brimrock::Flow::NotificationSettings;
using Brimrock::Flow::NotificationType;
using Engine::DateTime;
using Engine::LogCapture;
using Engine::LogType;
using Modules::Notifications::NotificationManager;

namespace {

// Stands in for the chest service. An empty `remaining` means no chest is being opened. Otherwise
// the unlock time is counted from the clock at the moment of the call, so a later trip gets a
// later time.
struct FakeChests final : IChestNotificationTime {
    std::optional<Engine::TimeSpan> remaining;
    bool HasProgressChestTimeForNotification(DateTime& unlockTime) override
    {
        // The output is always written, so a caller that gets false finds the minimum date and not
        // an old value.
        unlockTime = DateTime::MinValue();
        if (!remaining) return false;
        unlockTime = DateTime::Now().Add(*remaining);
        return true;
    }
};

// The reminder's 24 is in hours: leaving at 12:00 on 1 May gives 12:00 on 2 May. The chest's entry
// has 0, as its time comes from the unlock time. Passing false leaves the chest's entry out.
std::shared_ptr<NotificationSettings> Settings(bool withChest = true)
{
    auto settings = std::make_shared<NotificationSettings>();
    if (withChest) settings->allNotifications.push_back({NotificationType::ChestAvailable, "Chest ready", "Open it", 0});
    settings->allNotifications.push_back({NotificationType::RemindPlay, "Come back", "The squad waits", 24});
    return settings;
}

// Start joins the service and the manager, and GoToBackground and ComeBack play the phone's side.
// Tests then compare what the manager scheduled with what is pending on the simulated phone.
class NotificationServiceTest : public FlowTest::FlowTestBase {
protected:
    void SetUp() override
    {
        FlowTestBase::SetUp();
        auto clock = std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
        ASSERT_TRUE(clock);
        // A fixed noon lets the tests write the expected dates out in full.
        clock->SetUtcNowTicks(DateTime(2024, 5, 1, 12, 0, 0).Ticks());
    }
    void TearDown() override
    {
        // Disposed before the base is torn down; null in the tests that never call Start.
        if (service) service->Dispose();
        FlowTestBase::TearDown();
    }
    // The service subscribes first, then the manager starts, as in the game.
    void Start(std::shared_ptr<NotificationSettings> settings = Settings())
    {
        service = std::make_shared<NotificationService>(std::move(settings), chests);
        service->Initialize();
        NotificationManager::Instance().Initialize();
    }
    void GoToBackground()
    {
        sim->ReportVisibility(false);
        // The change of visibility is not handled within the report itself. The main thread is
        // pumped until the phone is idle, with a limit of 5, so a test can look at the results
        // straight afterwards.
        ASSERT_TRUE(sim->WaitUntilIdle(5, [] { Engine::MainThread::Pump(); }));
    }
    void ComeBack()
    {
        sim->ReportVisibility(true);
        ASSERT_TRUE(sim->WaitUntilIdle(5, [] { Engine::MainThread::Pump(); }));
        Engine::Runtime::Step();
    }
    static std::vector<std::string> Scheduled()
    {
        std::vector<std::string> out;
        for (const auto& s : NotificationManager::Instance().LastScheduled())
            out.push_back(s.notificationId + " '" + s.title + "' " + s.fireDate.ToString());
        return out;
    }

    // Made with the fixture and shared with the service, so a test can set `remaining` before or
    // after Start, as long as it is before the trip.
    std::shared_ptr<FakeChests> chests = std::make_shared<FakeChests>();
    std::shared_ptr<NotificationService> service;
};

} // namespace

TEST_F(NotificationServiceTest, EachTripRegistersTheChestFirstWhenOneIsOpeningThenTheReminder)
{
    struct Case {
        const char* name;
        std::optional<Engine::TimeSpan> chestRemaining;
        std::vector<std::string> scheduled;
    };
    // With the clock at 12:00, a chest 30 minutes from ready gives 12:30 the same day, listed
    // ahead of the reminder at noon the next day.
    const Case cases[] = {
        {"no chest in progress", std::nullopt, {"RemindPlay 'Come back' 05/02/2024 12:00:00"}},
        {"a chest ready in 30 minutes", Engine::TimeSpan::FromMinutes(30),
         {"ChestAvailable 'Chest ready' 05/01/2024 12:30:00", "RemindPlay 'Come back' 05/02/2024 12:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh base. The calls stay paired, since googletest ran SetUp
        // before the loop and runs the last TearDown after it. The chests object lives through
        // this, so its time is set anew for each case.
        TearDown();
        SetUp();
        chests->remaining = c.chestRemaining;
        Start();
        LogCapture log;
        GoToBackground();
        EXPECT_EQ(Scheduled(), c.scheduled);
        EXPECT_EQ(Engine::Sdk::LocalNotifications::Pending().size(), c.scheduled.size());
        EXPECT_TRUE(log.Contains(LogType::Log, "Enter in OnApplicationEnteredBackground true"));
        EXPECT_TRUE(log.Contains(LogType::Log, "Remind notification will be in 05/02/2024 12:00:00"));
        // Compared with whether there is a chest, so the line must also be absent when there is
        // none.
        EXPECT_EQ(log.Contains(LogType::Log, "Chest notification will be in 05/01/2024 12:30:00"), c.chestRemaining.has_value());
    }
}

TEST_F(NotificationServiceTest, TheReturnOnlyLogsAndTheManagerCancelsEverything)
{
    chests->remaining = Engine::TimeSpan::FromHours(2);
    Start();
    GoToBackground();
    // Two pending before the return, so that the empty list afterwards shows a cancellation and
    // not a trip that scheduled nothing.
    ASSERT_EQ(Engine::Sdk::LocalNotifications::Pending().size(), 2u);
    LogCapture log;
    ComeBack();
    EXPECT_TRUE(log.Contains(LogType::Log, "Enter in OnApplicationEnteredBackground false"));
    EXPECT_TRUE(Engine::Sdk::LocalNotifications::Pending().empty());
    EXPECT_EQ(NotificationManager::Instance().RegisteredNotifications().size(), 2u) << "nothing registered anew";
}

TEST_F(NotificationServiceTest, TwoTripsGiveOneListOfPlatformNumbersEach)
{
    chests->remaining = Engine::TimeSpan::FromHours(2);
    Start();
    GoToBackground();
    ComeBack();
    GoToBackground();
    const auto ids = NotificationManager::Instance().RegisteredNotificationsIdentifiers();
    ASSERT_EQ(ids.size(), 2u);
    // After two trips each id still has one platform number: the second trip's number took the
    // place of the first's and was not added to it.
    EXPECT_EQ(ids.at("ChestAvailable").size(), 1u);
    EXPECT_EQ(ids.at("RemindPlay").size(), 1u);
    EXPECT_EQ(Engine::Sdk::LocalNotifications::Pending().size(), 2u);
}

TEST_F(NotificationServiceTest, SwitchedOffTheTripCancelsAndSchedulesNothing)
{
    Start();
    NotificationManager::Instance().SetAreNotificationsEnabled(false);
    GoToBackground();
    EXPECT_TRUE(Scheduled().empty());
    EXPECT_TRUE(Engine::Sdk::LocalNotifications::Pending().empty());
    // Even when switched off, the trip reaches the phone with a cancel, so nothing scheduled
    // earlier is left pending.
    EXPECT_EQ(Engine::Sdk::LocalNotifications::RecordLines().back(), "cancel all");
}

TEST_F(NotificationServiceTest, ATypeWithoutAnEntryIsSkippedWithAnErrorAndTheOtherIsStillMade)
{
    chests->remaining = Engine::TimeSpan::FromHours(2);
    Start(Settings(false));
    LogCapture log;
    GoToBackground();
    EXPECT_TRUE(log.Contains(LogType::Error, "NotificationSettings has no entry of type ChestAvailable"));
    EXPECT_EQ(Scheduled(), std::vector<std::string>{"RemindPlay 'Come back' 05/02/2024 12:00:00"});
}

TEST_F(NotificationServiceTest, TheBuilderMakesAOneDayRequestNamedByTheType)
{
    const Notification entry{NotificationType::ChestAvailable, "Chest ready", "Open it", 0};
    // The builder is called directly, with no service or manager started. The entry's type gives
    // the id, and the fire date passes through unchanged.
    const auto data = Brimrock::Flow::NotificationDataBuilder::CreateNotificationData(entry, DateTime(2024, 5, 1, 14, 0, 0));
    EXPECT_EQ(data.notificationId, "ChestAvailable");
    EXPECT_EQ(data.notificationTitle, "Chest ready");
    EXPECT_EQ(data.notificationText, "Open it");
    EXPECT_EQ(data.fireDate, DateTime(2024, 5, 1, 14, 0, 0));
    EXPECT_EQ(data.notificationShowCount, 1);
    EXPECT_EQ(data.intentData, "");
}

TEST_F(NotificationServiceTest, InTheBootedMainSceneAFirstTripSchedulesTheContentsReminder)
{
    ASSERT_TRUE(BootMain());
    GoToBackground();
    const auto scheduled = NotificationManager::Instance().LastScheduled();
    // The manager schedules what is registered when its own handler runs. Had it run ahead of the
    // service's, this first trip would have found nothing to schedule. A single entry also means
    // that no chest was being opened.
    ASSERT_EQ(scheduled.size(), 1u) << "the service's handler ran before the manager's";
    EXPECT_EQ(scheduled[0].notificationId, "RemindPlay");
    EXPECT_EQ(scheduled[0].title, "The forest is waiting");
    // The boot's frames moved the clock on a little.
    EXPECT_LT(std::abs((scheduled[0].fireDate - DateTime(2024, 5, 2, 12, 0, 0)).TotalSeconds()), 60.0);
}
