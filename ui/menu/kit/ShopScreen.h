// The UI kit's shop list: one slot per shop item with its icon and name, the first slot
// highlighted, and the player's soft currency in the currency widget. A plain component
// laid out in a scene; every enable rebuilds the slots from the shop service's list.
// Selecting a slot prepares the hero popup's settings for it; no popup opens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/ShopRecords.h"
#include "ui/menu/kit/ShopSettings.h"
#include "ui/widgets/MoneyWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Ui {

class ShopItemSlot : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> itemIcon;
    Engine::Handle<Engine::Text> itemName;
    Engine::Handle<Engine::GameObject> itemActiveFrame; // shown on the selected slot
    Engine::Handle<Engine::Button> selectButton;

    BRIM_FIELDS(itemIcon, itemName, itemActiveFrame, selectButton)

    Engine::Signal<ShopItemSlot*>& OnSelected() { return onSelected; }

    // Nothing in this base.
    virtual std::string ItemId() const { return {}; }
    // The icon from the resources at the path of the item's icon link; `data` is not read.
    virtual void Initialize(const Data::ShopItemInfoPtr& info, const Data::ItemPersistentData& data);
    void ChangeActiveState(const ShopItemSlot* selected);
    const Data::ShopItemInfoPtr& ItemInfo() const { return itemInfo; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Data::ShopItemInfoPtr itemInfo;

private:
    Engine::Signal<ShopItemSlot*> onSelected;
    Engine::UiListenerId selectListener = 0;
};

// A hero item's slot.
class HeroShopItemSlot : public ShopItemSlot {
public:
    std::string ItemId() const override { return itemInfo ? itemInfo->ItemId() : std::string(); }
};

class ShopScreen : public Engine::MonoBehaviour {
public:
    Engine::Handle<ShopItemSlot> slotTemplate;
    Engine::Handle<MoneyWidget> moneyWidget;
    Engine::Handle<Engine::Button> menuButton; // not used
    Engine::Handle<Engine::Transform> itemsRoot;

    BRIM_FIELDS(slotTemplate, moneyWidget, menuButton, itemsRoot)

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void ClearSlots();
    void FillSlots(const std::vector<Data::ShopItemInfoPtr>& infos);
    void UpdateSlotsActiveState(const ShopItemSlot* active);

    const std::vector<Engine::Handle<ShopItemSlot>>& Slots() const { return slots; }
    // The hero popup settings the last selection prepared; nothing takes them.
    const std::shared_ptr<HeroPopupSettings>& PreparedHeroPopupSettings() const { return preparedSettings; }

private:
    void OnSlotSelected(ShopItemSlot* slot);

    std::vector<Engine::Handle<ShopItemSlot>> slots;
    std::vector<Engine::SignalToken> slotTokens;
    std::shared_ptr<IShopScreenSettings> settings;
    std::shared_ptr<HeroPopupSettings> preparedSettings;
};

} // namespace Brimrock::Ui
