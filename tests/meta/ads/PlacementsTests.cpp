// Placements: the predefined tables with their rules in evaluation order, the shared
// interstitial checker, derivation (rules copied, checkers chained), names derived on
// demand, custom placements and their failures, and the rewarded-video settings by level.
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "tests/meta/ads/AdsFixture.h"

using namespace AdsTest;
using Modules::Advertising::AdAvailabilityParameter;
using Modules::Advertising::AdPlacementBuilder;
using Modules::Advertising::AdPlacementModel;
using Modules::Advertising::AdPlacementSpec;
using Modules::Advertising::AdsRewardedVideoPlacementsController;
using Modules::General::AbTestRvSettings;
using State = Modules::General::RewardedVideoShowingAdsState;
using Type = Modules::Advertising::AdAvailabilityParameterType;

namespace {

// Each test starts with the predefined tables filled, then changes the fixture's facts (context,
// info, data) and asks the controller again. No spec is rebuilt after such a change, because the
// rules read those facts when they are asked.
class Placements : public AdsFixture {
protected:
    // This override hides the fixture's own SetUp, so the base version has to be called by hand,
    // and first, before the tables are filled.
    void SetUp() override
    {
        AdsFixture::SetUp();
        FillPlacements();
    }
    // Gives the rule names in the order the spec stores them, so comparing two lists also compares
    // the evaluation order. A missing spec gives "(none)", which keeps it apart from a spec that
    // exists but holds no rules and gives an empty list.
    std::vector<std::string> RuleNames(AdModule module, const std::string& name)
    {
        std::vector<std::string> names;
        auto spec = placements.GetPlacement(module, name);
        if (!spec) return {"(none)"};
        for (const auto& rule : spec->AdAvailabilityParameters()) names.push_back(rule.ParameterName());
        return names;
    }
    // Not a pure query: asking for a name without an entry can derive one from "Default" and keep
    // it, so the order of calls matters in tests that count warnings.
    bool Available(AdModule module, const std::string& name) { return placements.IsAdModuleByPlacementAvailable(module, name); }
    // The spec is built against the tables as they stand now, so a base placement must be added
    // before those that name it. Adding a name that is already there replaces its spec.
    void Add(const AdPlacementModel& model)
    {
        placements.AddPlacement(AdPlacementBuilder(library, placements).CreatePlacementSpec(model));
    }
};

using Names = std::vector<std::string>;
// The order is part of the expectation, since the lists are compared element by element.
const Names kFour{"NoShowingSubscription", "NoActiveSubscription", "NoActiveNoAds", "PersonalDataNotDeleted"};
// The front list is taken by value and extended, so the shared constants stay unchanged:
// With({"a"}, {"b", "c"}) gives a, b, c.
Names With(Names front, const Names& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}
// Built from kFour at start-up. Constants in one source file are initialised in the order they are
// written, so this one must stay below kFour.
const Names kSix = With({"DelayBetweenInterstitials", "MinLevelForIntestitialShowing"}, kFour);

} // namespace

