// The in-app store: between the platform purchase service (engine/sdk/Purchasing.h) and
// the rest of the system.
//
//   auto store = Services::StoreManager();
//   store->PurchaseItem("gems_small", [](const PurchaseItemResultPtr& result) {
//       return result->IsSucceeded();    // true: the purchase may be finished now
//   });
//   store->RestorePurchases([](const RestorePurchasesResultPtr& result) { ... });
//
// An initialization-queue service (order -5000, bound to IStoreManager; it needs the
// catalogue, IStoreSettings, and the advertising-id service). Its start builds the
// product configuration from the catalogue and starts the platform at once when the
// device is online, else at the first change of the network to a connected status. The
// queue goes on without waiting for the platform; until the platform has started,
// purchases and restores are refused. A failed platform start is not retried.
//
// One purchase or one restore at a time; a second of either kind is refused. Each
// platform answer becomes a result that goes to the item's handlers, the store's
// PurchaseComplete handlers and the caller; when none of them answers true the
// platform keeps the purchase pending (and delivers it again at the next start) until
// ConfirmPendingPurchase. A purchase the platform does not answer within the settings'
// PurchaseTimeoutSeconds (real time) fails for its caller ("timed out"); a later
// delivery of it counts as a delivery without a request (RePurchased). A restore not
// completed within RestoreTimeoutSeconds ends Failed with the items restored so far.
//
// Receipts, tokens and signatures never reach the log: lines about a purchase name the
// product, the transaction state and the receipt's length.
//
// Main thread; the platform's callbacks come on it too.
#pragma once

#include "engine/sdk/Purchasing.h"
#include "engine/types/Object.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"
#include "meta/store/StoreItem.h"
#include "meta/store/StoreItemProvider.h"
#include "meta/store/StoreReporter.h"
#include "meta/store/StoreResults.h"
#include "meta/store/StoreSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZunKit {
class EngineCancellationTokenSource;
class IAdvertisingIdentifier;
class IServerTimeChecker;
class ReachabilityHandler;
} // namespace ZunKit

namespace Modules::InAppPurchase {

// The purchase in progress.
class PurchaseItemOperation {
public:
    PurchaseItemOperation(StoreItemPtr item, PurchaseItemCallback callback, std::string productDefinitionId)
        : storeItem_(std::move(item)), callback_(std::move(callback)), productDefinitionId_(std::move(productDefinitionId))
    {
    }
    const StoreItemPtr& StoreItem() const { return storeItem_; }
    // The product asked of the platform (the item's, or its parent's).
    const std::string& ProductDefinitionId() const { return productDefinitionId_; }
    // The callback's answer; false without one.
    bool InvokeCallback(const PurchaseItemResultPtr& result) const { return callback_ ? callback_(result) : false; }

    Corvel::Scheduling::TaskPtr timeout;

private:
    StoreItemPtr storeItem_;
    PurchaseItemCallback callback_;
    std::string productDefinitionId_;
};

// The restore in progress, with the items it restored so far (each once).
class RestorePurchasesOperation {
public:
    explicit RestorePurchasesOperation(RestorePurchasesCallback callback) : callback_(std::move(callback)) {}
    const std::vector<StoreItemPtr>& StoreItems() const { return storeItems_; }
    void Add(const StoreItemPtr& item);
    void InvokeCallback(const RestorePurchasesResultPtr& result) const
    {
        if (callback_) callback_(result);
    }
    // "RestorePurchasesOperation (N items)".
    std::string ToString() const;

