/*
 * Drives the debug overlay through scripted input and engine frames, and watches its visibility
 * switch. Mouse taps in a corner or four fingers on a device flip a static flag, and while the
 * flag is on each frame calls the connected drawers. Time passes only through the steps the tests
 * make, so the gesture's time limit is tested without waiting. Because the flag and the drawer
 * signal outlive a component, the fixture resets the class around each test.
 */
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "framework/common/CustomGUI.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;
using namespace Engine;

namespace {

class DebugOverlay : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CustomGUI::ResetForTests();
        Screen::SetResolution(1000, 2000);
        gui = GameObject::Create("gui")->AddComponent<CustomGUI>();
    }
    void TearDown() override
    {
        // The four-finger test sets another platform, so the default description is put back
        // before the next test.
        Application::Configure(Application::Info{});
        EngineTest::TearDown();
        CustomGUI::ResetForTests();
    }
    // Press and release each need a frame of their own to be seen. One tap takes 0.1 seconds, so
    // five in a row take half a second.
    void Tap(Vector2 at)
    {
        ScriptedInput::PressMouse(0, at);
        Runtime::Step(0.05);
        ScriptedInput::ReleaseMouse(0, at);
        Runtime::Step(0.05);
    }
    CustomGUI* gui = nullptr;
};

} // namespace

TEST_F(DebugOverlay, FiveTapsInTheCornerWithinTwoSecondsSwitchOnce)
{
    const Vector2 corner(50, 50);
    for (int i = 0; i < 4; ++i) Tap(corner);
    EXPECT_FALSE(CustomGUI::NeedShowDebugGui());
    Tap(corner);
    EXPECT_TRUE(CustomGUI::NeedShowDebugGui());
    Tap(corner);
    EXPECT_TRUE(CustomGUI::NeedShowDebugGui()) << "a sixth tap needs four fresh ones with it";
    for (int i = 0; i < 4; ++i) Tap(corner);
    EXPECT_FALSE(CustomGUI::NeedShowDebugGui());
}

TEST_F(DebugOverlay, TapsOutsideTheAreaOrTooSlowDoNotCount)
{
    for (int i = 0; i < 5; ++i) Tap(Vector2(900, 1900));
    EXPECT_FALSE(CustomGUI::NeedShowDebugGui());
    // Each round takes 0.1 seconds for the tap and 0.6 for the pauses, so the first and fifth taps
    // lie 2.8 seconds apart.
    for (int i = 0; i < 5; ++i) {
        Tap(Vector2(50, 50));
        Runtime::Step(0.3); // five taps spread over more than two seconds
        Runtime::Step(0.3);
    }
    EXPECT_FALSE(CustomGUI::NeedShowDebugGui());
}

TEST_F(DebugOverlay, FourFingersOnADeviceSwitchOnceWhileHeld)
{
    Application::Info phone;
    phone.platform = RuntimePlatform::Android;
    Application::Configure(phone);
    // The component from SetUp was created under the default platform, so it is replaced by one
    // that starts with Android set.
    DestroyImmediate(gui->GetGameObject());
    CustomGUI::ResetForTests();
    gui = GameObject::Create("gui2")->AddComponent<CustomGUI>();
    Input::SetMultiTouchEnabled(true);
    for (int f = 0; f < 4; ++f) ScriptedInput::BeginTouch(f, Vector2(500, 500 + 10.0f * f));
    // Ten frames is an even number: if each frame with four fingers down flipped the flag, it
    // would end up off.
    for (int i = 0; i < 10; ++i) Runtime::Step(0.02);
    EXPECT_TRUE(CustomGUI::NeedShowDebugGui());
    // Lifting one finger makes the gesture ready again, and putting it back switches the overlay
    // off.
    ScriptedInput::EndTouch(3);
    Runtime::Step(0.02);
    Runtime::Step(0.02);
    ScriptedInput::BeginTouch(3, Vector2(500, 540));
    Runtime::Step(0.02);
    EXPECT_FALSE(CustomGUI::NeedShowDebugGui());
}

TEST_F(DebugOverlay, TheOverlayCallsItsDrawersOncePerFrame)
{
    int draws = 0;
    auto token = CustomGUI::OnDebugGUI().Connect([&] { ++draws; });
    Runtime::Step(0.02);
    EXPECT_EQ(draws, 0);
    CustomGUI::SetNeedShowDebugGui(true);
    Runtime::Step(0.02);
    Runtime::Step(0.02);
    EXPECT_EQ(draws, 2);
    // The drawer refers to the local counter, and the signal is static, so it must be disconnected
    // before the test returns.
    CustomGUI::OnDebugGUI().Disconnect(token);
}
