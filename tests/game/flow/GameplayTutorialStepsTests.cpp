// The gameplay tutorial's steps, each played from the fixture settings asset between the
// first step and a stand-in successor, over the content's tutorial view, HUD and card
// choice and stand-ins of the enemy service, the level's mana bar and the level object:
// what each step starts with, what it waits for, what it asks of the battle and when it
// completes; the whole run in order; the skips while a step waits on a plain listener;
// settings a kind cannot use; the main scene's registration.
#include "composition/tutorial/GameplayTutorialSteps.h"
#include "composition/tutorial/UiViewTutorial.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "devtools/game/UaService.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/LogCapture.h"
#include "engine/rx/Subject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/CardsVo.h"
#include "game/flow/GameData.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/LevelWideControllers.h"
#include "game/level/loot/ContainerLoot.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/input/InputManager.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/ui/ingame/IngameFixture.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/menu/UiViewCardItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

using namespace IngameTest;
using Flow::UiViewTutorialPresenter;

namespace {

// The enemy service as the steps use it: the two one-shot switches.
class FakeEnemies final : public Level::IEnemyService {
public:
    // The last position asked for; empty means that no position is set, which is also what a skip
    // has to restore.
    std::optional<Vector3> nextSpawn;
    int spawnPositionsSet = 0;
    // Keeps the last value asked for. The fake does not use it up on a clearing, so a test can
    // read it at any later moment.
    bool completeDisabled = false;

    void SetNextSpawnPosition(std::optional<Vector3> position) override
    {
        nextSpawn = position;
        ++spawnPositionsSet;
    }
    void SetNextCompleteDisabled(bool value) override { completeDisabled = value; }

    // The members from here on do nothing: the steps ask for waves through the level events, which
    // the fixture records.
    void Initialize() override {}
    void Dispose() override {}
    void ChangeAttackPriority(Enemy*, float) override {}
    float GetAttackPriority(Enemy*) const override { return 0.0f; }
    Enemy* EnemySpawn(const std::string&, const Vector3&, bool) override { return nullptr; }
    void DelayedEnemySpawn(const Vector3&, const std::string&, EnemyCreated) override {}
    void DelayedObjectSpawn(const Vector3&, Level::SpawnableObject*, ObjectCreated) override {}
    const std::vector<Enemy*>& Enemies() const override { return none_; }
    Enemy* GetNearestEnemy(const Vector3&, float& distance) const override
    {
        distance = 0.0f;
        return nullptr;
    }
    void EnemySpawnTryPerformAction(const std::string&, const Vector3&, EnemyCreated) override {}

private:
    std::vector<Enemy*> none_;
};

// The mana bar with the lock of the real one: a fill while locked goes to OnManaFilled
// (and clears the lock), else to the level event.
class FakeSpells final : public Level::ILevelSpellsController {
public:
    // Counts only the calls of TutorCheatFill, to tell a fill by the step from one the test makes
    // with ChangeProgress.
    int cheatFills = 0;

    // Returns the bar to empty and unlocked between two cases of one test. The listeners of
    // filled_ stay.
    void Reset()
    {
        cheatFills = 0;
        progress_ = 0.0f;
        lock_ = false;
    }
    void Deinitialize() override {}
    // Reports only the crossing from below the maximum to the maximum. From 0, adding 1 reports
    // once; adding 1 again finds the bar full and stays silent, as does lowering it. To report
    // again the bar has to drop first.
    void ChangeProgress(float value) override
    {
        const float before = progress_;
        progress_ = std::clamp(progress_ + value, 0.0f, max_);
        if (before >= max_ || progress_ < max_) return;
        if (lock_) {
            // Cleared before the listeners run, so a lock that a listener sets for the next
            // filling is not wiped.
            lock_ = false;
            filled_->OnNext(true);
        } else {
            Services::ServicesHub::Instance().EventsService()->LevelEvents().ManaLimitReached();
        }
    }
    void TutorCheatFill() override
    {
        // Adding the whole maximum fills the bar from any level, as ChangeProgress cuts the sum.
        // On a full bar it counts the call but reports nothing.
        ++cheatFills;
        ChangeProgress(max_);
    }
    const ObservablePtr<bool>& OnManaFilled() const override { return filledView_; }
    float Progress() const override { return progress_; }
    // Sets the value without reporting, which lets a test empty the bar before the next filling.
    void SetProgress(float value) override { progress_ = value; }
    float MaxProgress() const override { return max_; }
    void SetMaxProgress(float value) override { max_ = value; }
    bool LockCompleteEvent() const override { return lock_; }
    void SetLockCompleteEvent(bool value) override { lock_ = value; }

private:
    SubjectPtr<bool> filled_ = std::make_shared<Subject<bool>>();
    // Made from filled_, so it has to be declared after it. It is a member because OnManaFilled
    // returns a reference.
    ObservablePtr<bool> filledView_ = filled_->AsObservable();
    float progress_ = 0.0f;
    float max_ = 1.0f;
    bool lock_ = false;
};

// Hands the steps raw pointers to its own members, so it must outlive them. The skip test assigns
// a fresh FakeEnemies into the member, which keeps those pointers valid.
class FakeBattle final : public Flow::ITutorialBattle {
public:
    FakeEnemies enemies;
    FakeSpells spells;
    GameObject* level = nullptr;

