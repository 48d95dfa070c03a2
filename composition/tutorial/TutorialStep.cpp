/*
 * Runs a tutorial step as a chain of dialogs, each a series of typed pages, on one tutorial view.
 * Activate listens to the view and shows the next dialog; the view's fade-in starts the first
 * page, a tap starts each further one, and the tap after the last page fades the view out, which
 * ends the step when no dialog is left. The click lock and the page and dialog indices carry the
 * state between these callbacks. On top of this come a pointing hand with a pulsing highlighted
 * object, and a step that forces one card into the card offer.
 */
#include "composition/tutorial/TutorialStep.h"

#include "composition/tutorial/UiViewTutorial.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/tween/TransformTweens.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/CardsDataService.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/analytics/TutorialStepNumberMapper.h"
#include "game/services/events/IEventsService.h"
#include "game/services/events/InputEvents.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/menu/UiViewCardItem.h"

namespace Brimrock::Flow {

// --- TutorialStep ---

TutorialStep::TutorialStep() : onComplete_(std::make_shared<Engine::Subject<int>>()) {}

// The callbacks capture a raw this, so the subscriptions must end with the step. The set is
// disposed directly because a virtual Dispose called from here would not reach an override.
TutorialStep::~TutorialStep() { Disposables.Dispose(); }

void TutorialStep::Dispose() { Disposables.Dispose(); }

void TutorialStep::FinishStep()
{
    // Completion goes out before the disposal, so the step must still exist when its listeners
    // return: Dispose runs on it next.
    onComplete_->OnNext(index_);
    Dispose();
}

// The timer is kept in Disposables: a step finished or disposed before the delay is over does not
// run the action, so the action may capture this.
void TutorialStep::DelayedRxCall(float delay, std::function<void()> action)
{
    Engine::AddTo(Engine::Observable::Timer(delay, true)->Subscribe([action = std::move(action)](std::int64_t) {
        if (action) action();
    }),
                  Disposables);
}

std::string TutorialStep::GetParameter(std::size_t index) const
{
    // An index past the end reads as an empty string, just like a parameter given empty.
    return index < stepInfo_.parameters.size() ? stepInfo_.parameters[index] : std::string();
}

// Returns the id of the first owned copy, so repeating a step adds no second card; a new one is
// added only when none is owned.
std::uint32_t TutorialStep::GetAndIfNoneAdd(ICardsDataService& cardsDataService, const std::string& cardId)
{
    if (Data::CardVo* owned = cardsDataService.GetFirstCard(cardId)) return owned->Id;
    return cardsDataService.AddNewCard(cardId, true);
}

void TutorialStep::SendAnalytics(const std::string& stepName)
{
    // A dialog without an analytics id is silent: it leaves before the number lookup, so it causes
    // no error line either.
    if (stepName.empty()) return;
    auto events = Services::ServicesHub::Instance().EventsService();
    // The number is asked for even without a listener: its error line names a bad id.
    const int number = Services::Analytics::TutorialStepNumberMapper::GetStepNumber(stepName);
    if (!events) return;
    Modules::General::EventParameters parameters;
    parameters.Add("step_name", stepName);
    parameters.Add("step_number", std::to_string(number));
    events->AnalyticsEvent().SendCustomAnalyticsEvent(
        std::make_shared<Services::Analytics::CustomEventData>(StepCompletedEvent, std::move(parameters)));
}

// --- DialogTutorialStep ---

DialogTutorialStep::DialogTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                       Engine::Handle<Ui::UiViewsIngameMain> inGameMainView, int requiredDialogs)
    : tutorialPresenter_(tutorialPresenter), inGameMainView_(inGameMainView), requiredDialogs_(requiredDialogs)
{
}

// An empty answer means enough dialogs. With 4 required and 2 given it reads "4 dialogs needed, 2
// given". Extra dialogs pass, but the step then ends only after those too, since OnDialogHide
// counts the given ones.
std::string DialogTutorialStep::CheckInfo() const
{
    const int has = static_cast<int>(StepInfo().dialogsInfo.size());
    if (has >= requiredDialogs_) return {};
    return std::to_string(requiredDialogs_) + " dialogs needed, " + std::to_string(has) + " given";
}

