/*
 * Runs the store from start to answer. Initialize turns the catalogue into a product
 * configuration, and StartPlatform hands it over once the network allows; OnInitialized then gives
 * each item its platform product. PurchaseItem and RestorePurchases each park one operation in a
 * member, and the platform callbacks or a timer take it out again to answer the caller. Those two
 * members are the shared state: they decide whether a new request is refused and how a delivery is
 * read. Timers and callbacks hold weak references, so none of them keeps the store alive.
 */
#include "meta/store/StoreManager.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/startup/Services.h"
#include "meta/store/StoreAnalyticsHelper.h"
#include "meta/store/StoreUtilities.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/native/Reachability.h"
#include "platform/native/ZuNativeManagers.h"

#include <algorithm>

namespace Modules::InAppPurchase {

using Corvel::CustomDebug;
using Engine::Sdk::AppStore;
using Engine::Sdk::ProductPtr;
using Engine::Sdk::PurchaseProcessingResult;
using Modules::General::InitializationStatus;
using Modules::General::Services;

// ---------------------------------------------------------------- operations

void RestorePurchasesOperation::Add(const StoreItemPtr& item)
{
    // Duplicates are found by pointer, so one item delivered twice in a restore is listed once. A
    // null item is ignored.
    if (item && std::find(storeItems_.begin(), storeItems_.end(), item) == storeItems_.end()) storeItems_.push_back(item);
}

std::string RestorePurchasesOperation::ToString() const
{
    return "RestorePurchasesOperation (" + std::to_string(storeItems_.size()) + " items)";
}

// ---------------------------------------------------------------- store kinds

const std::vector<std::pair<AppStore, std::string>>& StoreManager::SupportedStoreNames()
{
    // This table also decides which kinds can restore: IsSupportedStore reads it, and
    // RestorePurchases relies on that. A kind added here is accepted there at once and, unless it
    // gets a branch of its own, uses the GooglePlay restorer.
    static const std::vector<std::pair<AppStore, std::string>> names = {
        {AppStore::AmazonAppStore, "AmazonApps"},
        {AppStore::AppleAppStore, "AppleAppStore"},
        {AppStore::GooglePlay, "GooglePlay"},
        {AppStore::Fake, "fake"},
    };
    return names;
}

bool StoreManager::IsSupportedStore(AppStore store)
{
    const auto& names = SupportedStoreNames();
    return std::any_of(names.begin(), names.end(), [store](const auto& entry) { return entry.first == store; });
}

namespace {

// The store name of a kind; "" for an unsupported one (its products then go to the
// platform under their definition ids).
std::string StoreNameOf(AppStore store)
{
    for (const auto& [kind, name] : StoreManager::SupportedStoreNames())
        if (kind == store) return name;
    return {};
}

std::string ProductIdOf(const StoreItemPtr& item) { return item ? item->ProductId() : std::string("(none)"); }

} // namespace

StoreManager::StoreManager() = default;

StoreManager::~StoreManager()
{
    // The handler is set only when the start had to wait for the network; otherwise the weak
    // pointer is empty and there is nothing to remove.
    if (auto handler = reachability_.lock()) handler->RemoveNetworkReachabilityStatusChanged(reachabilityToken_);
    if (purchaseItemOperation_) Cancel(purchaseItemOperation_->timeout);
    if (restorePurchasesOperation_) Cancel(restorePurchasesOperation_->timeout);
}

// ---------------------------------------------------------------- start

void StoreManager::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                                     OnError onErrorCallback)
{
    if (!container) container = Services::Container();
    // An empty message means the start was accepted, not that the platform is running: a store
    // waiting for the network also reports completion here. A repeated call returns a message and
    // so ends in the error callback.
    const std::string message = Initialize(Corvel::Ioc::GetService<IStoreSettings>(*container),
                                           Corvel::Ioc::GetService<ZunKit::IAdvertisingIdentifier>(*container),
                                           Corvel::Ioc::GetService<ZunKit::IServerTimeChecker>(*container),
                                           Corvel::Ioc::GetService<Modules::General::IPurchaseAnalytics>(*container),
                                           Corvel::Ioc::GetService<Modules::General::IPurchaseAnalyticsParameters>(*container));
    if (message.empty()) {
        if (onCompleteCallback) onCompleteCallback();
        return;
    }
    CustomDebug::LogError(message);
    if (onErrorCallback) onErrorCallback(this, InitializationStatus::Failed);
}