    Level::IEnemyService* EnemyService() override { return &enemies; }
    Level::ILevelSpellsController* SpellsController() override { return &spells; }
    Transform* LevelTransform() override { return level ? level->GetTransform() : nullptr; }
};

// The step after the one under test: it notes when it was started.
class SuccessorStep final : public Flow::TutorialStep {
public:
    void Activate() override
    {
        // It only notes the start and does not complete, so the run stands still here and the
        // saved step number stays at 2.
        ++activations;
        // Unscaled time, because the boss demo hands over with the time scale at 0.
        startedAt = Time::UnscaledTime();
    }
    int activations = 0;
    float startedAt = -1.0f;
};

// Reads the file anew on each call, so a caller may change its copy. A missing file gives settings
// without steps, which the count in SetUp then reports.
std::shared_ptr<Data::TutorialSettings> FixtureSettings()
{
    std::ifstream file(std::string(BRIM_FLOW_FIXTURES) + "/GameplayTutorialSettings.json");
    auto settings = std::make_shared<Data::TutorialSettings>();
    if (!file) return settings;
    Json::ReadContext context;
    Json::Read(Json::Value::parse(file), *settings, context);
    return settings;
}

// Plays one kind at index 1, between the first step and the successor, and records what it asks of
// the battle. A saved step number of 1 means that the kind is playing and 2 that it has completed.
// Player, successor, fakes and records live for the whole test, so a test that plays several kinds
// has to reset what it checks.
class GameplayTutorialTest : public IngameTestBase {
protected:
    void SetUp() override
    {
        IngameTestBase::SetUp();
        fixture = FixtureSettings();
        ASSERT_EQ(fixture->GameplayTutorialSteps.size(), 12u);
        battle = std::make_shared<FakeBattle>();
        battle->level = GameObject::Create("Level");
        // The presenter builds its steps from the registered kinds, so both registrations come
        // before any Build.
        Flow::RegisterGameplayTutorialSteps(battle);
        // Gives out the same object on each Build, so its activation count runs on until a test
        // sets it to 0.
        UiViewTutorialPresenter::RegisterStepKind("Successor", [this](UiViewTutorialPresenter&) { return successor; });

        cards = std::make_shared<Flow::CardsDataService>(container->LocalSignalBus(), player);
        Flow::GameDataVo record;
        record.CardsVo = std::make_shared<Flow::CardsVo>();
        cards->SetLoadedData(record, true);

        Bind<Ui::UiViewsIngameMain, Ui::UiViewsIngameMainPresenter>("Prefabs/Ui/UiViewsIngameMain");
        Bind<Ui::UiViewsIngameCardSelect, Ui::UiViewsIngameCardSelectPresenter>("Prefabs/Ui/UiViewsIngameCardSelect");
        Bind<Ui::UiViewInGamePause, Ui::UiViewInGamePausePresenter>("Prefabs/Ui/UiViewInGamePause");
        auto tutorialTemplate = Resources::Load<GameObject>("Prefabs/Ui/UiViewTutorial");
        ASSERT_TRUE(tutorialTemplate);
        // The views are bound before Start, and their presenters are fetched only after it.
        Pellik::DiContainerUiExtensions::BindView<Flow::UiViewTutorial>(
            *container, tutorialTemplate->GetComponent<Flow::UiViewTutorial>(), canvas);
        Start();
        hud = Get<Ui::UiViewsIngameMainPresenter>();
        offer = Get<Ui::UiViewsIngameCardSelectPresenter>();
        pause = Get<Ui::UiViewInGamePausePresenter>();
        Run(1.0); // the offer's closing tween of its first hide

        auto& events = Events();
        // Steps ask for a wave by event and nothing spawns here; the test plays the battle's part
        // and raises the kills and clearings itself.
        subscriptions.push_back(events.LevelEvents().OnRequestEnemyWave()->Subscribe([this](int wave) {
            waves.push_back(wave);
            waveTimes.push_back(Time::UnscaledTime());
        }));
        subscriptions.push_back(events.LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t id) {
            picked.push_back(id);
            // Looked up during the pick itself, since a later look could not tell whether the card
            // was owned before the squad was asked for. It compares with the joystick step's card,
            // so only that step's test reads the result.
            const Data::CardVo* owned = cards->GetFirstCard(Fixture("MoveJoystick").parameters[0]);
            ownedAtPick.push_back(owned && owned->Id == id);
            // As the level's mana bar does: a pick from a spell offer spends the bar.
            battle->spells.ChangeProgress(-battle->spells.MaxProgress());
        }));
        // As the in-game state does: a full mana bar opens the spell offer.
        subscriptions.push_back(events.LevelEvents().OnManaLimitReached()->Subscribe([this](Unit) {
            ++manaLimits;
            // With openOffers off a test can count a filling without an offer opening over the
            // screen.
            if (openOffers) offer->ShowOffer(Ui::CardPopupType::Spells);
        }));
        subscriptions.push_back(events.AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<Services::Analytics::CustomEventData>& e) {
                // Keeps the events that carry a "step_name"; other custom events pass unnoticed.
                for (const auto& [name, value] : e->Parameters().Entries())
                    if (name == "step_name") {
                        analytics.push_back(value);
                        analyticsTimes.push_back(Time::UnscaledTime());
                    }
            }));
        // Counts each AllEnemiesKilled event, those a step raises to open the room as well as
        // those a test raises.
        events.CharacterEvents().OnAllEnemiesKilled().Add([this] { ++roomsCleared; });
        events.InputEvents().OnChangeDirectionJoystick().Add([this](const Vector2& direction) {
            // A direction of zero is how a step halts the squad; other directions are ignored.
            if (direction == Vector2::zero) ++squadStops;
        });
    }
    void TearDown() override
    {
        // The registry is static and would carry the kinds, and the successor's lambda with its
        // pointer to this fixture, into the next test.
        for (const char* kind : Flow::GameplayTutorialStepKinds) UiViewTutorialPresenter::UnregisterStepKind(kind);
        UiViewTutorialPresenter::UnregisterStepKind("Successor");
        // The presenter goes while the container and the screens of the base still exist.
        if (presenter) presenter->Dispose();
        presenter.reset();
        IngameTestBase::TearDown();
    }

    // Returns a copy, so a test can change the info without touching the fixture. An unknown kind
    // marks the test as failed and gives an empty info.
    Data::TutorialStepInfo Fixture(const std::string& kind) const
    {
        for (const auto& info : fixture->GameplayTutorialSteps)
            if (info.internalId == kind) return info;
        ADD_FAILURE() << "no " << kind << " in the fixture";
        return {};
    }

    // The tutorial presenter over these settings, started as the main scene starts it.
    void Build(std::vector<Data::TutorialStepInfo> gameplay)
    {
        auto settings = std::make_shared<Data::TutorialSettings>();
        settings->GameplayTutorialSteps = std::move(gameplay);
        presenter = std::make_shared<UiViewTutorialPresenter>(container->LocalSignalBus(), player, settings, states, hud,
                                                              offer, pause, nullptr, cards, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr);
        presenter->Inject(*container);
        presenter->Initialize();
        // A later Build in the same test shows the same view, and a second subscription would
        // count each closing twice.
        if (viewWatched) return;
        viewWatched = true;
        subscriptions.push_back(presenter->View()->OnAnimateOut()->Subscribe([this](bool) {
            ++dialogsClosed;
            closedAt = Time::UnscaledTime();
        }));
    }
    // The first step, the kind under test (its info from the fixture, as `edit` leaves it)
    // and the successor; the first room opens, so the kind starts.
    void Play(const std::string& kind, const std::function<void(Data::TutorialStepInfo&)>& edit = {})
    {
        Data::TutorialStepInfo info = Fixture(kind);
        // The edit comes before Build, because the settings are checked as soon as the step runs.
        if (edit) edit(info);
        Data::TutorialStepInfo next;
        next.internalId = "Successor";
        Build({Fixture("Initial"), info, next});
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(presenter->Steps().size(), 3u);
        ASSERT_TRUE(presenter->TryStartMoveJoystickTutorial());
    }
    // Index 1 is the kind under test. The cast to a reference throws for a step that is not a
    // dialog step.
    Flow::DialogTutorialStep& Step() { return dynamic_cast<Flow::DialogTutorialStep&>(*presenter->Steps()[1]); }
    // Dialogs set up so far.
    int Shown() { return Step().NextDialogIndex(); }
    // Needs both the saved number and exactly one start of the successor, so a step that completes
    // twice fails too.
    bool Done() const { return player->CurrentTutorialStep() == 2 && successor->activations == 1; }
    Flow::UiViewTutorial& View() { return *presenter->View(); }
    Ui::UiViewsIngameMain& Hud() { return *hud->View(); }

    // Until the shown dialog's page is typed and its controls are enabled.
    void UntilTexts() { Run(View().showDuration + 0.2); }
    // Sends the event straight to the view, whatever lies above it. What a real press would hit is
    // checked with PressedAt.
    void TapView()
    {
        PointerEventData data;
        ExecuteEvents::Execute(View().GetGameObject(), data, ExecuteEvents::pointerUpHandler);
    }
    // The extra frames leave room for what the step does in answer to the end of the closing
    // animation.
    void UntilClosed() { Run(View().hideDuration + 3 * kFrame); }
    // Reads the shown dialog and taps it away.
    void CloseDialog()
    {
        UntilTexts();
        TapView();
        UntilClosed();
    }
    // Null when the offer is empty, which one skip case expects.
    Ui::UiViewCardItem* FirstTile()
    {
        auto& items = offer->View()->CollectionUIViewCardItem->GetItems();
        return items.empty() ? nullptr : items.front().Get();
    }
    void PickFirstTile()
    {
        Ui::UiViewCardItem* tile = FirstTile();
        ASSERT_TRUE(tile);
        Click(tile->cardButton.Get());
        // Time for the pick to take effect, for the offer to close and for the dialog over it to
        // go.
        Run(1.0);
    }
    // Joins the names in the order they came and empties the record, times included. So each call
    // gives only what is new, and analyticsTimes has to be read before it.
    std::string Analytics()
    {
        std::string all;
        for (const auto& name : analytics) all += (all.empty() ? "" : " ") + name;
        analytics.clear();
        analyticsTimes.clear();
        return all;
    }
    bool HandShown() { return View().hand->GetGameObject()->ActiveSelf(); }
    // The object a press at that point of the screen reaches first.
    static GameObject* PressedAt(const Vector2& point)
    {
        // A raycast needs an event system, so one is made when the scene has none.
        if (!EventSystem::current) GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        PointerEventData data(EventSystem::current);
        data.position = point;
        std::vector<RaycastResult> hits;
        EventSystem::current->RaycastAll(data, hits);
        // The first hit is the topmost object; null means that the press reaches nothing.
        return hits.empty() ? nullptr : hits.front().gameObject.Get();
    }
    static GameObject* PressedAtMiddle() { return PressedAt(Vector2(540, 960)); }
    // Climbs from the object itself up through its parents, so the root counts as being under
    // itself and a null object under nothing.
    static bool IsUnder(const GameObject* object, const Component* root)
    {
        for (const Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent())
            if (t == root->GetTransform()) return true;
        return false;
    }
    // The canvas on the touch area's own object. The search includes inactive objects, as a step
    // may have the controls hidden.
    Canvas* InputCanvas()
    {
        auto* input = Hud().GetGameObject()->GetComponentInChildren<Services::InputManager>(true);
        return input ? input->GetGameObject()->GetComponent<Canvas>() : nullptr;
    }
    static Ua::UaService& Ua()
    {
        return *std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
    }

    std::shared_ptr<Data::TutorialSettings> fixture;
    std::shared_ptr<FakeBattle> battle;
    std::shared_ptr<SuccessorStep> successor = std::make_shared<SuccessorStep>();
    std::shared_ptr<Flow::CardsDataService> cards;
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> hud;
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> offer;
    std::shared_ptr<Ui::UiViewInGamePausePresenter> pause;
    std::shared_ptr<UiViewTutorialPresenter> presenter;
    std::vector<int> waves;
    std::vector<float> waveTimes;
    std::vector<std::uint32_t> picked;
    // Runs parallel to `picked`: the entry at an index tells whether that pick was of a card
    // already owned.
    std::vector<bool> ownedAtPick;
    std::vector<std::string> analytics;
    std::vector<float> analyticsTimes;
    int manaLimits = 0;
    int roomsCleared = 0;
    int squadStops = 0;
    int dialogsClosed = 0;
    // The moment the last dialog finished closing, in unscaled time. The boss waves are measured
    // from it, because UntilClosed runs on for some frames.
    float closedAt = -1.0f;
    bool viewWatched = false;
    bool openOffers = true;
};

} // namespace

