// The store's purchase reporter against a local purchase-events server: the payload and
// event forms, which purchase goes where, what each answer does to the cache, the
// start-up report, and a log that never shows an id or a receipt.
#include "devtools/peers/ScriptedPeer.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/BuildSettings.h"
#include "meta/store/StoreAnalyticsHelper.h"
#include "platform/native/DeviceInfo.h"
#include "tests/meta/store/StoreFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace StoreTest {

// The registered store as the start-up report sees it, counting the asks.
class CountingStore final : public Engine::Object, public Modules::General::IStoreManager {
public:
    // Shares ownership of the real store. Each override below hands its call straight on, so
    // purchases, signals and restores behave as if the store itself were registered;
    // GetActiveSubscriptions is the one that also notes the call.
    explicit CountingStore(std::shared_ptr<StoreManager> store) : store_(std::move(store)) {}
    std::vector<StoreItemPtr> GetActiveSubscriptions() const override
    {
        // The unscaled time is noted before the call goes on, so the length of asks is the number
        // of asks, and the difference of two entries is the wait between them.
        asks.push_back(Engine::Time::UnscaledTime());
        return store_->GetActiveSubscriptions();
    }
    // The signals returned are the wrapped store's own, so a listener connected through this
    // object hears what the real store raises.
    Engine::Signal<const StoreItemPtr&>& ItemDataReceived() override { return store_->ItemDataReceived(); }
    Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() override { return store_->PurchaseComplete(); }
    Engine::Signal<const RestorePurchasesResultPtr&>& RestorePurchasesComplete() override { return store_->RestorePurchasesComplete(); }
    void PurchaseItem(const StoreItemPtr& item, PurchaseItemCallback callback) override { store_->PurchaseItem(item, std::move(callback)); }
    void PurchaseItem(const std::string& id, PurchaseItemCallback callback) override { store_->PurchaseItem(id, std::move(callback)); }
    bool IsRestorePurchasesImplemented() const override { return store_->IsRestorePurchasesImplemented(); }
    void RestorePurchases(RestorePurchasesCallback callback) override { store_->RestorePurchases(std::move(callback)); }
    std::vector<StoreItemPtr> StoreItems() const override { return store_->StoreItems(); }
    bool IsSandboxEnvironment() const override { return store_->IsSandboxEnvironment(); }
    StoreItemPtr GetStoreItem(const std::string& id) override { return store_->GetStoreItem(id); }
    bool IsStoreItemPurchased(const StoreItemPtr& item) const override { return store_->IsStoreItemPurchased(item); }
    bool IsStoreItemPurchased(const std::string& id) override { return store_->IsStoreItemPurchased(id); }
    bool HasAnyActiveSubscription() const override { return store_->HasAnyActiveSubscription(); }
    void ConfirmPendingPurchase(const PurchaseItemResultPtr& result) override { store_->ConfirmPendingPurchase(result); }
    bool IsInitialized() const override { return store_->IsInitialized(); }

    // Mutable because GetActiveSubscriptions is const in the interface yet has to record its call.
    mutable std::vector<float> asks;

private:
    std::shared_ptr<StoreManager> store_;
};

