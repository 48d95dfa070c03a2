/*
 * Fills the reward popup and steps through its reveal. Open builds one grid item per reward, with
 * its count text already written but hidden, and keeps handles to the items in reveal order. A tap
 * then puts the previous item back in the grid and starts a short timer; when it fires, the next
 * item moves into a separate container and its texts are copied to the slot labels. Three members
 * steer this: currentRewardIndex is one past the last item taken for reveal, a set revealTimer
 * means a step is pending, and needHideOnTap turns the next accepted tap into a close.
 * ResetRewards puts them back for the next Open.
 */
#include "ui/menu/screens/UiViewsChestReward.h"

#include "engine/math/Vector3.h"
#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/menu/screens/internal/ViewParts.h"

namespace Brimrock::Ui {

using Corvel::CustomDebug;
using Internal::SetShown;
using Internal::SetText;
using Internal::TextOf;

namespace {

// The squad card with the id, else the spell; none for an id that is neither.
const Data::ICard* FindCard(const std::string& id, Data::Spell::SpellPtr& spellHolder)
{
    // Squads are looked up first, so an id known to both sets resolves to the squad card. The
    // spell result is a bare pointer into spellHolder, so the caller must keep that holder alive
    // as long as it uses the card.
    if (auto squads = Data::DataHub::Instance().Squads())
        if (const Data::SquadCard* card = squads->GetCardById(id)) return card;
    if (auto spells = Data::DataHub::Instance().Spell())
        if ((spellHolder = spells->GetSpellById(id))) return spellHolder.get();
    return nullptr;
}

} // namespace

// Both halves are required because Open switches between them for each reward; the locked and
// unlocked objects are not listed, and the presenter does not use them.
std::string UiViewChestCardSlotItem::MissingParts() const
{
    return Internal::MissingFields(UiView::MissingParts(),
                                       {{static_cast<bool>(UiViewCardItem), "UiViewCardItem"},
                                        {static_cast<bool>(UiViewCurrencyCardItem), "UiViewCurrencyCardItem"}});
}

// Names just the parts the reveal cannot do without. The chest icons and the animator are left
// out, as the presenter skips them when they are unset.
std::string UiViewsChestReward::MissingParts() const
{
    return Internal::MissingFields(
        UiView::MissingParts(), {{static_cast<bool>(ButtonClose), "ButtonClose"},
                                 {static_cast<bool>(CollectionChestCardSlotItems), "CollectionChestCardSlotItems"},
                                 {static_cast<bool>(AnimRewardContainer), "AnimRewardContainer"}});
}

// The settings may be null: Open then shows currency rewards without an icon.
UiViewsChestRewardPresenter::UiViewsChestRewardPresenter(std::shared_ptr<Data::IconSettings> iconSettings)
    : iconSettings(std::move(iconSettings))
{
}

std::int32_t UiViewsChestRewardPresenter::RewardClaim()
{
    // The hash is worked out on the first call and kept in the local static for later ones.
    static const std::int32_t id = Engine::Animator::StringToHash("rewardClaim");
    return id;
}

std::int32_t UiViewsChestRewardPresenter::RewardTap()
{
    static const std::int32_t id = Engine::Animator::StringToHash("rewardTap");
    return id;
}

// The popup starts hidden. The close button is wired to the reveal step rather than to Hide, and
// each show moves the view behind its siblings in order, to the last place. Both subscriptions go
// into Disposables.
void UiViewsChestRewardPresenter::Initialize()
{
    UiPresenter::Initialize();
    Hide();
    UiViewsChestReward* view = View();
    if (!view) return;
    if (Engine::Button* close = view->ButtonClose.Get())
        Engine::AddTo(close->OnClickAsObservable()->Subscribe([this](Engine::Unit) { OnRewardTap(); }), Disposables);
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
        if (UiViewsChestReward* shown = View()) shown->GetTransform()->SetAsLastSibling();
    }),
                  Disposables);
}

void UiViewsChestRewardPresenter::Dispose()
{
    // The timer is held apart from Disposables and its callback uses this presenter, so it is
    // stopped here before the base class is torn down.
    if (revealTimer) revealTimer->Dispose();
    revealTimer.reset();
    UiPresenter::Dispose();
}

