// The shared event vocabulary: names, parameters in order, and the exact value forms.
#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "engine/types/Exceptions.h"
#include "modules/analytics/CommonEvents.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

using namespace AnalyticsTest;
using Modules::Analytics::CommonEvents;
using Result = CommonEvents::LevelResult;

namespace {

// 2024-01-01 00:00:00 as ticks.
constexpr int64_t NewYear2024 = Engine::FakeClock::DefaultUtcTicks;

// The setup shared by the tests that send events: with the facade and the dispatcher registered, a
// call to CommonEvents ends as one text line in the journal, which the tests compare whole.
class Vocabulary : public Fixture {
protected:
    // The base set-up runs first, since the two registrations build on what it prepares. Each test
    // then starts with no session begun.
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterFacade();
        RegisterDispatcher();
    }
};

// The unlock event is kept for old callers; nothing in the game sends it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void SendObsoleteUnlock(int level, CommonEvents::UnlockType type) { CommonEvents::SendUnlockContent(level, type, "hero", "Knight"); }
#pragma GCC diagnostic pop

} // namespace

// Each row pairs one call with the full line it must leave, so a renamed parameter, a changed
// order or a different number form fails the row. Reports depend on these texts, so change a row
// only together with the vocabulary.
TEST_F(Vocabulary, EveryOperationSendsItsNameAndParametersInOrder)
{
    // Local time 2024-01-01 00:00:00.123 on a clock three hours ahead of UTC.
    Clock()->SetLocalUtcOffsetHours(3);
    // The session id is taken from local time. Local midnight on a clock three hours ahead is
    // 21:00 UTC the day before, hence the three hours taken off; the 123 ms added on top reappear
    // as the last digits before the point of the id, 63839664000123.
    Clock()->SetUtcNowTicks(NewYear2024 - 3 * Engine::TimeSpan::TicksPerHour + 123 * Engine::TimeSpan::TicksPerMillisecond);
    CommonEvents::SendSessionStart();
    const std::string id = "63839664000123.00000000000000000"; // milliseconds since 0001-01-01
    ASSERT_EQ(CommonEvents::SessionId(), id);
    journal.Clear();

    struct Case {
        std::function<void()> send;
        std::string sent;
    };
    // Rows to note: an empty level id leaves out level_id altogether, while an empty error
    // description is still sent as "error_description=". Optional parameters come last, in the
    // order given. An enum value outside its names, such as 9 or -1, is written as its number. A
    // negative delay goes through unchanged.
    const Case cases[] = {
        {[] { CommonEvents::SendAdRequest("svc", "Banner", "unit-1"); }, "svc_Banner_request(unit_id=unit-1, session_id=" + id + ")"},
        {[] { CommonEvents::SendAdRespond("svc", "Interstitial", -5, "Success", "", "unit-2"); },
         "svc_Interstitial_answer(delay=-5, unit_id=unit-2, status=Success, error_description=, session_id=" + id + ")"},
        {[] { CommonEvents::SendImpressionData("svc", "{\"a\":1}", "unit-3", 0.5f); },
         "af_svc_ilrd_revenue(unit_id=unit-3, af_revenue=0.50000000000000000, impression_json_data={\"a\":1}, session_id=" + id + ")"},
        {[] { CommonEvents::SendAdShow("svc", "RewardedVideo", "Error", 12, "no fill", "unit-4", "Main"); },
         "svc_RewardedVideo_show(delay=12, placement=Main, unit_id=unit-4, status=Error, error_description=no fill, session_id=" + id + ")"},
        {[] { CommonEvents::SendAdClick("svc", "Banner", "unit-5", "Loop"); },
         "svc_Banner_click(placement=Loop, unit_id=unit-5, session_id=" + id + ")"},
        {[] { CommonEvents::SendAdExpire("svc", "Banner", 30, "unit-6"); },
         "svc_Banner_expire(unit_id=unit-6, delay=30, session_id=" + id + ")"},
        {[] { CommonEvents::SendAdAvailabilityCheck("svc", "Interstitial", true, "Win", ""); },
         "svc_Interstitial_availability_check(ad_availability_status=True, session_id=" + id +
             ", placement=Win, error_description=, eventId=123)"},
        {[] { CommonEvents::SendAdAvailabilityCheck("svc", "Interstitial", false, "Win", "NoAdAvailable"); },
         "svc_Interstitial_availability_check(ad_availability_status=False, session_id=" + id +
             ", placement=Win, error_description=NoAdAvailable, eventId=123)"},
        {[] { CommonEvents::SendSessionFinish(90); }, "session_finish(time=90, session_id=" + id + ")"},
        {[] { CommonEvents::SendLevelStart(3); }, "level_start(level_number=3, session_id=" + id + ")"},
        {[] { CommonEvents::SendLevelStart(3, "L7", EventParameters{{"mode", "hard"}, {"try", "2"}}); },
         "level_start(level_number=3, session_id=" + id + ", level_id=L7, mode=hard, try=2)"},
        {[] { CommonEvents::SendLevelFinish(3, 42, Result::Fail, "L7"); },
         "level_finish(level_number=3, time=42, status=Fail, session_id=" + id + ", level_id=L7)"},
        {[] { CommonEvents::SendLevelFinish(4, 0, Result::Complete, "", EventParameters{{"stars", "3"}}); },
         "level_finish(level_number=4, time=0, status=Complete, session_id=" + id + ", stars=3)"},
        {[] { CommonEvents::SendSubLevelStart(3, 2); }, "sublevel_start(sublevel_number=2, level_number=3, session_id=" + id + ")"},
        {[] { CommonEvents::SendSubLevelFinish(3, 2, 17, Result::Exit, "L7"); },
         "sublevel_finish(sublevel_number=2, time=17, status=Exit, level_number=3, session_id=" + id + ", level_id=L7)"},
        {[] { CommonEvents::SendSubLevelFinish(3, 2, 17, static_cast<Result>(9)); },
         "sublevel_finish(sublevel_number=2, time=17, status=9, level_number=3, session_id=" + id + ")"},
        {[] { SendObsoleteUnlock(5, CommonEvents::UnlockType::DailyGift); },
         "unlock_content(level_number=5, unlock_type=DailyGift, category=hero, name=Knight, session_id=" + id + ")"},
        {[] { SendObsoleteUnlock(0, static_cast<CommonEvents::UnlockType>(-1)); },
         "unlock_content(level_number=0, unlock_type=-1, category=hero, name=Knight, session_id=" + id + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        journal.Clear();
        c.send();
        // Comparing the whole list also proves that the call sent exactly one event, not just that
        // the expected one is among several.
        EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: " + c.sent});
    }
}

// The session id is process state that starts empty and is replaced by each SendSessionStart.
TEST_F(Vocabulary, EventsBeforeTheFirstSessionCarryAnEmptySessionIdAndEachStartMakesANewOne)
{
    // No session has begun, so the parameter is present with an empty value; it is not left out.
    CommonEvents::SendLevelStart(1);
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: level_start(level_number=1, session_id=)"});
    CommonEvents::SendSessionStart();
    const std::string first = CommonEvents::SessionId();
    // The id is made from the clock in milliseconds. Without this step both starts would read the
    // same time and give the same id, and the check below would fail.
    Engine::Runtime::Step(); // a sixtieth of a second later
    CommonEvents::SendSessionStart();
    EXPECT_NE(CommonEvents::SessionId(), first);
    EXPECT_EQ(journal.Lines().back(), "all: session_start(session_id=" + CommonEvents::SessionId() + ")");
}

TEST_F(Vocabulary, AnOptionalParameterThatRepeatsAFixedNameSendsNothing)
{
    // Which names are fixed depends on the event. A level start has no time or status of its own,
    // so those two are tried only against the level finish. The level id "L1" is passed so that
    // level_id is taken as well.
    for (const char* name : {"level_number", "session_id", "level_id", "time", "status"}) {
        SCOPED_TRACE(name);
        if (std::string(name) != "time" && std::string(name) != "status") {
            EXPECT_THROW(CommonEvents::SendLevelStart(1, "L1", EventParameters{{name, "x"}}), Engine::ArgumentException);
        }
        EXPECT_THROW(CommonEvents::SendLevelFinish(1, 2, Result::Complete, "L1", EventParameters{{name, "x"}}),
                     Engine::ArgumentException);
    }
    // The exception comes before anything is sent: no event with part of its parameters may reach
    // the journal.
    EXPECT_TRUE(journal.Lines().empty());
}

TEST(CommonEventsForms, SessionIdsHaveFifteenSignificantDigitsAndSeventeenDecimals)
{
    // The milliseconds are first rounded to 15 significant digits, then padded with zeros to 17
    // decimals. A date in 2024 has 14 digits before the point, which leaves one decimal: 123.4999
    // ms becomes 123.5. The largest date has 15 digits before the point, so its fraction rounds up
    // into the whole number.
    const struct {
        int64_t ticks;
        const char* id;
    } cases[] = {
        {NewYear2024, "63839664000000.00000000000000000"},
        {NewYear2024 + 1234000, "63839664000123.40000000000000000"},
        {NewYear2024 + 1234999, "63839664000123.50000000000000000"}, // 123.4999 ms rounds at the tenth
        {NewYear2024 + 9999999, "63839664001000.00000000000000000"}, // 999.9999 ms carries
        {10'000'000, "1000.00000000000000000"},                       // one second after 0001-01-01
        {1, "0.00010000000000000"},
        {Engine::DateTime::MaxTicks, "315537897600000.00000000000000000"}, // 9999-12-31 23:59:59.9999999
    };
    for (const auto& c : cases) EXPECT_EQ(CommonEvents::FormatSessionId(c.ticks), c.id) << c.ticks;
}

TEST(CommonEventsForms, RevenuesHaveSevenSignificantDigitsAndSeventeenDecimals)
{
    // A float is rounded to seven significant digits before the zeros are added: 1234.5678 becomes
    // 1234.568. Leading zeros do not count as digits, so 0.000123456789 keeps 1234568 after its
    // three zeros.
    const struct {
        float revenue;
        const char* text;
    } cases[] = {
        {0.1f, "0.10000000000000000"},
        {0.5f, "0.50000000000000000"},
        {1234.5678f, "1234.56800000000000000"},
        {-0.25f, "-0.25000000000000000"},
        {0.0f, "0.00000000000000000"},
        {0.000123456789f, "0.00012345680000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommonEvents::FormatRevenue(c.revenue), c.text) << c.revenue;
}