namespace {

using Modules::General::IPurchaseAnalytics;
using Modules::General::IPurchaseAnalyticsParameters;
using Modules::General::Services;
using Outcome = StoreAnalyticsHelper::PostOutcome;

// TearDown searches every captured log message for this value and for UserId, so both must stay
// distinctive enough not to turn up in a message by chance.
constexpr const char* AdvertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
constexpr const char* UserId = "1712345678901-1234567";

// Stands in for the analytics service: it answers with fixed ids and keeps each purchase it is
// told of, so a test can check both what was reported and that nothing was.
class RecordingAnalytics final : public IPurchaseAnalytics {
public:
    std::string AnalyticsUserId() override { return userId; }
    std::string AnalyticsAppId() override { return appId; }
    void LogPurchase(const std::string& productId, const std::string& currencyCode, const std::string& price,
                     const std::string& transactionId, const std::string& json, const std::string& signature,
                     const std::string& publicKey) override
    {
        // Stored in parameter order, and the tests read by position: 0 is the product id, 1 the
        // currency, 2 the price, 3 the transaction id, 4 the json, 5 the signature, 6 the public
        // key. A reordering here must be followed there.
        purchases.push_back({productId, currencyCode, price, transactionId, json, signature, publicKey});
    }
    std::string userId = UserId;
    std::string appId = "com.brimrock.game";
    std::vector<std::vector<std::string>> purchases;
};

class ExtraParameters final : public IPurchaseAnalyticsParameters {
public:
    const ParameterMap& Parameters() const override { return map; }
    // A second call with the same name replaces the first. An empty function is stored as it is,
    // and the tests use one to get a null value into the report.
    void SetParameter(const std::string& name, ParameterFunction function) override { map[name] = std::move(function); }
    ParameterMap map;
};

// The advertising id at once, or held back until Deliver.
class Ids final : public ZunKit::IAdvertisingIdentifier {
public:
    void GetAdvertisingIdentifier(Callback callback, bool) override
    {
        // With answers off the callback waits in held, which lets a test look at the payload
        // before the id is known. An empty callback may be held too; Deliver skips it.
        if (!answers) held.push_back(std::move(callback));
        else if (callback) callback(AdvertisingId);
    }
    Engine::Task<std::string> GetAdvertisingIdentifierAsync(int, bool) override
    {
        // Not governed by answers: the task form is complete at once even while the callback form
        // is held back.
        return Engine::Task<std::string>::FromResult(std::string(AdvertisingId));
    }
    // Ends the holding and answers everything that waited. The flag is set before the loop so that
    // a callback which asks again is answered directly; otherwise it would push into held while
    // the loop walks it.
    void Deliver()
    {
        answers = true;
        for (auto& callback : held)
            if (callback) callback(AdvertisingId);
        held.clear();
    }
    bool answers = true;
    std::vector<Callback> held;
};

// Runs a real StoreManager and a real StoreAnalyticsHelper against a local peer, with the
// analytics, the extra parameters and the id source replaced by the recording classes above. Tests
// either buy through the store or call the helper directly, then compare what the peer received,
// the cached bodies and the log.
class ReporterTest : public Fixture {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use its sim and settings. The
        // endpoint, the script and the settings must all be in place before a test starts the
        // store.
        Fixture::SetUp();
        sim->SetAnswer("Application.RequestAdvertisingIdentifierAsync", std::string(AdvertisingId));
        Endpoint(peer.Origin());
        // A script gives one answer per post and its last answer serves all further posts, so this
        // single reply accepts any number of events.
        peer.Script(StoreAnalyticsHelper::SubscriptionPath, {Peers::Reply(200, R"({"status":"ok"})")});
        StandardCatalogue();
        settings->googlePlayAppPublicKey = "public-key";
        // One second keeps the hanging answers short: even two time-outs in a row fit well inside
        // StepUntil's eight seconds.
        settings->purchaseEventsTimeoutSeconds = 1;
    }
    void TearDown() override
    {
        // A test that never made a reporter has no report to wait for and no device id to look
        // for.
        if (helper) {
            // The start-up report's wait (2 s of frames) ends, so no report is left suspended.
            for (int i = 0; i < 130; ++i) Engine::Runtime::Step();
            // At 60 frames a second the 130 steps above cover the 2 s wait with 10 frames to
            // spare. A resend may still be on its way after that, and its log lines have to be in
            // before they are searched.
            StepUntil([&] { return !helper->IsResending(); });
            for (const std::string& secret : {std::string(AdvertisingId), std::string(UserId), helper->DeviceId()}) {
                // The device id can still be empty, and an empty string is found at position 0 of
                // every message, so without this skip each log entry would count as a leak.
                if (secret.empty()) continue;
                for (const auto& entry : capture->Entries())
                    EXPECT_EQ(entry.message.find(secret), std::string::npos) << "logged: " << entry.message;
            }
        }
        // The reporter is released while the build settings and the base fixture still stand; the
        // settings override is lifted next so that it does not reach the following test.
        helper.reset();
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
        Fixture::TearDown();
    }
    static void Endpoint(const std::string& url)
    {
        // Replaces the whole current settings with defaults plus this endpoint. Tests call it
        // again while a helper is alive, and the next event goes to the new address, so the helper
        // needs no rebuilding for a change of server.
        Corvel::BuildSettings settings;
        settings.purchaseEventsEndpoint = url;
        Corvel::BuildSettings::SetCurrentForTests(settings);
    }
    // The store over the standard catalogue with its own reporter, started.
    void StartReportingStore()
    {
        store = std::make_shared<StoreManager>();
        // Must be set before Initialize, which is where the store makes its reporter. The lambda
        // keeps a second reference in helper, so the tests can call the very object the store
        // reports through.
        store->SetReporterFactory([this](const auto& s, const auto& i, const auto&, const auto&) {
            helper = StoreAnalyticsHelper::Create(s, i, analytics, parameters);
            return helper;
        });
        // Initialize returns its error text, so an empty string means success. The step after it
        // gives the store a frame to finish starting before IsInitialized is checked.
        ASSERT_EQ(store->Initialize(settings, ids, nullptr, nullptr, nullptr), "");
        Engine::Runtime::Step();
        ASSERT_TRUE(store->IsInitialized());
        ASSERT_TRUE(helper);
    }
    // Frames until `done`, sleeping between them so the peer's answers come in; bounded by
    // real time so that a broken test cannot hang.
    static bool StepUntil(const std::function<bool()>& done, double seconds = 8.0)
    {
        // The steady clock is used because a change of the system time cannot move its deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline and before any frame, so one that already
        // holds returns true without stepping. On a time-out the result is false and the caller
        // has to assert it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine::Runtime::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // One subscription event for vip, to its end and the resend's.
    void SendVipEvent(const std::string& transactionId)
    {
        auto item = std::dynamic_pointer_cast<StoreItem>(store->GetStoreItem("vip"));
        // Goes to the helper directly, with a default receipt parser and onStart false, so the
        // test picks the transaction id and no purchase is involved.
        auto task = helper->SendSubscriptionPurchaseEventAsync(item, transactionId, PurchaseReceiptParser(), false, {});
        // Waiting for the task alone would be too early: the resend that follows an event may
        // still be posting, and the counts and the cache would not have settled.
        ASSERT_TRUE(StepUntil([&] { return task.IsCompleted() && !helper->IsResending(); }));
    }
    // The callbacks hand out the interface type, while the transaction id and the receipt parser
    // are read from the concrete result. The cast gives null for any other implementation.
    static std::shared_ptr<PurchaseItemResult> Concrete(const PurchaseItemResultPtr& result)
    {
        return std::dynamic_pointer_cast<PurchaseItemResult>(result);
    }
    static std::vector<std::string> Bodies(const Peers::ScriptedPeer& on)
    {
        std::vector<std::string> bodies;
        for (const auto& seen : on.Requests()) bodies.push_back(seen.body);
        return bodies;
    }
    // Keeps three cases apart: "(absent)" for a missing key or an unreadable body, "null" for a
    // JSON null, otherwise the text. It expects string values, which holds for the bodies here:
    // even onStart is sent as "false", not as a boolean.
    static std::string Field(const std::string& body, const char* key)
    {
        Engine::Json::Value value;
        std::string error;
        if (!Engine::Json::Parse(body, value, error) || !value.contains(key)) return "(absent)";
        return value[key].is_null() ? "null" : value[key].get<std::string>();
    }

    Peers::ScriptedPeer peer;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<ExtraParameters> parameters = std::make_shared<ExtraParameters>();
    std::shared_ptr<Ids> ids = std::make_shared<Ids>();
    // Shared with the store and empty until the factory runs. TearDown takes a set helper as the
    // sign that a store was started.
    std::shared_ptr<StoreAnalyticsHelper> helper;
};

// ---------------------------------------------------------------- forms

TEST_F(ReporterTest, ThePayloadHasTheFourFixedKeysThenTheExtraParameters)
{
    // One parameter for each case: a function with a value, an empty function that must come out
    // as null, and a name that collides with a fixed key. The collision must lose, or a parameter
    // could replace the real advertising id.
    parameters->SetParameter("level", [] { return std::string("7"); });
    parameters->SetParameter("segment", nullptr);
    parameters->SetParameter("advertising_id", [] { return std::string("spoofed"); });
    ids->answers = false;
    StartReportingStore();
    const std::string os = ZunKit::DeviceInfo::OperationSystemVersion();
    const std::string app = Engine::Application::Version();
    // Begins with the quote that closes the advertising id, so the same tail fits both
    // expectations: after an empty id before delivery, and after the real one later.
    const std::string tail = R"(","os_version":")" + os + R"(","app_version":")" + app + R"(","level":"7","segment":null})";
    EXPECT_EQ(helper->DeveloperPayload(), std::string(R"({"appsflyer_id":")") + UserId + R"(","advertising_id":")" + tail)
        << "before the advertising id came";
    ids->Deliver();
    // Bought only after Deliver, so the payload the platform receives must hold the id that came
    // late. It is therefore built anew for the purchase and not kept from the start.
    Buy("gems");
    EXPECT_EQ(PurchasingSim::Record().back(), "purchase " + AppProductId("gems") + " payload " + R"({"appsflyer_id":")" +
                                                  UserId + R"(","advertising_id":")" + AdvertisingId + tail);
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning,
                                  "StoreManager: the purchase parameter 'advertising_id' repeats a key of the report and is left out"));
}

