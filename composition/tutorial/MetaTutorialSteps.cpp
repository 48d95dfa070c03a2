/*
 * Plays the tutorial steps that run over the menu screens: opening the first chest, upgrading a
 * card, starting the next battle and opening a later chest. Activate mostly just subscribes to the
 * screens' presenters, and a step's first dialog comes up when one of those screens is shown or
 * hidden. Once a dialog's texts are out, AllTextsShown puts the hand on its target and usually
 * locks clicks, so that the pointed-at screen or button has to move the step on. Reaching that
 * screen hides the dialog, and OnDialogHide, which two steps extend, uses nextDialogIndex_ to
 * decide what follows. Views and buttons are looked up afresh at each use and may be missing, in
 * which case the step goes on without that target or waits.
 */
#include "composition/tutorial/MetaTutorialSteps.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/ui/Selectable.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"
#include "ui/menu/UiViewCardItem.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsChestReward.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include <type_traits>
#include <utility>

namespace Brimrock::Flow {

namespace {

using ShownPresenter = Pellik::UiPresenter<>*;

// Folds a missing presenter and a presenter without a view into one null result, so callers test a
// single pointer. TView is deduced from what the presenter's View() returns, which lets one helper
// serve all the screens.
template <class TPresenter, class TView = std::remove_pointer_t<decltype(std::declval<TPresenter&>().View())>>
TView* ViewOf(const std::shared_ptr<TPresenter>& presenter)
{
    return presenter ? presenter->View() : nullptr;
}

} // namespace

// Each factory captures nothing and takes the screen presenters from the tutorial presenter it is
// called with, so they are read when a step is built and not at registration.
void RegisterMetaTutorialSteps()
{
    using Presenter = UiViewTutorialPresenter;
    Presenter::RegisterStepKind("FirstChest", [](Presenter& p) {
        return std::make_shared<FirstChestTutorialStep>(&p, p.IngameMainPresenter(), p.LocationsPresenter(),
                                                        p.ChestInfoPresenter(), p.ChestRewardPresenter(),
                                                        p.ResultWinPresenter());
    });
    Presenter::RegisterStepKind("CharacterUpgrade", [](Presenter& p) {
        return std::make_shared<CharacterUpgradeTutorialStep>(&p, p.IngameMainPresenter(), p.MenuButtonsBarPresenter(),
                                                              p.CardsPresenter(), p.CardInfoPresenter(),
                                                              p.LocationsPresenter(), p.ChestRewardPresenter());
    });
    Presenter::RegisterStepKind("NextAdventure", [](Presenter& p) {
        return std::make_shared<NextAdventureTutorialStep>(&p, p.IngameMainPresenter(), p.LocationsPresenter(),
                                                           p.CardInfoPresenter(), p.MenuButtonsBarPresenter());
    });
    Presenter::RegisterStepKind("NewHero", [](Presenter& p) {
        return std::make_shared<NewHeroTutorialStep>(&p, p.IngameMainPresenter(), p.LocationsPresenter(),
                                                     p.ChestInfoPresenter(), p.ChestRewardPresenter());
    });
}

// --- MetaTutorialStep ---

std::string MetaTutorialStep::CheckScreens(std::initializer_list<std::pair<bool, const char*>> screens) const
{
    // The base's own report comes first and the absent screens are appended to it. With an empty
    // base report and neither the location map nor the chest info present, the result is "no
    // location map, no chest info"; with every screen present the base's report is returned
    // unchanged.
    std::string missing = DialogHandTutorialStep::CheckInfo();
    for (const auto& [present, name] : screens)
        if (!present) missing += (missing.empty() ? "no " : ", no ") + std::string(name);
    return missing;
}

// Names DialogTutorialStep::Activate explicitly because the steps override Activate to subscribe
// to their screens: a virtual call from here would run that override again, add every subscription
// a second time and show no dialog.
void MetaTutorialStep::ActivateDialog()
{
    // A second run would listen to the view twice: one tap would count twice and the
    // step would report its completion twice.
    if (!IsActive()) DialogTutorialStep::Activate();
}

// Clicks are unlocked while the targets are switched on and locked as the last act, so the lock is
// on afterwards whatever it was before. From then on the dialog is meant to go through the
// pointed-at control and not through a tap anywhere.
void MetaTutorialStep::ShowTargetsLocked()
{
    SetLockClick(false);
    ActivateTargets();
    SetLockClick(true);
}

// A null button leaves the previous target as it was; a caller that must not point at a stale one
// clears the target first, as NextAdventureTutorialStep::AllTextsShown does.
void MetaTutorialStep::TargetButton(Engine::Button* button, bool invertHandY)
{
    if (button) SetTarget(button->GetTransform(), button->GetGameObject(), invertHandY);
}

// Points at the button's first child when it has one and at the button itself otherwise, so a
// button without children still gets a target. A null button keeps the previous target.
void MetaTutorialStep::TargetButtonMark(Engine::Button* button)
{
    if (!button) return;
    Engine::Transform* mark = button->GetTransform();
    if (mark->ChildCount() > 0) mark = mark->GetChild(0);
    SetTarget(mark, mark->GetGameObject(), false);
}

// Gives null when the map, its view, the slot row or the first slot is missing, and also when the
// row is empty, so callers need only one check. The emptiness test has to precede front(), which
// is undefined on an empty container.
Ui::UiViewChestSlotItem* MetaTutorialStep::FirstChestSlot(const Ui::UiViewsMainMenuLocationsPresenter* map)
{
    Ui::UiViewsMainMenuLocations* view = map ? map->View() : nullptr;
    Ui::CollectionChestSlotItem* row = view ? view->CollectionChestSlotItems.Get() : nullptr;
    return row && !row->GetItems().empty() ? row->GetItems().front().Get() : nullptr;
}

// --- FirstChestTutorialStep ---

FirstChestTutorialStep::FirstChestTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                               std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                               std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter,
                                               std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter,
                                               std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter,
                                               std::shared_ptr<Ui::UiViewsIngameResultWinPresenter> resultWinPresenter)
    : MetaTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), Dialogs),
      locationsPresenter(std::move(locationsPresenter)),
      chestInfoPresenter(std::move(chestInfoPresenter)),
      chestRewardPresenter(std::move(chestRewardPresenter)),
      resultWinPresenter(std::move(resultWinPresenter))
{
    // Pulsed when the map has no chest slot to point at.
    if (Ui::UiViewsIngameMain* hud = ViewOf(IngameMainPresenter())) SetTarget(nullptr, hud->ManaBar.Get(), false);
}

