// The store's start: the product configuration and one platform start, online at once and
// offline at the network's return only; a second start and missing services refused; the
// start through the queue, where a broken catalogue stops it.
#include "tests/meta/store/StoreFixture.h"

#include "framework/startup/InitializationQueue.h"

#include <gtest/gtest.h>

namespace StoreTest {
namespace {

using Modules::General::InitializationQueue;
using Modules::General::InitializationQueueConfiguration;
using Modules::General::InitializationStatus;
using Modules::General::Services;

using StoreStartTest = Fixture;

// Initialize returns an empty string on success, and the platform's answer comes with a later
// frame. The checks before Step therefore see a requested start, and those after it see a finished
// one.
TEST_F(StoreStartTest, OnlineTheStoreStartsThePlatformOnceAndItsItemsGetTheirData)
{
    sim->SetAnswer(PurchasingSim::OwnedAnswer,
                   std::string(R"([{"id": "com.brimrock.game.iap.vip", "purchaseDate": "2024-05-01T10:00:00Z"}])"));
    StandardCatalogue();
    std::vector<std::string> received;
    // StartStore is not used here because it steps a frame itself: the handler has to be connected
    // before Initialize, and the waiting state has to be seen before the first frame.
    store = std::make_shared<StoreManager>();
    store->ItemDataReceived().Connect([&](const StoreItemPtr& item) { received.push_back(item->Identifier()); });
    store->SetReporterFactory([this](const auto&, const auto&, const auto&, const auto&) { return reporter; });
    ASSERT_EQ(store->Initialize(settings, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr, nullptr), "");
    EXPECT_TRUE(store->IsPlatformStartRequested());
    EXPECT_FALSE(store->IsInitialized()) << "the platform answers later";
    Engine::Runtime::Step();

    ASSERT_TRUE(store->IsInitialized());
    EXPECT_EQ(PurchasingSim::StartCount(), 1);
    // Items report in catalogue order. The closed item is among them although the store's answer
    // marks it unavailable, and the log line at the end counts it too, which makes 4 of 4.
    EXPECT_EQ(received, (std::vector<std::string>{"gems", "noads", "vip", "closed"}));
    EXPECT_EQ(reporter->startReports, 1);
    auto gems = store->GetStoreItem("gems");
    EXPECT_EQ(gems->Status(), StoreItemStatus::Actual);
    EXPECT_EQ(gems->LocalizedPrice(), "$0.99");
    EXPECT_EQ(gems->RealPrice(), "0.99");
    EXPECT_EQ(gems->Title(), "Gems");
    EXPECT_EQ(gems->Description(), "A pile of gems");
    EXPECT_EQ(gems->CurrencyCode(), "USD");
    auto vip = store->GetStoreItem("vip");
    ASSERT_TRUE(vip->SubscriptionInfo());
    EXPECT_EQ(vip->SubscriptionInfo()->PurchaseDate().ToString("yyyy-MM-dd"), "2024-05-01");
    EXPECT_TRUE(store->HasAnyActiveSubscription());
    // This compares pointers, so the list has to hold the same item object that GetStoreItem
    // returned and not a copy.
    EXPECT_EQ(store->GetActiveSubscriptions(), std::vector<StoreItemPtr>{vip});
    EXPECT_TRUE(capture->ContainsAny("4 of 4 catalogue items are actual"));
}

TEST_F(StoreStartTest, AnEmptyCatalogueStartsWithNoActualItems)
{
    // An empty list is a valid catalogue and differs from null settings, which Initialize refuses.
    Catalogue({});
    ASSERT_EQ(StartStore(), "");
    EXPECT_TRUE(store->IsInitialized());
    EXPECT_TRUE(store->StoreItems().empty());
    EXPECT_TRUE(capture->ContainsAny("0 of 0 catalogue items are actual"));
}

TEST_F(StoreStartTest, OfflineTheStoreWaitsAndStartsOnceAtTheFirstConnection)
{
    for (std::int32_t connected : {1, 2}) {
        SCOPED_TRACE(connected);
        // The framework ran SetUp once before the body and runs TearDown once after it, so this
        // pair gives each pass a new capture and a start count of 0. TearDown has to come first
        // because it reads the capture that SetUp replaces.
        TearDown();
        SetUp();
        sim->SetAnswer("ZuNetworkReachabilityNetworkStatus", 0);
        StandardCatalogue();
        ASSERT_EQ(StartStore(), "");
        EXPECT_FALSE(store->IsPlatformStartRequested());
        EXPECT_EQ(PurchasingSim::StartCount(), 0);
        EXPECT_TRUE(capture->ContainsAny("the device is offline"));

        Network(0);
        EXPECT_EQ(PurchasingSim::StartCount(), 0);
        Network(connected);
        EXPECT_EQ(PurchasingSim::StartCount(), 1);
        EXPECT_TRUE(store->IsInitialized());
        Network(0);
        // The second return uses the other connected value, 2 after 1 or 1 after 2, so a different
        // kind of connection is shown not to start the platform again.
        Network(connected == 1 ? 2 : 1);
        EXPECT_EQ(PurchasingSim::StartCount(), 1) << "later changes start nothing";
    }
}

TEST_F(StoreStartTest, AStartIsRefusedTwiceAndWithoutItsServices)
{
    StandardCatalogue();
    ASSERT_EQ(StartStore(), "");
    EXPECT_EQ(store->Initialize(settings, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr, nullptr),
              "StoreManager: StoreManager is already initialized.");
    EXPECT_EQ(PurchasingSim::StartCount(), 1);

    const std::string missing = "StoreManager: can't initialize StoreManager because Modules.InAppPurchase.IStoreSettings == "
                                "null and/or Modules.General.Utilities.IAdvertisingIdentifier == null!";
    auto other = std::make_shared<StoreManager>();
    EXPECT_EQ(other->Initialize(settings, nullptr, nullptr, nullptr, nullptr), missing);
    // The refusal just before left this store uninitialized; otherwise the answer here would be
    // that it is already initialized.
    EXPECT_EQ(other->Initialize(nullptr, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr, nullptr),
              missing);

    // Through the queue's entry: the error is logged and reported as Failed.
    int completes = 0;
    std::vector<InitializationStatus> errors;
    // The container is empty, so the store finds no settings and no identifier service. The
    // failure calls the error callback once and the completion callback not at all.
    other->InitializeService(
        std::make_shared<Corvel::Ioc::ServiceContainer>(), [&] { ++completes; },
        [&](Modules::General::IInitializableService*, InitializationStatus status) { errors.push_back(status); });
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(errors, std::vector<InitializationStatus>{InitializationStatus::Failed});
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, missing));
    EXPECT_EQ(PurchasingSim::StartCount(), 1);
}