// The listeners go in before ShowDialog so that the first dialog's events are not missed. Each
// call adds another set, which would handle every view event twice, so call it only while the step
// is inactive.
void DialogTutorialStep::Activate()
{
    active_ = true;
    if (UiViewTutorial* view = tutorialPresenter_ ? tutorialPresenter_->View() : nullptr) {
        Engine::AddTo(view->OnAnimateOut()->Subscribe([this](bool value) { OnDialogHide(value); }), Disposables);
        Engine::AddTo(view->OnClick()->Subscribe([this](bool) { OnTutorialClick(); }), Disposables);
        // The page cycle of the dialogs (the view's fade-in and each typed page).
        Engine::AddTo(view->OnAnimateIn()->Subscribe([this](bool) { OnViewAnimateIn(); }), Disposables);
        Engine::AddTo(view->OnAnimateText()->Subscribe([this](bool) { OnViewAnimateText(); }), Disposables);
    }
    SetJoystickVisibility(false);
    ShowDialog();
}

// FinishStep ends in this override, so a finished step also reads as inactive. The joystick is
// left as it is.
void DialogTutorialStep::Dispose()
{
    active_ = false;
    TutorialStep::Dispose();
}

void DialogTutorialStep::Skip()
{
    // Normally OnDialogHide brings the joystick back; a step skipped with its dialog up has to do
    // it here.
    if (joystickHidden_) SetJoystickVisibility(true);
    TutorialStep::Skip();
}

void DialogTutorialStep::ShowDialog()
{
    // A finger still on the joystick would keep the squad walking under the dialog.
    if (auto events = Services::ServicesHub::Instance().EventsService()) events->InputEvents().PointerUp(nullptr);
    // Setup comes first because the analytics reads the dialog index it sets.
    SetupDialog();
    TrySendDialogAnalytics();
}

void DialogTutorialStep::SetupDialog()
{
    const auto& dialogs = StepInfo().dialogsInfo;
    // With 3 dialogs, indices 0 to 2 are set up and 3 lands here.
    if (nextDialogIndex_ < 0 || nextDialogIndex_ >= static_cast<int>(dialogs.size())) {
        // Nothing set up: the analytics of the previous dialog is not sent again.
        dialogInfoIndex_ = -1;
        return;
    }
    // Lock, page and dialog index are set before AnimateIn, since the view's callbacks read them.
    lockClick_ = true;
    pageIndex_ = 0;
    dialogInfoIndex_ = nextDialogIndex_;
    const Data::TutorialStepDialogInfo& dialog = dialogs[static_cast<std::size_t>(dialogInfoIndex_)];
    UiViewTutorial* view = tutorialPresenter_ ? tutorialPresenter_->View() : nullptr;
    if (view && dialog.showBubble) {
        view->TargetBubbleToTop(dialog.onTop);
        view->SetCharacter(dialog.character);
    }
    if (tutorialPresenter_) tutorialPresenter_->Show();
    if (view) view->AnimateIn(dialog.showBubble);
    // From here on the index is one past the dialog on screen, which is what OnDialogHide compares
    // with the dialog count.
    ++nextDialogIndex_;
}

void DialogTutorialStep::TrySendDialogAnalytics()
{
    if (dialogInfoIndex_ < 0) return;
    SendAnalytics(StepInfo().dialogsInfo[static_cast<std::size_t>(dialogInfoIndex_)].analyticsId);
}

// Null means no dialog is set up or the index is past the last page. A page that exists may still
// be empty, so callers that type it check that themselves.
const std::string* DialogTutorialStep::CurrentPage() const
{
    if (dialogInfoIndex_ < 0) return nullptr;
    const auto& pages = StepInfo().dialogsInfo[static_cast<std::size_t>(dialogInfoIndex_)].pages;
    return pageIndex_ >= 0 && pageIndex_ < static_cast<int>(pages.size()) ? &pages[static_cast<std::size_t>(pageIndex_)]
                                                                            : nullptr;
}

void DialogTutorialStep::OnViewAnimateIn()
{
    const std::string* page = CurrentPage();
    UiViewTutorial* view = tutorialPresenter_ ? tutorialPresenter_->View() : nullptr;
    // With nothing to type there is no text animation to wait for, so the step goes on to
    // AllTextsShown after the same delay as a typed last page.
    if (page && !page->empty() && view)
        view->AnimateText(*page);
    else
        DelayedRxCall(EnableControlsDelay, [this] { AllTextsShown(); });
}

void DialogTutorialStep::OnViewAnimateText()
{
    if (dialogInfoIndex_ < 0) return;
    const int pages = static_cast<int>(StepInfo().dialogsInfo[static_cast<std::size_t>(dialogInfoIndex_)].pages.size());
    // With 3 pages, pages 0 and 1 only unlock the tap; page 2 (2 >= 2) leads to AllTextsShown,
    // which overrides use to show targets or keep the tap locked.
    if (pageIndex_ >= pages - 1)
        DelayedRxCall(EnableControlsDelay, [this] { AllTextsShown(); });
    else
        lockClick_ = false;
}