// Starts a new reveal from scratch, whatever state the last one ended in. Without a view it stops
// before touching that state; without a collection the state is reset but no items exist, so the
// first tap goes straight to ShowAllRewards.
void UiViewsChestRewardPresenter::Open(const Data::ChestInfo& chestData, const std::vector<Flow::CardReward>& cardRewards,
                                       const std::vector<Data::CurrencyVo>& currencyRewards)
{
    Show();
    UiViewsChestReward* view = View();
    if (!view) return;
    // A reveal left unfinished starts afresh: its items go with the cleared grid.
    if (revealTimer) revealTimer->Dispose();
    revealTimer.reset();
    chestCardSlotItems.clear();
    currentRewardIndex = 0;
    needHideOnTap = false;

    for (const Engine::Handle<Engine::Image>* icon : {&view->ChestIconLocked, &view->ChestIconOpenAll, &view->ChestIconOpen})
        if (Engine::Image* image = icon->Get()) image->sprite = chestData.Icon();
    // Counts reward entries, not amounts: two card rewards of 10 each and one currency give "3".
    const std::string total = std::to_string(cardRewards.size() + currencyRewards.size());
    for (const Engine::Handle<UiViewCommonCarsBadge>& badge : view->UiViewCommonCarsBadge)
        if (UiViewCommonCarsBadge* live = badge.Get()) SetText(live->TextCount, total);

    CollectionChestCardSlotItem* collection = view->CollectionChestCardSlotItems.Get();
    if (!collection) return;
    collection->Clear();
    // Cards are added before currencies, and chestCardSlotItems is filled in the same order, so
    // its index is both the reveal order and the grid order.
    for (const auto& [id, count] : cardRewards) {
        UiViewChestCardSlotItem* item = collection->AddItem();
        SetShown(item->UiViewCardItem, true);
        SetShown(item->UiViewCurrencyCardItem, false);
        if (UiViewCardItem* tile = item->UiViewCardItem.Get()) {
            // Declared beside the card pointer so that a spell stays alive until the tile has been
            // filled.
            Data::Spell::SpellPtr spell;
            const Data::ICard* card = FindCard(id, spell);
            if (!card)
                CustomDebug::LogWarning("[UiViewsChestRewardPresenter] The card reward '" + id +
                                        "' is neither a squad card nor a spell; it shows its id");
            if (Engine::Image* icon = tile->icon.Get()) icon->sprite = card ? card->Icon() : nullptr;
            tile->SetFrame(card ? card->Rarity() : Data::CardRarity::None);
            // Present later reads this name for the slot label, so a reward without a card still
            // has its id to show.
            tile->name = card ? card->Name() : id;
            SetShown(tile->progressBar, false);
            SetShown(tile->level, false);
            // The text is written now although the label is hidden on the next line: Present
            // copies it and TurnOnCountContainers merely shows the label. A count of 5 becomes
            // "X5".
            SetText(tile->TextCount, Prefix + std::to_string(count));
            SetShown(tile->TextCount, false);
        }
        chestCardSlotItems.emplace_back(item);
    }
    for (const Data::CurrencyVo& currency : currencyRewards) {
        UiViewChestCardSlotItem* item = collection->AddItem();
        SetShown(item->UiViewCardItem, false);
        SetShown(item->UiViewCurrencyCardItem, true);
        if (UiViewCurrencyCardItem* money = item->UiViewCurrencyCardItem.Get()) {
            if (Engine::Image* icon = money->Icon.Get()) icon->sprite = iconSettings ? iconSettings->GetCurrencyIcon(currency) : nullptr;
            // Currency amounts carry no prefix, so 250 is shown as "250".
            SetText(money->TextAmount, std::to_string(currency.Amount));
            SetShown(money->TextAmount, false);
        }
        chestCardSlotItems.emplace_back(item);
    }
}

// Decides the step from the state, in a fixed order: a pending step swallows the tap, then
// closing, then showing everything, then the next reveal. With two rewards the index goes 0, 1, 2
// over the first two taps; the third finds 2 >= 2 and shows all, and the fourth closes.
void UiViewsChestRewardPresenter::OnRewardTap()
{
    // A tap during a step's delay would move two items at once.
    if (revealTimer) return;
    if (needHideOnTap) {
        ResetRewards();
        return;
    }
    if (currentRewardIndex >= static_cast<int>(chestCardSlotItems.size())) {
        ShowAllRewards();
        return;
    }
    // The index is one past the item last taken, hence the minus one. That item must go back
    // before the next is presented, because revealedSiblingIndex remembers a single grid place.
    if (currentRewardIndex > 0) ReturnToCollection(chestCardSlotItems[currentRewardIndex - 1].Get());
    // The timer captures the handle, not a raw pointer, and resolves it when it fires; Reveal
    // copes with an item that is gone by then.
    Engine::Handle<UiViewChestCardSlotItem> current = chestCardSlotItems[currentRewardIndex];
    // Advanced before the delay, so while the step is pending CurrentRewardIndex already counts
    // this item.
    ++currentRewardIndex;
    if (UiViewsChestReward* view = View())
        if (Engine::Animator* animator = view->Animator.Get()) animator->SetTrigger(RewardTap());
    revealTimer = Engine::Observable::Timer(RevealDelaySeconds)->Subscribe([this, current](std::int64_t) {
        // Cleared first, so IsRevealPending is false again and taps are accepted from here on.
        revealTimer.reset();
        Reveal(current.Get());
    });
}

