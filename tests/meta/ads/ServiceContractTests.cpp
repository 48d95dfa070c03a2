// The ad service contract's event source: each raise reaches the subscribers with the
// owning service, the implementor's kind and the values in the contract's order, and
// subscriptions may change from several threads while events are raised.
#include "meta/ads/AdvertisingService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Modules::Advertising;

namespace {

// The smallest service that can own ad modules. The set-up calls do nothing and the module list
// stays empty; what the tests use is the name, "sim", by which the events show who raised them.
struct Service final : Engine::Object, IAdvertisingService {
    Engine::Signal<IInitializable*, Modules::General::InitializationStatus> initialized;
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
    std::string ServiceName() const override { return "sim"; }
    const std::vector<std::shared_ptr<IEventAds>>& SupportedAdsModules() const override { return modules; }
};

// Takes over the base constructors, which receive the owning service. The tests declare the
// service before its modules, so it is destroyed after them. Availability is a plain flag and
// showing does nothing, because the events are raised by hand.
struct Video final : RewardedVideoModuleImplementor {
    using RewardedVideoModuleImplementor::RewardedVideoModuleImplementor;
    bool available = false;
    bool IsVideoAvailable() const override { return available; }
    void SetIsVideoAvailable(bool value) override { available = value; }
    void ShowVideo(const std::string&) override {}
};

// The cross-promotion counterpart, with a second flag for the subscription popup. The two flags
// are independent of each other.
struct CrossPromo final : CrossPromoModuleImplementor {
    using CrossPromoModuleImplementor::CrossPromoModuleImplementor;
    bool available = false, subscriptionPopup = false;
    bool IsInterstitialAvailable() const override { return available; }
    void SetIsInterstitialAvailable(bool value) override { available = value; }
    bool IsSubscriptionPopupActive() const override { return subscriptionPopup; }
    void SetIsSubscriptionPopupActive(bool value) override { subscriptionPopup = value; }
    void ShowInterstitial() override {}
};

// Asks the service pointer that came with the event for its name, so each recorded line proves
// which service was passed on.
std::string Text(IAdvertisingService* s, AdModule m) { return s->ServiceName() + "/" + ToString(m); }

} // namespace

TEST(AdEvents, EachRaiseCarriesTheServiceTheKindAndItsValuesInOrder)
{
    Service service;
    Video video(&service);
    CrossPromo crossPromo(&service);
    std::vector<std::string> seen;
    // One shared list for all handlers, so the final comparison checks the order of the events as
    // well as their content.
    auto add = [&seen](std::string line) { seen.push_back(std::move(line)); };
    video.OnImpressionDataReceive().Subscribe([&](IAdvertisingService* s, AdModule m, const std::string& json,
                                                   const std::string& id, float revenue) {
        add(Text(s, m) + " impression " + json + " " + id + " " + std::to_string(revenue));
    });
    video.OnAdRequested().Subscribe([&](IAdvertisingService* s, AdModule m, const std::string& id) {
        add(Text(s, m) + " requested " + id);
    });
    // Here the delay comes before the result; in the show event below the result comes first.
    // Handlers must follow the order of their own event.
    video.OnAdRespond().Subscribe([&](IAdvertisingService* s, AdModule m, int delay, AdActionResultType r,
                                      const std::string& error, const std::string& id) {
        add(Text(s, m) + " answer " + std::to_string(delay) + " " + ToString(r) + " " + error + " " + id);
    });
    video.OnAdShow().Subscribe([&](IAdvertisingService* s, AdModule m, AdActionResultType r, int delay,
                                   const std::string& error, const std::string& id) {
        add(Text(s, m) + " show " + ToString(r) + " " + std::to_string(delay) + " " + error + " " + id);
    });
    video.OnAdHide().Subscribe([&](IAdvertisingService* s, AdModule m, AdActionResultType r, const std::string& error,
                                   const std::string& id) { add(Text(s, m) + " hide " + ToString(r) + " " + error + " " + id); });
    video.OnAdClick().Subscribe([&](IAdvertisingService* s, AdModule m, const std::string& id) {
        add(Text(s, m) + " click " + id);
    });
    video.OnAdExpire().Subscribe([&](IAdvertisingService* s, AdModule m, int delay, const std::string& id) {
        add(Text(s, m) + " expire " + std::to_string(delay) + " " + id);
    });
    crossPromo.OnAdShow().Subscribe([&](IAdvertisingService* s, AdModule m, AdActionResultType r, int, const std::string&,
                                        const std::string&) { add(Text(s, m) + " cross show " + ToString(r)); });

    // Each raise has an id of its own, u1 to u7, so an event that reached the wrong handler would
    // show in the list.
    video.Invoke_OnImpressionDataReceive("{}", "u1", 0.5f);
    video.Invoke_OnAdRequested("u2");
    video.Invoke_OnAdRespond(3, AdActionResultType::Success, "", "u3");
    video.Invoke_OnAdShow(AdActionResultType::Error, 4, "no fill", "u4");
    video.Invoke_OnAdHide(AdActionResultType::Skip, "", "u5");
    video.Invoke_OnAdClick("u6");
    video.Invoke_OnAdExpire(7, "u7");
    // 9 is not a named result, so its text is the number, and the recorded line ends in "show 9".
    crossPromo.Invoke_OnAdShow(static_cast<AdActionResultType>(9), 0, "", "");
    // An empty error text leaves two spaces in a row, as in "Success  u3". The revenue has six
    // decimals because std::to_string writes floats that way.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "sim/RewardedVideo impression {} u1 0.500000",
                        "sim/RewardedVideo requested u2",
                        "sim/RewardedVideo answer 3 Success  u3",
                        "sim/RewardedVideo show Error 4 no fill u4",
                        "sim/RewardedVideo hide Skip  u5",
                        "sim/RewardedVideo click u6",
                        "sim/RewardedVideo expire 7 u7",
                        "sim/Interstitial cross show 9",
                    }))
        << "a cross promotion is of kind Interstitial";

    // Without subscribers a raise does nothing; an implementor is reached through its interfaces.
    CrossPromo quiet(&service);
    quiet.Invoke_OnAdClick("x");
    // Held only as an event source, the object is asked at run time for its other interfaces: the
    // cross promotion is found, the rewarded video gives a null pointer.
    std::shared_ptr<IEventAds> asEvents = std::make_shared<CrossPromo>(&service);
    auto asCrossPromo = std::dynamic_pointer_cast<ICrossPromo>(asEvents);
    ASSERT_TRUE(asCrossPromo);
    asCrossPromo->SetIsSubscriptionPopupActive(true);
    EXPECT_TRUE(asCrossPromo->IsSubscriptionPopupActive());
    EXPECT_FALSE(std::dynamic_pointer_cast<IRewardedVideo>(asEvents));
}