TEST_F(Placements, ThePredefinedPlacementsHoldTheirRulesInEvaluationOrder)
{
    // The checker flag only says whether the spec has a checker at all. What the checker answers
    // is tested separately below.
    struct Case {
        AdModule module;
        const char* name;
        Names rules;
        bool checker;
    };
    const AdModule I = AdModule::Interstitial;
    // A placement's own rules stand before the shared ones: GalleryOpen has 1 + 6 = 7 rules and
    // Inactivity 2 + 6 = 8. The nine-chest placement extends the list of four, 1 + 4 = 5, and so
    // has neither a delay nor a level rule. DefaultCrossPromo shares none of these rules and has
    // no checker.
    const Case cases[] = {
        {AdModule::Banner, "Default", With(kFour, {"MinLevelForBannerShowing", "Default"}), false},
        {AdModule::RewardedVideo, "Default", {"PersonalDataNotDeleted", "Default"}, false},
        {I, "DefaultCrossPromo",
         {"UpdateCrossPromoDailyData", "CrossPromoAbTestDataExist", "CrossPromoPresentationOffset", "CrossPromoDailyLimit",
          "DefaultCrossPromoAvailability"},
         false},
        {I, "Default_WithoutTimeAndMinLevelLimit", kFour, true},
        {I, "Default", kSix, true},
        {I, "9ChestInterstitial", With({"NineChestInterstitialAvailable"}, kFour), true},
        {I, "GalleryOpen", With({"GalleryOpenInterstitialAvailable"}, kSix), true},
        {I, "GalleryClose", With({"GalleryCloseInterstitialAvailable"}, kSix), true},
        {I, "SettingsOpen", With({"SettingsOpenInterstitialAvailable"}, kSix), true},
        {I, "SettingsClose", With({"SettingsCloseInterstitialAvailable"}, kSix), true},
        {I, "Background", With({"AfterBackgroundInterstitialAvailable"}, kSix), true},
        {I, "Inactivity", With({"InactivityInterstitialAvailable", "DelayBetweenInactivityInterstitials"}, kSix), true},
        {I, "InGameRestart", With({"InGameRestartInterstitialAvailable"}, kSix), true},
        {I, "BeforeResult", With({"BeforeResultInterstitialAvailable"}, kSix), true},
        {I, "AfterResult", With({"AfterResultInterstitialAvailable"}, kSix), true},
        {I, "NextLevelSegment", With({"InterstitialBetweenLevelSegmentsAvailable"}, kSix), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RuleNames(c.module, c.name), c.rules);
        auto spec = placements.GetPlacement(c.module, c.name);
        // A fatal check, because the next lines dereference the spec.
        ASSERT_TRUE(spec);
        EXPECT_EQ(static_cast<bool>(spec->PlacementAvailabilityChecker()), c.checker);
        EXPECT_EQ(spec->PlacementModule(), c.module);
    }
}

// Walks whole placements, rules and checker together, with the fixture's facts untouched except
// for the level at the end.
TEST_F(Placements, TheDefaultsLetTheSwitchedOnPlacementsShowFromLevelOne)
{
    const std::pair<const char*, bool> interstitials[] = {
        {"Default", true},       {"Background", true},     {"BeforeResult", true},   {"9ChestInterstitial", true},
        {"NextLevelSegment", true}, {"GalleryOpen", false}, {"SettingsClose", false}, {"AfterResult", false},
        {"InGameRestart", false}, {"Inactivity", false}, // the inactivity delay: 0 of 60 s
        {"DefaultCrossPromo", false},                  // no cross-promotion data
    };
    for (const auto& [name, shows] : interstitials) EXPECT_EQ(Available(AdModule::Interstitial, name), shows) << name;
    EXPECT_TRUE(Available(AdModule::Banner, "Default"));
    EXPECT_TRUE(Available(AdModule::RewardedVideo, "Default"));
    // The level rules need a level strictly above their minimum, so 0 against the default minimum
    // already fails. Banner "Default" and "Background" carry such a rule. The nine-chest placement
    // does not, so it still shows.
    info.level = 0;
    EXPECT_FALSE(Available(AdModule::Banner, "Default"));
    EXPECT_FALSE(Available(AdModule::Interstitial, "Background"));
    EXPECT_TRUE(Available(AdModule::Interstitial, "9ChestInterstitial")) << "the one without delay and level rules";
}

