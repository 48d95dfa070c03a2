// One product of the catalogue: the ids the stores know, a fallback price from its tier,
// the platform's product data once the store has started, and its own listeners for
// purchases and restores. Made by StoreSettings for the store; it forwards Purchase to
// that store (held weakly: the store owns its items).
//
// Product ids, with the application identifier A and the store kind in use:
// the first per-store override for that kind gives its storeId as it stands (isFullId)
// or A + ".iap." + storeId; without one the id is A + ".iap." + the entry's id. A parent
// product id is made the same way from the override's parentId, on AmazonAppStore only.
#pragma once

#include "engine/sdk/Purchasing.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <string>

namespace Modules::InAppPurchase {

struct StoreItemSettings;

// The platform's subscription information, as items hand it on.
class ProductSubscriptionInfo final : public ISubscriptionInfo {
public:
    explicit ProductSubscriptionInfo(const Engine::Sdk::SubscriptionInfo& info) : info_(info) {}
    // None for a product without subscription information.
    static std::shared_ptr<ISubscriptionInfo> Of(const Engine::Sdk::ProductPtr& product);

    Engine::DateTime PurchaseDate() const override { return info_.purchaseDate; }
    bool IsSubscribed() const override { return info_.isSubscribed; }

private:
    Engine::Sdk::SubscriptionInfo info_;
};

class StoreItem : public IStoreItem, public std::enable_shared_from_this<StoreItem> {
public:
    static constexpr const char* IapInfix = ".iap.";

    // Throws ArgumentNullException naming "settings" for none and "id" for an entry
    // without id.
    StoreItem(const StoreItemSettings* settings, const std::shared_ptr<Modules::General::IStoreManager>& storeManager);

    // ---- IStoreItem
    Engine::Signal<>& DataReceived() override { return dataReceived_; }
    Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() override { return purchaseComplete_; }
    Engine::Signal<const PurchaseItemResultPtr&>& PurchaseRestored() override { return purchaseRestored_; }
    const std::string& Identifier() const override { return identifier_; }
    const std::string& ProductId() const override { return productId_; }
    const std::string& ParentProductId() const override { return parentProductId_; }
    bool HasParentProduct() const override { return !parentProductId_.empty(); }
    int Tier() const override { return tier_; }
    float TierPrice() const override { return tierPrice_; }
    StoreItemStatus Status() const override { return status_; }
    std::string LocalizedPrice() const override;
    std::string RealPrice() const override;
    std::string CurrencyCode() const override;
    std::string Title() const override;
    std::string Description() const override;
    bool IsConsumable() const override { return itemType_ == Engine::Sdk::ProductType::Consumable; }
    bool IsNonConsumable() const override { return itemType_ == Engine::Sdk::ProductType::NonConsumable; }
    bool IsSubscription() const override { return itemType_ == Engine::Sdk::ProductType::Subscription; }
    bool IsPriceActual() const override { return status_ == StoreItemStatus::Actual; }
    bool IsPurchased() const override;
    std::shared_ptr<ISubscriptionInfo> SubscriptionInfo() const override { return subscriptionInfo_; }
    InAppPurchase::SubscriptionType SubscriptionType() const override { return subscriptionType_; }
    // The identifier, or the last dot-separated part of the parent product id (ordinal).
    bool IsIdentifierEqualsTo(const std::string& identifier) const override;
    // The product id, or the parent product id (ordinal).
    bool IsProductIdEqualsTo(const std::string& productId) const override;
    void Purchase(PurchaseItemCallback callback) override;

    // ---- for the store
    Engine::Sdk::ProductType ItemType() const { return itemType_; }
    const Engine::Sdk::ProductPtr& Product() const { return product_; }
    const Engine::Sdk::ProductPtr& ParentProduct() const { return parentProduct_; }
    void SetStatus(StoreItemStatus status) { status_ = status; }
    // Keeps the data, becomes Actual, then OnDataReceived and DataReceived.
    void InvokeDataReceived(const Engine::Sdk::ProductPtr& product, std::shared_ptr<ISubscriptionInfo> subscriptionInfo,
                            const Engine::Sdk::ProductPtr& parentProduct);
    // OnPurchaseComplete or-ed with every PurchaseComplete handler (all of them called).
    bool InvokePurchaseComplete(const PurchaseItemResultPtr& result, std::shared_ptr<ISubscriptionInfo> subscriptionInfo);
    void InvokePurchaseRestored(const PurchaseItemResultPtr& result, std::shared_ptr<ISubscriptionInfo> subscriptionInfo);

protected:
    virtual void OnDataReceived(const Engine::Sdk::ProductPtr& /*product*/) {}
    virtual bool OnPurchaseComplete(const PurchaseItemResultPtr& /*result*/) { return false; }
    virtual void OnPurchaseRestored(const PurchaseItemResultPtr& /*result*/) {}

private:
    std::string identifier_;
    std::string productId_;
    std::string parentProductId_;
    Engine::Sdk::ProductType itemType_ = Engine::Sdk::ProductType::Consumable;
    int tier_ = 0;
    float tierPrice_ = 0.0f;
    InAppPurchase::SubscriptionType subscriptionType_ = InAppPurchase::SubscriptionType::None;
    StoreItemStatus status_ = StoreItemStatus::Outdated;
    Engine::Sdk::ProductPtr product_;
    Engine::Sdk::ProductPtr parentProduct_;
    std::shared_ptr<ISubscriptionInfo> subscriptionInfo_;
    std::weak_ptr<Modules::General::IStoreManager> storeManager_;
    Engine::Signal<> dataReceived_;
    Engine::AnswerSignal<const PurchaseItemResultPtr&> purchaseComplete_;
    Engine::Signal<const PurchaseItemResultPtr&> purchaseRestored_;
};

} // namespace Modules::InAppPurchase
