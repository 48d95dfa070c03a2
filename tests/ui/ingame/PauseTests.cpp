// The pause popup and the restore-health popup over the content's templates: resume and
// home with their game-time delay, the exit analytics, one action per show, the switches'
// refresh on show, and the restore-health popup's hold on player input.
#include "tests/ui/ingame/IngameFixture.h"

#include "engine/core/Transform.h"
#include "game/level/ILevelService.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/core/ISoundService.h"

using namespace IngameTest;
using Brimrock::Ui::UiViewInGamePause;
using Brimrock::Ui::UiViewInGamePausePresenter;
using Brimrock::Ui::UiViewPopupsHpRestore;
using Brimrock::Ui::UiViewPopupsHpRestorePresenter;

namespace {

// Both popups are bound in one container and share the log with the analytics events, so a test
// can check the order of signals, events and state changes in a single string.
class IngamePause : public IngameTestBase {
protected:
    void SetUp() override
    {
        IngameTestBase::SetUp();
        Bind<UiViewInGamePause, UiViewInGamePausePresenter>("Prefabs/Ui/UiViewInGamePause");
        Bind<UiViewPopupsHpRestore, UiViewPopupsHpRestorePresenter>("Prefabs/Ui/UiViewPopupsHpRestore");
        Start();
        pause = Get<UiViewInGamePausePresenter>();
        restore = Get<UiViewPopupsHpRestorePresenter>();
        // Checked before the next lines call through the views. A fatal failure in SetUp also
        // keeps the test body from running, so the tests can use both views without checking
        // again.
        ASSERT_TRUE(pause->View() && restore->View());
        ASSERT_EQ(pause->View()->MissingParts(), "");
        ASSERT_EQ(restore->View()->MissingParts(), "");
        // Added to the base's list, so the base TearDown ends it together with the others.
        subscriptions.push_back(Events().AnalyticsEvent().CommonEvent()->Subscribe(
            [this](const std::shared_ptr<Services::Analytics::CommonEventData>& e) {
                // The note reads "type level result sublevel". A LevelFinish on absolute level 12
                // with result 2 and sub-level 0 becomes "LevelFinish 12 2 0".
                Note(Services::Analytics::CommonEventTypeName(e->CommonEventType()) + " " +
                     std::to_string(e->CurrentAbsoluteLevel()) + " " +
                     std::to_string(static_cast<int>(e->LevelResult())) + " " + std::to_string(e->SubLevelIndex()));
            }));
        Take(); // the restore-health popup's start-up hide
    }
    // Shown by the main scene controller on a pause (no animation).
    void ShowPause() { pause->Show(); }

    std::shared_ptr<UiViewInGamePausePresenter> pause;
    std::shared_ptr<UiViewPopupsHpRestorePresenter> restore;
};

} // namespace

TEST_F(IngamePause, ResumeSignalsAtOnceAndTheHideWaitsForGameTime)
{
    EXPECT_FALSE(pause->IsShow());
    ShowPause();
    Click(pause->View()->ButtonClose.Get());
    // No frame has run since the click, so the signal comes from the click itself and not from the
    // end of the delay.
    EXPECT_EQ(Take(), "resume");
    // Still shown at 0.15 s and gone at 0.15 + 0.1 = 0.25 s, so the delay ends between the two.
    // The margins keep the test from depending on an exact frame.
    Run(0.15);
    EXPECT_TRUE(pause->IsShow());
    Run(0.1);
    EXPECT_FALSE(pause->IsShow());

    ShowPause();
    Time::SetTimeScale(0.0f); // the developer's game speed 0
    Click(pause->View()->ButtonClose.Get());
    // Two seconds of frames are many times the delay. They pass without moving game time, so the
    // popup stays.
    Run(2.0);
    EXPECT_TRUE(pause->IsShow()) << "the delay never ends at time scale 0";
}

TEST_F(IngamePause, HomeSendsTheExitEventsThenEntersTheMenuExceptOnTheTutorialLevel)
{
    struct Case {
        int chapter;
        int level;
        const char* log;
    };
    // The absolute level depends on the content's levels, so it is asked from the service and not
    // written as a number. Both cases play in chapter 0.
    const int absolute = Services::ServicesHub::Instance().LevelService()->GetAbsoluteLevelForChapter(0);
    // With an absolute level of 7 this is "SubLevelFinish 7 2 0, LevelFinish 7 2 0, state InMenu":
    // the sub-level closes first, then the level, and the menu comes last.
    const std::string exits = "SubLevelFinish " + std::to_string(absolute) + " 2 0, LevelFinish " +
                              std::to_string(absolute) + " 2 0, state InMenu";
    // The second case points into the exits string, which must therefore stay alive and unchanged
    // while the loop runs. Level 0 of chapter 0 is the tutorial level and expects no exit events.
    const Case cases[] = {{0, 0, "state InMenu"}, {0, 1, exits.c_str()}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.level);
        // The position is set before the click, as the exit events depend on where the player
        // stands.
        player->SetCurrentChapter(tc.chapter);
        player->SetCurrentLevel(tc.level);
        ShowPause();
        Click(pause->View()->ButtonHome.Get());
        EXPECT_EQ(Take(), "resume");
        Run(0.1);
        EXPECT_EQ(Take(), "") << "nothing before the delay";
        // Brings the time since the click to 0.25 s, past the delay. The events, the state change
        // and the hide have all happened by then.
        Run(0.15);
        EXPECT_EQ(Take(), tc.log);
        EXPECT_FALSE(pause->IsShow());
    }
}

