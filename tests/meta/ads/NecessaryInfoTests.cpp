// The necessary-info source: facts from the store, the privacy service and the statistics
// manager, each looked up at its read until found, and events that can fire only once
// their fact has been read.
#include "framework/storage/StatisticsManager.h"
#include "tests/meta/ads/AdsFixture.h"

using Modules::Advertising::AdsNecessaryInfoServiceImplementation;
using Modules::General::Services;

namespace AdsTest {

// Sells one product that the test may mark bought, and a subscription switch.
class FakeStore : public Engine::Object, public Modules::General::IStoreManager {
public:
    bool subscribed = false;
    std::set<std::string> bought;

    bool HasAnyActiveSubscription() const override { return subscribed; }
    // Only this overload, by identifier, looks at `bought`. The one that takes a store item
    // answers false whatever the set holds.
    bool IsStoreItemPurchased(const std::string& identifier) override { return bought.count(identifier) > 0; }
    Engine::Signal<const StoreItemPtr&>& ItemDataReceived() override { return itemDataReceived; }
    Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() override { return purchaseComplete; }
    Engine::Signal<const RestorePurchasesResultPtr&>& RestorePurchasesComplete() override { return restoreComplete; }
    // Neither purchase call does anything, and the callback is never run. Tests imitate a finished
    // purchase by emitting `purchaseComplete` themselves.
    void PurchaseItem(const StoreItemPtr&, PurchaseItemCallback) override {}
    void PurchaseItem(const std::string&, PurchaseItemCallback) override {}
    bool IsRestorePurchasesImplemented() const override { return true; }
    void RestorePurchases(RestorePurchasesCallback) override {}
    std::vector<StoreItemPtr> StoreItems() const override { return {}; }
    bool IsSandboxEnvironment() const override { return true; }
    StoreItemPtr GetStoreItem(const std::string&) override { return nullptr; }
    bool IsStoreItemPurchased(const StoreItemPtr&) const override { return false; }
    std::vector<StoreItemPtr> GetActiveSubscriptions() const override { return {}; }
    void ConfirmPendingPurchase(const PurchaseItemResultPtr&) override {}
    bool IsInitialized() const override { return true; }

    // Public so that a test can emit them directly. The accessors above return references to these
    // same objects, so whoever connects through the interface hears those emits.
    Engine::Signal<const StoreItemPtr&> itemDataReceived;
    Engine::AnswerSignal<const PurchaseItemResultPtr&> purchaseComplete;
    Engine::Signal<const RestorePurchasesResultPtr&> restoreComplete;
};

// No class implements the privacy service in the game; a test's own one stands in.
class FakePrivacy : public Engine::Object, public Modules::General::IPrivacyManager {
public:
    bool deleted = false;
    bool IsPrivacyButtonAvailable() const override { return true; }
    void GetTermsAndPolicyURI(TermsAndPolicyCallback callback) override { callback(true, "https://example.org/terms"); }
    bool WasPersonalDataDeleted() const override { return deleted; }
};

} // namespace AdsTest

// Ties each fake to the interface it is registered under. The macros stand outside the namespace
// and therefore use full names.
BRIM_TYPE(AdsTest::FakeStore, "AdsTest", .Implements<Modules::General::IStoreManager>())
BRIM_TYPE(AdsTest::FakePrivacy, "AdsTest", .Implements<Modules::General::IPrivacyManager>())

namespace {

using AdsTest::FakePrivacy;
using AdsTest::FakeStore;

class NecessaryInfo : public AdsTest::AdsFixture {
protected:
    // The registry and the test share one object, so a field changed through the returned pointer
    // is seen at the next read. Tests choose when to call this, since registering before or after
    // the first read is part of what they check.
    std::shared_ptr<FakeStore> RegisterStore()
    {
        auto store = std::make_shared<FakeStore>();
        Services::CreateServiceSingleton<Modules::General::IStoreManager, FakeStore>(store);
        return store;
    }
    // Registers the real statistics manager and not a fake, so the level events in these tests
    // follow its own rules.
    std::shared_ptr<Corvel::StatisticsManager> RegisterStatistics()
    {
        auto statistics = std::make_shared<Corvel::StatisticsManager>();
        Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(statistics);
        return statistics;
    }
};

} // namespace

TEST_F(NecessaryInfo, WithoutServicesNothingIsBoughtOrDeletedAndTheLevelIsMinusOne)
{
    // Built while no service is registered, which shows that construction needs none of them.
    AdsNecessaryInfoServiceImplementation facts("no_ads");
    EXPECT_FALSE(facts.IsSubscriptionActive());
    EXPECT_FALSE(facts.IsNoAdsActive());
    EXPECT_FALSE(facts.IsPersonalDataDeleted());
    EXPECT_EQ(facts.CurrentPlayerLevel(), -1);

    // Services registered later are found at the next read.
    auto store = RegisterStore();
    // The same `facts` object has already looked for a store and found none. The expectations
    // below hold only if a failed lookup is not remembered.
    store->subscribed = true;
    store->bought = {"no_ads"};
    RegisterStatistics()->SetCurrentLevelNumber(4);
    EXPECT_TRUE(facts.IsSubscriptionActive());
    EXPECT_TRUE(facts.IsNoAdsActive());
    EXPECT_EQ(facts.CurrentPlayerLevel(), 4);
}

