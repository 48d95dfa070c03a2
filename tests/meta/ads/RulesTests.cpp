// The availability rules: what each predefined rule reads and answers, the cross-promotion
// day window in the preferences, the library's replacement and look-up, and the failures
// of rules that read absent data.
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/Exceptions.h"
#include "framework/startup/Services.h"
#include "tests/meta/ads/AdsFixture.h"

using namespace AdsTest;
using Modules::Advertising::AdAvailabilityParameter;
using Modules::Advertising::AdAvailabilityParameterType;
using Modules::Advertising::CrossPromoDailyCounter;
using Modules::Advertising::PreDefinedAdAvailabilityParameters;
using Type = AdAvailabilityParameterType;

namespace {

// Adds nothing to the fixture. Rules are asked one by one here, without any placement around them,
// so a failure points to a single rule.
class Rules : public AdsFixture {};

} // namespace

// The rule passes once the time since the last close is at least the delay, with the limit itself
// included.
TEST_F(Rules, TheDelayBetweenInterstitialsCountsFromTheLastCloseOnTheLocalClock)
{
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials)) << "nothing closed yet: the smallest date";
    // The date follows the fixture's clock, so advancing that clock replaces real waiting.
    context.lastClose = Engine::DateTime::Now();
    Clock()->Advance(29.9);
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials));
    // 29.9 + 0.1 reaches exactly the default delay of 30 s, which is enough.
    Clock()->Advance(0.1);
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials)) << "30.0 s is enough";

    // The last close is unchanged and still 30 s back, so raising the delay to 45 makes the same
    // rule fail again.
    data.SetDelayBetweenInterstitials(45.0f);
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials)) << "the current value is read each time";
    data.SetDelayBetweenInterstitials(-5.0f);
    // Closed this very moment: 0 s have passed, and 0 is already above -5.
    context.lastClose = Engine::DateTime::Now();
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials)) << "a negative delay is not clamped";
}

// Equal is not enough: level 3 fails against a minimum of 3 and level 4 passes. Negative numbers
// get no special treatment, so -1 passes against -2.
TEST_F(Rules, LevelRulesPassStrictlyAboveTheirMinimum)
{
    struct Case {
        int level, minimum;
        bool passes;
    };
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {-1, 0, false}, {3, 3, false}, {4, 3, true}, {-1, -2, true}};
    for (const auto& c : cases)
        for (const char* rule : {Type::MinLevelForBannerShowing, Type::MinLevelForIntestitialShowing}) {
            SCOPED_TRACE(std::string(rule) + " level " + std::to_string(c.level) + " min " + std::to_string(c.minimum));
            info.level = c.level;
            // Each rule reads its own minimum. Both are set so that one table of cases serves both
            // rules.
            data.SetMinLevelForBannerShowing(c.minimum);
            data.SetMinLevelForInterstitialShowing(c.minimum);
            // This compares pointers, not text. It works because the loop takes its values from
            // these same constants. The module has to match the rule, since a rule is only found
            // under the module it was registered for.
            const AdModule module = rule == Type::MinLevelForBannerShowing ? AdModule::Banner : AdModule::Interstitial;
            EXPECT_EQ(Rule(module, rule), c.passes);
        }
}

TEST_F(Rules, WithoutAStatisticsManagerThePlayerLevelIsMinusOneAndLevelRulesFail)
{
    // The real source of facts replaces the fixture's fake one, with none of the services behind
    // it present.
    Modules::Advertising::AdsNecessaryInfoServiceImplementation real;
    context.info = &real;
    // -1 lies below the default minimum, so an unknown level keeps these ads away instead of
    // letting them through.
    EXPECT_EQ(real.CurrentPlayerLevel(), -1);
    EXPECT_FALSE(Rule(AdModule::Banner, Type::MinLevelForBannerShowing));
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::MinLevelForIntestitialShowing));
    // The remaining facts lean the other way: when there is nobody to ask, nothing counts as
    // bought or deleted, and the rules pass.
    EXPECT_TRUE(Rule(AdModule::Banner, Type::NoActiveNoAds)) << "no store: nothing bought";
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::NoActiveSubscription));
    EXPECT_TRUE(Rule(AdModule::RewardedVideo, Type::PersonalDataNotDeleted)) << "no privacy service";
}

