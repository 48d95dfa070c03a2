// The geo lookup against a local peer: what it sends, what it stores and what it reports
// to the initialization queue, for every shape of answer, and the cases that send nothing.
#include "devtools/peers/LocalPeers.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/sdk/NativeSimulator.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "platform/http/GeoService.h"
#include "platform/native/ThreadDispatcher.h"
#include "tests/platform/http/HttpFixture.h"

#include <optional>

using namespace Http;
using Engine::LogCapture;
using Engine::LogType;
using Modules::General::InitializationStatus;
using Modules::General::IStatisticsManager;
using Modules::General::Services;
using Peers::Reply;

namespace {

// The tests expect this text unchanged after "Basic " in the Authorization header, and search the
// captured log for the same text, so one constant serves both checks.
constexpr const char* AuthKey = "Z2JtwOIqtsddAC5klOYap8argdLoBGGjFVW0Nmh5";

// Gives each test its own simulator, service container, statistics manager and service, the last
// one pointed at the scripted peer. Tests script the peer, call Start and then compare the report
// with what the peer saw and what was stored.
class Geo : public HttpTest::HttpFixture {
protected:
    void SetUp() override
    {
        HttpFixture::SetUp();
        ZunKit::ThreadDispatcher::Initialize();
        Corvel::Scheduling::Scheduler::Instance();
        sim = std::make_shared<Engine::Sdk::NativeSimulator>();
        Engine::Sdk::JavaBridge::Install(sim);
        Services::ResetForTests();
        statistics = std::make_shared<Corvel::StatisticsManager>();
        // The test keeps a pointer to the very instance it registers, so it can read through it
        // what the service stored by way of the container.
        Services::CreateServiceSingleton<IStatisticsManager, Corvel::StatisticsManager>(statistics);
        service = MakeService(peer_->Url("/api"), AuthKey);
    }
    void TearDown() override
    {
        // Tear-down runs in the reverse order of SetUp: the service goes before the container it
        // was started with, and the base fixture goes last.
        service.reset();
        Services::ResetForTests();
        HttpFixture::TearDown();
    }
    // Takes the endpoint and key as arguments so that a test can build a service with either one
    // empty or wrong. The peer in the hang case never answers, so the small timeout is what keeps
    // that case short.
    static std::shared_ptr<GeoService> MakeService(std::string endpoint, std::string key)
    {
        auto made = std::make_shared<GeoService>(std::move(endpoint), std::move(key));
        made->SetRequestTimeout(1.0);
        return made;
    }

    // Counts reports as well as keeping the last status, because a service that reported twice
    // would otherwise look the same as one that reported once. The status stays empty when no
    // report came.
    struct Report {
        int reports = 0;
        std::optional<InitializationStatus> status; // Success for the completion callback
    };
    // Starts the service as the queue does and waits for its report.
    Report Start(const std::shared_ptr<GeoService>& geo, std::shared_ptr<Corvel::Ioc::IServiceContainer> container)
    {
        Report report;
        geo->InitializeService(
            std::move(container),
            [&] {
                ++report.reports;
                report.status = InitializationStatus::Success;
            },
            [&](Modules::General::IInitializableService* who, InitializationStatus status) {
                // The error callback is handed the service that reports, and it has to be the one
                // that was started.
                EXPECT_EQ(who, geo.get());
                ++report.reports;
                report.status = status;
            });
        // The result of the wait is not checked here: if no report comes, the status stays empty
        // and the count 0, so the caller's comparisons fail.
        StepUntil([&] { return report.reports > 0; });
        // Runs on after the first report so that a second, late one would still be counted.
        Engine::Runtime::Run(5);
        return report;
    }
    Report Start() { return Start(service, Services::Container()); }
    // Asks the preferences for the key instead of comparing the code, since an empty code that was
    // stored has to be told from no code at all.
    bool Stored() const { return Engine::PlayerPrefs::HasKey(Corvel::StatisticsManager::CountryCodeKey); }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;
    std::shared_ptr<Corvel::StatisticsManager> statistics;
    std::shared_ptr<GeoService> service;
};

// Pastes both arguments in as raw JSON, so a status given by name needs its own quotes. Body("1",
// "") gives {"status": 1} with no place key, while Body("1", "null") gives a place that is null.
std::string Body(const std::string& status, const std::string& place)
{
    return "{\"status\": " + status + (place.empty() ? std::string() : ", \"place\": " + place) + "}";
}

} // namespace

