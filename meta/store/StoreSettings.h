// The store's catalogue: the settings asset "StoreSettings" with one StoreItemSettings
// record per product, from which the store builds its StoreItems (once, on the first
// GetStoreItems, and keeps them).
//
// Content form (content/Resources/StoreSettings.json):
//   {"$type": "Modules.InAppPurchase.StoreSettings", "googlePlayAppPublicKey": "...",
//    "storeItemsSettings": [{"id": "gems_small", "priceTier": 1, "itemType": 0,
//      "storeSpecificIds": [{"storeType": 1, "storeId": "pack1", "isFullId": false}]}]}
// Enumerations are numbers: itemType Consumable 0, NonConsumable 1, Subscription 2;
// subscriptionType None 0, Weekly 1, Monthly 2, Yearly 3; storeType the platform's store
// numbers (GooglePlay 1, AmazonAppStore 2, AppleAppStore 6, the test store 8).
//
// An initialization-queue entry (order -5010, bound to IStoreSettings): the queue
// registers the asset before the store starts.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/sdk/Purchasing.h"
#include "framework/common/ScriptableSingleton.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::InAppPurchase {

// One per-store override of a catalogue entry's ids.
struct StoreIdInfo {
    Engine::Sdk::AppStore storeType = Engine::Sdk::AppStore::NotSpecified;
    std::string storeId;
    // Used on AmazonAppStore only.
    std::string parentId;
    // False: the ids are suffixes, completed with the application identifier and ".iap.".
    bool isFullId = false;
    BRIM_FIELDS(storeType, storeId, parentId, isFullId)
};

// One catalogue entry.
struct StoreItemSettings {
    // Required: an entry without it cannot become an item.
    std::string id;
    std::vector<StoreIdInfo> storeSpecificIds;
    int priceTier = 0;
    Engine::Sdk::ProductType itemType = Engine::Sdk::ProductType::Consumable;
    InAppPurchase::SubscriptionType subscriptionType = InAppPurchase::SubscriptionType::None;
    BRIM_FIELDS(id, storeSpecificIds, priceTier, itemType, subscriptionType)
};

class IStoreSettings {
public:
    static constexpr double DefaultPurchaseTimeoutSeconds = 600.0;
    static constexpr double DefaultPurchaseEventsTimeoutSeconds = 30.0;

    virtual ~IStoreSettings() = default;
    virtual const std::string& AppStoreAppId() const = 0;
    virtual const std::string& GooglePlayAppPublicKey() const = 0;
    virtual bool ShouldPurchaseParentProduct() const = 0;
    virtual void SetShouldPurchaseParentProduct(bool value) = 0;
    // The catalogue's items, made for `storeManager` on the first call and kept.
    virtual std::vector<StoreItemPtr> GetStoreItems(const std::shared_ptr<Modules::General::IStoreManager>& storeManager) = 0;
    // Seconds of real time a purchase may wait for the platform's answer before its
    // caller hears that it failed.
    virtual double PurchaseTimeoutSeconds() const { return DefaultPurchaseTimeoutSeconds; }
    // Seconds of real time a post to the purchase-events server may take before it counts
    // as unanswered (and its report is kept for a later resend).
    virtual double PurchaseEventsTimeoutSeconds() const { return DefaultPurchaseEventsTimeoutSeconds; }
};

class StoreSettings : public Corvel::ScriptableSingleton<StoreSettings>, public IStoreSettings {
public:
    static constexpr int InitQueueOrder = -5010;

    std::string appStoreAppId;
    std::string googlePlayAppPublicKey;
    bool shouldPurchaseParentProduct = false;
    std::vector<StoreItemSettings> storeItemsSettings;
    // Kept within 1 s to a day.
    double purchaseTimeoutSeconds = DefaultPurchaseTimeoutSeconds;
    // Kept within 1 s to 10 minutes.
    double purchaseEventsTimeoutSeconds = DefaultPurchaseEventsTimeoutSeconds;
    BRIM_FIELDS(appStoreAppId, googlePlayAppPublicKey, shouldPurchaseParentProduct, storeItemsSettings,
                purchaseTimeoutSeconds, purchaseEventsTimeoutSeconds)
    void CheckContent(Engine::Json::ReadContext& ctx);

    const std::string& AppStoreAppId() const override { return appStoreAppId; }
    const std::string& GooglePlayAppPublicKey() const override { return googlePlayAppPublicKey; }
    bool ShouldPurchaseParentProduct() const override { return shouldPurchaseParentProduct; }
    void SetShouldPurchaseParentProduct(bool value) override { shouldPurchaseParentProduct = value; }
    // Throws ArgumentNullException naming "id" for an entry without id; nothing is kept then.
    std::vector<StoreItemPtr> GetStoreItems(const std::shared_ptr<Modules::General::IStoreManager>& storeManager) override;
    double PurchaseTimeoutSeconds() const override { return purchaseTimeoutSeconds; }
    double PurchaseEventsTimeoutSeconds() const override { return purchaseEventsTimeoutSeconds; }

private:
    std::vector<StoreItemPtr> storeItems_;
    bool made_ = false;
};

} // namespace Modules::InAppPurchase
