// The older menu's calls through the bridge: the model each call makes, its settings
// shown at once and not reported, and the callbacks that the user's input reaches.
#include "devtools/uamenu/V1Bridge.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "tests/devtools/uamenu/UaMenuTestSupport.h"

#include <functional>
#include <optional>

using namespace UaMenuTest;

namespace {

// Drives the older menu's calls through the bridge and checks the models and views they leave in
// the host. A table pairs a call with an input on the resulting view and the note that its
// callback should write. One loop runs the rows in order against a single host, so the widgets
// pile up and the checks after the loop find them by position. The second test looks at start
// values, at the slider's clamping and at calls that take no callback.
class BridgeTest : public HostTest {
public:
    void SetUp() override
    {
        // Has to run before the bridge is made: it sets up the runtime and opens the host.
        HostTest::SetUp();
        bridge.emplace(); // takes the host
    }
    // Optional, because a plain member would be constructed together with the fixture, before
    // SetUp has made the host.
    std::optional<V1Bridge> bridge;
};

} // namespace

TEST_F(BridgeTest, EachCallAddsItsKindWithItsSettingsShownAndCallsBackOnlyOnInput)
{
    // One row of the table. The lambdas get the fixture or the model as an argument, so the table
    // itself holds no state of the test.
    struct Case {
        const char* call;
        std::function<WidgetModelPtr(BridgeTest&)> add;
        // The user's input on the view.
        std::function<void(const WidgetModelPtr&)> input;
        // The whole log after the input, compared exactly. A callback that ran twice would give
        // "clicked clicked" and fail.
        std::string notes;
    };
    // The order of the rows matters: the checks after the loop pick widgets 0, 1 and 10 of the
    // host. The input also has to differ from the start value, for example entry 0 for a dropdown
    // that starts at 1.
    const std::vector<Case> cases{
        {"AddButtonWidget",
         [](BridgeTest& t) { return t.bridge->AddButtonWidget("Coins", "Add", [&t] { t.Note("clicked"); }, 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<ButtonView*>(m->widgetInstance.Get())->button->Press(); }, "clicked"},
        {"AddColorWidget",
         [](BridgeTest& t) {
             // Green alone tells the two colours apart: it is 0 in the red start value and 1 in
             // the picked colour.
             return t.bridge->AddColorWidget("Tint", Engine::Color(1, 0, 0, 1), [&t](const Engine::Color& c) { t.Note(c.g == 1 ? "green" : "?"); }, 0);
         },
         [](const WidgetModelPtr& m) { dynamic_cast<ColorView*>(m->widgetInstance.Get())->colorPicker->SetCurrentColor({0, 1, 0, 1}); },
         "green"},
        {"AddDropdownWidget",
         [](BridgeTest& t) { return t.bridge->AddDropdownWidget("Mode", {"a", "b"}, [&t](int i) { t.Note("index " + std::to_string(i)); }, 1, 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<DropdownView*>(m->widgetInstance.Get())->dropdown->SetValue(0); }, "index 0"},
        {"AddRadiobuttonsWidget",
         [](BridgeTest& t) { return t.bridge->AddRadiobuttonsWidget("Radio", {"a", "b"}, [&t](int i) { t.Note("index " + std::to_string(i)); }, 0, 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<DropdownView*>(m->widgetInstance.Get())->dropdown->SetValue(1); }, "index 1"},
        {"AddInputWidget", [](BridgeTest& t) { return t.bridge->AddInputWidget("Name", [&t](const std::string& s) { t.Note("text " + s); }, 0); },
         [](const WidgetModelPtr& m) { std::dynamic_pointer_cast<InputModel>(m)->SetValue("Bob"); }, "text Bob"},
        {"AddInputIntWidget", [](BridgeTest& t) { return t.bridge->AddInputIntWidget("Level", [&t](int v) { t.Note("int " + std::to_string(v)); }, 0); },
         [](const WidgetModelPtr& m) { std::dynamic_pointer_cast<IntInputModel>(m)->SetValue(7); }, "int 7"},
        {"AddInputFloatWidget",
         [](BridgeTest& t) { return t.bridge->AddInputFloatWidget("Speed", [&t](float v) { t.Note(v == 2.5f ? "float 2.5" : "?"); }, 0); },
         [](const WidgetModelPtr& m) { std::dynamic_pointer_cast<FloatInputModel>(m)->SetValue(2.5f); }, "float 2.5"},
        {"AddSwitchWidget (text)",
         [](BridgeTest& t) {
             // The wrapper type says what the callback receives: the text, the index or both.
             // Starting at 2 makes the later choice of entry 0 a real change, reported as "A".
             return t.bridge->AddSwitchWidget("Text switch", {"A", "B", "C"}, 2, V1Bridge::TextCallback([&t](const std::string& s) { t.Note("text " + s); }), 0);
         },
         [](const WidgetModelPtr& m) { dynamic_cast<DropdownView*>(m->widgetInstance.Get())->dropdown->SetValue(0); }, "text A"},
        {"AddSwitchWidget (index)",
         [](BridgeTest& t) { return t.bridge->AddSwitchWidget("Index switch", {"A", "B"}, 0, V1Bridge::IndexCallback([&t](int i) { t.Note("index " + std::to_string(i)); }), 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<DropdownView*>(m->widgetInstance.Get())->dropdown->SetValue(1); }, "index 1"},
        {"AddSwitchWidget (both)",
         [](BridgeTest& t) {
             // Index and text are joined without a space, so choosing entry 1 of A and B gives
             // "1B".
             return t.bridge->AddSwitchWidget("Both switch", {"A", "B"}, 0,
                                             V1Bridge::IndexTextCallback([&t](int i, const std::string& s) { t.Note(std::to_string(i) + s); }), 0);
         },
         [](const WidgetModelPtr& m) { dynamic_cast<DropdownView*>(m->widgetInstance.Get())->dropdown->SetValue(1); }, "1B"},
        {"AddTumblerWidget", [](BridgeTest& t) { return t.bridge->AddTumblerWidget("God", true, [&t](bool v) { t.Note(v ? "on" : "off"); }, 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<TumblerView*>(m->widgetInstance.Get())->button->Press(); }, "off"},
        {"AddSlider", [](BridgeTest& t) { return t.bridge->AddSlider("Zoom", 0.5f, 0, 2, [&t](float v) { t.Note(v == 1.5f ? "1.5" : "?"); }, 0); },
         [](const WidgetModelPtr& m) { dynamic_cast<SliderView*>(m->widgetInstance.Get())->slider->SetValue(1.5f); }, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const WidgetModelPtr model = c.add(*this);
        // Ends the test here when there is no view, because the input lambdas dereference the cast
        // view unchecked.
        ASSERT_TRUE(model && model->widgetInstance.IsAlive());
        EXPECT_EQ(host->widgets.back(), model);
        // With a start position of 0, rfind can match at the beginning only, so the result is 0
        // exactly when the id starts with the prefix.
        EXPECT_EQ(model->id.rfind("widget_", 0), 0u) << "a generated id";
        // Take also empties the log, so the second Take below holds just what the input caused.
        EXPECT_EQ(Take(), "") << "the start values are not reported";
        c.input(model);
        EXPECT_EQ(Take(), c.notes);
    }

    // Widget 1 is the colour row, 0 the button row and 10 the tumbler row. A row inserted before
    // one of them shifts these numbers.
    auto color = std::dynamic_pointer_cast<ColorModel>(host->widgets[1]);
    EXPECT_TRUE(color->IsCollapsed());
    EXPECT_EQ(color->Label(), "Tint");
    auto button = std::dynamic_pointer_cast<ButtonModel>(host->widgets[0]);
    // Of the two texts given to the call, the second one, "Add", is on the button itself.
    EXPECT_EQ(ViewOf<ButtonView>(button)->buttonText->text, "Add");
    auto tumbler = std::dynamic_pointer_cast<TumblerModel>(host->widgets[10]);
    EXPECT_EQ(ViewOf<TumblerView>(tumbler)->label->text, "God");
}

TEST_F(BridgeTest, ASwitchStartsAtItsIndexAndASliderShowsItsValueClampedWhileTheModelKeepsIt)
{
    // Hides the fixture's log of the same name. The callbacks below write here, so Take would not
    // see them.
    std::vector<std::string> notes;
    auto switchModel = bridge->AddSwitchWidget("Switch", {"A", "B", "C"}, 2, V1Bridge::TextCallback([&](const std::string& s) { notes.push_back(s); }), 0);
    ASSERT_TRUE(switchModel);
    auto* dropdown = ViewOf<DropdownView>(switchModel)->dropdown.Get();
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(dropdown->captionText->text, "C");
    EXPECT_TRUE(notes.empty());

    // The value 5 lies outside the range 0 to 1. The view's slider stops at 1, the model still
    // answers 5, and the difference is not reported through the callback.
    auto slider = bridge->AddSlider("Slider", 5, 0, 1, [&](float) { notes.push_back("slid"); }, 0);
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(ViewOf<SliderView>(slider)->slider->Value(), 1.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
    EXPECT_FLOAT_EQ(slider->Min(), 0.0f);
    EXPECT_FLOAT_EQ(slider->Max(), 1.0f);
    EXPECT_TRUE(notes.empty());

    auto separator = bridge->AddSeparator("Cheats", -1);
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->Label(), "Cheats");

    auto schemes = bridge->AddColorSchemeWidget(0);
    ASSERT_TRUE(schemes) << "the repository's example scheme";
    // A fixed id, unlike the generated "widget_" ids of the calls in the table.
    EXPECT_EQ(schemes->id, "color_scheme_model");
    EXPECT_TRUE(schemes->widgetInstance->GetGameObject()->ActiveSelf());

    // Counted right before the call, since the calls above have added widgets. This call is
    // expected to add none.
    const std::size_t before = host->widgets.size();
    bridge->AddStaticCameraPresetsWidget();
    EXPECT_EQ(host->widgets.size(), before);
}
