/*
 * Fills the win and lose screens with reward slots and decides where the player goes on closing.
 * Both presenters' Open shows the view and hands the rewards to the shared ShowRewards, which
 * empties the collection and adds currencies, then chests, then squad cards. Repeated chests are
 * merged into one slot whose label doubles as the counter. Closing fades the screen out first and
 * changes the game state only in the completion callback; the lose screen may return to the
 * tutorial instead of the menu.
 */
#include "ui/ingame/UiViewsIngameResult.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/combat/records/Squads.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/IGameplayTutorial.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/ingame/internal/MissingParts.h"

#include <charconv>

namespace Brimrock::Ui {

namespace {

// The slot's icon image gets the sprite and is shown; the slot keeps its amount either way.
void ShowIcon(const Engine::Handle<Engine::Image>& image, std::shared_ptr<Engine::Sprite> sprite)
{
    // A slot without this image is left alone. A null sprite is still assigned and the image still
    // switched on, which is what happens to currency slots when there are no icon settings.
    Engine::Image* icon = image.Get();
    if (!icon) return;
    icon->sprite = std::move(sprite);
    icon->GetGameObject()->SetActive(true);
}

void SetAmount(UiViewRewardSlotItem* slot, int amount)
{
    if (Engine::Text* text = slot->TextAmount.Get()) text->text = std::to_string(amount);
}

// The slot's count as written; 0 when the label is missing or holds no number.
int ReadAmount(const UiViewRewardSlotItem* slot)
{
    const Engine::Text* text = slot->TextAmount.Get();
    if (!text) return 0;
    int value = 0;
    const std::string& s = text->text;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole label must be a number: "12" gives 12, but "12x" gives 0 because parsing stops
    // before the x. An empty label or a value too large for int sets the error and also gives 0.
    return error == std::errc() && end == s.data() + s.size() ? value : 0;
}

void AddChestReward(const Data::ChestInfo& info, CollectionRewardSlotItems& collection)
{
    UiViewRewardSlotItem* slot = collection.AddItem();
    SetAmount(slot, 1);
    ShowIcon(slot->ImageIconChest, info.Icon());
    // This id is what FindChestSlot() compares with the next reward's chest id, so repeated chests
    // merge only while the two ids agree.
    slot->ChestId = info.Id();
}

void AddSquadsReward(const Data::SquadCard& card, CollectionRewardSlotItems& collection)
{
    // Squad cards are not merged: each reward gets its own slot with the amount 1, even when the
    // same card comes twice.
    UiViewRewardSlotItem* slot = collection.AddItem();
    SetAmount(slot, 1);
    ShowIcon(slot->ImageIconCard, card.Icon());
}

UiViewRewardSlotItem* FindChestSlot(const CollectionRewardSlotItems& collection, const std::string& chestId)
{
    // Walks the slots in the order they were added and returns the first match; handles that no
    // longer resolve are passed over.
    for (const Engine::Handle<UiViewRewardSlotItem>& handle : collection.GetItems())
        if (UiViewRewardSlotItem* slot = handle.Get(); slot && slot->ChestId == chestId) return slot;
    return nullptr;
}

} // namespace

std::string UiViewRewardSlotItem::MissingParts() const
{
    // The slot passes an empty base list, while the two result views below start from the parts
    // their canvas-group base reports.
    return Internal::MissingFields({}, {{static_cast<bool>(ImageIconCard), "ImageIconCard"},
                                        {static_cast<bool>(ImageIconChest), "ImageIconChest"},
                                        {static_cast<bool>(ImageIconCurrency), "ImageIconCurrency"},
                                        {static_cast<bool>(TextAmount), "TextAmount"}});
}

std::string UiViewsIngameResultWin::MissingParts() const
{
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                   {{static_cast<bool>(ButtonClose), "ButtonClose"},
                                    {static_cast<bool>(CollectionRewardSlotItems), "CollectionRewardSlotItems"}});
}

std::string UiViewsIngameResultLose::MissingParts() const
{
    return Internal::MissingFields(UiViewCanvasGroup::MissingParts(),
                                   {{static_cast<bool>(ButtonClose), "ButtonClose"},
                                    {static_cast<bool>(TransformTitlePanel), "TransformTitlePanel"},
                                    {static_cast<bool>(CollectionRewardSlotItems), "CollectionRewardSlotItems"}});
}

UiViewsIngameResultSlots::UiViewsIngameResultSlots(std::shared_ptr<Data::IconSettings> iconSettings,
                                                   std::shared_ptr<Flow::IChestDataService> chestDataService)
    : iconSettings(std::move(iconSettings)), chestDataService(std::move(chestDataService))
{
}

