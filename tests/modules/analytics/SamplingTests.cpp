// Event sampling: one draw per back-end and installation, kept in the data state, the
// one-time migration, and what the dispatcher's gate makes of it.
#include "tests/modules/analytics/AnalyticsFixture.h"

#include "framework/storage/CustomPlayerPrefs.h"
#include "framework/storage/DataState.h"
#include "modules/analytics/SamplingService.h"
#include "tests/support/AbTestServiceStub.h"

#include <gtest/gtest.h>

#include <deque>

using namespace AnalyticsTest;
using Modules::Analytics::SamplingService;
using Modules::General::InitializationStatus;
using Modules::General::ModulesSamplingAbTestData;
using Modules::General::SamplingAbTestData;

namespace SamplingTest {

// Runs the sampling service against a scripted A/B-test record and a scripted random source, and
// reads the outcome from the service, the event journal and the stored text. Hold replaces the
// record and Start builds a new service on it, so Hold has to come first wherever a module is
// expected. What one Start stores stays in the data state for the next, which makes a second Start
// in the same test stand for the next launch of the same installation. Start also clears the
// journal, so its lines belong to the latest start alone.
struct AbTests : Engine::Object, BrimTest::AbTestServiceStub {
    bool ready = true;
    TestDataCollection held;
    std::shared_ptr<Modules::General::IAbTestData> GetTestData(Engine::TypeId type) override { return FindTestData(ready, held, type); }
};

} // namespace SamplingTest

BRIM_TYPE(SamplingTest::AbTests, "SamplingTest", .Implements<Modules::General::IAbTestService>())

namespace {

class Sampling : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Draws are remembered between starts, so a value left by an earlier test would suppress
        // the draw that this one expects. Both stores are therefore emptied before anything is
        // registered.
        Corvel::CustomPlayerPrefs::DeleteAll();
        Corvel::DataStateService::ResetForTests();
        RegisterFacade();
        RegisterDispatcher();
        abTests = std::make_shared<SamplingTest::AbTests>();
        // The registered object is the one kept in abTests, so a test can still change its record
        // or its readiness after registration.
        Modules::General::Services::CreateServiceSingleton<Modules::General::IAbTestService, SamplingTest::AbTests>(abTests);
    }
    void TearDown() override
    {
        Corvel::DataStateService::ResetForTests();
        Fixture::TearDown();
    }

    // The sampling record the A/B service holds: modules in the given order.
    std::shared_ptr<ModulesSamplingAbTestData> Hold(std::vector<std::pair<std::string, int>> modules, bool migration = false)
    {
        auto data = std::make_shared<ModulesSamplingAbTestData>();
        ModulesSamplingAbTestData::PerModule perModule;
        // Every module gets the same two event names, which lets the tests compare the list
        // without passing it in. A name given twice keeps the later percent.
        for (const auto& [name, percent] : modules) perModule.InsertOrAssign(name, SamplingAbTestData(percent, {"level_start", "x"}));
        data->SetSamplingTestDataPerModule(std::move(perModule));
        data->SetIsSamplingMigrationAllowed(migration);
        // The assignment replaces the whole collection, so a second Hold in one test leaves
        // nothing of the first record.
        abTests->held = {{Engine::TypeOf<ModulesSamplingAbTestData>(), data}};
        return data;
    }

    struct Started {
        std::shared_ptr<SamplingService> service;
        // Empty until one of the two callbacks runs. A service that reports nothing therefore
        // fails a comparison with any status instead of passing by a default value.
        std::optional<InitializationStatus> status;
        int draws = 0;
    };
    // One start with the queued random numbers.
    Started Start(std::deque<int> numbers = {})
    {
        Started started;
        started.service = std::make_shared<SamplingService>();
        // The queue is shared through a pointer because the lambda is not mutable and could not
        // pop from a captured copy. Copies of the callback also go on consuming the same numbers.
        auto queued = std::make_shared<std::deque<int>>(std::move(numbers));
        int* draws = &started.draws;
        started.service->SetRandom([queued, draws](int min, int max) {
            EXPECT_EQ(min, 0);
            EXPECT_EQ(max, 100);
            ++*draws;
            // An exhausted queue yields 0, the lowest number, which blocks under every percent
            // above 0. A draw that a test did not plan for shows in the counter too.
            if (queued->empty()) return 0;
            const int next = queued->front();
            queued->pop_front();
            return next;
        });
        journal.Clear();
        // The result is returned straight after this call, so the tests rely on the service
        // drawing and reporting its status before InitializeService returns.
        started.service->InitializeService(
            nullptr, [&started] { started.status = InitializationStatus::Success; },
            [&started](Modules::General::IInitializableService*, InitializationStatus status) { started.status = status; });
        return started;
    }
    static std::string StoredText()
    {
        return Corvel::DataStateService::Instance()->Get<std::string>(SamplingService::StorageKey, std::string());
    }

    std::shared_ptr<SamplingTest::AbTests> abTests;
};

} // namespace

