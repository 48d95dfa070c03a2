// The shop service of the services hub; it reads the data hub's shop record each time.
#pragma once

#include "engine/types/Object.h"
#include "game/services/core/IShopService.h"

namespace Brimrock::Services {

class ShopService final : public Engine::Object, public IShopService {
public:
    const std::vector<Data::ShopItemInfoPtr>& GetShopItems() override;
    Data::ShopItemInfoPtr FindShopItem(const std::string& id) override;
};

} // namespace Brimrock::Services
