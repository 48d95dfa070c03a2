// The A/B-test service's start against a local peer: the request, the merge with what a
// previous start stored, the events, the time-out, and the service's own operations.
#include "tests/modules/abtest/AbTestFixture.h"

#include "engine/types/Exceptions.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Modules::AbTest;
namespace General = Modules::General;
using Peers::Reply;
using Peers::Tagged;

namespace {

// The config part gives every user level 3, and group A adds isEnabledRateUs=false on top. With
// percent 100 and distributionPercent 100 the draw can only end in A, so the rows that use this
// manifest don't depend on chance.
constexpr const char* GroupA = R"({"config": {"Version": "1", "Data": {"showFirstRateUsOnLevel": 3}},
    "ab_test": {"percent": 100, "data": {"A": {"distributionPercent": 100, "isEnabledRateUs": false}}}})";
// Group A now says isEnabledRateUs=true, yet the "new version" row still expects false. A user who
// already joined keeps the group data stored at the join, while the configuration moves from 3 to
// 5.
constexpr const char* GroupAVersion2 = R"({"config": {"Version": "2", "Data": {"showFirstRateUsOnLevel": 5}},
    "ab_test": {"percent": 100, "data": {"A": {"distributionPercent": 100, "isEnabledRateUs": true}}}})";
// Group A is missing here. A user stored in A leaves the test and isn't drawn again into B, even
// though B takes 100 percent.
constexpr const char* OnlyB = R"({"config": {"Version": "1", "Data": {"showFirstRateUsOnLevel": 3}},
    "ab_test": {"percent": 100, "data": {"B": {"distributionPercent": 100}}}})";
// With percent 0 nobody enters the test, whatever the distribution inside it says. The join event
// then names the configuration, "7_default", while the stored group is "hardcoded".
constexpr const char* NoTest = R"({"config": {"Version": "7", "Data": {"showFirstRateUsOnLevel": 4}},
    "ab_test": {"percent": 0, "data": {"A": {"distributionPercent": 100}}}})";
// The event of a successful draw into A: af_param_hc is 0 and the error description is empty. A
// start that falls back to the built-in values sends af_param_hc=1 and a reason.
constexpr const char* Joined = "ab_test_join(af_param_test=, af_param_group=A, af_param_hc=0, af_error_description=)";

class AbService : public AbTest::AbTestFixture {};

} // namespace