std::string FirstChestTutorialStep::CheckInfo() const
{
    // The win screen is left out of the report because the step can run without it: only the
    // analytics event of its close button is lost.
    return CheckScreens({{static_cast<bool>(locationsPresenter), "location map"},
                         {static_cast<bool>(chestInfoPresenter), "chest info"},
                         {static_cast<bool>(chestRewardPresenter), "chest reward"}});
}

void FirstChestTutorialStep::Activate()
{
    // This listener only reports the click and has no part in the step's progress; the dialog
    // waits for the map.
    if (Ui::UiViewsIngameResultWin* won = ViewOf(resultWinPresenter))
        if (Engine::Button* close = won->ButtonClose.Get())
            Engine::AddTo(close->OnClickAsObservable()->Subscribe([](Engine::Unit) { SendAnalytics(ChestClaimStep); }),
                          Disposables);
    if (locationsPresenter)
        Engine::AddTo(locationsPresenter->OnShow()->Subscribe([this](ShownPresenter) { OnMapShown(); }), Disposables);
    if (chestInfoPresenter)
        Engine::AddTo(chestInfoPresenter->OnShow()->Subscribe([this](ShownPresenter) {
            SendAnalytics(ChestOpenStep);
            // The flag has to be set before HideDialog: hiding the dialog leads to FinishStep,
            // which completes the step unless it finds the flag set.
            chestInfoShown = true;
            HideDialog();
        }),
                      Disposables);
    if (chestRewardPresenter)
        Engine::AddTo(chestRewardPresenter->OnShow()->Subscribe([this](ShownPresenter) { OnChestRewardShown(); }),
                      Disposables);
}

void FirstChestTutorialStep::OnMapShown()
{
    // Without a slot the target stays as the constructor left it, and the dialog is still
    // activated below, so the step can go on to wait for the chest screens.
    if (Ui::UiViewChestSlotItem* slot = FirstChestSlot(locationsPresenter.get())) {
        SetTarget(slot->GetTransform(), slot->GetGameObject(), false);
        if (Engine::Button* open = slot->ButtonOpen.Get())
            Engine::AddTo(open->OnClickAsObservable()->Subscribe([](Engine::Unit) { SendAnalytics(ChestChoseStep); }),
                          Disposables);
    }
    ActivateDialog();
}