TEST_F(Rules, TheFactRulesAndSwitchesReadTheirSourceEachTime)
{
    // Every setter has the same meaning, true for failing, so the loop needs no knowledge of the
    // rule. Switches that must be on for a pass are therefore set to !v.
    struct Case {
        AdModule module;
        const char* rule;
        std::function<void(bool)> set; // true makes the rule fail
    };
    // The setters hold references to the fixture and change it in place. The inactivity pair sits
    // around its limit: 59.9 s fails and 60.0 s passes.
    const Case cases[] = {
        {AdModule::Banner, Type::NoActiveSubscription, [&](bool v) { info.subscription = v; }},
        {AdModule::Interstitial, Type::NoActiveSubscription, [&](bool v) { info.subscription = v; }},
        {AdModule::Banner, Type::NoShowingSubscription, [&](bool v) { context.subscriptionShowing = v; }},
        {AdModule::Interstitial, Type::NoShowingSubscription, [&](bool v) { context.subscriptionShowing = v; }},
        {AdModule::Banner, Type::NoActiveNoAds, [&](bool v) { info.noAds = v; }},
        {AdModule::Interstitial, Type::NoActiveNoAds, [&](bool v) { info.noAds = v; }},
        {AdModule::Banner, Type::PersonalDataNotDeleted, [&](bool v) { info.personalDataDeleted = v; }},
        {AdModule::Interstitial, Type::PersonalDataNotDeleted, [&](bool v) { info.personalDataDeleted = v; }},
        {AdModule::RewardedVideo, Type::PersonalDataNotDeleted, [&](bool v) { info.personalDataDeleted = v; }},
        {AdModule::Interstitial, Type::GalleryOpenInterstitialAvailable,
         [&](bool v) { data.SetIsNeedShowGalleryOpenInterstitials(!v); }},
        {AdModule::Interstitial, Type::NineChestInterstitialAvailable,
         [&](bool v) { data.SetIsNeedShow9ChestInterstitial(!v); }},
        {AdModule::Interstitial, Type::InterstitialBetweenLevelSegmentsAvailable,
         [&](bool v) { data.SetIsNeedShowInterstitialAfterSegment(!v); }},
        {AdModule::Interstitial, Type::DelayBetweenInactivityInterstitials,
         [&](bool v) { context.inactivity = v ? 59.9f : 60.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Modules::Advertising::ToString(c.module) + " " + c.rule);
        // Pass, fail and back again. The second step shows that the earlier answer is not
        // remembered, and the last one restores the fact, which other cases share: the
        // subscription flag serves both a banner and an interstitial case.
        c.set(false);
        EXPECT_TRUE(Rule(c.module, c.rule));
        c.set(true);
        EXPECT_FALSE(Rule(c.module, c.rule));
        c.set(false);
    }
}

TEST_F(Rules, TheSwitchRulesFollowTheDefaultsOfTheInGameData)
{
    // No setter is called before these checks. The inactivity switch is on by default, although
    // the placement of that name also needs its delay rule to pass.
    const std::pair<const char*, bool> defaults[] = {
        {Type::GalleryOpenInterstitialAvailable, false},   {Type::GalleryCloseInterstitialAvailable, false},
        {Type::SettingsOpenInterstitialAvailable, false},  {Type::SettingsCloseInterstitialAvailable, false},
        {Type::AfterBackgroundInterstitialAvailable, true}, {Type::BeforeResultInterstitialAvailable, true},
        {Type::AfterResultInterstitialAvailable, false},   {Type::InGameRestartInterstitialAvailable, false},
        {Type::NineChestInterstitialAvailable, true},      {Type::InactivityInterstitialAvailable, true},
        {Type::InterstitialBetweenLevelSegmentsAvailable, true},
    };
    for (const auto& [rule, passes] : defaults) {
        SCOPED_TRACE(rule);
        EXPECT_EQ(Rule(AdModule::Interstitial, rule), passes);
    }
}

TEST_F(Rules, TheCrossPromotionOffsetCountsFromTheFirstShowNumber)
{
    // Changed in place for each case; the rule reads the current values through the pointer in the
    // context.
    FakeCrossPromoData crossPromo;
    context.crossPromo = &crossPromo;
    struct Case {
        int offset, firstShow;
        std::vector<int> passing, failing; // interstitials shown so far
    };
    // The rule judges the coming show, whose number is the count so far plus one. With offset 3
    // and first show 2, counts 1, 4 and 7 mean shows 2, 5 and 8, every third from the second.
    // Count 0 means show 1, which is too early, and count 2 means show 3, which is off the step.
    // With first show 0 and offset 1, even the very first show passes.
    const Case cases[] = {
        {3, 2, {1, 4, 7}, {0, 2, 3, 5}},
        {0, 2, {1}, {0, 2, 3, 4}},       // 0 passes only the first show
        {-1, 2, {1, 2, 3, 9}, {0}},      // -1 passes every show from the first on
        {1, 0, {0, 1, 5}, {}},
    };
    for (const auto& c : cases) {
        crossPromo.offset = c.offset;
        crossPromo.firstShowNumber = c.firstShow;
        for (int shown : c.passing) {
            SCOPED_TRACE("offset " + std::to_string(c.offset) + " shown " + std::to_string(shown));
            context.timesShown = shown;
            EXPECT_TRUE(Rule(AdModule::Interstitial, Type::CrossPromoPresentationOffset));
        }
        for (int shown : c.failing) {
            SCOPED_TRACE("offset " + std::to_string(c.offset) + " shown " + std::to_string(shown));
            context.timesShown = shown;
            EXPECT_FALSE(Rule(AdModule::Interstitial, Type::CrossPromoPresentationOffset));
        }
    }
}

// The update rule answers true in each call here, whether it resets the count or not. It does its
// work as a side effect, which is why the cross-promotion placement lists it ahead of the daily
// limit: the limit then judges a refreshed count.
TEST_F(Rules, TheDailyCounterResetsUntilTheFirstShowAndThenOnlyAfterMoreThanADay)
{
    using Engine::PlayerPrefs;
    FakeCrossPromoData crossPromo;
    crossPromo.maxPerDay = 2;
    context.crossPromo = &crossPromo;
    // A leftover count without a first-show time, so that the reset can be seen.
    PlayerPrefs::SetInt(CrossPromoDailyCounter::TimesShownKey, 5);
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::UpdateCrossPromoDailyData));
    EXPECT_EQ(CrossPromoDailyCounter::TimesShown(), 0) << "no first show stored: every update resets";

    // The first show of a window stores its time.
    CrossPromoDailyCounter::AddShow();
    // Reporting follows adding: the time is stored when the count has just reached the first show.
    CrossPromoDailyCounter::OnShowReported();
    // The clock stands still between the report and this line, so both give the same second.
    const int first = CrossPromoDailyCounter::NowUnixSeconds();
    EXPECT_EQ(PlayerPrefs::GetInt(CrossPromoDailyCounter::FirstShownKey, -1), first);
    CrossPromoDailyCounter::AddShow();
    CrossPromoDailyCounter::OnShowReported();
    EXPECT_EQ(PlayerPrefs::GetInt(CrossPromoDailyCounter::FirstShownKey, -1), first) << "only the first show sets it";
    // The limit is exclusive: 2 shown is not below a maximum of 2.
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::CrossPromoDailyLimit)) << "2 of 2 shown today";

    // The window ends only when more than 86400 s have passed. At exactly 86400 the count of 2
    // stays, and one second later it goes back to 0.
    Clock()->Advance(86400);
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::UpdateCrossPromoDailyData));
    EXPECT_EQ(CrossPromoDailyCounter::TimesShown(), 2) << "exactly a day: not more than 86400 s";
    Clock()->Advance(1);
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::UpdateCrossPromoDailyData));
    EXPECT_EQ(CrossPromoDailyCounter::TimesShown(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(CrossPromoDailyCounter::FirstShownKey, -1), first) << "the first-show time stays";
    // The count is 0 of 2 again, so the limit lets the promotion through.
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::CrossPromoDailyLimit));
}

