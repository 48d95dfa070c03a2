// The in-game ad A/B record as the A/B-test service fills and dumps it: its sixteen
// members by name with their defaults, values taken as they come (nothing clamped), and a
// member that does not fit skipped and reported while the others still fill.
#include "engine/content/Json.h"
#include "meta/ads/DefaultAdvertisingTestData.h"

#include <gtest/gtest.h>

using Modules::Advertising::DefaultAdvertisingTestData;
using Modules::General::AdModule;

namespace {

Engine::Json::Value Parse(const std::string& text) { return Engine::Json::Value::parse(text); }

} // namespace

TEST(AdAbData, TheDumpNamesEverySixteenMembersWithTheirDefaults)
{
    // A freshly built object, with no configuration applied, so every value compared below is a
    // default.
    const DefaultAdvertisingTestData data;
    // The comparison covers the whole dump, so a member that is added, dropped, renamed or given
    // another default fails here. The literal has to change together with the record.
    EXPECT_EQ(data.TestDataToJson(), Parse(R"({
        "advertisingAvailabilityEventInfo": {"RewardedVideo": 10.0, "Interstitial": 15.0, "Banner": 5.0},
        "minLevelForBannerShowing": 0, "minLevelForInterstitialShowing": 0, "delayBetweenInterstitials": 30.0,
        "isNeedShowInterstitialBeforeResult": true, "isNeedShowInterstitialAfterResult": false,
        "isNeedShowInterstitialAfterBackground": true, "isNeedShowInactivityInterstitial": true,
        "delayBetweenInactivityInterstitials": 60.0, "isNeedShowSettingsOpenInterstitials": false,
        "isNeedShowSettingsCloseInterstitials": false, "isNeedShowGalleryOpenInterstitials": false,
        "isNeedShowGalleryCloseInterstitials": false, "isNeedShowInGameRestartInterstitial": false,
        "isNeedShow9ChestInterstitial": true, "isNeedShowInterstitialAfterSegment": true})"));
}

TEST(AdAbData, TheConfigurationSetsMembersByNameAndNothingIsClamped)
{
    DefaultAdvertisingTestData data;
    std::vector<std::string> skipped;
    // Each entry tries a different path: a whole number for a float, a name in the wrong case,
    // negative values, and map keys given both as a name in lower case and as a number. The last
    // two names match no member of the record.
    data.PopulateTestData(Parse(R"({"delayBetweenInterstitials": 45, "minlevelforbannershowing": -3,
                                    "delayBetweenInactivityInterstitials": -1.5, "isNeedShow9ChestInterstitial": false,
                                    "advertisingAvailabilityEventInfo": {"banner": 1, "2": 7.5},
                                    "IsApplicationEnabled": false, "unknown": 1})"),
                          [&skipped](const std::string& member, const std::string&) { skipped.push_back(member); });
    // Names the record does not know pass silently. The callback is for a member that was found
    // but whose value does not fit.
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(data.delayBetweenInterstitials(), 45.0f);
    EXPECT_EQ(data.minLevelForBannerShowing(), -3) << "names match ignoring case when no exact one exists";
    EXPECT_EQ(data.delayBetweenInactivityInterstitials(), -1.5f);
    EXPECT_FALSE(data.isNeedShow9ChestInterstitial());
    // The key "2" is read as the enum's number and lands on Interstitial. The defaults held three
    // entries and the configuration names two, so RewardedVideo is gone afterwards instead of
    // keeping its 10.
    EXPECT_EQ(data.advertisingAvailabilityEventInfo(),
              (DefaultAdvertisingTestData::AvailabilityEventInfo{{AdModule::Banner, 1.0f}, {AdModule::Interstitial, 7.5f}}))
        << "a map the configuration names replaces the old one whole";
}

TEST(AdAbData, AMemberThatDoesNotFitIsSkippedAndReported)
{
    DefaultAdvertisingTestData data;
    std::vector<std::string> skipped;
    // Four kinds of misfit: text for a float, a fraction for an integer, a number for a bool, and
    // a map key that names no ad module. The valid member comes last, so it is reached only if
    // filling goes on after the failures.
    data.PopulateTestData(Parse(R"({"delayBetweenInterstitials": "soon", "minLevelForInterstitialShowing": 2.5,
                                    "isNeedShowInterstitialAfterResult": 1, "advertisingAvailabilityEventInfo": {"Popup": 3},
                                    "minLevelForBannerShowing": 4})"),
                          [&skipped](const std::string& member, const std::string&) { skipped.push_back(member); });
    // The comparison depends on order: reports are expected in the order in which the
    // configuration lists the members.
    EXPECT_EQ(skipped, (std::vector<std::string>{"delayBetweenInterstitials", "minLevelForInterstitialShowing",
                                                 "isNeedShowInterstitialAfterResult", "advertisingAvailabilityEventInfo"}));
    EXPECT_EQ(data.delayBetweenInterstitials(), 30.0f);
    EXPECT_EQ(data.minLevelForInterstitialShowing(), 0);
    EXPECT_FALSE(data.isNeedShowInterstitialAfterResult());
    // The bad key rejects the map as a whole, and the three default entries stay. An
    // implementation that cleared the map before reading its keys would leave fewer.
    EXPECT_EQ(data.advertisingAvailabilityEventInfo().size(), 3u);
    EXPECT_EQ(data.minLevelForBannerShowing(), 4) << "the others still fill";

    // The lambda appends to the same vector on each call, so the four earlier reports must go
    // before the next check.
    skipped.clear();
    // The array has two elements but gives a single report, since the input is refused as a whole
    // and not element by element.
    data.PopulateTestData(Parse("[1, 2]"), [&skipped](const std::string& member, const std::string&) { skipped.push_back(member); });
    EXPECT_EQ(skipped, std::vector<std::string>{""}) << "not an object: nothing set";
}