std::string StoreManager::Initialize(std::shared_ptr<IStoreSettings> settings,
                                     std::shared_ptr<ZunKit::IAdvertisingIdentifier> advertisingIdentifier,
                                     std::shared_ptr<ZunKit::IServerTimeChecker> serverTimeChecker,
                                     std::shared_ptr<Modules::General::IPurchaseAnalytics> purchaseAnalytics,
                                     std::shared_ptr<Modules::General::IPurchaseAnalyticsParameters> purchaseAnalyticsParameters)
{
    // A store that started once never starts the platform again: a second start would
    // hand every item its data twice.
    if (isInitialized_ || started_) return AlreadyInitializedMessage;
    // This refusal comes before any member is changed, so a later call with both services present
    // can still start the store.
    if (!settings || !advertisingIdentifier) return MissingServicesMessage;

    cancellationTokenSource_ = std::make_unique<ZunKit::EngineCancellationTokenSource>();
    reporter_ = reporterFactory_ ? reporterFactory_(settings, advertisingIdentifier, purchaseAnalytics, purchaseAnalyticsParameters)
                                 : StoreAnalyticsHelper::Create(settings, advertisingIdentifier, purchaseAnalytics,
                                                                purchaseAnalyticsParameters);
    if (!reporter_) reporter_ = std::make_shared<NullStoreReporter>();
    StoreUtilities::SetServerTimeChecker(std::move(serverTimeChecker));

    // shared_from_this needs the store to be owned by a shared_ptr already; on a plain stack
    // object it throws.
    auto self = std::static_pointer_cast<StoreManager>(shared_from_this());
    std::vector<std::shared_ptr<StoreItem>> items;
    for (const StoreItemPtr& item : settings->GetStoreItems(self)) {
        auto storeItem = std::dynamic_pointer_cast<StoreItem>(item);
        if (storeItem) items.push_back(std::move(storeItem));
        else CustomDebug::LogWarning("StoreManager: a catalogue item of another kind than StoreItem is left out");
    }
    auto builder = Engine::Sdk::ConfigurationBuilder::Instance(StoreUtilities::PurchasingModule());
    const std::string storeName = StoreNameOf(StoreUtilities::StoreType());
    for (const auto& item : items) {
        // The definition id is the item's Identifier, and the product id is what the named store
        // knows it by. Later look-ups with WithId use the definition id, so both sides must keep
        // to the same one. An item "a" with parent "p" registers "a" and "p", because PurchaseItem
        // may ask for either of them.
        builder.AddProduct(item->Identifier(), item->ItemType(), {{item->ProductId(), storeName}});
        if (item->HasParentProduct())
            builder.AddProduct(item->ParentProductId(), item->ItemType(), {{item->ParentProductId(), storeName}});
    }
    // The members are filled only after the builder has read the items, since the moves empty the
    // local variables. They must all be set before StartPlatform, whose callbacks read the
    // catalogue.
    settings_ = std::move(settings);
    purchaseTimeoutSeconds_ = settings_->PurchaseTimeoutSeconds();
    storeItems_ = std::move(items);
    configurationBuilder_ = std::move(builder);
    started_ = true;

    std::shared_ptr<ZunKit::ReachabilityHandler> handler;
    try {
        handler = ZunKit::ReachabilityHandler::Instance();
    } catch (const std::exception& e) {
        // Without a way to hear of the network (a run without the phone's bridge, such as a
        // level run) the store cannot wait for it.
        CustomDebug::Log(std::string("StoreManager: the network status cannot be read (") + e.what() +
                                "); the store platform starts now");
    }
    // A missing handler counts as online, so a run that cannot read the network starts the
    // platform instead of waiting for a change it would never hear of.
    if (!handler || handler->NetworkStatus() != ZunKit::NetworkStatus::NotReachable) {
        StartPlatform();
        return {};
    }
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    reachability_ = handler;
    // The listener captures a weak pointer so that a registration left in the handler does not
    // extend the store's life. Offline reports are ignored. With the reports NotReachable and then
    // a connected status, the first does nothing, and the second removes the listener and starts
    // the platform.
    reachabilityToken_ = handler->AddNetworkReachabilityStatusChanged([weak](ZunKit::NetworkStatus status) {
        auto store = std::static_pointer_cast<StoreManager>(weak.lock());
        if (!store || status == ZunKit::NetworkStatus::NotReachable || store->isInitialized_ || store->platformStartRequested_)
            return;
        if (auto h = store->reachability_.lock()) h->RemoveNetworkReachabilityStatusChanged(store->reachabilityToken_);
        store->StartPlatform();
    });
    CustomDebug::Log("StoreManager: the device is offline; the store waits for the network before it starts the "
                     "store platform");
    return {};
}

