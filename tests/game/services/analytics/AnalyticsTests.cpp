// Game analytics: the shared level vocabulary, the game's analytics service between the
// event bus and the analytics facade, the chest reward record and the tutorial steps.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/startup/Services.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/analytics/BrimrockAnalyticsService.h"
#include "game/services/analytics/RewardChestDto.h"
#include "game/services/analytics/TutorialStepNumberMapper.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/analytics/AnalyticsServiceTypes.h"
#include "modules/analytics/CommonEvents.h"
#include "tests/game/services/analytics/RecordingAnalyticsManager.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using BrimTest::RecordingAnalyticsManager;
BRIM_TYPE(RecordingAnalyticsManager, "BrimTest")

namespace {

using Brimrock::Services::ServicesHub;
using Brimrock::Services::Analytics::BrimrockAnalyticsService;
using Brimrock::Services::Analytics::CommonEventData;
using Brimrock::Services::Analytics::CommonEventType;
using Brimrock::Services::Analytics::CustomEventData;
using Brimrock::Services::Analytics::RewardChestDto;
using Brimrock::Services::Analytics::TutorialStepNumberMapper;
using Modules::Analytics::AnalyticsServiceTypes;
using Modules::Analytics::CommonEvents;
using Modules::General::EventParameters;
using LevelResult = CommonEvents::LevelResult;

// Base fixture for the tests that go through the hub and the service registry. It clears both
// before and after a test, so a facade or a bus subscription left by one test cannot take part in
// the next. A derived fixture or a test then installs its own recorder, moves the clock and sends.
class AnalyticsTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The engine comes up before the resets here and goes down after them in TearDown, so the
        // singletons are dropped while the engine fixture is still in place.
        EngineTest::SetUp();
        ResetSingletons();
        // Long frames count whole: the tests jump the game time in one step.
        Engine::Time::SetMaximumDeltaTime(1000.0f);
    }
    void TearDown() override
    {
        ResetSingletons();
        EngineTest::TearDown();
    }
    // Shared by SetUp and TearDown. A new singleton that these tests touch has to be added here,
    // or its state leaks from test to test.
    static void ResetSingletons()
    {
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        Modules::General::Services::ResetForTests();
    }

    // Moves the game time (scaled seconds since start) to `seconds`.
    static void RunUntilGameTime(double seconds) { Engine::Runtime::Step(seconds - Engine::Time::ScaledTimeAsDouble()); }

    // Asks the hub again at each call instead of keeping the reference, because a reset replaces
    // the hub and a stored reference would belong to the old one.
    static Brimrock::Services::Events::AnalyticsEvent& Bus()
    {
        return ServicesHub::Instance().EventsService()->AnalyticsEvent();
    }
};

// ---------------------------------------------------------------- shared level vocabulary

