/*
 * Plays scripted mouse and touch input into a small scene and checks which objects receive the
 * pointer events. The fixture builds the scene, Drag plays one gesture and runs the frames it
 * needs, and the recorders on the button and the panel log what arrives. Clicks on the button are
 * counted separately in clicks_, since a click event can reach the button's object without the
 * button reacting to it. Further tests cover event data, scrolling by touch, canvases drawn
 * through a camera and buttons that are not interactable.
 */
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/rx/Rx.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <functional>

using namespace Engine;
using namespace UiTest;

namespace {

// An 800 x 600 overlay canvas with a button at the centre (200 x 100) and a panel drawn
// over its right half.
class EventSystemTest : public BrimTest::EngineTest {
protected:
    // Also called from inside a test to rebuild the scene for each table row, so everything it
    // sets must start afresh.
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // The fixture object survives a rebuild in the middle of a test, so the count has to be
        // cleared by hand.
        clicks_ = 0;
        events_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas_ = MakeCanvas("Canvas", 800, 600);
        // Centred on a screen of 800 x 600, the button covers x 300 to 500 and y 250 to 350.
        RectTransform* buttonRect = MakeRect("button", canvas_->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {}});
        // The image is what the raycast hits: with it disabled, the button gets no events at all.
        buttonRect->GetGameObject()->AddComponent<Image>();
        button_ = buttonRect->GetGameObject()->AddComponent<Button>();
        buttonLog_ = buttonRect->GetGameObject()->AddComponent<Recorder>();
        button_->onClick.AddListener([this] { ++clicks_; });
        // Centred at (500, 300), the panel covers x 400 to 600 and y 200 to 400. Created after the
        // button, it lies above it, so x 450 hits the panel and x 350 hits the button.
        RectTransform* panelRect = MakeRect("panel", canvas_->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {100, 0}});
        panel_ = panelRect->GetGameObject()->AddComponent<Image>();
        panelLog_ = panelRect->GetGameObject()->AddComponent<Recorder>();
    }

    // Press at `from`, move in steps to `to`, release there.
    void Drag(Vector2 from, Vector2 to, int steps = 3)
    {
        InputScript script;
        script.At(0).MouseDrag(0, from, to, steps);
        ScriptedInput::Play(script);
        // The three frames beyond the moves leave room for the press and the release.
        Runtime::Run(steps + 3);
    }

public: // the case table arranges the scene through these
    EventSystem* events_ = nullptr;
    Canvas* canvas_ = nullptr;
    Button* button_ = nullptr;
    Recorder* buttonLog_ = nullptr;
    Image* panel_ = nullptr;
    Recorder* panelLog_ = nullptr;
    int clicks_ = 0;
};

} // namespace