void StoreManager::StartPlatform()
{
    // The flag is set before the platform is called, so a callback that arrives during the call
    // cannot start it again. It is never cleared, which is why a failed start stays failed.
    if (platformStartRequested_ || !configurationBuilder_) return;
    platformStartRequested_ = true;
    CustomDebug::Log("StoreManager: starting the store platform (" + std::string(Engine::Sdk::ToString(StoreUtilities::StoreType())) +
                     ", " + std::to_string(configurationBuilder_->Products().size()) + " products)");
    // The cast goes sideways from Engine::Object to the listener interface, two unrelated bases of
    // this class, so it has to be a dynamic one.
    Engine::Sdk::Purchasing::Initialize(std::dynamic_pointer_cast<Engine::Sdk::IStoreListener>(shared_from_this()),
                                        *configurationBuilder_);
}

void StoreManager::OnInitialized(std::shared_ptr<Engine::Sdk::IStoreController> controller,
                                 std::shared_ptr<Engine::Sdk::IExtensionProvider> extensions)
{
    // The controller and the extensions are stored before the loop because item handlers run
    // inside it and may already call PurchaseItem. While they run, items further down the
    // catalogue have not received their data yet.
    isInitialized_ = true;
    CustomDebug::Log("StoreManager: initialized successfully");
    storeController_ = std::move(controller);
    extensionProvider_ = std::move(extensions);
    std::size_t actual = 0;
    for (const auto& item : storeItems_) {
        ProductPtr product = storeController_ ? storeController_->Products().WithId(item->Identifier()) : nullptr;
        if (!product) {
            // The item keeps its tier price rather than showing empty store texts.
            CustomDebug::LogWarning("StoreManager: the store platform has no product " + item->Identifier());
            continue;
        }
        // A product was found, so the controller is not null here. If the platform does not know
        // the parent, the pointer is null and the subscription information comes from the item's
        // own product.
        ProductPtr parent = item->HasParentProduct() ? storeController_->Products().WithId(item->ParentProductId()) : nullptr;
        item->InvokeDataReceived(product, ProductSubscriptionInfo::Of(parent ? parent : product), parent);
        ++actual;
        // The signal follows InvokeDataReceived, so the item has been given its platform data
        // before the store's listeners hear of it.
        itemDataReceived_.Emit(item);
    }
    CustomDebug::Log("StoreManager: " + std::to_string(actual) + " of " + std::to_string(storeItems_.size()) +
                     " catalogue items are actual");
    // Sent after the loop, when the items the platform knows have been given their subscription
    // information.
    if (reporter_ && cancellationTokenSource_) reporter_->SendSubscriptionOnStartEventAsync(cancellationTokenSource_->Token());
}

void StoreManager::OnInitializeFailed(Engine::Sdk::InitializationFailureReason reason)
{
    // The controller stays null, so later purchases and restores are refused with InvalidState.
    // Nothing is passed to the initialization queue, which was answered earlier.
    CustomDebug::LogError(std::string("StoreManager: initialization failed: ") + Engine::Sdk::ToString(reason));
}

// ---------------------------------------------------------------- purchases