// Pins the order of the fixture as well as the types: the other tests take step numbers for
// granted, such as 5 for the mana lesson.
TEST_F(GameplayTutorialTest, TheFixtureBuildsEveryKindUnderItsInternalId)
{
    LogCapture capture;
    Build(fixture->GameplayTutorialSteps);
    const auto& steps = presenter->Steps();
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(capture.Count(LogType::Error), 0u) << "every fixture info fits its kind";
    EXPECT_TRUE(dynamic_cast<Flow::MoveJoystickTutorialStep*>(steps[1].get()));
    EXPECT_TRUE(dynamic_cast<Flow::KillDummyTutorialStep*>(steps[2].get()));
    EXPECT_TRUE(dynamic_cast<Flow::NextRoomTutorialStep*>(steps[3].get()));
    EXPECT_TRUE(dynamic_cast<Flow::FirstBattleTutorialStep*>(steps[4].get()));
    EXPECT_TRUE(dynamic_cast<Flow::ManaFillTutorialStep*>(steps[5].get()));
    EXPECT_TRUE(dynamic_cast<Flow::SecondSquadTutorialStep*>(steps[6].get()));
    EXPECT_TRUE(dynamic_cast<Flow::SecondSquadShowOffTutorialStep*>(steps[7].get()));
    EXPECT_TRUE(dynamic_cast<Flow::BossMinionsTutorialStep*>(steps[8].get()));
    EXPECT_TRUE(dynamic_cast<Flow::MeteoriteTutorialStep*>(steps[9].get()));
    EXPECT_TRUE(dynamic_cast<Flow::ShamanTutorialStep*>(steps[10].get()));
    EXPECT_TRUE(dynamic_cast<Flow::BossFightTutorialStep*>(steps[11].get()));
}

// A step that cannot be played must not hold up the tutorial: it logs what is missing and
// completes. Each case spoils one info, for example "Meteorite" cut to 2 dialogs, which gives "3
// dialogs needed, 2 given".
TEST_F(GameplayTutorialTest, SettingsAKindCannotUseAreNamedAndTheStepCompletesAtOnce)
{
    struct Case {
        const char* kind;
        bool dropCard;
        std::size_t dialogs;
        const char* problem;
    };
    const Case cases[] = {
        {"MoveJoystick", true, 1, "no card id in parameters[0]"},
        {"Meteorite", true, 3, "no card id in parameters[0]"},
        {"Meteorite", false, 2, "3 dialogs needed, 2 given"},
        {"SecondSquad", false, 1, "2 dialogs needed, 1 given"},
        {"Shaman", true, 2, "3 dialogs needed, 2 given and no card id in parameters[0]"},
        {"BossFight", false, 1, "2 dialogs needed, 1 given"},
        {"KillDummy", false, 0, "1 dialogs needed, 0 given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.problem);
        LogCapture capture;
        // The previous case left the player at step 2, so both are put back before the next Play.
        player->SetCurrentTutorialStep(0);
        successor->activations = 0;
        Play(c.kind, [&](Data::TutorialStepInfo& info) {
            if (c.dropCard) info.parameters.clear();
            info.dialogsInfo.resize(c.dialogs);
        });
        // The 1 is the step's index in the settings, which together with the kind tells the
        // settings' editor where to look.
        EXPECT_TRUE(capture.Contains(LogType::Error, std::string(UiViewTutorialPresenter::BadStepInfoError) + "1 " +
                                                         c.kind + ": " + c.problem));
        EXPECT_TRUE(Done());
        // The check comes before the step acts, so no wave is requested halfway.
        EXPECT_TRUE(waves.empty());
        // Without this the listeners of the finished presenter would also answer the events of the
        // next case.
        presenter->Dispose();
    }
}

TEST_F(GameplayTutorialTest, MoveJoystickSpawnsTheFirstSquadAndWaitsForAPressOnTheLiftedGameField)
{
    const std::string knight = Fixture("MoveJoystick").parameters[0];
    // The step itself has to give the card, or the ownership check at the pick would prove
    // nothing.
    ASSERT_EQ(cards->GetFirstCard(knight), nullptr) << "the fixture's player owns no such card";
    Play("MoveJoystick");
    EXPECT_FALSE(Hud().ManaBar->ActiveSelf());
    // The squad's delay is held between two times: no pick after 0.25 s, one pick by 0.35 s.
    Run(0.25);
    EXPECT_TRUE(picked.empty());
    Run(0.1);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_TRUE(ownedAtPick[0]) << "the card is owned before its squad is spawned";
    EXPECT_EQ(Shown(), 0);
    Run(0.5);
    EXPECT_EQ(Shown(), 1) << "the dialog half a second after the spawn";
    EXPECT_FALSE(Hud().UiScreensIngameJoyStick->ActiveSelf()) << "hidden under the dialog";
    Run(View().showDuration);
    GameObject* touchArea = Hud().GetGameObject()->GetComponentInChildren<Services::InputManager>(true)->GetGameObject();
    // While the text is typed the field stays under the tutorial view, so an early press cannot
    // end the lesson.
    EXPECT_NE(PressedAtMiddle(), touchArea) << "the tutorial view takes the presses while the text is typed";

    // The knob has a canvas of its own, so it can be sorted above the dimmer without moving the
    // rest of the joystick.
    Canvas* knob = Hud().UiScreensIngameJoyStick->GetTransform()->GetChild(0)->GetGameObject()->GetComponent<Canvas>();
    ASSERT_TRUE(knob);
    EXPECT_FALSE(knob->overrideSorting);
    UntilTexts();
    EXPECT_TRUE(Hud().UiScreensIngameJoyStick->ActiveSelf());
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(knob->overrideSorting) << "the knob is lifted above the dimmer";
    Canvas* input = InputCanvas();
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->overrideSorting);
    EXPECT_EQ(input->sortingOrder, Flow::MoveJoystickTutorialStep::RaisedInputSortingOrder);
    EXPECT_EQ(PressedAtMiddle(), touchArea) << "the game field lies above the tutorial view";

    // Counted before the press, to show that exactly the step's own listener leaves with it.
    const std::size_t listeners = Events().InputEvents().OnPointerDown().Count();
    // The press puts the game field back and starts the closing at once, but the step completes
    // only when the dialog has gone.
    Events().InputEvents().PointerDown(nullptr);
    EXPECT_EQ(input->sortingOrder, 0);
    EXPECT_EQ(Events().InputEvents().OnPointerDown().Count(), listeners - 1);
    EXPECT_FALSE(Done());
    UntilClosed();
    EXPECT_TRUE(Done());
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(knob->overrideSorting);
    EXPECT_EQ(picked.size(), 1u);
    // This lesson reports no analytics step of its own.
    EXPECT_EQ(Analytics(), "");
}

