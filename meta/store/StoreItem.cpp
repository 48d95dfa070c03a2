/*
 * Resolves a catalogue entry into the product ids of the store in use, then serves the platform's
 * product data and relays purchase results to listeners. The constructor fixes the ids and the
 * tier price once; localized price, currency and texts read through the product pointer, so they
 * are empty until InvokeDataReceived supplies a product. Purchase and IsPurchased go out through
 * the weak store pointer, while the Invoke methods bring results back, updating the item's state
 * first, then calling the virtual hook, then the signal.
 */
#include "meta/store/StoreItem.h"

#include "engine/core/Application.h"
#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "meta/store/StoreResults.h"
#include "meta/store/StoreSettings.h"
#include "meta/store/StoreUtilities.h"

namespace Modules::InAppPurchase {

using Engine::Sdk::AppStore;

namespace {

// The first override for the store in use.
const StoreIdInfo* OverrideFor(const StoreItemSettings& settings, AppStore store)
{
    for (const StoreIdInfo& info : settings.storeSpecificIds)
        if (info.storeType == store) return &info;
    return nullptr;
}

// With application identifier "com.example.game", id "gold" becomes "com.example.game.iap.gold";
// with isFullId it stays "gold".
std::string Completed(const std::string& id, bool isFullId)
{
    return isFullId ? id : Engine::Application::Identifier() + StoreItem::IapInfix + id;
}

} // namespace

std::shared_ptr<ISubscriptionInfo> ProductSubscriptionInfo::Of(const Engine::Sdk::ProductPtr& product)
{
    if (!product) return nullptr;
    auto info = product->GetSubscriptionInfo();
    return info ? std::make_shared<ProductSubscriptionInfo>(*info) : nullptr;
}

StoreItem::StoreItem(const StoreItemSettings* settings, const std::shared_ptr<Modules::General::IStoreManager>& storeManager)
    : storeManager_(storeManager)
{
    if (!settings) throw Engine::ArgumentNullException("settings");
    if (settings->id.empty()) throw Engine::ArgumentNullException("id");
    identifier_ = settings->id;
    itemType_ = settings->itemType;
    tier_ = settings->priceTier;
    tierPrice_ = StoreUtilities::GetTierPrice(tier_);
    subscriptionType_ = settings->subscriptionType;

    const AppStore store = StoreUtilities::StoreType();
    const StoreIdInfo* entry = OverrideFor(*settings, store);
    productId_ = entry ? Completed(entry->storeId, entry->isFullId) : Completed(settings->id, false);
    // The parent id shares the override's isFullId flag with storeId, so both must be written in
    // the same form, full or short.
    if (store == AppStore::AmazonAppStore && entry && !entry->parentId.empty())
        parentProductId_ = Completed(entry->parentId, entry->isFullId);
}

std::string StoreItem::LocalizedPrice() const { return product_ ? product_->Metadata().localizedPriceString : std::string(); }

std::string StoreItem::RealPrice() const
{
    return product_ ? Engine::Invariant::ToString(product_->Metadata().localizedPrice) : std::string();
}

std::string StoreItem::CurrencyCode() const { return product_ ? product_->Metadata().isoCurrencyCode : std::string(); }
std::string StoreItem::Title() const { return product_ ? product_->Metadata().localizedTitle : std::string(); }
std::string StoreItem::Description() const { return product_ ? product_->Metadata().localizedDescription : std::string(); }

bool StoreItem::IsPurchased() const
{
    auto store = storeManager_.lock();
    // In a const method shared_from_this yields a pointer to const, hence the cast. The item must
    // already be owned by a shared_ptr. With the store gone the answer is false.
    return store && store->IsStoreItemPurchased(std::const_pointer_cast<StoreItem>(shared_from_this()));
}

bool StoreItem::IsIdentifierEqualsTo(const std::string& identifier) const
{
    if (identifier_ == identifier) return true;
    // Without this return, an empty identifier would match every item that has no parent.
    if (parentProductId_.empty()) return false;
    const std::size_t dot = parentProductId_.rfind('.');
    // For the parent "com.example.game.iap.vip" the comparison starts after the last dot, so "vip"
    // matches and "iap.vip" does not. A parent id without a dot is compared whole.
    return parentProductId_.compare(dot == std::string::npos ? 0 : dot + 1, std::string::npos, identifier) == 0;
}

bool StoreItem::IsProductIdEqualsTo(const std::string& productId) const
{
    return productId_ == productId || (!parentProductId_.empty() && parentProductId_ == productId);
}

void StoreItem::Purchase(PurchaseItemCallback callback)
{
    if (auto store = storeManager_.lock()) {
        store->PurchaseItem(shared_from_this(), std::move(callback));
        return;
    }
    // The store lives for the process; an item that outlived it can only say so.
    if (callback)
        callback(std::make_shared<PurchaseItemResult>(shared_from_this(), PurchaseItemResultCode::InvalidState,
                                                      "StoreItem: the store of " + identifier_ + " is gone."));
}

void StoreItem::InvokeDataReceived(const Engine::Sdk::ProductPtr& product, std::shared_ptr<ISubscriptionInfo> subscriptionInfo,
                                   const Engine::Sdk::ProductPtr& parentProduct)
{
    // All fields are set before the hook and the signal run, so handlers that read the item see
    // the new price and status.
    parentProduct_ = parentProduct;
    subscriptionInfo_ = std::move(subscriptionInfo);
    product_ = product;
    status_ = StoreItemStatus::Actual;
    OnDataReceived(product);
    dataReceived_.Emit();
}

bool StoreItem::InvokePurchaseComplete(const PurchaseItemResultPtr& result, std::shared_ptr<ISubscriptionInfo> subscriptionInfo)
{
    subscriptionInfo_ = std::move(subscriptionInfo);
    const bool own = OnPurchaseComplete(result);
    // Emit stands left of the "or" because a true own result would otherwise short-circuit it and
    // leave the listeners uncalled.
    return purchaseComplete_.Emit(result) || own;
}

void StoreItem::InvokePurchaseRestored(const PurchaseItemResultPtr& result, std::shared_ptr<ISubscriptionInfo> subscriptionInfo)
{
    // The stored subscription information is replaced even when the argument is null, which clears
    // the earlier value.
    subscriptionInfo_ = std::move(subscriptionInfo);
    OnPurchaseRestored(result);
    purchaseRestored_.Emit(result);
}

} // namespace Modules::InAppPurchase