void StoreManager::PurchaseItem(const std::string& identifier, PurchaseItemCallback callback)
{
    // The look-up accepts an identifier or a product id. A failed one is answered at once with a
    // result that carries no item.
    StoreItemPtr item = GetStoreItem(identifier);
    if (item) {
        PurchaseItem(item, std::move(callback));
        return;
    }
    const std::string message = "StoreManager: an item with id '" + identifier + "' is not registered.";
    // The look-up logs an unknown id but not an empty one.
    if (identifier.empty()) CustomDebug::LogError(message);
    if (callback) callback(std::make_shared<PurchaseItemResult>(nullptr, PurchaseItemResultCode::Failed, message));
}

void StoreManager::PurchaseItem(const StoreItemPtr& item, PurchaseItemCallback callback)
{
    const std::string productId = ProductIdOf(item);
    CustomDebug::Log("StoreManager: purchase is initiated " + productId);
    // A refusal reaches the log and the caller alone: PurchaseComplete handlers and the reporter
    // are not told, and the callback's answer is dropped. The lambda captures by reference, so it
    // must not outlive this call.
    auto refuse = [&](PurchaseItemResultCode code, const std::string& message) {
        CustomDebug::Log(message);
        if (callback) callback(std::make_shared<PurchaseItemResult>(item, code, message));
    };
    // The state checks come before the item check, so a null item gets InvalidState while the
    // store is not ready or is busy, and Failed only when a purchase could have started.
    if (!storeController_ || !extensionProvider_) {
        refuse(PurchaseItemResultCode::InvalidState, "StoreManager: cannot start purchase operation for " + productId +
                                                         " because native store manager hasn't been initialized yet.");
        return;
    }
    if (purchaseItemOperation_ || restorePurchasesOperation_) {
        refuse(PurchaseItemResultCode::InvalidState,
               "StoreManager: cannot start purchase operation for " + productId + " while another is in progress.");
        return;
    }
    if (!item) {
        refuse(PurchaseItemResultCode::Failed, "StoreManager: there is no item to purchase.");
        return;
    }
    // The settings are looked up again for each purchase, with those from Initialize as the
    // fallback, so the parent choice follows the currently registered service. For an item "a"
    // with parent "p", the request is for "p" when ShouldPurchaseParentProduct is true and for "a"
    // otherwise.
    auto settings = Services::GetService<IStoreSettings>();
    if (!settings) settings = settings_;
    const std::string definitionId =
        settings && settings->ShouldPurchaseParentProduct() && item->HasParentProduct() ? item->ParentProductId()
                                                                                        : item->Identifier();
    ProductPtr product = storeController_->Products().WithId(definitionId);
    if (!product || !product->AvailableToPurchase()) {
        // The caller hears of it: an offer waiting for the answer must not wait for ever.
        refuse(PurchaseItemResultCode::Failed, "StoreManager: purchasing product " + item->Identifier() +
                                                   " failed: it's either not found or not available for purchase.");
        return;
    }
    // The callback moves into the operation here, so refuse must not be used below this line. The
    // operation keeps the definition id actually requested, because deliveries are matched against
    // that and not against the item's identifier.
    auto operation = std::make_shared<PurchaseItemOperation>(item, std::move(callback), definitionId);
    purchaseItemOperation_ = operation;
    std::weak_ptr<PurchaseItemOperation> weakOperation = operation;
    // The operation owns the timer task, so the timer's action holds the operation weakly; a
    // strong capture would tie the two into a cycle.
    operation->timeout = After(purchaseTimeoutSeconds_, [weakOperation](StoreManager& store) {
        if (auto op = weakOperation.lock()) store.OnPurchaseTimeout(op);
    });
    // This comes last, once the operation and its timer are in place, so an answer given during
    // the call already finds the purchase it belongs to.
    storeController_->InitiatePurchase(product, reporter_ ? reporter_->DeveloperPayload() : std::string("{}"));
}

