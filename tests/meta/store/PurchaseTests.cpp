// Purchases over the purchase service's stand-in: each outcome as the caller, the item's
// and the store's listeners and the platform see it; refusals; pending purchases until
// confirmed or delivered again; a silent platform that does not block the store.
#include "tests/meta/store/StoreFixture.h"

#include <gtest/gtest.h>

namespace StoreTest {
namespace {

using Engine::Sdk::PurchaseFailureReason;

// Starts each test with a running store over the standard catalogue and one store-wide listener.
// Tests that need another store or platform tear this one down first.
class PurchaseTest : public Fixture {
protected:
    // The catalogue and the timeout are put into the settings before the store starts with them.
    // If an ASSERT fails here, gtest does not run the test body, so the tests may rely on an
    // initialized store.
    void SetUp() override
    {
        Fixture::SetUp();
        StandardCatalogue();
        // The waits in the tests are chosen around these five seconds: 4 stays below the limit, 4
        // + 2 and 6 go past it.
        settings->purchaseTimeoutSeconds = 5;
        ASSERT_EQ(StartStore(), "");
        ASSERT_TRUE(store->IsInitialized());
        // The listener reads storeAnswer when it is called, not when it is connected, so a test
        // can change the answer later.
        store->PurchaseComplete().Connect([this](const PurchaseItemResultPtr& result) {
            storeEvents.push_back(result);
            return storeAnswer;
        });
    }
    // Callbacks deliver the result through a more general pointer; the transaction id and the
    // receipt parser are read from the concrete class. The cast gives null for a result of another
    // type.
    static std::shared_ptr<PurchaseItemResult> Concrete(const PurchaseItemResultPtr& result)
    {
        return std::dynamic_pointer_cast<PurchaseItemResult>(result);
    }

