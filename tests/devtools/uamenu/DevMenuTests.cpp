// The older developer menu over the repository's "DevCanvas": content records shown as
// views on the panel (and the errors that stop the walk), opening by the floating button,
// four fingers and F1, the transparency slider, and what each widget view does with the
// user's input; with an empty content folder, the missing canvas and settings.
#include "devtools/uamenu/CameraPresets.h"
#include "devtools/uamenu/DevMenuHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Effects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Modules::DevMenu;
using Engine::LogType;

namespace {

// A kind of record the panel has no view for.
class OtherWidget : public Widget {
public:
    OtherWidget() : Widget("Other") {}
};

// Fixture for the canvas menu. A test fills a BaseDevContent, DevMenuManager::Initialize makes the
// views, and each record then leads to its own view, which the test works through ViewOf. Records
// are addressed by position: the content itself puts the transparency slider at index 0, so the
// first record a test adds is Widgets[1].
class DevMenuTest : public BrimTest::EngineTest {
protected:
    // Only looks for a canvas and never makes one, so it is null before the first Initialize.
    // Views(), Shown() and the tests dereference it and need that call first.
    DevCanvas* Canvas() { return DevCanvas::Live(); }
    Engine::Transform* Views() { return Canvas()->GetDevMenu()->widgetsParent.Get(); }
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) Engine::Runtime::Step();
    }
    // Gives null both when the record has no view yet and when its view lacks the component V, so
    // one null check covers either failure.
    template <class V>
    static V* ViewOf(const WidgetPtr& record)
    {
        Engine::GameObject* view = record->InstantiatedWidget();
        return view ? view->GetComponent<V>() : nullptr;
    }
    // The screen point at the centre of a UI object.
    static Engine::Vector2 CentreOf(Engine::GameObject* object)
    {
        // Only UI objects have a RectTransform, and the object must sit under a canvas; neither
        // pointer is checked.
        auto* rect = dynamic_cast<Engine::RectTransform*>(object->GetTransform());
        const Engine::Canvas* canvas = object->GetComponentInParent<Engine::Canvas>();
        const auto corners = rect->GetWorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so half their sum is the centre. The root
        // canvas supplies the camera for the conversion to screen coordinates.
        return Engine::RectTransformUtility::WorldToScreenPoint(canvas->RootCanvas()->EventCamera(),
                                                                (corners[0] + corners[2]) * 0.5f);
    }
    bool Shown() { return Canvas()->IsMenuShown(); }
    // Shown as a user sees it: controls of a hidden panel take no presses.
    void Show(BaseDevContent& content)
    {
        // Initialize has to come first, because it makes the canvas that the next line uses.
        DevMenuManager::Initialize(content);
        Canvas()->ChangeDevMenuVisibility(true);
    }
};

} // namespace

TEST_F(DevMenuTest, AContentWithNoRecordsShowsTheTransparencySliderWhichLeavesThePanelAloneUntilItMoves)
{
    BaseDevContent content;
    // One record although the test added none: the transparency slider comes with every content.
    ASSERT_EQ(content.Widgets.size(), 1u);
    DevMenuManager::Initialize(content);
    ASSERT_NE(Canvas(), nullptr);
    ASSERT_EQ(Views()->ChildCount(), 1);
    auto* slider = ViewOf<UISliderWidget>(content.Widgets[0]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->label.Get()->text, BaseDevContent::TransparencyLabel);
    EXPECT_EQ(slider->slider.Get()->Value(), 0.0f);
    EXPECT_EQ(slider->valueText.Get()->text, "0.0");

    Engine::Image* panel = Canvas()->GetDevMenu()->opacityImage.Get();
    ASSERT_NE(panel, nullptr);
    const Engine::Color before = panel->color;
    // The slider shows 0, yet its starting value is not sent to the panel; only a move of the
    // slider changes the alpha.
    EXPECT_GT(before.a, 0.5f) << "the template's opacity, not the slider's 0";
    slider->slider.Get()->SetValue(0.25f);
    EXPECT_FLOAT_EQ(panel->color.a, 0.25f);
    EXPECT_FLOAT_EQ(panel->color.r, before.r) << "only the alpha follows the slider";
    // 0.25 is rounded up to one decimal for the text, while the panel receives the exact value.
    EXPECT_EQ(slider->valueText.Get()->text, "0.3") << "one decimal";

    // A second Initialize adds a second set of views to the same panel.
    DevMenuManager::Initialize(content);
    // Initialize does not clear the panel, so calling it again with the same content doubles the
    // views instead of replacing them.
    EXPECT_EQ(Views()->ChildCount(), 2);
}