void FirstChestTutorialStep::OnChestRewardShown()
{
    // The reward came without the chest info before it, so the dialog may still be up. Hiding it
    // is enough to end the step, because FinishStep does not hold back while the flag is false.
    if (!chestInfoShown) {
        HideDialog();
        return;
    }
    // The dialog went with the chest info: the reward after it ends the step.
    chestInfoShown = false;
    // No dialog is left on screen to hide, so the base's end-of-dialog handling is run by hand.
    // The flag must already be cleared here, or FinishStep would return early again and the step
    // would never complete.
    DialogTutorialStep::OnDialogHide(true);
}

void FirstChestTutorialStep::AllTextsShown() { ShowTargetsLocked(); }

// On the usual way this is reached twice: first when the chest info hides the dialog, with
// chestInfoShown true, and nothing happens; then from OnChestRewardShown, with the flag cleared,
// and the step completes.
void FirstChestTutorialStep::FinishStep()
{
    // The chest info closed the dialog: the step waits for the reward.
    if (chestInfoShown) return;
    MetaTutorialStep::FinishStep();
}

// --- CharacterUpgradeTutorialStep ---

CharacterUpgradeTutorialStep::CharacterUpgradeTutorialStep(
    UiViewTutorialPresenter* tutorialPresenter, std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuCardsPresenter> cardsPresenter,
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> locationsPresenter,
    std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter)
    : MetaTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), Dialogs),
      menuButtonsBarPresenter(std::move(menuButtonsBarPresenter)),
      cardsPresenter(std::move(cardsPresenter)),
      cardInfoPresenter(std::move(cardInfoPresenter)),
      locationsPresenter(std::move(locationsPresenter)),
      chestRewardPresenter(std::move(chestRewardPresenter))
{
}

// The popup's listeners call into the step: they go with it.
CharacterUpgradeTutorialStep::~CharacterUpgradeTutorialStep() { closeButtonsDisposables.Dispose(); }

std::string CharacterUpgradeTutorialStep::CheckInfo() const
{
    // The chest reward is not reported: its hiding is only a second trigger for the first dialog,
    // next to the map being shown.
    return CheckScreens({{static_cast<bool>(menuButtonsBarPresenter), "tab bar"},
                         {static_cast<bool>(cardsPresenter), "card collection"},
                         {static_cast<bool>(cardInfoPresenter), "card info popup"},
                         {static_cast<bool>(locationsPresenter), "location map"}});
}

// The subscriptions form a chain: the map shown or the reward hidden brings the party dialog, the
// card collection shown hides it, a click on a card points at that tile's upgrade button, the
// popup shown points at its own upgrade button, and the upgrade hides the last dialog.
void CharacterUpgradeTutorialStep::Activate()
{
    if (locationsPresenter)
        Engine::AddTo(locationsPresenter->OnShow()->Subscribe([this](ShownPresenter) { TargetAtParty(); }), Disposables);
    if (chestRewardPresenter)
        Engine::AddTo(chestRewardPresenter->OnHide()->Subscribe([this](ShownPresenter) { TargetAtParty(); }), Disposables);
    if (cardsPresenter) {
        Engine::AddTo(cardsPresenter->OnShow()->Subscribe([this](ShownPresenter) { HideDialog(); }), Disposables);
        Engine::AddTo(cardsPresenter->OnCardClick()->Subscribe([this](Ui::UiViewCardItem* tile) {
            TargetAtCardUpgrade(tile);
        }),
                      Disposables);
    }
    if (cardInfoPresenter) {
        Engine::AddTo(cardInfoPresenter->OnShow()->Subscribe([this](ShownPresenter) { TargetAtPanelUpgradeButton(); }),
                      Disposables);
        Engine::AddTo(cardInfoPresenter->OnUpgrade()->Subscribe([this](std::uint32_t) { HideDialog(); }), Disposables);
    }
}

