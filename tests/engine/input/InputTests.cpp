/*
 * Checks how queued input turns into the state that game code polls. The tests put events in
 * through ScriptedInput, directly or as an InputScript with frame offsets, then call Runtime::Step
 * and read the result from Input. Presses, touches and axes change from one frame to the next, so
 * the order of queueing, stepping and reading is part of what is tested. Settings such as
 * multi-touch and mouse simulation are switched on Input itself and change how touches are
 * reported.
 */
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/types/Exceptions.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <string>

using namespace Engine;

namespace {

class InputTest : public BrimTest::EngineTest {};

struct Flags {
    bool held, down, up;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// Turns the flags into text such as HD- for the frame of a press, so a failed comparison shows
// which flag differs.
std::string Show(const Flags& f)
{
    return std::string(f.held ? "H" : "-") + (f.down ? "D" : "-") + (f.up ? "U" : "-");
}

} // namespace

// Every source of a press follows the same frame contract: "down" on the frame the
// press is applied, "up" on the frame of the release, each for that frame only.
TEST_F(InputTest, DownAndUpFlagsLastExactlyOneFrame)
{
    struct Case {
        const char* name;
        std::function<void(InputScript&)> press, release;
        std::function<Flags()> read;
    };
    // Some rows read a press through another door: button 0 as a key, a touch as button 0, the
    // Return key as the button named Submit. The touch row needs mouse simulation to be on, which
    // it is unless a test turns it off.
    const Case cases[] = {
        {"key", [](InputScript& s) { s.KeyDown(KeyCode::Space); }, [](InputScript& s) { s.KeyUp(KeyCode::Space); },
         [] { return Flags{Input::GetKey(KeyCode::Space), Input::GetKeyDown(KeyCode::Space), Input::GetKeyUp(KeyCode::Space)}; }},
        {"mouse button 1", [](InputScript& s) { s.MouseDown(1, {5, 5}); }, [](InputScript& s) { s.MouseUp(1); },
         [] { return Flags{Input::GetMouseButton(1), Input::GetMouseButtonDown(1), Input::GetMouseButtonUp(1)}; }},
        {"mouse as key", [](InputScript& s) { s.MouseDown(0); }, [](InputScript& s) { s.MouseUp(0); },
         [] { return Flags{Input::GetKey(KeyCode::Mouse0), Input::GetKeyDown(KeyCode::Mouse0), Input::GetKeyUp(KeyCode::Mouse0)}; }},
        {"touch as mouse 0", [](InputScript& s) { s.TouchBegin(3, {10, 10}); }, [](InputScript& s) { s.TouchEnd(3); },
         [] { return Flags{Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)}; }},
        {"virtual button", [](InputScript& s) { s.KeyDown(KeyCode::Return); }, [](InputScript& s) { s.KeyUp(KeyCode::Return); },
         [] { return Flags{Input::GetButton("Submit"), Input::GetButtonDown("Submit"), Input::GetButtonUp("Submit")}; }},
    };
    // One row per step: pressed, still held, released, idle. The press sits at offset 0 and the
    // release at offset 2, so the third step is the first to report up.
    const Flags expected[] = {{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScript script;
        c.press(script.At(0));
        c.release(script.At(2));
        ScriptedInput::Play(script);
        for (const Flags& want : expected) {
            Runtime::Step();
            EXPECT_EQ(Show(c.read()), Show(want)) << "frame " << Time::FrameCount();
        }
        // A finished script leaves nothing to spill into the next case, which runs in the same
        // engine.
        EXPECT_FALSE(ScriptedInput::IsPlaying());
    }
}

TEST_F(InputTest, ReleaseInTheFrameOfThePressIsCarriedToTheNextFrame)
{
    ScriptedInput::PressKey(KeyCode::Escape);
    ScriptedInput::ReleaseKey(KeyCode::Escape);
    ScriptedInput::PressMouse(0, {40, 50});
    ScriptedInput::ReleaseMouse(0, {60, 70});
    Runtime::Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The release carries its own position, and that waits along with it: this frame shows the
    // press at 40, 50 and the next one 60, 70.
    EXPECT_EQ(Input::MousePosition(), Vector3(40, 50, 0));
    EXPECT_TRUE(Input::AnyKeyDown());
    Runtime::Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(60, 70, 0));
    EXPECT_FALSE(Input::AnyKey());
}

TEST_F(InputTest, TouchPhasesAndDeltas)
{
    InputScript script;
    script.At(0).TouchBegin(7, {100, 200}).At(2).TouchMove(7, {110, 190}).At(3).TouchEnd(7);
    ScriptedInput::Play(script);
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved, TouchPhase::Ended};
    for (TouchPhase phase : phases) {
        Runtime::Step();
        ASSERT_EQ(Input::TouchCount(), 1);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, phase);
        EXPECT_EQ(t.fingerId, 7);
        // The raw position stays where the finger came down, while the delta covers one frame: 110
        // - 100 = 10 and 190 - 200 = -10.
        EXPECT_EQ(t.rawPosition, Vector2(100, 200));
        EXPECT_EQ(t.deltaPosition, phase == TouchPhase::Moved ? Vector2(10, -10) : Vector2::zero);
    }
    EXPECT_EQ(Input::MousePosition(), Vector3(110, 190, 0));
    Runtime::Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), ArgumentException);
}