TEST_F(DevMenuTest, WithoutAnOpacityImageTheSliderChangesNothing)
{
    BaseDevContent content;
    DevMenuManager::Initialize(content);
    // Takes away the image that the slider's handler writes to; the handler has to notice the
    // empty reference.
    Canvas()->GetDevMenu()->opacityImage.Reset();
    ViewOf<UISliderWidget>(content.Widgets[0])->slider.Get()->SetValue(0.5f);
    // There is no value to compare: the test passes when the move above neither throws nor
    // crashes.
    SUCCEED();
}

TEST_F(DevMenuTest, AnUnknownKindOrAnEmptyEntryStopsTheWalkAfterTheViewsBeforeIt)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty entry" : "a kind the panel cannot show");
        BaseDevContent content;
        content.AddTumblerWidget("Tumbler", true, nullptr).AddSeparator("Section");
        // The bad entry is last, so the slider, the tumbler and the separator are walked before
        // it.
        content.AddRecord(empty ? nullptr : std::make_shared<OtherWidget>());
        // The first pass starts without a canvas, and the second finds the one the first left
        // behind. Counting from the present number of children makes both passes expect three
        // more.
        const int before = Canvas() ? Views()->ChildCount() : 0;
        EXPECT_THROW(DevMenuManager::Initialize(content), Engine::NotImplementedException);
        EXPECT_EQ(Views()->ChildCount(), before + 3) << "the slider and the two good records";
        // Index 2 is the separator, the last good record; it keeps its view although the walk
        // ended in an exception.
        EXPECT_NE(content.Widgets[2]->InstantiatedWidget(), nullptr);
    }
}

TEST_F(DevMenuTest, GetWidgetFindsTheNamedRecordsViewAndNothingWithoutOne)
{
    BaseDevContent content;
    // Both dropdowns carry the same name, so the lookup has to choose between them.
    content.AddDropdownWidget("First", {"a", "b"}, nullptr, 0, "picker").AddDropdownWidget("Second", {"c"}, nullptr, 0, "picker");
    // The record exists and its name matches, but the lookup returns views, and Initialize has not
    // made any.
    EXPECT_EQ(content.GetWidget<UIDropdownWidget>("picker"), nullptr) << "no view yet";
    DevMenuManager::Initialize(content);
    UIDropdownWidget* found = content.GetWidget<UIDropdownWidget>("picker");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->label.Get()->text, "First") << "the first in list order";
    EXPECT_EQ(content.GetWidget<UIDropdownWidget>("Picker"), nullptr) << "exact names only";
    EXPECT_EQ(content.GetWidget<UIDropdownWidget>(""), nullptr) << "records without a name are not found by it";
}

