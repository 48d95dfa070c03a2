/*
 * Reports purchases: a subscription becomes a JSON body posted to the configured endpoint, while
 * another item goes straight to the analytics service. Judge sorts the answer to a post into
 * delivered, rejected or kept. Kept bodies are written to a preference and posted again after a
 * later subscription event. The coroutines hold a shared pointer to the helper while they run, so
 * it must be owned by a shared_ptr, which Create arranges. The resending flag allows one resend
 * pass at a time, and a request body is masked before it is logged.
 */
#include "meta/store/StoreAnalyticsHelper.h"

#include "engine/content/Json.h"
#include "engine/core/Application.h"
#include "engine/web/WebRequest.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "meta/store/StoreItem.h"
#include "meta/store/StoreResults.h"
#include "meta/store/StoreSettings.h"
#include "meta/store/StoreUtilities.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Modules::InAppPurchase {

using Corvel::CustomDebug;
using Corvel::CustomPlayerPrefs;
using Engine::Sdk::AppStore;
using Json = Engine::Json::Value;

namespace {

// The names DeveloperPayload fills in itself. An extra parameter with one of them is left out, so
// a key added to the payload belongs here too.
constexpr const char* PayloadKeys[] = {"appsflyer_id", "advertising_id", "os_version", "app_version"};
// Holds the keys of both body forms, so an extra parameter called "price" is left out even when
// the body being built uses "priceValue".
constexpr const char* EventKeys[] = {"appstoreUserId", "receiptId", "price",      "countryCode", "priceValue",
                                     "receiptData",    "transactionId", "appId",  "appsFlyerId", "appVersion",
                                     "currency",       "idfa",      "deviceId",   "osVersion",   "productId",
                                     "onStart"};
// The values of a body that identify the buyer or carry a receipt.
constexpr const char* MaskedKeys[] = {"receiptData", "receiptId", "appstoreUserId", "idfa", "deviceId", "appsFlyerId"};

template <std::size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* key) { return name == key; });
}

