// The HUD presenter over the content's HUD template: the room markers rebuilt at each
// level start and their fade on game time, the room-cleared banner on unscaled time and
// its stop on hide, the pause request, the joystick while input is blocked, and the
// tutorial's sorting lift.
#include "tests/ui/ingame/IngameFixture.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/services/data/DataHub.h"

using namespace IngameTest;
using Brimrock::Ui::UiViewsIngameMain;
using Brimrock::Ui::UiViewsIngameMainPresenter;

namespace {

// Drives the HUD from outside, through level events, signals, clicks and the time scale, and reads
// the outcome from its view, its presenter or the shared note log. The fixture binds and starts
// the presenter once per test and keeps the view for direct access. Much of the checking is about
// clocks: the markers fade on game time while the banner ignores the time scale, so tests set the
// scale to 0 to tell them apart. Waits are chosen slightly before or after the end of a delay, and
// changing a duration means changing them too.
class IngameHud : public IngameTestBase {
protected:
    void SetUp() override
    {
        IngameTestBase::SetUp();
        Bind<UiViewsIngameMain, UiViewsIngameMainPresenter>("Prefabs/Ui/UiViewsIngameMain");
        Start();
        hud = Get<UiViewsIngameMainPresenter>();
        view = hud->View();
        ASSERT_TRUE(view);
        // Stops here if the template lacks a part, since the tests go on to use the parts without
        // checks of their own.
        ASSERT_EQ(view->MissingParts(), "");
    }

    // The markers share the canvas group on their root, so one value stands for all of them.
    float MarkerAlpha() const
    {
        Transform* root = view->CollectionLocationProgressBarItems->GetCollectionRoot();
        return root->GetGameObject()->GetComponent<CanvasGroup>()->alpha;
    }
    // A reference into the shared content record: writing to it changes what the next level start
    // builds.
    static Data::Location& CurrentLocation() { return *Data::DataHub::Instance().Locations()->CurrentLocation(); }
    void StartLevel() { Events().LevelEvents().StartLevel(nullptr); }
    GameObject* Banner() const { return view->LevelClearedRoot.Get(); }

    std::shared_ptr<UiViewsIngameMainPresenter> hud;
    UiViewsIngameMain* view = nullptr;
};

} // namespace

TEST_F(IngameHud, EachLevelStartRebuildsOneMarkerPerRoomWithTheLastOneFinal)
{
    EXPECT_TRUE(view->IsShow()) << "the HUD starts as its template has it";
    const int contentRooms = CurrentLocation().LevelsCount();
    // With two or more rooms first and one after, the second pass has to shrink the row, and the
    // final mark is tested on rooms that must not have it.
    ASSERT_GE(contentRooms, 2);
    for (int rooms : {contentRooms, 1}) {
        SCOPED_TRACE(rooms);
        CurrentLocation().levelsCount = rooms;
        StartLevel();
        Frames(1); // the markers of the level before are gone at the end of the frame
        const auto& markers = view->CollectionLocationProgressBarItems->GetItems();
        ASSERT_EQ(static_cast<int>(markers.size()), rooms);
        // Counts the objects as well as the list, so markers dropped from the list but left in the
        // scene are caught.
        ASSERT_EQ(static_cast<int>(view->CollectionLocationProgressBarItems->GetCollectionRoot()->ChildCount()), rooms);
        for (int i = 0; i < rooms; ++i) {
            EXPECT_EQ(markers[i]->GetGameObject()->Name(), "Room" + std::to_string(i + 1));
            EXPECT_EQ(markers[i]->roomIndex, i);
            EXPECT_EQ(markers[i]->final->ActiveSelf(), i == rooms - 1) << i;
        }
    }
}

TEST_F(IngameHud, MarkersFlashAtARoomChangeAndFadeHalfASecondOfGameTimeAfterTheLastOne)
{
    StartLevel();
    EXPECT_FLOAT_EQ(MarkerAlpha(), 1.0f) << "the level's start counts as a room change";
    // Just past the half-second delay.
    Run(0.55);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 0.5f);

    Events().LevelEvents().ChangeRoom(nullptr);
    Run(0.3);
    Events().LevelEvents().ChangeRoom(nullptr);
    // 0.6 s after the first change but 0.3 s after the second: a delay that was not restarted
    // would have faded the markers already. The next 0.25 s bring it to 0.55 s.
    Run(0.3);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 1.0f) << "the second change starts the delay again";
    Run(0.25);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 0.5f);

    Events().LevelEvents().FinishRoom(nullptr);
    Run(2.5);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 1.0f) << "a cleared room keeps them opaque until the next change";

    Events().LevelEvents().ChangeRoom(nullptr);
    Time::SetTimeScale(0.0f);
    // Twice the delay in real time, yet none of it counts at scale 0.
    Run(1.0);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 1.0f) << "the re-fade waits for game time";
    Time::SetTimeScale(1.0f);
    Run(0.55);
    EXPECT_FLOAT_EQ(MarkerAlpha(), 0.5f);
}

