// The store's purchase reporter: the developer payload each purchase request carries, a
// report of each finished purchase, and, once the platform has started, the subscriptions
// the user holds.
//
// A bought subscription, and each held subscription at start ("onStart" "true"), is one
// JSON event body posted to the makers' purchase-events server: the build setting
// purchaseEventsEndpoint (BRIM_PURCHASE_EVENTS_ENDPOINT; https, or plain http to this
// machine) plus "/amazon/iap/client" on Amazon's store, "/android/subscription/client" on
// any other. Any other bought item goes to the purchase-analytics service (the attribution
// back-end, or PurchaseAnalyticsDummy when none is registered).
//
// No report is lost. A body that got no answer to its post (no server set, a refused
// endpoint, no network, a time-out after the settings' PurchaseEventsTimeoutSeconds of real
// time: status 0), a redirect, a server error (5xx), 408 or 429 is kept in the preference
// "cached_subscriptions_server_requests" (a JSON array of body texts, saved at each change)
// and posted again after the next subscription event. A body leaves the cache only once it
// was answered 200 or rejected for good (any other 4xx, logged with its code and product
// id), so a run that stops in the middle of a resend leaves the rest cached. One resend runs
// at a time. A cache text that cannot be read is kept under
// "cached_subscriptions_server_requests.unreadable" and a new list starts.
//
// The log never shows an id or a receipt of a body: the logged request body has "***" for
// the values of "receiptData", "receiptId", "appstoreUserId", "idfa", "deviceId" and
// "appsFlyerId". The cached bodies, tokens included, stay in the device's preferences.
//
// Main thread. Every report is a task the store does not wait for; a failure inside one
// ends that task with an error line, and the store goes on.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "framework/startup/ModuleContracts.h"
#include "meta/store/PurchaseReceiptParser.h"
#include "meta/store/StoreReporter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZunKit {
class IAdvertisingIdentifier;
}

namespace Modules::InAppPurchase {

class IStoreSettings;
class StoreItem;

// The purchase analytics when no service is registered: a placeholder user id of the
// attribution SDK's install-id form, no app id, purchases not reported.
class PurchaseAnalyticsDummy final : public Modules::General::IPurchaseAnalytics {
public:
    // 13 digits, a hyphen, 7 digits.
    static constexpr const char* PlaceholderUserId = "1700000000000-1000000";

    std::string AnalyticsUserId() override { return PlaceholderUserId; }
    std::string AnalyticsAppId() override { return {}; }
    void LogPurchase(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&) override
    {
    }
};

// No extra purchase parameters, and none can be added.
class PurchaseAnalyticsParametersDummy final : public Modules::General::IPurchaseAnalyticsParameters {
public:
    const ParameterMap& Parameters() const override { return parameters_; }
    void SetParameter(const std::string&, ParameterFunction) override {}

private:
    ParameterMap parameters_;
};

class StoreAnalyticsHelper final : public IStoreReporter, public std::enable_shared_from_this<StoreAnalyticsHelper> {
public:
    static constexpr const char* CacheKey = "cached_subscriptions_server_requests";
    static constexpr const char* UnreadableCacheKey = "cached_subscriptions_server_requests.unreadable";
    static constexpr const char* AmazonPath = "/amazon/iap/client";
    static constexpr const char* SubscriptionPath = "/android/subscription/client";
    // How often a post in flight is looked at.
    static constexpr double PollSeconds = 0.25;
    static constexpr int AdvertisingIdPollMilliseconds = 250;
    // The start-up report waits this long for the held subscriptions, asking every
    // ActiveSubscriptionsPollMilliseconds.
    static constexpr int OnStartWaitMilliseconds = 2000;
    static constexpr int ActiveSubscriptionsPollMilliseconds = 300;
    static constexpr const char* Masked = "***";

    static constexpr const char* DummyAnalyticsMessage = "StoreManager will use dummy purchase analytics!";
    static constexpr const char* DummyParametersMessage = "StoreManager will use dummy purchase analytics parameters!";
    static constexpr const char* MissingUserIdMessage =
        "Failed to get purchase analytics UserId. The 'SubscriptionPurchased' analytics event is invalid.";
    static constexpr const char* MissingAppIdMessage =
        "Failed to get purchase analytics AppId. The 'SubscriptionPurchased' analytics event is invalid.";
    static constexpr const char* MissingAdvertisingIdMessage =
        "Failed to get advertising identifier. The 'SubscriptionPurchased' analytics event is invalid.";
    static constexpr const char* RequestBodyMessage = "Subscription purchase event request body:";
    static constexpr const char* ResponseBodyMessage = "Subscription purchase event response body:";
    static constexpr const char* NoServerMessage =
        "StoreManager: no purchase-events server is set (BRIM_PURCHASE_EVENTS_ENDPOINT): subscription events are kept "
        "in the cache and nothing is posted";