TEST_F(DevMenuTest, TheFloatingButtonOpensOnATapButADragEndingOverItIsNoClick)
{
    BaseDevContent content;
    DevMenuManager::Initialize(content);
    Engine::GameObject* button = Canvas()->buttonDevMenu.Get()->GetGameObject();
    ASSERT_FALSE(Shown());
    const Engine::Vector2 centre = CentreOf(button);

    // The pointer goes down on the button, moves away by (120, 80) and comes back before release.
    // Press and release are at the same point, so a click judged by those positions alone would
    // open the menu.
    Engine::ScriptedInput::PressMouse(0, centre);
    Step();
    Engine::ScriptedInput::MoveMouse(centre + Engine::Vector2(120, 80));
    Step();
    Engine::ScriptedInput::MoveMouse(centre);
    Step();
    Engine::ScriptedInput::ReleaseMouse(0, centre);
    Step(2);
    EXPECT_FALSE(Shown()) << "released over the button after a drag";

    // The centre is measured again, since the drag may have left the button somewhere else.
    const Engine::Vector2 moved = CentreOf(button);
    // Press and release fall in separate frames here with no movement between them, which makes
    // this a tap.
    Engine::ScriptedInput::PressMouse(0, moved);
    Step();
    Engine::ScriptedInput::ReleaseMouse(0, moved);
    Step(2);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(button->ActiveSelf()) << "the button hides while the panel shows";

    // Closing the panel brings the floating button back, so the menu can be opened by it again.
    Canvas()->GetDevMenu()->closeButton.Get()->Press();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(button->ActiveSelf());
}

TEST_F(DevMenuTest, FourFingersLiftedInOneFrameOpenAHiddenMenuAndNothingElseDoes)
{
    BaseDevContent content;
    DevMenuManager::Initialize(content);
    struct Case {
        const char* name;
        int fingers;
        int lifted;
        bool opens;
    };
    const Case cases[] = {
        {"four lifted", 4, 4, true},
        {"three lifted", 3, 3, false},
        {"five lifted", 5, 5, false},
        {"four down, three lifted", 4, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start hidden, or a menu opened by the case before would pass for the
        // result of this one.
        DevMenuManager::HideDevMenu();
        for (int f = 0; f < c.fingers; ++f) Engine::ScriptedInput::BeginTouch(f, Engine::Vector2(100.0f + 50.0f * f, 300.0f));
        Step();
        // In the last case finger 3 stays on the screen, which shows that four fingers down are
        // not enough without four lifted together.
        for (int f = 0; f < c.lifted; ++f) Engine::ScriptedInput::EndTouch(f);
        Step();
        EXPECT_EQ(Shown(), c.opens);
        // Lifts any finger still down and lets two frames pass, so the next case starts with none.
        Engine::ScriptedInput::ReleaseAll();
        Step(2);
    }
}

TEST_F(DevMenuTest, F1OpensAndClosesTheMenuAndEveryLiveContentHearsIt)
{
    BaseDevContent first;
    BaseDevContent second;
    std::vector<bool> heard;
    // Overrides the notification hook to record what each content is told.
    struct Listening : BaseDevContent {
        std::vector<bool>* heard = nullptr;
        void DevCanvas_OnDevContentEnable(bool shown) override { heard->push_back(shown); }
    };
    // Neither listener is ever passed to Initialize; being alive is enough to hear about the menu.
    Listening a, b;
    a.heard = b.heard = &heard;
    DevMenuManager::Initialize(first);
    Engine::ScriptedInput::PressKey(Engine::KeyCode::F1);
    Step();
    Engine::ScriptedInput::ReleaseKey(Engine::KeyCode::F1);
    Step();
    EXPECT_TRUE(Shown());
    Engine::ScriptedInput::PressKey(Engine::KeyCode::F1);
    Step();
    Engine::ScriptedInput::ReleaseKey(Engine::KeyCode::F1);
    Step();
    EXPECT_FALSE(Shown());
    // Two listeners and two changes make four entries: both hear the opening before either hears
    // the closing.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false, false}));
}

TEST_F(DevMenuTest, ADestroyedCanvasIsMadeAfreshByTheNextUse)
{
    BaseDevContent content;
    DevMenuManager::Initialize(content);
    DevCanvas* first = Canvas();
    // The immediate form removes the canvas at once, so no frame has to pass before the next use.
    Engine::DestroyImmediate(first->GetGameObject());
    // Even a request to hide needs a canvas, so this call makes a new one and leaves it hidden.
    DevMenuManager::HideDevMenu();
    ASSERT_NE(Canvas(), nullptr);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Views()->ChildCount(), 0) << "a new canvas has no views";
}

