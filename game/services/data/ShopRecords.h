// The small records of the meta game: the shop catalogue, the upgrade tables of three
// spell cards, the UI settings assets (currency icons, UI timings, tutorial steps) and the
// marker that the tutorial lights up.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "game/characters/records/Stats.h"
#include "game/services/data/AssetLinkWrapper.h"
#include "game/services/data/CardRecords.h"
#include "game/services/data/Currency.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {

class ShopItemInfo : public Engine::ScriptableObject {
public:
    std::string itemId;
    AssetLinkWrapper cardIcon;
    AssetLinkWrapper smallIcon;
    AssetLinkWrapper icon;
    AssetLinkWrapper model;
    std::string itemName;
    std::string description;

    BRIM_FIELDS(itemId, cardIcon, smallIcon, icon, model, itemName, description)

    virtual std::string ItemId() const { return itemId; }
};

using ShopItemInfoPtr = std::shared_ptr<ShopItemInfo>;

class HeroShopItemInfo : public ShopItemInfo {
public:
    std::string customItemId; // the hero id; answered by ItemId instead of itemId
    std::vector<int> targetCardsByLevel;
    std::vector<int> targetTrophiesByRank;
    std::vector<int> upgradeCostByLevel;
    Character::Stats statsIncreaseValue;
    int maxLevel = 0;

    BRIM_FIELDS_DERIVED(ShopItemInfo, customItemId, targetCardsByLevel, targetTrophiesByRank, upgradeCostByLevel,
                        statsIncreaseValue, maxLevel)

    std::string ItemId() const override { return customItemId; }
};

// "Data/Shop/Data_Shop".
class ShopData : public Engine::ScriptableObject {
public:
    std::vector<ShopItemInfoPtr> shopItems;
    BRIM_FIELDS(shopItems)

    const std::vector<ShopItemInfoPtr>& GetShopItems() const { return shopItems; }
    // The first item whose ItemId equals the id exactly, or nothing.
    ShopItemInfoPtr GetShopItemById(const std::string& id) const
    {
        for (const auto& item : shopItems)
            if (item && item->ItemId() == id) return item;
        return nullptr;
    }
};

// Spell card upgrade rows and their tables (rows indexed by card level).
class FreezeSpellCardUpgrade : public BaseCardUpgrade {
public:
    int time = 0;
    BRIM_FIELDS_DERIVED(BaseCardUpgrade, time)
    int Time() const { return time; }
};

class HealSpellCardUpgrade : public BaseCardUpgrade {
public:
    int health = 0;
    BRIM_FIELDS_DERIVED(BaseCardUpgrade, health)
    int Health() const { return health; }
};

class MeteorsSpellCardUpgrade : public BaseCardUpgrade {
public:
    int damage = 0;
    BRIM_FIELDS_DERIVED(BaseCardUpgrade, damage)
    int Damage() const { return damage; }
};

class FreezeCardUpgradeData : public Engine::ScriptableObject {
public:
    std::vector<FreezeSpellCardUpgrade> Upgrades;
    BRIM_FIELDS(Upgrades)
};

class HealCardUpgradeData : public Engine::ScriptableObject {
public:
    std::vector<HealSpellCardUpgrade> Upgrades;
    BRIM_FIELDS(Upgrades)
};

class MeteorsCardUpgradeData : public Engine::ScriptableObject {
public:
    std::vector<MeteorsSpellCardUpgrade> Upgrades;
    BRIM_FIELDS(Upgrades)
};

struct CurrencySprite {
    ECurrencyType Type = ECurrencyType::Soft;
    std::shared_ptr<Engine::Sprite> Sprite;
    BRIM_FIELDS(Type, Sprite)
};

// Settings asset "IconSettings".
class IconSettings : public Engine::ScriptableObject {
public:
    std::vector<CurrencySprite> CurrencySprites;
    BRIM_FIELDS(CurrencySprites)

    // The first icon of the currency's type; none (and an error line) when there is none.
    std::shared_ptr<Engine::Sprite> GetCurrencyIcon(const CurrencyVo& currency) const;
};

// Settings asset "UiSettings".
class UiSettings : public Engine::ScriptableObject {
public:
    float delayHideSeconds = 0.2f;        // delay or length of the screens' hide animations
    float uiUpdateIntervalSeconds = 1.0f; // period of the screens' timer refresh
    float hintDurationShowSeconds = 2.0f; // how long a hint stays
    BRIM_FIELDS(delayHideSeconds, uiUpdateIntervalSeconds, hintDurationShowSeconds)

    float DelayHideSeconds() const { return delayHideSeconds; }
    float UiUpdateIntervalSeconds() const { return uiUpdateIntervalSeconds; }
    float HintDurationShowSeconds() const { return hintDurationShowSeconds; }
};

enum class TutorialCharacterType { None = 0, Babulya = 1, Demon = 2 };

struct TutorialStepDialogInfo {
    bool showBubble = false;
    bool onTop = false;
    std::vector<std::string> pages;
    TutorialCharacterType character = TutorialCharacterType::Babulya;
    std::string analyticsId;
    BRIM_FIELDS(showBubble, onTop, pages, character, analyticsId)
};

struct TutorialStepInfo {
    std::string internalId;
    std::string analyticsId;
    std::vector<TutorialStepDialogInfo> dialogsInfo;
    std::vector<std::string> parameters;
    BRIM_FIELDS(internalId, analyticsId, dialogsInfo, parameters)
};

// Settings asset "TutorialSettings".
class TutorialSettings : public Engine::ScriptableObject {
public:
    bool TutorialEnabled = true;
    std::vector<TutorialStepInfo> GameplayTutorialSteps;
    std::vector<TutorialStepInfo> MetaTutorialSteps;
    BRIM_FIELDS(TutorialEnabled, GameplayTutorialSteps, MetaTutorialSteps)
};

// Marks the part of a UI element that the tutorial's pointing step shows; no data.
class TutorObjectHighlight : public Engine::MonoBehaviour {};

} // namespace Brimrock::Data
