// The tutorial: the check of the saved step at boot, the controller's completion chain and
// skips over fixture step kinds, the dialog step's page cycle against the content's own
// tutorial view, and the view's animations on the test's fixed frames.
#include "composition/tutorial/TutorialStep.h"
#include "composition/tutorial/UiViewTutorial.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "devtools/game/UaService.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/CardsVo.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/analytics/TutorialStepNumberMapper.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"
#include "ui/ingame/UiViewInGamePause.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using namespace Brimrock;
using Flow::UiViewTutorialPresenter;

namespace {

// Runs the tutorial presenter, its steps and its view inside a real DI container, and checks what
// reaches the player data, the save signal, the analytics lines and the screen. A test fills the
// settings, calls Start, and then drives the steps that the registered kinds made, through the
// vectors the fixture keeps of them. Completion, saving and activation of the next step happen
// inside one call, so they are checked without running a frame; fades, typing and timers need Run,
// which advances the engine in steps of kFrame seconds. The view tests start with empty settings
// and work on the view directly. The engine time, the service singletons and the table of step
// kinds outlive a test, so SetUp and TearDown put them in order.
constexpr double kFrame = 1.0 / 60.0;

// A step that does what the test tells it: it notes its activations and finishes on demand.
class PlainStep final : public Flow::TutorialStep {
public:
    void Activate() override { ++activations; }
    // The presenter reacts inside this call, so the saved step and the next activation can be
    // checked on the following line.
    void Finish() { FinishStep(); }
    void Later(float delay, std::function<void()> action) { DelayedRxCall(delay, std::move(action)); }
    using TutorialStep::GetAndIfNoneAdd;
    int activations = 0;
};

// A dialog step of the test's own kind; it notes when its controls were enabled.
class DialogStep final : public Flow::DialogTutorialStep {
public:
    // The last argument is how many dialogs the step's info has to hold. The kind TwoDialogs asks
    // for 2, so an info with one dialog is reported as bad and the step completes as soon as it is
    // activated.
    DialogStep(UiViewTutorialPresenter* presenter, int required) : DialogTutorialStep(presenter, {}, required) {}
    void ShowNext() { ShowDialog(); }
    int textsShown = 0;
    // Taken from the unscaled clock, the one the tests read for their start time; -1 means the
    // controls were not enabled yet.
    float textsShownAt = -1.0f;

protected:
    // Only observes: the base version still runs, so the step goes on like an ordinary dialog step
    // after the count and the time are noted.
    void AllTextsShown() override
    {
        ++textsShown;
        textsShownAt = Time::UnscaledTime();
        DialogTutorialStep::AllTextsShown();
    }
};

// A hand step whose targets the test sets and whose controls it enables.
class HandStep final : public Flow::DialogHandTutorialStep {
public:
    explicit HandStep(UiViewTutorialPresenter* presenter) : DialogHandTutorialStep(presenter, nullptr) {}
    // The first argument is what the hand points at. The second is the object whose scale pulses
    // and under which the highlight marker is looked up.
    void Target(Transform* hand, GameObject* highlight) { SetTarget(hand, highlight, false); }
    // Calls the hook directly, which takes a test to the state after the last page without the
    // fade-in, the typing or the taps.
    void TextsShown() { AllTextsShown(); }
    void Finish() { FinishStep(); }
};

// The kind lands in internalId, the key that is matched with the registered kinds; a kind no table
// knows gives an info without a step. With an empty analytics id, completing the step sends no
// event.
Data::TutorialStepInfo Info(std::string kind, std::string analyticsId = {}, std::vector<Data::TutorialStepDialogInfo> dialogs = {})
{
    Data::TutorialStepInfo info;
    info.internalId = std::move(kind);
    info.analyticsId = std::move(analyticsId);
    info.dialogsInfo = std::move(dialogs);
    return info;
}

// Each string is one page, typed on its own and left by a tap. The analytics id here belongs to
// the dialog and is sent when the dialog is set up, apart from the step's own id, which is sent on
// completion.
Data::TutorialStepDialogInfo Dialog(std::vector<std::string> pages, std::string analyticsId = {})
{
    Data::TutorialStepDialogInfo dialog;
    dialog.showBubble = true;
    dialog.pages = std::move(pages);
    dialog.analyticsId = std::move(analyticsId);
    return dialog;
}

class TutorialTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Comes before the subscription to the services hub below, so that the test listens to a
        // hub free of an earlier test's state.
        BrimTest::ResetGameSingletons();
        canvas = UiTest::MakeCanvas("CanvasUi", 1080, 1920);
        container = DiContainer::Create();
        // The declarations and the stream subscription below work on this bus, so it is made
        // first.
        container->EnsureSignalBus();
        Pellik::DeclareUiSignals(*container);
        Pellik::BindLocalization(*container);
        // RunSync delivers the signal within the call that fires it, which lets tests read the
        // save count right after finishing a step.
        container->DeclareSignal<Flow::SignalSaveGame>().OptionalSubscriber().RunSync();
        container->DeclareSignal<Flow::SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
        player = std::make_shared<Flow::Player>();
        // Tests that never set the saved step count on fresh data starting at step 0.
        player->SetLoadedData(std::make_shared<Flow::PlayerVo>());
        states = std::make_shared<Flow::StateChangeController>();
        settings = std::make_shared<Data::TutorialSettings>();
        container->Bind<Flow::IPlayer>().FromInstance(player);
        container->Bind<Flow::IStateChangeController>().FromInstance(states);
        container->Bind<Data::TutorialSettings>().FromInstance(settings);
        subscriptions.push_back(container->LocalSignalBus()->GetStream<Flow::SignalSaveGame>()->Subscribe(
            [this](const Flow::SignalSaveGame&) { ++saves; }));
        subscriptions.push_back(states->OnEnterState()->Subscribe(
            [this](Flow::EGameState state) { entered.push_back(Flow::ToString(state)); }));
        // Flattens each event to its name followed by " key=value" for every parameter, so a whole
        // event can be compared as one string, such as "tutorial_step_completed
        // step_name=no_such_step step_number=-1".
        subscriptions.push_back(Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<Services::Analytics::CustomEventData>& e) {
                std::string line = e->EventName();
                for (const auto& [name, value] : e->Parameters().Entries()) line += " " + name + "=" + value;
                analytics.push_back(line);
            }));
        // The table of kinds is static and the factories capture this fixture. They are registered
        // before Start, which makes the steps, and removed again in TearDown.
        UiViewTutorialPresenter::RegisterStepKind("Plain", [this](UiViewTutorialPresenter&) {
            auto step = std::make_shared<PlainStep>();
            plain.push_back(step);
            return step;
        });
        UiViewTutorialPresenter::RegisterStepKind("Dialog", [this](UiViewTutorialPresenter& presenter) {
            auto step = std::make_shared<DialogStep>(&presenter, 1);
            dialogs.push_back(step);
            return step;
        });
        UiViewTutorialPresenter::RegisterStepKind("Hand", [this](UiViewTutorialPresenter& presenter) {
            auto step = std::make_shared<HandStep>(&presenter);
            hands.push_back(step);
            return step;
        });
        // These steps are not kept in a vector: the test that uses the kind looks only at the log
        // and the saved step.
        UiViewTutorialPresenter::RegisterStepKind("Pick", [](UiViewTutorialPresenter& presenter) {
            return std::make_shared<Flow::PickACardTutorialStep>(&presenter, nullptr, nullptr, nullptr);
        });
        // Shares the dialogs vector with the kind Dialog, so indexes there count the steps of both
        // kinds.
        UiViewTutorialPresenter::RegisterStepKind("TwoDialogs", [this](UiViewTutorialPresenter& presenter) {
            auto step = std::make_shared<DialogStep>(&presenter, 2);
            dialogs.push_back(step);
            return step;
        });
    }
    void TearDown() override
    {
        // Must name every kind SetUp registers. A factory left in the table would point to a
        // destroyed fixture when a later presenter called it.
        for (const char* kind : {"Plain", "Dialog", "TwoDialogs", "Hand", "Pick"}) UiViewTutorialPresenter::UnregisterStepKind(kind);
        // The callbacks write to members of this fixture, so they are cut off before anything else
        // is taken down.
        for (auto& s : subscriptions) s->Dispose();
        subscriptions.clear();
        plain.clear();
        // Dialog and hand steps are built with a raw pointer to the presenter, so the fixture
        // drops its references to them before it drops the presenter.
        dialogs.clear();
        hands.clear();
        presenter.reset();
        container->Dispose();
        // The scale is global and some tests end with it at 0, which would stop scaled time in the
        // next test.
        Time::SetTimeScale(1.0f);
        BrimTest::ResetGameSingletons();
        EngineTest::TearDown();
    }

    // The presenter over the content's tutorial view, started.
    void Start()
    {
        auto prefab = Resources::Load<GameObject>("Prefabs/Ui/UiViewTutorial");
        // ASSERT macros need a function that returns void, which is why the presenter goes into a
        // member instead of being returned.
        ASSERT_TRUE(prefab);
        Pellik::DiContainerUiExtensions::BindViewPresenter<Flow::UiViewTutorial, UiViewTutorialPresenter>(
            *container, prefab->GetComponent<Flow::UiViewTutorial>(), canvas);
        // The view binding has to be in place before the container starts and the presenter is
        // resolved.
        container->Start();
        presenter = container->Resolve<UiViewTutorialPresenter>();
        ASSERT_TRUE(presenter && presenter->View());
    }
    // Valid only after Start, since it dereferences the presenter and its view.
    Flow::UiViewTutorial& View() { return *presenter->View(); }
    static void Run(double seconds)
    {
        // Rounds up to whole frames: 0.1 s is 6 frames, 0.11 s is 7. The small margin absorbs the
        // error of summing kFrame, which could otherwise add a frame to a duration that is a whole
        // number of them.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) Runtime::Step(kFrame);
    }
    void Tap()
    {
        PointerEventData data;
        // Sends pointer-up straight to the view's object without a raycast, so the tap arrives
        // whatever lies above the view.
        ExecuteEvents::Execute(View().GetGameObject(), data, ExecuteEvents::pointerUpHandler);
    }
    // Joins the lines with " | " and empties the list, so each check sees only the events since
    // the one before; an empty string means nothing was sent.
    std::string TakeAnalytics()
    {
        std::string all;
        for (const auto& line : analytics) all += (all.empty() ? "" : " | ") + line;
        analytics.clear();
        return all;
    }
    static Ua::UaService& Ua()
    {
        return *std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
    }

    Canvas* canvas = nullptr;
    std::shared_ptr<DiContainer> container;
    std::shared_ptr<Flow::Player> player;
    std::shared_ptr<Flow::StateChangeController> states;
    std::shared_ptr<Data::TutorialSettings> settings;
    std::shared_ptr<UiViewTutorialPresenter> presenter;
    // Holds the steps in the order they were made, so an index counts this kind only: with the
    // infos Initial, Plain, Plain, the first entry is step 1.
    std::vector<std::shared_ptr<PlainStep>> plain;
    std::vector<std::shared_ptr<DialogStep>> dialogs;
    std::vector<std::shared_ptr<HandStep>> hands;
    std::vector<std::shared_ptr<IDisposable>> subscriptions;
    std::vector<std::string> analytics;
    std::vector<std::string> entered;
    // Runs up through the whole test without a reset, so expected values are totals.
    int saves = 0;
};