TEST_F(Geo, OutcomesOfTheAnswers)
{
    // A complete and valid place. It also goes out with NOT_FOUND, FAILED and 401, where a code
    // that got stored by mistake would show.
    const std::string address = R"({"address": {"city": "Berlin", "country": "Germany", "country_code": "DE",
                                    "postcode": "10115", "state": "Berlin"}, "latitude": 52.52, "longitude": 13.40})";
    struct Case {
        const char* what;
        Peers::Answer answer;
        InitializationStatus status;
        // No value means the key must be absent afterwards; an empty text means the key must be
        // there with an empty code.
        std::optional<std::string> stored;
    };
    // An answer that could be read reports Success even when it brings no country, as NOT_FOUND
    // does. An error code, an unreadable body or no answer reports Warning. One field of the wrong
    // type spoils the whole answer: a text as latitude keeps even the valid "DE" beside it from
    // being stored.
    const Case cases[] = {
        {"SUCCESS", Reply(200, Peers::GeoSuccessBody("DE")), InitializationStatus::Success, "DE"},
        {"SUCCESS by name, more keys", Reply(200, R"({"status": "SUCCESS", "extra": [1], "place": {"address": {"country_code": "FR"}}})"),
         InitializationStatus::Success, "FR"},
        {"SUCCESS by name in small letters", Reply(200, Body("\"success\"", address)), InitializationStatus::Success, "DE"},
        {"SUCCESS with an empty code", Reply(200, Body("1", R"({"address": {"country_code": ""}})")), InitializationStatus::Success, ""},
        {"SUCCESS without place", Reply(200, Body("1", "")), InitializationStatus::Success, std::nullopt},
        {"SUCCESS with a null place", Reply(200, Body("1", "null")), InitializationStatus::Success, std::nullopt},
        {"SUCCESS without address", Reply(200, Body("1", R"({"latitude": 1.5})")), InitializationStatus::Success, std::nullopt},
        {"NOT_FOUND", Reply(200, Body("0", address)), InitializationStatus::Success, std::nullopt},
        {"FAILED", Reply(200, Body("\"FAILED\"", address)), InitializationStatus::Success, std::nullopt},
        {"no status", Reply(200, "{}"), InitializationStatus::Success, std::nullopt},
        {"401", Reply(401, Body("1", address)), InitializationStatus::Warning, std::nullopt},
        {"500", Reply(500), InitializationStatus::Warning, std::nullopt},
        {"not JSON", Reply(200, "<html>DE</html>"), InitializationStatus::Warning, std::nullopt},
        {"an empty body", Reply(200, ""), InitializationStatus::Warning, std::nullopt},
        {"a JSON null", Reply(200, "null"), InitializationStatus::Warning, std::nullopt},
        {"a list", Reply(200, "[1]"), InitializationStatus::Warning, std::nullopt},
        {"an unknown status", Reply(200, Body("\"FOUND\"", address)), InitializationStatus::Warning, std::nullopt},
        {"a place that is a number", Reply(200, Body("1", "7")), InitializationStatus::Warning, std::nullopt},
        {"a code that is a number", Reply(200, Body("1", R"({"address": {"country_code": 49}})")), InitializationStatus::Warning,
         std::nullopt},
        {"a latitude that is a text", Reply(200, Body("1", R"({"address": {"country_code": "DE"}, "latitude": "north"})")),
         InitializationStatus::Warning, std::nullopt},
        {"a number past a double", Reply(200, Body("1", R"({"address": {"country_code": "DE"}, "latitude": 1e999})")),
         InitializationStatus::Warning, std::nullopt},
        // Past the client's 16 MiB: the transfer stops, nothing is kept.
        {"an answer past the body limit", Reply(200, Body("1", address) + std::string(17 << 20, ' ')),
         InitializationStatus::Warning, std::nullopt},
        {"a hang", Peers::Hanging(), InitializationStatus::Warning, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A code left by the case before would end this one without a request, as
        // AStoredCodeIsNeverLookedUpAgain shows.
        Engine::PlayerPrefs::DeleteAll();
        peer_->Script("/api/geo", {c.answer});
        // The peer counts on over all cases, so each case measures from where it began.
        const std::size_t before = peer_->Count();
        LogCapture capture;
        const Report report = Start();
        EXPECT_EQ(report.reports, 1) << "exactly one report";
        EXPECT_EQ(report.status, c.status);
        // Stops here if nothing was sent, because Last() would then show a request of an earlier
        // case.
        ASSERT_EQ(peer_->Count(), before + 1);
        const auto seen = peer_->Last();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.target, "/api/geo");
        EXPECT_EQ(seen.Header("Authorization"), std::string("Basic ") + AuthKey);
        EXPECT_EQ(Stored(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(statistics->CountryCode(), *c.stored);
        }
        EXPECT_FALSE(capture.ContainsAny(AuthKey)) << "the credential never reaches the log";
    }
}

TEST_F(Geo, AStoredCodeIsNeverLookedUpAgain)
{
    // The stored code differs from the one the peer would answer, so a lookup would show in the
    // code as well as in the request count.
    statistics->SetCountryCode("PL");
    peer_->Script("/api/geo", {Reply(200, Peers::GeoSuccessBody("DE"))});
    const Report report = Start();
    EXPECT_EQ(report.status, InitializationStatus::Success);
    EXPECT_EQ(peer_->Count(), 0u);
    EXPECT_EQ(statistics->CountryCode(), "PL");
}

