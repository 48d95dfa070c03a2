/*
 * Checks the records that configure ads, sampling tests, popups and notifications. JSON reaches
 * them in two ways: the general reader, which here must succeed without errors, and
 * PopulateTestData, which skips members that do not fit and reports them. Both start from a
 * record's defaults and leave unnamed members alone, while a named list or map replaces the old
 * one. The remaining tests cover the rules the records compute themselves, such as version gates,
 * the rewarded schedule and lookup by popup type.
 */
#include "engine/content/Json.h"
#include "engine/types/Exceptions.h"
#include "framework/common/ModuleRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Modules::General;

namespace {

// Reads JSON into an existing record, so members the text does not name keep their values. An
// ASSERT that fails here returns from Fill alone; the calling test records the failure but goes
// on. The error text is streamed on failure only, so front() is not reached on an empty list.
template <class T>
void Fill(T& record, const char* json)
{
    Engine::Json::Value value;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(json, value, error)) << error;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(value, record, ctx);
    ASSERT_TRUE(ctx.Ok()) << ctx.errors.front();
}

// Supplies the two popups that the base class's OfType picks from; the shared pointers let the
// test change and compare the same objects.
struct TwoPopups : PrivacyPopupContentTexts {
    Engine::Signal<> changed;
    std::shared_ptr<PopupContentTexts> first = std::make_shared<PopupContentTexts>();
    std::shared_ptr<PopupContentTexts> second = std::make_shared<PopupContentTexts>();
    Engine::Signal<>& OnSystemPopupsContentTextsChanged() override { return changed; }
    std::shared_ptr<PopupContentTexts> FirstSystemPopupContentTexts() const override { return first; }
    std::shared_ptr<PopupContentTexts> SecondSystemPopupContentTexts() const override { return second; }
};

} // namespace

TEST(AbRecords, RemoteJsonSetsOnlyTheMembersItNamesAndReplacesListsWhole)
{
    // The defaults used throughout are 95 percent and 64 event names; here one is replaced and the
    // other must survive.
    SamplingAbTestData percentOnly;
    Fill(percentOnly, R"({"SamplingDropPercent": 40})");
    EXPECT_EQ(percentOnly.SamplingDropPercent(), 40);
    ASSERT_EQ(percentOnly.SamplingDropEvents().size(), 64u) << "the default names stay";
    EXPECT_EQ(percentOnly.SamplingDropEvents().front(), "mopub_interstitial_availability_check");
    EXPECT_EQ(percentOnly.SamplingDropEvents().back(), "max_video_close");

    SamplingAbTestData emptied;
    Fill(emptied, R"({"SamplingDropEvents": []})");
    EXPECT_TRUE(emptied.SamplingDropEvents().empty()) << "a named empty list drops nothing";
    EXPECT_EQ(emptied.SamplingDropPercent(), 95);

    ModulesSamplingAbTestData modules;
    // The default map has an entry with its own value of 0, unlike the record's default of 95, so
    // losing it through a replacement is a visible change.
    EXPECT_EQ(modules.SamplingTestDataPerModule().Find(ModulesSamplingAbTestData::FirebaseModule)->SamplingDropPercent(), 0);
    Fill(modules, R"({"IsSamplingMigrationAllowed": true,
                      "SamplingTestDataPerModule": {"Modules.Other": {"SamplingDropPercent": 10}}})");
    EXPECT_TRUE(modules.IsSamplingMigrationAllowed());
    ASSERT_EQ(modules.SamplingTestDataPerModule().Size(), 1u) << "a named map replaces the default one";
    const auto* other = modules.SamplingTestDataPerModule().Find("Modules.Other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->SamplingDropPercent(), 10);
    // Only the percentage was given for this entry; the names come from a freshly made record, not
    // from an entry of the old map.
    EXPECT_EQ(other->SamplingDropEvents().size(), 64u) << "a new entry starts from the record's defaults";

    RemoteAvailabilityAbTestData availability;
    EXPECT_TRUE(availability.IsApplicationEnabled());
    // Fill also asserts that the reader reported no error, so an unknown member is ignored
    // quietly.
    Fill(availability, R"({"IsApplicationEnabled": false, "Unknown": 1})");
    EXPECT_FALSE(availability.IsApplicationEnabled());
}