TEST_F(AnalyticsTest, LevelVocabularyNamesAndOrdersItsParameters)
{
    // The send is a closure because it must run after the recorder for its case is installed, not
    // while the table is built.
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* eventName;
        EventParameters parameters;
    };
    // The rows fix these rules: session_id is sent even when empty, level_id is left out when the
    // id is empty, and extra parameters come after the fixed ones. So level 0 with id "forest" and
    // mode "hard" gives level_number, session_id, level_id, mode. Level numbers are written as
    // given, including 0 and -2, and a result without a name becomes its number, as 9 does.
    const std::vector<Case> cases = {
        {"level start without id", [] { CommonEvents::SendLevelStart(3, "", std::nullopt); }, "level_start",
         {{"level_number", "3"}, {"session_id", ""}}},
        {"level start with id and extras",
         [] { CommonEvents::SendLevelStart(0, "forest", EventParameters{{"mode", "hard"}}); }, "level_start",
         {{"level_number", "0"}, {"session_id", ""}, {"level_id", "forest"}, {"mode", "hard"}}},
        {"level finish with id", [] { CommonEvents::SendLevelFinish(3, 42, LevelResult::Fail, "id"); }, "level_finish",
         {{"level_number", "3"}, {"time", "42"}, {"status", "Fail"}, {"session_id", ""}, {"level_id", "id"}}},
        {"sub-level start", [] { CommonEvents::SendSubLevelStart(-2, 1); }, "sublevel_start",
         {{"sublevel_number", "1"}, {"level_number", "-2"}, {"session_id", ""}}},
        {"sub-level finish puts the level after the status",
         [] { CommonEvents::SendSubLevelFinish(4, 2, 17, LevelResult::Exit); }, "sublevel_finish",
         {{"sublevel_number", "2"}, {"time", "17"}, {"status", "Exit"}, {"level_number", "4"}, {"session_id", ""}}},
        {"a result outside the list as its number",
         [] { CommonEvents::SendLevelFinish(1, 0, static_cast<LevelResult>(9)); }, "level_finish",
         {{"level_number", "1"}, {"time", "0"}, {"status", "9"}, {"session_id", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the registry gives each case a recorder of its own, so the count of one below
        // covers this case's send and nothing earlier.
        Modules::General::Services::ResetForTests();
        auto analytics = RecordingAnalyticsManager::Install();
        c.send();
        // An assertion that stops the test, because the next lines index the first entry and would
        // read past an empty list.
        ASSERT_EQ(analytics->sent.size(), 1u);
        EXPECT_EQ(analytics->sent[0].type, "") << "sent to every back-end";
        EXPECT_EQ(analytics->sent[0].eventName, c.eventName);
        // The recorder keeps the parameters as an optional, so a send without a parameter set
        // would differ here from one with an empty set.
        EXPECT_EQ(analytics->sent[0].parameters, std::optional<EventParameters>(c.parameters));
    }
}

// Names must be unique across the fixed and the extra parameters. session_id clashes in any level
// start, while level_id clashes in the second call because a non-empty id was passed and so took
// that name.
TEST_F(AnalyticsTest, AnExtraParameterThatRepeatsAFixedNameSendsNothing)
{
    auto analytics = RecordingAnalyticsManager::Install();
    EXPECT_THROW(CommonEvents::SendLevelStart(1, "", EventParameters{{"session_id", "x"}}), Engine::ArgumentException);
    EXPECT_THROW(CommonEvents::SendLevelFinish(1, 5, LevelResult::Complete, "id", EventParameters{{"level_id", "y"}}),
                 Engine::ArgumentException);
    // The clash has to be found before the facade is called: the exception alone would not show
    // that no partial event went out.
    EXPECT_TRUE(analytics->sent.empty());
}

// SetUp left the registry empty, so the first two sends find no facade. They must return quietly,
// and they must not remember that the facade was absent.
TEST_F(AnalyticsTest, WithoutAFacadeTheVocabularySendsNothingAndDoesNotFail)
{
    EXPECT_NO_THROW(CommonEvents::SendLevelStart(1));
    EXPECT_NO_THROW(CommonEvents::SendSubLevelFinish(1, 1, 1, LevelResult::Complete));
    // A facade registered later is found by the next send.
    auto analytics = RecordingAnalyticsManager::Install();
    // One name in the list, not three: the two earlier sends were dropped and not queued for the
    // facade that came later.
    CommonEvents::SendLevelStart(2);
    EXPECT_EQ(analytics->EventNames(), std::vector<std::string>{"level_start"});
}

// ---------------------------------------------------------------- the game's analytics service

class AnalyticsServiceTest : public AnalyticsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first. It clears the hub and the registry, so a recorder or a
        // subscription made before it would be lost.
        AnalyticsTest::SetUp();
        analytics = RecordingAnalyticsManager::Install();
        service = std::make_shared<BrimrockAnalyticsService>();
        service->Initialize();
    }
    void TearDown() override
    {
        // The service leaves the bus before the base class resets the hub that owns the bus. One
        // test has already disposed the service by now, so Dispose must accept a second call.
        service->Dispose();
        service.reset();
        AnalyticsTest::TearDown();
    }

    // Takes the room before the result so that tests can leave the result out, while the factory
    // wants the result before the room. The room is an index counted from zero.
    static void Raise(CommonEventType type, int level, int room, LevelResult result = LevelResult::Complete)
    {
        Bus().SendCommonEvent(CommonEventData::Create(type, level, result, room));
    }
    const EventParameters& Last() const { return *analytics->sent.back().parameters; }

    // The fixture holds the recorder as well as the registry, so a test can still read what was
    // recorded after it has emptied the registry.
    std::shared_ptr<RecordingAnalyticsManager> analytics;
    std::shared_ptr<BrimrockAnalyticsService> service;
};

