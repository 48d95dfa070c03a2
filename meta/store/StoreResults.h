// The result records of the store's purchases and restores.
#pragma once

#include "engine/sdk/Purchasing.h"
#include "framework/startup/ModuleContracts.h"
#include "meta/store/PurchaseReceiptParser.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::InAppPurchase {

class PurchaseItemResult final : public IPurchaseItemResult {
public:
    // A refusal or a failure: state Failed, no transaction id, an empty receipt.
    PurchaseItemResult(StoreItemPtr item, PurchaseItemResultCode code, std::string message);
    // A transaction the platform delivered: Failed for the state Failed, Ok otherwise,
    // with the product's receipt and transaction id.
    PurchaseItemResult(StoreItemPtr item, const Engine::Sdk::ProductPtr& product, PurchaseTransactionState state);

    PurchaseItemResultCode ResultCode() const override { return resultCode_; }
    const std::string& Message() const override { return message_; }
    StoreItemPtr StoreItem() const override { return storeItem_; }
    const std::string& TransactionId() const override { return transactionId_; }
    PurchaseTransactionState TransactionState() const override { return transactionState_; }
    const PurchaseReceiptParser& ReceiptParser() const { return receiptParser_; }

private:
    PurchaseItemResultCode resultCode_ = PurchaseItemResultCode::Failed;
    std::string message_;
    StoreItemPtr storeItem_;
    std::string transactionId_;
    PurchaseTransactionState transactionState_ = PurchaseTransactionState::Failed;
    PurchaseReceiptParser receiptParser_;
};

class RestorePurchasesResult final : public IRestorePurchasesResult {
public:
    RestorePurchasesResult(RestorePurchasesResultCode code, std::string message)
        : resultCode_(code), message_(std::move(message)) {}

    RestorePurchasesResultCode ResultCode() const override { return resultCode_; }
    const std::string& Message() const override { return message_; }
    const std::vector<StoreItemPtr>& StoreItems() const override { return storeItems_; }
    void SetStoreItems(std::vector<StoreItemPtr> items) { storeItems_ = std::move(items); }

private:
    RestorePurchasesResultCode resultCode_;
    std::string message_;
    std::vector<StoreItemPtr> storeItems_;
};

} // namespace Modules::InAppPurchase