TEST_F(Rules, ALockOrAFullScreenAdFailsTheDefaultRulesOfItsModule)
{
    const char* crossPromoDefault = Type::DefaultCrossPromoAvailability;
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::DefaultParameter));
    EXPECT_TRUE(Rule(AdModule::Interstitial, crossPromoDefault));
    // Only one module is locked. The banner and rewarded-video rules below must not notice it.
    context.locked = {AdModule::Interstitial};
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::DefaultParameter));
    EXPECT_FALSE(Rule(AdModule::Interstitial, crossPromoDefault)) << "the cross promotion uses the Interstitial locks";
    EXPECT_TRUE(Rule(AdModule::Banner, Type::DefaultParameter));
    EXPECT_TRUE(Rule(AdModule::RewardedVideo, Type::DefaultParameter));

    // The lock is lifted first, so that the full-screen ad is the only possible cause of the
    // failures that follow.
    context.locked.clear();
    context.fullScreen = true;
    for (AdModule m : {AdModule::Interstitial, AdModule::Banner, AdModule::RewardedVideo})
        EXPECT_FALSE(Rule(m, Type::DefaultParameter)) << Modules::Advertising::ToString(m);
    context.fullScreen = false;
    // Neither a lock nor a full-screen ad is left, so the answer now depends on whether a service
    // has an ad for the module.
    context.servicesWithAd = {AdModule::Banner};
    context.asked.clear();
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::DefaultParameter, "Background"));
    EXPECT_TRUE(Rule(AdModule::Banner, Type::DefaultParameter, "Default"));
    // Both questions reach the services, the refused one too, and each carries the placement name
    // given to the rule.
    EXPECT_EQ(context.asked, (std::vector<std::string>{"Interstitial@Background", "Banner@Default"}));
}