void CharacterUpgradeTutorialStep::TargetAtParty()
{
    // Both the map and the closing reward call this, and the map can be shown again later. Once
    // the step is active such calls are ignored, so they cannot move the target away from a later
    // dialog.
    if (IsActive()) return;
    if (Ui::UiViewsMainMenuButtonsBar* bar = ViewOf(menuButtonsBarPresenter)) TargetButton(bar->ButtonParty.Get(), true);
    ActivateDialog();
}

void CharacterUpgradeTutorialStep::TargetAtCard()
{
    Ui::UiViewsMainMenuCards* cards = ViewOf(cardsPresenter);
    Ui::CollectionCardBase* deck = cards ? cards->collectionCardItemDeck.Get() : nullptr;
    Ui::UiViewCardItem* tile = deck && !deck->GetItems().empty() ? deck->GetItems().front().Get() : nullptr;
    // With no view, no deck or an empty deck there is nothing to point at and no dialog is shown
    // here. The step stays as it is, and a click on a card can still bring the next dialog through
    // TargetAtCardUpgrade.
    if (!tile) return;
    SetTarget(tile->GetTransform(), tile->GetGameObject(), false);
    ShowDialog();
}

void CharacterUpgradeTutorialStep::TargetAtCardUpgrade(Ui::UiViewCardItem* tile)
{
    // Before its first dialog the step has no listener on the view: a dialog put up now
    // could never be closed.
    if (!tile || !IsActive()) return;
    // The tile's other two buttons are disabled so that the upgrade is the way on. They stay so
    // until EnableButtons runs, which happens when the popup is left after the last dialog or when
    // the step is skipped.
    DisableButtonEnableLater(tile->cardButton.Get());
    DisableButtonEnableLater(tile->removeButton.Get());
    TargetButtonMark(tile->upgradeButton.Get());
    ShowDialog();
}

void CharacterUpgradeTutorialStep::TargetAtPanelUpgradeButton()
{
    Ui::UiViewPopupCardInfo* popup = ViewOf(cardInfoPresenter);
    // The same guard as for the tile: the popup can be opened before the step's first dialog, and
    // then neither its buttons nor the dialogs may be touched.
    if (!popup || !IsActive()) return;
    // Closing the popup or removing the card here would lead away from the upgrade, so those
    // buttons are disabled. OnDialogHide gives the first two back after the last dialog; the third
    // waits for EnableButtons.
    DisableButtonEnableLater(popup->ButtonBackPanel.Get());
    DisableButtonEnableLater(popup->ButtonClose.Get());
    DisableButtonEnableLater(popup->ButtonRemoveFromDeck.Get());
    TargetButtonMark(popup->ButtonUpgrade.Get());
    ShowDialog();
}

void CharacterUpgradeTutorialStep::OnDialogHide(bool value)
{
    DeactivateTargets();
    MetaTutorialStep::OnDialogHide(value);
    // nextDialogIndex_ has already moved past the dialog that closed, so 1 means that dialog 0,
    // the one at the party button, has just gone and the card in the deck is next.
    if (nextDialogIndex_ == 1) {
        TargetAtCard();
        return;
    }
    if (nextDialogIndex_ != Dialogs) return;
    // The upgrade is done: the popup can be left again, and leaving it frees the rest.
    Ui::UiViewPopupCardInfo* popup = ViewOf(cardInfoPresenter);
    if (!popup) return;
    // Only the two ways out of the popup are enabled at this point. A click on either runs
    // EnableButtons, which restores everything else disabled on the tile and in the popup.
    for (Engine::Button* button : {popup->ButtonBackPanel.Get(), popup->ButtonClose.Get()}) {
        if (!button) continue;
        button->SetEnabled(true);
        // Held apart from Disposables so that EnableButtons can end these two listeners on its
        // own; the destructor covers the case where the popup is never left.
        Engine::AddTo(button->OnClickAsObservable()->Subscribe([this](Engine::Unit) { EnableButtons(); }),
                      closeButtonsDisposables);
    }
}

void CharacterUpgradeTutorialStep::Skip()
{
    // A skipped step gets no click on the popup's exits to restore the buttons, so they are
    // enabled here; otherwise the tile and the popup would stay partly disabled.
    EnableButtons();
    MetaTutorialStep::Skip();
}