// ---------------------------------------------------------------- the views

TEST_F(DevMenuTest, ASwitchWrapsAtBothEndsAndCallsItsHandlersInOrder)
{
    std::vector<std::string> calls;
    BaseDevContent content;
    // Starts at index 2, the last item, so the first press to the right has to wrap.
    auto record = std::make_shared<SwitchWidget>("Mode", std::vector<std::string>{"a", "b", "c"}, 2,
                                                 std::function<void(int, const std::string&)>(
                                                     [&](int i, const std::string& s) { calls.push_back("change " + std::to_string(i) + " " + s); }));
    record->OnValueChange = [&](const std::string& s) { calls.push_back("value " + s); };
    record->OnIndexChange = [&](int i) { calls.push_back("index " + std::to_string(i)); };
    content.AddRecord(record);
    Show(content);
    auto* view = ViewOf<UISwitchWidget>(record);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedItem.Get()->text, "c");
    view->rightButton.Get()->Press();
    EXPECT_EQ(view->selectedItem.Get()->text, "a");
    // The list was not cleared before the press, so this also shows that displaying the starting
    // item calls no handler. The order is the index with its text, then the text, then the index.
    EXPECT_EQ(calls, (std::vector<std::string>{"change 0 a", "value a", "index 0"}));
    calls.clear();
    // From index 0 a step to the left wraps to index 2.
    view->leftButton.Get()->Press();
    EXPECT_EQ(view->selectedItem.Get()->text, "c");
    EXPECT_EQ(calls, (std::vector<std::string>{"change 2 c", "value c", "index 2"}));
}

TEST_F(DevMenuTest, ASwitchStartingOutsideItsItemsIsClampedWithAWarningNamingIt)
{
    struct Case {
        int start;
        std::string shown;
    };
    // With three items, 7 is clamped to the last index 2 and shows "c", and -1 is clamped to 0 and
    // shows "a".
    for (const Case& c : {Case{7, "c"}, Case{-1, "a"}}) {
        Engine::LogCapture capture;
        BaseDevContent content;
        // The typed empty function picks the overload taking an index and leaves the switch
        // without a handler.
        content.AddSwitchWidget("Mode", {"a", "b", "c"}, c.start, std::function<void(int)>());
        Show(content);
        auto* view = ViewOf<UISwitchWidget>(content.Widgets[1]);
        EXPECT_EQ(view->selectedItem.Get()->text, c.shown) << c.start;
        // The warning gives the index that was asked for, not the clamped one.
        EXPECT_TRUE(capture.Contains(LogType::Warning, "The switch 'Mode' has no item " + std::to_string(c.start)));
    }
    BaseDevContent empty;
    empty.AddSwitchWidget("Nothing", {}, 0, std::function<void(int)>());
    Show(empty);
    auto* view = ViewOf<UISwitchWidget>(empty.Widgets[1]);
    // Stepping with no items must not index into the empty list or divide by its size.
    view->rightButton.Get()->Press();
    EXPECT_EQ(view->selectedItem.Get()->text, "") << "no items: nothing to step to";
}

