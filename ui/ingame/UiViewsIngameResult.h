// The level-won and level-lost windows: the granted rewards as a row of slots and one
// close button. Closing the won window returns to the menu; closing the lost window does
// too, except during the gameplay tutorial, where it revives the squad in place.
//
// Slots come in reward order: currencies, then chests (several of one kind share one slot
// with a count), then squad cards (never merged). A chest id without chest info and a
// squad id without a squad card add no slot; a currency without an icon keeps its amount.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/rx/AddTo.h"
#include "game/services/data/Currency.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/data/LevelRecords.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/core/UiViewExtensions.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {
class IChestDataService;
class IGameplayTutorial;
class IPlayer;
class IStateChangeController;
} // namespace Brimrock::Flow

namespace Brimrock::Ui {

class UiViewRewardSlotItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Image> ImageBaseBg;
    Engine::Handle<Engine::Image> ImageEpicBg;
    // One icon per reward kind; the template keeps them hidden, the slot shows the one it fills.
    Engine::Handle<Engine::Image> ImageIconCard;
    Engine::Handle<Engine::Image> ImageIconChest;
    Engine::Handle<Engine::Image> ImageIconCurrency;
    Engine::Handle<Engine::Text> TextAmount;

    BRIM_FIELDS(ImageBaseBg, ImageEpicBg, ImageIconCard, ImageIconChest, ImageIconCurrency, TextAmount)

    // The chest id a chest slot counts (set by code; empty on other slots).
    std::string ChestId;

    std::string MissingParts() const override;
};

class CollectionRewardSlotItems : public Pellik::UiCollection<UiViewRewardSlotItem> {};

class UiViewsIngameResultWin : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Button> ButtonClose;
    Engine::Handle<::Brimrock::Ui::CollectionRewardSlotItems> CollectionRewardSlotItems;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, ButtonClose, CollectionRewardSlotItems)

    std::string MissingParts() const override;
};

class UiViewsIngameResultLose : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Button> ButtonClose;
    // The panel above the rewards: shown when a currency or a chest was granted.
    Engine::Handle<Engine::RectTransform> TransformTitlePanel;
    Engine::Handle<::Brimrock::Ui::CollectionRewardSlotItems> CollectionRewardSlotItems;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, ButtonClose, TransformTitlePanel, CollectionRewardSlotItems)

    std::string MissingParts() const override;
};

// The reward lists one window shows.
using CurrencyRewards = std::vector<Data::CurrencyVo>;
using ChestRewards = std::vector<Data::ChestsTypeItem>;
using SquadRewards = std::vector<Data::SquadsTypeItem>;

// The slot filling both windows share.
class UiViewsIngameResultSlots {
public:
    UiViewsIngameResultSlots(std::shared_ptr<Data::IconSettings> iconSettings,
                             std::shared_ptr<Flow::IChestDataService> chestDataService);

    // Rebuilds the collection from the three lists (see the banner above).
    void ShowRewards(const CurrencyRewards& rewards, const ChestRewards& rewardsChest, const SquadRewards& rewardsSquads,
                     CollectionRewardSlotItems* collection) const;

    // At least one currency or one chest (squad cards do not count).
    static bool HasRewards(const CurrencyRewards& rewards, const ChestRewards& rewardsChests);

private:
    std::shared_ptr<Data::IconSettings> iconSettings;
    std::shared_ptr<Flow::IChestDataService> chestDataService;
};

// What both windows share: the slot filling, the close button and the fade-out.
template <class TView>
class UiViewsIngameResultPresenter : public Pellik::UiPresenter<TView> {
public:
    UiViewsIngameResultPresenter(std::shared_ptr<Data::IconSettings> iconSettings,
                                 std::shared_ptr<Flow::IChestDataService> chestDataService,
                                 std::shared_ptr<Data::UiSettings> uiSettings)
        : uiSettings(std::move(uiSettings)), slots(std::move(iconSettings), std::move(chestDataService))
    {
    }

    // The button press effect, the close button's click, then Hide().
    void Initialize() override
    {
        Pellik::UiPresenter<TView>::Initialize();
        TView* view = this->View();
        if (!view) return;
        Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(view);
        if (Engine::Button* close = view->ButtonClose.Get())
            Engine::AddTo(close->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonClose(); }),
                          this->Disposables);
        this->Hide();
    }

    // Fades out over the settings' hide delay (unscaled), hides, then `complete`.
    void HideWithAnimation(Pellik::UiCallback complete) override
    {
        FadeOutAndHide(uiSettings ? uiSettings->DelayHideSeconds() : DefaultDelayHideSeconds, std::move(complete));
    }

protected:
    static constexpr float DefaultDelayHideSeconds = 0.2f;

    virtual void ButtonClose() = 0;

    void ShowRewards(const CurrencyRewards& rewards, const ChestRewards& rewardsChest, const SquadRewards& rewardsSquads,
                     CollectionRewardSlotItems* collection) const
    {
        slots.ShowRewards(rewards, rewardsChest, rewardsSquads, collection);
    }

    std::shared_ptr<Data::UiSettings> uiSettings;

private:
    void FadeOutAndHide(float duration, Pellik::UiCallback complete)
    {
        TView* view = this->View();
        if (!view) {
            if (complete) complete();
            return;
        }
        Pellik::UiEffects::UiViewExtensions::FadeOut(view, duration, [this, complete = std::move(complete)] {
            this->Hide();
            if (complete) complete();
        });
    }

    UiViewsIngameResultSlots slots;
};

class UiViewsIngameResultWinPresenter final : public UiViewsIngameResultPresenter<UiViewsIngameResultWin> {
public:
    UiViewsIngameResultWinPresenter(std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                                    std::shared_ptr<Flow::IChestDataService> chestDataService,
                                    std::shared_ptr<Data::IconSettings> iconSettings,
                                    std::shared_ptr<Data::UiSettings> uiSettings);

    // Shows the window and lists the granted rewards.
    void Open(const CurrencyRewards& rewards, const ChestRewards& rewardsChests, const SquadRewards& rewardsSquads);

private:
    // Fades out, then the menu.
    void ButtonClose() override;

    std::shared_ptr<Flow::IStateChangeController> stateChangeController;
};

class UiViewsIngameResultLosePresenter final : public UiViewsIngameResultPresenter<UiViewsIngameResultLose> {
public:
    UiViewsIngameResultLosePresenter(std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                                     std::shared_ptr<Flow::IPlayer> player,
                                     std::shared_ptr<Flow::IChestDataService> chestDataService,
                                     std::shared_ptr<Data::IconSettings> iconSettings,
                                     std::shared_ptr<Data::UiSettings> uiSettings,
                                     std::shared_ptr<Flow::IGameplayTutorial> tutorialPresenter);

    // Shows the window, lists the rewards and shows the title panel exactly when a
    // currency or a chest was granted.
    void Open(const CurrencyRewards& rewards, const ChestRewards& rewardsChests, const SquadRewards& rewardsSquads);

private:
    // Fades out, then the tutorial's revive while the gameplay tutorial runs, else the menu.
    void ButtonClose() override;

    std::shared_ptr<Flow::IStateChangeController> stateChangeController;
    std::shared_ptr<Flow::IPlayer> player; // held for the screen's later needs
    std::shared_ptr<Flow::IGameplayTutorial> tutorialPresenter;
};

} // namespace Brimrock::Ui
