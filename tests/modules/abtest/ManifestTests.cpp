// The manifest's models, the group draw, the stored manifest, the join event and the
// filling of records, without a server.
#include "tests/modules/abtest/AbTestFixture.h"

#include "modules/abtest/AbTestServiceUtils.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Modules::AbTest;
namespace General = Modules::General;
using Engine::Json::Value;

namespace {

// A parse error is recorded as a test failure with the parser's message, but the value is still
// returned and the test goes on.
Value ParseJson(const std::string& text)
{
    Value value;
    std::string error;
    EXPECT_TRUE(Engine::Json::Parse(text, value, error)) << error;
    return value;
}

// Hands out the queued numbers and counts how many were asked for.
struct Draws {
    std::deque<int> queued;
    int asked = 0;
    // The returned function captures this, so the Draws object has to outlive the model's use of
    // it. Each call checks the range 0 to 100; an empty queue yields 0 and still counts as asked.
    General::IAbTestDataModel::RandomRange Source()
    {
        return [this](int min, int max) {
            EXPECT_EQ(min, 0);
            EXPECT_EQ(max, 100);
            ++asked;
            if (queued.empty()) return 0;
            const int next = queued.front();
            queued.pop_front();
            return next;
        };
    }
};

} // namespace

// Two numbers decide. The first must be below percent for the player to take part. The second is
// compared with a running sum of the group weights, lightest group first, and picks the first
// group whose sum exceeds it.
TEST(AbGroupDraw, GroupsAreSummedInAscendingWeightAndRandomsDecide)
{
    struct Case {
        const char* name;
        const char* test;
        std::vector<int> draws;
        std::optional<std::string> group;
        int asked;
    };
    const char* thirtySeventy = R"({"percent": 100, "data": {"A": {"distributionPercent": 30}, "B": {"distributionPercent": 70}}})";
    // Here B is lighter and is summed first although it is listed second: B takes 0 to 29 and A
    // takes 30 to 99.
    const char* seventyThirty = R"({"percent": 100, "data": {"A": {"distributionPercent": 70}, "B": {"distributionPercent": 30}}})";
    // The weights add up to 80: A takes 0 to 39, B 40 to 79, and 80 to 99 leave the player without
    // a group.
    const char* eighty = R"({"percent": 100, "data": {"A": {"distributionPercent": 40}, "B": {"distributionPercent": 40}}})";
    const char* half = R"({"percent": 50, "data": {"A": {"distributionPercent": 100}}})";
    // The last column is the count of numbers asked for. At percent 50 a first number of 49 goes
    // on to the second, while 50 stops after one. Percent -5 is below the lowest number 0 and 250
    // above the highest 99, so nobody or everybody takes part. Weights of 0, -3 or none add no
    // range, and without groups no number is asked for.
    const Case cases[] = {
        {"A 30 / B 70, r2 0", thirtySeventy, {0, 0}, "A", 2},
        {"A 30 / B 70, r2 29", thirtySeventy, {0, 29}, "A", 2},
        {"A 30 / B 70, r2 30", thirtySeventy, {0, 30}, "B", 2},
        {"A 30 / B 70, r2 99", thirtySeventy, {0, 99}, "B", 2},
        {"A 70 / B 30: B first, r2 29", seventyThirty, {0, 29}, "B", 2},
        {"A 70 / B 30: r2 30", seventyThirty, {0, 30}, "A", 2},
        {"equal weights keep manifest order", eighty, {0, 39}, "A", 2},
        {"equal weights, second", eighty, {0, 79}, "B", 2},
        {"sum 80, r2 80: no group", eighty, {0, 80}, std::nullopt, 2},
        {"sum 80, r2 99: no group", eighty, {0, 99}, std::nullopt, 2},
        {"r1 below percent", half, {49, 0}, "A", 2},
        {"r1 at percent: no second draw", half, {50, 0}, std::nullopt, 1},
        {"percent below 0: nobody", R"({"percent": -5, "data": {"A": {"distributionPercent": 100}}})", {0}, std::nullopt, 1},
        {"percent above 100: everybody", R"({"percent": 250, "data": {"A": {"distributionPercent": 100}}})", {99, 99}, "A", 2},
        {"group without weight is never drawn", R"({"percent": 100, "data": {"A": {}, "B": {"distributionPercent": 10}}})", {0, 0},
         "B", 2},
        {"zero and negative weights", R"({"percent": 100, "data": {"A": {"distributionPercent": 0}, "B": {"distributionPercent": -3}}})",
         {0, 0}, std::nullopt, 2},
        {"no groups: no draw", R"({"percent": 100, "data": {}})", {}, std::nullopt, 0},
        {"no data: no draw", R"({"percent": 100})", {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture capture;
        auto model = AbTestDataModel::FromJson(ParseJson(c.test));
        Draws draws{{c.draws.begin(), c.draws.end()}};
        const auto drawn = model->GetRandomTestData(draws.Source());
        EXPECT_EQ(drawn ? std::optional<std::string>(drawn->name) : std::nullopt, c.group);
        EXPECT_EQ(draws.asked, c.asked);
    }
}

TEST(AbGroupDraw, AGroupWithoutWeightIsLoggedByName)
{
    Engine::LogCapture capture;
    auto model = AbTestDataModel::FromJson(ParseJson(R"({"percent": 100, "data": {"Lonely": {"x": 1}}})"));
    // Nothing is queued, so the first number is 0, which is below percent 100, and the draw gets
    // as far as the groups.
    Draws draws;
    EXPECT_FALSE(model->GetRandomTestData(draws.Source()));
    EXPECT_TRUE(capture.ContainsAny("Lonely"));
    EXPECT_TRUE(capture.ContainsAny("distributionPercent"));
}

TEST(AbManifestModel, SectionsOfTheWrongFormMakeTheManifestUnreadable)
{
    // Each text puts one value of the wrong type in place: an array or number for data, text for a
    // section or percent, an array for the whole. One of them is enough to throw, so no half-read
    // manifest comes back.
    const char* bad[] = {R"({"ab_test": {"percent": 100, "data": [1, 2]}})", R"({"config": {"Data": 3}})",
                         R"({"config": "text"})", R"({"ab_test": {"percent": "all"}})", R"([1])"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AbTestManifestModel::FromJson(ParseJson(text)), Corvel::MemberTypeError);
    }
    // The numeric version 7 is read as the text 7, the unknown member other is passed over, and
    // the absent ab_test section leaves a null model.
    auto model = AbTestManifestModel::FromJson(ParseJson(R"({"CONFIG": {"version": 7, "data": {"a": 1}}, "other": 1})"));
    ASSERT_TRUE(model->remoteConfigModel) << "names match in any case when no exact one is there";
    EXPECT_EQ(model->remoteConfigModel->Version(), std::optional<std::string>("7"));
    EXPECT_FALSE(model->abTestDataModel);
    // The comparison is with the model's own output, since the input has a spelling and a member
    // that the model need not write back.
    EXPECT_EQ(AbTestManifestModel::FromJson(model->ToJson())->ToJson(), model->ToJson());
}

TEST(AbStoredManifest, RoundTripsAliasAndDefault)
{
    const auto fallback = AbTestManifest::CreateDefault();
    EXPECT_EQ(fallback->abTestGroupName, std::optional<std::string>("hardcoded"));
    EXPECT_EQ(fallback->RemoteConfigAlias(), "hardcoded");
    EXPECT_EQ(fallback->ToJson(), ParseJson(R"({"ETag": null, "RemoteConfigVersion": null, "RemoteConfigData": null,
                                                "AbTestGroupName": "hardcoded", "AbTestData": null})"));

    auto stored = AbTestManifest::FromJson(ParseJson(R"({"ETag": "\"w/ x\"", "RemoteConfigVersion": "7",
        "RemoteConfigData": {"a": 1}, "AbTestGroupName": "A", "AbTestData": {"distributionPercent": 30}})"));
    EXPECT_EQ(stored->eTag, std::optional<std::string>("\"w/ x\"")) << "a tag with quotes or spaces is kept as text";
    // The alias is the configuration version with _default added, and the stored group A plays no
    // part in it.
    EXPECT_EQ(stored->RemoteConfigAlias(), "7_default");
    EXPECT_EQ(AbTestManifest::FromJson(stored->ToJson())->ToJson(), stored->ToJson());
    EXPECT_THROW(AbTestManifest::FromJson(ParseJson(R"({"AbTestGroupName": 5})")), Corvel::MemberTypeError);

    Engine::LogCapture capture;
    // A stored manifest of the wrong form gives the default one and a log entry, while no stored
    // manifest at all gives null, so a caller can tell the two apart.
    const auto unreadable = ApiClient::CreateManifestFromJson(std::optional<Value>(ParseJson(R"({"AbTestData": [1]})")));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->ToJson(), fallback->ToJson()) << "an unreadable stored manifest is the default one";
    EXPECT_TRUE(capture.ContainsAny("Failed to parse AB Test manifest. Return default manifest."));
    EXPECT_FALSE(ApiClient::CreateManifestFromJson(std::nullopt));
}

