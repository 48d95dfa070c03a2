// The settings records of the kit's shop screen and of the older hero popup: where the
// currency and the items come from, and what the popup does with a hero item. They read
// the framework's statistics manager, the shop service and the hero progress preference.
#pragma once

#include "game/characters/records/Stats.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/ShopRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Character {
class ISkinHandler;
}

namespace Brimrock::Ui {

// The player's soft currency as the framework's statistics manager keeps it (0 without one).
int SoftCurrency();
// Lowers the kept soft currency by `amount`; nothing without a statistics manager.
void SpendSoftCurrency(int amount);

class IShopScreenSettings {
public:
    virtual ~IShopScreenSettings() = default;
    virtual const std::function<int()>& GetCurrency() const = 0;
    virtual const std::function<std::vector<Data::ShopItemInfoPtr>()>& ShopItems() const = 0;
};

class ShopScreenSettings final : public IShopScreenSettings {
public:
    // Both made once and shared by every settings object.
    const std::function<int()>& GetCurrency() const override;
    const std::function<std::vector<Data::ShopItemInfoPtr>()>& ShopItems() const override;
};

class IHeroPopupSettings {
public:
    using ItemAction = std::function<void(const std::string&)>;

    virtual ~IHeroPopupSettings() = default;
    virtual const ItemAction& OnItemSelected() const = 0;
    virtual const ItemAction& OnItemUpgraded() const = 0;
    virtual const std::shared_ptr<Data::HeroShopItemInfo>& HeroInfo() const = 0;
    virtual const std::function<void(const std::string&, Character::ISkinHandler*)>& InitializeSkin() const = 0;
    virtual const std::function<Data::HeroPersistentData(const std::string&)>& GetPersistentDataFunc() const = 0;
    virtual const std::function<Character::Stats(const std::string&)>& GetBaseStats() const = 0;
};

class HeroPopupSettings final : public IHeroPopupSettings {
public:
    // Settable; an empty action until set.
    ItemAction onItemSelected = [](const std::string&) {};
    std::shared_ptr<Data::HeroShopItemInfo> heroInfo;

    const ItemAction& OnItemSelected() const override { return onItemSelected; }
    const std::shared_ptr<Data::HeroShopItemInfo>& HeroInfo() const override { return heroInfo; }
    // Raises the hero's saved level by 1.
    const ItemAction& OnItemUpgraded() const override;
    // The skin initialized with the hero's record and no character.
    const std::function<void(const std::string&, Character::ISkinHandler*)>& InitializeSkin() const override;
    const std::function<Data::HeroPersistentData(const std::string&)>& GetPersistentDataFunc() const override;
    // The base stats of the hero's record.
    const std::function<Character::Stats(const std::string&)>& GetBaseStats() const override;
};

} // namespace Brimrock::Ui