// The dummy's death goes out as a tutorial kill instead of a cleared room, so this step ends with
// the exits shut and the step after it opens them.
TEST_F(GameplayTutorialTest, KillDummyPlacesTheDummyAtTheOriginAndTheTutorialKillCompletesItWithTheRoomShut)
{
    Play("KillDummy");
    // The dialog is due after 3 s: still absent at 2.9 s, present at 3.05 s.
    Run(2.9);
    EXPECT_EQ(Shown(), 0);
    Run(0.15);
    EXPECT_EQ(Shown(), 1);
    // The dummy is asked for only after the dialog, so it cannot be killed behind the text.
    EXPECT_TRUE(waves.empty());
    CloseDialog();
    EXPECT_EQ(waves, std::vector<int>{0});
    ASSERT_TRUE(battle->enemies.nextSpawn);
    EXPECT_EQ(*battle->enemies.nextSpawn, Vector3::zero);
    // Without this switch the death of the only enemy would clear the room as in a normal fight.
    EXPECT_TRUE(battle->enemies.completeDisabled);
    EXPECT_EQ(Analytics(), "tutorial_ingame_target");
    EXPECT_FALSE(Done());

    Events().CharacterEvents().EnemiesKilledTutorial();
    EXPECT_TRUE(Done());
    EXPECT_EQ(roomsCleared, 0) << "the exits stay shut";
}

// The step raises the clearing of the room itself once the text is closed, then waits for the room
// change.
TEST_F(GameplayTutorialTest, NextRoomOpensTheRoomAfterItsDialogAndCompletesInTheNextRoom)
{
    Play("NextRoom");
    EXPECT_EQ(Shown(), 1);
    CloseDialog();
    EXPECT_EQ(roomsCleared, 1);
    EXPECT_FALSE(Done());
    Events().LevelEvents().ChangeRoom(nullptr);
    EXPECT_TRUE(Done());
}

TEST_F(GameplayTutorialTest, FirstBattleShowsTheManaBarAndCompletesWhenWaveZeroIsCleared)
{
    // Hidden by hand, because in the whole run the joystick step does this and Play leaves that
    // step out.
    Hud().ManaBar->SetActive(false);
    Play("FirstBattle");
    EXPECT_TRUE(Hud().ManaBar->ActiveSelf());
    // The squad is halted at the start, so it does not run on while the dialog covers the
    // joystick.
    EXPECT_EQ(squadStops, 1);
    // The dialog is due after half a second: still absent at 0.45 s, present at 0.55 s.
    Run(0.45);
    EXPECT_EQ(Shown(), 0);
    Run(0.1);
    EXPECT_EQ(Shown(), 1);
    CloseDialog();
    EXPECT_EQ(waves, std::vector<int>{0});
    EXPECT_EQ(Analytics(), "tutorial_first_fight");
    // The step listens for wave 0 only, the one it asked for.
    Events().CharacterEvents().EnemiesWaveCleared(1);
    EXPECT_FALSE(Done());
    Events().CharacterEvents().EnemiesWaveCleared(0);
    EXPECT_TRUE(Done());
}

TEST_F(GameplayTutorialTest, ManaFillPulsesTheManaBarThenAsksForWaveOneAndCompletesAtOnce)
{
    Play("ManaFill");
    EXPECT_EQ(Shown(), 1);
    Transform* bar = Hud().ManaBar->GetTransform();
    // Taken before the text is done, as the pulse starts with the controls.
    const Vector3 scale = bar->LocalScale();
    UntilTexts();
    EXPECT_FALSE(HandShown()) << "no hand for the bar";
    Run(0.25);
    EXPECT_GT(bar->LocalScale().x, scale.x) << "the bar pulses";
    Canvas* lifted = Hud().ManaBar->GetComponent<Canvas>();
    ASSERT_TRUE(lifted);
    EXPECT_TRUE(lifted->overrideSorting) << "above the dimmer";
    TapView();
    UntilClosed();
    EXPECT_EQ(waves, std::vector<int>{1});
    EXPECT_EQ(Analytics(), "tutorial_ingame_elixir");
    // Complete without a clearing of wave 1: the next step has to be waiting already when that
    // wave fills the bar.
    EXPECT_TRUE(Done());
    EXPECT_FALSE(lifted->overrideSorting);
    // An ordinary end stops the pulse at whatever scale it has reached; only a skip puts the bar's
    // own scale back.
    const Vector3 stopped = bar->LocalScale();
    Run(0.3);
    EXPECT_EQ(bar->LocalScale(), stopped) << "the pulse stopped where it stood";
}

// The step locks the bar at its start, so the next filling shows a dialog instead of the offer.
// Closing that dialog lets the step raise the full-bar event itself, and the offer opens under the
// second dialog with the one forced card.
TEST_F(GameplayTutorialTest, SecondSquadTakesTheNextFillingOverAndOnlyTheForcedPickClosesItsLastDialog)
{
    Play("SecondSquad");
    EXPECT_TRUE(battle->spells.LockCompleteEvent());
    EXPECT_EQ(Shown(), 0) << "nothing until the bar fills";
    battle->spells.ChangeProgress(1.0f);
    EXPECT_EQ(manaLimits, 0) << "the filling is the tutorial's";
    EXPECT_EQ(Shown(), 1);
    CloseDialog();
    EXPECT_EQ(manaLimits, 1) << "dialog 0 opens the offer";
    EXPECT_TRUE(presenter->IsShow()) << "the tutorial stays over the offer";
    EXPECT_FALSE(Hud().UiScreensIngameJoyStick->ActiveSelf());
    ASSERT_TRUE(offer->IsShow());
    auto& tiles = offer->View()->CollectionUIViewCardItem->GetItems();
    ASSERT_EQ(tiles.size(), 1u) << "forced to the one card";
    const std::string ranger = Fixture("SecondSquad").parameters[0];
    ASSERT_TRUE(cards->GetFirstCard(ranger));
    // Dialog 1 is set up in the same moment as the offer, so the player gets no chance to use the
    // offer without it.
    EXPECT_EQ(Shown(), 2);

    UntilTexts();
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(IsUnder(PressedAtMiddle(), FirstTile())) << "the forced card is lifted above the dimmer";
    // Near the corner there is no card, so a press there has to end at the tutorial view and not
    // at the offer below.
    EXPECT_EQ(PressedAt(Vector2(20, 20)), View().GetGameObject()) << "the dimmer lies over the offer, which moved itself last";
    TapView();
    UntilClosed();
    // The one closing is that of dialog 0; the tap on dialog 1 added none.
    EXPECT_EQ(dialogsClosed, 1) << "a tap does not close the last dialog";
    PickFirstTile();
    // The picked id is that of the owned card, so the offer and the player's cards agree.
    EXPECT_EQ(picked, std::vector<std::uint32_t>{cards->GetFirstCard(ranger)->Id});
    EXPECT_TRUE(Done());
    EXPECT_FALSE(HandShown());

    openOffers = false;
    // A full bar would not report again, so the test makes sure it starts from empty.
    battle->spells.SetProgress(0.0f);
    battle->spells.ChangeProgress(1.0f);
    EXPECT_EQ(manaLimits, 2) << "only one filling was taken over";
}