void StoreManager::OnPurchaseTimeout(const std::shared_ptr<PurchaseItemOperation>& operation)
{
    // A timer that fires after its purchase was answered, or after another one began, finds a
    // different operation here and does nothing.
    if (purchaseItemOperation_ != operation) return;
    purchaseItemOperation_.reset();
    // The task is firing right now, so it is merely let go rather than unscheduled. The member was
    // cleared first, so the callback may start a new purchase. The caller must pass its own
    // shared_ptr: a reference to the member would be emptied by that reset.
    operation->timeout.reset();
    CustomDebug::Log("StoreManager: the purchase of " + ProductIdOf(operation->StoreItem()) + " was not answered within " +
                     std::to_string(static_cast<long long>(purchaseTimeoutSeconds_)) + " s; it ends as failed");
    operation->InvokeCallback(
        std::make_shared<PurchaseItemResult>(operation->StoreItem(), PurchaseItemResultCode::Failed, TimedOutMessage));
}

std::shared_ptr<PurchaseItemOperation> StoreManager::TakePurchase()
{
    // The slot is emptied before anyone is told the result, so a handler that starts the next
    // purchase is not refused as busy. Cancelling the timer keeps the timeout from giving a second
    // answer.
    auto operation = std::move(purchaseItemOperation_);
    purchaseItemOperation_.reset();
    if (operation) Cancel(operation->timeout);
    return operation;
}

std::shared_ptr<PurchaseItemOperation> StoreManager::TakePurchaseFor(const ProductPtr& product)
{
    // A delivery of another product (one an earlier request left behind) is not the
    // answer to the purchase in progress, which goes on waiting for its own.
    if (!purchaseItemOperation_ || !product || product->DefinitionId() != purchaseItemOperation_->ProductDefinitionId())
        return nullptr;
    return TakePurchase();
}

std::shared_ptr<StoreItem> StoreManager::StoreItemOf(const ProductPtr& product)
{
    if (!product) return nullptr;
    // The definition id goes through GetStoreItem, so a product outside the catalogue gives null
    // and leaves an error line in the log.
    return std::dynamic_pointer_cast<StoreItem>(GetStoreItem(product->DefinitionId()));
}

std::shared_ptr<ISubscriptionInfo> StoreManager::SubscriptionInfoFor(const StoreItem* item, const ProductPtr& product)
{
    // The parent is used only once the item actually holds its product; until then the delivered
    // product supplies the information.
    if (item && item->HasParentProduct() && item->ParentProduct()) return ProductSubscriptionInfo::Of(item->ParentProduct());
    return ProductSubscriptionInfo::Of(product);
}

std::string StoreManager::Describe(const ProductPtr& product, PurchaseTransactionState state)
{
    return "product " + (product ? product->DefinitionId() : std::string("(none)")) + ", state " + InAppPurchase::ToString(state) +
           ", receipt " + std::to_string(product ? product->Receipt().size() : 0) + " characters";
}

PurchaseProcessingResult StoreManager::ProcessPurchase(const Engine::Sdk::PurchaseEventArgs& purchase)
{
    const ProductPtr& product = purchase.purchasedProduct;
    // The delivery is classified by what is in progress. During a restore it is Restored; if it
    // matches the requested definition id it is Purchased; everything else is RePurchased. With a
    // purchase of "b" waiting, a delivery of "a" is RePurchased and "b" goes on waiting.
    const bool restoring = static_cast<bool>(restorePurchasesOperation_);
    const bool requested = !restoring && purchaseItemOperation_ && product &&
                           product->DefinitionId() == purchaseItemOperation_->ProductDefinitionId();
    const PurchaseTransactionState state = restoring   ? PurchaseTransactionState::Restored
                                           : requested ? PurchaseTransactionState::Purchased
                                                       : PurchaseTransactionState::RePurchased;
    CustomDebug::Log("StoreManager: purchase callback received\n" + Describe(product, state));

    if (restoring) {
        auto item = StoreItemOf(product);
        if (!item) return PurchaseProcessingResult::Complete;
        auto result = std::make_shared<PurchaseItemResult>(item, product, state);
        // Only a succeeded result is recorded and added to the restore's list, but the item's
        // handler below hears of either outcome. A restored product is always finished with the
        // platform and does not pass through PurchaseComplete or the reporter.
        if (result->IsSucceeded()) {
            Provider().SetStoreItemPurchasedInternal(item.get());
            restorePurchasesOperation_->Add(item);
        }
        item->InvokePurchaseRestored(result, SubscriptionInfoFor(item.get(), product));
        return PurchaseProcessingResult::Complete;
    }

    auto item = StoreItemOf(product);
    if (!item) {
        // Nobody can hand out what the catalogue does not hold; kept pending, it would come
        // back at every start.
        CustomDebug::Log("StoreManager: a purchase of a product outside the catalogue is finished and ignored");
        return PurchaseProcessingResult::Complete;
    }
    auto result = std::make_shared<PurchaseItemResult>(item, product, state);
    // The record is written before the handlers run, so a handler that asks IsStoreItemPurchased
    // about a non-consumable already gets true.
    if (result->IsSucceeded()) Provider().SetStoreItemPurchasedInternal(item.get());
    // Only a requested delivery takes the operation out. For any other, the null operation leaves
    // the caller's purchase and its timer untouched.
    return CompletePurchaseOperation(product, result, requested ? TakePurchase() : nullptr);
}

