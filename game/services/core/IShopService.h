// The game's shop front over the shop content record.
#pragma once

#include "game/services/data/ShopRecords.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Brimrock::Services {

class IShopService {
public:
    virtual ~IShopService() = default;

    // The shop record's own item list, in content order (empty while the record is missing).
    virtual const std::vector<Data::ShopItemInfoPtr>& GetShopItems() = 0;
    // The item with that id, or none.
    virtual Data::ShopItemInfoPtr FindShopItem(const std::string& id) = 0;

    // The item with that id as T; none when there is no such item; std::bad_cast when the
    // item is of another type.
    template <class T>
    std::shared_ptr<T> GetShopItemById(const std::string& id)
    {
        Data::ShopItemInfoPtr item = FindShopItem(id);
        if (!item) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(item);
        if (!typed) throw std::bad_cast();
        return typed;
    }
};

} // namespace Brimrock::Services
