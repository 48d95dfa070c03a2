// The ad manager over the scriptable fake ad service: the decision order of a request,
// shows and hides with their sound block, banner and delay, the banner's own life, two
// services side by side, no service at all, the background and inactivity requests, the
// watchdog of a show whose hide never comes, and the bad inputs of its start.
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/Exceptions.h"
#include "framework/common/SingletonComponent.h"
#include "meta/ads/AdvertisingManager.h"
#include "meta/ads/InactivityTimer.h"
#include "platform/native/NativeSimulation.h"
#include "tests/meta/ads/ManagerFixture.h"
#include "tests/modules/analytics/AnalyticsFixture.h"
#include "tests/support/FakeAdvertisingService.h"
#include "tests/support/SoundManagerStub.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Modules::Advertising;
using Modules::General::InitializationStatus;
using Modules::General::Services;
using TestSupport::FakeAdvertisingService;
using TestSupport::SecondFakeAdvertisingService;

namespace {

// Only the sound block matters to the ad manager.
struct BlockRecordingSound : Engine::Object, TestSupport::SoundManagerStub {
    // Holds one entry per call in call order, such as "block
    // Modules.Advertising.AdvertisingManager", so a test can check the reason and the number of
    // calls as well as the final state.
    std::vector<std::string> blocks;
    // Net count of blocks minus unblocks, so two blocks and one unblock leave 1 and the sound
    // still counts as blocked. An unblock without a block takes it to -1, and the next single
    // block then only reaches 0, which IsBlocked reads as not blocked.
    int blockedBy = 0;
    void SetBlocked(bool isBlocked, const std::string& reason) override
    {
        blocks.push_back((isBlocked ? "block " : "unblock ") + reason);
        blockedBy += isBlocked ? 1 : -1;
    }
    bool IsBlocked() const { return blockedBy > 0; }
};

// Rewarded-video settings for two placements, one of them twice when asked to.
struct RewardSettingsData final : Modules::General::IAbTestRewardSettingsData {
    // False gives Chest and Shop; true adds a second Chest at the end, the duplicate name that
    // makes AdvertisingManager::Initialize throw in BadStartsAndLocks. It is read on each
    // GetRewardsSettings call, so set it before the manager asks for the list.
    bool twice = false;
    std::vector<Modules::General::RvPlacementAbTestData> GetRewardsSettings() const override
    {
        std::vector<Modules::General::RvPlacementAbTestData> list{{"Chest", Modules::General::AbTestRvSettings()},
                                                                 {"Shop", Modules::General::AbTestRvSettings()}};
        if (twice) list.emplace_back("Chest", Modules::General::AbTestRvSettings());
        return list;
    }
    void PopulateTestData(const Engine::Json::Value&, const Corvel::MemberSkipped&) override {}
    Engine::Json::Value TestDataToJson() const override { return {}; }
};

using Results = std::vector<AdActionResultType>;

// Common ground of the tests below: a test starts a manager over fake services, plays the
// service's part with Respond, Shown, Hidden or Click, and reads the effects from the service's
// Calls(), from `results`, from the analytics journal and from `sound`. Calls(), Reports() and
// Events() empty what they return, so each covers the time since the last read, while `results`
// keeps growing and is compared as a whole history.
class AdManager : public AdsTest::ManagerFixture {
public:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The container gets the same object the fixture holds, so a test can read `blocks`
        // directly. The base SetUp comes first because it prepares the services this registration
        // joins.
        Services::CreateServiceSingleton<Modules::General::ISoundManager, BlockRecordingSound>(sound);
    }

    // Registers the settings, starts a manager over `services` as the queue would, and
    // lets the services' aggregate reach the main thread.
    void Start(AdvertisingManagerSettings::AdServiceList services,
               std::function<void(AdvertisingManagerSettings&)> tweak = {})
    {
        // The list shares the fixture's `data` object, which is how the inactivity test can change
        // a delay after StartOne and still have the manager see it.
        AdvertisingManagerSettings::AbTestDataList abData{data};
        settings = std::make_shared<AdvertisingManagerSettings>(std::move(services), info, abData);
        // The tweak has to run before the settings are registered and the manager starts, so the
        // manager meets the changed values from the outset; the timeout test shortens the
        // full-screen limit to 2 s this way.
        if (tweak) tweak(*settings);
        Services::CreateServiceSingleton<Modules::General::IAdvertisingManagerSettings, AdvertisingManagerSettings>(settings);
        manager = std::make_shared<AdvertisingManager>();
        // Both callbacks append to `started`, so comparing the whole list proves which outcome
        // came and that it came once: {"complete"} or {"error Failed"}.
        manager->InitializeService(
            Services::Container(), [this] { started.push_back("complete"); },
            [this](Modules::General::IInitializableService*, InitializationStatus status) {
                started.push_back(std::string("error ") + Modules::General::ToString(status));
            });
        Engine::MainThread::Pump();
        // Cleared after the pump, so events sent while starting, including those sent from the
        // pump, do not show up in the first Reports() or Events() of a test.
        journal.Clear();
    }
    std::shared_ptr<FakeAdvertisingService> StartOne(FakeAdvertisingService::Kinds kinds = {})
    {
        // The name "sim" comes back as the first word of the lines Reports() builds.
        auto service = std::make_shared<FakeAdvertisingService>("sim", kinds);
        Start({service});
        return service;
    }

