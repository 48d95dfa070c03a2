// The purchase service's stand-in as a listener meets it: products from the simulator's
// answers, receipts of the Google form, answers only on the main thread's queue, the
// account's file across starts (a pending purchase comes again, a finished one does
// not), and the files and answers it cannot read.
#include "engine/content/Json.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/Purchasing.h"
#include "engine/threading/MainThread.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace Engine::Sdk;

namespace {

// Writes each event as one line, in order of arrival, so a test can compare a whole session at
// once. It answers every purchase with the value of answer, which a test may change before it
// pumps the queue.
class Listener final : public IStoreListener {
public:
    void OnInitialized(std::shared_ptr<IStoreController> c, std::shared_ptr<IExtensionProvider> e) override
    {
        lines.push_back("initialized");
        // Tests buy, confirm and restore through these two pointers, which stay null until the
        // start has succeeded.
        controller = std::move(c);
        extensions = std::move(e);
    }
    void OnInitializeFailed(InitializationFailureReason reason) override
    {
        lines.push_back(std::string("start failed ") + ToString(reason));
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchase) override
    {
        lines.push_back("purchase " + purchase.purchasedProduct->DefinitionId());
        // Kept so that a test can look at the receipt of exactly the product that was handed over.
        delivered.push_back(purchase.purchasedProduct);
        return answer;
    }
    void OnPurchaseFailed(const ProductPtr& product, PurchaseFailureReason reason) override
    {
        // The product may be null, and is then logged as "(none)".
        lines.push_back("failed " + (product ? product->DefinitionId() : std::string("(none)")) + " " + ToString(reason));
    }

    std::vector<std::string> lines;
    std::vector<ProductPtr> delivered;
    // Complete finishes the purchase at once. Pending leaves it unconfirmed until it is confirmed
    // or comes again at a later start.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    std::shared_ptr<IStoreController> controller;
    std::shared_ptr<IExtensionProvider> extensions;
};

class PurchasingTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // PurchasingSim is reached through static calls, so a session of an earlier test could
        // otherwise carry over into this one.
        PurchasingSim::Reset();
        sim = std::make_shared<NativeSimulator>(NativeSimOptions{.inlineCallbacks = true});
        // From here on the service reads its answers from this simulator; the fixture keeps the
        // pointer so that a test can replace them before it starts the store.
        JavaBridge::Install(sim);
        // The answer is a string holding a JSON array. The second product has no texts, and the
        // third is listed but marked as not available, which is a different case from a product
        // missing from the list.
        sim->SetAnswer(PurchasingSim::ProductsAnswer,
                       std::string(R"([{"id": "app.gems", "price": 0.99, "priceText": "$0.99", "title": "Gems",)"
                                   R"( "description": "A few gems", "currency": "USD"},)"
                                   R"( {"id": "app.noads", "price": 2.99}, {"id": "app.gone", "available": false}])"));
    }

    // Starts the store for the three products (one of them unknown to it) and lets it answer.
    std::shared_ptr<Listener> Start()
    {
        auto listener = std::make_shared<Listener>();
        auto builder = ConfigurationBuilder::Instance(PurchasingModule::Standard(AppStore::GooglePlay));
        // Each product has the game's own id, its type and its ids by store. Only noads has ids
        // for two stores, so it shows whether the right one is picked; app.unknown has none and is
        // absent from the store's list.
        builder.AddProduct("gems", ProductType::Consumable, {{"app.gems", "GooglePlay"}})
            .AddProduct("noads", ProductType::NonConsumable, {{"app.noads", "GooglePlay"}, {"amazon.noads", "AmazonApps"}})
            .AddProduct("gone", ProductType::Consumable, {{"app.gone", "GooglePlay"}})
            .AddProduct("app.unknown", ProductType::Consumable, {});
        Purchasing::Initialize(listener, builder);
        EXPECT_TRUE(listener->lines.empty()) << "nothing answers inside the call";
        // Runs the queued answers, so the caller gets a listener that has already heard the
        // outcome, unless the start was scripted to stay silent.
        Engine::MainThread::Pump();
        return listener;
    }
    // The run ends: the session goes, the account's file stays.
    static void Restart() { PurchasingSim::Reset(); }

    std::shared_ptr<NativeSimulator> sim;
};

} // namespace