// Every button disabled here is remembered, so nothing disabled through this method is missed by
// EnableButtons. Clicking the same tile again lists its buttons twice, which only means they are
// enabled twice.
void CharacterUpgradeTutorialStep::DisableButtonEnableLater(Engine::Button* button)
{
    if (!button) return;
    button->SetEnabled(false);
    buttonsToEnable.emplace_back(button);
}

void CharacterUpgradeTutorialStep::EnableButtons()
{
    // The back panel and the close button each carry a listener; the first click ends both. A
    // later call, such as a skip after the popup was left, finds the list empty and changes no
    // button.
    closeButtonsDisposables.Dispose();
    // The collection rebuilt its tiles on the upgrade: the old tiles' buttons are gone.
    for (const Engine::Handle<Engine::Button>& button : buttonsToEnable)
        if (Engine::Button* live = button.Get()) live->SetEnabled(true);
    buttonsToEnable.clear();
}

void CharacterUpgradeTutorialStep::AllTextsShown() { ShowTargetsLocked(); }

// --- NextAdventureTutorialStep ---

NextAdventureTutorialStep::NextAdventureTutorialStep(
    UiViewTutorialPresenter* tutorialPresenter, std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter,
    std::shared_ptr<Ui::UiViewPopupCardInfoPresenter> cardInfoPresenter,
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> menuButtonsBarPresenter)
    : MetaTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), Dialogs),
      mainMenuLocationsPresenter(std::move(mainMenuLocationsPresenter)),
      cardInfoPresenter(std::move(cardInfoPresenter)),
      menuButtonsBarPresenter(std::move(menuButtonsBarPresenter))
{
}

std::string NextAdventureTutorialStep::CheckInfo() const
{
    return CheckScreens({{static_cast<bool>(mainMenuLocationsPresenter), "location map"},
                         {static_cast<bool>(menuButtonsBarPresenter), "tab bar"}});
}

void NextAdventureTutorialStep::Activate()
{
    // Whether the map is already showing is decided after the delay, inside ActivateNow, and the
    // screen subscriptions are also made only then: a map shown and left during the delay goes
    // unnoticed.
    DelayedRxCall(ActivateDelay, [this] { ActivateNow(); });
}

// There are two ways in. If the map is showing, the step starts at the map's dialog. If not,
// closing the card popup brings dialog 0, which points at the map's tab, and the map being shown
// then brings dialog 1.
void NextAdventureTutorialStep::ActivateNow()
{
    if (mainMenuLocationsPresenter && mainMenuLocationsPresenter->IsShow()) {
        ActivateFromMap();
    } else {
        if (cardInfoPresenter)
            Engine::AddTo(cardInfoPresenter->OnHide()->Subscribe([this](ShownPresenter) { ActivateDialog(); }),
                          Disposables);
        if (mainMenuLocationsPresenter)
            Engine::AddTo(mainMenuLocationsPresenter->OnShow()->Subscribe([this](ShownPresenter) {
                // The map came before the popup closed (or without it): as when it was
                // shown already, instead of a dialog nobody could close.
                if (!IsActive()) {
                    ActivateFromMap();
                    return;
                }
                // The step is active, so dialog 0 has been started and its target is the tab that
                // was just used. That target is switched off before the map's dialog comes up.
                DeactivateTargets();
                ShowDialog();
            }),
                          Disposables);
    }
    // Subscribed on both ways in, since the battle button ends the step's last dialog however the
    // step began.
    if (Ui::UiViewsMainMenuLocations* map = ViewOf(mainMenuLocationsPresenter))
        if (Engine::Button* battle = map->ButtonBattle.Get())
            Engine::AddTo(battle->OnClickAsObservable()->Subscribe([this](Engine::Unit) {
                DeactivateTargets();
                HideDialog();
            }),
                          Disposables);
}

// The index must be set before the dialog is activated, as it selects the dialog to show. From 1,
// dialog 1 is shown and AllTextsShown sees 2, so there is no target and no lock; a tap closes it,
// OnDialogHide also sees 2 and shows dialog 2, for which AllTextsShown sees 3 and points at the
// battle button.
void NextAdventureTutorialStep::ActivateFromMap()
{
    // The way to the map is known already: its dialog is skipped.
    nextDialogIndex_ = 1;
    ActivateDialog();
}

