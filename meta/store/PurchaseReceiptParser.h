// The fields of a platform's unified receipt: {"Store", "TransactionID", "Payload"}, with
// the store's own receipt in the payload: on GooglePlay an object of the purchase data
// ("json", whose "purchaseToken" is read on first use) and its "signature"; on
// AmazonAppStore an object with "userId" and "receiptId". Which payload form is read
// follows the store in use. Everything missing reads as empty.
//
// A receipt that is not a JSON object leaves every field empty and logs an error that
// gives its length only: receipts carry tokens and signatures, which never reach a log.
#pragma once

#include <string>

namespace Modules::InAppPurchase {

class PurchaseReceiptParser {
public:
    static constexpr const char* UnreadableReceiptMessage = "Can't parse receipt ";

    // Every field empty.
    PurchaseReceiptParser() = default;
    explicit PurchaseReceiptParser(const std::string& receipt);

    const std::string& Store() const { return store_; }
    const std::string& TransactionId() const { return transactionId_; }
    const std::string& Payload() const { return payload_; }
    const std::string& GooglePlayJson() const { return googlePlayJson_; }
    const std::string& GooglePlaySignature() const { return googlePlaySignature_; }
    const std::string& AmazonUserId() const { return amazonUserId_; }
    const std::string& AmazonReceiptId() const { return amazonReceiptId_; }
    // Empty off GooglePlay and when the purchase data has none.
    const std::string& GooglePlayPurchaseToken() const;

private:
    std::string store_;
    std::string transactionId_;
    std::string payload_;
    std::string googlePlayJson_;
    std::string googlePlaySignature_;
    std::string amazonUserId_;
    std::string amazonReceiptId_;
    mutable std::string googlePlayPurchaseToken_;
    mutable bool tokenRead_ = false;
};

} // namespace Modules::InAppPurchase