// --- boot check ---

TEST_F(TutorialTest, CheckDataReconcilesTheSavedStepWithTheSettings)
{
    // The first four values are set before CheckData; the others are what the player and the
    // presenter must show after it.
    struct Case {
        bool enabled;
        int saved, chapter, level;
        int step, chapterAfter, levelAfter;
        bool gameplay, meta;
    };
    // A gameplay run of 12 infos and a meta run of 4 (kinds no table knows: no step is made).
    const Case cases[] = {
        {true, 5, 2, 3, 0, 0, 0, true, false},      // gameplay: starts over on chapter 0, level 0
        {true, 13, 1, 4, 13, 1, 4, false, true},    // meta: resumes where it was saved
        {true, 999, 0, 0, 999, 0, 0, false, false}, // skipped: over
        {true, 16, 0, 2, 16, 0, 2, false, false},   // the index equal to the count: over
        {false, 5, 0, 0, 5, 0, 1, false, false},    // off: a start on level 0 moves to level 1
        {false, 999, 0, 0, 999, 0, 1, false, false},
        {false, 0, 1, 0, 0, 1, 0, false, false}, // off, but past the first chapter: unchanged
    };
    settings->GameplayTutorialSteps.assign(12, Info("Unknown"));
    settings->MetaTutorialSteps.assign(4, Info("Unknown"));
    Start();
    // One presenter and one player serve all rows, and CheckData may change the step, chapter and
    // level, so every row sets all its inputs again.
    for (const Case& c : cases) {
        settings->TutorialEnabled = c.enabled;
        player->SetCurrentTutorialStep(c.saved);
        player->SetCurrentChapter(c.chapter);
        player->SetCurrentLevel(c.level);
        presenter->CheckData();
        const std::string label = std::to_string(c.enabled) + "/" + std::to_string(c.saved);
        EXPECT_EQ(player->CurrentTutorialStep(), c.step) << label;
        EXPECT_EQ(player->CurrentChapter(), c.chapterAfter) << label;
        EXPECT_EQ(player->CurrentLevel(), c.levelAfter) << label;
        EXPECT_EQ(presenter->IsGameplayTutorialActive(), c.gameplay) << label;
        EXPECT_EQ(presenter->IsMetaTutorialActive(), c.meta) << label;
    }
    EXPECT_EQ(presenter->GameplaySteps(), 12) << "the infos, not the steps made";
    EXPECT_TRUE(presenter->Steps().empty());
}