    Corvel::Scheduling::TaskPtr timeout;

private:
    RestorePurchasesCallback callback_;
    std::vector<StoreItemPtr> storeItems_;
};

class StoreManager final : public Engine::Object,
                           public Modules::General::IStoreManager,
                           public Engine::Sdk::IStoreListener,
                           public Modules::General::IInitializableService {
public:
    static constexpr int InitQueueOrder = -5000;
    static constexpr double RestoreTimeoutSeconds = 60.0;
    static constexpr const char* AlreadyInitializedMessage = "StoreManager: StoreManager is already initialized.";
    // The contracts by the names the store's peers know them.
    static constexpr const char* MissingServicesMessage =
        "StoreManager: can't initialize StoreManager because Modules.InAppPurchase.IStoreSettings == null "
        "and/or Modules.General.Utilities.IAdvertisingIdentifier == null!";
    static constexpr const char* TimedOutMessage = "timed out";

    using ReporterFactory = std::function<std::shared_ptr<IStoreReporter>(
        const std::shared_ptr<IStoreSettings>&, const std::shared_ptr<ZunKit::IAdvertisingIdentifier>&,
        const std::shared_ptr<Modules::General::IPurchaseAnalytics>&,
        const std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters>&)>;

    // The store names the platform is given, by store kind, in table order.
    static const std::vector<std::pair<Engine::Sdk::AppStore, std::string>>& SupportedStoreNames();
    static bool IsSupportedStore(Engine::Sdk::AppStore store);

    StoreManager();
    ~StoreManager() override;

    // ---- IStoreManager
    Engine::Signal<const StoreItemPtr&>& ItemDataReceived() override { return itemDataReceived_; }
    Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() override { return purchaseComplete_; }
    Engine::Signal<const RestorePurchasesResultPtr&>& RestorePurchasesComplete() override { return restorePurchasesComplete_; }
    void PurchaseItem(const StoreItemPtr& item, PurchaseItemCallback callback) override;
    // An identifier outside the catalogue fails at once for the callback.
    void PurchaseItem(const std::string& identifier, PurchaseItemCallback callback) override;
    bool IsRestorePurchasesImplemented() const override;
    // Throws NotImplementedException on a store kind without restore.
    void RestorePurchases(RestorePurchasesCallback callback) override;
    std::vector<StoreItemPtr> StoreItems() const override;
    bool IsSandboxEnvironment() const override;
    StoreItemPtr GetStoreItem(const std::string& identifier) override;
    bool IsStoreItemPurchased(const StoreItemPtr& item) const override;
    bool IsStoreItemPurchased(const std::string& identifier) override;
    bool HasAnyActiveSubscription() const override;
    std::vector<StoreItemPtr> GetActiveSubscriptions() const override;
    void ConfirmPendingPurchase(const PurchaseItemResultPtr& result) override;
    bool IsInitialized() const override { return isInitialized_; }

    // ---- initialization queue
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    // Empty when the start went ahead, else why not. The settings and the advertising-id
    // service are required; the others may be absent.
    std::string Initialize(std::shared_ptr<IStoreSettings> settings,
                           std::shared_ptr<ZunKit::IAdvertisingIdentifier> advertisingIdentifier,
                           std::shared_ptr<ZunKit::IServerTimeChecker> serverTimeChecker,
                           std::shared_ptr<Modules::General::IPurchaseAnalytics> purchaseAnalytics,
                           std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters> purchaseAnalyticsParameters);

    // Makes the purchase reporter at Initialize (default: StoreAnalyticsHelper::Create; a
    // factory that gives none: NullStoreReporter).
    void SetReporterFactory(ReporterFactory factory) { reporterFactory_ = std::move(factory); }
    const std::shared_ptr<IStoreReporter>& Reporter() const { return reporter_; }
    // The start went to the platform (at once, or when the network came back).
    bool IsPlatformStartRequested() const { return platformStartRequested_; }

    // ---- platform listener
    void OnInitialized(std::shared_ptr<Engine::Sdk::IStoreController> controller,
                       std::shared_ptr<Engine::Sdk::IExtensionProvider> extensions) override;
    void OnInitializeFailed(Engine::Sdk::InitializationFailureReason reason) override;
    Engine::Sdk::PurchaseProcessingResult ProcessPurchase(const Engine::Sdk::PurchaseEventArgs& purchase) override;
    void OnPurchaseFailed(const Engine::Sdk::ProductPtr& product, Engine::Sdk::PurchaseFailureReason reason) override;

private:
    std::shared_ptr<StoreItem> StoreItemOf(const Engine::Sdk::ProductPtr& product);
    // The subscription information an item gets: its parent product's when it has one.
    static std::shared_ptr<ISubscriptionInfo> SubscriptionInfoFor(const StoreItem* item, const Engine::Sdk::ProductPtr& product);
    StoreItemProvider& Provider();
    void StartPlatform();
    // The purchase in progress when it asked for this product, taken and cleared.
    std::shared_ptr<PurchaseItemOperation> TakePurchaseFor(const Engine::Sdk::ProductPtr& product);
    std::shared_ptr<PurchaseItemOperation> TakePurchase();
    Engine::Sdk::PurchaseProcessingResult CompletePurchaseOperation(const Engine::Sdk::ProductPtr& product,
                                                                    const std::shared_ptr<PurchaseItemResult>& result,
                                                                    const std::shared_ptr<PurchaseItemOperation>& operation);
    void OnRestoreComplete(bool succeeded, const std::shared_ptr<RestorePurchasesOperation>& operation);
    void OnPurchaseTimeout(const std::shared_ptr<PurchaseItemOperation>& operation);
    Corvel::Scheduling::TaskPtr After(double seconds, std::function<void(StoreManager&)> action);
    static void Cancel(Corvel::Scheduling::TaskPtr& task);
    // "product X, state S, receipt N characters".
    static std::string Describe(const Engine::Sdk::ProductPtr& product, Modules::InAppPurchase::PurchaseTransactionState state);

    Engine::Signal<const StoreItemPtr&> itemDataReceived_;
    Engine::AnswerSignal<const PurchaseItemResultPtr&> purchaseComplete_;
    Engine::Signal<const RestorePurchasesResultPtr&> restorePurchasesComplete_;

    bool isInitialized_ = false;
    // Initialize went through once: the platform is started at most once.
    bool started_ = false;
    bool platformStartRequested_ = false;
    std::unique_ptr<ZunKit::EngineCancellationTokenSource> cancellationTokenSource_;
    std::shared_ptr<PurchaseItemOperation> purchaseItemOperation_;
    std::shared_ptr<RestorePurchasesOperation> restorePurchasesOperation_;
    std::vector<std::shared_ptr<StoreItem>> storeItems_;
    std::shared_ptr<Engine::Sdk::IStoreController> storeController_;
    std::shared_ptr<Engine::Sdk::IExtensionProvider> extensionProvider_;
    std::shared_ptr<IStoreSettings> settings_;
    std::shared_ptr<IStoreReporter> reporter_;
    ReporterFactory reporterFactory_;
    std::optional<Engine::Sdk::ConfigurationBuilder> configurationBuilder_;
    std::optional<StoreItemProvider> storeItemProvider_;
    double purchaseTimeoutSeconds_ = IStoreSettings::DefaultPurchaseTimeoutSeconds;
    std::weak_ptr<ZunKit::ReachabilityHandler> reachability_;
    Engine::SignalToken reachabilityToken_ = 0;
};

} // namespace Modules::InAppPurchase