// Calls the body builder directly for each store kind and compares the full text, so a changed key
// order fails as surely as a changed value. The extra parameters come first, then the store's own
// fields, then a common run that ends with productId and onStart.
TEST_F(ReporterTest, TheEventBodyOfEachStoreKindHasItsKeysInOrder)
{
    parameters->SetParameter("level", [] { return std::string("7"); });
    parameters->SetParameter("segment", nullptr);
    parameters->SetParameter("productId", [] { return std::string("spoofed"); });
    StartReportingStore();
    // The device id arrives some frames after the start, and the expected text below contains it,
    // so it has to be there before common is built.
    ASSERT_TRUE(StepUntil([&] { return !helper->DeviceId().empty(); }));
    auto vip = std::dynamic_pointer_cast<StoreItem>(store->GetStoreItem("vip"));
    // Starts with the quote that closes the value before it and stops inside the productId value,
    // which the onStart piece of each case closes. "t-1 followed by this gives "t-1","appId" and
    // so on.
    const std::string common = R"(","appId":"com.brimrock.game","appsFlyerId":")" + std::string(UserId) + R"(","appVersion":")" +
                               Engine::Application::Version() + R"(","currency":"USD","idfa":")" + AdvertisingId +
                               R"(","deviceId":")" + helper->DeviceId() + R"(","osVersion":")" +
                               ZunKit::DeviceInfo::OperationSystemVersion() + R"(","productId":")" + vip->ProductId();
    struct Case {
        AppStore store;
        const char* payload;
        std::optional<std::string> transactionId;
        bool onStart;
        std::string expected;
    };
    // The second case has no transaction id, so the body holds a bare null with no quote to close;
    // substr(1) drops the leading quote of common there. Its receipt has no purchase token, which
    // gives an empty receiptData. On Amazon the user and receipt ids take the place of the
    // country, receipt and transaction fields, so "t-2" appears nowhere in the expected text.
    const Case cases[] = {
        {AppStore::GooglePlay, R"({"json":"{\"purchaseToken\":\"tok-1\"}","signature":"sig-1"})", "t-1", false,
         R"({"level":"7","segment":null,"countryCode":"","priceValue":"4.99","receiptData":"tok-1","transactionId":"t-1)" +
             common + R"(","onStart":"false"})"},
        {AppStore::GooglePlay, R"({"json":"{}"})", std::nullopt, true,
         R"({"level":"7","segment":null,"countryCode":"","priceValue":"4.99","receiptData":"","transactionId":null)" +
             common.substr(1) + R"(","onStart":"true"})"},
        {AppStore::AmazonAppStore, R"({"userId":"amz-user","receiptId":"amz-receipt"})", "t-2", false,
         R"({"level":"7","segment":null,"appstoreUserId":"amz-user","receiptId":"amz-receipt","price":"4.99)" + common +
             R"(","onStart":"false"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::Sdk::ToString(c.store));
        // The helper was made once, before the loop, so both the body and the address below have
        // to follow the store kind at the time of the call.
        StoreUtilities::ResetForTests(c.store);
        // Payload is a string that itself contains JSON, and for Google Play its json member is a
        // string of JSON again. That is why the purchase token in the first case is escaped twice
        // over.
        Engine::Json::Value receipt{{"Store", "x"}, {"Payload", c.payload}};
        const PurchaseReceiptParser parser(receipt.dump());
        EXPECT_EQ(helper->SubscriptionEventBody(*vip, c.transactionId, parser, c.onStart, AdvertisingId, UserId,
                                                "com.brimrock.game"),
                  c.expected);
        EXPECT_EQ(helper->PurchaseEventsUri(),
                  peer.Origin() + (c.store == AppStore::AmazonAppStore ? "/amazon/iap/client" : "/android/subscription/client"));
    }
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning,
                                  "StoreManager: the purchase parameter 'productId' repeats a key of the report and is left out"));
}