TEST_F(PurchasingTest, TheStartGivesEachConfiguredProductItsStoreData)
{
    auto listener = Start();
    ASSERT_EQ(listener->lines, std::vector<std::string>{"initialized"});
    const ProductCollection& products = listener->controller->Products();
    // Products the store doesn't sell stay in the collection, marked as not available.
    ASSERT_EQ(products.All().size(), 4u);
    const ProductPtr gems = products.WithId("gems");
    // WithId gives null for an unknown id, so the test must stop here before it reads through the
    // pointer.
    ASSERT_TRUE(gems);
    EXPECT_EQ(gems->StoreSpecificId(), "app.gems");
    EXPECT_TRUE(gems->AvailableToPurchase());
    EXPECT_DOUBLE_EQ(gems->Metadata().localizedPrice, 0.99);
    EXPECT_EQ(gems->Metadata().localizedPriceString, "$0.99");
    EXPECT_EQ(gems->Metadata().localizedTitle, "Gems");
    EXPECT_EQ(gems->Metadata().isoCurrencyCode, "USD");
    EXPECT_FALSE(gems->HasReceipt());
    EXPECT_EQ(products.WithId("noads")->StoreSpecificId(), "app.noads") << "the id of this store, not Amazon's";
    EXPECT_FALSE(products.WithId("gone")->AvailableToPurchase());
    EXPECT_FALSE(products.WithId("app.unknown")->AvailableToPurchase()) << "a product the store does not sell";
    EXPECT_FALSE(products.WithId("nothing"));
    EXPECT_EQ(PurchasingSim::StartCount(), 1);
}

TEST_F(PurchasingTest, APurchaseCarriesItsPayloadAndGetsAGoogleReceipt)
{
    auto listener = Start();
    const ProductPtr noads = listener->controller->Products().WithId("noads");
    // The second argument is the payload that travels with the purchase; the record below shows it
    // beside the store's id, not the game's.
    listener->controller->InitiatePurchase(noads, R"({"k":"v"})");
    EXPECT_EQ(listener->lines.size(), 1u) << "the answer comes on the main thread's queue";
    Engine::MainThread::Pump();
    ASSERT_EQ(listener->lines.back(), "purchase noads");
    EXPECT_EQ(PurchasingSim::Record().back(), R"(purchase app.noads payload {"k":"v"})");

    // The receipt is JSON inside JSON inside JSON. Its Payload is a string that must be parsed
    // again, giving the signature and json, and json is once more a string to parse, giving the
    // product id and the purchase token.
    Engine::Json::Value receipt, payload, data;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(noads->Receipt(), receipt, error)) << error;
    EXPECT_EQ(receipt["Store"], "GooglePlay");
    EXPECT_EQ(receipt["TransactionID"], noads->TransactionId());
    ASSERT_TRUE(Engine::Json::Parse(receipt["Payload"].get<std::string>(), payload, error)) << error;
    ASSERT_TRUE(payload["signature"].is_string());
    ASSERT_TRUE(Engine::Json::Parse(payload["json"].get<std::string>(), data, error)) << error;
    // The innermost part names the product by its store id, "app.noads", not by "noads".
    EXPECT_EQ(data["productId"], "app.noads");
    EXPECT_FALSE(data["purchaseToken"].get<std::string>().empty());
    // The listener's default answer finished the purchase, and a non-consumable then stays with
    // the account.
    EXPECT_EQ(PurchasingSim::OwnedPurchases(), std::vector<std::string>{"app.noads"}) << "finished: the account owns it";
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
}