    Modules::General::IAdvertisingManager::AdCallback Record()
    {
        // Every callback made here appends to the one `results` list, so answers to several
        // requests appear in the order they arrive. It captures the fixture by pointer and must
        // not be called after the fixture is gone.
        return [this](AdActionResultType result) { results.push_back(result); };
    }

    // The availability checks sent since the last call: "sim video False Default NoAdAvailable".
    std::vector<std::string> Reports()
    {
        std::vector<std::string> out;
        for (const std::string& line : journal.Lines()) {
            // Other journal lines are skipped but still lost, because the whole journal is cleared
            // at the end; a call to Events() right after Reports() finds nothing from before it.
            const std::size_t at = line.find("_availability_check(");
            if (at == std::string::npos) continue;
            // Drops the five characters in front of the event name and the common suffix, so
            // "sim_video_availability_check(" after that prefix leaves "sim_video".
            const std::string name = line.substr(5, at - 5);
            // Takes the text after the first "key=" up to the next comma or closing parenthesis. A
            // missing key gives "?", while a present but empty value gives an empty string; that
            // is why a successful check ends in a space, as in "sim video True Default ". A value
            // that itself contains a comma would be cut there.
            auto value = [&line](const std::string& key) {
                const std::size_t from = line.find(key + "=");
                if (from == std::string::npos) return std::string("?");
                const std::size_t start = from + key.size() + 1;
                const std::size_t end = line.find_first_of(",)", start);
                return line.substr(start, end - start);
            };
            // Splits at the last underscore, so "sim_video" gives "sim" and "video", and a service
            // name with underscores of its own would stay whole.
            std::string service = name.substr(0, name.rfind('_'));
            std::string module = name.substr(name.rfind('_') + 1);
            out.push_back(service + " " + module + " " + value("ad_availability_status") + " " + value("placement") +
                          " " + value("error_description"));
        }
        journal.Clear();
        return out;
    }
    // Every ad event name sent since the journal was last cleared.
    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        // Keeps the text between the five-character prefix and the opening parenthesis; a line
        // without a parenthesis would be kept to its end.
        for (const std::string& line : journal.Lines()) out.push_back(line.substr(5, line.find('(') - 5));
        journal.Clear();
        return out;
    }
    static void Frames(int count)
    {
        // The frame counts in the tests depend on the default step length. The timeout test needs
        // 115 steps to stay under 2 s and 125 to reach it, which holds for a step from 0.016 s to
        // about 0.0174 s.
        for (int i = 0; i < count; ++i) Engine::Runtime::Step();
    }
    static void AdvanceClock(double seconds)
    {
        auto clock = Clock();
        // A tick is 100 ns, so 29.0 s adds 290,000,000 ticks. This moves the date without running
        // a frame, so it affects rules that compare dates, such as the interstitial delay, and no
        // per-frame work happens.
        clock->SetUtcNowTicks(clock->UtcNowTicks() + static_cast<std::int64_t>(seconds * 1e7));
    }

    std::shared_ptr<BlockRecordingSound> sound = std::make_shared<BlockRecordingSound>();
    std::shared_ptr<AdvertisingManagerSettings> settings;
    // Nothing empties this between requests except a test that does so itself, so expected lists
    // grow: after an Ok, a refused second request is expected as {Ok, NA}.
    Results results;
};

constexpr auto RV = AdModule::RewardedVideo;
constexpr auto IS = AdModule::Interstitial;
constexpr auto BN = AdModule::Banner;
constexpr auto Ok = AdActionResultType::Success;
constexpr auto NA = AdActionResultType::NotAvailable;
constexpr auto NoNet = AdActionResultType::NoInternet;
constexpr auto Err = AdActionResultType::Error;

} // namespace

BRIM_TYPE(BlockRecordingSound, "AdsTest", .Implements<Modules::General::ISoundManager>())