// Covers the field names of both store kinds. The transaction id, the product id and the extra
// parameters stay readable so that a log line can still be matched to a purchase.
TEST_F(ReporterTest, TheLoggedBodyHidesItsIdsAndReceipts)
{
    EXPECT_EQ(StoreAnalyticsHelper::MaskedBody(
                  R"({"level":"7","receiptData":"tok","transactionId":"t-1","appsFlyerId":"af","idfa":"ad","deviceId":"dev","productId":"p","onStart":"false"})"),
              R"({"level":"7","receiptData":"***","transactionId":"t-1","appsFlyerId":"***","idfa":"***","deviceId":"***","productId":"p","onStart":"false"})");
    EXPECT_EQ(StoreAnalyticsHelper::MaskedBody(R"({"appstoreUserId":"u","receiptId":"r","price":"1"})"),
              R"({"appstoreUserId":"***","receiptId":"***","price":"1"})");
    // Text that cannot be parsed is replaced whole, since there is no telling which part of it is
    // an id.
    EXPECT_EQ(StoreAnalyticsHelper::MaskedBody("not json"), "(unreadable body)");
}

TEST_F(ReporterTest, OnlyHttpsOrThisMachineIsAnEndpoint)
{
    struct Case {
        const char* endpoint;
        bool allowed;
    };
    // The scheme is compared without regard to case, and plain http passes only for a loopback
    // host. "127.0.0.1.example" merely begins like one, so the host has to match as a whole and
    // not by its prefix. A missing scheme and an empty endpoint are refused as well.
    for (const Case& c : {Case{"https://events.example", true}, Case{"HTTPS://events.example/base", true},
                          Case{"http://127.0.0.1:8080", true}, Case{"http://localhost:1", true}, Case{"http://[::1]:9", true},
                          Case{"http://events.example", false}, Case{"http://127.0.0.1.example", false},
                          Case{"ftp://127.0.0.1", false}, Case{"events.example", false}, Case{"", false}}) {
        SCOPED_TRACE(c.endpoint);
        EXPECT_EQ(StoreAnalyticsHelper::IsAllowedEndpoint(c.endpoint), c.allowed);
    }
}