TEST_F(PurchasingTest, ScriptedPurchasesFailWithTheirReasonOrWaitForALateAnswer)
{
    auto listener = Start();
    const ProductPtr gems = listener->controller->Products().WithId("gems");
    PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Fail, PurchaseFailureReason::PaymentDeclined});
    listener->controller->InitiatePurchase(gems, "{}");
    // This product fails for its own reason, ProductUnavailable, and not with the PaymentDeclined
    // scripted for the purchase before it.
    listener->controller->InitiatePurchase(listener->controller->Products().WithId("gone"), "{}");
    // A silent reply holds the purchase back: the pump below brings no line for it, neither a
    // purchase nor a failure.
    PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Silent});
    listener->controller->InitiatePurchase(gems, "{}");
    Engine::MainThread::Pump();
    EXPECT_EQ(listener->lines, (std::vector<std::string>{"initialized", "failed gems PaymentDeclined",
                                                         "failed gone ProductUnavailable"}));
    EXPECT_FALSE(gems->HasReceipt());

    // Releasing the held purchase only queues its answer, so the listener hears of it after the
    // next pump.
    ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
    EXPECT_FALSE(PurchasingSim::DeliverHeldPurchase()) << "only one was held";
    Engine::MainThread::Pump();
    EXPECT_EQ(listener->lines.back(), "purchase gems");
    // Unlike a non-consumable, a consumable leaves the owned list empty once it is finished and
    // can be bought again.
    EXPECT_TRUE(PurchasingSim::OwnedPurchases().empty()) << "a finished consumable is used up";
}

TEST_F(PurchasingTest, APendingPurchaseComesAgainAtTheNextStartUntilItIsFinished)
{
    auto listener = Start();
    // Must be set before the pump, because ProcessPurchase runs there and not inside
    // InitiatePurchase.
    listener->answer = PurchaseProcessingResult::Pending;
    listener->controller->InitiatePurchase(listener->controller->Products().WithId("gems"), "{}");
    Engine::MainThread::Pump();
    // The unconfirmed list holds store ids, hence "app.gems".
    EXPECT_EQ(PurchasingSim::UnconfirmedPurchases(), std::vector<std::string>{"app.gems"});

    Restart();
    auto second = Start();
    // Nobody buys anything in this session: the purchase comes from the account's file, after
    // "initialized". The new listener answers Complete by default, which finishes it.
    EXPECT_EQ(second->lines, (std::vector<std::string>{"initialized", "purchase gems"}));
    ASSERT_EQ(second->delivered.size(), 1u);
    EXPECT_TRUE(second->delivered[0]->HasReceipt());
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty()) << "finished this time";

    Restart();
    // A third start proves that the Complete of the second one was written to the file too.
    EXPECT_EQ(Start()->lines, std::vector<std::string>{"initialized"}) << "never delivered twice once finished";
}

TEST_F(PurchasingTest, ConfirmingFinishesWhatThePurchaseLeftPending)
{
    auto listener = Start();
    listener->answer = PurchaseProcessingResult::Pending;
    const ProductPtr noads = listener->controller->Products().WithId("noads");
    listener->controller->InitiatePurchase(noads, "{}");
    // The purchase has to reach the listener and be left pending before there is anything to
    // confirm.
    Engine::MainThread::Pump();
    // Takes effect at once: the checks follow without another pump.
    listener->controller->ConfirmPendingPurchase(noads);
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
    EXPECT_EQ(PurchasingSim::OwnedPurchases(), std::vector<std::string>{"app.noads"});
}

TEST_F(PurchasingTest, AStartFailsOrStaysSilentAsScripted)
{
    PurchasingSim::ScriptStart({PurchasingSim::Reply::Fail, InitializationFailureReason::AppNotKnown});
    EXPECT_EQ(Start()->lines, std::vector<std::string>{"start failed AppNotKnown"});
    PurchasingSim::ScriptStart({PurchasingSim::Reply::Silent});
    auto silent = Start();
    // Three more frames give a late answer the chance to arrive, beyond the one pump inside Start.
    for (int i = 0; i < 3; ++i) Engine::Runtime::Step();
    EXPECT_TRUE(silent->lines.empty());
    // A default script brings back the normal reply, so the failure below comes from the empty
    // product list alone.
    PurchasingSim::ScriptStart({});
    sim->SetAnswer(PurchasingSim::ProductsAnswer, std::string("[]"));
    EXPECT_EQ(Start()->lines, std::vector<std::string>{"start failed NoProductsAvailable"})
        << "the store sells none of the configured products";
}