// Network, then a full-screen ad showing, then the placement's rules (locks, facts,
// switches) and the service: each refusal answers at once, a full-screen one with its
// report through the service the scan picked; a request that passes is asked of the
// service and answers later. Banner requests send no report.
TEST_F(AdManager, DecisionOrderOfARequest)
{
    // One row of the table. Empty `answers` with an entry in `asked` means the request was passed
    // on and its answer is still pending, since the row never sends a show or hide event for it.
    struct Case {
        const char* name;
        AdModule module;
        const char* placement;
        std::function<void(AdManager&, FakeAdvertisingService&)> setup;
        Results answers;           // at once
        std::vector<std::string> asked;   // of the service
        std::vector<std::string> reports; // availability checks
    };
    // Makes all three kinds ready, so in a row that adds one more condition the refusal can only
    // come from that condition and not from an ad that is not loaded.
    auto ready = [](AdManager&, FakeAdvertisingService& s) {
        s.Video()->ready = s.InterstitialModule()->ready = s.BannerModule()->ready = true;
    };
    // Runs two setups in the given order. The order matters for the rows with a running ad: a show
    // started before `ready` would be refused and nothing would be showing. Both are captured by
    // value because the returned function outlives this call.
    auto then = [](auto first, auto second) {
        return [first, second](AdManager& t, FakeAdvertisingService& s) {
            first(t, s);
            second(t, s);
        };
    };
    auto offline = [](AdManager&, FakeAdvertisingService&) { Network("none"); };
    // Starts a video and throws away its service call and its report, leaving only the running
    // state. No Shown event is needed: the manager counts a full-screen ad as showing from the
    // moment the request is accepted.
    auto videoShowing = [](AdManager& t, FakeAdvertisingService& s) {
        t.manager->TryShowAdByModule(RV, "Default");
        s.Calls();
        t.Reports();
    };
    auto interstitialShowing = [](AdManager& t, FakeAdvertisingService& s) {
        t.manager->TryShowAdByModule(IS, "Default");
        s.Calls();
        t.Reports();
    };
    auto lock = [](AdModule m) { return [m](AdManager& t, FakeAdvertisingService&) { t.manager->LockAd(m, "test"); }; };
    // This and the next two setups change the `info` object shared with the settings, so the loop
    // has to put a new one in place after each row.
    auto deleted = [](AdManager& t, FakeAdvertisingService&) { t.info->personalDataDeleted = true; };
    auto subscribed = [](AdManager& t, FakeAdvertisingService&) { t.info->subscription = true; };
    auto levelZero = [](AdManager& t, FakeAdvertisingService&) { t.info->level = 0; };
    auto nothing = [](AdManager&, FakeAdvertisingService&) {};

    // Most rows differ from a passing one in a single condition. GalleryOpen needs nothing beyond
    // `ready`, because the default test data already refuses it. The offline banner is the special
    // row: the requester hears NoInternet at once, yet the service is still asked to show the
    // ready banner.
    const Case cases[] = {
        {"video shows", RV, "Default", ready, {}, {"ShowVideo(Default)"}, {"sim video True Default "}},
        {"video offline", RV, "Default", then(ready, offline), {NoNet}, {}, {"sim video False Default NoInternet"}},
        {"video while an interstitial shows", RV, "Default", then(ready, interstitialShowing), {NA}, {},
         {"sim video False Default NoAdAvailable"}},
        {"video locked", RV, "Default", then(ready, lock(RV)), {NA}, {}, {"sim video False Default NoAdAvailable"}},
        {"video, personal data deleted", RV, "Default", then(ready, deleted), {NA}, {},
         {"sim video False Default NoAdAvailable"}},
        {"video not ready", RV, "Default", nothing, {NA}, {}, {"sim video False Default NoAdAvailable"}},
        {"interstitial shows", IS, "Default", ready, {}, {"ShowInterstitial(Default)"},
         {"sim interstitial True Default "}},
        {"interstitial offline", IS, "Background", then(ready, offline), {NoNet}, {},
         {"sim interstitial False Background NoInternet"}},
        {"interstitial while a video shows", IS, "Default", then(ready, videoShowing), {NA}, {},
         {"sim interstitial False Default NoAdAvailable"}},
        {"interstitial locked", IS, "Default", then(ready, lock(IS)), {NA}, {},
         {"sim interstitial False Default NoAdAvailable"}},
        {"interstitial, switch off for the placement", IS, "GalleryOpen", ready, {NA}, {},
         {"sim interstitial False GalleryOpen NoAdAvailable"}},
        {"interstitial, subscription active", IS, "Default", then(ready, subscribed), {NA}, {},
         {"sim interstitial False Default NoAdAvailable"}},
        {"interstitial, level not above the minimum", IS, "Default", then(ready, levelZero), {NA}, {},
         {"sim interstitial False Default NoAdAvailable"}},
        {"interstitial not ready", IS, "Background", nothing, {NA}, {},
         {"sim interstitial False Background NoAdAvailable"}},
        {"banner shows", BN, "Default", ready, {}, {"ShowBanner(Default)"}, {}},
        {"banner offline", BN, "Default", then(ready, offline), {NoNet}, {"ShowBanner(Default)"}, {}},
        {"banner locked", BN, "Default", then(ready, lock(BN)), {NA}, {}, {}},
        {"banner while a video shows", BN, "Default", then(ready, videoShowing), {NA}, {}, {}},
        {"banner, subscription active", BN, "Default", then(ready, subscribed), {NA}, {}, {}},
        {"banner, level not above the minimum", BN, "Default", then(ready, levelZero), {NA}, {}, {}},
        {"banner not ready", BN, "Default", nothing, {NA}, {}, {}},
        {"a kind without controller", AdModule::None, "Default", ready, {NA}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes an offline row before the next manager starts; without it each row after "video
        // offline" would be refused for the network.
        Network("wifi");
        auto service = StartOne();
        c.setup(*this, *service);
        // The setup may itself have caused answers, calls or reports, such as hiding a banner or
        // starting a show. Emptying all three records here makes the checks below speak of the one
        // request that follows.
        results.clear();
        service->Calls();
        Reports();
        manager->TryShowAdByModule(c.module, c.placement, Record());
        EXPECT_EQ(results, c.answers);
        EXPECT_EQ(service->Calls(), c.asked);
        EXPECT_EQ(Reports(), c.reports);
        // The manager goes before the container it was started from is emptied, the same order the
        // fixture keeps in its TearDown.
        manager.reset();
        // Each row needs its own settings and manager, so the container is emptied. That also
        // drops the facade, the dispatcher and the sound registered in SetUp, which therefore have
        // to be registered again before the next StartOne.
        Services::ResetForTests();
        RegisterFacade();
        RegisterDispatcher();
        Services::CreateServiceSingleton<Modules::General::ISoundManager, BlockRecordingSound>(sound);
        info = std::make_shared<AdsTest::FakeInfo>();
    }
}

TEST_F(AdManager, ARewardedVideoBlocksSoundWhileItShowsAndItsSkipComesAfterTheUnblockAndTheCloseTime)
{
    auto service = StartOne();
    service->Video()->ready = true;
    std::vector<std::string> shows;
    manager->OnAdShow().Connect([&](AdModule m, AdActionResultType r) { shows.push_back(ToString(m) + " " + ToString(r)); });
    bool unblockedFirst = false;
    Engine::DateTime closeSeenByCallback;
    // The callback samples the state at the moment it is called. Checks made after Hidden returns
    // would pass in either order; only these captured values prove that the unblock and the close
    // time came before the answer.
    manager->TryShowAdByModule(RV, "Chest", [&](AdActionResultType r) {
        results.push_back(r);
        unblockedFirst = !sound->IsBlocked();
        closeSeenByCallback = manager->LastInterstitialShowDateTime();
    });
    // True before the service reports the show. The sound block is checked after Shown, and the
    // failed-show test confirms that an accepted request alone does not cause it.
    EXPECT_TRUE(manager->IsFullScreenAdShowing());
    service->Shown(RV);
    EXPECT_EQ(shows, (std::vector<std::string>{"RewardedVideo Success"}));
    EXPECT_EQ(sound->blocks, (std::vector<std::string>{"block Modules.Advertising.AdvertisingManager"}));
    EXPECT_TRUE(results.empty());

    service->Hidden(RV, AdActionResultType::Skip);
    EXPECT_EQ(results, (Results{AdActionResultType::Skip}));
    EXPECT_TRUE(unblockedFirst);
    // A rewarded video's close sets the interstitial show time too, so it also starts the
    // interstitial delay. The exact equality relies on the test clock standing still between the
    // callback and this line.
    EXPECT_EQ(closeSeenByCallback, Engine::DateTime::Now());
    EXPECT_FALSE(manager->IsFullScreenAdShowing());

    // One answer per request: a second hide pays nothing and changes nothing.
    service->Hidden(RV, Ok);
    EXPECT_EQ(results, (Results{AdActionResultType::Skip}));
    // Two entries, one block and one unblock: the repeated hide did not add another unblock, which
    // would have taken the count to -1.
    EXPECT_EQ(sound->blocks.size(), 2u);
}

TEST_F(AdManager, AFailedShowAnswersErrorOnceAndDoesNotRestartTheInterstitialDelay)
{
    auto service = StartOne();
    service->Video()->ready = service->InterstitialModule()->ready = true;
    manager->TryShowAdByModule(RV, "Default", Record());
    // A show event with an error is the final answer to the request; the requester does not have
    // to wait for a hide.
    service->Shown(RV, Err, "no fill");
    EXPECT_EQ(results, (Results{Err}));
    EXPECT_FALSE(manager->IsFullScreenAdShowing());
    EXPECT_TRUE(sound->blocks.empty()) << "a show that did not begin blocks nothing";
    service->Hidden(RV, Err);
    EXPECT_EQ(results, (Results{Err})) << "the requester heard its answer already";
    // MinValue means no close has been recorded, so the interstitial below passes without moving
    // the clock. Had the failed show or its hide set the time, that request would be refused for
    // the delay.
    EXPECT_EQ(manager->LastInterstitialShowDateTime(), Engine::DateTime::MinValue());

    service->Calls();
    manager->TryShowAdByModule(IS, "Default", Record());
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowInterstitial(Default)"}))
        << "the delay counts from a close only";
}

TEST_F(AdManager, AnInterstitialCountsItsShowAndTheNextOneWaitsItsDelayWithoutAReport)
{
    auto service = StartOne();
    service->InterstitialModule()->ready = true;
    manager->TryShowAdByModule(IS, "Default", Record());
    service->Shown(IS);
    // The count rises with the show event, before the ad is closed.
    EXPECT_EQ(manager->InterstitialTimesShown(), 1);
    service->Hidden(IS, Ok);
    EXPECT_EQ(results, (Results{Ok}));
    Reports();

    // 29 s after the close is inside the 30 s delay, so the request is refused. Unlike the
    // refusals in the decision table it sends no availability check, which is how the tests tell
    // this cause from the others.
    AdvanceClock(29.0);
    manager->TryShowAdByModule(IS, "Default", Record());
    EXPECT_EQ(results, (Results{Ok, NA}));
    EXPECT_TRUE(Reports().empty());
    // 29 + 1 makes exactly 30 s, which is enough, so the limit itself is allowed. It also shows
    // that the refused request at 29 s did not restart the delay.
    AdvanceClock(1.0);
    service->Calls();
    manager->TryShowAdByModule(IS, "Default", Record());
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowInterstitial(Default)"})) << "30 s on";
}

TEST_F(AdManager, HidingAFullScreenAdFromOutsideAnswersErrorAndThrows)
{
    auto service = StartOne();
    service->Video()->ready = true;
    manager->TryShowAdByModule(RV, "Default");
    try {
        // The requester's callback gets Error before the exception leaves the call, so a caller
        // sees both. The try block is used instead of EXPECT_THROW in order to check the message.
        manager->TryHideAdByModule(RV, Record());
        FAIL() << "no error";
    } catch (const Engine::NotImplementedException& e) {
        EXPECT_EQ(std::string(e.what()), "HideRewardedVideo method for IRewardedVideo not implemented");
    }
    // No interstitial is showing here, and the result is the same: the refusal does not depend on
    // a running ad.
    EXPECT_THROW(manager->TryHideAdByModule(IS, Record()), Engine::NotImplementedException);
    EXPECT_EQ(results, (Results{Err, Err}));
    // The service sent no hide event, yet the video no longer counts as showing after the hide
    // request.
    EXPECT_FALSE(manager->IsFullScreenAdShowing());
}

TEST_F(AdManager, TheBannerFollowsFullScreenAdsLocksAndThePlayersLevel)
{
    auto service = StartOne();
    auto* banner = service->BannerModule();
    banner->ready = true;
    service->Video()->ready = true;

    manager->TryShowAdByModule(BN, "Default", Record());
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"}));
    service->Shown(BN);
    EXPECT_EQ(results, (Results{Ok}));
    manager->TryShowAdByModule(BN, "Default", Record());
    EXPECT_EQ(results, (Results{Ok, Ok})) << "already showing: at once";
    EXPECT_TRUE(service->Calls().empty());

    // A full-screen ad hides it; its close brings it back.
    manager->TryShowAdByModule(RV, "Default");
    // The banner has to be hidden before the video is asked for. Reading the calls here also
    // empties them, so the next check proves that the banner came back through the video's hide.
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"HideBanner", "ShowVideo(Default)"}));
    service->Shown(RV);
    service->Hidden(RV, Ok);
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"}));
    service->Shown(BN);

    // Two locks of one reason and one unlock keep it locked.
    manager->LockAd(BN, "popup");
    manager->LockAd(BN, "popup");
    // Locks are counted per reason: the first hides the banner, the second only raises the count
    // to 2. The first unlock leaves 1 and changes nothing; the second reaches 0 and the banner is
    // shown again.
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"HideBanner"}));
    manager->UnlockAd(BN, "popup");
    EXPECT_TRUE(service->Calls().empty());
    EXPECT_FALSE(manager->IsBannerShowing());
    manager->UnlockAd(BN, "popup");
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"}));
    service->Shown(BN);

    // The subscription flag set to its value updates nothing; a change does.
    manager->SetIsSubscriptionShowing(false);
    EXPECT_TRUE(service->Calls().empty());
    manager->SetIsSubscriptionShowing(true);
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"HideBanner"}));
    manager->SetIsSubscriptionShowing(false);
    service->Shown(BN);
    // Discards the ShowBanner caused by the flag going back to false, so the check after the hide
    // request sees HideBanner alone.
    service->Calls();

    // Hidden by request, it comes back under "Default" when the player's level changes.
    manager->TryHideAdByModule(BN, Record());
    EXPECT_EQ(results.back(), Ok);
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"HideBanner"}));
    // Raises the level-change event by hand. After it the banner is wanted again, although the
    // last thing requested was a hide.
    info->levels.Emit(2);
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"}));
    EXPECT_TRUE(manager->IsNeedShowBanner());
}