TEST_F(TutorialTest, SettingsWithoutStepsWarnAndTheBootGoesOn)
{
    // Has to exist before Start, because the warning is logged while the presenter is being made.
    LogCapture capture;
    settings->GameplayTutorialSteps.assign(2, Info("Unknown"));
    Start();
    EXPECT_TRUE(capture.Contains(LogType::Warning, UiViewTutorialPresenter::NoStepsWarning));
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    // The saved step 0 is below the count of 2 infos, so the run counts as active although there
    // is no step that could open the view.
    presenter->CheckData();
    EXPECT_TRUE(presenter->IsGameplayTutorialActive()) << "the run checks count the infos";
    EXPECT_FALSE(View().IsShow());
}

// --- controller ---

TEST_F(TutorialTest, ACompletedStepReportsSavesAndStartsTheNextInTheSameCall)
{
    // Initial is not a kind of this fixture. The joystick hook completes it, and that sets the
    // chain going. The three Plain steps are plain[0] and plain[1] at steps 1 and 2, and plain[2]
    // at step 3, the meta run.
    settings->GameplayTutorialSteps = {Info("Initial", "tutorial_ingame_run"), Info("Plain", "no_such_step"),
                                       Info("Plain")};
    settings->MetaTutorialSteps = {Info("Plain", "tutorial_meta_chest_open")};
    Start();
    ASSERT_EQ(presenter->Steps().size(), 4u);
    LogCapture capture;

    ASSERT_TRUE(presenter->TryStartMoveJoystickTutorial());
    // Asking the mapper keeps the test independent of the numbers in its table.
    const int number = Services::Analytics::TutorialStepNumberMapper::GetStepNumber("tutorial_ingame_run");
    EXPECT_EQ(TakeAnalytics(), "tutorial_step_completed step_name=tutorial_ingame_run step_number=" + std::to_string(number));
    EXPECT_EQ(player->CurrentTutorialStep(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(plain[0]->activations, 1) << "the next step starts at once";
    EXPECT_TRUE(capture.Contains(LogType::Log, "Tutorial step started 1/4:"));

    // An id the mapper does not know is still sent, with -1 as its number, and an error is logged;
    // the chain goes on.
    plain[0]->Finish();
    EXPECT_EQ(TakeAnalytics(), "tutorial_step_completed step_name=no_such_step step_number=-1");
    EXPECT_TRUE(capture.Contains(LogType::Error, Services::Analytics::TutorialStepNumberMapper::MissingStepMessage));
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
    EXPECT_EQ(plain[1]->activations, 1);

    // Checked just before the last gameplay step finishes, so the message below can only come from
    // that step.
    EXPECT_FALSE(capture.Contains(LogType::Log, UiViewTutorialPresenter::GameplayCompletedMessage));
    plain[1]->Finish();
    EXPECT_EQ(TakeAnalytics(), "") << "an empty analytics id sends nothing";
    EXPECT_EQ(player->CurrentTutorialStep(), 3);
    EXPECT_TRUE(capture.Contains(LogType::Log, UiViewTutorialPresenter::GameplayCompletedMessage));
    EXPECT_EQ(plain[2]->activations, 1) << "the first meta step";
    EXPECT_TRUE(presenter->IsMetaTutorialActive());

    // The saved step becomes 4, equal to the count of both lists, and neither run is active any
    // more.
    plain[2]->Finish();
    EXPECT_EQ(TakeAnalytics(), "tutorial_step_completed step_name=tutorial_meta_chest_open step_number=-1");
    EXPECT_EQ(player->CurrentTutorialStep(), 4);
    EXPECT_FALSE(presenter->IsMetaTutorialActive());
    // One save for each of the four steps, including the one that sent no analytics.
    EXPECT_EQ(saves, 4);
}

TEST_F(TutorialTest, TheJoystickHookAnswersFalseAndChangesNothingOutsideTheGameplayRun)
{
    settings->GameplayTutorialSteps = {Info("Initial"), Info("Plain")};
    settings->MetaTutorialSteps = {Info("Plain")};
    Start();
    // With two gameplay infos, step 2 is the first meta step. It belongs to plain[1], which the
    // hook must not activate.
    player->SetCurrentTutorialStep(2);
    EXPECT_FALSE(presenter->TryStartMoveJoystickTutorial());
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(plain[1]->activations, 0);
}

TEST_F(TutorialTest, TheDeveloperSkipsActOnlyWhileARunIsActive)
{
    settings->GameplayTutorialSteps = {Info("Initial"), Info("Plain")};
    settings->MetaTutorialSteps = {Info("Plain"), Info("Plain")};
    Start();
    // Start from level 0, so that the move to level 1 made by the skip can be seen.
    player->SetCurrentLevel(0);

    // Jumps from step 0 to 2, the count of gameplay infos, and so into the meta run; the player is
    // sent to the menu and the game is saved once.
    Ua().Gameplay().SkipGameplayTutorial();
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
    EXPECT_EQ(plain[1]->activations, 1) << "the first meta step starts";
    EXPECT_EQ(player->CurrentLevel(), 1);
    EXPECT_EQ(entered, std::vector<std::string>{"InMenu"});
    EXPECT_EQ(saves, 1);

    Ua().Gameplay().SkipGameplayTutorial();
    EXPECT_EQ(player->CurrentTutorialStep(), 2) << "not running: nothing";
    EXPECT_EQ(saves, 1);

    // Unlike the gameplay skip, this one also acts during the meta run. It puts the saved step
    // past both lists, so a second call finds nothing active.
    Ua().Gameplay().SkipTutorial();
    EXPECT_EQ(player->CurrentTutorialStep(), UiViewTutorialPresenter::SkippedStep);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(entered.size(), 2u);
    Ua().Gameplay().SkipTutorial();
    EXPECT_EQ(saves, 2) << "over: nothing";
    EXPECT_FALSE(presenter->IsGameplayTutorialActive());
    EXPECT_FALSE(presenter->IsMetaTutorialActive());
}

// --- step bases ---

TEST_F(TutorialTest, StepTimersRunUnscaledOnceAndNeverAfterDisposal)
{
    settings->GameplayTutorialSteps = {Info("Plain"), Info("Plain")};
    Start();
    int fired = 0, cancelled = 0;
    // With scaled time stopped, only a timer on the unscaled clock can fire.
    Time::SetTimeScale(0.0f);
    plain[0]->Later(0.1f, [&] { ++fired; });
    plain[1]->Later(0.1f, [&] { ++cancelled; });
    // The timer is already running here, so this shows that disposal cancels a pending call.
    plain[1]->Dispose();
    // Three times the delay: a timer that repeated would have raised the count above 1.
    Run(0.3);
    EXPECT_EQ(fired, 1) << "a stopped game does not hold it";
    EXPECT_EQ(cancelled, 0);
}

TEST_F(TutorialTest, GetAndIfNoneAddTakesTheFirstOwnedCardAndAddsOnlyWhenThereIsNone)
{
    auto cards = std::make_shared<Flow::CardsDataService>(container->LocalSignalBus(), player);
    Flow::GameDataVo record;
    record.CardsVo = std::make_shared<Flow::CardsVo>();
    cards->SetLoadedData(record, true);
    // Two cards of the same name, so the returned id shows which of them was picked.
    const std::uint32_t first = cards->AddNewCard("Ranger", true);
    cards->AddNewCard("Ranger", true);
    const std::size_t owned = cards->GetCardsVo().size();
    EXPECT_EQ(PlainStep::GetAndIfNoneAdd(*cards, "Ranger"), first);
    EXPECT_EQ(cards->GetCardsVo().size(), owned);
    // No Mage is owned, so one card is added, and the returned id is that of the card GetFirstCard
    // now finds.
    const std::uint32_t added = PlainStep::GetAndIfNoneAdd(*cards, "Mage");
    EXPECT_EQ(cards->GetCardsVo().size(), owned + 1);
    EXPECT_EQ(cards->GetFirstCard("Mage")->Id, added);
}

TEST_F(TutorialTest, ADialogOfThreePagesNeedsATapAfterEachTypedPage)
{
    // 30 letters: 0.3 s of typing each.
    const std::vector<std::string> pages{std::string(30, 'a'), std::string(30, 'b'), std::string(30, 'c')};
    settings->GameplayTutorialSteps = {Info("Initial"), Info("Dialog", "", {Dialog(pages)})};
    Start();
    // Completes Initial, which activates the dialog step and opens the view within the same call.
    presenter->TryStartMoveJoystickTutorial();
    ASSERT_TRUE(presenter->IsShow());
    DialogStep& step = *dialogs[0];
    // The two extra frames let the fade-in end and the typing begin, yet stay far below the 0.3 s
    // the page takes.
    Run(View().showDuration + 2 * kFrame);
    Tap(); // the first page is typing
    // Longer than the 0.3 s of typing, so the page stands complete and the next tap turns it.
    Run(0.35);
    EXPECT_EQ(View().bubbleText->text, pages[0]);
    Tap();
    Tap(); // the second page is typing
    Run(0.35);
    EXPECT_EQ(View().bubbleText->text, pages[1]) << "the tap while typing was ignored";
    Tap();
    Run(0.35);
    EXPECT_EQ(View().bubbleText->text, pages[2]);
    Tap(); // the last page's tap comes 0.1 s after its typing
    // The page began 0.35 s ago: typing ended at 0.3 s, but the controls wait until 0.4 s, so that
    // tap did nothing. The 0.1 s below leads to 0.45 s, past the wait.
    EXPECT_EQ(step.textsShown, 0);
    Run(0.1);
    EXPECT_EQ(step.textsShown, 1);
    EXPECT_TRUE(presenter->IsShow());
    EXPECT_EQ(player->CurrentTutorialStep(), 1);
    Tap();
    // The step finishes once the fade-out is over, not on the tap itself, so the run covers the
    // fade and two frames of slack.
    Run(View().hideDuration + 2 * kFrame);
    EXPECT_FALSE(presenter->IsShow());
    EXPECT_EQ(player->CurrentTutorialStep(), 2) << "the last dialog closed: the step finished";
    EXPECT_FALSE(step.IsActive());
    // A late tap on the closed view must not complete the step a second time.
    Tap();
    Run(0.2);
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
}

TEST_F(TutorialTest, AnEmptyFirstPageEnablesTheControlsATenthAfterTheFadeIn)
{
    // Neither step has an analytics id, so the only event to expect is the dialog's own.
    settings->GameplayTutorialSteps = {Info("Initial"), Info("Dialog", "", {Dialog({""}, "tutorial_ingame_run_text")})};
    Start();
    presenter->TryStartMoveJoystickTutorial();
    const int number = Services::Analytics::TutorialStepNumberMapper::GetStepNumber("tutorial_ingame_run_text");
    EXPECT_EQ(TakeAnalytics(), "tutorial_step_completed step_name=tutorial_ingame_run_text step_number=" +
                                   std::to_string(number))
        << "the dialog's own id when it is set up";
    DialogStep& step = *dialogs[0];
    const float start = Time::UnscaledTime();
    // Brackets the delay: nothing 0.05 s after the fade-in, done by 0.15 s.
    Run(View().showDuration + 0.05);
    EXPECT_EQ(step.textsShown, 0);
    Run(0.1);
    ASSERT_EQ(step.textsShown, 1);
    // Timers fire on frame edges, hence a tolerance of 2.5 frames, about 0.042 s.
    EXPECT_NEAR(step.textsShownAt - start, View().showDuration + DialogStep::EnableControlsDelay, 2.5 * kFrame);

    // The only dialog is already used up, so this asks for one that does not exist.
    step.ShowNext();
    EXPECT_EQ(TakeAnalytics(), "") << "no dialog left: the previous dialog's id is not sent again";
}

TEST_F(TutorialTest, AStepWithFewerDialogsThanItsKindUsesIsNamedAndCompletesAtOnce)
{
    LogCapture capture;
    // TwoDialogs needs two dialogs and gets one; Pick has its dialog but no card id in its
    // parameters. Both are reported while the steps are made, by index and kind, so the capture
    // starts before Start.
    settings->GameplayTutorialSteps = {Info("Initial"), Info("TwoDialogs", "", {Dialog({"ab"})}),
                                       Info("Pick", "", {Dialog({"ab"})}), Info("Plain")};
    Start();
    EXPECT_TRUE(capture.Contains(LogType::Error, std::string(UiViewTutorialPresenter::BadStepInfoError) + "1 TwoDialogs"));
    EXPECT_TRUE(capture.Contains(LogType::Error, std::string(UiViewTutorialPresenter::BadStepInfoError) +
                                                     "2 Pick: no card id in parameters[0]"));
    // One call runs through four steps: Initial completes, steps 1 and 2 complete as they are
    // activated, and Plain at step 3 is left active.
    presenter->TryStartMoveJoystickTutorial();
    EXPECT_EQ(player->CurrentTutorialStep(), 3) << "both bad steps completed on activation";
    EXPECT_EQ(plain[0]->activations, 1);
    EXPECT_FALSE(presenter->IsShow()) << "its dialog never opened";
}

TEST_F(TutorialTest, FinishStepEmitsItsIndexOncePerCall)
{
    settings->GameplayTutorialSteps = {Info("Plain"), Info("Plain")};
    Start();
    std::vector<int> emitted;
    subscriptions.push_back(plain[1]->OnComplete()->Subscribe([&](int index) { emitted.push_back(index); }));
    // Finished while the player is still at step 0, so the emitted 1 is the step's own place in
    // the list and not the player's.
    plain[1]->Finish();
    EXPECT_EQ(emitted, std::vector<int>{1});
}

TEST_F(TutorialTest, AHandStepLiftsAndPulsesItsTargetInGameTimeAndLetsItGoWhereItStands)
{
    settings->GameplayTutorialSteps = {Info("Hand", "", {Dialog({"ab"})})};
    Start();
    // The step is driven by hand and not activated by the controller, so the test opens the view
    // itself.
    presenter->Show();
    RectTransform* target = UiTest::MakeRect("Target", canvas->GetTransform());
    GameObject* marker = GameObject::Create("Marker");
    marker->GetTransform()->SetParent(target);
    marker->AddComponent<Data::TutorObjectHighlight>();
    marker->SetActive(false);
    HandStep& step = *hands[0];
    step.Target(target, target->GetGameObject());
    step.TextsShown();
    EXPECT_TRUE(View().hand->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(marker->ActiveSelf()) << "the marker, found while inactive, is switched on";

    // The pulse follows scaled time, unlike the step timers: 15 frames at scale 0 must leave the
    // target at exactly 1.
    Time::SetTimeScale(0.0f);
    Run(0.25);
    EXPECT_EQ(target->LocalScale().x, 1.0f) << "the pulse rests while the game stands";
    Time::SetTimeScale(1.0f);
    Run(0.25);
    // Caught midway, strictly between rest and the full highlight scale, so the last check can
    // tell a stopped pulse from one that was reset or ran to its end.
    const float pulsed = target->LocalScale().x;
    EXPECT_GT(pulsed, 1.0f);
    EXPECT_LT(pulsed, Flow::DialogHandTutorialStep::HighlightScale);

    step.Finish();
    EXPECT_FALSE(View().hand->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(marker->ActiveSelf());
    // Time runs at normal speed here, so a pulse still alive would have changed the scale.
    Run(0.2);
    EXPECT_EQ(target->LocalScale().x, pulsed) << "killed where it stood";
}

TEST_F(TutorialTest, TheLastGameplayStepBringsTheHomeButtonBack)
{
    auto prefab = Resources::Load<GameObject>("Prefabs/Ui/UiViewInGamePause");
    ASSERT_TRUE(prefab);
    Pellik::DiContainerUiExtensions::BindViewPresenter<Ui::UiViewInGamePause, Ui::UiViewInGamePausePresenter>(
        *container, prefab->GetComponent<Ui::UiViewInGamePause>(), canvas);
    container->Start();
    auto pause = container->Resolve<Ui::UiViewInGamePausePresenter>();
    GameObject* home = pause->View()->ButtonHome->GetGameObject();
    settings->GameplayTutorialSteps = {Info("Initial"), Info("Plain")};
    // Made by hand instead of through Start, so that it gets this pause presenter; it has no view,
    // and the fixture's own presenter stays empty. The registered kinds still record their steps,
    // so plain[0] is step 1, the last gameplay step.
    auto tutorial = std::make_shared<UiViewTutorialPresenter>(container->LocalSignalBus(), player, settings, states, nullptr,
                                                              nullptr, pause, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(tutorial->TryStartMoveJoystickTutorial());
    EXPECT_FALSE(home->ActiveSelf()) << "no way back to the menu during the gameplay run";
    plain[0]->Finish();
    EXPECT_TRUE(home->ActiveSelf());
}

// --- view ---

class TutorialViewTest : public TutorialTest {
protected:
    void SetUp() override
    {
        TutorialTest::SetUp();
        // The settings are empty, so no step exists that could act on the view while a test drives
        // it.
        Start();
        target = UiTest::MakeRect("Target", canvas->GetTransform());
        target->SetPosition(Vector3(300, 400, 0));
    }
    // A difference of world positions, so the expected offsets do not depend on where the target
    // stands.
    Vector3 HandFromTarget() { return View().hand->Position() - target->Position(); }
    RectTransform* target = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.z, expected.z, 0.01f);
}

TEST_F(TutorialViewTest, TheHandStartsThreeQuartersOutAndBobsByTheOffset)
{
    presenter->Show();
    // The prefab's own angle, read before the hand is first pointed; the turns below are measured
    // against it.
    const float designed = View().hand->LocalEulerAngles().z;
    struct Case {
        bool invertY;
        Vector3 start, bob;
        float turn;
    };
    // The bob offset is 100 on each axis and the hand starts at three quarters of it. It goes from
    // (75, -75) to (175, -175), or with y inverted from (75, 75) to (175, 175), turned by 90
    // degrees.
    for (const Case& c : {Case{false, {75, -75, 0}, {100, -100, 0}, 0.0f}, Case{true, {75, 75, 0}, {100, 100, 0}, 90.0f}}) {
        View().PointHandTo(target, c.invertY);
        EXPECT_TRUE(View().hand->GetGameObject()->ActiveSelf());
        ExpectNear(HandFromTarget(), c.start);
        // Adding 360 before the remainder keeps a turn that passes zero positive: from 350 to 80
        // degrees gives -270 + 360 = 90.
        EXPECT_NEAR(std::fmod(View().hand->LocalEulerAngles().z - designed + 360.0f, 360.0f), c.turn, 0.01f);
        // The bob must go on while the game is stopped; one full duration takes the hand to the
        // far end.
        Time::SetTimeScale(0.0f);
        Run(Flow::UiViewTutorial::HandBobDuration);
        ExpectNear(HandFromTarget(), c.start + c.bob);
        Time::SetTimeScale(1.0f);
    }
    View().PointHandTo(nullptr, false);
    View().Stop();
    EXPECT_FALSE(View().hand->GetGameObject()->ActiveSelf());

    View().PointHandTo(target, false);
    presenter->Hide();
    presenter->Show();
    EXPECT_FALSE(View().hand->GetGameObject()->ActiveSelf()) << "each activation starts without the hand";
}

TEST_F(TutorialViewTest, TypingCountsOnlyTheVisibleLettersAndEndsWithTheTaggedText)
{
    presenter->Show();
    int typed = 0;
    subscriptions.push_back(View().OnAnimateText()->Subscribe([&](bool) { ++typed; }));
    // Nine characters, two of them visible, so typing takes 0.02 s. The steps below end at 0.015 s
    // and 0.025 s, on either side of it; with the tags counted it would take 0.09 s.
    View().AnimateText("<b>ab</b>");
    Runtime::Step(0.015);
    EXPECT_EQ(typed, 0);
    Runtime::Step(0.01);
    EXPECT_EQ(typed, 1) << "2 x 0.01 s, the tags not counted";
    EXPECT_EQ(View().bubbleText->text, "<b>ab</b>");
}

TEST_F(TutorialViewTest, AFadeOutReplacesARunningFadeIn)
{
    presenter->Show();
    int in = 0, out = 0;
    subscriptions.push_back(View().OnAnimateIn()->Subscribe([&](bool) { ++in; }));
    subscriptions.push_back(View().OnAnimateOut()->Subscribe([&](bool) { ++out; }));
    // Both fades run on unscaled time, so they have to finish with the game stopped.
    Time::SetTimeScale(0.0f);
    View().AnimateIn(true);
    Run(View().showDuration / 2);
    View().AnimateOut();
    // Stops two frames short of the end of the fade-out; the next four frames pass it by two.
    Run(View().hideDuration - 2 * kFrame);
    EXPECT_EQ(out, 0);
    Run(4 * kFrame);
    EXPECT_EQ(out, 1);
    // A whole fade-in's time again, so one that was still running behind the fade-out would have
    // completed by now.
    Run(View().showDuration);
    EXPECT_EQ(in, 0) << "the fade-in never completes";
    EXPECT_NEAR(View().tint->color.a, 0.0f, 1e-4f);
}

TEST_F(TutorialViewTest, SetCharacterShowsOnePortraitMovesTheArrowAndSurvivesAMissingOne)
{
    View().SetCharacter(Data::TutorialCharacterType::Demon);
    RectTransform* demon = View().characters[1].Get();
    EXPECT_TRUE(demon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(View().arrow->AnchoredPosition().x, demon->AnchoredPosition().x);
    const Vector2 arrow = View().arrow->AnchoredPosition();

    View().SetCharacter(Data::TutorialCharacterType::None);
    EXPECT_FALSE(demon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(View().arrow->AnchoredPosition(), arrow) << "the arrow stays";

    // Makes the portrait in slot 0 the current one, so there is something to hide when the next
    // character has no portrait.
    View().SetCharacter(Data::TutorialCharacterType::Babulya);
    // Cuts off slot 1, the Demon's, while the current portrait stays in the list.
    View().characters.resize(1);
    LogCapture capture;
    View().SetCharacter(Data::TutorialCharacterType::Demon);
    EXPECT_TRUE(capture.Contains(LogType::Error, Flow::UiViewTutorial::NoPortraitError));
    EXPECT_FALSE(View().characters[0]->GetGameObject()->ActiveSelf()) << "the current one is hidden";
    EXPECT_EQ(View().CurrentCharacter(), nullptr);
}

TEST_F(TutorialViewTest, TheBubblesTopPlaceIsComputedButTheBubbleStays)
{
    const Vector2 designed = View().bubble->AnchoredPosition();
    View().TargetBubbleToTop(true);
    const float parent = View().bubble->ParentRect()->GetRect().height;
    // The height of the parent less that of the bubble: 1000 and 300 would give 700.
    EXPECT_EQ(View().TargetBubblePosition().y, parent - View().bubble->GetRect().height);
    EXPECT_EQ(View().bubble->AnchoredPosition(), designed);
    View().TargetBubbleToTop(false);
    // Passing false gives back the position from the prefab, not the last one computed.
    EXPECT_EQ(View().TargetBubblePosition(), designed);
}

} // namespace
