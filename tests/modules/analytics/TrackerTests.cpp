// The session and retention tracker on the runtime's fake clock, with the background switch
// reported by the phone's simulated native side.
#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/analytics/CommonEvents.h"
#include "modules/analytics/CommonGameAnalyticsTracker.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "tests/modules/analytics/AnalyticsFixture.h"
#include "tests/platform/native/NativeFixture.h"

using namespace AnalyticsTest;
using Corvel::CustomPlayerPrefs;
using Engine::DateTime;
using Engine::TimeSpan;
using Modules::Analytics::CommonEvents;
using Modules::Analytics::CommonGameAnalyticsTracker;

namespace {

// Plays launches, days and trips to the background against the session and retention tracker and
// compares the events that reach the dispatcher. StartAt sets the clock, resets the tracker and
// initializes it, which stands for a new process, while the player preferences survive and carry
// the retention state from one start to the next. Visibility changes enter through the simulated
// native side and need Settle before their events can be read. The journal is shared, so tests
// clear it before the step they measure.
class Tracker : public FixtureOn<BrimTest::NativeTest> {
protected:
    void SetUp() override
    {
        FixtureOn::SetUp();
        // Has to be in place before the tracker is initialized, since that is when it subscribes.
        // Setting it here also replaces the throwing source that one of the tests installs.
        Modules::Analytics::AnalyticsPlatform::SetBackgroundSource(
            &ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground,
            &ZunKit::ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground);
        RegisterFacade();
        dispatcher = RegisterDispatcher();
    }
    // The local time as the clock says, with the clock `offsetHours` ahead of UTC.
    void SetLocalTime(const DateTime& local, double offsetHours = 2.0)
    {
        Clock()->SetLocalUtcOffsetHours(offsetHours);
        // UTC is the local time minus the offset: 01:00 local at +2 hours becomes 23:00 UTC of the
        // previous day. The product is cast after the multiplication, so offsets such as 5.5 hours
        // work too.
        Clock()->SetUtcNowTicks(local.Ticks() - static_cast<int64_t>(offsetHours * TimeSpan::TicksPerHour));
    }
    // A start of the application at that local time: what the tracker sent, without the
    // session start that always follows.
    std::vector<std::string> StartAt(const DateTime& local)
    {
        SetLocalTime(local);
        journal.Clear();
        // Forgets the state held in memory but not the stored preferences. Without it the
        // following Initialize would count as a second start in the same process.
        CommonGameAnalyticsTracker::Reset();
        CommonGameAnalyticsTracker::Initialize();
        auto lines = journal.Lines();
        EXPECT_FALSE(lines.empty());
        // The expectation above does not stop the function, and back() on an empty vector is
        // undefined.
        if (lines.empty()) return {};
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The session id differs at every start and is left out of it.
        EXPECT_EQ(lines.back().rfind("all: session_start(session_id=", 0), 0u) << lines.back();
        lines.pop_back();
        return lines;
    }
    // Day 0 is 10 March 2024, so Day(9, 10) is 19 March at 10:00.
    static DateTime Day(int day, int hour, int minute = 0) { return DateTime(2024, 3, 10 + day, hour, minute, 0); }

    std::shared_ptr<StandInDispatcher> dispatcher;
};

} // namespace