// ---------------------------------------------------------------- which purchase goes where

TEST_F(ReporterTest, ABoughtSubscriptionIsPostedAndAnyOtherPurchaseGoesToTheAnalytics)
{
    StartReportingStore();
    // A product that is no subscription goes to the analytics within Buy, so it can be checked
    // without waiting for the peer.
    Buy("gems");
    ASSERT_EQ(analytics->purchases.size(), 1u);
    const auto& bought = analytics->purchases[0];
    const auto gems = Concrete(results.back());
    EXPECT_EQ(bought[0], AppProductId("gems"));
    EXPECT_EQ(bought[1], "USD");
    EXPECT_EQ(bought[2], "0.99");
    EXPECT_EQ(bought[3], gems->TransactionId());
    EXPECT_EQ(bought[4], gems->ReceiptParser().GooglePlayJson());
    // Needed beside the comparison above it, which would also hold if both sides were empty.
    EXPECT_FALSE(bought[4].empty());
    EXPECT_EQ(bought[5], gems->ReceiptParser().GooglePlaySignature());
    EXPECT_EQ(bought[6], "public-key");

    Buy("vip");
    // The response is logged after the answer has come in, so once this message is there the
    // request is certain to be among those the peer has seen.
    ASSERT_TRUE(StepUntil([&] { return capture->ContainsAny(StoreAnalyticsHelper::ResponseBodyMessage); }));
    const auto vip = Concrete(results.back());
    const auto seen = peer.Last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/android/subscription/client");
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_FALSE(seen.Header("Transfer-Encoding")) << "sent with a length, not chunked";
    EXPECT_EQ(Field(seen.body, "onStart"), "false");
    EXPECT_EQ(Field(seen.body, "transactionId"), vip->TransactionId());
    EXPECT_EQ(Field(seen.body, "receiptData"), vip->ReceiptParser().GooglePlayPurchaseToken());
    EXPECT_EQ(analytics->purchases.size(), 1u) << "a subscription is not reported to the analytics";
    EXPECT_TRUE(capture->ContainsAny(std::string(StoreAnalyticsHelper::RequestBodyMessage) + "\n {"));
    EXPECT_TRUE(capture->ContainsAny(std::string(StoreAnalyticsHelper::ResponseBodyMessage) + "\n {\"status\":\"ok\"}"));

    // Results that are no new purchase report nothing.
    for (auto state : {PurchaseTransactionState::RePurchased, PurchaseTransactionState::Restored, PurchaseTransactionState::Failed})
        for (const char* id : {"gems", "vip"}) {
            SCOPED_TRACE(std::string(id) + " " + ToString(state));
            auto item = store->GetStoreItem(id);
            // The result is built by hand with the wanted state, since a purchase through the
            // store would not give these states at will. The catalogue item and its product are
            // real, so the state is the only reason left for not reporting.
            auto task = helper->SendPurchaseCompleteEventAsync(
                std::make_shared<PurchaseItemResult>(item, std::dynamic_pointer_cast<StoreItem>(item)->Product(), state));
            ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
        }
    // One further frame lets a post that was wrongly started show itself before the counts are
    // compared with those from the two real purchases.
    Engine::Runtime::Step();
    EXPECT_EQ(peer.Count(), 1u);
    EXPECT_EQ(analytics->purchases.size(), 1u);
}

// Null services make the helper fall back to its dummies. The event is still posted, with the
// placeholder user id and an empty app id, and the lack of an app id is logged as an error without
// stopping the report.
TEST_F(ReporterTest, WithoutAnalyticsServicesThePlaceholderIdsAreSentAndTheMissingAppIdIsLogged)
{
    store = std::make_shared<StoreManager>();
    store->SetReporterFactory([this](const auto& s, const auto& i, const auto&, const auto&) {
        helper = StoreAnalyticsHelper::Create(s, i, nullptr, nullptr);
        return helper;
    });
    ASSERT_EQ(store->Initialize(settings, ids, nullptr, nullptr, nullptr), "");
    Engine::Runtime::Step();
    EXPECT_TRUE(capture->Contains(Engine::LogType::Log, StoreAnalyticsHelper::DummyAnalyticsMessage));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Log, StoreAnalyticsHelper::DummyParametersMessage));
    Buy("vip");
    ASSERT_TRUE(StepUntil([&] { return peer.Count() == 1 && !helper->IsResending(); }));
    EXPECT_EQ(Field(peer.Last().body, "appsFlyerId"), PurchaseAnalyticsDummy::PlaceholderUserId);
    EXPECT_EQ(Field(peer.Last().body, "appId"), "");
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, StoreAnalyticsHelper::MissingAppIdMessage));
    const std::string placeholder = PurchaseAnalyticsDummy::PlaceholderUserId;
    // The shape is 13 digits, a dash and 7 digits: 13 + 1 + 7 = 21 characters. The first character
    // that is no digit must be at index 13, and from index 14 on there must be none.
    ASSERT_EQ(placeholder.size(), 21u);
    EXPECT_EQ(placeholder.find_first_not_of("0123456789"), 13u);
    EXPECT_EQ(placeholder[13], '-');
    EXPECT_EQ(placeholder.substr(14).find_first_not_of("0123456789"), std::string::npos);
}