TEST_F(AdManager, AFailedBannerShowAnswersErrorOnceAndAReadyBannerIsShownUnderDefault)
{
    auto service = StartOne();
    service->BannerModule()->ready = true;
    manager->TryShowAdByModule(BN, "Menu", Record());
    // The placement was "Menu" and the show failed. The later automatic show uses "Default", so
    // the placement of the earlier request is not carried over.
    service->Shown(BN, Err, "no fill");
    EXPECT_EQ(results, (Results{Err}));
    EXPECT_FALSE(manager->IsBannerShowing());
    service->Calls();

    // After a hide request, a banner that becomes ready is wanted again under "Default".
    manager->TryHideAdByModule(BN);
    EXPECT_FALSE(manager->IsNeedShowBanner());
    service->Respond(BN, Ok);
    EXPECT_TRUE(manager->IsNeedShowBanner());
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"}));
}

// A banner request that waits for its show event keeps its answer when another request
// (here the manager's own, on a ready answer) comes meanwhile.
TEST_F(AdManager, ABannerRequestWaitingForItsShowIsAnsweredByItEvenWhenAnotherComesFirst)
{
    auto service = StartOne();
    service->BannerModule()->ready = true;
    Results first;
    manager->TryShowAdByModule(BN, "Default", [&](AdActionResultType r) { first.push_back(r); });
    // The ready answer makes the manager request the banner itself while the first request is
    // still open. The risk under test is that this request replaces the stored callback and
    // `first` never hears anything.
    service->Respond(BN, Ok);
    manager->TryShowAdByModule(BN, "Default", Record());
    // A banner counts as showing once the service has been asked, so this request is answered
    // before any Shown event, while the first one keeps waiting for that event.
    EXPECT_EQ(results, (Results{Ok})) << "already showing: at once";
    EXPECT_TRUE(first.empty());
    service->Shown(BN);
    EXPECT_EQ(first, (Results{Ok}));
    EXPECT_EQ(results, (Results{Ok}));
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowBanner(Default)"})) << "asked once";
}

