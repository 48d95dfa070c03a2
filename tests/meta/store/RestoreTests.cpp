// Restores: the owned items the platform restores, Amazon at once, the test store as
// GooglePlay, a failed or silent platform, restored products outside the catalogue, and
// restores refused before the start.
#include "tests/meta/store/StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace StoreTest {
namespace {

// Collects the results of a restore twice, from the callback in restores and from the store's
// signal in events, so a test can check that both were told and of the same result.
class RestoreTest : public Fixture {
protected:
    void Start(AppStore kind = AppStore::GooglePlay)
    {
        // The store kind and the catalogue are set before the start, which works from both. The
        // signal is connected last, so events holds nothing from the start itself.
        StoreUtilities::ResetForTests(kind);
        StandardCatalogue();
        ASSERT_EQ(StartStore(), "");
        ASSERT_TRUE(store->IsInitialized());
        store->RestorePurchasesComplete().Connect([this](const RestorePurchasesResultPtr& r) { events.push_back(r); });
    }
    void Restore()
    {
        store->RestorePurchases([this](const RestorePurchasesResultPtr& r) { restores.push_back(r); });
        // The platform's answer is handled in a frame, so one step brings the result. A test that
        // expects it within the call must use the store directly.
        Engine::Runtime::Step();
    }
    static std::vector<std::string> Ids(const std::vector<StoreItemPtr>& items)
    {
        std::vector<std::string> ids;
        for (const auto& item : items) ids.push_back(item->Identifier());
        return ids;
    }
    // Sets what the simulated platform says is owned; the tests here call it before Start.
    void Owned(const std::string& json) { sim->SetAnswer(PurchasingSim::OwnedAnswer, json); }

    std::vector<RestorePurchasesResultPtr> restores;
    std::vector<RestorePurchasesResultPtr> events;
};

TEST_F(RestoreTest, TheOwnedItemsAreRestoredAndTheNonConsumableRecorded)
{
    for (AppStore kind : {AppStore::GooglePlay, AppStore::Fake}) {
        SCOPED_TRACE(Engine::Sdk::ToString(kind));
        TearDown();
        SetUp();
        // Running TearDown and SetUp by hand does not clear the members of this class, so the
        // lists are emptied here, or the second store kind would count the results of the first.
        results.clear();
        restores.clear();
        events.clear();
        reporter->reports.clear();
        Owned(R"([{"id": "com.brimrock.game.iap.noads"}, {"id": "com.brimrock.game.iap.vip"},
                  {"id": "com.brimrock.game.iap.elsewhere"}])");
        Start(kind);
        std::vector<PurchaseItemResultPtr> restored;
        store->GetStoreItem("noads")->PurchaseRestored().Connect([&](const PurchaseItemResultPtr& r) { restored.push_back(r); });
        std::vector<PurchaseItemResultPtr> purchases;
        // This signal wants a bool back from its listener; the comma expression records the result
        // and then answers false.
        store->PurchaseComplete().Connect([&](const PurchaseItemResultPtr& r) { return purchases.push_back(r), false; });
        EXPECT_TRUE(store->IsRestorePurchasesImplemented());
        Restore();

        ASSERT_EQ(restores.size(), 1u);
        EXPECT_EQ(restores[0]->ResultCode(), RestorePurchasesResultCode::Ok);
        EXPECT_EQ(Ids(restores[0]->StoreItems()), (std::vector<std::string>{"noads", "vip"}))
            << "a product outside the catalogue is ignored";
        // The lists hold shared pointers, so being equal means that both received the same object
        // and not just a similar one.
        EXPECT_EQ(events, restores) << "the event, then the callback, with one result";
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0]->TransactionState(), PurchaseTransactionState::Restored);
        EXPECT_TRUE(purchases.empty()) << "restored transactions are no purchases";
        EXPECT_TRUE(reporter->reports.empty());
        EXPECT_EQ(Preference(AppProductId("noads")), 1);
        EXPECT_EQ(Preference(AppProductId("vip")), 0) << "subscriptions are not recorded";
        EXPECT_TRUE(store->IsStoreItemPurchased("noads"));
        EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty()) << "each restored transaction finished";
        // A purchase is refused while a restore runs, as the silent restore below shows, so a
        // successful one proves that the store has left that state.
        Buy("gems");
        EXPECT_TRUE(results.back()->IsSucceeded()) << "the restore ended";
    }
}