// The level and its rooms are timed separately. The level runs from 10 to 72.9, which is 62.9 and
// is sent as 62. Room 0 runs from 10 to 30.75, which is 20.75 and is sent as 20. Room 1 runs from
// 30.75 to 72.9, which is 42.15 and is sent as 42. Rounding would give 63 and 21, and a start time
// shared with the rooms would give the level 42.
TEST_F(AnalyticsServiceTest, ALevelAndItsRoomsReportWholeSecondsOfGameTime)
{
    RunUntilGameTime(10.0);
    Raise(CommonEventType::LevelStart, 7, 0);
    Raise(CommonEventType::SubLevelStart, 7, 0);
    RunUntilGameTime(30.75);
    Raise(CommonEventType::SubLevelFinish, 7, 0);
    Raise(CommonEventType::SubLevelStart, 7, 1);
    RunUntilGameTime(72.9);
    Raise(CommonEventType::SubLevelFinish, 7, 1, LevelResult::Exit);
    Raise(CommonEventType::LevelFinish, 7, 1, LevelResult::Exit);

    // Stops the test on a wrong count or order, since the checks below address the events by
    // position.
    ASSERT_EQ(analytics->EventNames(), (std::vector<std::string>{"level_start", "sublevel_start", "sublevel_finish",
                                                                 "sublevel_start", "sublevel_finish", "level_finish"}));
    const auto& s = analytics->sent;
    EXPECT_EQ(*s[0].parameters, (EventParameters{{"level_number", "7"}, {"session_id", ""}}));
    EXPECT_EQ(*s[1].parameters, (EventParameters{{"sublevel_number", "1"}, {"level_number", "7"}, {"session_id", ""}}));
    EXPECT_EQ(*s[2].parameters, (EventParameters{{"sublevel_number", "1"},
                                                 {"time", "20"},
                                                 {"status", "Complete"},
                                                 {"level_number", "7"},
                                                 {"session_id", ""}}));
    // Rooms are counted from zero on the bus and from one in the report, so index 1 is sent as 2.
    EXPECT_EQ(*s[3].parameters->Find("sublevel_number"), "2");
    EXPECT_EQ(*s[4].parameters->Find("time"), "42") << "72.9 - 30.75 cut towards zero";
    EXPECT_EQ(*s[4].parameters->Find("status"), "Exit");
    EXPECT_EQ(*s[5].parameters, (EventParameters{{"level_number", "7"},
                                                 {"time", "62"},
                                                 {"status", "Exit"},
                                                 {"session_id", ""}}));
    for (const auto& sent : s) EXPECT_EQ(sent.type, "") << sent.eventName << " goes to every back-end";
}

// Both start times begin at zero, so at 5.5 seconds a finish with no start before it gives 5.5 -
// 0, cut to 5, for the level and for the room. The room index 3 is reported as 4.
TEST_F(AnalyticsServiceTest, AFinishWithoutAStartMeasuresFromTheStartOfTheGame)
{
    RunUntilGameTime(5.5);
    Raise(CommonEventType::LevelFinish, 2, 0, LevelResult::Fail);
    Raise(CommonEventType::SubLevelFinish, 2, 3);
    EXPECT_EQ(*analytics->sent[0].parameters->Find("time"), "5");
    EXPECT_EQ(*analytics->sent[0].parameters->Find("status"), "Fail");
    EXPECT_EQ(*analytics->sent[1].parameters->Find("time"), "5");
    EXPECT_EQ(*analytics->sent[1].parameters->Find("sublevel_number"), "4");
}