// Only the topmost raycast target under the pointer gets the press, drag and release.
TEST_F(EventSystemTest, PressDragAndReleaseReachOnlyTheTopTarget)
{
    struct Case {
        const char* name;
        // Takes the fixture as a parameter and runs after the rebuild, so it changes the scene
        // that the row is about to use.
        std::function<void(EventSystemTest&)> arrange;
        Vector2 from, to;
        const char* panelGets;
        const char* buttonGets;
        int clicks;
    };
    // Moving 30 px starts a drag, which adds "begin", "drag" and "end"; moving 2 px gives "init"
    // but no drag. The first row still gets a click after its drag, because the pointer is
    // released over the same panel.
    const Case cases[] = {
        {"drag on the panel over the button", [](EventSystemTest&) {}, {450, 300}, {480, 300},
         "down init begin drag up click end", "", 0},
        {"tap on the button's free half", [](EventSystemTest&) {}, {350, 300}, {352, 300}, "", "down init up click", 1},
        {"the panel lets rays through", [](EventSystemTest& t) { t.panel_->GetGameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {450, 300}, {452, 300}, "", "down init up click", 1},
        {"the panel is no raycast target", [](EventSystemTest& t) { t.panel_->raycastTarget = false; }, {450, 300}, {452, 300},
         "", "down init up click", 1},
        {"the button drawn on top by sorting", [](EventSystemTest& t) {
             // A canvas of its own with sorting order 1 lifts the button above the panel, although
             // the panel comes later in the hierarchy.
             Canvas* nested = t.button_->GetGameObject()->AddComponent<Canvas>();
             nested->overrideSorting = true;
             nested->sortingOrder = 1;
         },
         {450, 300}, {452, 300}, "", "down init up click", 1},
        {"a disabled image is no target", [](EventSystemTest& t) { t.button_->GetComponent<Image>()->SetEnabled(false); },
         {350, 300}, {352, 300}, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows change components for good, so each one gets a new scene. The first TearDown
        // matches the framework's own SetUp, and the last SetUp is matched by the framework's
        // TearDown.
        TearDown();
        SetUp();
        c.arrange(*this);
        Drag(c.from, c.to);
        EXPECT_EQ(panelLog_->Presses(), c.panelGets);
        EXPECT_EQ(buttonLog_->Presses(), c.buttonGets);
        EXPECT_EQ(clicks_, c.clicks);
    }
}

TEST_F(EventSystemTest, EventDataCarriesPositionsButtonsAndClickCounts)
{
    InputScript script;
    // Press, move and release lie in frames 0, 1 and 2, so each Step below can be checked on its
    // own.
    script.At(0).MouseDown(0, {440, 310}).At(1).MouseMove({470, 290}).At(2).MouseUp(0);
    ScriptedInput::Play(script);
    Runtime::Step();
    EXPECT_TRUE(events_->IsPointerOverGameObject());
    EXPECT_EQ(panelLog_->last.pointerId, EventSystem::kMouseLeftId);
    // At x 440 the press lands where panel and button overlap, so the panel's recorder gets the
    // data.
    EXPECT_EQ(panelLog_->last.pressPosition, Vector2(440, 310));
    Runtime::Step();
    EXPECT_EQ(panelLog_->log.back(), "drag");
    // The movement since the press: 470 - 440 = 30 and 290 - 310 = -20.
    EXPECT_EQ(panelLog_->last.delta, Vector2(30, -20));
    EXPECT_EQ(panelLog_->last.position, Vector2(470, 290));
    EXPECT_TRUE(panelLog_->last.dragging);
    EXPECT_EQ(panelLog_->last.pointerDrag.Get(), panel_->GetGameObject());

    // Two quick clicks with the right button: the second counts 2, and buttons only
    // react to the primary one.
    panelLog_->log.clear();
    InputScript twice;
    // Only the first press names a position; the later steps happen where the mouse already is, on
    // the button's free half. The presses in frames 0 and 3 are close enough to count as a double
    // click.
    twice.At(0).MouseDown(1, {350, 300}).At(1).MouseUp(1).At(3).MouseDown(1).At(4).MouseUp(1);
    ScriptedInput::Play(twice);
    Runtime::Run(6);
    EXPECT_EQ(buttonLog_->last.button, PointerEventData::InputButton::Right);
    EXPECT_EQ(buttonLog_->last.clickCount, 2);
    EXPECT_EQ(clicks_, 0);

    // Moving off everything exits the objects entered.
    ScriptedInput::MoveMouse({5, 5});
    // The point (5, 5) lies outside both rectangles, so this frame has to send the exit event.
    Runtime::Step();
    EXPECT_EQ(buttonLog_->log.back(), "exit");
    EXPECT_FALSE(events_->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, TouchesTapAndTheDragThresholdDecidesBetweenClickAndScroll)
{
    // The button sits in a scroll area's content: small moves click it, larger ones
    // scroll instead.
    RectTransform* area = MakeRect("scroll", canvas_->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {0, -150}});
    area->GetGameObject()->AddComponent<Image>()->color.a = 0.0f;
    auto* scroll = area->GetGameObject()->AddComponent<ScrollRect>();
    RectTransform* content = MakeRect("content", area, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 900}, {}});
    scroll->content = Handle<RectTransform>(content);
    scroll->horizontal = false;
    // Without inertia the content does not glide on after the release, so its position depends on
    // the drag alone.
    scroll->inertia = false;
    auto* buttonRect = static_cast<RectTransform*>(button_->GetTransform());
    // The old anchors refer to the canvas centre, so anchors and position are set again after the
    // move to put the button near the content's top.
    buttonRect->SetParent(content, false);
    buttonRect->SetAnchors(Vector2(0.5f, 1), Vector2(0.5f, 1));
    buttonRect->SetAnchoredPosition(Vector2(0, -75));
    panel_->GetGameObject()->SetActive(false);
    // A drag handler on the button itself would take the drag from the scroll area.
    DestroyImmediate(buttonLog_);

    int dragSteps = 0;
    bool dragEnded = false;
    auto sub = scroll->OnDragAsObservable()->Subscribe([&](const PointerEventData&) { ++dragSteps; });
    auto endSub = scroll->OnEndDragAsObservable()->Subscribe([&](const PointerEventData&) { dragEnded = true; });
    // Counts into the same variable as the listener added in SetUp, so one click adds 2.
    auto clickSub = button_->OnClickAsObservable()->Subscribe([&] { ++clicks_; });

    struct Case {
        float move;
        int clicks;
        bool scrolled;
    };
    // A move of 6 px stays a click, counted twice; 60 px passes the threshold, so the content
    // scrolls and the click is dropped.
    const Case cases[] = {{6, 2, false}, {60, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        clicks_ = 0;
        dragSteps = 0;
        dragEnded = false;
        // Puts the button back under the touch point, whatever an earlier row scrolled.
        content->SetAnchoredPosition(Vector2::zero);
        // The area spans y 0..300 on the screen; the button's centre is 75 below its top.
        const Vector2 at(400, 300 - 75);
        InputScript script;
        script.At(0).TouchDrag(4, at, at + Vector2(0, c.move), 3);
        ScriptedInput::Play(script);
        Runtime::Step();
        ASSERT_EQ(Input::TouchCount(), 1);
        // A touch is asked about by its own id, here 4. The call without an id does not report it
        // and stays false.
        EXPECT_TRUE(events_->IsPointerOverGameObject(4));
        EXPECT_FALSE(events_->IsPointerOverGameObject());
        Runtime::Run(5);
        // Once the finger is lifted its pointer is over nothing, even though the button is still
        // there.
        EXPECT_FALSE(events_->IsPointerOverGameObject(4));
        EXPECT_EQ(clicks_, c.clicks); // the listener and the stream
        EXPECT_EQ(dragSteps > 0, c.scrolled);
        EXPECT_EQ(dragEnded, c.scrolled);
        // The finger moves up the screen and the content follows it, which gives a positive y.
        EXPECT_EQ(content->AnchoredPosition().y > 0.0f, c.scrolled);
    }
    // The streams end with the object.
    bool completed = false;
    // The second callback runs when the stream completes, which is expected after the scroll area
    // is destroyed and a frame has passed.
    auto done = scroll->OnDragAsObservable()->Subscribe([](const PointerEventData&) {}, [&] { completed = true; });
    Destroy(area->GetGameObject());
    Runtime::Step();
    EXPECT_TRUE(completed);
}

TEST_F(EventSystemTest, CameraCanvasesAreHitThroughTheCamera)
{
    GameObject* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    // With 90 degrees the view is as high as twice the distance: 2 * 10 * tan(45) = 20 units.
    cam->fieldOfView = 90.0f;
    canvas_->renderMode = RenderMode::ScreenSpaceCamera;
    canvas_->worldCamera = Handle<Camera>(cam);
    canvas_->planeDistance = 10.0f;
    // Places the canvas in front of the camera now, so that the corners read next are already in
    // world space.
    Canvas::ForceUpdateCanvases();
    auto corners = button_->GetComponent<Image>()->GetRectTransform()->GetWorldCorners();
    // 600 px span 20 world units at distance 10: a pixel is 1/30 of a unit.
    EXPECT_NEAR(corners[0].x, -100.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(corners[0].z, 10.0f, 1e-4f);

    Drag({350, 300}, {351, 300});
    EXPECT_EQ(clicks_, 1);
    // The event has to name the camera that its ray went through.
    EXPECT_EQ(buttonLog_->last.EnterEventCamera(), cam);
    Drag({450, 300}, {451, 300});
    // Still 1 from the first tap: this one lands on the panel, which covers the button in camera
    // space too.
    EXPECT_EQ(clicks_, 1);
    EXPECT_NE(panelLog_->Presses().find("click"), std::string::npos);
}

TEST_F(EventSystemTest, PointerClickStreamFiresEvenWhenTheButtonIsNotInteractable)
{
    int streamed = 0;
    auto sub = button_->OnPointerClickAsObservable()->Subscribe([&](const PointerEventData& e) {
        ++streamed;
        EXPECT_EQ(e.position, Vector2(350, 300));
    });
    // Takes away the button's own reaction, while its object stays a raycast target and keeps
    // sending pointer events to the stream.
    button_->interactable = false;
    Drag({350, 300}, {350, 300}, 1);
    EXPECT_EQ(streamed, 1);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(button_->CurrentSelectionState(), Selectable::SelectionState::Disabled);
    // A canvas group can take interaction away too.
    button_->interactable = true;
    button_->GetGameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Drag({350, 300}, {350, 300}, 1);
    // The count runs on from the first tap: both taps reached the stream and neither reached
    // onClick.
    EXPECT_EQ(streamed, 2);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(button_->GetComponent<Image>()->TintColor(), button_->colors.disabledColor);
}