// Each case breaks one precondition of the lookup. A missing statistics service is reported as
// Failed, the other cases as Warning.
TEST_F(Geo, CasesThatSendNothing)
{
    struct Case {
        const char* what;
        std::string endpoint;
        std::string key;
        bool unreachable;
        bool withStatistics;
        InitializationStatus status;
        // Null where the case expects no particular log line; the check of the native calls is
        // skipped then too.
        const char* warning;
    };
    const std::string endpoint = peer_->Url("/api");
    const Case cases[] = {
        {"no network", endpoint, AuthKey, true, true, InitializationStatus::Warning, nullptr},
        {"no endpoint", "", AuthKey, false, true, InitializationStatus::Warning, "No geo endpoint or credential is set"},
        {"no credential", endpoint, "", false, true, InitializationStatus::Warning, "No geo endpoint or credential is set"},
        {"plain http elsewhere", "http://geo.example.org/api", AuthKey, false, true, InitializationStatus::Warning,
         "the credential is not sent in the clear"},
        {"no statistics service", endpoint, AuthKey, false, false, InitializationStatus::Failed, nullptr},
    };
    // A good answer stands ready, so a request sent by mistake would be counted and would also
    // store a code.
    peer_->Script("/api/geo", {Reply(200, Peers::GeoSuccessBody("DE"))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bridge: the reachability handler reads the status anew.
        Engine::Runtime::Shutdown();
        Engine::Runtime::Initialize(Engine::Runtime::Config());
        // The restart dropped what SetUp had prepared, so the dispatcher and the scheduler are set
        // up again in the same order.
        ZunKit::ThreadDispatcher::Initialize();
        Corvel::Scheduling::Scheduler::Instance();
        sim = std::make_shared<Engine::Sdk::NativeSimulator>();
        // The answer is set before the simulator is installed, so that the first query already
        // finds it.
        sim->SetAnswer("ZuNetworkReachabilityNetworkStatus", std::int32_t{c.unreachable ? 0 : 2});
        Engine::Sdk::JavaBridge::Install(sim);

        LogCapture capture;
        // The empty container is how the statistics service goes missing; the network and the
        // credential are in order in that case.
        auto container = c.withStatistics ? Services::Container() : std::make_shared<Corvel::Ioc::ServiceContainer>();
        // The service is a temporary that lives until this statement ends, which covers the whole
        // wait inside Start.
        const Report report = Start(MakeService(c.endpoint, c.key), container);
        EXPECT_EQ(report.reports, 1);
        EXPECT_EQ(report.status, c.status);
        if (c.warning) {
            EXPECT_TRUE(capture.Contains(LogType::Warning, c.warning));
            EXPECT_TRUE(sim->Calls().empty()) << "decided before the native library is asked";
        }
        EXPECT_FALSE(capture.ContainsAny(AuthKey));
    }
    // Checked once after the loop, for all cases together.
    EXPECT_EQ(peer_->Count(), 0u);
    EXPECT_FALSE(Stored());
}

// The callback gets true when the peer gave a readable answer, even NOT_FOUND, and false when the
// lookup failed, here with a 503.
TEST_F(Geo, TheCallbackFormSaysWhetherTheLookupIsSettled)
{
    peer_->Script("/api/geo", {Reply(200, Body("0", "")), Reply(503)});
    std::vector<bool> outcomes;
    service->Initialize(statistics, [&](bool settled) { outcomes.push_back(settled); });
    StepUntil([&] { return !outcomes.empty(); });
    // The first lookup stored no code, so the same service asks again and gets the second scripted
    // answer.
    service->Initialize(statistics, [&](bool settled) { outcomes.push_back(settled); });
    StepUntil([&] { return outcomes.size() == 2; });
    // Leaves room for a callback that comes once too often, which would make the list longer than
    // two.
    Engine::Runtime::Run(5);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Stored());
}

TEST(PlaceResponse, ReadsStatusByNumberOrName)
{
    EXPECT_EQ(PlaceResponse::Read(R"({"status": 2})")->status, GeoStatus::FAILED);
    EXPECT_EQ(PlaceResponse::Read(R"({"status": "Not_Found"})")->status, GeoStatus::NOT_FOUND);
    // A number outside the named values is kept as it is, whereas an unknown name makes the read
    // fail, as the "FOUND" case above shows.
    EXPECT_EQ(PlaceResponse::Read(R"({"status": 7})")->status, static_cast<GeoStatus>(7)) << "an unknown number is no SUCCESS";
    // A status has to be a whole number or a name; a fraction or a boolean gives no response at
    // all.
    EXPECT_FALSE(PlaceResponse::Read(R"({"status": 1.5})"));
    EXPECT_FALSE(PlaceResponse::Read(R"({"status": true})"));
    const auto full = PlaceResponse::Read(Peers::GeoSuccessBody("IT"));
    // The place and its address are both optional, so each level is checked before the next line
    // goes through them.
    ASSERT_TRUE(full && full->place && full->place->address);
    EXPECT_EQ(full->place->address->country_code, "IT");
}