TEST_F(Tracker, RetentionIsSentOnTheFirstAndSecondCalendarDayAfterTheFirstLaunchOnce)
{
    struct Start {
        DateTime at;
        std::vector<std::string> sent;
    };
    struct Case {
        const char* name;
        std::vector<Start> starts;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> day1{"all: retention_1(null)"};
    const std::vector<std::string> day2{"all: retention_2(null)"};
    // A new date alone is not enough: after a launch at 23:00 nothing is sent 2 hours later, but
    // retention_1 goes out 4.5 hours after the launch. Skipping day one does not hold back
    // retention_2, and day one is not sent afterwards. A clock set back before the first launch
    // sends nothing.
    const Case cases[] = {
        {"late first launch", {{Day(0, 23), none}, {Day(1, 1), none}, {Day(1, 3, 30), day1}, {Day(1, 20), none},
                               {Day(2, 9), day2}, {Day(2, 22), none}, {Day(3, 10), none}, {Day(9, 10), none}}},
        {"same day, then day two", {{Day(0, 8), none}, {Day(0, 13), none}, {Day(2, 7), day2}, {Day(2, 8), none}}},
        // Local 01:00 is 23:00 UTC of the day before: the days are counted in local time.
        {"local calendar", {{Day(0, 1), none}, {Day(0, 20), none}, {Day(1, 0, 30), day1}}},
        {"a clock set back", {{Day(3, 12), none}, {Day(1, 12), none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a new installation. Otherwise the first launch date and the sent marks of
        // the previous case would decide its result.
        CustomPlayerPrefs::DeleteAll();
        for (const Start& s : c.starts) {
            SCOPED_TRACE(s.at.ToString());
            EXPECT_EQ(StartAt(s.at), s.sent);
        }
        EXPECT_EQ(CommonGameAnalyticsTracker::FirstLaunchDate(), c.starts.front().at) << "kept from the first start";
    }
    EXPECT_EQ(dispatcher->offMainThread.load(), 0);
}

TEST_F(Tracker, TheFirstStartRecordsTheLaunchAndFlushesIt)
{
    // -1 stands for no recorded launch, which keeps it apart from day 0, the day of the launch
    // itself.
    EXPECT_EQ(CommonGameAnalyticsTracker::CurrentRetentionDay(), -1);
    EXPECT_TRUE(StartAt(Day(0, 9)).empty());
    EXPECT_TRUE(CustomPlayerPrefs::HasKey(CommonGameAnalyticsTracker::FirstLaunchKey));
    // The launch date must already be written out, because a process killed soon after its first
    // start would otherwise count its days from a later one.
    EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges());
    SetLocalTime(Day(1, 9));
    // The day is worked out from the clock when asked, so it moves to 1 without another start.
    EXPECT_EQ(CommonGameAnalyticsTracker::CurrentRetentionDay(), 1);
    EXPECT_EQ(StartAt(Day(1, 9)), std::vector<std::string>{"all: retention_1(null)"});
    // The mark is stored under the event's own name and keeps a later start on the same day from
    // sending it again.
    EXPECT_TRUE(CustomPlayerPrefs::GetBool("retention_1"));
}

TEST_F(Tracker, EachTripToTheBackgroundEndsTheSessionAndTheReturnStartsANewOne)
{
    StartAt(Day(0, 9));
    const std::string firstId = CommonEvents::SessionId();
    journal.Clear();

    // The first session began when the process started, not when the tracker did.
    Clock()->Advance(90.7);
    sim->ReportVisibility(false);
    // Lets the report travel from the native side to the main thread before the journal is read.
    Settle();
    // The duration is in whole seconds with the fraction dropped, so 90.7 gives 90.
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: session_finish(time=90, session_id=" + firstId + ")"});

    journal.Clear();
    sim->ReportVisibility(true);
    Settle();
    Engine::Runtime::Step(); // the return is reported on the next frame
    ASSERT_EQ(journal.Lines().size(), 1u);
    const std::string secondId = CommonEvents::SessionId();
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(journal.Lines()[0], "all: session_start(session_id=" + secondId + ")");

    journal.Clear();
    // 5.5 seconds are reported as 5. A session still counted from the start of the process would
    // give at least 96.
    Clock()->Advance(5.5);
    sim->ReportVisibility(false);
    Settle();
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: session_finish(time=5, session_id=" + secondId + ")"})
        << "measured from the return";
    EXPECT_EQ(dispatcher->offMainThread.load(), 0) << "the switch reaches the facade on the main thread";
}

TEST_F(Tracker, ASecondStartInOneProcessDoesNotSubscribeTwice)
{
    CommonGameAnalyticsTracker::Initialize();
    // There is no Reset in between, so this is a repeated start in the same process. A second
    // subscription would show as two session_finish lines for one trip to the background.
    CommonGameAnalyticsTracker::Initialize();
    journal.Clear();
    sim->ReportVisibility(false);
    Settle();
    EXPECT_EQ(journal.Lines().size(), 1u);
}

TEST_F(Tracker, WithoutAPhoneUnderneathTheTrackerStillReportsTheSession)
{
    // Subscribing throws, as it would without a Java VM. The tracker has to absorb the exception
    // and still send its session start, losing only the background switch.
    Modules::Analytics::AnalyticsPlatform::SetBackgroundSource(
        [](std::function<void(bool)>) -> Engine::SignalToken { throw std::runtime_error("no Java VM"); },
        [](Engine::SignalToken) { return false; });
    EXPECT_NO_THROW(CommonGameAnalyticsTracker::Initialize());
    ASSERT_EQ(journal.Lines().size(), 1u);
    EXPECT_EQ(journal.Lines()[0].rfind("all: session_start(", 0), 0u);
}