PurchaseProcessingResult StoreManager::CompletePurchaseOperation(const ProductPtr& product,
                                                                 const std::shared_ptr<PurchaseItemResult>& result,
                                                                 const std::shared_ptr<PurchaseItemOperation>& operation)
{
    auto item = std::dynamic_pointer_cast<StoreItem>(result->StoreItem());
    // Everyone is asked in a fixed order: the item, the store's handlers, then the caller. An
    // early true does not stop the rest, so each can react to the result. If the item answers
    // false, the store's handlers true and the caller false, the purchase is Complete; with three
    // times false it is Pending.
    bool finish = false;
    if (item) finish = item->InvokePurchaseComplete(result, SubscriptionInfoFor(item.get(), product));
    if (purchaseComplete_.Emit(result)) finish = true;
    if (operation && operation->InvokeCallback(result)) finish = true;
    if (reporter_) reporter_->SendPurchaseCompleteEventAsync(result);
    return finish ? PurchaseProcessingResult::Complete : PurchaseProcessingResult::Pending;
}

void StoreManager::OnPurchaseFailed(const ProductPtr& product, Engine::Sdk::PurchaseFailureReason reason)
{
    CustomDebug::Log("StoreManager: purchase failed\n" + Describe(product, PurchaseTransactionState::Failed) + ", reason " +
                     Engine::Sdk::ToString(reason));
    auto item = StoreItemOf(product);
    // Outside a restore the failure takes the same route as a success, even without a catalogue
    // item, and the answer to finish or keep is dropped since nothing was bought. TakePurchaseFor
    // hands over the waiting purchase only if the failed product is the one it asked for.
    if (!restorePurchasesOperation_) {
        auto result = std::make_shared<PurchaseItemResult>(item, PurchaseItemResultCode::Failed, Engine::Sdk::ToString(reason));
        CompletePurchaseOperation(product, result, TakePurchaseFor(product));
        return;
    }
    // During a restore a failure concerns one item: its restore handler is told, and the restore
    // itself stays in progress until its own completion or timeout.
    if (!item) return;
    auto result = std::make_shared<PurchaseItemResult>(item, PurchaseItemResultCode::Failed, std::string());
    item->InvokePurchaseRestored(result, SubscriptionInfoFor(item.get(), product));
}

void StoreManager::ConfirmPendingPurchase(const PurchaseItemResultPtr& result)
{
    auto item = result ? std::dynamic_pointer_cast<StoreItem>(result->StoreItem()) : nullptr;
    // The product confirmed is the one the item holds, not one taken from the result, so an item
    // that never received platform data has nothing to confirm.
    if (!storeController_ || !item || !item->Product()) {
        CustomDebug::Log("StoreManager: there is no pending purchase of " + (item ? item->ProductId() : std::string("(none)")) +
                         " to confirm");
        return;
    }
    storeController_->ConfirmPendingPurchase(item->Product());
}

// ---------------------------------------------------------------- restore

bool StoreManager::IsRestorePurchasesImplemented() const { return IsSupportedStore(StoreUtilities::StoreType()); }