// The remote configuration fills records member by member: what does not fit is skipped
// and named, the rest still fills.
TEST(AbRecords, PopulateMatchesNamesSkipsWhatDoesNotFitAndReplacesWhole)
{
    struct Case {
        const char* name;
        const char* json;
        int percent;
        std::size_t events;
        std::vector<std::string> skipped;
    };
    // Rows give the JSON, the resulting percentage, the number of events and the members reported
    // as skipped. With "ten" as the percentage, the value stays 95 and is reported, yet the list
    // after it still fills to one event. With [1, 2] as the list, the 64 defaults stay and the
    // percentage becomes 5. An unknown member is not reported at all.
    const Case cases[] = {
        {"exact name", R"({"SamplingDropPercent": 10})", 10, 64, {}},
        {"other case", R"({"samplingdroppercent": 11})", 11, 64, {}},
        {"exact wins over other case", R"({"samplingDropPercent": 1, "SamplingDropPercent": 12})", 12, 64, {}},
        {"unknown member", R"({"SamplingDropRate": 13})", 95, 64, {}},
        {"absent members keep their values", R"({})", 95, 64, {}},
        {"list replaced whole", R"({"SamplingDropEvents": ["a", "b"]})", 95, 2, {}},
        {"wrong type skipped, rest filled", R"({"SamplingDropPercent": "ten", "SamplingDropEvents": ["a"]})", 95, 1,
         {"SamplingDropPercent"}},
        {"list of the wrong items", R"({"SamplingDropEvents": [1, 2], "SamplingDropPercent": 5})", 5, 64, {"SamplingDropEvents"}},
        {"not an object", R"([1])", 95, 64, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Json::Value json;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(c.json, json, error)) << error;
        // A new record for each row, so that a value set by one case cannot pass for a default in
        // the next.
        SamplingAbTestData record;
        std::vector<std::string> skipped;
        record.PopulateTestData(json, [&](const std::string& member, const std::string& reason) {
            skipped.push_back(member);
            EXPECT_FALSE(reason.empty());
        });
        EXPECT_EQ(record.SamplingDropPercent(), c.percent);
        EXPECT_EQ(record.SamplingDropEvents().size(), c.events);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(AbRecords, SamplingModulesKeepTheConfigurationsOrder)
{
    // The names are out of alphabetical order on purpose: a sorted map would give A.First, M.Mid,
    // Z.Last and fail the comparison.
    Engine::Json::Value json;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(R"({"SamplingTestDataPerModule": {"Z.Last": {}, "A.First": {"SamplingDropPercent": 1}, "M.Mid": {}}})",
                                    json, error))
        << error;
    ModulesSamplingAbTestData modules;
    // The skip callback is optional; passing nullptr is accepted.
    modules.PopulateTestData(json, nullptr);
    std::vector<std::string> order;
    for (const auto& [module, data] : modules.SamplingTestDataPerModule()) order.push_back(module);
    EXPECT_EQ(order, (std::vector<std::string>{"Z.Last", "A.First", "M.Mid"}));
    const auto written = modules.TestDataToJson();
    ModulesSamplingAbTestData again;
    // Writing, reading back and writing again must give equal JSON, which compares whole records
    // without listing their members.
    again.PopulateTestData(written, nullptr);
    EXPECT_EQ(again.TestDataToJson(), written) << "the written form reads back to the same record";

    ASSERT_TRUE(Engine::Json::Parse(R"({"SamplingTestDataPerModule": {"A": {"SamplingDropPercent": true}}, "IsSamplingMigrationAllowed": true})",
                                    json, error));
    // The value true does not fit a percentage, and one bad entry rejects the whole map. The
    // report names the outer member, not the entry, and the flag that follows is still applied.
    ModulesSamplingAbTestData bad;
    std::vector<std::string> skipped;
    bad.PopulateTestData(json, [&](const std::string& member, const std::string&) { skipped.push_back(member); });
    EXPECT_EQ(skipped, std::vector<std::string>{"SamplingTestDataPerModule"});
    EXPECT_EQ(bad.SamplingTestDataPerModule().Size(), 2u) << "a map with a bad entry leaves the old map";
    EXPECT_TRUE(bad.IsSamplingMigrationAllowed());
}

TEST(AbRecords, PopupGateComparesVersionsWithMissingComponentsLowest)
{
    struct Case {
        const char* target;
        bool att;
    };
    // The rows fit a running version of 1.0: the ATT popup shows once that version reaches the
    // target, and the GDPR popup shows otherwise. A missing component ranks below zero, so 1.0 is
    // lower than "1.0.0" but equal to "1.0".
    const Case cases[] = {{"14.5", false}, {"1.0", true}, {"1.0.0", false}, {"0.9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        AbTestPopupData popup;
        popup.SetAttPopupTargetIosVersion(c.target);
        EXPECT_EQ(popup.AttPopupTargetIosVersion(), c.target);
        EXPECT_EQ(popup.IsShowAttPopup(), c.att);
        EXPECT_EQ(popup.IsShowGdprPopup(), !c.att);
    }
    AbTestPopupData popup;
    // Malformed text is rejected by the setter, before a popup question can be asked.
    EXPECT_THROW(popup.SetAttPopupTargetIosVersion("fourteen"), Engine::FormatException);
}

TEST(AdRecords, RewardedScheduleByLevelAndPopupTextsByType)
{
    const AbTestRvSettings settings;
    using S = RewardedVideoShowingAdsState;
    const S expected[] = {S::None, S::FreeReward, S::None, S::Rewarded, S::Rewarded, S::None, S::Rewarded, S::None, S::Rewarded};
    // Levels count from 1 while the array starts at 0, hence level - 1. Level 0 is outside the
    // schedule and throws.
    for (int level = 1; level <= 9; ++level) EXPECT_EQ(settings.StateForLevel(level), expected[level - 1]) << "level " << level;
    EXPECT_THROW(settings.StateForLevel(0), Engine::ArgumentOutOfRangeException);
    AbTestRvSettings noLoop;
    // Level 7 is Rewarded by default, so None here shows that its answer comes from the loop and
    // that an empty loop is handled.
    noLoop.RewardedLoop.clear();
    EXPECT_EQ(noLoop.StateForLevel(7), S::None);

    AdAvailabilityParameter rule(AdModule::Interstitial | AdModule::Banner, "minLevel",
                                 [](const std::string& placement) { return placement == AdPlacementType::NineChests; });
    EXPECT_EQ(rule.Priority(), 0);
    // The literal is the text behind NineChests: the rule's predicate compares the two for
    // equality.
    EXPECT_TRUE(rule.IsAvailable("9ChestInterstitial"));
    EXPECT_FALSE(rule.IsAvailable(AdPlacementType::DefaultPlacement));
    AdPlacementModel plain(AdModule::RewardedVideo, "Shop", {"minLevel"}, nullptr);
    EXPECT_FALSE(plain.ExistedPlacementName());

    TwoPopups popups;
    // The With calls chain and change the popup in place, so the lookup by type below sees the new
    // button text.
    popups.first->WithHeader("Privacy").WithMessage("Read this").WithFirstButtonText("OK");
    EXPECT_EQ(popups.OfType(SystemPopupType::First)->FirstButtonText, "OK");
    EXPECT_EQ(popups.OfType(SystemPopupType::Second), popups.second);
    // None is a valid value and gives null, whereas a number outside the enumeration throws.
    EXPECT_EQ(popups.OfType(SystemPopupType::None), nullptr);
    // A try block is used in place of EXPECT_THROW because the parameter name carried by the
    // exception is checked too. ADD_FAILURE catches the case where nothing is thrown.
    try {
        popups.OfType(static_cast<SystemPopupType>(7));
        ADD_FAILURE() << "a value outside the enumeration";
    } catch (const Engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "systemPopupType");
    }

    // The text comes second and the title fifth. Both are strings, so swapping them would compile,
    // and the checks below are what would notice.
    const NotificationData note("chest_ready", "Your chest is open", Engine::DateTime(2024, 5, 1, 10, 0, 0), 3, "Chest", "open:chest");
    EXPECT_EQ(note.notificationText, "Your chest is open");
    EXPECT_EQ(note.notificationTitle, "Chest");
    EXPECT_EQ(note.notificationShowCount, 3);
    EXPECT_EQ(note.intentData, "open:chest");
}