TEST_F(Rules, RulesThatReadAbsentDataFailWithTheirSource)
{
    struct Case {
        AdModule module;
        const char* rule;
        const char* message;
    };
    // Each rule is paired with the message for the source it reads: the necessary info, the
    // in-game data or the cross-promotion data.
    const Case cases[] = {
        {AdModule::Banner, Type::NoActiveSubscription, PreDefinedAdAvailabilityParameters::NoNecessaryInfoMessage},
        {AdModule::Interstitial, Type::MinLevelForIntestitialShowing,
         PreDefinedAdAvailabilityParameters::NoNecessaryInfoMessage},
        {AdModule::Interstitial, Type::DelayBetweenInterstitials, PreDefinedAdAvailabilityParameters::NoInGameDataMessage},
        {AdModule::Interstitial, Type::NineChestInterstitialAvailable, PreDefinedAdAvailabilityParameters::NoInGameDataMessage},
        {AdModule::Interstitial, Type::CrossPromoPresentationOffset, PreDefinedAdAvailabilityParameters::NoCrossPromoDataMessage},
        {AdModule::Interstitial, Type::CrossPromoDailyLimit, PreDefinedAdAvailabilityParameters::NoCrossPromoDataMessage},
    };
    // Two of the sources are taken away here. The cross-promotion data is not set in this test, so
    // it is absent as well.
    context.info = nullptr;
    context.inGame = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        try {
            Rule(c.module, c.rule);
            // Reached only if the rule returned an answer instead of throwing.
            ADD_FAILURE() << "no failure";
        } catch (const Engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // In the cross-promotion placement this rule stands before the offset and the daily limit. Its
    // false ends the evaluation there, so those two do not get to throw over absent data.
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::CrossPromoAbTestDataExist)) << "the guard itself only answers";
    // Fixes the wording itself. The cases above compare with the constant and would not notice a
    // changed text.
    EXPECT_STREQ(PreDefinedAdAvailabilityParameters::NoNecessaryInfoMessage,
                 "Empty value for advertisingNecessaryInfo. You should call Initialize before use them.");
}

TEST_F(Rules, ACustomRuleReplacesThePredefinedOneWithAWarningAndAMissingNameIsNotFound)
{
    // Created before the replacement, since the warning is logged during Add.
    Engine::LogCapture capture;
    int calls = 0;
    // The same module and name as a predefined rule, so this takes its place. The new test answers
    // by placement name, which makes it easy to tell from the time-based one.
    library.Add(AdAvailabilityParameter(AdModule::Interstitial, Type::DelayBetweenInterstitials,
                                        [&calls](const std::string& placement) {
                                            ++calls;
                                            return placement == "Win";
                                        }));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "Update Interstitial placement DelayBetweenInterstitials availability"));
    EXPECT_TRUE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials, "Win"));
    EXPECT_FALSE(Rule(AdModule::Interstitial, Type::DelayBetweenInterstitials, "Lose"));
    // Both questions went to the new test.
    EXPECT_EQ(calls, 2);
    // The rule was created without a priority, and 0 is what it then reports.
    EXPECT_EQ(library.GetAdAvailabilityParameter(AdModule::Interstitial, Type::DelayBetweenInterstitials).Priority(), 0);

    library.Add(AdAvailabilityParameter(AdModule::Banner, "Brand new", [](const std::string&) { return true; }));
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u) << "a new name is simply added";
    EXPECT_THROW(library.GetAdAvailabilityParameter(AdModule::Banner, "Missing"), Engine::KeyNotFoundException);
    // The name exists, but under Banner. A rule is looked up by module and name together, so
    // RewardedVideo does not find it.
    EXPECT_THROW(library.GetAdAvailabilityParameter(AdModule::RewardedVideo, Type::MinLevelForBannerShowing),
                 Engine::KeyNotFoundException);
    // A library does not fill itself: until the predefined rules are added, even the default one
    // is missing.
    Modules::Advertising::AdAvailabilityParametersLib empty;
    EXPECT_THROW(empty.GetAdAvailabilityParameter(AdModule::Banner, Type::DefaultParameter), Engine::KeyNotFoundException);
}