void StoreManager::RestorePurchases(RestorePurchasesCallback callback)
{
    CustomDebug::Log("StoreManager: restore purchases is initiated");
    auto refuse = [&](const std::string& message) {
        CustomDebug::Log(message);
        if (callback) callback(std::make_shared<RestorePurchasesResult>(RestorePurchasesResultCode::InvalidState, message));
    };
    if (!storeController_ || !extensionProvider_) {
        refuse("StoreManager: cannot start restore purchases operation because native store manager hasn't been "
               "initialized yet.");
        return;
    }
    if (purchaseItemOperation_ || restorePurchasesOperation_) {
        refuse("StoreManager: cannot start restore purchases operation while another is in progress.");
        return;
    }
    const AppStore store = StoreUtilities::StoreType();
    // The kind is checked after the state, so an unsupported store throws only once the platform
    // is running and idle. No operation exists yet at this point, so the exception leaves the
    // store free for other requests.
    if (!IsSupportedStore(store))
        throw Engine::NotImplementedException(std::string("Restore purchases is not implemented for store ") +
                                              Engine::Sdk::ToString(store) + "!");

    auto operation = std::make_shared<RestorePurchasesOperation>(std::move(callback));
    restorePurchasesOperation_ = operation;
    if (store == AppStore::AmazonAppStore) {
        // The platform delivers Amazon's purchases at its start.
        OnRestoreComplete(true, operation);
        return;
    }
    std::weak_ptr<RestorePurchasesOperation> weakOperation = operation;
    operation->timeout = After(RestoreTimeoutSeconds, [weakOperation](StoreManager& self) {
        auto op = weakOperation.lock();
        // The comparison drops a timer whose restore has already ended. The task is then released
        // before OnRestoreComplete, so its Cancel has nothing left to unschedule while this very
        // task is running.
        if (!op || self.restorePurchasesOperation_ != op) return;
        CustomDebug::Log("StoreManager: the restore was not completed within " +
                         std::to_string(static_cast<long long>(RestoreTimeoutSeconds)) + " s; it ends as failed");
        op->timeout.reset();
        self.OnRestoreComplete(false, op);
    });
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    // Both captures are weak. If the operation is gone when the platform answers, lock gives null
    // and OnRestoreComplete only logs the answer.
    auto completion = [weak, weakOperation](bool succeeded) {
        auto self = std::static_pointer_cast<StoreManager>(weak.lock());
        if (!self) return;
        self->OnRestoreComplete(succeeded, weakOperation.lock());
    };
    // The test store restores as GooglePlay does.
    auto restorer = store == AppStore::AppleAppStore ? extensionProvider_->Apple() : extensionProvider_->GooglePlay();
    if (!restorer) {
        OnRestoreComplete(false, operation);
        return;
    }
    restorer->RestoreTransactions(std::move(completion));
}

void StoreManager::OnRestoreComplete(bool succeeded, const std::shared_ptr<RestorePurchasesOperation>& operation)
{
    CustomDebug::LogFormat("StoreManager: restore purchases is completed {0}, {1}", succeeded ? "True" : "False",
                           operation ? operation->ToString() : std::string("(none)"));
    // A late answer of a restore that already ended belongs to no one.
    if (!restorePurchasesOperation_ || restorePurchasesOperation_ != operation) return;
    auto result = std::make_shared<RestorePurchasesResult>(
        succeeded ? RestorePurchasesResultCode::Ok : RestorePurchasesResultCode::Failed, std::string());
    // The items are copied for a failure too, so after a timeout the caller still learns which
    // ones were restored before it.
    result->SetStoreItems(operation->StoreItems());
    // The slot is cleared before the signal and the callback, so either may start a new purchase
    // or restore. The operation survives this because callers pass a shared_ptr of their own,
    // never the member.
    restorePurchasesOperation_.reset();
    Cancel(operation->timeout);
    restorePurchasesComplete_.Emit(result);
    operation->InvokeCallback(result);
}

// ---------------------------------------------------------------- catalogue