// The room can be left before or after the dialog is closed, and either way has to end the step.
// The dialog itself ends nothing.
TEST_F(GameplayTutorialTest, SecondSquadShowOffShowsItsDialogOnlyAfterTheNormalClearAndEndsInTheNextRoom)
{
    for (bool leaveWithDialogUp : {false, true}) {
        SCOPED_TRACE(leaveWithDialogUp ? "left with the dialog up" : "left after the dialog");
        player->SetCurrentTutorialStep(0);
        successor->activations = 0;
        waves.clear();
        Play("SecondSquadShowOff");
        // The wave is requested at once, without a dialog before it.
        EXPECT_EQ(waves, std::vector<int>{2});
        Run(1.0);
        EXPECT_EQ(Shown(), 0);
        Events().CharacterEvents().AllEnemiesKilled();
        EXPECT_EQ(Shown(), 1);
        if (!leaveWithDialogUp) {
            CloseDialog();
            EXPECT_FALSE(Done()) << "the end of the dialog does not finish the step";
        } else {
            UntilTexts();
        }
        Events().LevelEvents().ChangeRoom(nullptr);
        EXPECT_TRUE(Done());
        // A second clearing after the step's end must not bring the dialog back.
        Events().CharacterEvents().AllEnemiesKilled();
        EXPECT_EQ(Shown(), 1) << "the one-shot listener is gone";
        presenter->Dispose();
        // In the second case the dialog is still up, and the view is shared with the next
        // presenter, so it is closed here.
        presenter->Hide();
    }
}

