#include "tests/game/services/input/InputFixture.h"

#include "engine/ui/EventData.h"

using namespace InputTest;

// Releases, drags and drag ends go out only while a press is active.
TEST_F(ScreenTest, ThePointerCallbacksReachTheBusOnlyWhilePressed)
{
    struct Case {
        const char* calls; // D down, U up, B begin drag, G drag, E end drag
        const char* published;
    };
    const Case cases[] = {
        {"UBGE", ""},
        {"DD", "down down"},
        {"DUU", "down up"},
        {"DBGGEU", "down begin drag end up"},
        {"DUBGE", "down up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        log.clear();
        PointerEventData data(EventSystem::current);
        for (const char* call = c.calls; *call; ++call) {
            switch (*call) {
            case 'D': manager->OnPointerDown(data); break;
            case 'U': manager->OnPointerUp(data); break;
            case 'B': manager->OnBeginDrag(data); break;
            case 'G': manager->OnDrag(data); break;
            case 'E': manager->OnEndDrag(data); break;
            }
        }
        EXPECT_EQ(Log(), c.published);
        manager->OnPointerUp(data); // leave idle for the next case
    }
}

// Through the engine's event system: the release comes before the engine's end of drag,
// so a normal release publishes no DragEnd. A switched-off touch area takes no touches.
TEST_F(ScreenTest, TouchesOnTheAreaBecomeInputEvents)
{
    InputScript script;
    script.At(0).MouseDrag(0, {400, 300}, {500, 300}, 3);
    ScriptedInput::Play(script);
    Runtime::Run(6);
    EXPECT_EQ(Log(), "down begin drag up");
    EXPECT_FALSE(manager->IsPointerDown());

    log.clear();
    manager->ChangeInputState(false);
    EXPECT_FALSE(touchArea->Enabled());
    ScriptedInput::Play(script);
    Runtime::Run(6);
    EXPECT_EQ(Log(), "");
}

TEST_F(ScreenTest, AReleaseTheEngineLosesIsSynthesisedOnTheNextFrame)
{
    ScriptedInput::PressMouse(0, {400, 300});
    Runtime::Step();
    ASSERT_EQ(Log(), "down");

    // The event system stops reporting, so the release never reaches the manager.
    EventSystem::current->SetEnabled(false);
    ScriptedInput::ReleaseMouse(0);
    Runtime::Step();
    EXPECT_EQ(Log(), "down end up");
    Runtime::Run(3);
    EXPECT_EQ(Log(), "down end up") << "exactly one release";
    EXPECT_FALSE(manager->IsPointerDown());
}

TEST_F(ScreenTest, RoomChangesEndAPressAndTheAutomaticFinishSwitchesInputOff)
{
    auto& level = bus->LevelEvents();
    ScriptedInput::PressMouse(0, {400, 300});
    Runtime::Step();
    level.ChangeRoom(nullptr);
    EXPECT_EQ(Log(), "down end up");
    EXPECT_TRUE(touchArea->Enabled());

    // The finger is still down and moving, but its press has ended.
    ScriptedInput::MoveMouse({600, 300});
    Runtime::Run(2);
    EXPECT_EQ(Log(), "down end up");
    ScriptedInput::ReleaseMouse(0);
    Runtime::Run(2);

    level.AutoLevelFinish({1, 0, 1});
    EXPECT_FALSE(touchArea->Enabled());
    level.ChangeRoom(nullptr);
    EXPECT_TRUE(touchArea->Enabled());

    // Without its touch area the manager can no longer be switched.
    log.clear();
    PointerEventData data(EventSystem::current);
    manager->OnPointerDown(data);
    DestroyImmediate(touchArea->GetGameObject());
    manager->ChangeInputState(false);
    EXPECT_EQ(Log(), "down");
    EXPECT_TRUE(manager->IsPointerDown());
}
