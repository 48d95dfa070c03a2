// The platform's in-app purchase service on this machine: a stand-in with the operations
// and listener callbacks of the phone's purchase service, over a simulated store.
//
//   auto module = PurchasingModule::Standard(AppStore::GooglePlay);
//   auto builder = ConfigurationBuilder::Instance(module);
//   builder.AddProduct("gems", ProductType::Consumable, {{"com.maker.game.iap.gems", "GooglePlay"}});
//   Purchasing::Initialize(listener, builder);      // OnInitialized or OnInitializeFailed later
//   controller->InitiatePurchase(product, payload);  // ProcessPurchase or OnPurchaseFailed later
//   controller->ConfirmPendingPurchase(product);     // finishes a purchase left pending
//   extensions->GooglePlay()->RestoreTransactions([](bool ok) { ... });
//
// The simulated store knows its products and the purchases the account already owns from
// the native simulator's answers (NativeSimulator.h), read at each start:
//   "Purchasing.Products"  String, "[]": a JSON array of the store's products,
//                          [{"id": "<store product id>", "price": 0.99, "priceText": "$0.99",
//                            "title": "...", "description": "...", "currency": "USD",
//                            "available": true}] (only "id" is required)
//   "Purchasing.Owned"     String, "[]": a JSON array of purchases made before,
//                          [{"id": "<store product id>", "purchaseDate": "2024-05-01T10:00:00Z",
//                            "transactionId": "..."}] (only "id" is required)
// Without a simulator the store has no products and the account owns nothing. An answer
// that is not such an array is ignored with a warning.
//
// Receipts are unified receipts of the Google form: {"Store": <store name>, "TransactionID":
// ..., "Payload": "{\"json\": <purchase data JSON text with \"purchaseToken\">,
// \"signature\": ...}"}. The owned and the unconfirmed purchases (bought and not yet
// finished by the listener) are kept in "purchases.json" in the persistent-data folder,
// written through a temporary file, so that an unconfirmed purchase is delivered again at
// the next start. A file that cannot be read is kept as "purchases.json.corrupt" with a
// warning, and the store starts without it.
//
// Each outcome can be scripted (PurchasingSim): a start answered, failed or silent; a
// purchase answered, failed with any reason, or silent (held until DeliverHeldPurchase);
// a restore answered, failed or silent. Every answer comes on the main thread from its
// queue (MainThread::Pump), never inside the call that asked. Main thread only; the
// runtime's shutdown forgets the store's session and scripts (not the file).
#pragma once

#include "engine/core/DateTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Sdk {

enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// The platform's store numbers.
enum class AppStore : int {
    NotSpecified = 0,
    GooglePlay = 1,
    AmazonAppStore = 2,
    Samsung = 3,
    MacAppStore = 5,
    AppleAppStore = 6,
    // The platform's test store (the editor's).
    Fake = 8,
};

enum class InitializationFailureReason : int { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };

enum class PurchaseFailureReason : int {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};

// What the listener tells the platform about a delivered purchase: finish it now, or keep
// it until ConfirmPendingPurchase.
enum class PurchaseProcessingResult : int { Complete = 0, Pending = 1 };

const char* ToString(ProductType type);
// "GooglePlay", "AmazonAppStore", ..., "fake".
const char* ToString(AppStore store);
const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);
const char* ToString(PurchaseProcessingResult result);

// The store's text about a product, in the player's currency.
struct ProductMetadata {
    double localizedPrice = 0.0;
    std::string localizedPriceString;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;
};

// What the store says about a subscription the account bought.
struct SubscriptionInfo {
    Engine::DateTime purchaseDate;
    bool isSubscribed = true;
};

// One product of the started store. The platform keeps it and updates it in place (a
// purchase gives it a receipt).
class Product {
public:
    const std::string& DefinitionId() const { return definitionId_; }
    const std::string& StoreSpecificId() const { return storeSpecificId_; }
    ProductType Type() const { return type_; }
    bool AvailableToPurchase() const { return availableToPurchase_; }
    const ProductMetadata& Metadata() const { return metadata_; }
    bool HasReceipt() const { return !receipt_.empty(); }
    // The unified receipt; empty without a purchase.
    const std::string& Receipt() const { return receipt_; }
    const std::string& TransactionId() const { return transactionId_; }
    // For a subscription the account bought; none otherwise.
    std::optional<SubscriptionInfo> GetSubscriptionInfo() const;

private:
    friend struct PurchasingSimState;
    std::string definitionId_;
    std::string storeSpecificId_;
    ProductType type_ = ProductType::Consumable;
    bool availableToPurchase_ = false;
    ProductMetadata metadata_;
    std::string receipt_;
    std::string transactionId_;
    Engine::DateTime purchaseDate_;
};

using ProductPtr = std::shared_ptr<Product>;