// The step freezes the battle, so its own delays must run in unscaled time. With scaled time they
// would stand still for good at a time scale of 0.
TEST_F(GameplayTutorialTest, BossMinionsFreezesTheBattleAndSpawnsTheWavesHalfASecondApartInRealTime)
{
    Time::SetTimeScale(2.0f); // the developer menu's speed changes nothing
    Play("BossMinions");
    EXPECT_EQ(squadStops, 1);
    EXPECT_EQ(Shown(), 1);
    CloseDialog();
    EXPECT_EQ(Shown(), 2) << "the next dialog at once";
    EXPECT_TRUE(presenter->IsShow());
    EXPECT_FALSE(Hud().UiScreensIngameJoyStick->ActiveSelf());
    // The time scale is still the one set above: the freeze comes after the second dialog, not
    // between the two.
    EXPECT_EQ(Time::TimeScale(), 2.0f);
    UntilTexts();
    TapView();
    UntilClosed();
    const float start = closedAt;
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // Longer than the 2.6 s that the whole sequence takes after the closing.
    Run(3.0);
    ASSERT_EQ(waves, (std::vector<int>{0, 1, 2}));
    // The first wave comes 0.1 s after the closing and the others 0.5 s apart. Analytics follows
    // at 1.6 s and the next step at 2.6 s. The tolerance is one and a half frames, as each of them
    // can act only on a frame.
    const float delays[] = {0.1f, 0.6f, 1.1f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(waveTimes[i] - start, delays[i], 1.5 * kFrame) << "wave " << i;
    ASSERT_EQ(analyticsTimes.size(), 1u);
    EXPECT_NEAR(analyticsTimes[0] - start, 1.6f, 1.5 * kFrame);
    EXPECT_EQ(Analytics(), "tutorial_ingame_boss_demo_spawn");
    ASSERT_TRUE(Done());
    EXPECT_NEAR(successor->startedAt - start, 2.6f, 1.5 * kFrame);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "left frozen for the next step";
}

// The room opens when two things have happened, the pick of the spell and the tutorial kill, in
// either order. Both orders are played, because the last dialog comes up with the offer gone in
// one and still open in the other.
TEST_F(GameplayTutorialTest, MeteoriteShowersManaForcesTheSpellAndOpensTheRoomOnceWhicheverOfPickAndKillComesLast)
{
    for (bool pickFirst : {true, false}) {
        SCOPED_TRACE(pickFirst ? "pick, then kill" : "kill, then pick");
        player->SetCurrentTutorialStep(0);
        successor->activations = 0;
        roomsCleared = 0;
        battle->spells.Reset();
        // Works on a copy of the children, because destroying them can change the list being
        // walked.
        for (Transform* child : std::vector<Transform*>(battle->level->GetTransform()->Children()))
            Destroy(child->GetGameObject());
        // One frame lets the destruction take effect; otherwise old loot would spoil the count of
        // children.
        Runtime::Step(kFrame);
        Time::SetTimeScale(0.0f); // as the boss demo leaves it

        Play("Meteorite");
        EXPECT_EQ(Shown(), 1);
        // The loot comes only after the dialog, together with the return of normal time.
        EXPECT_EQ(battle->level->GetTransform()->ChildCount(), 0);
        CloseDialog();
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        const auto& shower = battle->level->GetTransform()->Children();
        ASSERT_EQ(shower.size(), static_cast<std::size_t>(Flow::BabkaManaLoot::Count));
        std::set<int> yaws;
        for (Transform* t : shower) {
            EXPECT_EQ(t->GetGameObject()->Name(), "ContainerLoot");
            EXPECT_TRUE(t->GetGameObject()->GetComponent<Level::ContainerLoot>());
            // All pieces start from one point and differ only in the way they are turned.
            EXPECT_LT((t->Position() - Vector3(0, 0, -10)).Magnitude(), 1e-4f);
            const float yaw = t->EulerAngles().y;
            EXPECT_NEAR(yaw, std::round(yaw), 0.01f);
            // The rounding and the remainder bring angles such as 359.999 to 0, so that one
            // direction is not counted as two.
            yaws.insert(static_cast<int>(std::lround(yaw)) % 360);
        }
        EXPECT_GT(yaws.size(), 1u) << "turned at random";
        const auto* loot = shower.front()->GetGameObject()->GetComponent<Level::ContainerLoot>();
        EXPECT_FLOAT_EQ(loot->UltimateProgress(), 0.025f);
        EXPECT_EQ(loot->ManaVisualCount(), 1);
        // The enemies die from the spell before the step is ready to open the room, so the usual
        // clearing is held back.
        EXPECT_TRUE(battle->enemies.completeDisabled);

        // The shower fills the bar, which opens the offer in the normal way.
        battle->spells.ChangeProgress(1.0f);
        // Unlike the squad step, this one does not lock the bar, so the filling goes out as the
        // level's own event.
        ASSERT_TRUE(offer->IsShow());
        ASSERT_EQ(offer->View()->CollectionUIViewCardItem->GetItems().size(), 1u);
        const std::string meteor = Fixture("Meteorite").parameters[0];
        ASSERT_TRUE(cards->GetFirstCard(meteor));
        EXPECT_EQ(Shown(), 2);
        UntilTexts();
        EXPECT_TRUE(HandShown());
        // Compared with a count taken here, since the closings of the earlier case are still in
        // the total.
        const int closed = dialogsClosed;
        TapView();
        UntilClosed();
        EXPECT_EQ(dialogsClosed, closed) << "only the pick closes dialog 1";

        if (pickFirst) {
            PickFirstTile();
            EXPECT_EQ(Analytics(), "tutorial_ingame_meteor");
            EXPECT_FALSE(HandShown());
            // The pick alone is not enough; the room waits for the kill and for the text that
            // follows it.
            EXPECT_EQ(roomsCleared, 0);
            Events().CharacterEvents().EnemiesKilledTutorial();
            EXPECT_EQ(Shown(), 3);
            CloseDialog();
        } else {
            // Killed with the offer still open: the text comes up at once, but the room stays shut
            // until the spell is picked.
            Events().CharacterEvents().EnemiesKilledTutorial();
            EXPECT_EQ(Shown(), 3) << "dialog 2 over the offer";
            EXPECT_EQ(roomsCleared, 0);
            PickFirstTile();
            EXPECT_EQ(Analytics(), "tutorial_ingame_meteor");
        }
        EXPECT_EQ(roomsCleared, 1) << "the room opens once";
        EXPECT_FALSE(Done());
        Events().LevelEvents().ChangeRoom(nullptr);
        EXPECT_TRUE(Done());
        // Entering the next room completes the step without clearing the room a second time.
        EXPECT_EQ(roomsCleared, 1);
        presenter->Dispose();
    }
}

// The second dialog needs both wave 0 cleared and a full bar. If the wave ends first, the step
// fills the bar itself, so the lesson cannot get stuck for lack of mana.
TEST_F(GameplayTutorialTest, ShamanFillsTheBarWhenWaveZeroIsClearedFirstAndForcesTheShamansSquad)
{
    for (bool clearedFirst : {true, false}) {
        SCOPED_TRACE(clearedFirst ? "wave 0 cleared before the bar is full" : "the bar full before wave 0 is cleared");
        player->SetCurrentTutorialStep(0);
        successor->activations = 0;
        waves.clear();
        manaLimits = 0;
        battle->spells.Reset();
        squadStops = 0;

        Play("Shaman");
        EXPECT_EQ(squadStops, 1);
        EXPECT_TRUE(battle->spells.LockCompleteEvent());
        EXPECT_EQ(Shown(), 1);
        CloseDialog();
        EXPECT_EQ(waves, std::vector<int>{0});
        EXPECT_EQ(Analytics(), "tutorial_ingame_drummer_first_wave");
        // Neither condition is met yet, so the first dialog is still the only one shown.
        EXPECT_EQ(Shown(), 1);

        if (clearedFirst) {
            // The bar is empty here, so the step has to fill it. The filling arrives through the
            // lock and brings up the second dialog.
            Events().CharacterEvents().EnemiesWaveCleared(0);
            EXPECT_EQ(battle->spells.cheatFills, 1);
        } else {
            // The filling comes first and releases the lock, and the clearing then completes the
            // pair.
            battle->spells.ChangeProgress(1.0f);
            Events().CharacterEvents().EnemiesWaveCleared(0);
            EXPECT_EQ(battle->spells.cheatFills, 0) << "the full bar is not filled again";
        }
        // A repeated clearing must neither fill the bar again nor bring up another dialog.
        Events().CharacterEvents().EnemiesWaveCleared(0);
        EXPECT_LE(battle->spells.cheatFills, 1);
        EXPECT_EQ(manaLimits, 0) << "the filling is the tutorial's";
        EXPECT_EQ(Shown(), 2);

        CloseDialog();
        // The step raises the full-bar event itself, as its lock kept the real one from the level.
        EXPECT_EQ(manaLimits, 1) << "dialog 1 opens the offer";
        ASSERT_TRUE(offer->IsShow());
        EXPECT_EQ(Analytics(), "tutorial_ingame_drummer");
        EXPECT_EQ(offer->View()->CollectionUIViewCardItem->GetItems().size(), 1u);
        EXPECT_EQ(Shown(), 3);
        UntilTexts();
        TapView();
        UntilClosed();
        EXPECT_FALSE(Done()) << "a tap does not close the last dialog";
        PickFirstTile();
        const Data::CardVo* shaman = cards->GetFirstCard(Fixture("Shaman").parameters[0]);
        ASSERT_TRUE(shaman);
        // The last entry is read because the picks of both cases are in the list.
        EXPECT_EQ(picked.back(), shaman->Id);
        EXPECT_TRUE(Done());
        presenter->Dispose();
    }
}

// Two waves with a dialog after each. After the last dialog the step drops its own streams but is
// not complete: it waits for the exit arc with a plain listener, which has to survive until then
// and go once it has fired.
TEST_F(GameplayTutorialTest, BossFightPlaysWavesOneAndTwoAndTheExitArcCompletesIt)
{
    Play("BossFight");
    EXPECT_EQ(squadStops, 1);
    EXPECT_EQ(Analytics(), "tutorial_ingame_drummer_second_wave");
    EXPECT_EQ(waves, std::vector<int>{1});
    EXPECT_EQ(Shown(), 0);
    Events().CharacterEvents().EnemiesWaveCleared(0);
    EXPECT_EQ(Shown(), 0) << "other waves are ignored";
    Events().CharacterEvents().EnemiesWaveCleared(1);
    EXPECT_EQ(Shown(), 1);
    CloseDialog();
    EXPECT_EQ(waves, (std::vector<int>{1, 2}));
    EXPECT_EQ(Analytics(), "tutorial_ingame_drummer_boss_wave");
    // The boss's death must not open the room, because the step opens it itself after its last
    // dialog.
    EXPECT_TRUE(battle->enemies.completeDisabled);
    EXPECT_FALSE(Done());

    Events().CharacterEvents().EnemiesWaveCleared(2);
    EXPECT_EQ(Shown(), 2);
    // Counted before the closing, since that is what adds the arc listener.
    const std::size_t arcListeners = Events().LevelEvents().OnArcEntered().Count();
    CloseDialog();
    EXPECT_EQ(roomsCleared, 1);
    EXPECT_FALSE(Done());
    EXPECT_FALSE(Step().IsActive()) << "the step's own streams are dropped";
    EXPECT_EQ(Events().LevelEvents().OnArcEntered().Count(), arcListeners + 1) << "the arc listener stays";
    // With the step's streams dropped, another clearing of wave 2 must not bring the dialog back.
    Events().CharacterEvents().EnemiesWaveCleared(2);
    EXPECT_FALSE(presenter->IsShow());

    Events().LevelEvents().ArcEntered();
    EXPECT_TRUE(Done());
    EXPECT_EQ(Events().LevelEvents().OnArcEntered().Count(), arcListeners);
    // A second passage through the arc must not complete anything again, or the step after this
    // one would be passed over.
    Events().LevelEvents().ArcEntered();
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
    EXPECT_EQ(successor->activations, 1);
}

// These three kinds wait on plain event listeners, which do not go away with the step's own
// streams. Each is brought to the point where its listener is in place, then skipped in both ways,
// and the events it waited for are raised.
TEST_F(GameplayTutorialTest, AStepEndedByASkipNeverActsOnALaterPressKillOrArc)
{
    struct Case {
        const char* kind;
        bool wholeTutorial;
    };
    for (const Case& c : {Case{"MoveJoystick", false}, Case{"MoveJoystick", true}, Case{"SecondSquadShowOff", false},
                          Case{"SecondSquadShowOff", true}, Case{"BossFight", false}, Case{"BossFight", true}}) {
        SCOPED_TRACE(std::string(c.kind) +
                     (c.wholeTutorial ? ", the whole tutorial skipped" : ", the gameplay run skipped"));
        player->SetCurrentTutorialStep(0);
        successor->activations = 0;
        // The counts before Play are the baseline that each skip has to restore exactly, whatever
        // else listens.
        const std::size_t presses = Events().InputEvents().OnPointerDown().Count();
        const std::size_t clears = Events().CharacterEvents().OnAllEnemiesKilled().Count();
        const std::size_t arcs = Events().LevelEvents().OnArcEntered().Count();
        Play(c.kind);
        const std::string kind = c.kind;
        if (kind == "MoveJoystick") {
            Run(0.8);
            UntilTexts();
            ASSERT_EQ(Events().InputEvents().OnPointerDown().Count(), presses + 1);
        } else if (kind == "SecondSquadShowOff") {
            ASSERT_EQ(Events().CharacterEvents().OnAllEnemiesKilled().Count(), clears + 1);
        } else {
            // The arc listener exists only after the second dialog, so both waves and both dialogs
            // are played first.
            Events().CharacterEvents().EnemiesWaveCleared(1);
            CloseDialog();
            Events().CharacterEvents().EnemiesWaveCleared(2);
            CloseDialog();
            ASSERT_EQ(Events().LevelEvents().OnArcEntered().Count(), arcs + 1);
        }
        const int closed = dialogsClosed;
        if (c.wholeTutorial)
            Ua().Gameplay().SkipTutorial();
        else
            Ua().Gameplay().SkipGameplayTutorial();
        // The two skips may leave different numbers, so the test notes where this one led and
        // requires only that it moved on and then stays.
        const int skippedTo = player->CurrentTutorialStep();
        EXPECT_NE(skippedTo, 1);

        EXPECT_EQ(Events().InputEvents().OnPointerDown().Count(), presses);
        EXPECT_EQ(Events().CharacterEvents().OnAllEnemiesKilled().Count(), clears);
        EXPECT_EQ(Events().LevelEvents().OnArcEntered().Count(), arcs);
        if (Canvas* input = InputCanvas()) {
            EXPECT_EQ(input->sortingOrder, 0) << "the game field is back under the view";
        }
        const int shown = Shown();
        // All three events are raised for each kind, so a listener left by any of them would show.
        Events().InputEvents().PointerDown(nullptr);
        Events().CharacterEvents().AllEnemiesKilled();
        Events().LevelEvents().ArcEntered();
        // A dialog that wrongly started to close would need some time before it is counted.
        Run(0.5);
        EXPECT_EQ(dialogsClosed, closed) << "no dialog was closed by the press";
        EXPECT_EQ(Shown(), shown) << "no dialog was shown by the kill";
        EXPECT_EQ(player->CurrentTutorialStep(), skippedTo);
        EXPECT_EQ(successor->activations, 0);
        presenter->Dispose();
        presenter->Hide();
    }
}

// Either skip, wherever it comes, leaves the battle's screens and services as the end of
// the gameplay run would: the way home, the mana bar and the joystick shown, nothing lifted
// or pulsing, time running, the room's clearing and the next offer the game's own again.
TEST_F(GameplayTutorialTest, ASkipPutsBackWhatTheSkippedStepsHidLiftedFrozeOrTookOver)
{
    struct Case {
        const char* kind;
        std::function<void()> reach; // from the kind's start to the moment of the skip
        std::function<void()> check; // what the skip put back besides the common part
    };
    Transform* bar = Hud().ManaBar->GetTransform();
    // Taken before the first case, as a pulse would change it.
    const Vector3 barScale = bar->LocalScale();
    Canvas* barCanvas = Hud().ManaBar->GetComponent<Canvas>();
    // Each entry stops the kind at a moment when something is still hidden, lifted, frozen or
    // taken over. The common part after the skip checks the way home, the joystick, the dialog and
    // the hand.
    const std::vector<Case> cases = {
        {"MoveJoystick", [&] { Run(0.9); }, // the dialog typing, the joystick hidden
         [&] { EXPECT_TRUE(Hud().ManaBar->ActiveSelf()) << "the bar the step hid"; }},
        {"MoveJoystick", [&] { Run(0.8); UntilTexts(); },
         [&] {
             EXPECT_TRUE(Hud().ManaBar->ActiveSelf());
             Canvas* knob = Hud().UiScreensIngameJoyStick->GetTransform()->GetChild(0)->GetGameObject()->GetComponent<Canvas>();
             EXPECT_FALSE(knob->overrideSorting) << "the knob back under the dimmer";
             EXPECT_EQ(InputCanvas()->sortingOrder, 0);
         }},
        {"KillDummy", [&] { Run(3.05); CloseDialog(); },
         [&] {
             // The step ends here by a skip and not by the dummy's death, so a switch left on
             // would swallow the clearing of a later room.
             EXPECT_FALSE(battle->enemies.completeDisabled) << "the next room's clearing opens it";
             EXPECT_FALSE(battle->enemies.nextSpawn);
         }},
        {"ManaFill", [&] { UntilTexts(); Run(0.25); },
         [&] {
             EXPECT_FALSE(barCanvas->overrideSorting);
             EXPECT_EQ(bar->LocalScale(), barScale) << "at its own scale";
         }},
        {"SecondSquad", [] {}, [&] { EXPECT_FALSE(battle->spells.LockCompleteEvent()); }},
        {"SecondSquad", [&] { battle->spells.ChangeProgress(1.0f); UntilTexts(); },
         [&] {
             LogCapture quiet; // the player owns no spell: the offer is empty
             // Asks for an ordinary offer after the skip; a forced card left behind would show up
             // in it as a tile.
             offer->ShowOffer(Ui::CardPopupType::Spells);
             EXPECT_EQ(FirstTile(), nullptr) << "the next offer is not the forced squad";
         }},
        {"BossMinions", [&] { CloseDialog(); UntilTexts(); TapView(); UntilClosed(); },
         [] { EXPECT_EQ(Time::TimeScale(), 1.0f); }},
    };
    for (const bool whole : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + (whole ? ", the whole tutorial skipped" : ", the gameplay run skipped"));
            player->SetCurrentTutorialStep(0);
            // A case that froze time must not decide how the next one starts, so the common values
            // are put back first.
            Time::SetTimeScale(1.0f);
            battle->spells.Reset();
            // Assigned in place, so the battle registered in SetUp goes on handing out the same
            // address.
            battle->enemies = FakeEnemies();
            Play(c.kind);
            c.reach();
            // Makes sure the button is hidden at the moment of the skip; otherwise finding it
            // shown afterwards would mean nothing.
            ASSERT_FALSE(pause->View()->ButtonHome->GetGameObject()->ActiveSelf()) << "the way home is held back";
            if (whole)
                Ua().Gameplay().SkipTutorial();
            else
                Ua().Gameplay().SkipGameplayTutorial();
            EXPECT_TRUE(pause->View()->ButtonHome->GetGameObject()->ActiveSelf());
            EXPECT_TRUE(Hud().UiScreensIngameJoyStick->ActiveSelf());
            EXPECT_FALSE(presenter->IsShow());
            EXPECT_FALSE(HandShown());
            c.check();
            presenter->Dispose();
            offer->Hide();
            // The offer's closing tween ends before the next case starts.
            Run(1.0);
        }
}