TEST_F(IngamePause, OnlyTheFirstTapOfAShowActs)
{
    // Level 1 is used because its exit sends events, so a second run of the action would show up
    // as repeated events too.
    player->SetCurrentLevel(1);
    ShowPause();
    // Three taps within one frame, the last on the other button, so the one action per show is
    // shared by home and close and not kept per button.
    Click(pause->View()->ButtonHome.Get());
    Click(pause->View()->ButtonHome.Get());
    Click(pause->View()->ButtonClose.Get());
    Run(0.1);
    // At 0.1 s the delay is still running and the popup still shown, so this tap falls in the time
    // when a repeat could start a second exit.
    Click(pause->View()->ButtonHome.Get());
    Run(0.5);
    const std::string level =
        std::to_string(Services::ServicesHub::Instance().LevelService()->GetAbsoluteLevelForChapter(0));
    // One "resume" and one set of exit entries: the second home tap, the close tap and the late
    // tap added nothing.
    EXPECT_EQ(Take(), "resume, SubLevelFinish " + level + " 2 0, LevelFinish " + level + " 2 0, state InMenu");

    ShowPause();
    Click(pause->View()->ButtonClose.Get());
    EXPECT_EQ(Take(), "resume") << "a new show takes a tap again";
}

TEST_F(IngamePause, ShowingThePauseBringsItToTheFrontWithTheSwitchesAsTheyStand)
{
    // Made after the popup, so it is the canvas's last child until the popup is shown.
    GameObject* later = UiTest::MakeRect("Later", canvas->GetTransform())->GetGameObject();
    auto sound = Services::ServicesHub::Instance().SoundService();
    // Music and sound get opposite values, so a popup that mixed up the two switches would not
    // pass.
    sound->SetIsMusicEnabled(false);
    sound->SetIsSoundEnabled(true);
    ShowPause();
    Transform* root = canvas->GetTransform();
    // The last sibling is drawn over the others, so being the last child is what puts the popup in
    // front.
    EXPECT_EQ(root->GetChild(root->ChildCount() - 1), pause->View()->GetTransform());
    EXPECT_NE(later->GetTransform(), root->GetChild(root->ChildCount() - 1));
    EXPECT_FALSE(pause->View()->ButtonMusic->enabledObject->ActiveSelf());
    EXPECT_TRUE(pause->View()->ButtonMusic->disabledObject->ActiveSelf());
    EXPECT_TRUE(pause->View()->ButtonSound->enabledObject->ActiveSelf());

    // The click turns music from off to on. The service and the switch's picture must both follow
    // at once, without another Show.
    Click(pause->View()->ButtonMusic->MainButton());
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_TRUE(pause->View()->ButtonMusic->enabledObject->ActiveSelf());
}

TEST_F(IngamePause, TheRestoreHealthPopupHoldsInputWhileShownAndLeavesOnNoThanks)
{
    restore->Show();
    EXPECT_EQ(Take(), "input off");
    Transform* root = canvas->GetTransform();
    EXPECT_EQ(root->GetChild(root->ChildCount() - 1), restore->View()->GetTransform());
    // A direct Hide has no delay: input is allowed again before any frame runs.
    restore->Hide();
    EXPECT_EQ(Take(), "input on") << "a hide by the scheme allows input too";

    restore->Show();
    // Drops the "input off" of this second show, so the next Take holds only what the click
    // caused.
    Take();
    Click(restore->View()->NoThanksButton.Get());
    // Here the state changes at once and only the hide waits, unlike the pause popup's home
    // button, where both wait. Input stays held until the popup is gone.
    EXPECT_EQ(Take(), "state InMenu");
    EXPECT_TRUE(restore->IsShow());
    Run(0.25);
    EXPECT_FALSE(restore->IsShow());
    EXPECT_EQ(Take(), "input on");
}

TEST_F(IngamePause, TheRestoreButtonRevivesTheSquadThenHidesAfterTheDelay)
{
    // Counted apart from the log, so the test can ask for exactly one revive and still check that
    // the log stays empty.
    int revived = 0;
    subscriptions.push_back(
        Events().CharacterEvents().CharacterHPRestore()->Subscribe([&](Character::ICharacterManager*) { ++revived; }));
    restore->Show();
    Take();
    Click(restore->View()->RestoreButton.Get());
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(Take(), "") << "the state stays";
    Run(0.25);
    EXPECT_FALSE(restore->IsShow());
    EXPECT_EQ(Take(), "input on");
}