class ProductCollection {
public:
    // By definition id; none when the configuration had no such product.
    ProductPtr WithId(const std::string& definitionId) const;
    const std::vector<ProductPtr>& All() const { return all_; }

private:
    friend struct PurchasingSimState;
    std::vector<ProductPtr> all_;
};

class IStoreController {
public:
    virtual ~IStoreController() = default;
    virtual const ProductCollection& Products() const = 0;
    // Buys the product; `developerPayload` travels with the purchase.
    virtual void InitiatePurchase(const ProductPtr& product, const std::string& developerPayload) = 0;
    // Finishes the product's purchase that the listener kept pending.
    virtual void ConfirmPendingPurchase(const ProductPtr& product) = 0;
};

// The per-store extension that restores the account's purchases: ProcessPurchase once per
// restored transaction, then the callback with whether the restore succeeded.
class ITransactionRestorer {
public:
    virtual ~ITransactionRestorer() = default;
    virtual void RestoreTransactions(std::function<void(bool succeeded)> callback) = 0;
};

class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    virtual std::shared_ptr<ITransactionRestorer> GooglePlay() = 0;
    virtual std::shared_ptr<ITransactionRestorer> Apple() = 0;
};

struct PurchaseEventArgs {
    ProductPtr purchasedProduct;
};

// What the platform calls, on the main thread.
class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<IStoreController> controller,
                               std::shared_ptr<IExtensionProvider> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchase) = 0;
    virtual void OnPurchaseFailed(const ProductPtr& product, PurchaseFailureReason reason) = 0;
};

// The standard purchasing module of one store.
class PurchasingModule {
public:
    // The module for an Android store (GooglePlay, AmazonAppStore, Samsung, NotSpecified),
    // or any other store kind (tests).
    static std::shared_ptr<PurchasingModule> Standard(AppStore store);
    AppStore StoreKind() const { return store_; }
    // The name by which product configurations address this store's product ids
    // ("GooglePlay", "AmazonApps", "AppleAppStore", "fake"; "" for the others).
    const char* StoreName() const;

    explicit PurchasingModule(AppStore store) : store_(store) {}

private:
    AppStore store_;
};

// One product of a configuration: its definition id, type, and its id in each store, as
// pairs of (store-specific id, store name).
struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::vector<std::pair<std::string, std::string>> storeSpecificIds;

    // The id for the store of that name, else the definition id.
    const std::string& StoreSpecificId(const std::string& storeName) const;
};

class ConfigurationBuilder {
public:
    static ConfigurationBuilder Instance(std::shared_ptr<PurchasingModule> module);
    ConfigurationBuilder& AddProduct(const std::string& id, ProductType type,
                                     std::vector<std::pair<std::string, std::string>> storeSpecificIds);
    const std::vector<ProductDefinition>& Products() const { return products_; }
    const std::shared_ptr<PurchasingModule>& Module() const { return module_; }

private:
    std::shared_ptr<PurchasingModule> module_;
    std::vector<ProductDefinition> products_;
};

class Purchasing {
public:
    // Starts the store for the configuration; the listener (kept weakly) hears the answer.
    static void Initialize(const std::shared_ptr<IStoreListener>& listener, const ConfigurationBuilder& configuration);
};

// The simulated store behind the stand-in: its scripts and its record.
class PurchasingSim {
public:
    static constexpr const char* ProductsAnswer = "Purchasing.Products";
    static constexpr const char* OwnedAnswer = "Purchasing.Owned";
    static constexpr const char* FileName = "purchases.json";

    enum class Reply { Answer, Fail, Silent };
    struct StartScript {
        Reply reply = Reply::Answer;
        InitializationFailureReason reason = InitializationFailureReason::PurchasingUnavailable;
    };
    struct PurchaseScript {
        Reply reply = Reply::Answer;
        PurchaseFailureReason reason = PurchaseFailureReason::UserCancelled;
    };

    // Each applies to the starts, purchases or restores that follow, until changed.
    static void ScriptStart(StartScript script);
    static void ScriptPurchase(PurchaseScript script);
    static void ScriptRestore(Reply reply);

    // Answers the purchase that a silent reply held back, as the store answering late;
    // false when none is held.
    static bool DeliverHeldPurchase();

    // One line per request, in order: "start", "purchase <store id> payload <text>",
    // "confirm <store id>", "restore".
    static std::vector<std::string> Record();
    static int StartCount();
    // The file of the owned and unconfirmed purchases.
    static std::string FilePath();
    // Store ids of the purchases bought and not finished yet, in order.
    static std::vector<std::string> UnconfirmedPurchases();
    // Store ids of the non-consumables and subscriptions the account owns, in order.
    static std::vector<std::string> OwnedPurchases();

    // Forgets the session, the scripts and the record (the runtime's shutdown does it).
    static void Reset();
};

} // namespace Engine::Sdk