TEST_F(AdManager, OfTwoServicesTheFirstReadyShowsAndTheReportNamesTheOneTheScanLeft)
{
    auto first = std::make_shared<FakeAdvertisingService>("first");
    // The second service needs a class of its own because the manager keys services by type; two
    // of the same class make the start fail, as BadStartsAndLocks shows.
    auto second = std::make_shared<SecondFakeAdvertisingService>("second");
    Start({first, second});
    EXPECT_EQ(started, (std::vector<std::string>{"complete"}));
    second->Video()->ready = true;
    manager->TryShowAdByModule(RV, "Default", Record());
    EXPECT_TRUE(first->Calls().empty());
    EXPECT_EQ(second->Calls(), (std::vector<std::string>{"ShowVideo(Default)"}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"second video True Default "}));
    second->Shown(RV);
    second->Hidden(RV, Ok);

    // Now neither service is ready. The scan passes the first and ends on the second, so the
    // refusal is reported under "second" although no service was chosen.
    second->Video()->ready = false;
    manager->TryShowAdByModule(RV, "Default", Record());
    EXPECT_EQ(results, (Results{Ok, NA}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"second video False Default NoAdAvailable"}));
    EXPECT_EQ(manager->GetService<SecondFakeAdvertisingService>(), second);
}

TEST_F(AdManager, WithoutAServiceTheStartCompletesAtOnceAndRequestsAreRefusedWithoutReports)
{
    auto unsupported = std::make_shared<FakeAdvertisingService>("sim");
    unsupported->supported = false;
    AdvertisingManagerSettings::AbTestDataList abData{data};
    settings = std::make_shared<AdvertisingManagerSettings>(AdvertisingManagerSettings::AdServiceList{unsupported}, info, abData);
    Services::CreateServiceSingleton<Modules::General::IAdvertisingManagerSettings, AdvertisingManagerSettings>(settings);
    manager = std::make_shared<AdvertisingManager>();
    // Written out instead of calling Start, because Start pumps the main thread and would hide
    // whether completion came inside InitializeService itself.
    manager->InitializeService(Services::Container(), [this] { started.push_back("complete"); },
                               [this](Modules::General::IInitializableService*, InitializationStatus) { started.push_back("error"); });
    EXPECT_EQ(started, (std::vector<std::string>{"complete"})) << "inside the call, no frame";
    EXPECT_EQ(unsupported->initializeCalls, 0);
    journal.Clear();

    EXPECT_FALSE(manager->IsAdModuleByPlacementAvailable(RV, "Chest"));
    manager->TryShowAdByModule(RV, "Chest", Record());
    manager->TryShowAdByModule(IS, "Background", Record());
    Network("none");
    manager->TryShowAdByModule(RV, "Chest", Record());
    manager->TryShowAdByModule(IS, "Background", Record());
    // The same requests give NA online and NoNet offline, so the network is checked before the
    // lack of a service.
    EXPECT_EQ(results, (Results{NA, NA, NoNet, NoNet}));
    EXPECT_TRUE(Events().empty()) << "no controller has a service to report through";
    Engine::LogCapture capture;
    EXPECT_EQ(manager->GetService<FakeAdvertisingService>(), nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "Service with type TestSupport.FakeAdvertisingService is empty"));
}