    // What became of one post.
    enum class PostOutcome {
        Delivered, // answered 200
        Kept,      // no answer, a redirect, 5xx, 408 or 429: the body stays (or goes) in the cache
        Rejected,  // any other answer: the body is dropped
    };

    // Made and started: it asks for the device id and the advertising id. A missing
    // purchase analytics or parameters service is replaced by its dummy (with a log line).
    static std::shared_ptr<StoreAnalyticsHelper> Create(std::shared_ptr<IStoreSettings> settings,
                                                        std::shared_ptr<ZunKit::IAdvertisingIdentifier> advertisingIdentifier,
                                                        std::shared_ptr<Modules::General::IPurchaseAnalytics> purchaseAnalytics,
                                                        std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters> parameters);

    // ---- what the store calls
    // {"appsflyer_id", "advertising_id", "os_version", "app_version", then each extra
    // parameter's value now (null without a function)}; "advertising_id" is "" until the
    // id arrived. An extra parameter that repeats a fixed key is left out with a warning;
    // one whose function throws is null, with an error line naming it.
    std::string DeveloperPayload() override;
    Engine::Task<void> SendPurchaseCompleteEventAsync(std::shared_ptr<PurchaseItemResult> result) override;
    Engine::Task<void> SendSubscriptionOnStartEventAsync(Engine::CancellationToken cancellationToken) override;

    // ---- the steps
    // The endpoint and the path of the store kind in use; "" while no endpoint is set.
    std::string PurchaseEventsUri() const;
    // Builds, logs (masked) and posts one event, then resends the cache without waiting.
    // `transactionId` none: null in the body (the start-up report).
    Engine::Task<void> SendSubscriptionPurchaseEventAsync(std::shared_ptr<StoreItem> item, std::optional<std::string> transactionId,
                                                          PurchaseReceiptParser receiptParser, bool isOnStart,
                                                          std::function<void(bool)> callback);
    // Posts a new body; a Kept one joins the cache. The callback (may be empty) hears
    // whether it was delivered.
    Engine::Task<PostOutcome> SendInfoToServerAsync(std::string body, std::function<void(bool)> callback);
    // Posts each cached body in order, one after the other; each leaves the cache once it
    // is delivered or rejected. Nothing when a resend runs already or no server is set.
    Engine::Task<void> TriggerCachedRequestsAsync();
    // The held subscriptions of the registered store: asked at once and every 300 ms until
    // some are held or `timeout` milliseconds ran out (then none).
    Engine::Task<std::optional<std::vector<std::shared_ptr<StoreItem>>>> GetActiveSubscriptionsAsync(int timeout,
                                                                                                    Engine::CancellationToken cancellationToken);

    // The event body, compact JSON in the order the server reads it. Throws
    // std::runtime_error naming an extra parameter whose function threw.
    std::string SubscriptionEventBody(const StoreItem& item, const std::optional<std::string>& transactionId,
                                      const PurchaseReceiptParser& receiptParser, bool isOnStart, const std::string& advertisingId,
                                      const std::string& analyticsUserId, const std::string& analyticsAppId) const;
    // The body with the values of its ids and receipts written "***" (for the log).
    static std::string MaskedBody(const std::string& body);
    // The bodies in the cache, in order. An unreadable cache text is kept aside (error
    // line) and the cache starts again empty.
    static std::vector<std::string> CachedBodies();
    // https, or plain http to this machine (localhost, 127.x.x.x, ::1).
    static bool IsAllowedEndpoint(const std::string& endpoint);

    // "" until the device id arrived.
    const std::string& DeviceId() const { return deviceId_; }
    bool IsResending() const { return resending_; }

private:
    struct PostAnswer {
        long code = 0;
        std::string error;
        std::string text;
        // False when nothing was sent (no server, a refused endpoint).
        bool sent = false;
    };

    StoreAnalyticsHelper() = default;
    void Start();
    // Posts and polls; never throws.
    Engine::Task<PostAnswer> PostAsync(std::string body);
    // Logs the answer as its outcome asks.
    PostOutcome Judge(const PostAnswer& answer, const std::string& body) const;
    static void WriteCache(const std::vector<std::string>& bodies);
    static void AddToCache(const std::string& body);
    static void RemoveFromCache(const std::string& body);

    std::shared_ptr<IStoreSettings> settings_;
    std::shared_ptr<ZunKit::IAdvertisingIdentifier> advertisingIdentifier_;
    std::shared_ptr<Modules::General::IPurchaseAnalytics> purchaseAnalytics_;
    std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters> parameters_;
    std::string deviceId_;
    // The four fixed entries of the developer payload, made when the advertising id came.
    std::optional<std::vector<std::pair<std::string, std::string>>> developerPayload_;
    bool resending_ = false;
};

} // namespace Modules::InAppPurchase