void DialogTutorialStep::OnTutorialClick()
{
    if (lockClick_) return;
    // Locked again until the next page is typed, so a quick second tap cannot skip a page.
    lockClick_ = true;
    ++pageIndex_;
    const std::string* page = CurrentPage();
    UiViewTutorial* view = tutorialPresenter_ ? tutorialPresenter_->View() : nullptr;
    // With 2 pages, the tap after page 1 makes the index 2, CurrentPage gives null and the dialog
    // closes.
    if (page && view)
        view->AnimateText(*page);
    else
        HideDialog();
}

// Only starts the fade-out; the rest happens in OnDialogHide when the view reports it.
void DialogTutorialStep::HideDialog()
{
    if (UiViewTutorial* view = tutorialPresenter_ ? tutorialPresenter_->View() : nullptr) view->AnimateOut();
}

void DialogTutorialStep::OnDialogHide(bool)
{
    if (tutorialPresenter_) tutorialPresenter_->Hide();
    SetJoystickVisibility(true);
    // With 3 dialogs, the index is 1 after dialog 0 closes, so the step stays alive and something
    // else must call ShowDialog for the next one; after dialog 2 it is 3 and the step finishes.
    if (nextDialogIndex_ == static_cast<int>(StepInfo().dialogsInfo.size())) FinishStep();
}

void DialogTutorialStep::AllTextsShown() { lockClick_ = false; }

void DialogTutorialStep::SetJoystickVisibility(bool value)
{
    // Remembered even when the HUD or joystick is gone, because Skip decides by this flag.
    joystickHidden_ = !value;
    if (Ui::UiViewsIngameMain* hud = inGameMainView_.Get())
        if (Engine::GameObject* joystick = hud->UiScreensIngameJoyStick.Get()) joystick->SetActive(value);
}

// --- DialogHandTutorialStep ---

DialogHandTutorialStep::DialogHandTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                               std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                               int requiredDialogs)
    : DialogTutorialStep(tutorialPresenter,
                         Engine::Handle<Ui::UiViewsIngameMain>(ingameMainPresenter ? ingameMainPresenter->View() : nullptr),
                         requiredDialogs),
      ingameMainPresenter_(std::move(ingameMainPresenter))
{
}

// The pulse loops without end and is not in Disposables, so it needs its own kill.
DialogHandTutorialStep::~DialogHandTutorialStep()
{
    if (highlightedScaleTween_) highlightedScaleTween_->Kill();
}

// Only stores the target; ActivateTargets shows it. Call it before the texts are done and while no
// pulse runs on the object.
void DialogHandTutorialStep::SetTarget(Engine::Transform* handTarget, Engine::GameObject* highlightObject,
                                       bool invertHandY)
{
    handTarget_ = handTarget;
    highlightObject_ = highlightObject;
    invertHandY_ = invertHandY;
    if (!highlightObject) return;
    // This scale is the base of the pulse and what Skip restores, so it must be read while the
    // object is at rest.
    highlightedInitialScale_ = highlightObject->GetTransform()->LocalScale();
    tutorObjectHighlight_ = highlightObject->GetComponentInChildren<Data::TutorObjectHighlight>(true);
}

void DialogHandTutorialStep::Skip()
{
    if (targetsActive_) {
        DeactivateTargets();
        // Comes after DeactivateTargets: the killed pulse leaves the object at some in-between
        // scale, and this puts it back.
        if (Engine::GameObject* highlight = highlightObject_.Get())
            highlight->GetTransform()->SetLocalScale(highlightedInitialScale_);
    }
    DialogTutorialStep::Skip();
}

// Target, highlight and marker are each looked up again through their handles, so one destroyed
// since SetTarget is passed over and the others still show.
void DialogHandTutorialStep::ActivateTargets()
{
    targetsActive_ = true;
    UiViewTutorial* view = TutorialPresenter() ? TutorialPresenter()->View() : nullptr;
    if (Engine::Transform* target = handTarget_.Get(); target && view) view->PointHandTo(target, invertHandY_);
    if (Engine::GameObject* highlight = highlightObject_.Get()) {
        if (ingameMainPresenter_) ingameMainPresenter_->OverrideObjectSorting(highlight, true);
        AnimateHighlighted();
    }
    if (Data::TutorObjectHighlight* marker = tutorObjectHighlight_.Get()) marker->GetGameObject()->SetActive(true);
}