TEST_F(StoreStartTest, AFailedPlatformStartIsNotRetriedAndRefusesEverything)
{
    PurchasingSim::ScriptStart({PurchasingSim::Reply::Fail, Engine::Sdk::InitializationFailureReason::AppNotKnown});
    StandardCatalogue();
    // The start still returns an empty string, because the failure arrives with the platform's
    // answer a frame later and is seen in the log and in IsInitialized.
    ASSERT_EQ(StartStore(), "");
    EXPECT_FALSE(store->IsInitialized());
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, "StoreManager: initialization failed: AppNotKnown"));
    // A purchase on a failed store still calls back, with a result that carries InvalidState. Its
    // message names the full product id, com.brimrock.game.iap.gems, although the caller passed
    // gems.
    Buy("gems");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->ResultCode(), PurchaseItemResultCode::InvalidState);
    EXPECT_EQ(results[0]->Message(), "StoreManager: cannot start purchase operation for " + AppProductId("gems") +
                                         " because native store manager hasn't been initialized yet.");
    // Five seconds are 5 * 60 + 2 = 302 frames, in which a retry would raise the count to 2.
    Wait(5);
    EXPECT_EQ(PurchasingSim::StartCount(), 1);
    EXPECT_EQ(store->GetStoreItem("gems")->Status(), StoreItemStatus::Outdated);
}

class StoreQueueTest : public Fixture {
protected:
    // The start-up queue over the advertising-id service, the catalogue and the store.
    void RunQueue()
    {
        // The store comes last because it needs the two services bound before it. The catalogue
        // binding carries the ready settings object, so a test can compare it with what gets
        // registered.
        InitializationQueueConfiguration config;
        config.serviceBindings.push_back({"ZunKit.AdvertisingIdentifierService, Brimrock", {}, nullptr});
        config.serviceBindings.push_back({"Modules.InAppPurchase.StoreSettings, Brimrock", {}, settings});
        config.serviceBindings.push_back({"Modules.InAppPurchase.StoreManager, Brimrock", {}, nullptr});
        InitializationQueue::Instance()
            .SetOnComplete([this] { ++completes; })
            .SetOnError([this](Modules::General::IInitializableService*, Engine::ObjectPtr, InitializationStatus status) {
                errors.push_back(status);
            })
            .Apply(config);
        // Waiting for an error as well lets a stopped queue end the loop at once instead of
        // running to the limit.
        BrimTest::StepUntil([&] { return completes > 0 || !errors.empty(); }, 2000);
        Engine::Runtime::Step();
    }
    int completes = 0;
    std::vector<InitializationStatus> errors;
};

TEST_F(StoreQueueTest, TheQueueRegistersTheCatalogueAndTheStore)
{
    StandardCatalogue();
    // StandardCatalogue has registered the settings itself. Clearing the registry removes that
    // entry, while the settings member keeps the object alive, so what is found at the end was
    // registered by the queue.
    Services::ResetForTests();
    RunQueue();
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(errors.empty());
    auto registered = Services::StoreManager();
    ASSERT_TRUE(registered);
    EXPECT_TRUE(registered->IsInitialized());
    EXPECT_EQ(registered->StoreItems().size(), 4u);
    EXPECT_EQ(Services::GetService<IStoreSettings>(), std::static_pointer_cast<IStoreSettings>(settings));
}

TEST_F(StoreQueueTest, ACatalogueEntryWithoutIdStopsTheQueueAndTheStoreStaysUnregistered)
{
    // The valid first entry shows that a single entry with an empty id is enough to fail the
    // start.
    Catalogue({Entry("gems"), Entry("")});
    Services::ResetForTests();
    RunQueue();
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(errors, std::vector<InitializationStatus>{InitializationStatus::Failed});
    EXPECT_TRUE(InitializationQueue::Instance().IsStopped());
    EXPECT_FALSE(Services::StoreManager());
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, "Parameter 'id'"));
    EXPECT_EQ(PurchasingSim::StartCount(), 0);
}

} // namespace
} // namespace StoreTest
