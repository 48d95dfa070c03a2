// The menu's tutorial steps, played after the first battle: claim the level's reward and
// open the first chest, upgrade a hero card, start the next adventure, open a newly won
// chest. Each waits for a menu screen to be shown, points the hand at one control, locks
// its dialog so that only that control moves on, and finishes when the screen that control
// opens is shown. They only listen to the screens' show and hide streams and button clicks;
// the upgrade step alone also disables and later re-enables buttons.
//
// A screen shown again while a step's dialog is up starts no second set of dialog
// listeners. The steps are built by the tutorial presenter from the kinds registered by
// RegisterMetaTutorialSteps(). Main thread only.
#pragma once

#include "composition/tutorial/TutorialStep.h"
#include "engine/core/Handle.h"
#include "engine/rx/Disposables.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Button;
}
namespace Brimrock::Ui {
class UiViewCardItem;
class UiViewChestSlotItem;
class UiViewsMainMenuLocationsPresenter;
class UiViewsChestInfoPresenter;
class UiViewsChestRewardPresenter;
class UiViewsIngameResultWinPresenter;
class UiViewsMainMenuButtonsBarPresenter;
class UiViewsMainMenuCardsPresenter;
class UiViewPopupCardInfoPresenter;
} // namespace Brimrock::Ui

namespace Brimrock::Flow {

// Registers FirstChest, CharacterUpgrade, NextAdventure and NewHero in the tutorial
// presenter's kind table; call it before the presenter is made.
void RegisterMetaTutorialSteps();

// What the four menu steps share.
class MetaTutorialStep : public DialogHandTutorialStep {
protected:
    using DialogHandTutorialStep::DialogHandTutorialStep;

    // The base check, then each screen the step cannot do without that it was not given
    // (the scene binds them all): such a step would wait forever.
    std::string CheckScreens(std::initializer_list<std::pair<bool, const char*>> screens) const;

    // The dialog cycle (the base Activate), unless it runs already.
    void ActivateDialog();
    // The hand and the highlight shown, the dialog locked again: only the control moves on.
    void ShowTargetsLocked();
    // The hand at the button, the button lifted; nothing without a button.
    void TargetButton(Engine::Button* button, bool invertHandY);
    // The hand at the button's first child, which is lifted (the button itself without a child).
    void TargetButtonMark(Engine::Button* button);
    // The first slot of the map's chest row, or none.
    static Ui::UiViewChestSlotItem* FirstChestSlot(const Ui::UiViewsMainMenuLocationsPresenter* map);
};

// The first chest: the dialog over the map points at the first chest slot (or, with no
// slot, pulses the HUD's mana bar); it ends when the chest reward follows the chest info,
// or when the reward is shown without the info.
class FirstChestTutorialStep final : public MetaTutorialStep {
public:
    static constexpr const char* ChestClaimStep = "tutorial_meta_chest_claim";
    static constexpr const char* ChestChoseStep = "tutorial_meta_chest_chose";
    // Not in the step table: it goes out with step_number "-1".
    static constexpr const char* ChestOpenStep = "tutorial_meta_chest_open";
    static constexpr int Dialogs = 1;

    FirstChestTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                           std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                           std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter,
                           std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter,
                           std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter,
                           std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> resultWinPresenter);

    void Activate() override;
    std::string CheckInfo() const override;
    bool ChestInfoShown() const { return chestInfoShown; }

protected:
    void AllTextsShown() override;
    void FinishStep() override;

private:
    void OnMapShown();
    void OnChestRewardShown();

    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter;
    std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter;
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter;
    std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> resultWinPresenter;
    bool chestInfoShown = false;
};

// The hero upgrade: dialog 0 on the party tab, 1 on the first deck tile, 2 on the tapped
// tile's upgrade button, 3 on the card popup's upgrade button with the popup's other
// buttons disabled; the upgrade ends it. The popup's close and back-panel buttons then work
// again, and either of them re-enables every button the step disabled that still exists.
class CharacterUpgradeTutorialStep final : public MetaTutorialStep {
public:
    static constexpr int Dialogs = 4;

    CharacterUpgradeTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                 std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                 std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter,
                                 std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> cardsPresenter,
                                 std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter,
                                 std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter,
                                 std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter);
    ~CharacterUpgradeTutorialStep() override;

    void Activate() override;
    std::string CheckInfo() const override;
    // Also switches back on every button the step switched off.
    void Skip() override;
    // The buttons waiting to be enabled again (destroyed ones included).
    std::size_t ButtonsToEnable() const { return buttonsToEnable.size(); }

protected:
    void OnDialogHide(bool value) override;
    void AllTextsShown() override;

private:
    void TargetAtParty();
    void TargetAtCard();
    void TargetAtCardUpgrade(Ui::UiViewCardItem* tile);
    void TargetAtPanelUpgradeButton();
    void DisableButtonEnableLater(Engine::Button* button);
    void EnableButtons();

    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter;
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> cardsPresenter;
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter;
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter;
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter;
    std::vector<Engine::Handle<Engine::Button>> buttonsToEnable;
    // Outlives the step's own disposal: the popup's buttons bring the others back later.
    Engine::CompositeDisposable closeButtonsDisposables;
};

// The next adventure, half a second after it starts: dialog 0 on the locations tab once the
// card popup closes (skipped when the map is shown already), dialog 1 over the map
// (dismissed by a tap), dialog 2 on the battle button, whose press ends it.
class NextAdventureTutorialStep final : public MetaTutorialStep {
public:
    static constexpr float ActivateDelay = 0.5f;
    static constexpr int Dialogs = 3;

    NextAdventureTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                              std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                              std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter,
                              std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter,
                              std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter);

    void Activate() override;
    std::string CheckInfo() const override;

protected:
    void OnDialogHide(bool value) override;
    void AllTextsShown() override;

private:
    void ActivateNow();
    void ActivateFromMap();

    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter;
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter;
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter;
};

// The new hero: waits, over as many visits to the map as it takes, for a first chest slot
// that can be opened, points at it, and ends when the chest's info or reward is shown.
class NewHeroTutorialStep final : public MetaTutorialStep {
public:
    static constexpr int Dialogs = 1;

    NewHeroTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                        std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                        std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter,
                        std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter,
                        std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter);

    void Activate() override;
    std::string CheckInfo() const override;

protected:
    void AllTextsShown() override;

private:
    void OnMapShown();

    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter;
    std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter;
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter;
};

} // namespace Brimrock::Flow