TEST_F(DevMenuTest, NumberInputsReportWhatParsesAndNothingElse)
{
    std::vector<int> ints;
    std::vector<float> floats;
    BaseDevContent content;
    content.AddInputIntWidget("Count", 33, [&](int v) { ints.push_back(v); });
    content.AddInputFloatWidget("Speed", 37.5f, [&](float v) { floats.push_back(v); });
    Show(content);
    auto* intView = ViewOf<UIInputWidget>(content.Widgets[1]);
    auto* floatView = ViewOf<UIInputWidget>(content.Widgets[2]);
    ASSERT_NE(intView, nullptr) << "an integer input is shown by the input view";
    EXPECT_EQ(intView->defaultValueText.Get()->text, "33");
    EXPECT_EQ(floatView->defaultValueText.Get()->text, "37.5");

    // Imitates a user finishing an edit: the text is placed silently and only the end-of-edit
    // event is raised, so each input is reported at most once.
    auto type = [](UIInputWidget* view, const std::string& text) {
        Engine::InputField* field = view->inputField.Get();
        field->SetTextWithoutNotify(text);
        field->onEndEdit.Invoke(text);
    };
    // Only "12" and "-4" are whole numbers that fit an int. "1.5" is not cut down to 1, and
    // 99999999999 exceeds the 32-bit range and is refused, not wrapped.
    for (const char* text : {"12", "abc", "1.5", "", "99999999999", "-4"}) type(intView, text);
    EXPECT_EQ(ints, (std::vector<int>{12, -4}));
    // The record keeps the last number that parsed; rejected text leaves it unchanged.
    EXPECT_EQ(std::static_pointer_cast<InputIntWidget>(content.Widgets[1])->value, -4);
    // "nan" is refused although common float parsers accept it, while the exponent form "1e3"
    // counts as 1000.
    for (const char* text : {"2.25", "x", "nan", "1e3"}) type(floatView, text);
    EXPECT_EQ(floats, (std::vector<float>{2.25f, 1000.0f}));

    std::vector<std::string> texts;
    BaseDevContent plain;
    plain.AddInputWidget("Name", "Default", [&](const std::string& s) { texts.push_back(s); });
    Show(plain);
    type(ViewOf<UIInputWidget>(plain.Widgets[1]), "hello");
    EXPECT_EQ(texts, (std::vector<std::string>{"hello"}));
}

TEST_F(DevMenuTest, RadioButtonsReportANewPickOnceAndTheCurrentOneNever)
{
    std::vector<int> picks;
    BaseDevContent content;
    content.AddRadiobuttonsWidget("Speed", {"slow", "normal", "fast"}, [&](int i) { picks.push_back(i); }, 1);
    Show(content);
    auto* view = ViewOf<UIRadioButtonsWidget>(content.Widgets[1]);
    ASSERT_EQ(view->toggles.size(), 3u);
    EXPECT_TRUE(view->toggles[1].Get()->IsOn());
    EXPECT_EQ(view->toggles[2].Get()->GetGameObject()->GetComponentInChildren<Engine::Text>()->text, "fast");
    // Button 1 is already the current pick, so switching it on again must not reach the handler.
    view->toggles[1].Get()->SetIsOn(true);
    EXPECT_TRUE(picks.empty());
    view->toggles[2].Get()->SetIsOn(true);
    // One entry only: button 1, which loses the pick, adds no report of its own.
    EXPECT_EQ(picks, (std::vector<int>{2}));
    EXPECT_EQ(view->currentSelected, 2);
}

