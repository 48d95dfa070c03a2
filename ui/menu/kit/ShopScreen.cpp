/*
 * Rebuilds the list of item slots on enable and keeps one of them highlighted. A slot's button
 * emits the slot on its own signal; the screen answers by preparing popup settings, and the
 * highlight moves only when their onItemSelected is called, not on the click itself. The slots and
 * slotTokens vectors run in parallel, so an index must mean the same slot in both. Awake has to
 * create the settings before OnEnable can fill anything.
 */
#include "ui/menu/kit/ShopScreen.h"

#include "engine/content/Serialization.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"

namespace Brimrock::Ui {

void ShopItemSlot::Initialize(const Data::ShopItemInfoPtr& info, const Data::ItemPersistentData&)
{
    itemInfo = info;
    if (!info) return;
    if (Engine::Image* icon = itemIcon.Get()) {
        Corvel::AssetLink link = info->icon.link;
        const std::string& path = link.ResourcePath();
        // An item without an icon path gets no sprite, so the template's own picture does not stay
        // on the slot.
        icon->sprite = path.empty() ? nullptr : Engine::Resources::Load<Engine::Sprite>(path);
    }
    if (Engine::Text* name = itemName.Get()) name->text = info->itemName;
}

void ShopItemSlot::ChangeActiveState(const ShopItemSlot* selected)
{
    // Run over the slots with the same pointer, this shows one frame and hides the others; null
    // hides them all.
    if (Engine::GameObject* frame = itemActiveFrame.Get()) frame->SetActive(selected == this);
}

void ShopItemSlot::OnEnable()
{
    if (Engine::Button* button = selectButton.Get())
        selectListener = button->onClick.AddListener([this] { onSelected.Emit(this); });
}

void ShopItemSlot::OnDisable()
{
    if (Engine::Button* button = selectButton.Get(); button && selectListener) button->onClick.RemoveListener(selectListener);
    selectListener = 0;
}

void ShopScreen::Awake() { settings = std::make_shared<ShopScreenSettings>(); }

void ShopScreen::OnEnable()
{
    if (!settings) return;
    if (MoneyWidget* money = moneyWidget.Get()) money->Initialize(settings->GetCurrency()());
    // FillSlots only appends, so the slots of the previous enable must go first.
    ClearSlots();
    FillSlots(settings->ShopItems()());
    // A layout rebuilds when its object comes back.
    if (Engine::Transform* root = itemsRoot.Get())
        if (Engine::Transform* parent = root->Parent()) {
            parent->GetGameObject()->SetActive(false);
            parent->GetGameObject()->SetActive(true);
        }
}

void ShopScreen::OnDestroy() { ClearSlots(); }

void ShopScreen::ClearSlots()
{
    // The test comes before the decrement, so three slots are visited as 2, 1, 0 and the unsigned
    // index never wraps; an empty list skips the loop.
    for (std::size_t i = slots.size(); i-- > 0;) {
        ShopItemSlot* slot = slots[i].Get();
        // A slot already destroyed is skipped, but its token still holds its place, which keeps
        // the other indices matched.
        if (!slot) continue;
        slot->OnSelected().Disconnect(slotTokens[i]);
        Engine::Destroy(slot->GetGameObject());
    }
    slots.clear();
    slotTokens.clear();
}

void ShopScreen::FillSlots(const std::vector<Data::ShopItemInfoPtr>& infos)
{
    ShopItemSlot* slotTemplateObject = slotTemplate.Get();
    if (!slotTemplateObject) return;
    for (const Data::ShopItemInfoPtr& info : infos) {
        ShopItemSlot* slot = Engine::Instantiate(slotTemplateObject, itemsRoot.Get(), false);
        slot->Initialize(info, Data::ItemPersistentData());
        slotTokens.push_back(slot->OnSelected().Connect([this](ShopItemSlot* selected) { OnSlotSelected(selected); }));
        slots.emplace_back(slot);
    }
    if (!slots.empty()) UpdateSlotsActiveState(slots.front().Get());
}

void ShopScreen::UpdateSlotsActiveState(const ShopItemSlot* active)
{
    for (const auto& slot : slots)
        if (ShopItemSlot* live = slot.Get()) live->ChangeActiveState(active);
}

void ShopScreen::OnSlotSelected(ShopItemSlot* slot)
{
    auto prepared = std::make_shared<HeroPopupSettings>();
    // The cast gives null for an item that is not a hero item, and heroInfo is then empty.
    prepared->heroInfo = std::dynamic_pointer_cast<Data::HeroShopItemInfo>(slot->ItemInfo());
    Engine::Handle<ShopItemSlot> chosen(slot);
    Engine::Handle<ShopScreen> self(this);
    // The callback may run after a refill has destroyed the slot, or after the screen is gone. It
    // therefore holds handles, not raw pointers, and does nothing unless both still resolve.
    prepared->onItemSelected = [self, chosen](const std::string&) {
        if (ShopScreen* screen = self.Get(); screen && chosen.Get()) screen->UpdateSlotsActiveState(chosen.Get());
    };
    preparedSettings = std::move(prepared);
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::ShopItemSlot, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::HeroShopItemSlot, "Brimrock.Ui", .Base<Brimrock::Ui::ShopItemSlot>())
BRIM_COMPONENT(Brimrock::Ui::ShopScreen, "Brimrock.Ui")