// Each row may run a whole start first, so that the stored data is what the service itself wrote,
// and then runs the start under test against a new script. The checks cover the events, the stored
// data, the filled record and the request sent.
TEST_F(AbService, RequestsAndMergesWithWhatThePreviousStartStored)
{
    struct Case {
        const char* name;
        // The previous start's answer (none: nothing stored).
        std::optional<Peers::Answer> before;
        // The answers in the order they are given out. The row "500 twice" lists one Reply(500)
        // but expects two requests, so it relies on the peer repeating its last answer.
        std::vector<Peers::Answer> now;
        std::vector<std::string> events;
        // The group name in storage after the start. "hardcoded" stands both for a user outside
        // the test and for a start that got no usable manifest.
        std::string group;
        // No value means that no tag is stored at all, as after a first start that failed. After a
        // corrupt body the earlier "v1" stays, because that answer replaces nothing.
        std::optional<std::string> tag;
        // The record's own default is 2, so a row that expects 2 shows that no configuration
        // reached it.
        int showFirstRateUsOnLevel;
        bool isEnabledRateUs;
        // Counts the requests of the start under test only. A 500 is asked again once, which makes
        // 2.
        std::size_t requests;
    };
    const Case cases[] = {
        {"first run", std::nullopt, {Tagged(GroupA, "v1")}, {Joined}, "A", "v1", 3, false, 1},
        {"no test entered", std::nullopt, {Tagged(NoTest, "v1")},
         {"ab_test_join(af_param_test=, af_param_group=7_default, af_param_hc=0, af_error_description=)"}, "hardcoded", "v1", 4,
         true, 1},
        {"unchanged: 304", Tagged(GroupA, "v1"), {Tagged(GroupA, "v1")}, {}, "A", "v1", 3, false, 1},
        {"new version", Tagged(GroupA, "v1"), {Tagged(GroupAVersion2, "v2")}, {"config_change(version=2_default)"}, "A", "v2", 5,
         false, 1},
        {"group gone", Tagged(GroupA, "v1"), {Tagged(OnlyB, "v2")}, {"ab_test_exit(null)", "config_change(version=1_default)"},
         "hardcoded", "v2", 3, true, 1},
        {"corrupt body", Tagged(GroupA, "v1"), {Reply(200, "{\"config\": ")}, {}, "A", "v1", 3, false, 1},
        {"corrupt first", std::nullopt, {Reply(200, "[not json")},
         {"ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, af_error_description=Failed to parse AB Test "
          "manifest.)"},
         "hardcoded", std::nullopt, 2, true, 1},
        {"500 then 200", std::nullopt, {Reply(500), Tagged(GroupA, "v1")}, {Joined}, "A", "v1", 3, false, 2},
        {"500 twice", std::nullopt, {Reply(500)},
         {"ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, af_error_description=Failed to receive remote "
          "manifest due to timeout.)"},
         "hardcoded", std::nullopt, 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not see each other's storage: "no test entered" expects an empty tag in its
        // request although the row before it stored "v1".
        Reset();
        Brimrock::Flow::AbTestBridge::Install();
        Engine::LogCapture capture;
        if (c.before) {
            peer_->Script(AbTest::ManifestPath, {*c.before});
            ASSERT_TRUE(RunStart().completed);
        }
        // Taken after the previous start, so that its request is left out of the difference
        // checked below.
        const std::size_t seenBefore = peer_->Count();
        peer_->Script(AbTest::ManifestPath, c.now);
        const auto start = RunStart();
        ASSERT_TRUE(start.completed);
        EXPECT_TRUE(start.service->IsReady());
        EXPECT_EQ(start.logger->events, c.events);
        const auto stored = Stored();
        EXPECT_EQ(stored.abTestGroupName, std::optional<std::string>(c.group));
        EXPECT_EQ(stored.eTag, c.tag);
        EXPECT_EQ(start.templateData->showFirstRateUsOnLevel, c.showFirstRateUsOnLevel);
        EXPECT_EQ(start.templateData->isEnabledRateUs, c.isEnabledRateUs);
        const auto requests = peer_->Requests();
        // This has to stop the row on a mismatch, because back() below needs a vector that isn't
        // empty. Every row expects at least one request.
        ASSERT_EQ(requests.size() - seenBefore, c.requests);
        EXPECT_EQ(requests.back().path, AbTest::ManifestPath);
        // With nothing stored the header is still sent, as a pair of quotes with nothing between
        // them. Every previous start here was answered with the tag "v1", so that is the one sent
        // back.
        EXPECT_EQ(requests.back().Header("If-None-Match"), c.before ? "\"v1\"" : "\"\"");
        // The developer menu's model: the one received, else the stored one.
        EXPECT_EQ(start.service->RemoteManifestModel() != nullptr, c.group != "hardcoded" || c.before.has_value() ||
                                                                       std::string(c.name) == "no test entered");
        // rfind with position 0 matches only at the start of the name, which selects the rows
        // "corrupt body" and "corrupt first".
        if (std::string(c.name).rfind("corrupt", 0) == 0) {
            EXPECT_TRUE(capture.ContainsAny("[ABTest] An error has occured while parsing ABTest manifest: "));
        }
    }
}

TEST_F(AbService, AnUnansweredRequestTimesOutAfterThreeSecondsAndTheStartGoesOn)
{
    // The network state changes only the reason given in the join event. The wait and the warning
    // in the log are the same for both rows.
    struct Case {
        const char* network;
        const char* message;
    };
    const Case cases[] = {{"wifi", "Failed to receive remote manifest due to timeout."},
                          {"none", "Failed to receive remote manifest due to lack of internet connection."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        Reset();
        Brimrock::Flow::AbTestBridge::Install();
        ZunKit::NativeScript::SetNetwork(c.network);
        Engine::LogCapture capture;
        peer_->Script(AbTest::ManifestPath, {Peers::Hanging()});
        const auto start = RunStart();
        ASSERT_TRUE(start.completed);
        EXPECT_TRUE(start.service->IsReady());
        // The fallback may come neither early nor late: anything from 2.9 to 3.1 seconds passes.
        EXPECT_NEAR(start.seconds, 3.0, 0.1);
        EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "Failed to request AB Test manifest due to timeout."));
        EXPECT_EQ(start.logger->events,
                  std::vector<std::string>{std::string("ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, "
                                                       "af_error_description=") +
                                           c.message + ")"});
        EXPECT_EQ(Stored().abTestGroupName, std::optional<std::string>("hardcoded"));
        EXPECT_EQ(start.templateData->showFirstRateUsOnLevel, 2) << "the defaults stay";
    }
    // The last row left the network at "none". There is no Reset here on purpose of the check: the
    // next start has to find the "hardcoded" group that the timed-out start stored.
    ZunKit::NativeScript::SetNetwork("wifi");
    // Stored for good: a later answer brings the configuration only.
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    const auto later = RunStart();
    // No join event comes, although the manifest would put every new user into A. The
    // configuration counts as changed because the timed-out start had none to store.
    EXPECT_EQ(later.logger->events, std::vector<std::string>{"config_change(version=1_default)"});
    EXPECT_EQ(Stored().abTestGroupName, std::optional<std::string>("hardcoded"));
}