void UiViewsIngameResultSlots::ShowRewards(const CurrencyRewards& rewards, const ChestRewards& rewardsChest,
                                           const SquadRewards& rewardsSquads, CollectionRewardSlotItems* collection) const
{
    if (!collection) return;
    // Slots from an earlier result are removed first, so showing rewards twice does not add them
    // up.
    collection->Clear();
    // Currencies are listed as given: two rewards of the same currency make two slots, each with
    // its own amount.
    for (const Data::CurrencyVo& reward : rewards) {
        UiViewRewardSlotItem* slot = collection->AddItem();
        SetAmount(slot, reward.Amount);
        ShowIcon(slot->ImageIconCurrency, iconSettings ? iconSettings->GetCurrencyIcon(reward) : nullptr);
    }
    for (const Data::ChestsTypeItem& reward : rewardsChest) {
        Data::ChestInfoPtr info = chestDataService ? chestDataService->GetChestInfo(reward.rewardChest) : nullptr;
        // A chest without a record, or with no chest service to ask, gets no slot and leaves no
        // message, unlike an unknown squad card below.
        if (!info) continue;
        // Rewards A, B, A give two slots in order of first appearance: A starts at 1, B is added
        // with 1, then the second A reads the label of the first slot and writes 2.
        if (UiViewRewardSlotItem* same = FindChestSlot(*collection, reward.rewardChest))
            SetAmount(same, ReadAmount(same) + 1);
        else
            AddChestReward(*info, *collection);
    }
    // Held for the whole loop, so the squad data stays alive while raw card pointers taken from it
    // are in use. If it is missing, every squad reward logs the warning and is skipped.
    std::shared_ptr<Data::SquadsData> squads = Data::DataHub::Instance().Squads();
    for (const Data::SquadsTypeItem& reward : rewardsSquads) {
        const Data::SquadCard* card = squads ? squads->GetCardById(reward.squadType) : nullptr;
        if (!card) {
            Corvel::CustomDebug::LogWarning("[UiViewsIngameResult] The squad reward '" + reward.squadType +
                                            "' names no squad card; it gets no slot");
            continue;
        }
        AddSquadsReward(*card, *collection);
    }
}

bool UiViewsIngameResultSlots::HasRewards(const CurrencyRewards& rewards, const ChestRewards& rewardsChests)
{
    // Squad rewards do not count here, so a result that brings only squad cards is reported as
    // having none.
    return !rewards.empty() || !rewardsChests.empty();
}

UiViewsIngameResultWinPresenter::UiViewsIngameResultWinPresenter(
    std::shared_ptr<Flow::IStateChangeController> stateChangeController,
    std::shared_ptr<Flow::IChestDataService> chestDataService, std::shared_ptr<Data::IconSettings> iconSettings,
    std::shared_ptr<Data::UiSettings> uiSettings)
    : UiViewsIngameResultPresenter(std::move(iconSettings), std::move(chestDataService), std::move(uiSettings)),
      stateChangeController(std::move(stateChangeController))
{
}

void UiViewsIngameResultWinPresenter::Open(const CurrencyRewards& rewards, const ChestRewards& rewardsChests,
                                           const SquadRewards& rewardsSquads)
{
    // The slots are rebuilt after the view is shown, on every call, so opening again with other
    // rewards replaces the previous ones.
    Show();
    if (UiViewsIngameResultWin* view = View())
        ShowRewards(rewards, rewardsChests, rewardsSquads, view->CollectionRewardSlotItems.Get());
}

void UiViewsIngameResultWinPresenter::ButtonClose()
{
    // The menu state is set only once the hide has completed, so the screen is gone before the
    // game moves on. The callback uses this presenter, which must therefore outlive the fade.
    HideWithAnimation([this] {
        if (stateChangeController) stateChangeController->SetState(Flow::EGameState::InMenu);
    });
}

UiViewsIngameResultLosePresenter::UiViewsIngameResultLosePresenter(
    std::shared_ptr<Flow::IStateChangeController> stateChangeController, std::shared_ptr<Flow::IPlayer> player,
    std::shared_ptr<Flow::IChestDataService> chestDataService, std::shared_ptr<Data::IconSettings> iconSettings,
    std::shared_ptr<Data::UiSettings> uiSettings, std::shared_ptr<Flow::IGameplayTutorial> tutorialPresenter)
    : UiViewsIngameResultPresenter(std::move(iconSettings), std::move(chestDataService), std::move(uiSettings)),
      stateChangeController(std::move(stateChangeController)),
      player(std::move(player)),
      tutorialPresenter(std::move(tutorialPresenter))
{
}

void UiViewsIngameResultLosePresenter::Open(const CurrencyRewards& rewards, const ChestRewards& rewardsChests,
                                            const SquadRewards& rewardsSquads)
{
    Show();
    UiViewsIngameResultLose* view = View();
    if (!view) return;
    ShowRewards(rewards, rewardsChests, rewardsSquads, view->CollectionRewardSlotItems.Get());
    // Set in both directions on every open, so a panel hidden after a defeat without rewards comes
    // back at the next one that has some. With squad cards alone the slots appear but the panel
    // stays hidden.
    if (Engine::RectTransform* title = view->TransformTitlePanel.Get())
        title->GetGameObject()->SetActive(UiViewsIngameResultSlots::HasRewards(rewards, rewardsChests));
}

void UiViewsIngameResultLosePresenter::ButtonClose()
{
    HideWithAnimation([this] {
        // Asked when the hide completes, not at the click. An active gameplay tutorial takes over
        // through Restore(), and the menu state is then not set.
        if (tutorialPresenter && tutorialPresenter->IsGameplayTutorialActive())
            tutorialPresenter->Restore();
        else if (stateChangeController)
            stateChangeController->SetState(Flow::EGameState::InMenu);
    });
}

} // namespace Brimrock::Ui

// The constructor arguments listed for the presenters must keep the types and order of their
// constructors above, four for the win screen and six for the lose screen; a change there has to
// be repeated here.
BRIM_COMPONENT(Brimrock::Ui::UiViewRewardSlotItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionRewardSlotItems, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsIngameResultWin, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsIngameResultLose, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewsIngameResultWinPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>,
                std::shared_ptr<Brimrock::Flow::IChestDataService>, std::shared_ptr<Brimrock::Data::IconSettings>,
                std::shared_ptr<Brimrock::Data::UiSettings>>())
BRIM_TYPE(Brimrock::Ui::UiViewsIngameResultLosePresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                std::shared_ptr<Brimrock::Flow::IChestDataService>, std::shared_ptr<Brimrock::Data::IconSettings>,
                std::shared_ptr<Brimrock::Data::UiSettings>, std::shared_ptr<Brimrock::Flow::IGameplayTutorial>>())