TEST_F(Placements, TheInterstitialCheckerPassesWithTheCrossPromotionOrElseRunsTheDefaultTest)
{
    // With no service holding an ad, the default test must fail, so a later pass can only come
    // from the cross promotion.
    context.servicesWithAd.clear();
    context.asked.clear();
    EXPECT_FALSE(Available(AdModule::Interstitial, "Background"));
    // Only one question is recorded. The checker tries the cross-promotion placement first, which
    // stops at its data rule before asking a service, and then falls back to the default test with
    // the name that was asked.
    EXPECT_EQ(context.asked, Names{"Interstitial@Background"}) << "the cross-promotion placement fails on its data first";

    FakeCrossPromoData crossPromo;
    // A limit of 3 with nothing shown leaves room, so the daily-limit rule does not hide the
    // result looked for here.
    crossPromo.maxPerDay = 3;
    context.crossPromo = &crossPromo;
    context.asked.clear();
    EXPECT_TRUE(Available(AdModule::Interstitial, "Background")) << "a cross-promotion interstitial stands in";
    EXPECT_EQ(context.asked, Names{"CrossPromo@DefaultCrossPromo"}) << "its own name goes to its rules";

    // Turns off the switch that the placement's first rule reads. The cross promotion could still
    // stand in, but the checker is not reached, which the empty list of questions shows.
    data.SetIsNeedShowInterstitialAfterBackground(false);
    context.asked.clear();
    EXPECT_FALSE(Available(AdModule::Interstitial, "Background"));
    EXPECT_TRUE(context.asked.empty()) << "the checker runs only after every rule passed";
}

TEST_F(Placements, ADerivedCheckerAsksEveryAncestorWithoutAShortCut)
{
    Names calls;
    // Makes a checker that records its tag with the name it receives, then gives a fixed answer.
    // The tag and answer are captured by value because the checker outlives this call; the shared
    // list is captured by reference.
    auto counting = [&calls](std::string tag, bool answer) {
        return [&calls, tag, answer](const std::string& placement) {
            calls.push_back(tag + ":" + placement);
            return answer;
        };
    };
    Add(AdPlacementModel(AdModule::Banner, "A", Names{}, counting("a", true)));
    Add(AdPlacementModel(AdModule::Banner, "B", "A", Names{}, counting("b", false)));
    // C brings no checker of its own, yet still has to consult those of B and A.
    Add(AdPlacementModel(AdModule::Banner, "C", "B", Names{}, nullptr));
    EXPECT_FALSE(Available(AdModule::Banner, "C"));
    // Nearest ancestor first: b answers false, a is asked all the same and answers true, and
    // together they give false. Stopping at the first refusal would leave only "b:C" in the list.
    EXPECT_EQ(calls, (Names{"b:C", "a:C"})) << "both run, each with the asked placement's name";
}