TEST_F(IngameHud, TheBannerPlaysItsFullLengthOnRealTimeEvenWhenTheGameStands)
{
    EXPECT_FALSE(Banner()->ActiveSelf());
    Time::SetTimeScale(0.0f);
    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_TRUE(Banner()->ActiveSelf());
    Transform* text = view->TextLevelComplete->GetTransform();
    // The start values are set by the event itself, before a frame has run.
    EXPECT_FLOAT_EQ(text->LocalScale().x, 0.25f);
    EXPECT_FLOAT_EQ(view->TextLevelComplete->color.a, 0.0f);

    Run(0.3);
    EXPECT_NEAR(text->LocalScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(view->TextLevelComplete->color.a, 1.0f, 1e-3f);
    // 2.05 s in, just short of the full 2.1 s; the next 0.1 s pass the end.
    Run(1.75);
    EXPECT_TRUE(Banner()->ActiveSelf()) << "0.3 s in, 1.5 s held, 0.3 s out";
    Run(0.1);
    EXPECT_FALSE(Banner()->ActiveSelf());
    EXPECT_FALSE(hud->IsBannerPlaying());
}

TEST_F(IngameHud, HidingTheHudStopsTheBannerAndTheNextClearedRoomPlaysItFromTheStart)
{
    Events().LevelEvents().FinishRoom(nullptr);
    Run(1.0);
    hud->Hide();
    EXPECT_FALSE(Banner()->ActiveSelf());
    EXPECT_FALSE(hud->IsBannerPlaying());

    hud->Show();
    EXPECT_FALSE(Banner()->ActiveSelf()) << "showing the HUD does not bring the banner back";
    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_TRUE(Banner()->ActiveSelf());
    // Back at the starting scale: the banner begins anew and does not resume from the 1 s it had
    // played.
    EXPECT_FLOAT_EQ(view->TextLevelComplete->GetTransform()->LocalScale().x, 0.25f);
    // 2.15 s against a length of 2.1 s, so nothing of the stopped run may lengthen or shorten this
    // one.
    Run(2.15);
    EXPECT_FALSE(Banner()->ActiveSelf());
}

TEST_F(IngameHud, ThePauseButtonAsksForAPauseAndTheJoystickFollowsTheInputSignal)
{
    Click(view->PauseButton.Get());
    EXPECT_EQ(Take(), "pause");

    auto& bus = *container->LocalSignalBus();
    GameObject* joystick = view->UiScreensIngameJoyStick.Get();
    ASSERT_GT(joystick->GetTransform()->ChildCount(), 0) << "the knob the tutorial points at";
    bus.Fire(Flow::SignalAllowedPlayerInput(false));
    EXPECT_FALSE(joystick->ActiveSelf());
    bus.Fire(Flow::SignalAllowedPlayerInput(true));
    EXPECT_TRUE(joystick->ActiveSelf());
}

TEST_F(IngameHud, OverrideObjectSortingLiftsOnlyAnObjectWithItsOwnCanvas)
{
    GameObject* withCanvas = GameObject::Create("Lifted");
    auto* own = withCanvas->AddComponent<Canvas>();
    hud->OverrideObjectSorting(withCanvas, true);
    EXPECT_TRUE(own->overrideSorting);
    hud->OverrideObjectSorting(withCanvas, false);
    EXPECT_FALSE(own->overrideSorting);

    GameObject* plain = GameObject::Create("Plain");
    // Made a child of the object with the canvas, so a look-up that climbs to the parents would
    // find that canvas and lift it.
    plain->GetTransform()->SetParent(withCanvas->GetTransform());
    hud->OverrideObjectSorting(plain, true);
    EXPECT_EQ(plain->GetComponent<Canvas>(), nullptr);
    EXPECT_FALSE(own->overrideSorting) << "the parent's canvas is not the object's own";
    // Passes by returning: a null object is accepted and ignored.
    hud->OverrideObjectSorting(nullptr, true);
}

// The tutorial's revive, as the lost window asks for it while the gameplay tutorial runs.
TEST_F(IngameHud, TheTutorialsReviveRestoresTheSquadTimeAndInputAndShowsTheHud)
{
    auto settings = std::make_shared<Data::TutorialSettings>();
    // Two empty steps are enough for the gameplay tutorial to count as active, which the assert
    // below confirms.
    settings->GameplayTutorialSteps.resize(2);
    auto tutorialPresenter = std::make_shared<Flow::UiViewTutorialPresenter>(container->LocalSignalBus(), player,
                                                                             settings, states, hud);
    ASSERT_TRUE(tutorialPresenter->IsGameplayTutorialActive());
    int revived = 0;
    subscriptions.push_back(
        Events().CharacterEvents().CharacterHPRestore()->Subscribe([&](Character::ICharacterManager*) { ++revived; }));
    hud->Hide();
    Time::SetTimeScale(0.0f);

    // Called through the interface.
    static_cast<Flow::IGameplayTutorial&>(*tutorialPresenter).Restore();
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // The log would also hold other notes, so the single entry rules them out.
    EXPECT_EQ(Take(), "input on") << "and no change of state";
    EXPECT_TRUE(hud->IsShow());
}