TEST_F(AdManager, AReturnFromTheBackgroundAsksForABackgroundInterstitialOnTheNextFrame)
{
    auto service = StartOne();
    service->InterstitialModule()->ready = true;
    ZunKit::NativeScript::SendToBackground();
    EXPECT_TRUE(service->Calls().empty()) << "going away asks for nothing";
    ZunKit::NativeScript::BringToForeground();
    Engine::Runtime::Step(); // the return is reported
    // The return only schedules the request, so nothing is asked in the frame that reports it.
    EXPECT_TRUE(service->Calls().empty());
    Engine::Runtime::Step(); // the scheduler's call of delay 0
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowInterstitial(Background)"}));
}

TEST_F(AdManager, TheArmedInactivityTimerAsksForAnInactivityInterstitialOnceItsPlacementPasses)
{
    auto service = StartOne();
    service->InterstitialModule()->ready = true;
    data->SetDelayBetweenInactivityInterstitials(1.0f);
    // The condition is constantly true, so it never holds the count and the pointer alone decides
    // when time starts to add up.
    manager->CreateInactivityTimer([] { return true; });

    Engine::ScriptedInput::BeginTouch(0, {10, 10});
    // About 1.5 s at sixty frames a second, longer than the 1 s delay, so a touch that did not
    // count as activity would already have caused a request.
    Frames(90);
    EXPECT_TRUE(service->Calls().empty()) << "a held finger is activity";
    Engine::ScriptedInput::EndTouch(0);
    Frames(30);
    EXPECT_TRUE(service->Calls().empty());
    // 30 frames after the release are about 0.5 s, too short; 40 more make 70 frames, about 1.17
    // s, which passes the delay.
    Frames(40);
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowInterstitial(Inactivity)"}));
    Frames(30);
    EXPECT_TRUE(service->Calls().empty()) << "asked once: the show runs";
    // The count goes on growing while the interstitial is pending, so what prevents a second
    // request is the running show and not a reset of the timer.
    EXPECT_GT(manager->InactivityTime(), 1.0f);
    service->Shown(IS);
    service->Hidden(IS, Ok);
    EXPECT_EQ(manager->InactivityTime(), 0.0f) << "the answer resets the count";
}