// The parameter functions are foreign code called while a report is built. What one throws has to
// end in the log, with the parameter's name, and must not reach the purchase, whose result still
// succeeds.
TEST_F(ReporterTest, AParameterThatThrowsEndsThatReportAlone)
{
    parameters->SetParameter("level", [] () -> std::string { throw std::runtime_error("no level yet"); });
    StartReportingStore();
    Buy("vip");
    // A second of frames gives a post the time to start, so the zero count below means that none
    // was made and not that it was looked for too soon.
    for (int i = 0; i < 60; ++i) Engine::Runtime::Step();
    EXPECT_EQ(peer.Count(), 0u);
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, "StoreManager: the subscription event of " + AppProductId("vip") +
                                                              " is not sent: the purchase parameter 'level' failed: no level yet"));
    EXPECT_TRUE(capture->ContainsAny("the purchase parameter 'level' failed")) << "the payload too names it";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]->IsSucceeded()) << "the store goes on";
}

// ---------------------------------------------------------------- answers and the cache

// Each answer to a new event: delivered, kept (and posted again by the resend that follows
// each event, until a 200 takes it out), or rejected for good.
TEST_F(ReporterTest, EachAnswerKeepsOrDropsTheBodyAndNothingAnsweredIsLost)
{
    // The answers are used up in order by all posts of a case, resends included. kept tells
    // whether the first body must be in the cache after its event, and logged is a part of the
    // message expected by then.
    struct Case {
        const char* name;
        std::vector<Peers::Answer> answers;
        bool closedPort;
        bool kept;
        std::string logged;
    };
    // Traced for 503: t-1 gets the first 503 and is cached, its resend gets the second and it
    // stays. Then t-2 gets the 200, and the resend of t-1 gets the repeated 200, which empties the
    // cache. That makes four posts from three answers. A 307 is kept under its own status code and
    // not followed, and a time-out or a refused connection counts as status 0.
    const Case cases[] = {
        {"200", {Peers::Reply(200)}, false, false, ""},
        {"503", {Peers::Reply(503), Peers::Reply(503), Peers::Reply(200)}, false, true, "status code 503; it is kept"},
        {"408", {Peers::Reply(408), Peers::Reply(408), Peers::Reply(200)}, false, true, "status code 408; it is kept"},
        {"429", {Peers::Reply(429), Peers::Reply(429), Peers::Reply(200)}, false, true, "status code 429; it is kept"},
        {"a redirect", {Peers::Reply(307, "", {{"Location", "/elsewhere"}}), Peers::Reply(307, "", {{"Location", "/elsewhere"}}),
                        Peers::Reply(200)}, false, true, "status code 307; it is kept"},
        {"a hang past the time-out", {Peers::Hanging(), Peers::Hanging(), Peers::Reply(200)}, false, true,
         "status code 0; it is kept"},
        {"a closed port", {Peers::Reply(200)}, true, true, "status code 0; it is kept"},
        {"404", {Peers::Reply(404), Peers::Reply(200)}, false, false,
         "rejected the event of " + AppProductId("vip") + " with status code 404; it is dropped\nHTTP/1.1 404"},
    };
    StartReportingStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper and its store serve all cases, so the cache and the log are emptied here;
        // otherwise a body or a message of the case before would be counted in this one.
        Corvel::CustomPlayerPrefs::SetString(StoreAnalyticsHelper::CacheKey, "", true);
        capture->Clear();
        // A server of its own for each case, so Bodies returns this case's posts and no others.
        Peers::ScriptedPeer server;
        server.Script(StoreAnalyticsHelper::SubscriptionPath, c.answers);
        if (c.closedPort) {
            int port = 0;
            {
                // Takes a free port and gives it up again at the end of the block, so that nothing
                // listens there and the connection is refused instead of timing out.
                Peers::ScriptedPeer gone;
                port = gone.Port();
            }
            Endpoint("http://127.0.0.1:" + std::to_string(port));
        } else {
            Endpoint(server.Origin());
        }
        SendVipEvent("t-1");
        const auto afterFirst = StoreAnalyticsHelper::CachedBodies();
        ASSERT_EQ(afterFirst.size(), c.kept ? 1u : 0u);
        if (!c.logged.empty()) {
            EXPECT_TRUE(capture->ContainsAny(c.logged)) << c.logged;
        }
        // A body that is cached but not yet written would be lost if the run ended here.
        EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges()) << "saved at once";

        // Changes something only for the closed port, where the second event must reach a live
        // server; in the other cases the address is the same as before.
        Endpoint(server.Origin());
        SendVipEvent("t-2");
        const auto bodies = Bodies(server);
        std::vector<std::string> transactions;
        for (const auto& body : bodies) transactions.push_back(Field(body, "transactionId"));
        // The first post and its resend never reached this server, so it sees the new event first
        // and then the body from the cache.
        if (c.kept && c.closedPort)
            EXPECT_EQ(transactions, (std::vector<std::string>{"t-2", "t-1"})) << "the kept body follows the next event";
        else if (c.kept)
            EXPECT_EQ(transactions, (std::vector<std::string>{"t-1", "t-1", "t-2", "t-1"}))
                << "posted, resent at once, then again after the next event";
        else
            EXPECT_EQ(transactions, (std::vector<std::string>{"t-1", "t-2"}));
        EXPECT_TRUE(StoreAnalyticsHelper::CachedBodies().empty()) << "a 200 takes it out";
    }
}