TEST_F(AbService, AnEndpointThatIsMissingOrNotHttpsAsksNobody)
{
    // In order: no endpoint, plain HTTP to a remote host, another scheme on the loopback address,
    // a remote host whose name merely begins with the loopback address, and user information in
    // front of it. The last two would pass a check that only compares prefixes or searches the
    // text.
    const char* endpoints[] = {"", "http://example.org/v2", "ftp://127.0.0.1/v2", "http://127.0.0.1.example.org/v2",
                               "http://user@127.0.0.1/v2"};
    for (const char* endpoint : endpoints) {
        SCOPED_TRACE(endpoint);
        Reset();
        Brimrock::Flow::AbTestBridge::Install();
        Engine::LogCapture capture;
        const auto start = RunStart(std::string(endpoint));
        ASSERT_TRUE(start.completed);
        EXPECT_TRUE(start.service->IsReady());
        ASSERT_EQ(start.logger->events.size(), 1u);
        EXPECT_NE(start.logger->events[0].find("af_param_hc=1"), std::string::npos);
        EXPECT_EQ(Stored().abTestGroupName, std::optional<std::string>("hardcoded"));
        // The first character of an empty endpoint is the terminator, so the error that names the
        // setting is required only for the endpoints that have text.
        if (*endpoint) {
            EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "BRIM_AB_ENDPOINT"));
        }
    }
    EXPECT_EQ(peer_->Count(), 0u);
    // HTTPS is accepted for a remote host. Plain HTTP is accepted for the local machine, by name
    // or as a bracketed IPv6 address, with a port.
    EXPECT_TRUE(WebApiClient::IsAllowedEndpoint("https://ab.example/v2"));
    EXPECT_TRUE(WebApiClient::IsAllowedEndpoint("http://localhost:8080/v2"));
    EXPECT_TRUE(WebApiClient::IsAllowedEndpoint("http://[::1]:8080/v2"));
}

TEST_F(AbService, StoredDataOfAnotherVersionIsDroppedAndDrawnAnew)
{
    // The stored version is 1.0 and the service works with 2.0, so the whole content is dropped,
    // not converted.
    Corvel::DataStateService::Instance()->Set<std::string>(
        AbTestService::AbServiceDataStorage,
        R"({"ManifestVersion": "1.0", "ManifestData": {"ETag": "old", "AbTestGroupName": "Z", "AbTestData": {}}})", true);
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    const auto start = RunStart();
    // The tag "old" must not be sent. If it were, a 304 could leave the service without any
    // manifest.
    EXPECT_EQ(peer_->Last().Header("If-None-Match"), "\"\"");
    // The user joins like a new one. The stored group "Z" causes no exit event, since it was
    // dropped before the comparison.
    EXPECT_EQ(start.logger->events, std::vector<std::string>{Joined});
    EXPECT_EQ(Stored().abTestGroupName, std::optional<std::string>("A"));
    EXPECT_EQ(start.service->LoadAbTestServiceData()->manifestVersion, std::optional<std::string>("2.0"));

    // Stored text that is not JSON at all: a new empty service data.
    Corvel::DataStateService::Instance()->Set<std::string>(AbTestService::AbServiceDataStorage, "{{", true);
    Engine::LogCapture capture;
    // The peer's script is still the one set above, so this start receives the same manifest and
    // draws A again.
    const auto again = RunStart();
    EXPECT_EQ(again.logger->events, std::vector<std::string>{Joined});
    EXPECT_TRUE(capture.ContainsAny("The stored service data cannot be read"));
}