    std::vector<PurchaseItemResultPtr> storeEvents;
    // False by default, so this listener does not finish a purchase, and whether one stays pending
    // depends on the caller's answer or on listeners that a test adds.
    bool storeAnswer = false;
};

TEST_F(PurchaseTest, ABoughtItemReachesEveryListenerAndOnlyANonConsumableIsRecorded)
{
    struct Case {
        const char* id;
        bool recorded;
    };
    // One item for each way of owning: "gems" is neither recorded nor counted as purchased,
    // "noads" is both, and "vip" counts as purchased without a recorded preference, since a
    // subscription has to be able to end.
    for (const Case& c : {Case{"gems", false}, Case{"noads", true}, Case{"vip", false}}) {
        SCOPED_TRACE(c.id);
        results.clear();
        storeEvents.clear();
        auto item = store->GetStoreItem(c.id);
        int itemEvents = 0;
        // The comma expression counts the call and then returns false, so this listener takes no
        // part in finishing the purchase.
        auto token = item->PurchaseComplete().Connect([&](const PurchaseItemResultPtr&) { return ++itemEvents, false; });
        Buy(c.id);
        // The item outlives this pass of the loop but itemEvents does not, and the lambda holds a
        // reference to it. Left connected, it would write to a dead variable at the next purchase.
        item->PurchaseComplete().Disconnect(token);

        ASSERT_EQ(results.size(), 1u);
        const auto result = Concrete(results[0]);
        EXPECT_EQ(result->ResultCode(), PurchaseItemResultCode::Ok);
        EXPECT_EQ(result->TransactionState(), PurchaseTransactionState::Purchased);
        EXPECT_EQ(result->StoreItem(), item);
        EXPECT_FALSE(result->TransactionId().empty());
        EXPECT_EQ(result->ReceiptParser().Store(), "GooglePlay");
        EXPECT_EQ(result->ReceiptParser().TransactionId(), result->TransactionId());
        // rfind with position 0 can match only at the start, so comparing the result with 0 is a
        // prefix test; the rest of the token varies.
        EXPECT_EQ(result->ReceiptParser().GooglePlayPurchaseToken().rfind("simtoken.", 0), 0u);
        EXPECT_EQ(result->ReceiptParser().GooglePlaySignature().rfind("simsig.", 0), 0u);
        EXPECT_EQ(itemEvents, 1);
        EXPECT_EQ(storeEvents.size(), 1u);
        EXPECT_EQ(reporter->reports.back(), std::string(c.id) + " Purchased");
        EXPECT_EQ(PurchasingSim::Record().back(),
                  "purchase " + AppProductId(c.id) + " payload " + RecordingReporter::Payload);
        EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty()) << "the caller answered true";
        EXPECT_EQ(Preference(AppProductId(c.id)), c.recorded ? 1 : 0);
        EXPECT_EQ(store->IsStoreItemPurchased(c.id), c.id != std::string("gems"));
        EXPECT_TRUE(capture->ContainsAny("StoreManager: purchase callback received\nproduct " + std::string(c.id) +
                                         ", state Purchased, receipt "));
    }
    ASSERT_TRUE(store->GetStoreItem("vip")->SubscriptionInfo());
    EXPECT_TRUE(store->HasAnyActiveSubscription());
    // Six seconds is past the timeout of five. The one result is that of "vip", since the list is
    // cleared at the start of each pass.
    Wait(6);
    EXPECT_EQ(results.size(), 1u) << "an answered purchase never times out";
}

// The reason's text becomes the message unchanged, and the store's listeners hear of a failure
// just as they do of a success. Afterwards nothing may be recorded as bought, although "noads" is
// the kind of item that would be.
TEST_F(PurchaseTest, EachPlatformFailureReachesTheCallerWithItsReason)
{
    for (auto reason : {PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
                        PurchaseFailureReason::ProductUnavailable, PurchaseFailureReason::SignatureInvalid,
                        PurchaseFailureReason::UserCancelled, PurchaseFailureReason::PaymentDeclined,
                        PurchaseFailureReason::DuplicateTransaction, PurchaseFailureReason::Unknown}) {
        SCOPED_TRACE(Engine::Sdk::ToString(reason));
        results.clear();
        storeEvents.clear();
        // The reply has to be scripted before Buy, because the platform is asked during that call.
        PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Fail, reason});
        Buy("noads");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->ResultCode(), PurchaseItemResultCode::Failed);
        EXPECT_EQ(results[0]->Message(), Engine::Sdk::ToString(reason));
        EXPECT_EQ(results[0]->TransactionState(), PurchaseTransactionState::Failed);
        EXPECT_EQ(results[0]->StoreItem(), store->GetStoreItem("noads"));
        EXPECT_EQ(storeEvents.size(), 1u);
    }
    EXPECT_EQ(Preference(AppProductId("noads")), 0);
    // With an empty script the platform accepts the next purchase, which proves that the eight
    // failures left no operation open.
    PurchasingSim::ScriptPurchase({});
    Buy("noads");
    EXPECT_TRUE(results.back()->IsSucceeded()) << "a failure leaves the store free";
}

// These purchases are turned down before the platform is involved. Just the caller gets an answer;
// the store's listeners hear nothing, unlike with a failure that the platform reports.
TEST_F(PurchaseTest, RefusalsAnswerTheCallerAtOnce)
{
    struct Case {
        const char* id;
        PurchaseItemResultCode code;
        std::string message;
    };
    // "closed" is in the catalogue but cannot be bought, so its message differs from that of the
    // two ids that are not registered. An empty id is treated like any other unknown id.
    const std::vector<Case> cases = {
        {"closed", PurchaseItemResultCode::Failed,
         "StoreManager: purchasing product closed failed: it's either not found or not available for purchase."},
        {"nope", PurchaseItemResultCode::Failed, "StoreManager: an item with id 'nope' is not registered."},
        {"", PurchaseItemResultCode::Failed, "StoreManager: an item with id '' is not registered."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        results.clear();
        Buy(c.id);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->ResultCode(), c.code);
        EXPECT_EQ(results[0]->Message(), c.message);
        EXPECT_TRUE(capture->ContainsAny(c.message));
    }
    EXPECT_TRUE(storeEvents.empty());
    // The record holds just the start made in SetUp. A refused purchase that still reached the
    // platform would add a "purchase" line.
    EXPECT_EQ(PurchasingSim::Record(), std::vector<std::string>{"start"}) << "nothing asked of the platform";
    Buy("gems");
    EXPECT_TRUE(results.back()->IsSucceeded()) << "no operation was left behind";
}