TEST_F(NecessaryInfo, APurchaseOrARestoreRaisesTheListUpdateOnceTheStoreWasRead)
{
    auto store = RegisterStore();
    AdsNecessaryInfoServiceImplementation facts("");
    int updates = 0;
    facts.OnPurchasesListUpdate().Connect([&updates] { ++updates; });
    // The payload is null here and in the later emits, so the handlers must raise the update
    // without looking into the result.
    store->purchaseComplete.Emit(nullptr);
    store->restoreComplete.Emit(nullptr);
    EXPECT_EQ(updates, 0) << "nothing fires before the first read";

    // This read does more than check a value: it finds the store and connects to its events.
    // Without it the count below would stay at 0.
    EXPECT_FALSE(facts.IsNoAdsActive()) << "the game sells no ads removal";
    // A handler's answer comes back through Emit. This emit brings the count to 1 and the restore
    // after it to 2.
    EXPECT_FALSE(store->purchaseComplete.Emit(nullptr)) << "the handler leaves the purchase pending for others";
    store->restoreComplete.Emit(nullptr);
    EXPECT_EQ(updates, 2);
    // Reads another fact from the same store. If each read connected again, the next restore would
    // be heard twice and the count would be 4 instead of 3.
    facts.IsSubscriptionActive();
    store->restoreComplete.Emit(nullptr);
    EXPECT_EQ(updates, 3) << "subscribed once only";
}

TEST_F(NecessaryInfo, ALevelChangeRaisesTheNewLevelOnceTheLevelWasRead)
{
    auto statistics = RegisterStatistics();
    AdsNecessaryInfoServiceImplementation facts;
    std::vector<int> levels;
    facts.OnPlayerLevelUpdate().Connect([&levels](int level) { levels.push_back(level); });
    // The level changes before anyone has read it, so no event comes, yet the read that follows
    // still returns the current 2.
    statistics->SetCurrentLevelNumber(2);
    EXPECT_TRUE(levels.empty()) << "nothing fires before the first read";
    EXPECT_EQ(facts.CurrentPlayerLevel(), 2);
    statistics->SetCurrentLevelNumber(3);
    // Setting 3 a second time is not a change, so the list holds a single 3 and not two.
    statistics->SetCurrentLevelNumber(3);
    EXPECT_EQ(levels, std::vector<int>{3}) << "raised on a change only, with the level read anew";
}

TEST_F(NecessaryInfo, ItsSubscriptionsEndWithIt)
{
    auto store = RegisterStore();
    auto statistics = RegisterStatistics();
    {
        // The inner scope ends the object's life while the store and the statistics manager live
        // on.
        AdsNecessaryInfoServiceImplementation facts;
        // Both reads are needed, since subscriptions start only at a read. Without them nothing
        // would be connected and the emits below would prove nothing.
        facts.IsNoAdsActive();
        facts.CurrentPlayerLevel();
    }
    store->purchaseComplete.Emit(nullptr);
    store->restoreComplete.Emit(nullptr);
    statistics->SetCurrentLevelNumber(9); // would reach a destroyed object otherwise (asan)
    // There is no value to compare. The test passes by getting here after the three events have
    // been raised.
    SUCCEED();
}

TEST_F(NecessaryInfo, APrivacyServiceAnswersForPersonalDataAndItsEventArrivesOnceRead)
{
    AdsNecessaryInfoServiceImplementation facts;
    int detected = 0;
    facts.OnPersonalDataDeletingDetect().Connect([&detected] { ++detected; });
    EXPECT_FALSE(facts.IsPersonalDataDeleted()) << "none registered";
    // The fact was read just before, but no service was found, and such a read does not subscribe.
    // The event therefore goes unheard.
    Corvel::Ioc::EventDispatcher::Dispatch(Modules::General::PrivacyPersonalDataDeletingDetected{});
    EXPECT_EQ(detected, 0);

    auto privacy = std::make_shared<FakePrivacy>();
    Services::CreateServiceSingleton<Modules::General::IPrivacyManager, FakePrivacy>(privacy);
    // Set after registration, which works because the registry holds this same object.
    privacy->deleted = true;
    // The first read that finds the service, and so the one that starts the subscription. The
    // dispatch after it is counted, while the earlier one is not made up for, which leaves the
    // total at 1.
    EXPECT_TRUE(facts.IsPersonalDataDeleted());
    Corvel::Ioc::EventDispatcher::Dispatch(Modules::General::PrivacyPersonalDataDeletingDetected{});
    EXPECT_EQ(detected, 1);
}