TEST_F(AbService, TestDataAreFoundByTypeOnlyOnceReady)
{
    AbTestService service;
    EXPECT_FALSE(service.IsReady());
    // Asking too early is an error with its own message, distinct from the one for a type that
    // isn't held.
    try {
        service.GetTestData<Brimrock::Flow::TemplateAbData>();
        ADD_FAILURE() << "not ready";
    } catch (const Engine::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "The service is not ready.");
    }
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    const auto start = RunStart();
    auto advertising = std::make_shared<Brimrock::Flow::AdvertisingAbTestData>();
    // auto makes this a copy of the collection, so the added entry reaches the service only
    // through SetTestsData.
    auto held = start.service->TestsData();
    held.emplace_back(Engine::TypeOf<Brimrock::Flow::AdvertisingAbTestData>(), advertising);
    start.service->SetTestsData(held);
    // Compares pointers: the service hands out the very record that the start filled.
    EXPECT_EQ(start.service->GetTestData<Brimrock::Flow::TemplateAbData>(), start.templateData);
    EXPECT_EQ(start.service->GetTestData<Modules::Advertising::DefaultAdvertisingTestData>(), advertising)
        << "a record registered as a subtype answers for its base";
    EXPECT_TRUE(start.service->GetTestData<Modules::General::ModulesSamplingAbTestData>())
        << "the records RequiredAbDataStorage lists are made by the settings";
    // A type without a record throws and names the type without its namespace. No empty record is
    // made in its place.
    try {
        start.service->GetTestData<Modules::General::AbTestPopupData>();
        ADD_FAILURE() << "not held";
    } catch (const Engine::KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Test data of type 'AbTestPopupData' does not exist in the collection.");
    }
}

TEST_F(AbService, ASecondStartFailsButReportsAndAnErrorOutsideTheRequestStillEndsReady)
{
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    auto start = RunStart();
    Engine::LogCapture capture;
    bool again = false;
    // The service is already ready, so this call does no new start. It must still call back, or a
    // caller that waits for it would never go on.
    start.service->Initialize(start.settings, [&] { again = true; });
    ASSERT_TRUE(BrimTest::StepUntil([&] { return again; }));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Service is already running or starting."));
    EXPECT_TRUE(start.service->IsReady());

    // Settings whose client can't be made, so the start fails before any request. TestsData
    // returns a reference to held, which lets the test put its record in beforehand.
    struct Broken : Engine::Object, IAbTestServiceSettings {
        General::IAbTestService::TestDataCollection held;
        std::string project = "brimrock";
        int ManifestRequestingTimeout() const override { return 3; }
        General::IAbTestService::TestDataCollection& TestsData() override { return held; }
        std::shared_ptr<IApiClient> CreateApiClient() override { throw std::runtime_error("no client today"); }
        const std::string& ProjectName() const override { return project; }
    };
    auto broken = std::make_shared<Broken>();
    auto template_ = std::make_shared<Brimrock::Flow::TemplateAbData>();
    broken->held.emplace_back(Engine::TypeOf<Brimrock::Flow::TemplateAbData>(), template_);
    auto service = std::make_shared<AbTestService>();
    bool reported = false;
    int raised = 0;
    // The signal is static and outlives this test, while the handler refers to the local raised.
    // It therefore has to be disconnected before the test ends.
    const auto token = AbTestService::OnAbTestServiceInitialized().Connect([&] { ++raised; });
    service->Initialize(broken, [&] { reported = true; });
    ASSERT_TRUE(BrimTest::StepUntil([&] { return reported; }));
    AbTestService::OnAbTestServiceInitialized().Disconnect(token);
    // A failed start raises the signal too, and exactly once.
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "no client today"));
    EXPECT_TRUE(service->IsReady()) << "readers after the service find their records with the defaults";
    EXPECT_EQ(service->GetTestData<Brimrock::Flow::TemplateAbData>(), template_);
}

