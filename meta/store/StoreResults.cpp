#include "meta/store/StoreResults.h"

#include "meta/store/StoreUtilities.h"

namespace Modules::InAppPurchase {

using Engine::Sdk::AppStore;

namespace {

// The original transaction id of the item in the Apple app receipt. The purchase service
// of this build reads no Apple receipts (it runs on Android stores only), so there is none.
std::string AppleOriginalTransactionId(const Engine::Sdk::Product&, const IStoreItem&) { return {}; }

} // namespace

PurchaseItemResult::PurchaseItemResult(StoreItemPtr item, PurchaseItemResultCode code, std::string message)
    : resultCode_(code), message_(std::move(message)), storeItem_(std::move(item))
{
}

PurchaseItemResult::PurchaseItemResult(StoreItemPtr item, const Engine::Sdk::ProductPtr& product, PurchaseTransactionState state)
    : resultCode_(state == PurchaseTransactionState::Failed ? PurchaseItemResultCode::Failed : PurchaseItemResultCode::Ok),
      storeItem_(std::move(item)), transactionState_(state)
{
    if (!product) return;
    receiptParser_ = PurchaseReceiptParser(product->Receipt());
    const AppStore store = StoreUtilities::StoreType();
    std::string original;
    if ((store == AppStore::MacAppStore || store == AppStore::AppleAppStore) && storeItem_)
        original = AppleOriginalTransactionId(*product, *storeItem_);
    transactionId_ = original.empty() ? product->TransactionId() : original;
    if (!original.empty() && transactionState_ == PurchaseTransactionState::Purchased && product->TransactionId() != original)
        transactionState_ = PurchaseTransactionState::RePurchased;
}

} // namespace Modules::InAppPurchase