TEST_F(AdManager, AShowWhoseHideNeverComesEndsWithErrorAfterTheTimeoutAndALateHideOnlyLogs)
{
    auto service = std::make_shared<FakeAdvertisingService>("sim");
    Start({service}, [](AdvertisingManagerSettings& s) { s.SetFullScreenAdTimeoutSeconds(2.0); });
    service->Video()->ready = true;
    service->InterstitialModule()->ready = true;
    std::vector<std::string> hides;
    manager->OnAdHide().Connect([&](AdModule m, AdActionResultType r) { hides.push_back(ToString(m) + " " + ToString(r)); });
    manager->TryShowAdByModule(RV, "Default", Record());
    service->Shown(RV);
    ASSERT_TRUE(sound->IsBlocked());

    Frames(115);
    EXPECT_TRUE(results.empty()) << "under 2 s of real time";
    // Both kinds are ready, so the interstitial is unavailable only because the video still counts
    // as showing just before the timeout.
    EXPECT_FALSE(manager->IsAdModuleByPlacementAvailable(IS, "Default")) << "the show still runs";
    Engine::LogCapture capture;
    Frames(10);
    EXPECT_EQ(results, (Results{Err}));
    EXPECT_EQ(hides, (std::vector<std::string>{"RewardedVideo Error"}));
    EXPECT_FALSE(sound->IsBlocked());
    Reports();
    // The interstitial is ready and nothing is showing any more. The refusal without a report is
    // the mark of the delay, which proves that the timeout recorded a close time.
    manager->TryShowAdByModule(IS, "Default", Record());
    EXPECT_EQ(results, (Results{Err, NA})) << "it counts as a close: the interstitial delay runs";
    EXPECT_TRUE(Reports().empty());
    // Drops the refusal just recorded, so the comparison after the late hide again covers the
    // video's answers alone.
    results = {Err};
    EXPECT_TRUE(capture.ContainsAny("got no hide within 2 s"));

    service->Hidden(RV, Ok);
    EXPECT_EQ(results, (Results{Err})) << "a late hide answers nobody";
    EXPECT_EQ(hides.size(), 1u);
    EXPECT_TRUE(capture.ContainsAny("is showing: ignored"));

    service->Calls();
    manager->TryShowAdByModule(RV, "Default", Record());
    EXPECT_EQ(service->Calls(), (std::vector<std::string>{"ShowVideo(Default)"})) << "served again";
}