TEST_F(DevMenuTest, SliderTumblerDropdownAndButtonViewsShowAndReport)
{
    std::vector<std::string> calls;
    BaseDevContent content;
    // The start value 30 lies outside the range 0 to 10, so the view has to show the clamped 10.0.
    content.AddSlider("Zoom", 30.0f, 0.0f, 10.0f, [&](float v) { calls.push_back("slider " + FormatOneDecimal(v)); })
        .AddTumblerWidget("God mode", false, [&](bool on) { calls.push_back(on ? "on" : "off"); })
        .AddDropdownWidget("Level", {"one", "two", "three"}, [&](int i) { calls.push_back("dropdown " + std::to_string(i)); }, 2, "")
        .AddButtonWidget("Reset", "GO", [&] { calls.push_back("button"); });
    Show(content);
    // Showing the content reports just the dropdown's start index 2. The tumbler's start state is
    // not reported either.
    EXPECT_EQ(calls, (std::vector<std::string>{"dropdown 2"})) << "the start index reaches the handler; the slider's does not";
    calls.clear();

    auto* slider = ViewOf<UISliderWidget>(content.Widgets[1]);
    EXPECT_EQ(slider->valueText.Get()->text, "10.0") << "the value the slider clamped to";
    EXPECT_EQ(slider->maxText.Get()->text, "10.0");
    slider->slider.Get()->SetValue(2.5f);

    auto* tumbler = ViewOf<UITumblerWidget>(content.Widgets[2]);
    EXPECT_FALSE(tumbler->onIndicator.Get()->ActiveSelf());
    EXPECT_TRUE(tumbler->offIndicator.Get()->ActiveSelf());
    tumbler->button.Get()->Press();
    EXPECT_TRUE(tumbler->onIndicator.Get()->ActiveSelf());
    EXPECT_EQ(tumbler->background.Get()->color, tumbler->onColor);

    // Moves from the start index 2 to 0, a real change, so the handler hears it.
    ViewOf<UIDropdownWidget>(content.Widgets[3])->dropdown.Get()->SetValue(0);
    auto* button = ViewOf<UIButtonWidget>(content.Widgets[4]);
    EXPECT_EQ(button->caption.Get()->text, "GO");
    button->button.Get()->Press();
    // The entries follow the order of the user's actions above, one for each.
    EXPECT_EQ(calls, (std::vector<std::string>{"slider 2.5", "on", "dropdown 0", "button"}));
}

TEST_F(DevMenuTest, TheColourViewsAlphaSliderSendsTheColourWithTheNewAlpha)
{
    std::vector<Engine::Color> colours;
    BaseDevContent content;
    content.AddColorWidget("Tint", Engine::Color(1, 0, 0, 0.5f), [&](const Engine::Color& c) { colours.push_back(c); });
    Show(content);
    auto* view = ViewOf<UIColorWidget>(content.Widgets[1]);
    UISliderWidget* alpha = view->alphaSlider.Get();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->label.Get()->text, UIColorWidget::AlphaLabel);
    // The starting alpha is 0.5, yet the slider stands at 1, so it does not mirror the colour
    // before its first move.
    EXPECT_EQ(alpha->slider.Get()->Value(), 1.0f) << "whatever the starting colour's alpha";
    alpha->slider.Get()->SetValue(0.25f);
    // back() on an empty vector is undefined, so the test stops here if nothing arrived. Only the
    // last colour is compared, which leaves the number of reports open.
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.back(), Engine::Color(1, 0, 0, 0.25f));
}

TEST_F(DevMenuTest, OutlinesTakeTheSettingsAndAreReappliedWhenTheyChange)
{
    BaseDevContent content;
    content.AddSeparator("Section");
    Show(content);
    // The argument also collects outlines on inactive children.
    auto outlines = content.Widgets[1]->InstantiatedWidget()->GetComponentsInChildren<Engine::Outline>(true);
    ASSERT_FALSE(outlines.empty());
    const auto settings = DevMenuSettings::Instance();
    EXPECT_EQ(outlines[0]->effectColor, settings->outlineColor);
    EXPECT_EQ(outlines[0]->effectDistance, Engine::Vector2(2, -3));

    settings->outlineColor = Engine::Color(0, 1, 0, 1);
    // Writing the field alone does not touch existing views; this call applies it to those already
    // shown, without another Initialize.
    DevMenuSettings::UpdateOutlineColor();
    EXPECT_EQ(outlines[0]->effectColor, Engine::Color(0, 1, 0, 1));
    // The settings are a shared instance, so the green is replaced by the colour that the test
    // without the settings asset expects as default.
    settings->outlineColor = Engine::Color(255, 189, 0, 1);
}

// ---------------------------------------------------------------- an empty content folder

namespace {

// Runs the same fixture against a fresh content folder whose Resources directory is empty, so
// neither the canvas nor the settings can be loaded from it.
class EmptyContentDevMenuTest : public DevMenuTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        contentDir_ = BrimTest::FreshDataDir("empty-content");
        std::filesystem::create_directories(contentDir_ + "/Resources");
        config.contentDir = contentDir_;
    }
    void TearDown() override
    {
        DevMenuTest::TearDown();
        // Drops the settings object made without an asset, so that later tests do not go on using
        // its default values.
        DevMenuSettings::ResetInstanceForTests();
        std::error_code ignored;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        std::filesystem::remove_all(contentDir_, ignored);
    }
    std::string contentDir_;
};

} // namespace

