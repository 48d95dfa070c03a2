/*
 * Brings the two timeouts into range and turns catalogue records into items on first request;
 * later calls return the same shared items.
 */
#include "meta/store/StoreSettings.h"

#include "engine/content/Serialization.h"
#include "meta/store/StoreItem.h"

namespace Modules::InAppPurchase {

void StoreSettings::CheckContent(Engine::Json::ReadContext& ctx)
{
    Engine::Json::KeepWithin(ctx, "purchaseTimeoutSeconds", purchaseTimeoutSeconds, 1.0, 86400.0,
                             DefaultPurchaseTimeoutSeconds);
    Engine::Json::KeepWithin(ctx, "purchaseEventsTimeoutSeconds", purchaseEventsTimeoutSeconds, 1.0, 600.0,
                             DefaultPurchaseEventsTimeoutSeconds);
}

std::vector<StoreItemPtr> StoreSettings::GetStoreItems(const std::shared_ptr<Modules::General::IStoreManager>& storeManager)
{
    // A flag, not an empty list, marks the work as done, so an empty catalogue is also built once.
    // A later call's storeManager is ignored.
    if (made_) return storeItems_;
    std::vector<StoreItemPtr> items;
    items.reserve(storeItemsSettings.size());
    // The item gets the record's address, not a copy; resizing storeItemsSettings later could
    // leave that address dangling.
    for (const StoreItemSettings& record : storeItemsSettings) items.push_back(std::make_shared<StoreItem>(&record, storeManager));
    storeItems_ = std::move(items);
    // Reached only if no item threw, so a failed build is retried by the next call.
    made_ = true;
    return storeItems_;
}

} // namespace Modules::InAppPurchase

BRIM_INTERFACE(Modules::InAppPurchase::IStoreSettings, "Modules.InAppPurchase")
BRIM_ASSET(Modules::InAppPurchase::StoreSettings, "Modules.InAppPurchase",
           .Implements<Modules::InAppPurchase::IStoreSettings>()
               .Attribute(Modules::General::InitQueueServiceAttribute(
                   Modules::InAppPurchase::StoreSettings::InitQueueOrder, Engine::TypeOf<Modules::InAppPurchase::IStoreSettings>())))
