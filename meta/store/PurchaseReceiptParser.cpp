/*
 * Splits a receipt into its fields in the constructor: first the outer object, then the payload,
 * which is JSON held inside a string. The store in use decides which payload members are read.
 * Google Play's purchase token sits one level deeper still and is parsed when it is first asked
 * for.
 */
#include "meta/store/PurchaseReceiptParser.h"

#include "engine/content/Json.h"
#include "framework/common/CustomDebug.h"
#include "meta/store/StoreUtilities.h"

namespace Modules::InAppPurchase {

using Engine::Sdk::AppStore;

namespace {

// A member of another type, such as a number, reads as empty just like a missing one; getting a
// string from it would throw.
std::string StringMember(const Engine::Json::Value& object, const char* name)
{
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The text as a JSON object; none (with an error naming `what` and the length) otherwise.
bool ReadObject(const std::string& text, Engine::Json::Value& out, const std::string& what)
{
    std::string error;
    if (Engine::Json::Parse(text, out, error) && out.is_object()) return true;
    Corvel::CustomDebug::LogError(what + "(" + std::to_string(text.size()) + " characters)");
    return false;
}

} // namespace

PurchaseReceiptParser::PurchaseReceiptParser(const std::string& receipt)
{
    if (receipt.empty()) return;
    Engine::Json::Value root;
    if (!ReadObject(receipt, root, UnreadableReceiptMessage)) return;
    store_ = StringMember(root, "Store");
    transactionId_ = StringMember(root, "TransactionID");
    payload_ = StringMember(root, "Payload");
    const AppStore store = StoreUtilities::StoreType();
    // For other stores the payload stays plain text and is not parsed, so one that is not JSON
    // logs no error.
    if (payload_.empty() || (store != AppStore::GooglePlay && store != AppStore::AmazonAppStore)) return;
    Engine::Json::Value payload;
    if (!ReadObject(payload_, payload, std::string(UnreadableReceiptMessage) + "payload ")) return;
    if (store == AppStore::GooglePlay) {
        googlePlayJson_ = StringMember(payload, "json");
        googlePlaySignature_ = StringMember(payload, "signature");
    } else {
        amazonUserId_ = StringMember(payload, "userId");
        amazonReceiptId_ = StringMember(payload, "receiptId");
    }
}

const std::string& PurchaseReceiptParser::GooglePlayPurchaseToken() const
{
    if (tokenRead_) return googlePlayPurchaseToken_;
    // Set before the parse, so a failed or empty read is remembered too and the same text is not
    // parsed again.
    tokenRead_ = true;
    if (googlePlayJson_.empty() || StoreUtilities::StoreType() != AppStore::GooglePlay) return googlePlayPurchaseToken_;
    Engine::Json::Value data;
    std::string error;
    if (Engine::Json::Parse(googlePlayJson_, data, error) && data.is_object())
        googlePlayPurchaseToken_ = StringMember(data, "purchaseToken");
    return googlePlayPurchaseToken_;
}

} // namespace Modules::InAppPurchase