TEST_F(Placements, ANameWithoutEntryIsDerivedFromDefaultAndKept)
{
    // Must exist before the first look-up, as the warning is logged while the entry is derived.
    Engine::LogCapture capture;
    EXPECT_TRUE(Available(AdModule::Interstitial, "Shop"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning,
                                 "Can't find Interstitial placement for Shop. Default placements configuration will be used"));
    EXPECT_EQ(RuleNames(AdModule::Interstitial, "Shop"), kSix);
    EXPECT_TRUE(Available(AdModule::Interstitial, "Shop"));
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u) << "the second check finds the kept entry";

    EXPECT_TRUE(Available(AdModule::RewardedVideo, "Revive"));
    EXPECT_EQ(RuleNames(AdModule::RewardedVideo, "Revive"), (Names{"PersonalDataNotDeleted", "Default"}));
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u) << "rewarded videos derive silently";

    // The value 8 has no name in the enum, so the error message prints the number itself.
    EXPECT_FALSE(Available(static_cast<AdModule>(8), "Default")) << "a module outside the three has no table";
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Can't find 8 placement for Default"));
    // A controller with no tables filled. Nothing can be derived here, so the error names the
    // placement that was asked for.
    Modules::Advertising::AdPlacementsController bare;
    EXPECT_FALSE(bare.IsAdModuleByPlacementAvailable(AdModule::Banner, "Top"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Can't find Banner placement for Top"));
    bare.AddPlacement(std::make_shared<const AdPlacementSpec>(AdModule::Banner, "Top", std::vector<AdAvailabilityParameter>{},
                                                              nullptr));
    // Banner now has an entry, but no "Default" to derive from. The error therefore names
    // "Default" and not "Bottom", unlike the case above, where nothing had been added.
    EXPECT_FALSE(bare.IsAdModuleByPlacementAvailable(AdModule::Banner, "Bottom"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Can't find Banner placement for Default"));
}

TEST_F(Placements, CustomPlacementsDeriveFromEarlierOnesAndFailOnMissingNames)
{
    // A chain of two: ShopExit takes its rules from Shop, which takes them from GalleryOpen.
    Add(AdPlacementModel(AdModule::Interstitial, "Shop", "GalleryOpen", Names{"NoActiveNoAds"}, nullptr));
    Add(AdPlacementModel(AdModule::Interstitial, "ShopExit", "Shop", Names{}, nullptr));
    // ShopExit adds nothing, so it ends up with 1 + 1 + 6 = 8 rules. "NoActiveNoAds" is in there
    // twice, once from Shop and once among the six, because copying does not remove duplicates.
    EXPECT_EQ(RuleNames(AdModule::Interstitial, "ShopExit"),
              With({"NoActiveNoAds", "GalleryOpenInterstitialAvailable"}, kSix));
    EXPECT_FALSE(Available(AdModule::Interstitial, "ShopExit")) << "the gallery switch is off";
    // The copied rule reads the switch on each check, so the placements built earlier follow the
    // change without being rebuilt.
    data.SetIsNeedShowGalleryOpenInterstitials(true);
    EXPECT_TRUE(Available(AdModule::Interstitial, "ShopExit"));

    // Used directly, without adding the results, so the attempts below do not put anything in the
    // tables.
    const AdPlacementBuilder builder(library, placements);
    try {
        builder.CreatePlacementSpec(AdPlacementModel(AdModule::Interstitial, "Orphan", "Nowhere", Names{}, nullptr));
        ADD_FAILURE() << "no failure";
    } catch (const Engine::ArgumentException& e) {
        // The message names the placement being built, not the missing base "Nowhere".
        EXPECT_STREQ(e.what(), "Interstitial placement with name Orphan doesn't exist");
    }
    // A rule name is resolved while the spec is built, so a wrong one fails here and not at the
    // first availability check.
    EXPECT_THROW(builder.CreatePlacementSpec(AdPlacementModel(AdModule::Banner, "Top", Names{"NoSuchRule"}, nullptr)),
                 Engine::KeyNotFoundException);
    EXPECT_THROW(builder.CreatePlacementSpec(
                     AdPlacementModel(AdModule::Banner, "Top", Names{"DelayBetweenInterstitials"}, nullptr)),
                 Engine::KeyNotFoundException)
        << "rules are looked up under the placement's module";
    // The null second argument is what is refused. A null checker, as in the last argument, is
    // accepted elsewhere in these tests.
    EXPECT_THROW(AdPlacementSpec("X", nullptr, {}, nullptr), Engine::ArgumentNullException);
    // An empty base name builds a new placement.
    auto plain = builder.CreatePlacementSpec(AdPlacementModel(AdModule::Banner, "Top", "", Names{"NoActiveNoAds"}, nullptr));
    // Just the one named rule: nothing is taken over from "Default" when the base name is empty.
    EXPECT_EQ(plain->AdAvailabilityParameters().size(), 1u);
}

TEST_F(Placements, ReplacingASpecLeavesThePlacementsDerivedEarlierAsTheyWere)
{
    // Counts calls to the first Base's checker, to tell which of the two specs Child consults.
    int oldChecks = 0;
    Add(AdPlacementModel(AdModule::Banner, "Base", Names{"NoActiveNoAds"}, [&oldChecks](const std::string&) {
        ++oldChecks;
        return true;
    }));
    Add(AdPlacementModel(AdModule::Banner, "Child", "Base", Names{}, nullptr));
    // The new Base has no rules and always refuses. Child was built before this and holds its own
    // copy of the rules and a link to the old checker.
    Add(AdPlacementModel(AdModule::Banner, "Base", Names{}, [](const std::string&) { return false; }));
    EXPECT_FALSE(Available(AdModule::Banner, "Base"));
    EXPECT_TRUE(Available(AdModule::Banner, "Child")) << "it keeps consulting the replaced spec's checker";
    // Exactly one call, from Child. Asking the new Base did not reach the old checker.
    EXPECT_EQ(oldChecks, 1);
    EXPECT_EQ(RuleNames(AdModule::Banner, "Child"), Names{"NoActiveNoAds"});

    // Names asked after a replacement of "Default" derive from the new one.
    Add(AdPlacementModel(AdModule::Banner, "Default", Names{}, [](const std::string&) { return false; }));
    // Footer has no entry, so this check derives it from the replaced "Default" and takes over the
    // refusing checker.
    EXPECT_FALSE(Available(AdModule::Banner, "Footer"));
    // An empty list, and not "(none)", shows that the entry exists and simply has no rules.
    EXPECT_TRUE(RuleNames(AdModule::Banner, "Footer").empty());
}

// Levels count from 1, so level 1 reads the first item of the main list. Levels past its end go on
// into the loop list.
TEST(RewardedVideoSettings, TheStateFollowsTheMainListThenTheLoop)
{
    AdsRewardedVideoPlacementsController controller(
        {{"p", AbTestRvSettings()},
         {"loopOnly", AbTestRvSettings{{}, {State::Rewarded}, 10.0f}},
         {"noLoop", AbTestRvSettings{{State::FreeReward}, {}, 5.0f}}});
    struct Case {
        const char* placement;
        int level;
        State state;
        float reward;
    };
    // With an empty main list, "loopOnly" is in its loop from level 1, and a single item repeats
    // for every level. "noLoop" uses up its one main item at level 1 and answers None from level 2
    // on. The reward does not depend on the state: "noLoop" still reports 5 when the state is
    // None.
    const Case cases[] = {
        {"p", 1, State::None, 50},       {"p", 2, State::FreeReward, 50}, {"p", 3, State::None, 50},
        {"p", 4, State::Rewarded, 50},   {"p", 5, State::Rewarded, 50},   {"p", 6, State::None, 50},
        {"p", 7, State::Rewarded, 50},   {"loopOnly", 1, State::Rewarded, 10}, {"loopOnly", 99, State::Rewarded, 10},
        {"noLoop", 1, State::FreeReward, 5}, {"noLoop", 2, State::None, 5},   {"noLoop", 1000, State::None, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " level " + std::to_string(c.level));
        const auto settings = controller.GetPlacementSettings(c.placement, c.level);
        EXPECT_EQ(settings.showAdsState, c.state);
        EXPECT_EQ(settings.reward, c.reward);
    }
}

TEST(RewardedVideoSettings, APlacementWithoutSettingsOrALevelBelowOneFails)
{
    AdsRewardedVideoPlacementsController controller({{"p", AbTestRvSettings()}});
    // The last pair is wrong in both ways, and the message about the placement wins, so the
    // placement is checked before the level.
    const std::pair<std::string, int> calls[] = {{"p", 0}, {"p", -1}, {"q", 1}, {"q", 0}};
    // Matched to the calls by index, so both arrays must change together.
    const char* messages[] = {"Not valid level for p", "Not valid level for p", "Placement q is not valid",
                              "Placement q is not valid"};
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        try {
            controller.GetPlacementSettings(calls[i].first, calls[i].second);
            ADD_FAILURE() << "no failure for " << calls[i].first;
        } catch (const Engine::ArgumentException& e) {
            EXPECT_STREQ(e.what(), messages[i]);
        }
    }
    AdsRewardedVideoPlacementsController none({});
    EXPECT_THROW(none.GetPlacementSettings("Default", 1), Engine::ArgumentException) << "the game's case: no settings at all";
}