// The single tests replace the steps around the one they play; here each step gets the battle as
// the one before left it. The saved number is the index of the step now playing, so 2 means that
// the joystick step at index 1 is complete.
TEST_F(GameplayTutorialTest, TheWholeRunPlaysItsStepsInOrderEachLeavingTheBattleAsTheNextExpects)
{
    Build(fixture->GameplayTutorialSteps);
    ASSERT_TRUE(presenter->TryStartMoveJoystickTutorial());
    auto at = [this] { return player->CurrentTutorialStep(); };
    auto fillBar = [this] {
        // The bar may still be full, and a full bar reports no new filling.
        battle->spells.SetProgress(0.0f);
        battle->spells.ChangeProgress(1.0f);
    };
    auto pickOffer = [this] {
        UntilTexts();
        PickFirstTile();
        UntilClosed();
    };

    Run(0.8); // MoveJoystick
    UntilTexts();
    Events().InputEvents().PointerDown(nullptr);
    UntilClosed();
    ASSERT_EQ(at(), 2);
    // Runs for the step's own constant, so a changed delay does not break this test.
    Run(Flow::KillDummyTutorialStep::DialogDelay);
    CloseDialog();
    Events().CharacterEvents().EnemiesKilledTutorial();
    ASSERT_EQ(at(), 3);
    CloseDialog(); // NextRoom
    Events().LevelEvents().ChangeRoom(nullptr);
    ASSERT_EQ(at(), 4);
    Run(0.5); // FirstBattle
    CloseDialog();
    Events().CharacterEvents().EnemiesWaveCleared(0);
    ASSERT_EQ(at(), 5);
    CloseDialog(); // ManaFill
    ASSERT_EQ(at(), 6);
    // Reaches the waiting step through the lock it has set, and not as the level's full-bar event.
    fillBar(); // SecondSquad
    CloseDialog();
    pickOffer();
    ASSERT_EQ(at(), 7);
    Events().CharacterEvents().AllEnemiesKilled(); // SecondSquadShowOff
    CloseDialog();
    Events().LevelEvents().ChangeRoom(nullptr);
    ASSERT_EQ(at(), 8);
    CloseDialog(); // BossMinions
    CloseDialog();
    // The demo needs 2.6 s of unscaled time after its last dialog before the next step starts.
    Run(2.7);
    ASSERT_EQ(at(), 9);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    CloseDialog(); // Meteorite
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // Stands in for the squad collecting the loot, which nobody does here.
    fillBar();
    pickOffer();
    Events().CharacterEvents().EnemiesKilledTutorial();
    CloseDialog();
    Events().LevelEvents().ChangeRoom(nullptr);
    ASSERT_EQ(at(), 10);
    CloseDialog(); // Shaman
    // The bar is empty at this point, so the step fills it and the next dialog follows without
    // help from the test.
    Events().CharacterEvents().EnemiesWaveCleared(0);
    CloseDialog();
    pickOffer();
    ASSERT_EQ(at(), 11);
    Events().CharacterEvents().EnemiesWaveCleared(1); // BossFight
    CloseDialog();
    Events().CharacterEvents().EnemiesWaveCleared(2);
    CloseDialog();
    Events().LevelEvents().ArcEntered();
    // The steps have the indices 0 to 11, so 12 means past the last one.
    EXPECT_EQ(at(), 12);
    EXPECT_FALSE(presenter->IsGameplayTutorialActive());

    // By step: the dummy 0, the first battle 0, the mana lesson 1, the show-off 2, the boss demo
    // 0, 1 and 2, the shaman 0, the boss fight 1 and 2.
    EXPECT_EQ(waves, (std::vector<int>{0, 0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(Analytics(), "tutorial_ingame_target tutorial_first_fight tutorial_ingame_elixir "
                           "tutorial_ingame_boss_demo_spawn tutorial_ingame_meteor tutorial_ingame_drummer_first_wave "
                           "tutorial_ingame_drummer tutorial_ingame_drummer_second_wave tutorial_ingame_drummer_boss_wave");
    std::vector<std::uint32_t> forced;
    // The ids are looked up after the run, because the steps give the player these cards only
    // while they play.
    for (const char* kind : {"MoveJoystick", "SecondSquad", "Meteorite", "Shaman"})
        forced.push_back(cards->GetFirstCard(Fixture(kind).parameters[0])->Id);
    EXPECT_EQ(picked, forced) << "each forced card picked once, in order";
    EXPECT_EQ(manaLimits, 3) << "the two steps' own offers and the meteor's, opened by the shower's filling";
    EXPECT_EQ(roomsCleared, 4) << "NextRoom, the show-off's clear, Meteorite, BossFight";
}

// --- the main scene ---

class GameplayTutorialSceneTest : public FlowTest::FlowTestBase {};

// The kinds are taken out of the static registry first, so they can be known afterwards only if
// booting the scene registered them.
TEST_F(GameplayTutorialSceneTest, TheMainSceneRegistersTheKindsAndHandsTheTutorialTheScreensTheyUse)
{
    for (const char* kind : Flow::GameplayTutorialStepKinds) UiViewTutorialPresenter::UnregisterStepKind(kind);
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto tutorial = container->Resolve<UiViewTutorialPresenter>();
    ASSERT_TRUE(tutorial);
    EXPECT_TRUE(tutorial->IngameMainPresenter());
    EXPECT_TRUE(tutorial->IngameCardSelectPresenter());
    EXPECT_TRUE(tutorial->CardsDataService());

    // A second presenter over the fixture's settings, built only to see which kinds it knows; it
    // is not started.
    auto built = std::make_shared<UiViewTutorialPresenter>(container->LocalSignalBus(), container->Resolve<Flow::IPlayer>(),
                                                           FixtureSettings(), nullptr);
    EXPECT_EQ(built->Steps().size(), 12u) << "every kind of the fixture is known";
}

// The one step played without the fakes: the real battle has to offer the level, the mana bar and
// the enemy service that the steps ask for, and the squad has to appear as heroes.
TEST_F(GameplayTutorialSceneTest, InTheRealBattleTheJoystickStepSpawnsTheFirstSquadAndEndsWithTheFirstPress)
{
    auto settings = SetTutorialEnabled(true);
    ASSERT_TRUE(settings);
    auto fixture = FixtureSettings();
    // Only the first two steps, so the run is over after the joystick step. The change is made
    // before the boot, since the scene binds these settings.
    settings->GameplayTutorialSteps = {fixture->GameplayTutorialSteps[0], fixture->GameplayTutorialSteps[1]};
    Data::DataHub::Instance().HeroesGroup()->progressiveGroupSize = true;
    auto container = BootMain();
    ASSERT_TRUE(container);
    auto player = container->Resolve<Flow::IPlayer>();
    // Two frames bring the game to the first room, whose opening starts the step.
    Runtime::Step();
    Runtime::Step();
    ASSERT_EQ(player->CurrentTutorialStep(), 1) << "the first room started the joystick step";

    auto battle = Flow::ITutorialBattle::FromServicesHub();
    auto* level = Services::ServicesHub::Instance().LevelService()->ActiveLevelController();
    ASSERT_TRUE(level);
    EXPECT_EQ(battle->LevelTransform(), level->GetTransform());
    EXPECT_EQ(battle->SpellsController(), level->UltimateController());
    EXPECT_TRUE(battle->SpellsController());
    EXPECT_EQ(battle->EnemyService(), Services::ServicesHub::Instance().EnemyService().get());

    // A reference to the service's own list, so the squad shows up in it later without asking
    // again.
    auto& heroes = Services::ServicesHub::Instance().HeroesGroupService()->Heroes();
    EXPECT_TRUE(heroes.empty());
    for (int frame = 0; frame < 60; ++frame) Runtime::Step();
    EXPECT_FALSE(heroes.empty()) << "the first squad";
    auto tutorial = container->Resolve<UiViewTutorialPresenter>();
    EXPECT_TRUE(tutorial->IsShow());
    // Gives the text time to finish, because a press counts only once the step listens for it.
    for (int frame = 0; frame < 30; ++frame) Runtime::Step();

    Services::ServicesHub::Instance().EventsService()->InputEvents().PointerDown(nullptr);
    for (int frame = 0; frame < 30; ++frame) Runtime::Step();
    EXPECT_EQ(player->CurrentTutorialStep(), 2);
    EXPECT_FALSE(tutorial->IsGameplayTutorialActive());
    // The steps were written into the loaded asset itself, so they are taken out again before
    // another test loads it.
    settings->GameplayTutorialSteps.clear();
}