// Also runs from FinishStep when the targets were never shown, so each part has to cope with
// having nothing to undo.
void DialogHandTutorialStep::DeactivateTargets()
{
    targetsActive_ = false;
    if (UiViewTutorial* view = TutorialPresenter() ? TutorialPresenter()->View() : nullptr) view->HideHand();
    if (Engine::GameObject* highlight = highlightObject_.Get(); highlight && ingameMainPresenter_)
        ingameMainPresenter_->OverrideObjectSorting(highlight, false);
    if (Data::TutorObjectHighlight* marker = tutorObjectHighlight_.Get()) marker->GetGameObject()->SetActive(false);
    // Killed where it stands: the object keeps the scale it has now.
    if (highlightedScaleTween_) highlightedScaleTween_->Kill();
    highlightedScaleTween_.reset();
}

void DialogHandTutorialStep::AnimateHighlighted()
{
    Engine::GameObject* highlight = highlightObject_.Get();
    if (!highlight) return;
    // One pulse at a time, or two would fight over the same scale. The goal is computed from the
    // stored resting scale, so a restart does not raise the peak.
    if (highlightedScaleTween_) highlightedScaleTween_->Kill();
    // In game time: the pulse rests while the game is paused.
    highlightedScaleTween_ = Engine::TransformTweens::Scale(highlight->GetTransform(),
                                                            highlightedInitialScale_ * HighlightScale, HighlightDuration);
    highlightedScaleTween_->SetLoops(-1, Engine::LoopType::Yoyo)->SetEase(Engine::Ease::InOutQuad)->SetLink(highlight);
}

// The tap is unlocked as well, so a tap closes the dialog with the hand showing. A step where only
// the target may move on has to lock it again afterwards.
void DialogHandTutorialStep::AllTextsShown()
{
    SetLockClick(false);
    ActivateTargets();
}

// The targets go first because the base call announces completion: a listener that starts another
// step at once would otherwise have its hand hidden by this one.
void DialogHandTutorialStep::FinishStep()
{
    DeactivateTargets();
    DialogTutorialStep::FinishStep();
}

// --- PickACardTutorialStep ---

PickACardTutorialStep::PickACardTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                             std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                                             std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                                             std::shared_ptr<ICardsDataService> cardsDataService, int requiredDialogs)
    : DialogHandTutorialStep(tutorialPresenter, std::move(ingameMainPresenter), requiredDialogs),
      ingameCardSelectPresenter_(std::move(ingameCardSelectPresenter)),
      cardsDataService_(std::move(cardsDataService))
{
}

// Joins both complaints, for example "1 dialogs needed, 0 given and no card id in parameters[0]";
// with a card id given, the base answer stands alone.
std::string PickACardTutorialStep::CheckInfo() const
{
    std::string missing = DialogHandTutorialStep::CheckInfo();
    if (!GetParameter(0).empty()) return missing;
    if (!missing.empty()) missing += " and ";
    return missing + "no card id in parameters[0]";
}

void PickACardTutorialStep::Skip()
{
    // Clears the forced offer only if this step set it, and the flag is dropped so that a second
    // skip leaves a later one alone.
    if (forced_ && ingameCardSelectPresenter_) ingameCardSelectPresenter_->SetForcedCards({});
    forced_ = false;
    DialogHandTutorialStep::Skip();
}

void PickACardTutorialStep::SetCards()
{
    // Without either service nothing is forced and no listener is added, so the offer opens no
    // dialog.
    if (!ingameCardSelectPresenter_ || !cardsDataService_) return;
    const std::uint32_t id = GetAndIfNoneAdd(*cardsDataService_, GetParameter(0));
    ingameCardSelectPresenter_->SetForcedCards({id});
    forced_ = true;
    // The tiles are read when the offer is shown, not when the card is forced. Each showing moves
    // on to the next dialog, and past the last one ShowDialog sets nothing up.
    Engine::AddTo(ingameCardSelectPresenter_->OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
        Ui::UiViewsIngameCardSelect* offer = ingameCardSelectPresenter_->View();
        Ui::CollectionUIViewCardItem* tiles = offer ? offer->CollectionUIViewCardItem.Get() : nullptr;
        Ui::UiViewCardItem* first = tiles && !tiles->GetItems().empty() ? tiles->GetItems().front().Get() : nullptr;
        if (!first)
            Corvel::CustomDebug::Log(NoCardItemsMessage);
        else
            SetTarget(first->GetTransform(), first->GetGameObject(), false);
        // Shown even without a tile, so the dialog's text still comes up, just with no new target.
        // The view listeners are not added here; they come from Activate.
        ShowDialog();
    }),
                  Disposables);
}

} // namespace Brimrock::Flow