// The cache is rewritten after each delivered body and not once at the end of the resend, so an
// interrupted run neither loses the rest nor posts a delivered body again.
TEST_F(ReporterTest, AResendThatStopsHalfWayLeavesTheRestCached)
{
    StartReportingStore();
    const std::vector<std::string> three = {R"({"productId":"a"})", R"({"productId":"b"})", R"({"productId":"c"})"};
    Engine::Json::Value list = three;
    Corvel::CustomPlayerPrefs::SetString(StoreAnalyticsHelper::CacheKey, list.dump(), true);
    // The first body is accepted and the second hangs; as the last answer repeats, the third hangs
    // too.
    peer.Script(StoreAnalyticsHelper::SubscriptionPath, {Peers::Reply(200), Peers::Hanging()});
    auto resend = helper->TriggerCachedRequestsAsync();
    EXPECT_TRUE(helper->IsResending());
    auto second = helper->TriggerCachedRequestsAsync();
    EXPECT_TRUE(second.IsCompleted()) << "one resend at a time";
    // When the second request has arrived, the answer to the first has been dealt with and the
    // second is still open. That is the half-way point the test wants to look at.
    ASSERT_TRUE(StepUntil([&] { return peer.Count() == 2; }));
    // Here the run could end: what is saved is what the next run resends.
    EXPECT_EQ(StoreAnalyticsHelper::CachedBodies(), (std::vector<std::string>{three[1], three[2]}));
    EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges());
    // Two time-outs of one second each have to pass. The third body is tried even though the
    // second failed, so one bad answer does not end the resend.
    ASSERT_TRUE(StepUntil([&] { return resend.IsCompleted(); }));
    EXPECT_EQ(Bodies(peer), (std::vector<std::string>{three[0], three[1], three[2]}));
    EXPECT_EQ(StoreAnalyticsHelper::CachedBodies(), (std::vector<std::string>{three[1], three[2]})) << "both hung: kept";
}

TEST_F(ReporterTest, AnUnreadableCacheIsKeptAsideAndANewListStarts)
{
    StartReportingStore();
    // The 5 makes the list unreadable, since every entry must be a string. The text has 9
    // characters, the number the error message gives in place of the content.
    Corvel::CustomPlayerPrefs::SetString(StoreAnalyticsHelper::CacheKey, R"(["ok", 5])");
    // A refusing server is needed here: a 200 would leave the new cache empty, and nothing would
    // show that a fresh list had been started.
    peer.Script(StoreAnalyticsHelper::SubscriptionPath, {Peers::Reply(503)});
    SendVipEvent("t-1");
    EXPECT_EQ(Corvel::CustomPlayerPrefs::GetString(StoreAnalyticsHelper::UnreadableCacheKey), R"(["ok", 5])");
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error,
                                  "StoreManager: the cached purchase events cannot be read (9 characters); they are kept under "
                                  "\"cached_subscriptions_server_requests.unreadable\" and the cache starts again"));
    const auto cached = StoreAnalyticsHelper::CachedBodies();
    // Only the new body is in the list. Nothing is rescued from the old text, not even its
    // readable "ok", as the whole of it lies under the other key.
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(Field(cached[0], "transactionId"), "t-1");
}