std::vector<StoreItemPtr> StoreManager::StoreItems() const
{
    // The caller gets a new vector with the same shared items, so changing the list does not alter
    // the catalogue.
    return std::vector<StoreItemPtr>(storeItems_.begin(), storeItems_.end());
}

bool StoreManager::IsSandboxEnvironment() const { return StoreUtilities::IsSandboxEnvironment(); }

StoreItemPtr StoreManager::GetStoreItem(const std::string& identifier)
{
    if (identifier.empty()) return nullptr;
    // Two full passes give identifiers priority over product ids. If an earlier item has product
    // id "x" and a later one identifier "x", the later one is returned.
    for (const auto& item : storeItems_)
        if (item->IsIdentifierEqualsTo(identifier)) return item;
    for (const auto& item : storeItems_)
        if (item->IsProductIdEqualsTo(identifier)) return item;
    CustomDebug::LogError("StoreManager: an item with id '" + identifier + "' is not registered.");
    return nullptr;
}

bool StoreManager::IsStoreItemPurchased(const StoreItemPtr& item) const
{
    auto storeItem = std::dynamic_pointer_cast<StoreItem>(item);
    if (!storeItem) return false;
    // A subscription can lapse, so it is judged by its current information and not by a stored
    // record; without that information it counts as not held.
    if (storeItem->IsSubscription()) {
        auto info = storeItem->SubscriptionInfo();
        return info && info->IsSubscribed();
    }
    if (!storeItem->IsNonConsumable()) return false;
    // Either proof is enough. The stored record also answers before the platform has delivered a
    // product, while the receipt covers a purchase that was not recorded on this device.
    // Consumables have already returned false above.
    return StoreItemProvider::IsRecordedAsPurchased(*storeItem) || (storeItem->Product() && storeItem->Product()->HasReceipt());
}

// An unknown identifier becomes a null item, which the other overload answers with false.
bool StoreManager::IsStoreItemPurchased(const std::string& identifier) { return IsStoreItemPurchased(GetStoreItem(identifier)); }

bool StoreManager::HasAnyActiveSubscription() const { return !GetActiveSubscriptions().empty(); }

std::vector<StoreItemPtr> StoreManager::GetActiveSubscriptions() const
{
    std::vector<StoreItemPtr> held;
    for (const auto& item : storeItems_)
        if (item->IsSubscription() && IsStoreItemPurchased(item)) held.push_back(item);
    return held;
}

StoreItemProvider& StoreManager::Provider()
{
    // Created at first use because it copies the item list. Both callers have by then found an
    // item in the catalogue, so the list is already filled.
    if (!storeItemProvider_) storeItemProvider_.emplace(storeItems_);
    return *storeItemProvider_;
}

// ---------------------------------------------------------------- timers

Corvel::Scheduling::TaskPtr StoreManager::After(double seconds, std::function<void(StoreManager&)> action)
{
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    return Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
        weak.lock(),
        [weak, action = std::move(action)] {
            // The store is locked again when the time comes; if it has been destroyed, the action
            // is skipped. The lock also keeps it alive while the action runs.
            if (auto self = std::static_pointer_cast<StoreManager>(weak.lock())) action(*self);
        },
        static_cast<float>(seconds), true);
}

void StoreManager::Cancel(Corvel::Scheduling::TaskPtr& task)
{
    if (!task) return;
    // InstanceIfExist avoids creating a scheduler just to cancel a task, which matters when the
    // destructor calls this during shutdown. The caller's pointer is cleared as well, so
    // cancelling twice does no harm.
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist()) scheduler->UnscheduleTask(task);
    task.reset();
}

} // namespace Modules::InAppPurchase

// The two services listed as needed are the same two that Initialize refuses to start without;
// keep both places in step.
BRIM_TYPE(Modules::InAppPurchase::StoreManager, "Modules.InAppPurchase",
          .Implements<Modules::General::IStoreManager, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(
                  Modules::InAppPurchase::StoreManager::InitQueueOrder, Engine::TypeOf<Modules::General::IStoreManager>(),
                  {Engine::TypeOf<Modules::InAppPurchase::IStoreSettings>(), Engine::TypeOf<ZunKit::IAdvertisingIdentifier>()})))
