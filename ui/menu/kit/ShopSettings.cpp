/*
 * Supplies the data sources and actions that the shop screen and hero popup call through their
 * settings. Each getter returns a reference to a function-local static, made on the first call and
 * alive from then on, so the reference outlasts the settings object. The lambdas capture nothing
 * and look up their service or records when run, so a result reflects the state at the call, not
 * at the time the settings were made.
 */
#include "ui/menu/kit/ShopSettings.h"

#include "framework/startup/Services.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/core/IShopService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Ui {

int SoftCurrency()
{
    auto statistics = Modules::General::Services::StatisticsManager();
    return statistics ? statistics->SoftCurrency() : 0;
}

void SpendSoftCurrency(int amount)
{
    if (auto statistics = Modules::General::Services::StatisticsManager())
        statistics->SetSoftCurrency(statistics->SoftCurrency() - amount);
}

const std::function<int()>& ShopScreenSettings::GetCurrency() const
{
    static const std::function<int()> currency = [] { return SoftCurrency(); };
    return currency;
}

const std::function<std::vector<Data::ShopItemInfoPtr>()>& ShopScreenSettings::ShopItems() const
{
    static const std::function<std::vector<Data::ShopItemInfoPtr>()> items = [] {
        auto shop = Services::ServicesHub::Instance().ShopService();
        // Without a shop service the list is empty, and a screen filled from it shows no slots.
        return shop ? shop->GetShopItems() : std::vector<Data::ShopItemInfoPtr>();
    };
    return items;
}

const IHeroPopupSettings::ItemAction& HeroPopupSettings::OnItemUpgraded() const
{
    static const ItemAction upgraded = [](const std::string& id) { Data::HeroesData::IncreaseItemUpgradeLevel(id, 1); };
    return upgraded;
}

const std::function<void(const std::string&, Character::ISkinHandler*)>& HeroPopupSettings::InitializeSkin() const
{
    static const std::function<void(const std::string&, Character::ISkinHandler*)> initialize =
        [](const std::string& id, Character::ISkinHandler* skin) {
            auto heroes = Data::DataHub::Instance().Heroes();
            // Both the caller's skin and the hero records must be there; otherwise the skin is
            // left as it was.
            if (skin && heroes) skin->Initialize(heroes->GetInfo(id), nullptr);
        };
    return initialize;
}

const std::function<Data::HeroPersistentData(const std::string&)>& HeroPopupSettings::GetPersistentDataFunc() const
{
    static const std::function<Data::HeroPersistentData(const std::string&)> read = [](const std::string& id) {
        return Data::HeroesData::GetItemPersistentData(id);
    };
    return read;
}

const std::function<Character::Stats(const std::string&)>& HeroPopupSettings::GetBaseStats() const
{
    static const std::function<Character::Stats(const std::string&)> stats = [](const std::string& id) {
        auto heroes = Data::DataHub::Instance().Heroes();
        return heroes ? heroes->GetInfo(id)->baseStats : Character::Stats();
    };
    return stats;
}

} // namespace Brimrock::Ui
