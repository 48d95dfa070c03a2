/*
 * Marks bought non-consumables in the player preferences and reads the mark back; both directions
 * turn away other kinds of item, so a consumable never reads as recorded.
 */
#include "meta/store/StoreItemProvider.h"

#include "framework/storage/CustomPlayerPrefs.h"

namespace Modules::InAppPurchase {

using Corvel::CustomPlayerPrefs;

void StoreItemProvider::SetStoreItemPurchasedInternal(const StoreItem* item)
{
    if (!item || !item->IsNonConsumable()) return;
    CustomPlayerPrefs::SetInt(item->ProductId(), 1, false);
}

bool StoreItemProvider::IsRecordedAsPurchased(const StoreItem& item)
{
    return item.IsNonConsumable() && CustomPlayerPrefs::GetInt(item.ProductId(), 0) == 1;
}

} // namespace Modules::InAppPurchase
