// Registrations and the small bodies of the time and shop services.
#include "engine/types/TypeRegistry.h"
#include "game/services/core/ShopService.h"
#include "game/services/core/TimeServiceImpl.h"
#include "game/services/data/DataHub.h"

namespace Brimrock::Services {

// The hub is asked on every call. The list belongs to the shop record, so the returned reference
// is good only as long as that record is.
const std::vector<Data::ShopItemInfoPtr>& ShopService::GetShopItems()
{
    // Static because it is returned by reference; a plain local would be gone when the caller
    // reads it.
    static const std::vector<Data::ShopItemInfoPtr> none;
    auto shop = Data::DataHub::Instance().ShopData();
    return shop ? shop->GetShopItems() : none;
}

Data::ShopItemInfoPtr ShopService::FindShopItem(const std::string& id)
{
    auto shop = Data::DataHub::Instance().ShopData();
    // A missing record gives null just as a missing item does, and GetShopItemById passes that
    // null on instead of throwing.
    return shop ? shop->GetShopItemById(id) : nullptr;
}

} // namespace Brimrock::Services

BRIM_INTERFACE(Brimrock::Services::ITimeService, "Brimrock.Services")
BRIM_TYPE(Brimrock::Services::TimeServiceImpl, "Brimrock.Services", .Implements<Brimrock::Services::ITimeService>())
BRIM_INTERFACE(Brimrock::Services::IShopService, "Brimrock.Services")
BRIM_TYPE(Brimrock::Services::ShopService, "Brimrock.Services", .Implements<Brimrock::Services::IShopService>())