// Logging comes apart from sending: an event of type None and one with the unlisted value 12 both
// leave a log line, yet neither reaches the facade.
TEST_F(AnalyticsServiceTest, EveryCommonEventIsLoggedAndANoneEventSendsNothing)
{
    Engine::LogCapture capture;
    Raise(CommonEventType::None, 3, 0);
    Raise(static_cast<CommonEventType>(12), 3, 0);
    EXPECT_TRUE(analytics->sent.empty());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log,
                                 "CommonEventType = None CurrentLevel = 3 SubLevelIndex = 0 LevelResult = Complete"));
    // A type without a name is written as its number. The expected text stops after the level
    // because the remaining fields are covered by the check above.
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "CommonEventType = 12 CurrentLevel = 3"));

    // The log shows the room index as it came from the bus, here 1, while the reported
    // sublevel_number for the same event would be 2. Keep this in mind when comparing a log with
    // the reports.
    Raise(CommonEventType::SubLevelFinish, 4, 1, LevelResult::Reload);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log,
                                 "CommonEventType = SubLevelFinish CurrentLevel = 4 SubLevelIndex = 1 LevelResult = Reload"));
}

// Unlike the common events, which make one send to every back-end, a custom event is addressed to
// two named ones. The recorder splits a send to a list of types into one entry per type, so this
// test accepts either one call with a list or two separate calls.
TEST_F(AnalyticsServiceTest, CustomEventsGoToFirebaseThenAmplitudeOnly)
{
    const EventParameters parameters{{"chest_type", "wooden"}, {"duration", "3600"}};
    Bus().SendCustomAnalyticsEvent(std::make_shared<CustomEventData>("chest_open_timer_start", parameters));

    ASSERT_EQ(analytics->sent.size(), 2u);
    EXPECT_EQ(analytics->sent[0].type, AnalyticsServiceTypes::FirebaseFullName);
    EXPECT_EQ(analytics->sent[1].type, AnalyticsServiceTypes::AmplitudeFullName);
    for (const auto& sent : analytics->sent) {
        EXPECT_EQ(sent.eventName, "chest_open_timer_start");
        EXPECT_EQ(sent.parameters, std::optional<EventParameters>(parameters));
    }
}

TEST_F(AnalyticsServiceTest, EventsOutsideTheSubscribedTimeAreNotForwarded)
{
    // Ends the subscription early. TearDown will dispose the same service again.
    service->Dispose();
    Bus().SendCustomAnalyticsEvent(std::make_shared<CustomEventData>("hero_upgrade", EventParameters{}));
    Raise(CommonEventType::LevelStart, 1, 0);
    EXPECT_TRUE(analytics->sent.empty());

    // A service that was never initialised hears nothing either.
    BrimrockAnalyticsService idle;
    // The idle service is still alive at this point, so the empty record shows that subscribing
    // happens in Initialize and not in the constructor.
    Raise(CommonEventType::LevelStart, 1, 0);
    EXPECT_TRUE(analytics->sent.empty());
}

TEST_F(AnalyticsServiceTest, WithoutAFacadeEventsAreDropped)
{
    // Only the registry is emptied. The hub and its bus stay, so the service still receives both
    // events and has to find out at send time that there is no facade. If it had kept the facade
    // from Initialize, the recorder would get them.
    Modules::General::Services::ResetForTests();
    EXPECT_NO_THROW(Bus().SendCustomAnalyticsEvent(std::make_shared<CustomEventData>("chest_take", EventParameters{})));
    EXPECT_NO_THROW(Raise(CommonEventType::LevelStart, 1, 0));
    EXPECT_TRUE(analytics->sent.empty());
}

// ---------------------------------------------------------------- records

TEST(AnalyticsRecords, CustomEventTextListsItsParametersInOrder)
{
    // The heading ends with a line break and the parameters are separated by line breaks, with
    // none after the last. That is why the text without parameters stops right after the heading.
    const CustomEventData data("fps_in_location", EventParameters{{"max_fps", "60"}, {"min_fps", "-1"}});
    EXPECT_EQ(data.ToString(), "Event name fps_in_location   params = \n[max_fps, 60]\n[min_fps, -1]");
    EXPECT_EQ(CustomEventData("x", EventParameters{}).ToString(), "Event name x   params = \n");
}

