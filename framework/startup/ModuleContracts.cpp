/*
 * Turns the store's enums into their enumerator names for display or logs. The results are string
 * literals, so callers never free them, and a number outside the enum gives "Unknown".
 */
#include "framework/startup/ModuleContracts.h"

namespace Modules::InAppPurchase {

const char* ToString(SubscriptionType type)
{
    switch (type) {
    case SubscriptionType::None: return "None";
    case SubscriptionType::Weekly: return "Weekly";
    case SubscriptionType::Monthly: return "Monthly";
    case SubscriptionType::Yearly: return "Yearly";
    }
    return "Unknown";
}

const char* ToString(StoreItemStatus status)
{
    switch (status) {
    case StoreItemStatus::None: return "None";
    case StoreItemStatus::Actual: return "Actual";
    case StoreItemStatus::Outdated: return "Outdated";
    case StoreItemStatus::Invalid: return "Invalid";
    }
    return "Unknown";
}

const char* ToString(PurchaseItemResultCode code)
{
    switch (code) {
    case PurchaseItemResultCode::Ok: return "Ok";
    case PurchaseItemResultCode::Failed: return "Failed";
    case PurchaseItemResultCode::InvalidState: return "InvalidState";
    }
    // A raw 2 also ends here, because this enum goes from Failed = 1 straight to InvalidState = 3.
    return "Unknown";
}

const char* ToString(PurchaseTransactionState state)
{
    // This enum has no None: a zero value reads as Failed.
    switch (state) {
    case PurchaseTransactionState::Failed: return "Failed";
    case PurchaseTransactionState::Purchased: return "Purchased";
    case PurchaseTransactionState::RePurchased: return "RePurchased";
    case PurchaseTransactionState::Restored: return "Restored";
    }
    return "Unknown";
}

const char* ToString(RestorePurchasesResultCode code)
{
    switch (code) {
    case RestorePurchasesResultCode::Ok: return "Ok";
    case RestorePurchasesResultCode::Failed: return "Failed";
    case RestorePurchasesResultCode::InvalidState: return "InvalidState";
    }
    // InvalidState is 2 in this enum, so a raw 3 ends here; numbers are not interchangeable with
    // PurchaseItemResultCode.
    return "Unknown";
}

} // namespace Modules::InAppPurchase