TEST_F(PurchasingTest, ARestoreDeliversTheOwnedPurchasesThenItsOutcome)
{
    // Set before Start, so that the account already owns both when the store opens. The second
    // product isn't in the configuration.
    sim->SetAnswer(PurchasingSim::OwnedAnswer,
                   std::string(R"([{"id": "app.noads", "purchaseDate": "2024-05-01T10:00:00Z"}, {"id": "app.other"}])"));
    auto listener = Start();
    // An owned product gets its receipt at the start, but no purchase is delivered for it until a
    // restore asks.
    EXPECT_TRUE(listener->controller->Products().WithId("noads")->HasReceipt()) << "owned before the start";
    bool ok = false;
    int answers = 0;
    auto restorer = listener->extensions->GooglePlay();
    // The callback gets the outcome of the whole restore, while the purchases themselves arrive
    // through the listener's ProcessPurchase.
    restorer->RestoreTransactions([&](bool succeeded) {
        ok = succeeded;
        ++answers;
    });
    Engine::MainThread::Pump();
    // "initialized" is followed by exactly two purchases, so the start itself delivered neither of
    // them.
    EXPECT_EQ(listener->lines, (std::vector<std::string>{"initialized", "purchase noads", "purchase app.other"}))
        << "a product the configuration lacks comes under its store id";
    EXPECT_TRUE(ok);

    PurchasingSim::ScriptRestore(PurchasingSim::Reply::Fail);
    restorer->RestoreTransactions([&](bool succeeded) {
        ok = succeeded;
        ++answers;
    });
    // Scripted after the failing restore was requested and before that one is answered; each
    // request still keeps its own reply.
    PurchasingSim::ScriptRestore(PurchasingSim::Reply::Silent);
    restorer->RestoreTransactions([&](bool) { ++answers; });
    Engine::MainThread::Pump();
    EXPECT_FALSE(ok);
    // One answer came from the successful restore and one from the failed one.
    EXPECT_EQ(answers, 2) << "the silent restore never answers";
}

TEST_F(PurchasingTest, AFileThatCannotBeReadIsKeptAsideAndNothingIsDeliveredFromIt)
{
    // The folder must exist before the test writes the account's file into it.
    Engine::AppPaths::EnsurePersistentDataPath();
    // The texts fail in different ways: one is no JSON at all, one is an object whose entry gives
    // nothing but a product id, and one is an array at the top. The second names a real product,
    // so a careless reader would deliver it.
    for (const char* text : {"not json", R"({"unconfirmed": [{"productId": "app.gems"}]})", R"([1, 2])"}) {
        SCOPED_TRACE(text);
        // Removes the copy left by the previous round, so the content check below can only pass on
        // a copy made in this one.
        Engine::File::Delete(PurchasingSim::FilePath() + ".corrupt");
        Engine::File::WriteAllText(PurchasingSim::FilePath(), text);
        Engine::LogCapture capture;
        // Ends the session after the file is written, so that the next start has to load it.
        Restart();
        auto listener = Start();
        EXPECT_EQ(listener->lines, std::vector<std::string>{"initialized"});
        EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "purchases.json.corrupt"));
        EXPECT_EQ(Engine::File::ReadAllText(PurchasingSim::FilePath() + ".corrupt"), text);
        // The file was moved and not copied, so a later start doesn't meet the same text again.
        EXPECT_FALSE(Engine::File::Exists(PurchasingSim::FilePath()));
    }
}

TEST_F(PurchasingTest, AnswersThatAreNoArraysAreIgnoredWithAWarning)
{
    Engine::LogCapture capture;
    // The two answers are wrong in different ways: this one can't be parsed, the next is valid
    // JSON but an object where an array is needed.
    sim->SetAnswer(PurchasingSim::ProductsAnswer, std::string("{oops"));
    sim->SetAnswer(PurchasingSim::OwnedAnswer, std::string(R"({"id": "app.noads"})"));
    // Ignoring the answer leaves the store with no products, so the start fails in the ordinary
    // way and nothing is thrown.
    EXPECT_EQ(Start()->lines, std::vector<std::string>{"start failed NoProductsAvailable"});
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "The answer 'Purchasing.Products' is not a JSON array"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "The answer 'Purchasing.Owned' is not a JSON array"));
}

TEST_F(PurchasingTest, AnswersOfAnEarlierSessionAreDropped)
{
    auto first = Start();
    // The answer is now queued but not yet delivered, since nothing has pumped.
    first->controller->InitiatePurchase(first->controller->Products().WithId("gems"), "{}");
    Restart();
    // The pump comes after the session has ended, so the queued answer must notice this and leave
    // the old listener alone.
    Engine::MainThread::Pump();
    EXPECT_EQ(first->lines, std::vector<std::string>{"initialized"});
}