void NextAdventureTutorialStep::AllTextsShown()
{
    DeactivateTargets();
    // The target is cleared first because the map's own dialog sets none, and because TargetButton
    // keeps the old one when its button is missing. Without this the hand could return to the tab
    // used before.
    SetTarget(nullptr, nullptr, false);
    // The index already counts the dialog on screen: 1 is the tab's dialog, 2 the map's own and 3
    // the battle button's.
    const bool battleDialog = nextDialogIndex_ == 3;
    const bool tabDialog = nextDialogIndex_ == 1;
    if (battleDialog) {
        if (Ui::UiViewsMainMenuLocations* map = ViewOf(mainMenuLocationsPresenter))
            TargetButton(map->ButtonBattle.Get(), false);
    } else if (tabDialog) {
        if (Ui::UiViewsMainMenuButtonsBar* bar = ViewOf(menuButtonsBarPresenter))
            TargetButton(bar->ButtonLocations.Get(), true);
    }
    // The same order as in ShowTargetsLocked, except that the lock comes back only for the dialogs
    // that have a button to press. Locking the map's own dialog would leave the player with
    // nothing that closes it.
    SetLockClick(false);
    ActivateTargets();
    // The tab or the battle button moves on; the map's own dialog goes with a tap.
    if (battleDialog || tabDialog) SetLockClick(true);
}

void NextAdventureTutorialStep::OnDialogHide(bool value)
{
    MetaTutorialStep::OnDialogHide(value);
    // The map's own dialog is followed at once by the battle one. After the tab's dialog (index 1)
    // nothing is shown here, because the map being shown brings the next one.
    if (nextDialogIndex_ == 2) ShowDialog();
}

// --- NewHeroTutorialStep ---

NewHeroTutorialStep::NewHeroTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                         std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                         std::shared_ptr<Ui::UiViewsMainMenuLocationsPresenter> mainMenuLocationsPresenter,
                                         std::shared_ptr<Ui::UiViewsChestInfoPresenter> chestInfoPresenter,
                                         std::shared_ptr<Ui::UiViewsChestRewardPresenter> chestRewardPresenter)
    : MetaTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), Dialogs),
      mainMenuLocationsPresenter(std::move(mainMenuLocationsPresenter)),
      chestInfoPresenter(std::move(chestInfoPresenter)),
      chestRewardPresenter(std::move(chestRewardPresenter))
{
}

std::string NewHeroTutorialStep::CheckInfo() const
{
    return CheckScreens({{static_cast<bool>(mainMenuLocationsPresenter), "location map"},
                         {static_cast<bool>(chestInfoPresenter), "chest info"},
                         {static_cast<bool>(chestRewardPresenter), "chest reward"}});
}

void NewHeroTutorialStep::Activate()
{
    if (mainMenuLocationsPresenter)
        Engine::AddTo(mainMenuLocationsPresenter->OnShow()->Subscribe([this](ShownPresenter) { OnMapShown(); }),
                      Disposables);
    // The slot's chest opened its info or its reward: the dialog goes and the step ends.
    auto hideWhileActive = [this](ShownPresenter) {
        // Chest screens shown before this step's dialog is up are ignored, so a chest opened
        // earlier does not end the step before it has begun.
        if (IsActive()) HideDialog();
    };
    if (chestInfoPresenter) Engine::AddTo(chestInfoPresenter->OnShow()->Subscribe(hideWhileActive), Disposables);
    if (chestRewardPresenter) Engine::AddTo(chestRewardPresenter->OnShow()->Subscribe(hideWhileActive), Disposables);
}

void NewHeroTutorialStep::OnMapShown()
{
    if (IsActive()) return;
    Ui::UiViewChestSlotItem* slot = FirstChestSlot(mainMenuLocationsPresenter.get());
    Engine::Button* open = slot ? slot->ButtonOpen.Get() : nullptr;
    // Unlike the first chest step, this one does not start without a chest that can be opened. The
    // subscription stays, so the slot is checked again each time the map is shown until the step
    // becomes active.
    if (!open || !open->IsInteractable()) return;
    SetTarget(slot->GetTransform(), slot->GetGameObject(), false);
    ActivateDialog();
}

// The lock holds until the chest info or the reward is shown, whose listeners hide the dialog.
void NewHeroTutorialStep::AllTextsShown() { ShowTargetsLocked(); }

} // namespace Brimrock::Flow