TEST_F(EmptyContentDevMenuTest, WithoutTheCanvasResourceInitializeAndHideFailNamingIt)
{
    BaseDevContent content;
    // Written as try and catch because the message is checked too: it has to name the resource
    // that was looked for.
    try {
        DevMenuManager::Initialize(content);
        FAIL() << "no canvas to make";
    } catch (const Engine::InvalidOperationException& e) {
        EXPECT_NE(std::string(e.what()).find("'DevCanvas'"), std::string::npos) << e.what();
    }
    // Hiding also makes a canvas when there is none, so it fails in the same way as Initialize.
    EXPECT_THROW(DevMenuManager::HideDevMenu(), Engine::InvalidOperationException);
    // The failure comes before any record is given a view, and the next check shows that no partly
    // made canvas stays behind.
    EXPECT_EQ(content.Widgets[0]->InstantiatedWidget(), nullptr);
    EXPECT_EQ(DevCanvas::Live(), nullptr);
}

TEST_F(EmptyContentDevMenuTest, WithoutTheSettingsAssetAViewGetsTheDefaultOutline)
{
    // Forgets an instance that may have been loaded earlier, so the settings are looked up again
    // in the empty folder.
    DevMenuSettings::ResetInstanceForTests();
    Engine::LogCapture capture;
    Engine::GameObject* view = Engine::GameObject::Create("View");
    Engine::GameObject* label = Engine::GameObject::Create("Label");
    label->GetTransform()->SetParent(view->GetTransform(), false);
    label->AddComponent<Engine::Text>();
    auto* outline = label->AddComponent<Engine::Outline>();
    // The label is switched off before the view is handed over, so the outline is reached only if
    // inactive children are searched as well.
    label->SetActive(false);
    SeparatorWidget record("Section");
    // Handing the view to its record is the step that applies the outline settings; no canvas or
    // Initialize is involved.
    record.SetInstantiatedWidget(view);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No instance of DevMenuSettings found, using default values"));
    EXPECT_EQ(outline->effectDistance, Engine::Vector2(2, -3)) << "inactive texts too";
    EXPECT_EQ(outline->effectColor, Engine::Color(255, 189, 0, 1));
    // Converting to Color32 clamps each part to 0..1 and scales it by 255: red 255 and green 189
    // both become 1 and then 255, blue stays 0, and alpha 1 gives 255.
    const Engine::Color32 drawn = outline->effectColor;
    EXPECT_EQ(drawn, Engine::Color32(255, 255, 0, 255)) << "the 0..1 scale saturates red and green";
}

TEST_F(DevMenuTest, TheCameraPresetRecordIsShownByTheCameraUtilitiesView)
{
    BaseDevContent content;
    content.AddStaticCameraPresetsWidget();
    EXPECT_EQ(content.Widgets[1]->Label, "");
    Show(content);
    auto* view = ViewOf<Modules::UaMenu::UICameraUtilsWidget>(content.Widgets[1]);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->enumerateCamerasButton.Get()->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(view->applyPresetButton.Get()->GetGameObject()->ActiveSelf()) << "until a camera is picked";
    // The camera is created after the content is shown, so it can be found only if the button
    // searches at the time of the press.
    Engine::GameObject::Create("Cam")->AddComponent<Engine::Camera>();
    view->enumerateCamerasButton.Get()->Press();
    // Listing the cameras also picks the first one, index 0, and that pick brings up the size
    // slider.
    EXPECT_EQ(view->selectedCamera, 0);
    EXPECT_TRUE(view->cameraSizeSlider.Get()->GetGameObject()->ActiveSelf());
}