TEST(AbProjectName, OnlyLettersDigitsUnderscoresAndDashesStay)
{
    struct Case {
        const char* name;
        const char* formatted;
        bool valid;
    };
    // Replacement goes by character, not by byte: the two UTF-8 bytes c3 a9 are one letter and
    // become one underscore. Neighbouring replacements are not merged, so b..c becomes b__c. An
    // empty name is valid and stays empty.
    const Case cases[] = {{"my game!", "my_game_", false}, {"", "", true},      {"Brim-Rock_2", "Brim-Rock_2", true},
                          {"h\xc3\xa9llo", "h_llo", false}, {"a/b..c", "a_b__c", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AbTestServiceUtils::FormatProjectName(c.name), c.formatted);
        EXPECT_EQ(AbTestServiceUtils::IsValidProjectName(c.name), c.valid);
    }
}

namespace {

class AbClientEvents : public BrimTest::EngineTest {};

// Fills in the download so that a client can be made without a server; the events under test come
// from ApiClient itself.
struct TestClient final : ApiClient {
    using ApiClient::ApiClient;
    Engine::Task<ManifestDownload> DownloadManifestAsync(std::optional<std::string>, Engine::CancellationToken) override
    {
        co_return ManifestDownload{};
    }
};

} // namespace

TEST_F(AbClientEvents, TheJoinEventNamesTheGroupOrTheAliasAndTheError)
{
    struct Case {
        const char* name;
        const char* stored;
        AbTestManifestErrorStatus status;
        const char* event;
    };
    const char* grouped = R"({"RemoteConfigVersion": "7", "RemoteConfigData": {}, "AbTestGroupName": "A", "AbTestData": {"x": 1}})";
    // There is no group data here, so the event names the alias 7_default and not the stored group
    // name. The next text lacks a version too, and its alias is hardcoded.
    const char* configOnly = R"({"RemoteConfigVersion": "7", "RemoteConfigData": {}, "AbTestGroupName": "hardcoded"})";
    const char* nothing = R"({"AbTestGroupName": "hardcoded"})";
    // af_param_hc follows the status and not the alias: the third case names hardcoded with status
    // None and has 0, while the same stored text with an error status has 1 and a description.
    const Case cases[] = {
        {"joined a group", grouped, AbTestManifestErrorStatus::None,
         "ab_test_join(af_param_test=, af_param_group=A, af_param_hc=0, af_error_description=)"},
        {"joined no group", configOnly, AbTestManifestErrorStatus::None,
         "ab_test_join(af_param_test=, af_param_group=7_default, af_param_hc=0, af_error_description=)"},
        {"no configuration", nothing, AbTestManifestErrorStatus::None,
         "ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=0, af_error_description=)"},
        {"offline", nothing, AbTestManifestErrorStatus::NoInternet,
         "ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, af_error_description=Failed to receive remote "
         "manifest due to lack of internet connection.)"},
        {"timed out", nothing, AbTestManifestErrorStatus::TimedOut,
         "ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, af_error_description=Failed to receive remote "
         "manifest due to timeout.)"},
        {"corrupt", nothing, AbTestManifestErrorStatus::Corrupted,
         "ab_test_join(af_param_test=, af_param_group=hardcoded, af_param_hc=1, af_error_description=Failed to parse AB Test "
         "manifest.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto logger = std::make_shared<AbTest::RecordingLogger>();
        TestClient client(logger);
        client.SendTestJoinedEvent(*AbTestManifest::FromJson(ParseJson(c.stored)), c.status);
        EXPECT_EQ(logger->events, std::vector<std::string>{c.event});
    }
    // Without a logger the three calls have to return quietly. There is nothing to compare; the
    // test passes if none of them throws or crashes.
    TestClient silent(nullptr);
    silent.SendTestJoinedEvent(*AbTestManifest::CreateDefault(), AbTestManifestErrorStatus::None);
    silent.SendTestExitEvent();
    silent.SendConfigChangedEvent("x");
}

TEST(AbPopulate, GroupDataWinAndWhatDoesNotFitIsSkippedByRecordAndMember)
{
    auto first = std::make_shared<Brimrock::Flow::TemplateAbData>();
    auto second = std::make_shared<Brimrock::Flow::TemplateAbData>();
    auto sampling = std::make_shared<General::ModulesSamplingAbTestData>();
    // The third record has no type, so it is filled like the others but reported as
    // (unregistered).
    const General::IAbTestService::TestDataCollection records = {
        {Engine::TypeOf<Brimrock::Flow::TemplateAbData>(), first},
        {Engine::TypeOf<General::ModulesSamplingAbTestData>(), sampling},
        {nullptr, second},
    };
    auto manifest = AbTestManifest::FromJson(ParseJson(R"({"RemoteConfigData": {"showFirstRateUsOnLevel": 1,
        "isEnabledRateUs": "no", "IsSamplingMigrationAllowed": true},
        "AbTestGroupName": "A", "AbTestData": {"distributionPercent": 50, "showFirstRateUsOnLevel": 2}})"));
    std::vector<std::string> skipped;
    manifest->PopulateTestsData(records, [&](const std::string& record, const std::string& member, const std::string&) {
        skipped.push_back(record + "." + member);
    });
    EXPECT_EQ(first->showFirstRateUsOnLevel, 2) << "group data win over the configuration";
    EXPECT_EQ(second->showFirstRateUsOnLevel, 2) << "every record takes the same names";
    EXPECT_TRUE(first->isEnabledRateUs) << "a value that does not fit leaves the member";
    EXPECT_TRUE(sampling->IsSamplingMigrationAllowed());
    // Reports come in record order. Members a record lacks are not reported: distributionPercent
    // appears nowhere in the list, and sampling adds no entry for the rate-us names.
    EXPECT_EQ(skipped, (std::vector<std::string>{"TemplateAbData.isEnabledRateUs", "(unregistered).isEnabledRateUs"}));
}