TEST_F(PurchaseTest, OnePurchaseAtATime)
{
    // A silent reply holds the purchase on the platform's side, which keeps the operation open
    // while others are tried.
    PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Silent});
    Buy("gems");
    EXPECT_TRUE(results.empty());
    Buy("noads");
    // The single result belongs to "noads": "gems" was asked first but has no answer yet.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->ResultCode(), PurchaseItemResultCode::InvalidState);
    EXPECT_EQ(results[0]->Message(),
              "StoreManager: cannot start purchase operation for " + AppProductId("noads") + " while another is in progress.");
    std::vector<RestorePurchasesResultPtr> restores;
    // Restoring shares the one operation slot with buying, so it is refused for the same reason
    // and with its own result code.
    store->RestorePurchases([&](const RestorePurchasesResultPtr& r) { restores.push_back(r); });
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0]->ResultCode(), RestorePurchasesResultCode::InvalidState);
    EXPECT_EQ(restores[0]->Message(), "StoreManager: cannot start restore purchases operation while another is in progress.");

    // A held delivery reaches the store on the next step of the runtime, so both calls are needed.
    // The refusals must not have disturbed the open request, hence "gems" arrives as the second
    // result.
    ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
    Engine::Runtime::Step();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->StoreItem()->Identifier(), "gems");
    EXPECT_EQ(results[1]->TransactionState(), PurchaseTransactionState::Purchased) << "the first went on";
}

TEST_F(PurchaseTest, ASilentPurchaseTimesOutAndItsLateDeliveryIsHandledWithoutARequest)
{
    PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Silent});
    Buy("noads");
    // Four seconds are still within the limit of five, and two more pass it. The pair shows that
    // the timeout comes neither too early nor not at all.
    Wait(4);
    EXPECT_TRUE(results.empty());
    Wait(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->ResultCode(), PurchaseItemResultCode::Failed);
    EXPECT_EQ(results[0]->Message(), "timed out");
    EXPECT_TRUE(storeEvents.empty()) << "the platform has not answered yet";

    // The store is free again; the platform holds this one too.
    Buy("gems");
    // Still one result: a refused "gems" would have added a second at once, so its silence shows
    // that the timeout freed the store.
    ASSERT_EQ(results.size(), 1u);

    // The caller of "noads" was already answered by the timeout and is not asked again. A store
    // listener therefore has to answer true, or the late purchase would stay unconfirmed.
    storeAnswer = true;
    // Held purchases come out in the order they were made: first "noads", then "gems" with the
    // second call below.
    ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
    Engine::Runtime::Step();
    EXPECT_EQ(results.size(), 1u) << "the late noads is no answer to the gems in progress";
    ASSERT_EQ(storeEvents.size(), 1u);
    EXPECT_EQ(storeEvents[0]->StoreItem()->Identifier(), "noads");
    // A delivery that no open request asked for is marked RePurchased, which lets listeners tell
    // it from the answer to a running purchase.
    EXPECT_EQ(storeEvents[0]->TransactionState(), PurchaseTransactionState::RePurchased);
    EXPECT_EQ(Preference(AppProductId("noads")), 1) << "nothing lost";
    EXPECT_EQ(reporter->reports.back(), "noads RePurchased");

    // The late "noads" must not have closed the request for "gems". This delivery still finds it
    // open, so it counts as Purchased and reaches the caller.
    ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
    Engine::Runtime::Step();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->StoreItem()->Identifier(), "gems");
    EXPECT_EQ(results[1]->TransactionState(), PurchaseTransactionState::Purchased);
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
}

TEST_F(PurchaseTest, ADeliveryOfAProductOutsideTheCatalogueIsFinishedAndIgnored)
{
    // The platform names a product the catalogue lacks (a catalogue changed by an update).
    const auto stranger = std::make_shared<Engine::Sdk::Product>();
    // ProcessPurchase is called directly, as the platform would do it. Complete tells the platform
    // that it need not deliver the product again; a pending answer would bring it back with no
    // item to give it to.
    EXPECT_EQ(store->ProcessPurchase({stranger}), Engine::Sdk::PurchaseProcessingResult::Complete);
    EXPECT_TRUE(storeEvents.empty());
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(PurchaseTest, APurchaseNobodyFinishesStaysPendingUntilConfirmed)
{
    // The second argument is the caller's answer. With storeAnswer false as well nobody finishes
    // the purchase, so it succeeds for the player and yet stays unconfirmed.
    Buy("gems", false);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]->IsSucceeded());
    EXPECT_EQ(PurchasingSim::UnconfirmedPurchases(), std::vector<std::string>{AppProductId("gems")});
    // The result given to the caller is enough to confirm later, so game code can keep it until
    // the goods are really handed out.
    store->ConfirmPendingPurchase(results[0]);
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
    EXPECT_EQ(PurchasingSim::Record().back(), "confirm " + AppProductId("gems"));
}