TEST_F(AbService, ForcingNoGroupLeavesTheRecordsAndTheNextManifestMovesTheUserOut)
{
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    auto start = RunStart();
    ASSERT_EQ(start.templateData->showFirstRateUsOnLevel, 3);
    // Stores service data that has neither a group nor a configuration. This differs from having
    // nothing stored, as the next start shows.
    start.service->SetManifest(nullptr, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(start.templateData->showFirstRateUsOnLevel, 3) << "a manifest of nothing fills nothing";
    const auto forced = Stored();
    EXPECT_FALSE(forced.abTestGroupName);
    EXPECT_FALSE(forced.remoteConfigData);

    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v2")});
    const auto next = RunStart();
    // A user with stored data but no group is moved out, not drawn, although A would take
    // everyone. The configuration is reported as changed because the forced data held none.
    EXPECT_EQ(next.logger->events, (std::vector<std::string>{"ab_test_exit(null)", "config_change(version=1_default)"}));
    EXPECT_EQ(Stored().abTestGroupName, std::optional<std::string>("hardcoded"));

    // Forcing a group with the received model's configuration fills at once.
    start.service->SetManifest(start.service->RemoteManifestModel(), "B", Engine::Json::Value{{"showFirstRateUsOnLevel", 9}}, "t");
    EXPECT_EQ(start.templateData->showFirstRateUsOnLevel, 9);
    // SetManifest got no version of its own here. The "1" comes from the model passed to it.
    EXPECT_EQ(Stored().remoteConfigVersion, std::optional<std::string>("1"));
}

TEST_F(AbService, ResetLeavesNoPreferenceAndTheTestSwitchPicksTheTestPath)
{
    // The switch is set on the shared instance before the start, because it decides the path of
    // the manifest request.
    AbTestService::Instance()->SetShouldUseTestUrl(true);
    peer_->Script("/v2/test/android/brimrock.json", {Tagged(GroupA, "v1")});
    const auto start = RunStart();
    EXPECT_EQ(peer_->Last().path, "/v2/test/android/brimrock.json");
    EXPECT_TRUE(start.service->ShouldUseTestUrl()) << "both services see the one data state";
    // A key that has nothing to do with the test service, to show that the reset clears all
    // preferences and not just the service's own.
    Corvel::CustomPlayerPrefs::SetInt("unrelated", 5);
    start.service->ResetAbTestData();
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::HasKey("unrelated"));
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::HasKey(AbTestService::AbServiceDataStorage));
    EXPECT_FALSE(Corvel::CustomPlayerPrefs::HasKey(ApiClient::AbTestManifestStorage));
    // Loading after a reset still returns an object, only without manifest data.
    EXPECT_FALSE(start.service->LoadAbTestServiceData()->manifestData);
}

TEST_F(AbService, TheDumpAppendsTheFilledRecordsAsOneObject)
{
    peer_->Script(AbTest::ManifestPath, {Tagged(GroupA, "v1")});
    const auto start = RunStart();
    const std::string path = dataDir_ + "/dump.json";
    ASSERT_TRUE(AbTestService::DumpTestsData(path, start.service->TestsData()));
    // The second dump goes to the same path, to show that the file is extended and not replaced.
    ASSERT_TRUE(AbTestService::DumpTestsData(path, start.service->TestsData()));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two equal dumps without a separator split exactly in the middle, so each half must be one
    // complete JSON object.
    const std::string one = text.substr(0, text.size() / 2);
    EXPECT_EQ(one + one, text) << "appended, no line break";
    Engine::Json::Value json;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(one, json, error)) << error;
    // The dump shows the merged values: 3 comes from the configuration, false from group A, and
    // both sit at the top level of the same object.
    EXPECT_EQ(json["showFirstRateUsOnLevel"], 3);
    EXPECT_EQ(json["isEnabledRateUs"], false);
    EXPECT_EQ(json["IsApplicationEnabled"], true);
    EXPECT_TRUE(json.contains("SamplingTestDataPerModule"));
    // A folder that doesn't exist gives false. The call neither throws nor reports success.
    EXPECT_FALSE(AbTestService::DumpTestsData(dataDir_ + "/no/such/folder/dump.json", start.service->TestsData()));
}