TEST(AdEvents, UnsubscribingStopsOneSubscriberAndAnUnknownTokenChangesNothing)
{
    Service service;
    Video video(&service);
    std::vector<int> calls;
    // The returned token is the only handle for removing this subscriber later.
    const auto first = video.OnAdClick().Subscribe([&](IAdvertisingService*, AdModule, const std::string&) { calls.push_back(1); });
    video.OnAdClick().Subscribe([&](IAdvertisingService*, AdModule, const std::string&) { calls.push_back(2); });
    // A null handler is not added, and the token 0 says so.
    EXPECT_EQ(video.OnAdClick().Subscribe(nullptr), 0u);
    video.Invoke_OnAdClick("a");
    EXPECT_TRUE(video.OnAdClick().Unsubscribe(first));
    // The token is used up by the first removal, so the second attempt reports false and leaves
    // the other subscriber alone.
    EXPECT_FALSE(video.OnAdClick().Unsubscribe(first));
    EXPECT_FALSE(video.OnAdClick().Unsubscribe(12345));
    video.Invoke_OnAdClick("b");
    // The first click reaches both, giving 1 and 2. The second reaches only the one that stayed,
    // giving another 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(AdEvents, SubscriptionsFromSeveralThreadsAreNeitherLostNorDoubled)
{
    Service service;
    Video video(&service);
    std::atomic<int> calls{0};
    // 4 threads with 500 subscriptions each make 2000. Each thread removes every second one of its
    // own, so 1000 remain.
    constexpr int kThreads = 4, kEach = 500;
    std::atomic<bool> stop{false};
    // Raises events without pause while the others subscribe and unsubscribe, so the subscriber
    // list is read and changed at the same time.
    std::thread raiser([&] {
        while (!stop) video.Invoke_OnAdRequested("x");
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // The tokens belong to one thread, so this list needs no lock.
            std::vector<AdRequestedEvent::Token> mine;
            for (int i = 0; i < kEach; ++i)
                mine.push_back(video.OnAdRequested().Subscribe([&calls](IAdvertisingService*, AdModule, const std::string&) {
                    // The counter is atomic because the raising thread runs these handlers while
                    // other threads are still at work.
                    ++calls;
                }));
            // Every second one goes again.
            for (std::size_t i = 0; i < mine.size(); i += 2) EXPECT_TRUE(video.OnAdRequested().Unsubscribe(mine[i]));
        });
    // The subscribing threads finish first, with events raised to the very end. Only then is the
    // raiser told to stop; joining it before that would wait forever.
    for (auto& t : threads) t.join();
    stop = true;
    raiser.join();
    // Clears the calls counted during the race. This has to come after the raiser has ended, or a
    // late raise could add to the new count.
    calls = 0;
    video.Invoke_OnAdRequested("y");
    // One raise with no other thread running counts each remaining subscriber once. A lost
    // subscription would give less than 1000, a doubled one more.
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}