TEST_F(AdManager, AServiceWhoseModulesLostAKindByItsStartReportIsLeftOutOfThatController)
{
    auto service = std::make_shared<FakeAdvertisingService>("sim");
    // With no status set the fake does not report its start by itself, which leaves time to change
    // its modules before ReportStart.
    service->startStatus.reset();
    Start({service});
    EXPECT_TRUE(started.empty()) << "the start waits for the report";
    // Removed after Start but before the report: the controllers take their modules when the
    // report arrives, so the rewarded-video one finds none and the interstitial one still gets its
    // service.
    service->Modules().erase(service->Modules().begin() + 2); // the rewarded video
    Engine::LogCapture capture;
    service->ReportStart(InitializationStatus::Success);
    Engine::MainThread::Pump();
    EXPECT_EQ(started, (std::vector<std::string>{"complete"}));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "[AdvertisingController] Service sim started without a "
                                                         "RewardedVideoModuleImplementor in its modules: it is left out"));
    EXPECT_TRUE(manager->RewardedVideo().AdvertisingServiceInfos().empty());
    EXPECT_EQ(manager->Interstitial().AdvertisingServiceInfos().size(), 1u);
    // Readiness makes no difference here: the controller holds no service, so the request is
    // refused and there is none to report through.
    service->Video()->ready = true;
    manager->TryShowAdByModule(RV, "Default", Record());
    EXPECT_EQ(results, (Results{NA}));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AdManager, BadStartsAndLocks)
{
    // No settings: Failed.
    manager = std::make_shared<AdvertisingManager>();
    // Start is not used because it would register settings; the failure arrives inside this call,
    // without a pump.
    manager->InitializeService(Services::Container(), [this] { started.push_back("complete"); },
                               [this](Modules::General::IInitializableService*, InitializationStatus status) {
                                   started.push_back(std::string("error ") + Modules::General::ToString(status));
                               });
    EXPECT_EQ(started, (std::vector<std::string>{"error Failed"}));

    // Two services of one class: the second's start report fails on the duplicate, the start fails.
    started.clear();
    Engine::LogCapture capture;
    Start({std::make_shared<FakeAdvertisingService>("a"), std::make_shared<FakeAdvertisingService>("b")});
    EXPECT_EQ(started, (std::vector<std::string>{"error Failed"}));
    EXPECT_TRUE(capture.ContainsAny("An item with the same key has already been added. Key: TestSupport.FakeAdvertisingService"));
    EXPECT_TRUE(manager->GetService<FakeAdvertisingService>()) << "the first one stays";

    // A rewarded-video placement named twice in the A/B data.
    auto rewards = std::make_shared<RewardSettingsData>();
    rewards->twice = true;
    manager = std::make_shared<AdvertisingManager>();
    // Initialize is called directly with the data list, without the container. The second "Chest"
    // is rejected with an exception, not silently merged with the first.
    EXPECT_THROW(manager->Initialize({}, info, {rewards}, std::nullopt, std::nullopt), Engine::ArgumentException);
    rewards->twice = false;
    manager = std::make_shared<AdvertisingManager>();
    // With the duplicate gone the same data is accepted. "Chest" then has settings, while "Win",
    // which is not in the list, throws instead of returning a default.
    manager->Initialize({}, info, {rewards, data}, std::nullopt, std::nullopt);
    EXPECT_EQ(manager->GetPlacementSettings("Chest").showAdsState, Modules::General::RewardedVideoShowingAdsState::None);
    EXPECT_THROW(manager->GetPlacementSettings("Win"), Engine::ArgumentException);

    // A lock of a kind without a list.
    EXPECT_THROW(manager->LockAd(AdModule::None, "x"), Engine::KeyNotFoundException);
    EXPECT_THROW(manager->UnlockAd(static_cast<AdModule>(8), "x"), Engine::KeyNotFoundException);
}

TEST_F(AdManager, TheCrossPromoServiceNameSendsNoShowAnswerOrClickAnalytics)
{
    // The class is the same fake the other tests use, so the name alone makes the manager keep
    // these events back.
    auto crossPromo = std::make_shared<FakeAdvertisingService>("crosspromo");
    Start({crossPromo});
    crossPromo->Video()->ready = true;
    manager->TryShowAdByModule(RV, "Default");
    // Discards what the request itself sent, so the final check covers only the ready answer,
    // show, click and hide that follow.
    Events();
    crossPromo->Respond(RV, Ok);
    crossPromo->Shown(RV);
    crossPromo->Click(RV);
    crossPromo->Hidden(RV, Ok);
    EXPECT_TRUE(Events().empty());
}