TEST_F(RestoreTest, OnAmazonTheRestoreEndsAtOnceWithNothing)
{
    Start(AppStore::AmazonAppStore);
    // Called directly and not through Restore, whose extra frame would hide whether the result
    // really came within the call.
    store->RestorePurchases([this](const RestorePurchasesResultPtr& r) { restores.push_back(r); });
    ASSERT_EQ(restores.size(), 1u) << "within the call";
    EXPECT_TRUE(restores[0]->IsSucceeded());
    EXPECT_TRUE(restores[0]->StoreItems().empty());
    const auto record = PurchasingSim::Record();
    EXPECT_EQ(std::count(record.begin(), record.end(), "restore"), 0) << "nothing asked of the platform";
}

TEST_F(RestoreTest, ARestoreThePlatformFailsEndsFailed)
{
    // Something is owned, so the empty item list below comes from the failure and not from a lack
    // of purchases.
    Owned(R"([{"id": "com.brimrock.game.iap.noads"}])");
    Start();
    PurchasingSim::ScriptRestore(PurchasingSim::Reply::Fail);
    Restore();
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0]->ResultCode(), RestorePurchasesResultCode::Failed);
    EXPECT_EQ(restores[0]->Message(), "");
    EXPECT_TRUE(restores[0]->StoreItems().empty());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RestoreTest, ASilentRestoreEndsFailedAfterAMinute)
{
    Start();
    PurchasingSim::ScriptRestore(PurchasingSim::Reply::Silent);
    Restore();
    // The limit is 60 s. At 59 s nothing may have ended yet, and the 2 s waited further down lead
    // past it to 61 s.
    Wait(59);
    EXPECT_TRUE(restores.empty());
    // This attempt ends at once with InvalidState and leaves the restore alone, which still fails
    // at its own time.
    Buy("gems");
    EXPECT_EQ(results.back()->ResultCode(), PurchaseItemResultCode::InvalidState) << "the restore still runs";
    Wait(2);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0]->ResultCode(), RestorePurchasesResultCode::Failed);
    EXPECT_TRUE(capture->ContainsAny("restore purchases is completed False"));
    Buy("gems");
    EXPECT_TRUE(results.back()->IsSucceeded()) << "the store is free again";
}

TEST_F(RestoreTest, ARestoreBeforeThePlatformStartedIsRefused)
{
    // Reports no network, so the platform side does not start although StartStore returns no
    // error. Start cannot be used here because it asserts that the store is initialized.
    sim->SetAnswer("ZuNetworkReachabilityNetworkStatus", 0);
    StandardCatalogue();
    ASSERT_EQ(StartStore(), "");
    Restore();
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0]->ResultCode(), RestorePurchasesResultCode::InvalidState);
    EXPECT_EQ(restores[0]->Message(),
              "StoreManager: cannot start restore purchases operation because native store manager hasn't been initialized yet.");
}

TEST_F(RestoreTest, ARestoreOnAStoreWithoutOneIsNotImplemented)
{
    StoreUtilities::ResetForTests(AppStore::Samsung);
    sim->SetAnswer(PurchasingSim::ProductsAnswer, std::string(R"([{"id": "com.brimrock.game.iap.gems"}])"));
    Catalogue({Entry("gems")});
    ASSERT_EQ(StartStore(), "");
    ASSERT_TRUE(store->IsInitialized());
    EXPECT_FALSE(store->IsRestorePurchasesImplemented());
    // The refusal is thrown from the call itself and not delivered as a result. Reaching FAIL
    // means nothing was thrown, and an exception of another type is not caught here, so it fails
    // the test too.
    try {
        Restore();
        FAIL() << "restored on Samsung";
    } catch (const Engine::NotImplementedException& e) {
        EXPECT_STREQ(e.what(), "Restore purchases is not implemented for store Samsung!");
    }
}

} // namespace
} // namespace StoreTest