TEST_F(InputTest, MultiTouchSwitchReportsOnlyTheFirstFinger)
{
    // Two fingers with multi-touch on.
    ScriptedInput::BeginTouch(0, {10, 10});
    ScriptedInput::BeginTouch(1, {50, 50});
    Runtime::Step();
    EXPECT_EQ(Input::TouchCount(), 2);
    ScriptedInput::ReleaseAll();
    // The first step reports the touches as ended and the second drops them; the switch below has
    // to start with no finger down.
    Runtime::Step();
    Runtime::Step();
    ASSERT_EQ(Input::TouchCount(), 0);

    // Off: a second finger is ignored for its whole life, even after the first lifts.
    Input::SetMultiTouchEnabled(false);
    ScriptedInput::BeginTouch(0, {10, 10});
    ScriptedInput::BeginTouch(1, {50, 50});
    Runtime::Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    ScriptedInput::EndTouch(0);
    // Finger 1 is still down here, yet neither its move nor the end of finger 0 brings it into the
    // list.
    ScriptedInput::MoveTouch(1, {60, 60});
    Runtime::Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Runtime::Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    ScriptedInput::BeginTouch(2, {5, 5});
    Runtime::Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

TEST_F(InputTest, AxesFollowKeysAndMouse)
{
    // 60 frames per second: the key axes move 3 units per second (0.05 a frame).
    ScriptedInput::PressKey(KeyCode::D);
    Runtime::Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05f, 1e-5f);
    Runtime::Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.10f, 1e-5f);
    // The opposite key snaps through zero.
    ScriptedInput::ReleaseKey(KeyCode::D);
    ScriptedInput::PressKey(KeyCode::LeftArrow);
    Runtime::Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    // Without the snap the axis would only fall from 0.10 to 0.05; it restarts at 0 and moves one
    // step of 0.05 the other way.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-5f);
    // Both directions held cancel out in the raw value.
    ScriptedInput::PressKey(KeyCode::RightArrow);
    Runtime::Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

    ScriptedInput::MoveMouse({100, 100});
    // Gives the mouse a known position first, so the next move has a delta of 30 and -20.
    Runtime::Step();
    ScriptedInput::MoveMouse({130, 80});
    ScriptedInput::Scroll({0, 2});
    Runtime::Step();
    // Mouse and wheel deltas are scaled by 0.1: 30 gives 3, -20 gives -2 and a scroll of 2 gives
    // 0.2. They hold for one frame, unlike the key axes, which build up.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    Runtime::Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_THROW(Input::GetAxis("Throttle"), ArgumentException);
    EXPECT_THROW(Input::GetButton("Horizontal2"), ArgumentException);
}

TEST_F(InputTest, ResetInputAxesReleasesEverythingForTheRestOfTheFrame)
{
    ScriptedInput::PressKey(KeyCode::W);
    ScriptedInput::PressMouse(0, {1, 1});
    Runtime::Step();
    ASSERT_TRUE(Input::GetKeyDown(KeyCode::W));
    ASSERT_GT(Input::GetAxis("Vertical"), 0.0f);
    // Takes effect at once, without a step.
    Input::ResetInputAxes();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::AnyKey());
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    // Still held next frame, without a second "down"; the axis starts again from 0.
    Runtime::Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // One step from 0; without the reset a second held frame would give 0.10.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.05f, 1e-5f);
}

TEST_F(InputTest, TouchesDriveTheMouseOnlyWhenSimulationIsOn)
{
    Input::SetSimulateMouseWithTouches(false);
    ScriptedInput::MoveMouse({1, 2});
    ScriptedInput::BeginTouch(0, {300, 400});
    Runtime::Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(1, 2, 0));
    Input::SetSimulateMouseWithTouches(true);
    ScriptedInput::MoveTouch(0, {310, 400});
    // The finger was already down when simulation came on, so this step reports a fresh press of
    // button 0.
    Runtime::Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(310, 400, 0));
    // Measured from the finger's previous x of 300, not from the mouse at 1: (310 - 300) * 0.1 =
    // 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
}

TEST_F(InputTest, KeyNamesRoundTripAndTypedText)
{
    for (KeyCode k : {KeyCode::Escape, KeyCode::A, KeyCode::Alpha1, KeyCode::UpArrow, KeyCode::Mouse0})
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k);
    // Lookup ignores case, and a name it does not know gives None instead of throwing.
    EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(static_cast<int>(KeyCodeFromName("Return")), 13);
    EXPECT_EQ(KeyCodeFromName("NoSuchKey"), KeyCode::None);

    ScriptedInput::TypeText("ab");
    Runtime::Step();
    EXPECT_EQ(Input::InputString(), "ab");
    Runtime::Step();
    EXPECT_EQ(Input::InputString(), "");
}
