#include "tests/game/services/input/InputFixture.h"

#include "devtools/game/UaService.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Mathf.h"
#include "game/services/input/VariableJoystick.h"

using namespace InputTest;
using Brimrock::Services::VariableJoystick;

namespace {

// The joystick fills the canvas (400 x 300 units); its ring (200 x 200 units, anchored at
// the bottom left) starts at the canvas's centre, the knob inside it. On the 800 x 600
// screen the ring's radius is 200 pixels.
class JoystickTest : public ScreenTest {
protected:
    static constexpr float kRadiusPixels = 200.0f;
    const Vector2 centre{400, 300};

    void SetUp() override
    {
        ScreenTest::SetUp();
        RectTransform* base = MakeRect("Joystick", canvas->GetTransform(), {0, 0}, {1, 1}, {0, 0});
        ring = MakeRect("Background", base, {0, 0}, {0, 0}, {200, 200}, {200, 150});
        knob = MakeRect("Handle", ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
        // Fields are set before the joystick wakes, as a template would have them.
        base->GetGameObject()->SetActive(false);
        joystick = base->GetGameObject()->AddComponent<VariableJoystick>();
        joystick->background = ring;
        joystick->handle = knob;
        base->GetGameObject()->SetActive(true);
    }

    void Show() { bus->LevelEvents().CardPicked(1); }
    GameObject* Object() const { return joystick->GetGameObject(); }
    static float Curve(float at) { return Brimrock::Data::DataHub::Instance().GameTimings()->accelarationCurve.Evaluate(at); }

    VariableJoystick* joystick = nullptr;
    RectTransform* ring = nullptr;
    RectTransform* knob = nullptr;
};

} // namespace

TEST_F(JoystickTest, HiddenUntilACardIsPickedAndWhileACardChoiceIsShown)
{
    EXPECT_FALSE(Object()->ActiveSelf());
    ScriptedInput::PressMouse(0, centre);
    Runtime::Step();
    EXPECT_EQ(Log(), "down") << "a hidden joystick does not listen";
    ScriptedInput::ReleaseMouse(0);
    Runtime::Step();

    Show();
    EXPECT_TRUE(Object()->ActiveSelf());
    bus->LevelEvents().ShowCardsPopup(Brimrock::Ui::CardPopupType::Heroes);
    EXPECT_FALSE(Object()->ActiveSelf());
    Show();
    log.clear();
    ScriptedInput::PressMouse(0, centre);
    Runtime::Step();
    EXPECT_EQ(Log(), "down dir(0,0)");

    // The developer switch makes it see-through.
    auto& gameplay = dynamic_cast<Brimrock::Ua::UaGameplay&>(ServicesHub::Instance().UaService()->Gameplay());
    gameplay.ToggleJoystick(false);
    ASSERT_NE(Object()->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_EQ(Object()->GetComponent<CanvasGroup>()->Alpha(), 0.0f);
    gameplay.ToggleJoystick(true);
    EXPECT_EQ(Object()->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
}

// Press at the centre, drag by `offset` pixels: the dead zone cuts short deflections,
// long ones are clamped to length 1, and the speed curve scales the published direction.
TEST_F(JoystickTest, DragsSteerThroughTheDeadZoneClampAndCurve)
{
    struct Case {
        const char* name;
        float deadZone, handleRange;
        Vector2 offset;     // pixels
        Vector2 deflection; // expected input, in ring radii
        Vector2 knobAt;     // expected knob position, canvas units
    };
    const Case cases[] = {
        {"half the radius", 0.0f, 1.0f, {kRadiusPixels / 2, 0}, {0.5f, 0}, {50, 0}},
        {"beyond the ring", 0.0f, 0.5f, {0, -3 * kRadiusPixels}, {0, -1}, {0, -50}},
        {"diagonal beyond", 0.0f, 1.0f, {300, 400}, {0.6f, 0.8f}, {60, 80}},
        {"inside the dead zone", 0.3f, 1.0f, {40, 0}, {0, 0}, {0, 0}},
        {"on the dead zone's edge", 0.25f, 1.0f, {0, kRadiusPixels / 4}, {0, 0}, {0, 0}},
        {"past the dead zone, not rescaled", 0.3f, 1.0f, {-kRadiusPixels / 2, 0}, {-0.5f, 0}, {-50, 0}},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        joystick->deadZone = c.deadZone;
        joystick->handleRange = c.handleRange;
        ScriptedInput::PressMouse(0, centre);
        Runtime::Step();
        ScriptedInput::MoveMouse(centre + c.offset);
        Runtime::Step();
        const float factor = Curve(c.deflection.Magnitude());
        EXPECT_NEAR(lastDirection.x, c.deflection.x * factor, 1e-4f);
        EXPECT_NEAR(lastDirection.y, c.deflection.y * factor, 1e-4f);
        EXPECT_NEAR(joystick->Direction().x, c.deflection.x, 1e-4f);
        EXPECT_NEAR(knob->AnchoredPosition().x, c.knobAt.x, 1e-3f);
        EXPECT_NEAR(knob->AnchoredPosition().y, c.knobAt.y, 1e-3f);

        ScriptedInput::ReleaseMouse(0);
        Runtime::Step();
        EXPECT_EQ(lastDirection, Vector2::zero);
        EXPECT_EQ(knob->AnchoredPosition(), Vector2::zero);
        EXPECT_EQ(ring->AnchoredPosition(), Vector2(200, 150)) << "the ring goes back to its start";
    }
}

// The ring moves under a primary press; other buttons are ignored.
TEST_F(JoystickTest, APressMovesTheRingUnderTheFinger)
{
    struct Case {
        int button;
        Vector2 ringAt;
    };
    Show();
    for (const Case c : {Case{0, {300, 200}}, Case{1, {200, 150}}}) {
        SCOPED_TRACE(c.button);
        ScriptedInput::PressMouse(c.button, {600, 400});
        Runtime::Step();
        EXPECT_EQ(ring->AnchoredPosition(), c.ringAt);
        ScriptedInput::ReleaseMouse(c.button);
        Runtime::Step();
    }
}

// What a release publishes: a swipe only when quick and long enough, then always the
// drag end and the zero direction.
TEST_F(JoystickTest, AQuickLongReleaseIsASwipe)
{
    struct Case {
        const char* name;
        int heldFrames; // at 60 frames a second
        float distance; // pixels to the right of the press
        const char* published;
    };
    const Case cases[] = {
        {"0.3 s, 250 away", 18, 250, "swipe(1,0) dragEndJoystick dir(0,0)"},
        {"0.6 s, 250 away", 36, 250, "dragEndJoystick dir(0,0)"},
        {"0.3 s, 150 away", 18, 150, "dragEndJoystick dir(0,0)"},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScript script;
        script.At(0).MouseDown(0, centre).At(2).MouseMove(centre + Vector2(c.distance, 0)).At(c.heldFrames).MouseUp(0);
        ScriptedInput::Play(script);
        Runtime::Run(c.heldFrames);
        log.clear();
        Runtime::Step();
        EXPECT_EQ(Log(), std::string("up ") + c.published);
    }
}

TEST_F(JoystickTest, AJoystickOutsideACanvasSaysSo)
{
    LogCapture capture;
    GameObject* stray = GameObject::CreateWithTransform<RectTransform>("Stray");
    stray->AddComponent<Brimrock::Services::Joystick>();
    Runtime::Step();
    EXPECT_TRUE(capture.Contains(LogType::Error, "The Joystick is not placed inside a canvas"));
}
