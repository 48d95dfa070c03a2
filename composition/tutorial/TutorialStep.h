// The tutorial's steps: what every step shares (completion, disposal, one-shot timers,
// parameters, analytics) and the dialog bases that show a step's dialogs page by page in
// the tutorial view, point the hand at a control and force the next card offer.
//
// A step is made once by the tutorial presenter, which sets its StepInfo and Index and
// listens to OnComplete; FinishStep reports the index once and disposes the step. A
// disposed step keeps its fields but has no subscription or timer left; disposal hides
// neither the view nor the hand. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/tween/Tween.h"
#include "game/services/data/ShopRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine
namespace Brimrock::Ui {
class UiViewsIngameMain;
class UiViewsIngameMainPresenter;
class UiViewsIngameCardSelectPresenter;
} // namespace Brimrock::Ui

namespace Brimrock::Flow {

class ICardsDataService;
class UiViewTutorialPresenter;

class ITutorialStep {
public:
    virtual ~ITutorialStep() = default;
    // The step's index, once, when the step is done.
    virtual Engine::ObservablePtr<int> OnComplete() const = 0;
    virtual const Data::TutorialStepInfo& StepInfo() const = 0;
    virtual void SetStepInfo(Data::TutorialStepInfo info) = 0;
    virtual int Index() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual void Activate() = 0;
    // Drops every subscription and timer of the step.
    virtual void Dispose() = 0;
};

class TutorialStep : public ITutorialStep {
public:
    static constexpr const char* StepCompletedEvent = "tutorial_step_completed";

    TutorialStep();
    ~TutorialStep() override;

    Engine::ObservablePtr<int> OnComplete() const override { return onComplete_->AsObservable(); }
    const Data::TutorialStepInfo& StepInfo() const override { return stepInfo_; }
    void SetStepInfo(Data::TutorialStepInfo info) override { stepInfo_ = std::move(info); }
    int Index() const override { return index_; }
    void SetIndex(int index) override { index_ = index; }

    void Activate() override {}
    void Dispose() override;
    // A developer skip: the step ends as by Dispose and puts back what it changed outside
    // itself that the game would keep otherwise (a control hidden, lifted or switched off,
    // the battle frozen, a card offer forced, the room's clearing taken over).
    virtual void Skip() { Dispose(); }

    // What the step's info lacks for its kind to work ("2 dialogs" short, a card id);
    // empty when nothing. Checked when the step is built; such a step completes at once.
    virtual std::string CheckInfo() const { return {}; }

    // "tutorial_step_completed" with the name and its number in the step table ("-1" and
    // the table's error line for a name the table lacks).
    static void SendAnalytics(const std::string& stepName);

protected:
    virtual void FinishStep();
    // A one-shot timer of unscaled seconds, owned by Disposables.
    void DelayedRxCall(float delay, std::function<void()> action);
    // parameters[index], or empty when there is none.
    std::string GetParameter(std::size_t index) const;
    // The first owned card of that kind; one is added when the player owns none.
    static std::uint32_t GetAndIfNoneAdd(ICardsDataService& cardsDataService, const std::string& cardId);

    Engine::CompositeDisposable Disposables;

private:
    Engine::SubjectPtr<int> onComplete_;
    Data::TutorialStepInfo stepInfo_;
    int index_ = 0;
};

// The first step: it does nothing when activated; the presenter completes it when the
// first room opens.
class InitialTutorialStep final : public TutorialStep {};

class DialogTutorialStep : public TutorialStep {
public:
    // Seconds between the last page being typed and the step's controls being enabled.
    static constexpr float EnableControlsDelay = 0.1f;

    // `requiredDialogs`: how many dialogs the kind shows (checked when it is built).
    DialogTutorialStep(UiViewTutorialPresenter* tutorialPresenter, Engine::Handle<Ui::UiViewsIngameMain> inGameMainView,
                       int requiredDialogs = 1);

    void Activate() override;
    void Dispose() override;
    // Also brings the joystick back when the step's dialog hid it.
    void Skip() override;
    std::string CheckInfo() const override;

    int NextDialogIndex() const { return nextDialogIndex_; }
    bool IsActive() const { return active_; }

protected:
    void ShowDialog();
    void HideDialog();
    virtual void OnDialogHide(bool value);
    virtual void AllTextsShown();
    void SetJoystickVisibility(bool value);
    void SetLockClick(bool value) { lockClick_ = value; }
    UiViewTutorialPresenter* TutorialPresenter() const { return tutorialPresenter_; }

    int nextDialogIndex_ = 0;

private:
    void SetupDialog();
    void TrySendDialogAnalytics();
    void OnViewAnimateIn();
    void OnViewAnimateText();
    void OnTutorialClick();
    const std::string* CurrentPage() const;

    UiViewTutorialPresenter* tutorialPresenter_;
    Engine::Handle<Ui::UiViewsIngameMain> inGameMainView_;
    int requiredDialogs_;
    bool active_ = false;
    bool joystickHidden_ = false;
    bool lockClick_ = false;
    int pageIndex_ = 0;
    // The dialog set up last; -1 before the first.
    int dialogInfoIndex_ = -1;
};

class DialogHandTutorialStep : public DialogTutorialStep {
public:
    // Scale the pulse reaches over the highlighted object's own and its half period.
    static constexpr float HighlightScale = 1.05f;
    static constexpr float HighlightDuration = 0.5f;

    DialogHandTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                           std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter, int requiredDialogs = 1);
    ~DialogHandTutorialStep() override;

    // Also lets the highlighted object go, at the scale it had before its pulse.
    void Skip() override;

protected:
    void FinishStep() override;
    void AllTextsShown() override;
    void SetTarget(Engine::Transform* handTarget, Engine::GameObject* highlightObject, bool invertHandY);
    void ActivateTargets();
    void DeactivateTargets();
    const std::shared_ptr<Ui::UiViewsIngameMainPresenter>& IngameMainPresenter() const { return ingameMainPresenter_; }

private:
    void AnimateHighlighted();

    std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter_;
    Engine::Handle<Engine::Transform> handTarget_;
    Engine::Handle<Engine::GameObject> highlightObject_;
    bool invertHandY_ = false;
    Engine::Vector3 highlightedInitialScale_{1.0f, 1.0f, 1.0f};
    Engine::TweenPtr highlightedScaleTween_;
    Engine::Handle<Data::TutorObjectHighlight> tutorObjectHighlight_;
    bool targetsActive_ = false;
};

class PickACardTutorialStep : public DialogHandTutorialStep {
public:
    static constexpr const char* NoCardItemsMessage = "No card items";

    PickACardTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                          std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                          std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                          std::shared_ptr<ICardsDataService> cardsDataService, int requiredDialogs = 1);

    std::string CheckInfo() const override;
    // Also lets the next card offer go unforced.
    void Skip() override;

protected:
    void SetCards();

private:
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    bool forced_ = false;
};

} // namespace Brimrock::Flow