TEST_F(PurchaseTest, APendingPurchaseIsDeliveredAgainAtTheNextStart)
{
    Buy("noads", false);
    ASSERT_EQ(PurchasingSim::UnconfirmedPurchases(), std::vector<std::string>{AppProductId("noads")});

    // The next run of the application: a new store over the same account.
    store.reset();
    // The unconfirmed purchase has to outlive this reset, because the delivery further down comes
    // from it.
    PurchasingSim::Reset();
    // The first purchase already recorded "noads". Without deleting the key, the check for 1 at
    // the end would pass even if the new delivery recorded nothing.
    Corvel::CustomPlayerPrefs::DeleteKey(AppProductId("noads"));
    Modules::General::Services::ResetForTests();
    StandardCatalogue();
    store = std::make_shared<StoreManager>();
    std::vector<PurchaseItemResultPtr> delivered;
    // Connected before Initialize, since the pending purchase arrives during the start or the step
    // after it. A listener added later would miss it, and the purchase would stay unconfirmed.
    store->PurchaseComplete().Connect([&](const PurchaseItemResultPtr& result) {
        delivered.push_back(result);
        return true;
    });
    ASSERT_EQ(store->Initialize(settings, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr, nullptr), "");
    Engine::Runtime::Step();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]->StoreItem()->Identifier(), "noads");
    EXPECT_EQ(delivered[0]->TransactionState(), PurchaseTransactionState::RePurchased);
    EXPECT_EQ(Preference(AppProductId("noads")), 1);
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty()) << "a listener finished it";
}

// The fixture's own listener and the caller both answer false, so the single true of handler 1 is
// what finishes the purchase. Handler 2 has to be called all the same.
TEST_F(PurchaseTest, EveryStoreHandlerAnswersAndOneTrueFinishesThePurchase)
{
    std::vector<int> called;
    for (int i : {0, 1, 2})
        store->PurchaseComplete().Connect([&called, i](const PurchaseItemResultPtr&) {
            called.push_back(i);
            return i == 1;
        });
    Buy("gems", false);
    EXPECT_EQ(called, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
}

TEST_F(PurchaseTest, ThePurchaseOfAParentProductOnAmazon)
{
    // A fresh store on Amazon whose subscription is bought through its parent.
    store.reset();
    PurchasingSim::Reset();
    // The store in use is switched before the catalogue is built and the store started, because
    // product and parent ids depend on it.
    StoreUtilities::ResetForTests(AppStore::AmazonAppStore);
    Modules::General::Services::ResetForTests();
    // The platform has to offer both products: the weekly one that the item is known by, and the
    // parent that is actually bought.
    sim->SetAnswer(PurchasingSim::ProductsAnswer, std::string(R"([{"id": "amz.weekly", "price": 1.99},
        {"id": "amz.parent", "price": 1.99}])"));
    Catalogue({Entry("vip", ProductType::Subscription, 2, {{AppStore::AmazonAppStore, "amz.weekly", "amz.parent", true}},
                     SubscriptionType::Weekly)});
    // With this setting the platform is asked for the parent "amz.parent" instead of "amz.weekly",
    // while the result still carries the item "vip", so callers need not know about the parent.
    settings->shouldPurchaseParentProduct = true;
    ASSERT_EQ(StartStore(), "");
    ASSERT_TRUE(store->IsInitialized());
    EXPECT_EQ(store->GetStoreItem("parent"), store->GetStoreItem("vip")) << "the parent's last part";
    EXPECT_EQ(store->GetStoreItem("amz.parent"), store->GetStoreItem("vip"));
    Buy("vip");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]->IsSucceeded());
    EXPECT_EQ(results[0]->StoreItem()->Identifier(), "vip");
    // Only the start of the record is compared, which is enough to tell the parent's id from
    // "amz.weekly".
    EXPECT_EQ(PurchasingSim::Record().back().rfind("purchase amz.parent payload", 0), 0u);
}

} // namespace
} // namespace StoreTest
