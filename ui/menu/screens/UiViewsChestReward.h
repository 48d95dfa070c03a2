// The chest reward reveal: opened by the map once a ready chest was collected (its
// rewards already granted and saved), it shows the rewards one per tap, cards first and
// then currencies, then all of them with their counts, and closes on the next tap. With n
// rewards: taps 1..n reveal, tap n + 1 shows all, tap n + 2 closes. An empty reward list
// shows all on the first tap and closes on the second. Taps while a reveal step's 0.1 s
// delay (game time) is pending are ignored.
//
// A card reward that is neither a squad card nor a spell shows its id as its name, without
// an icon, and is named in a warning.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/ChestDataService.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/Currency.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/menu/UiViewCardItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {
class IconSettings;
}

namespace Brimrock::Ui {

class UiViewCurrencyCardItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Image> Icon;
    Engine::Handle<Engine::Text> TextAmount;
    BRIM_FIELDS(Icon, TextAmount)
};

// One reward of the grid: a card tile or a currency item, exactly one shown.
class UiViewChestCardSlotItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::GameObject> unlocked;
    Engine::Handle<Engine::GameObject> locked;
    Engine::Handle<Brimrock::Ui::UiViewCardItem> UiViewCardItem;
    Engine::Handle<Brimrock::Ui::UiViewCurrencyCardItem> UiViewCurrencyCardItem;
    BRIM_FIELDS(unlocked, locked, UiViewCardItem, UiViewCurrencyCardItem)

    std::string MissingParts() const override;
};

class CollectionChestCardSlotItem : public Pellik::UiCollection<UiViewChestCardSlotItem> {};

class UiViewCommonCarsBadge : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> TextCount;
    BRIM_FIELDS(TextCount)
};

class UiViewsChestReward : public Pellik::UiView {
public:
    Engine::Handle<Engine::Button> ButtonClose; // advances the reveal, finally closes it
    std::vector<Engine::Handle<Brimrock::Ui::UiViewCommonCarsBadge>> UiViewCommonCarsBadge;
    Engine::Handle<CollectionChestCardSlotItem> CollectionChestCardSlotItems;
    Engine::Handle<Engine::Image> ChestIconOpen;
    Engine::Handle<Engine::Image> ChestIconLocked;
    Engine::Handle<Engine::Image> ChestIconOpenAll;
    Engine::Handle<Engine::Animator> Animator; // trigger "rewardTap", bool "rewardClaim"
    Engine::Handle<Engine::Transform> AnimRewardContainer;
    Engine::Handle<Engine::Text> SlotName;
    Engine::Handle<Engine::Text> SlotCount;

    BRIM_FIELDS(ButtonClose, UiViewCommonCarsBadge, CollectionChestCardSlotItems, ChestIconOpen, ChestIconLocked,
                ChestIconOpenAll, Animator, AnimRewardContainer, SlotName, SlotCount)

    std::string MissingParts() const override;
};

class UiViewsChestRewardPresenter final : public Pellik::UiPresenter<UiViewsChestReward> {
public:
    static constexpr const char* Prefix = "X";
    static constexpr const char* CurrencyName = "Gold";
    static constexpr const char* OpenSound = "Chest_Open";
    static constexpr float RevealDelaySeconds = 0.1f;

    explicit UiViewsChestRewardPresenter(std::shared_ptr<Data::IconSettings> iconSettings);

    void Initialize() override;
    void Dispose() override;

    void Open(const Data::ChestInfo& chestData, const std::vector<Flow::CardReward>& cardRewards,
              const std::vector<Data::CurrencyVo>& currencyRewards);
    // One step of the reveal.
    void OnRewardTap();
    // All counts shown, "rewardClaim" set; the next tap closes.
    void OnSkipButtonClock();

    int CurrentRewardIndex() const { return currentRewardIndex; }
    bool NeedHideOnTap() const { return needHideOnTap; }
    bool IsRevealPending() const { return static_cast<bool>(revealTimer); }

    static std::int32_t RewardClaim();
    static std::int32_t RewardTap();

private:
    void ResetRewards();
    void ShowAllRewards();
    void TurnOnCountContainers();
    void ReturnToCollection(UiViewChestCardSlotItem* item);
    // The step's end: the item shown apart with its name and count, then the sound.
    void Reveal(UiViewChestCardSlotItem* item);
    void Present(UiViewsChestReward& view, UiViewChestCardSlotItem& item);

    std::shared_ptr<Data::IconSettings> iconSettings;
    std::vector<Engine::Handle<UiViewChestCardSlotItem>> chestCardSlotItems;
    int currentRewardIndex = 0;
    bool needHideOnTap = false;
    int revealedSiblingIndex = 0; // the revealed item's place in the grid
    Engine::DisposablePtr revealTimer;
};

} // namespace Brimrock::Ui
