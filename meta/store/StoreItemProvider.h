// Records the bought non-consumables: the preference named by the item's product id
// holds 1 (written to storage with the next flush of the preferences).
#pragma once

#include "meta/store/StoreItem.h"

#include <memory>
#include <vector>

namespace Modules::InAppPurchase {

class StoreItemProvider {
public:
    explicit StoreItemProvider(std::vector<std::shared_ptr<StoreItem>> storeItems) : storeItems_(std::move(storeItems)) {}

    // Non-consumables only; nothing for other items or none.
    void SetStoreItemPurchasedInternal(const StoreItem* item);
    // The preference says the non-consumable was bought.
    static bool IsRecordedAsPurchased(const StoreItem& item);

    const std::vector<std::shared_ptr<StoreItem>>& StoreItems() const { return storeItems_; }

private:
    std::vector<std::shared_ptr<StoreItem>> storeItems_;
};

} // namespace Modules::InAppPurchase