// The sound does not depend on the item: it is played even when the view or the item is gone.
void UiViewsChestRewardPresenter::Reveal(UiViewChestCardSlotItem* item)
{
    UiViewsChestReward* view = View();
    if (view && item) Present(*view, *item);
    if (auto sounds = Services::ServicesHub::Instance().SoundService()) sounds->PlaySound(OpenSound, Engine::Vector3::zero);
}

void UiViewsChestRewardPresenter::Present(UiViewsChestReward& view, UiViewChestCardSlotItem& slot)
{
    UiViewChestCardSlotItem* item = &slot;
    if (Engine::Transform* container = view.AnimRewardContainer.Get()) {
        // Read before the move, since afterwards the index would refer to the container's
        // children. ReturnToCollection uses it to restore the place.
        revealedSiblingIndex = item->GetTransform()->GetSiblingIndex();
        item->GetTransform()->SetParent(container, false);
    }
    UiViewCardItem* tile = item->UiViewCardItem.Get();
    // Open activated exactly one half of the item, so the tile's own active flag tells a card from
    // a currency. Currencies get the fixed CurrencyName, whatever their kind.
    if (tile && tile->GetGameObject()->ActiveSelf()) {
        SetText(view.SlotName, tile->name);
        SetText(view.SlotCount, TextOf(tile->TextCount));
    } else {
        SetText(view.SlotName, CurrencyName);
        UiViewCurrencyCardItem* money = item->UiViewCurrencyCardItem.Get();
        SetText(view.SlotCount, money ? TextOf(money->TextAmount) : std::string());
    }
}

// Undoes the move made by Present. An item still under the grid's root is left alone, for instance
// when there was no container to move it to; otherwise it would be shifted to an index saved for
// another item.
void UiViewsChestRewardPresenter::ReturnToCollection(UiViewChestCardSlotItem* item)
{
    UiViewsChestReward* view = View();
    CollectionChestCardSlotItem* collection = view ? view->CollectionChestCardSlotItems.Get() : nullptr;
    if (!item || !collection) return;
    Engine::Transform* root = collection->GetCollectionRoot();
    if (!root || item->GetTransform()->Parent() == root) return;
    // Back in its place in the grid, so the rewards keep their reveal order.
    item->GetTransform()->SetParent(root, false);
    item->GetTransform()->SetSiblingIndex(revealedSiblingIndex);
}

void UiViewsChestRewardPresenter::ShowAllRewards()
{
    UiViewsChestReward* view = View();
    if (view)
        if (Engine::Animator* animator = view->Animator.Get()) animator->SetBool(RewardClaim(), true);
    needHideOnTap = true;
    // No further reveal step follows to put the last item back, so it is done here. With an empty
    // reward list the index is 0 and nothing is returned.
    if (currentRewardIndex > 0) ReturnToCollection(chestCardSlotItems[currentRewardIndex - 1].Get());
    TurnOnCountContainers();
}

// Turns on the count label in both halves of an item. The half that Open hid stays hidden, so just
// the matching count appears.
void UiViewsChestRewardPresenter::TurnOnCountContainers()
{
    for (const Engine::Handle<UiViewChestCardSlotItem>& handle : chestCardSlotItems) {
        UiViewChestCardSlotItem* item = handle.Get();
        if (!item) continue;
        if (UiViewCardItem* tile = item->UiViewCardItem.Get()) SetShown(tile->TextCount, true);
        if (UiViewCurrencyCardItem* money = item->UiViewCurrencyCardItem.Get()) SetShown(money->TextAmount, true);
    }
}

// Jumps to the end of the reveal from any index: OnRewardTap tests needHideOnTap before the index,
// so the rewards left over are not stepped through.
void UiViewsChestRewardPresenter::OnSkipButtonClock()
{
    TurnOnCountContainers();
    if (UiViewsChestReward* view = View())
        if (Engine::Animator* animator = view->Animator.Get()) animator->SetBool(RewardClaim(), true);
    needHideOnTap = true;
}

// Drops the handles but leaves the grid's items in place; the next Open clears them. The animator
// is rebound here because Open itself does not reset "rewardClaim".
void UiViewsChestRewardPresenter::ResetRewards()
{
    needHideOnTap = false;
    currentRewardIndex = 0;
    chestCardSlotItems.clear();
    Hide();
    if (UiViewsChestReward* view = View())
        if (Engine::Animator* animator = view->Animator.Get()) animator->Rebind();
}

} // namespace Brimrock::Ui

// Registers the views with their base or interface, and the presenter with its one constructor,
// whose parameter is the shared icon settings.
BRIM_COMPONENT(Brimrock::Ui::UiViewCurrencyCardItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewChestCardSlotItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionChestCardSlotItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewCommonCarsBadge, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsChestReward, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_TYPE(Brimrock::Ui::UiViewsChestRewardPresenter, "Brimrock.Ui", .Ctor<std::shared_ptr<Brimrock::Data::IconSettings>>())