TEST_F(Sampling, EachModuleIsDrawnOnceAndOnlyTheUnblockedJoin)
{
    struct Case {
        const char* name;
        int percent;
        std::deque<int> numbers;
        bool blocked;
        int draws;
    };
    // The percent is the share that is dropped, and a draw below it blocks the module: 94 < 95
    // blocks, while 95 is not below 95 and joins. With 0 no number could block, so none is drawn.
    // With 100 even 99 blocks.
    const Case cases[] = {
        {"drop 0: no draw, joins", 0, {}, false, 0},
        {"drop 95, draw 94: blocked", 95, {94}, true, 1},
        {"drop 95, draw 95: joins", 95, {95}, false, 1},
        {"drop 100, draw 99: blocked", 100, {99}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to look like a new installation, otherwise the draw stored by the case
        // before it would be kept and the count would be 0.
        Corvel::DataStateService::Instance()->Remove(SamplingService::StorageKey);
        Corvel::CustomPlayerPrefs::DeleteAll();
        Hold({{"M.One", c.percent}});
        const auto first = Start(c.numbers);
        EXPECT_EQ(first.status, InitializationStatus::Success);
        EXPECT_EQ(first.draws, c.draws);
        EXPECT_EQ(first.service->IsBlockingEventsEnabledForModule("M.One"), c.blocked);
        EXPECT_EQ(journal.Lines(), c.blocked ? std::vector<std::string>{}
                                             : std::vector<std::string>{"all: analytics_join(module_name=M.One)"});
        // The event list is available whether or not the module is blocked, so having a list does
        // not mean that its events are filtered. A module that is not in the record gets an empty
        // list and counts as unblocked.
        EXPECT_EQ(first.service->FindBlockedEventsListForModule("M.One"), (std::vector<std::string>{"level_start", "x"}));
        EXPECT_TRUE(first.service->FindBlockedEventsListForModule("M.Other").empty());
        EXPECT_FALSE(first.service->IsBlockingEventsEnabledForModule("M.Other"));

        // The next start keeps the draw: no number, no event, nothing stored anew.
        const std::string stored = StoredText();
        Corvel::DataStateService::Instance()->Set<std::string>(SamplingService::StorageKey, stored, false);
        // The queued 0 would block the 95 percent module that joined with its 95, so an unchanged
        // answer shows that the first draw was reused.
        const auto second = Start({0});
        EXPECT_EQ(second.draws, 0);
        EXPECT_TRUE(journal.Lines().empty());
        EXPECT_EQ(second.service->IsBlockingEventsEnabledForModule("M.One"), c.blocked);
        EXPECT_EQ(StoredText(), stored);
    }
}

TEST_F(Sampling, AStoredBlockIsNeverRedrawnAndMigrationRedrawsOnlyTheFirstUnblockedModule)
{
    Hold({{"M.Blocked", 95}, {"M.First", 95}, {"M.Second", 95}});
    // The numbers go to the modules in the order of the record: 0 < 95 blocks M.Blocked, and 99
    // leaves M.First and M.Second unblocked.
    Start({0, 99, 99});
    // The draws are read back from the stored text, not from the service, because the next start
    // sees nothing else. True means blocked and false means drawn and let through.
    auto storage = Modules::Analytics::SamplingServiceStorage::FromJson([] {
        Engine::Json::Value v;
        std::string e;
        Engine::Json::Parse(StoredText(), v, e);
        return v;
    }());
    ASSERT_EQ(storage.DataPerModule.Find("M.Blocked")->IsEventSamplingEnabled, std::optional<bool>(true));
    ASSERT_EQ(storage.DataPerModule.Find("M.First")->IsEventSamplingEnabled, std::optional<bool>(false));

    // The configuration now lists M.Second before M.First and allows the migration; a
    // percent of 0 for the blocked module changes nothing for it.
    Hold({{"M.Blocked", 0}, {"M.Second", 95}, {"M.First", 95}}, true);
    // M.Blocked is skipped because its block is final. The single number goes to M.Second, the
    // first unblocked module in the new record's order, and 10 < 95 blocks it. M.First keeps its
    // earlier result.
    const auto migrated = Start({10});
    EXPECT_EQ(migrated.draws, 1);
    EXPECT_TRUE(migrated.service->IsBlockingEventsEnabledForModule("M.Blocked"));
    EXPECT_TRUE(migrated.service->IsBlockingEventsEnabledForModule("M.Second")) << "the first qualifying module in map order";
    EXPECT_FALSE(migrated.service->IsBlockingEventsEnabledForModule("M.First"));
    // M.First is still unblocked but sends no second join event, since its result was already
    // stored by the earlier start.
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_TRUE(migrated.service->Storage().IsEventSamplingMigrated);

    // A repeated migration would take the queued 0 and block M.First. The migrated flag in the
    // stored record prevents that, although the configuration still allows migration.
    const auto later = Start({0});
    EXPECT_EQ(later.draws, 0) << "the migration happens once per installation";
    EXPECT_FALSE(later.service->IsBlockingEventsEnabledForModule("M.First"));
}

TEST_F(Sampling, WithoutItsDataTheStartWarnsAndWithoutItsServicesItFails)
{
    Engine::LogCapture capture;
    abTests->held.clear();
    EXPECT_EQ(Start().status, InitializationStatus::Warning) << "no sampling record registered";
    EXPECT_TRUE(capture.ContainsAny("Test data of type 'ModulesSamplingAbTestData' does not exist in the collection."));
    Hold({{"M.One", 0}});
    abTests->ready = false;
    const auto notReady = Start();
    EXPECT_EQ(notReady.status, InitializationStatus::Warning);
    EXPECT_TRUE(capture.ContainsAny("The service is not ready."));
    EXPECT_FALSE(notReady.service->IsBlockingEventsEnabledForModule("M.One")) << "nothing is filtered";

    // Only the facade is registered again, so the A/B-test service is absent altogether. That is a
    // failed start, whereas a service that is present without data or not ready gives only a
    // warning.
    Modules::General::Services::ResetForTests();
    RegisterFacade();
    EXPECT_EQ(Start().status, InitializationStatus::Failed) << "no A/B-test service";
}

TEST_F(Sampling, TheStoredFormRoundTripsAndABrokenOneStartsAfresh)
{
    // The sample holds the cases that a round trip could lose: Z written before A, an empty event
    // list, and null next to false. Null means that no result is stored, which differs from a
    // module that was drawn and let through.
    const char* text = R"({"IsEventSamplingMigrated":true,"DataPerModule":{"Z":{"EventSamplingData":["a","b"],"IsEventSamplingEnabled":null},"A":{"EventSamplingData":[],"IsEventSamplingEnabled":false}}})";
    Engine::Json::Value json;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(text, json, error));
    EXPECT_EQ(Engine::Json::Dump(Modules::Analytics::SamplingServiceStorage::FromJson(json).ToJson()), text);

    Engine::LogCapture capture;
    // An array where an object is expected is logged and treated as if nothing had been stored, so
    // M.One with its 0 percent joins again and the start still succeeds.
    Corvel::DataStateService::Instance()->Set<std::string>(SamplingService::StorageKey, R"({"DataPerModule": [1]})", true);
    Hold({{"M.One", 0}});
    const auto started = Start();
    EXPECT_EQ(started.status, InitializationStatus::Success);
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: analytics_join(module_name=M.One)"});
    EXPECT_TRUE(capture.ContainsAny("DataPerModule is not an object"));
}