// An empty endpoint is an ordinary set-up, noted once as a plain log line and never as an error,
// while a forbidden address is an error. In both cases the events wait in the cache for a server
// that may be used.
TEST_F(ReporterTest, WithoutAnUsableServerNothingIsPostedAndTheBodyIsKept)
{
    struct Case {
        const char* endpoint;
        bool logsOnceAtStart;
        const char* error;
    };
    StartReportingStore();
    for (const Case& c : {Case{"", true, nullptr},
                          Case{"http://events.example", false,
                               "the purchase-events endpoint (BRIM_PURCHASE_EVENTS_ENDPOINT) is neither https nor on this "
                               "machine: nothing is sent"}}) {
        SCOPED_TRACE(c.endpoint);
        Corvel::CustomPlayerPrefs::SetString(StoreAnalyticsHelper::CacheKey, "");
        capture->Clear();
        Endpoint(c.endpoint);
        // Made anew for each case because the message about the missing server comes when a helper
        // is created, and the endpoint has just changed.
        helper = StoreAnalyticsHelper::Create(settings, ids, analytics, parameters);
        EXPECT_EQ(capture->Contains(Engine::LogType::Log, StoreAnalyticsHelper::NoServerMessage), c.logsOnceAtStart);
        SendVipEvent("t-1");
        SendVipEvent("t-2");
        EXPECT_EQ(peer.Count(), 0u);
        // One body for each event: the resend that follows an event must neither drop a body nor
        // add it a second time when there is nowhere to post.
        EXPECT_EQ(StoreAnalyticsHelper::CachedBodies().size(), 2u);
        if (c.error) EXPECT_TRUE(capture->ContainsAny(c.error));
        else
            for (const auto& entry : capture->Entries()) EXPECT_NE(entry.type, Engine::LogType::Error) << entry.message;
    }
}

// ---------------------------------------------------------------- start-up report

TEST_F(ReporterTest, AtStartTheHeldSubscriptionsArePostedAndWithNoneTheStoreIsAskedEightTimes)
{
    struct Case {
        const char* name;
        std::vector<StoreItemSettings> catalogue;
        std::string owned;
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"none held", {Entry("gems"), Entry("vip", ProductType::Subscription, 5, {}, SubscriptionType::Weekly)}, "[]", {}},
        {"two held",
         {Entry("vip", ProductType::Subscription, 5, {}, SubscriptionType::Weekly),
          Entry("noads", ProductType::Subscription, 3, {}, SubscriptionType::Monthly)},
         R"([{"id": "com.brimrock.game.iap.vip", "purchaseDate": "2024-05-01T10:00:00Z"},
             {"id": "com.brimrock.game.iap.noads", "purchaseDate": "2024-05-02T10:00:00Z"}])",
         {AppProductId("vip"), AppProductId("noads")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh store and fixture, so the set-up is run again by hand; this
        // first call pairs with the framework's own SetUp. The peer is a member and stays the same
        // object, which is why the case that posts nothing comes first and leaves its count at 0.
        TearDown();
        SetUp();
        sim->SetAnswer(PurchasingSim::OwnedAnswer, c.owned);
        settings->storeItemsSettings = c.catalogue;
        store = std::make_shared<StoreManager>();
        auto counting = std::make_shared<CountingStore>(store);
        // Registered before Initialize so that the start-up report finds the counting store and
        // not the bare one.
        Services::CreateServiceSingleton<Modules::General::IStoreManager, CountingStore>(counting);
        store->SetReporterFactory([this](const auto& s, const auto& i, const auto&, const auto&) {
            helper = StoreAnalyticsHelper::Create(s, i, analytics, parameters);
            return helper;
        });
        const float started = Engine::Time::UnscaledTime();
        ASSERT_EQ(store->Initialize(settings, ids, nullptr, nullptr, nullptr), "");
        // With nothing held the post count is right from the beginning, so the wait for a first
        // ask is what keeps this from returning too soon.
        ASSERT_TRUE(StepUntil([&] { return peer.Count() == c.posted.size() && !counting->asks.empty(); }));
        // Three seconds of frames: the report has ended either way.
        for (int i = 0; i < 180; ++i) Engine::Runtime::Step();
        ASSERT_TRUE(StepUntil([&] { return !helper->IsResending(); }));
        std::vector<std::string> posted;
        // These events come from subscriptions already held and not from a purchase in this run,
        // hence onStart "true" and no transaction id.
        for (const auto& body : Bodies(peer)) {
            posted.push_back(Field(body, "productId"));
            EXPECT_EQ(Field(body, "onStart"), "true");
            EXPECT_EQ(Field(body, "transactionId"), "null");
        }
        EXPECT_EQ(posted, c.posted);
        if (c.posted.empty()) {
            // Eight asks leave seven gaps in 2 s, about 0.29 s each, which agrees with the 0.3 s
            // checked for the first gap within its tolerance of 0.05.
            ASSERT_EQ(counting->asks.size(), 8u);
            EXPECT_NEAR(counting->asks.back() - counting->asks.front(), 2.0, 0.05);
            EXPECT_NEAR(counting->asks[1] - counting->asks[0], 0.3, 0.05);
        } else {
            EXPECT_EQ(counting->asks.size(), 1u) << "held at the first ask";
        }
        EXPECT_GE(counting->asks.front(), started);
    }
}

} // namespace
} // namespace StoreTest

// Tells the type registry that CountingStore implements IStoreManager, the interface under which
// the start-up test registers it as a service.
BRIM_TYPE(StoreTest::CountingStore, "StoreTest", .Implements<Modules::General::IStoreManager>())
