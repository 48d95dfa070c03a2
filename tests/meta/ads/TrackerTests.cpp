// The ad analytics tracker: the module names of the ad analytics, the banner filter, and
// results sent by name, as they reach the analytics dispatcher.
#include "meta/ads/AdAnalyticsTracker.h"
#include "engine/types/Exceptions.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

using namespace Modules::Advertising;

namespace {

// Sends ad events through the tracker for a minimal ad service and compares what arrives in the
// fixture's journal, by name in one test and as full lines in the other. The tests hand the
// tracker the service and a module, the tracker builds the event, and the dispatcher registered in
// SetUp passes it on to the journal. Sent empties the journal after reading it, so each round of
// calls is judged alone.
struct Service final : Engine::Object, IAdvertisingService {
    Engine::Signal<IInitializable*, Modules::General::InitializationStatus> initialized;
    // Stays empty: the tests pass the module to each call, so no event here depends on this list.
    std::vector<std::shared_ptr<IEventAds>> modules;
    Engine::Signal<IInitializable*, Modules::General::InitializationStatus>& OnServiceInitialized() override
    {
        return initialized;
    }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool) override {}
    void Initialize() override {}
    bool IsSupportedByCurrentPlatform() const override { return true; }
    // This name becomes part of each event name, as in sim_video_show and af_sim_ilrd_revenue, so
    // changing it changes the expected strings.
    std::string ServiceName() const override { return "sim"; }
    const std::vector<std::shared_ptr<IEventAds>>& SupportedAdsModules() const override { return modules; }
};

class Tracker : public AnalyticsTest::Fixture {
protected:
    void SetUp() override
    {
        AnalyticsTest::Fixture::SetUp();
        RegisterFacade();
        RegisterDispatcher();
    }
    // The names of the events the calls sent, in order.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> names;
        // Cuts a five-character prefix such as "all: " and stops before the parameters. In "all:
        // sim_video_show(delay=2" the bracket is at index 19, so 14 characters are taken, giving
        // sim_video_show. A line shorter than five characters would make substr throw.
        for (const std::string& line : journal.Lines()) names.push_back(line.substr(5, line.find('(') - 5));
        journal.Clear();
        return names;
    }
    void SendAll(AdModule module)
    {
        // The order of these seven calls is the order of the names in the expected lists, so a
        // call added or moved here changes every case below.
        tracker.SendAdRequested(service, module, "u");
        tracker.SendAdRespond(service, module, 1, AdActionResultType::NotAvailable, "", "u");
        tracker.SendImpressionDataReceive(service, module, "{}", "u", 0.25f);
        tracker.SendAdShow(service, module, AdActionResultType::Error, 2, "failed", "u", "Win");
        tracker.SendAdClick(service, module, "u", "Win");
        tracker.SendAdExpire(service, module, 3, "u");
        tracker.SendAdAvailabilityCheck(service, module, false, "Win", "NoAdAvailable");
    }

    Service service;
    AdAnalyticsTracker tracker;
};

} // namespace

TEST_F(Tracker, EachModuleSendsUnderItsAnalyticsNameAndBannersOnlyShowClickAndImpression)
{
    struct Case {
        AdModule module;
        std::vector<std::string> sent;
    };
    // The rewarded video module goes out as "video" and None under its own name. The revenue event
    // is the same in all four cases because its name carries the service but not the module. A
    // banner drops the request, answer, expire and availability events, which leaves three of
    // seven.
    const Case cases[] = {
        {AdModule::Interstitial,
         {"sim_interstitial_request", "sim_interstitial_answer", "af_sim_ilrd_revenue", "sim_interstitial_show",
          "sim_interstitial_click", "sim_interstitial_expire", "sim_interstitial_availability_check"}},
        {AdModule::RewardedVideo,
         {"sim_video_request", "sim_video_answer", "af_sim_ilrd_revenue", "sim_video_show", "sim_video_click",
          "sim_video_expire", "sim_video_availability_check"}},
        {AdModule::Banner, {"af_sim_ilrd_revenue", "sim_banner_show", "sim_banner_click"}},
        {AdModule::None,
         {"sim_None_request", "sim_None_answer", "af_sim_ilrd_revenue", "sim_None_show", "sim_None_click", "sim_None_expire",
          "sim_None_availability_check"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.module));
        SendAll(c.module);
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(Tracker, ResultsGoByNameWithTheirOtherValues)
{
    tracker.SendAdShow(service, AdModule::RewardedVideo, AdActionResultType::Error, 2, "failed", "u1", "Revive");
    tracker.SendAdRespond(service, AdModule::Interstitial, 5, AdActionResultType::NotAvailable, "none", "u2");
    // A copy taken without clearing the journal, so the count at the end of the test still
    // includes these two lines.
    const auto lines = journal.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "all: sim_video_show(delay=2, placement=Revive, unit_id=u1, status=Error, error_description=failed, "
                        "session_id=)");
    EXPECT_EQ(lines[1], "all: sim_interstitial_answer(delay=5, unit_id=u2, status=NotAvailable, error_description=none, "
                        "session_id=)");
    // The value 3 has no analytics name, so the call throws. The count below stays at 2, which
    // shows that the throw comes before anything is sent.
    EXPECT_THROW(tracker.SendAdShow(service, static_cast<AdModule>(3), AdActionResultType::Success, 0, "", "", ""),
                 Engine::KeyNotFoundException)
        << "no analytics name for a module outside the list";
    EXPECT_EQ(journal.Lines().size(), 2u);
}