// Ignores the case of the text only, so the prefix must be given in lower case. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
bool StartsWithLetters(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// A host of this machine: "localhost", "::1" or an IPv4 address 127.x.x.x (a name that
// merely begins with "127." is not one).
bool IsLoopback(const std::string& host)
{
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    return std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

std::string OperatingSystemVersion()
{
    // Off the phone the Java side may be missing; the reports go on without the version.
    try {
        return ZunKit::DeviceInfo::OperationSystemVersion();
    } catch (const std::exception& e) {
        CustomDebug::LogWarning(std::string("StoreManager: the operating-system version cannot be read: ") + e.what());
        return {};
    }
}

// Compact JSON; a text that is not UTF-8 is written with replacement characters rather
// than failing the report.
std::string CompactText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Each extra parameter by name: its function's value now, or null without a function.
// Names in `reserved` are left out with a warning; a function that throws ends the build
// with an error naming its parameter.
template <std::size_t N>
void AddExtraParameters(Json& object, const Modules::General::IPurchaseAnalyticsParameters& parameters,
                        const char* const (&reserved)[N])
{
    for (const auto& [name, function] : parameters.Parameters()) {
        // A name already in the object is dropped as well, so the value written first stays.
        if (IsOneOf(name, reserved) || object.contains(name)) {
            CustomDebug::LogWarning("StoreManager: the purchase parameter '" + name +
                                    "' repeats a key of the report and is left out");
            continue;
        }
        if (!function) {
            object[name] = nullptr;
            continue;
        }
        try {
            object[name] = function();
        } catch (const std::exception& e) {
            throw std::runtime_error("the purchase parameter '" + name + "' failed: " + e.what());
        } catch (...) {
            // The callers catch std::exception only; a thrown value of another type would pass
            // their handlers if it were not turned into a runtime_error here.
            throw std::runtime_error("the purchase parameter '" + name + "' failed");
        }
    }
}

// Lets the rejection message name the event without printing its body, which carries receipt and
// device values.
std::string ProductIdOfBody(const std::string& body)
{
    Json value;
    std::string error;
    if (!Engine::Json::Parse(body, value, error) || !value.is_object()) return "(unreadable body)";
    auto it = value.find("productId");
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string("(none)");
}

// Clears a flag when the resend ends, however it ends.
struct ResendGuard {
    // Refers to the helper's own member, so the guard must not outlive the helper. The coroutine
    // using it declares its shared pointer first, and locals are destroyed in reverse order, so
    // the flag is cleared while the helper still exists.
    bool& flag;
    ~ResendGuard() { flag = false; }
};

} // namespace

// ---------------------------------------------------------------- construction

std::shared_ptr<StoreAnalyticsHelper> StoreAnalyticsHelper::Create(
    std::shared_ptr<IStoreSettings> settings, std::shared_ptr<ZunKit::IAdvertisingIdentifier> advertisingIdentifier,
    std::shared_ptr<Modules::General::IPurchaseAnalytics> purchaseAnalytics,
    std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters> parameters)
{
    std::shared_ptr<StoreAnalyticsHelper> helper(new StoreAnalyticsHelper());
    helper->settings_ = std::move(settings);
    helper->advertisingIdentifier_ = std::move(advertisingIdentifier);
    if (!purchaseAnalytics) {
        CustomDebug::Log(DummyAnalyticsMessage);
        purchaseAnalytics = std::make_shared<PurchaseAnalyticsDummy>();
    }
    if (!parameters) {
        CustomDebug::Log(DummyParametersMessage);
        parameters = std::make_shared<PurchaseAnalyticsParametersDummy>();
    }
    helper->purchaseAnalytics_ = std::move(purchaseAnalytics);
    helper->parameters_ = std::move(parameters);
    // Comes after the members are filled, because the callbacks set up in Start use them, and
    // after a shared_ptr owns the object, because weak_from_this gives an empty pointer before
    // that and the callbacks would then do nothing.
    helper->Start();
    return helper;
}

void StoreAnalyticsHelper::Start()
{
    if (Corvel::BuildSettings::Current().purchaseEventsEndpoint.empty()) CustomDebug::Log(NoServerMessage);
    // The callbacks hold a weak pointer, so a pending request does not keep the helper alive and
    // an answer that comes after its end is ignored.
    std::weak_ptr<StoreAnalyticsHelper> weak = weak_from_this();
    ZunKit::DeviceInfo::RequestDeviceId([weak](const std::string& deviceId) {
        if (auto self = weak.lock()) self->deviceId_ = deviceId;
    });
    if (!advertisingIdentifier_) return;
    advertisingIdentifier_->GetAdvertisingIdentifier(
        [weak](const std::string& advertisingId) {
            auto self = weak.lock();
            // The first answer wins. The four values are fixed at that moment, and
            // DeveloperPayload uses them as they were then.
            if (!self || self->developerPayload_) return;
            self->developerPayload_ = std::vector<std::pair<std::string, std::string>>{
                {"appsflyer_id", self->purchaseAnalytics_->AnalyticsUserId()},
                {"advertising_id", advertisingId},
                {"os_version", OperatingSystemVersion()},
                {"app_version", Engine::Application::Version()},
            };
        },
        false);
}

// ---------------------------------------------------------------- payload and body

std::string StoreAnalyticsHelper::DeveloperPayload()
{
    Json payload = Json::object();
    if (developerPayload_) {
        for (const auto& [key, value] : *developerPayload_) payload[key] = value;
    } else {
        // A purchase asked for before the advertising id came: the id is not known yet.
        payload["appsflyer_id"] = purchaseAnalytics_->AnalyticsUserId();
        payload["advertising_id"] = "";
        payload["os_version"] = OperatingSystemVersion();
        payload["app_version"] = Engine::Application::Version();
    }
    Json extra = Json::object();
    try {
        // A failing function ends the loop, so the parameters after it are missing too: if the
        // second of three throws, only the first gets into the payload.
        AddExtraParameters(extra, *parameters_, PayloadKeys);
    } catch (const std::exception& e) {
        // The purchase goes on; the parameters the payload got so far stay in it.
        CustomDebug::LogError(std::string("StoreManager: the developer payload is made without its last parameters: ") + e.what());
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) payload[it.key()] = *it;
    return CompactText(payload);
}

std::string StoreAnalyticsHelper::SubscriptionEventBody(const StoreItem& item, const std::optional<std::string>& transactionId,
                                                        const PurchaseReceiptParser& receiptParser, bool isOnStart,
                                                        const std::string& advertisingId, const std::string& analyticsUserId,
                                                        const std::string& analyticsAppId) const
{
    Json body = Json::object();
    // Not caught here, unlike in DeveloperPayload: one failing parameter gives up the whole body,
    // and SendSubscriptionPurchaseEventAsync logs the error and sends nothing.
    AddExtraParameters(body, *parameters_, EventKeys);
    const AppStore store = StoreUtilities::StoreType();
    // The two body forms go with the two paths in PurchaseEventsUri, which tests the same store
    // type; a change to one choice has to be made in the other.
    if (store == AppStore::AmazonAppStore) {
        body["appstoreUserId"] = receiptParser.AmazonUserId();
        body["receiptId"] = receiptParser.AmazonReceiptId();
        body["price"] = item.RealPrice();
    } else {
        body["countryCode"] = "";
        body["priceValue"] = item.RealPrice();
        body["receiptData"] = store == AppStore::GooglePlay       ? receiptParser.GooglePlayPurchaseToken()
                              : store == AppStore::AppleAppStore ? receiptParser.Payload()
                                                                 : std::string();
        // Without an id, as in the events sent at the start, the key stays in the body with a null
        // value.
        body["transactionId"] = transactionId ? Json(*transactionId) : Json(nullptr);
    }
    body["appId"] = analyticsAppId;
    body["appsFlyerId"] = analyticsUserId;
    body["appVersion"] = Engine::Application::Version();
    body["currency"] = item.CurrencyCode();
    body["idfa"] = advertisingId;
    body["deviceId"] = deviceId_;
    body["osVersion"] = OperatingSystemVersion();
    body["productId"] = item.ProductId();
    // Written as a JSON string, not as a boolean.
    body["onStart"] = isOnStart ? "true" : "false";
    return CompactText(body);
}

std::string StoreAnalyticsHelper::MaskedBody(const std::string& body)
{
    Json value;
    std::string error;
    // A fixed text stands in for a body that does not parse, so its raw content does not reach the
    // log.
    if (!Engine::Json::Parse(body, value, error) || !value.is_object()) return "(unreadable body)";
    // Works on a parsed copy, so the body that is posted keeps its values. An empty string is
    // masked like a filled one, while null stays visible as null. A new key that identifies the
    // buyer is hidden only once it is listed in MaskedKeys.
    for (const char* key : MaskedKeys) {
        auto it = value.find(key);
        if (it != value.end() && !it->is_null()) *it = Masked;
    }
    return CompactText(value);
}

// ---------------------------------------------------------------- reports

Engine::Task<void> StoreAnalyticsHelper::SendPurchaseCompleteEventAsync(std::shared_ptr<PurchaseItemResult> result)
{
    // Taken before the first co_await, as in the other coroutines of this class; without it the
    // helper could be destroyed during a wait and the resumed code would use a dead object.
    auto self = shared_from_this();
    // A result that is missing or in another state than Purchased reports nothing.
    if (!result || result->TransactionState() != PurchaseTransactionState::Purchased) co_return;
    auto item = std::dynamic_pointer_cast<StoreItem>(result->StoreItem());
    if (!item) co_return;
    if (item->IsSubscription()) {
        auto sending = SendSubscriptionPurchaseEventAsync(item, result->TransactionId(), result->ReceiptParser(), false, {});
        co_await sending;
        co_return;
    }
    const PurchaseReceiptParser& receipt = result->ReceiptParser();
    // This route uses neither the endpoint nor the cache, so nothing is kept here for a later
    // resend.
    purchaseAnalytics_->LogPurchase(item->ProductId(), item->CurrencyCode(), item->RealPrice(), result->TransactionId(),
                                    receipt.GooglePlayJson(), receipt.GooglePlaySignature(),
                                    settings_ ? settings_->GooglePlayAppPublicKey() : std::string());
}

Engine::Task<void> StoreAnalyticsHelper::SendSubscriptionOnStartEventAsync(Engine::CancellationToken cancellationToken)
{
    auto self = shared_from_this();
    std::optional<std::vector<std::shared_ptr<StoreItem>>> held;
    try {
        // The token covers only this wait. Cancelling here ends quietly because nothing has been
        // sent yet; once the loop below has begun, the events no longer look at it.
        auto waiting = GetActiveSubscriptionsAsync(OnStartWaitMilliseconds, cancellationToken);
        held = co_await waiting;
    } catch (const Engine::OperationCanceledException&) {
        co_return;
    }
    if (!held || held->empty()) co_return;
    for (const auto& item : *held) {
        const auto& product = item->HasParentProduct() && item->ParentProduct() ? item->ParentProduct() : item->Product();
        // An item without a product gets an empty receipt, whose fields all read as empty, and its
        // event is still sent.
        PurchaseReceiptParser receipt(product ? product->Receipt() : std::string());
        // The events go one after another: the next starts when this one has been answered or
        // given up. They carry no transaction id.
        auto sending = SendSubscriptionPurchaseEventAsync(item, std::nullopt, std::move(receipt), true, {});
        co_await sending;
    }
}

// Looks at the store until it lists a subscription or the timeout is spent, and then returns
// nullopt. The look comes before the timeout test, so a timeout of 0 still gets one. With a
// timeout of 2500 and a step of 1000, say, it would look at 0, 1000, 2000 and 2500 ms, the last
// pause being cut to 500. Only the pauses are counted, not the time spent looking.
Engine::Task<std::optional<std::vector<std::shared_ptr<StoreItem>>>> StoreAnalyticsHelper::GetActiveSubscriptionsAsync(
    int timeout, Engine::CancellationToken cancellationToken)
{
    auto self = shared_from_this();
    for (;;) {
        std::vector<std::shared_ptr<StoreItem>> held;
        if (auto store = Modules::General::Services::StoreManager())
            for (const StoreItemPtr& item : store->GetActiveSubscriptions())
                if (auto storeItem = std::dynamic_pointer_cast<StoreItem>(item)) held.push_back(std::move(storeItem));
        if (!held.empty()) co_return held;
        if (timeout <= 0) co_return std::nullopt;
        auto pause = Engine::Delay(std::min(timeout, ActiveSubscriptionsPollMilliseconds) / 1000.0, cancellationToken, true);
        co_await pause;
        timeout -= ActiveSubscriptionsPollMilliseconds;
    }
}

Engine::Task<void> StoreAnalyticsHelper::SendSubscriptionPurchaseEventAsync(std::shared_ptr<StoreItem> item,
                                                                           std::optional<std::string> transactionId,
                                                                           PurchaseReceiptParser receiptParser, bool isOnStart,
                                                                           std::function<void(bool)> callback)
{
    auto self = shared_from_this();
    if (!item) co_return;
    const std::string userId = purchaseAnalytics_->AnalyticsUserId();
    // A missing id is logged but does not stop the report; the body then carries an empty string.
    // The same holds for the app id and the advertising id below.
    if (userId.empty()) CustomDebug::LogError(MissingUserIdMessage);
    const std::string appId = purchaseAnalytics_->AnalyticsAppId();
    if (appId.empty()) CustomDebug::LogError(MissingAppIdMessage);
    std::string advertisingId;
    if (advertisingIdentifier_) {
        auto asking = advertisingIdentifier_->GetAdvertisingIdentifierAsync(AdvertisingIdPollMilliseconds, false);
        advertisingId = co_await asking;
    }
    if (advertisingId.empty()) CustomDebug::LogError(MissingAdvertisingIdMessage);
    std::string body;
    try {
        body = SubscriptionEventBody(*item, transactionId, receiptParser, isOnStart, advertisingId, userId, appId);
    } catch (const std::exception& e) {
        CustomDebug::LogError("StoreManager: the subscription event of " + item->ProductId() + " is not sent: " + e.what());
        co_return;
    }
    // Logged before the next statement moves the body away.
    CustomDebug::Log(std::string(RequestBodyMessage) + "\n " + MaskedBody(body));
    auto posting = SendInfoToServerAsync(std::move(body), std::move(callback));
    co_await posting;
    // Whatever became of this one, the bodies kept from earlier get another chance.
    TriggerCachedRequestsAsync();
}

// ---------------------------------------------------------------- posts

std::string StoreAnalyticsHelper::PurchaseEventsUri() const
{
    std::string endpoint = Corvel::BuildSettings::Current().purchaseEventsEndpoint;
    // The trailing slashes are cut off before the path is added, so an endpoint written as
    // "base//" gives the same address as "base".
    if (endpoint.empty()) return {};
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint + (StoreUtilities::StoreType() == AppStore::AmazonAppStore ? AmazonPath : SubscriptionPath);
}

// Plain http is accepted only for a host on this machine, because the body carries receipt data
// and device ids that would otherwise cross a network unencrypted. An endpoint without a host is
// refused before its scheme is looked at.
bool StoreAnalyticsHelper::IsAllowedEndpoint(const std::string& endpoint)
{
    const std::string host = Engine::WebRequest::UrlHost(endpoint);
    if (host.empty()) return false;
    if (StartsWithLetters(endpoint, "https://")) return true;
    return StartsWithLetters(endpoint, "http://") && IsLoopback(host);
}

Engine::Task<StoreAnalyticsHelper::PostAnswer> StoreAnalyticsHelper::PostAsync(std::string body)
{
    auto self = shared_from_this();
    PostAnswer answer;
    const std::string endpoint = Corvel::BuildSettings::Current().purchaseEventsEndpoint;
    // Returned untouched: Judge takes an unsent answer without an error text to mean that no
    // server is set, and keeps the body without logging.
    if (endpoint.empty()) co_return answer;
    if (!IsAllowedEndpoint(endpoint)) {
        // The error text sets this case apart from an unset endpoint, so Judge logs it instead of
        // passing over it in silence.
        answer.error = "the purchase-events endpoint (BRIM_PURCHASE_EVENTS_ENDPOINT) is neither https nor on this "
                       "machine: nothing is sent";
        co_return answer;
    }
    const double limit =
        settings_ ? settings_->PurchaseEventsTimeoutSeconds() : IStoreSettings::DefaultPurchaseEventsTimeoutSeconds;
    auto request = Engine::WebRequest::Post(PurchaseEventsUri(), body, "application/json");
    request->chunkedTransfer = false;
    // A redirected post would reach its new address as a GET without the body, and that
    // answer's 200 would drop a report nobody received: a redirect counts as no answer.
    request->redirectLimit = 0;
    request->downloadHandler = std::make_shared<Engine::DownloadHandlerBuffer>();
    // The request takes whole seconds, so the limit is rounded up: 2.5 becomes 3, and 0.5 becomes
    // 1 where a plain cast would give 0. The deadline below uses the unrounded limit.
    request->timeout = static_cast<int>(std::ceil(limit));
    // Measured on the steady clock, which does not jump when the device's time is changed during
    // the post.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(limit));
    request->SendWebRequest();
    answer.sent = true;
    while (!request->IsDone()) {
        // A server that holds the connection open counts as no answer once the time is up.
        if (std::chrono::steady_clock::now() >= deadline) {
            request->AbortNow();
            break;
        }
        // If the pause throws, the request is aborted and the loop is left, so the lines below
        // still dispose of the request and the caller still gets an answer to judge.
        try {
            auto pause = Engine::Delay(PollSeconds, {}, true);
            co_await pause;
        } catch (const std::exception&) {
            request->AbortNow();
            break;
        }
    }
    // Everything needed is copied out of the request before Dispose gives it up.
    answer.code = request->ResponseCode();
    answer.error = request->Error();
    if (request->downloadHandler) answer.text = request->downloadHandler->Text();
    request->Dispose();
    co_return answer;
}

// Decides what becomes of a body, for first posts and resends alike: 200 is delivered, 404 is
// rejected, and 408, 429, 503 or no answer at all is kept. Only 200 counts as delivered, so a 204
// is kept as well.
StoreAnalyticsHelper::PostOutcome StoreAnalyticsHelper::Judge(const PostAnswer& answer, const std::string& body) const
{
    const long code = answer.code;
    if (code == 200) {
        CustomDebug::Log(std::string(ResponseBodyMessage) + "\n " + answer.text);
        return PostOutcome::Delivered;
    }
    if (!answer.sent && answer.error.empty()) return PostOutcome::Kept; // no server set: said once at the start
    // A 4xx status faults the request itself, so the same body would be refused again and is
    // dropped. 408 (request timeout) and 429 (too many requests) are left out of this because a
    // later try can succeed.
    if (code >= 400 && code < 500 && code != 408 && code != 429) {
        CustomDebug::LogError("StoreManager: the purchase-events server rejected the event of " + ProductIdOfBody(body) +
                              " with status code " + std::to_string(code) + "; it is dropped\n" + answer.error);
        return PostOutcome::Rejected;
    }
    CustomDebug::LogError("StoreManager: the subscription event was not delivered, status code " + std::to_string(code) +
                          "; it is kept for a later resend\n" + answer.error);
    return PostOutcome::Kept;
}

Engine::Task<StoreAnalyticsHelper::PostOutcome> StoreAnalyticsHelper::SendInfoToServerAsync(std::string body,
                                                                                            std::function<void(bool)> callback)
{
    auto self = shared_from_this();
    // Passes a copy, because the body is needed again below for Judge and for the cache.
    auto posting = PostAsync(body);
    const PostAnswer answer = co_await posting;
    const PostOutcome outcome = Judge(answer, body);
    // Stored before the callback runs, so the callback finds the cache already up to date. It
    // hears false both for a kept body and for a rejected one.
    if (outcome == PostOutcome::Kept) AddToCache(body);
    if (callback) callback(outcome == PostOutcome::Delivered);
    co_return outcome;
}

Engine::Task<void> StoreAnalyticsHelper::TriggerCachedRequestsAsync()
{
    auto self = shared_from_this();
    // A second pass during a wait of the first would post the same bodies twice. Without an
    // endpoint a pass could deliver nothing, so it does not begin.
    if (resending_ || Corvel::BuildSettings::Current().purchaseEventsEndpoint.empty()) co_return;
    // A snapshot: bodies cached while this pass waits for answers are left for the next pass.
    const std::vector<std::string> bodies = CachedBodies();
    if (bodies.empty()) co_return;
    // No co_await lies between the test above and this line, so two calls on one thread cannot
    // both get past the test.
    resending_ = true;
    ResendGuard guard{resending_};
    for (const std::string& body : bodies) {
        auto posting = PostAsync(body);
        const PostAnswer answer = co_await posting;
        // Delivered and rejected bodies both leave the cache, each right after its own answer, so
        // a pass that is cut short leaves the remaining ones for later.
        if (Judge(answer, body) != PostOutcome::Kept) RemoveFromCache(body);
    }
}

// ---------------------------------------------------------------- cache

std::vector<std::string> StoreAnalyticsHelper::CachedBodies()
{
    const std::string text = CustomPlayerPrefs::GetString(CacheKey);
    // WriteCache stores an empty list as empty text, so this is an empty cache and not an
    // unreadable one.
    if (text.empty()) return {};
    Json value;
    std::string error;
    const bool parsed = Engine::Json::Parse(text, value, error);
    // One entry that is not a string makes the whole list unreadable, since reading it as a string
    // further down would throw.
    const bool strings = parsed && value.is_array() &&
                         std::all_of(value.begin(), value.end(), [](const Json& entry) { return entry.is_string(); });
    if (!strings) {
        // Kept as it was (tokens and all) for whoever can mend it; the cache starts again.
        const std::string earlier = CustomPlayerPrefs::GetString(UnreadableCacheKey);
        // Added after any earlier unreadable text, on a new line, so that one is not overwritten.
        // This write comes before the cache is cleared, so the text is at no moment missing from
        // both preferences.
        CustomPlayerPrefs::SetString(UnreadableCacheKey, earlier.empty() ? text : earlier + "\n" + text);
        CustomPlayerPrefs::SetString(CacheKey, "", true);
        CustomDebug::LogError(std::string("StoreManager: the cached purchase events cannot be read (") +
                              std::to_string(text.size()) + " characters); they are kept under \"" + UnreadableCacheKey +
                              "\" and the cache starts again");
        return {};
    }
    std::vector<std::string> bodies;
    bodies.reserve(value.size());
    for (const Json& entry : value) bodies.push_back(entry.get<std::string>());
    return bodies;
}

void StoreAnalyticsHelper::WriteCache(const std::vector<std::string>& bodies)
{
    if (bodies.empty()) {
        CustomPlayerPrefs::SetString(CacheKey, "", true);
        return;
    }
    // Each body is itself JSON but is stored as a string, not as a nested object. It therefore
    // reads back exactly as it was written, which the comparison in RemoveFromCache relies on.
    Json list = Json::array();
    for (const std::string& body : bodies) list.push_back(body);
    CustomPlayerPrefs::SetString(CacheKey, CompactText(list), true);
}

void StoreAnalyticsHelper::AddToCache(const std::string& body)
{
    // Reads the stored list anew instead of holding one in memory, so the preference stays the
    // single record. Equal bodies are not merged: adding one twice stores two entries.
    auto bodies = CachedBodies();
    bodies.push_back(body);
    WriteCache(bodies);
}

void StoreAnalyticsHelper::RemoveFromCache(const std::string& body)
{
    auto bodies = CachedBodies();
    // Searches by content, because the list may have grown since the resend pass took its
    // snapshot. Only the first match goes: removing "a" from "a", "b", "a" leaves "b", "a", and
    // the second copy is taken out on its own turn.
    auto it = std::find(bodies.begin(), bodies.end(), body);
    if (it == bodies.end()) return;
    bodies.erase(it);
    WriteCache(bodies);
}

} // namespace Modules::InAppPurchase