TEST(AnalyticsRecords, TheShortFactoryMakesACompleteResult)
{
    // In the form with three arguments the last number is the room index, not the result. It is
    // stored as given, 2 here, because the shift to counting from one belongs to the report.
    auto data = CommonEventData::Create(CommonEventType::SubLevelStart, 5, 2);
    EXPECT_EQ(data->CommonEventType(), CommonEventType::SubLevelStart);
    EXPECT_EQ(data->CurrentAbsoluteLevel(), 5);
    EXPECT_EQ(data->SubLevelIndex(), 2);
    EXPECT_EQ(data->LevelResult(), LevelResult::Complete);
}

// Card b comes twice, with 2 and 3, and ends as one entry of 5. It keeps the place of its first
// appearance, before a.
TEST(AnalyticsRecords, ChestRewardsAddUpCardsAndWriteCardsFirst)
{
    const std::vector<Brimrock::Data::CurrencyVo> currencies = {{Brimrock::Data::ECurrencyType::Soft, 50},
                                                                {Brimrock::Data::ECurrencyType::Hard, 3}};
    const RewardChestDto dto = RewardChestDto::CreateChestDto(currencies, {{"b", 2}, {"a", 1}, {"b", 3}});

    EXPECT_EQ(dto.Cards(), (RewardChestDto::CardCounts{{"b", 5}, {"a", 1}})) << "first-seen order, counts summed";
    EXPECT_EQ(dto.CardCount("b"), 5);
    // A card that is not in the chest counts as 0 and is not an error.
    EXPECT_EQ(dto.CardCount("c"), 0);
    EXPECT_EQ(dto.CurrencyRewards().size(), 2u);
    // Cards are written as one object keyed by card id, currencies as an array that keeps the
    // input order, with the currency type as its name and the amount as a number. The comparison
    // is on exact text, so member order, letter case and the absence of spaces all matter.
    EXPECT_EQ(dto.ToJson(),
              R"({"Cards":{"b":5,"a":1},"CurrencyRewards":[{"currency_type":"Soft","Amount":50},{"currency_type":"Hard","Amount":3}]})");

    // With no input both members are still written, as an empty object and an empty array, so a
    // reader finds the same shape.
    const RewardChestDto empty = RewardChestDto::CreateChestDto({}, {});
    EXPECT_EQ(empty.ToJson(), R"({"Cards":{},"CurrencyRewards":[]})");
}

// Several ids here begin with another id of the table: tutorial_ingame_drummer is 24, but its
// longer forms ending in second_text and second_wave are 23 and 25. A lookup by prefix would mix
// them up.
TEST(AnalyticsRecords, TutorialStepsHaveTheirFixedNumbers)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"download_complete", 1},
        {"tutorial_level_1_portal_text", 6},
        {"tutorial_portal", 7},
        {"tutorial_level_3_portal", 20},
        {"tutorial_ingame_drummer_second_text", 23},
        {"tutorial_ingame_drummer", 24},
        {"tutorial_ingame_drummer_second_wave", 25},
        {"tutorial_meta_new_card", 36},
    };
    Engine::LogCapture capture;
    for (const auto& [id, number] : cases) EXPECT_EQ(TutorialStepNumberMapper::GetStepNumber(id), number) << id;
    // A known step must not leave an error line, so the count covers all the lookups above.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}

// tutorial_level_1_portal is the beginning of a known id that has number 6, yet it is unknown
// itself, so ids must match whole. The empty id is treated the same way.
TEST(AnalyticsRecords, AnUnknownTutorialStepIsMinusOneWithAnErrorLine)
{
    Engine::LogCapture capture;
    EXPECT_EQ(TutorialStepNumberMapper::GetStepNumber(""), -1);
    EXPECT_EQ(TutorialStepNumberMapper::GetStepNumber("tutorial_level_1_portal"), -1);
    // One error line per failed lookup, including the one for the empty id.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 2u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "There is no step with stepId tutorial_level_1_portal"));
}

} // namespace
