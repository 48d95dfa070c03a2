/*
 * Runs demo scenes from engine callbacks: the engine calls Start, Awake, Update or OnDrag on a
 * component, and what those set up carries on through handlers, a routine or a service callback.
 * In the menu demo, Start builds models and hands them to the shared menu; later changes come back
 * through the models' handlers and end in the log. In the A/B demo, Awake starts the service and
 * its completion callback leads to OnLaunchGame, which asks for the record by type. That record
 * goes to and from JSON through one member table. Objects that a handler or callback needs later
 * are kept in a component member or reached through a handle that may turn out empty.
 */
#include "devtools/uamenu/Demos.h"

#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TransformWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/VectorWidgets.h"
#include "devtools/uamenu/WidgetGroup.h"
#include "engine/content/Serialization.h"
#include "engine/core/Routines.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventData.h"
#include "framework/common/MemberTable.h"
#include "modules/abtest/AbTestService.h"
#include "modules/abtest/AbTestServiceSettings.h"

#include <charconv>

using Modules::AbTest::Demo::V2::DemoController;
using Modules::AbTest::Demo::V2::GameTestData;
using Modules::UaMenu::Example::AnchorResizeHandle;
using Modules::UaMenu::Example::ColorSchemeTestMain;
using Modules::UaMenu::Example::Rotator;
using Modules::UaMenu::Example::TestDevContent;
using Modules::UaMenu::Example::TrailMover;
// The macros take unqualified names, which resolve through the using declarations above, so a new
// demo component needs a line in both places. GameTestData is a plain object rather than a
// component, so it is registered with BRIM_TYPE and names the interface it implements.
BRIM_COMPONENT(TestDevContent, "UaMenu.Example")
BRIM_COMPONENT(Rotator, "UaMenu.Example")
BRIM_COMPONENT(TrailMover, "UaMenu.Example")
BRIM_COMPONENT(ColorSchemeTestMain, "UaMenu.Example")
BRIM_COMPONENT(AnchorResizeHandle, "UaMenu.Example")
BRIM_COMPONENT(DemoController, "AbTest.Demo.V2")
BRIM_TYPE(GameTestData, "AbTest.Demo.V2", .Implements<Modules::General::IAbTestData>())

namespace {

// A float as its shortest text that reads back the same ("125.5", "12").
std::string FloatText(float value)
{
    // Room to spare: the shortest text of a float, sign and exponent included, takes about 15
    // characters, so the "0" fallback is only a formality.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the string is built from the written range and not
    // from the buffer as a C string.
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// Spelled out because std::to_string would print a bool as 1 or 0. The tumbler's handler and
// GameTestData::ToString share it.
const char* BoolText(bool value) { return value ? "True" : "False"; }

void Log(const std::string& text) { Engine::Debug::Log(text); }

} // namespace

namespace Modules::UaMenu::Example {

// Builds the whole menu in one pass, one batch per tab. Each model gets its label and starting
// value before its handler is assigned, so setting it up logs nothing; keep that order when adding
// a widget. Without a menu it returns early, and colorModel and nullableColor stay null.
void TestDevContent::Start()
{
    // Switched on before the menu is even fetched, so the setting is in force for every widget
    // added below.
    DevContent::SetIsSerializationEnabled(true);
    DevContent* menu = DevContent::Instance();
    if (!menu) return;
    // Four icons for the four default indices, 0 to 3, used below. If the menu has no tabs widget
    // the icons are skipped, but the widgets are still added.
    if (TabsWidget* tabs = menu->Tabs())
        for (TabIcon icon : {TabIcon::Gear, TabIcon::Dice, TabIcon::Flask, TabIcon::Wrench}) tabs->AddTab(icon);

    // These three are added before the first SetDefaultTabIndex call, so they do not depend on the
    // indices chosen in this method.
    menu->AddTransparencySlider(-1);
    menu->AddWidget(std::make_shared<AbTestModel>(), -1);
    menu->AddWidget(std::make_shared<ColorSchemeModel>(), -1);

    // The default index is moved before each batch, and most additions pass -1 instead of a tab
    // number. Moving an addition across one of these calls therefore changes the default it is
    // added under.
    menu->SetDefaultTabIndex(0);
    // The menu is captured as a plain pointer, which is enough because the lambda is only called
    // inside Start and is never stored.
    auto separator = [menu](const std::string& label, int tab) {
        auto model = std::make_shared<SeparatorModel>();
        model->SetLabel(label);
        menu->AddWidget(model, tab);
    };
    separator("FIRST TAB", -1);
    // Held in a member, unlike the other plain models here, so the component shares ownership of
    // it after Start returns.
    colorModel = std::make_shared<ColorModel>();
    colorModel->SetLabel("My Color");
    colorModel->SetValue(Engine::Color::blue);
    colorModel->onChange = [](const Engine::Color& c) { Log("Color: " + c.ToString()); };
    menu->AddWidget(colorModel, -1);
    auto button = std::make_shared<ButtonModel>();
    button->SetLabel("Some Button");
    button->SetButton("Click Me");
    button->SetInteractable(true);
    button->onClick = [] { Log("Button click"); };
    menu->AddWidget(button, -1);
    auto dropdown = std::make_shared<DropdownModel>();
    dropdown->SetLabel("My Dropdown");
    dropdown->SetOptions({"Option1", "Option2", "Option3"});
    dropdown->onChange = [](int index, const std::string& option) {
        Log("Dropdown Field " + std::to_string(index) + ": " + option);
    };
    // The options are replaced only once the menu has accepted the widget, which shows a list
    // changing after it was added: it grows from three entries to four. The handler is already
    // assigned at this point.
    if (menu->AddWidget(dropdown, -1)) dropdown->SetOptions({"New Option 1", "New option 2", "New Option 3", "New Option 4"});

    menu->SetDefaultTabIndex(1);
    separator("SECOND TAB", 1);
    auto floatInput = std::make_shared<FloatInputModel>();
    floatInput->SetLabel("Some Float");
    floatInput->SetValue(125.5f);
    floatInput->SetPlaceholder("37.5");
    floatInput->onChange = [](float v) { Log("Float field " + FloatText(v)); };
    menu->AddWidget(floatInput, -1);
    auto intInput = std::make_shared<IntInputModel>();
    intInput->SetLabel("Some Int");
    intInput->SetValue(12);
    intInput->SetPlaceholder("33");
    intInput->onChange = [](int v) { Log("Int field " + std::to_string(v)); };
    menu->AddWidget(intInput, -1);
    auto textInput = std::make_shared<InputModel>();
    textInput->SetLabel("Some Text");
    textInput->SetValue("Default");
    textInput->SetPlaceholder("Enter text...");
    textInput->onChange = [](const std::string& v) { Log("Field " + v); };
    menu->AddWidget(textInput, -1);
    // One list for both the radio and the switch below. Both start at index 1, which is "Option 2"
    // counting from zero, so shortening the list means checking both starting values.
    const std::vector<std::string> options{"Option 1", "Option 2", "OPT3", "Foooooooooo"};
    auto radio = std::make_shared<RadioModel>();
    radio->SetLabel("Some Radio");
    radio->SetOptions(options);
    radio->SetValue(1);
    radio->onChange = [](int index) { Log("Radio Field " + std::to_string(index)); };
    menu->AddWidget(radio, -1);

    separator("SECOND DIVIDER", 1);
    auto slider = std::make_shared<SliderModel>();
    slider->SetLabel("Some Slider");
    slider->SetMin(12.0f);
    slider->SetMax(25.0f);
    slider->SetValue(1.0f);
    slider->onChange = [](float v) { Log("Slider Field " + FloatText(v)); };
    menu->AddWidget(slider, 1);
    auto switcher = std::make_shared<SwitchModel>();
    switcher->SetLabel("Some Switch");
    switcher->SetOptions(options);
    switcher->SetValue(1);
    switcher->onChange = [](int index, const std::string& option) {
        Log("Switch Field " + std::to_string(index) + ": " + option);
    };
    menu->AddWidget(switcher, 1);
    auto tumbler = std::make_shared<TumblerModel>();
    tumbler->SetLabel("Some Tumbler");
    tumbler->SetValue(false);
    tumbler->onChange = [](bool v) { Log(std::string("Tumbler Field ") + BoolText(v)); };
    menu->AddWidget(tumbler, 1);

    menu->SetDefaultTabIndex(2);
    auto vector2 = std::make_shared<Vector2Model>();
    vector2->SetLabel("Vector 2");
    vector2->SetValue({0.0f, -1.0f});
    vector2->onChange = [](const Engine::Vector2& v) { Log("Vector2 Field " + v.ToString()); };
    menu->AddWidget(vector2, -1);
    auto vector3 = std::make_shared<Vector3Model>();
    vector3->SetLabel("Vector 3");
    vector3->SetValue({1.0f, 0.0f, 0.0f});
    vector3->onChange = [](const Engine::Vector3& v) { Log("Vector3 Field " + v.ToString()); };
    menu->AddWidget(vector3, -1);
    auto transform = std::make_shared<TransformModel>();
    transform->SetLabel("Transformation");
    // The handle is resolved once, here. Pointing the field at another object after Start does not
    // reach the model.
    transform->SetTransform(objectToTransform.Get());
    transform->onChange = [] { Log("Transform Changed"); };
    menu->AddWidget(transform, -1);

    menu->SetDefaultTabIndex(3);
    auto group = std::make_shared<WidgetGroupModel>();
    group->SetLabel("Test Group");
    // The group is filled only after the menu has accepted it; if the addition fails, none of the
    // three inner widgets is created.
    if (menu->AddWidget(group, -1)) {
        auto inGroup = std::make_shared<InputModel>();
        inGroup->SetLabel("Input in group");
        inGroup->SetValue("I'm value");
        group->AddWidget(inGroup);
        auto selector = std::make_shared<DropdownModel>();
        selector->SetLabel("Selector");
        selector->SetOptions({"Opt 1", "Opt 2", "Opt 3"});
        group->AddWidget(selector);
        auto groupColor = std::make_shared<ColorModel>();
        groupColor->SetLabel("Color in group");
        groupColor->SetDefaultColor(Engine::Color::blue);
        group->AddWidget(groupColor);
    }

    auto nullableText = std::make_shared<InputModel>();
    nullableText->SetValue("Some default value");
    // No handler set here refers to this wrapper, so it can be a local that ends with Start. The
    // colour wrapper below has handlers that call it later and is therefore kept in a member.
    NullableWidget<InputModel> nullableInput("Nullable input", false, nullableText, nullptr, -1);
    (void)nullableInput;

    auto nullableModel = std::make_shared<ColorModel>();
    nullableModel->SetDefaultColor(Engine::Color::cyan);
    nullableModel->SetIsCollapsed(false);
    nullableColor = std::make_unique<NullableWidget<ColorModel>>("Nullable color", true, nullableModel, nullptr, -1);
    NullableWidget<ColorModel>* holder = nullableColor.get();
    // Captures the wrapper as a raw pointer, so it is valid only while nullableColor owns that
    // same object; resetting or replacing the member would leave both handlers below dangling.
    // When TryGetWidget returns false, color is not read and "null" is logged.
    auto report = [holder] {
        std::shared_ptr<ColorModel> color;
        Log(holder->TryGetWidget(color) ? "Nullable color: " + color->Value().ToString() : std::string("Nullable color: null"));
    };
    // The wrapper takes its handler at construction, before it exists: bind it now.
    holder->group->onChange = [report](bool) { report(); };
    // Added to the event with +=, while the group's onChange above is assigned and replaces what
    // was there. With both bound, switching the widget on or off and editing its colour produce
    // the same kind of log line.
    holder->widget->onWidgetValueChanged += report;
}

// Scaling by the frame time makes the turn independent of the frame rate: a speed of 90 on one
// axis and a frame of 0.02 seconds give 1.8 degrees.
void Rotator::Update() { GetTransform()->Rotate(speed * Engine::Time::DeltaTime()); }

namespace {

// The loop has no exit of its own and uses the raw pointer on every pass, so the mover must be
// alive whenever the routine resumes.
Engine::Routine MoveForever(TrailMover* mover)
{
    for (;;) {
        // The random point lies within a circle of radius 1, so scaling keeps it within the
        // mover's radius: (0.3, -0.4) with radius 2 becomes (0.6, -0.8). The radius is read again
        // on each pass, so a change shows at the next jump.
        const Engine::Vector2 point = Engine::Random::InsideUnitCircle() * mover->radius;
        mover->GetTransform()->SetPosition(Engine::Vector3(point.x, point.y, 0.0f));
        // This wait is what hands control back to the engine; without it the loop would never
        // return. It comes after the move, so the first jump does not wait for the delay.
        co_await Engine::WaitForSeconds{mover->delay};
    }
}

} // namespace

// The component is passed twice: to Routines::Start as the one the routine is started on, and to
// the routine as the object it moves.
void TrailMover::Start() { Engine::Routines::Start(this, MoveForever(this)); }

// Adds only the colour-scheme view; whatever else this content holds comes from the base class.
TestCanvas::TestCanvas() { AddColorSchemeWidget(nullptr); }

void ColorSchemeTestMain::Start()
{
    // Initialize receives the content by reference, so it is stored in a member first; a local
    // would be destroyed as soon as Start returned.
    content_ = std::make_unique<TestCanvas>();
    DevMenu::DevMenuManager::Initialize(*content_);
}

void AnchorResizeHandle::Awake()
{
    handle_ = Engine::Handle<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(GetTransform()));
}

// Turns the pointer's height into a fraction of the screen: at y 270 on a screen 1080 high the
// lower anchor becomes 0.25. The anchor's x is written back unchanged. The target is looked up on
// every drag event, so a missing one simply ends the call, and the height check prevents a
// division by zero.
void AnchorResizeHandle::OnDrag(Engine::PointerEventData& eventData)
{
    Engine::RectTransform* rect = target.Get();
    const int height = Engine::Screen::Height();
    if (!rect || height <= 0) return;
    rect->SetAnchorMin(Engine::Vector2(rect->AnchorMin().x, eventData.position.y / static_cast<float>(height)));
}

} // namespace Modules::UaMenu::Example

namespace Modules::AbTest::Demo::V2 {

namespace {

// The single list of JSON names for GameTestData, each with a reader and a writer, used for both
// loading and saving so the two cannot drift apart. Each name also appears inside its setter, so
// change both together. A new field needs an entry here and its own line in ToString, which does
// not use this table.
const Corvel::MemberTable<GameTestData>& Members()
{
    using Engine::Json::Value;
    using namespace Corvel::MemberJson;
    // Built on the first call and kept for the rest of the run, so callers may hold the returned
    // reference.
    static const auto table =
        Corvel::MemberTable<GameTestData>()
            .Add("MinLevelForInterstitialShowing", [](const GameTestData& d) { return Value(d.MinLevelForInterstitialShowing); },
                 [](GameTestData& d, const Value& v) { d.MinLevelForInterstitialShowing = Int32(v, "MinLevelForInterstitialShowing"); })
            .Add("MatchesBetweenInterstitials", [](const GameTestData& d) { return Value(d.MatchesBetweenInterstitials); },
                 [](GameTestData& d, const Value& v) { d.MatchesBetweenInterstitials = Int32(v, "MatchesBetweenInterstitials"); })
            .Add("DelayBetweenInterstitials", [](const GameTestData& d) { return Value(d.DelayBetweenInterstitials); },
                 [](GameTestData& d, const Value& v) { d.DelayBetweenInterstitials = Int32(v, "DelayBetweenInterstitials"); })
            .Add("MinLevelForBannerShowing", [](const GameTestData& d) { return Value(d.MinLevelForBannerShowing); },
                 [](GameTestData& d, const Value& v) { d.MinLevelForBannerShowing = Int32(v, "MinLevelForBannerShowing"); })
            .Add("AllowsInterstitialAfterResult", [](const GameTestData& d) { return Value(d.AllowsInterstitialAfterResult); },
                 [](GameTestData& d, const Value& v) { d.AllowsInterstitialAfterResult = Bool(v, "AllowsInterstitialAfterResult"); })
            .Add("AllowsInterstitialAfterBackground",
                 [](const GameTestData& d) { return Value(d.AllowsInterstitialAfterBackground); },
                 [](GameTestData& d, const Value& v) {
                     d.AllowsInterstitialAfterBackground = Bool(v, "AllowsInterstitialAfterBackground");
                 })
            .Add("AllowsInactivityInterstitial", [](const GameTestData& d) { return Value(d.AllowsInactivityInterstitial); },
                 [](GameTestData& d, const Value& v) { d.AllowsInactivityInterstitial = Bool(v, "AllowsInactivityInterstitial"); });
    return table;
}

} // namespace

// With the default values the text starts with "MinLevelForInterstitialShowing = 4" and ends with
// "AllowsInactivityInterstitial = False" and a line break.
std::string GameTestData::ToString() const
{
    std::string text;
    text += "MinLevelForInterstitialShowing = " + std::to_string(MinLevelForInterstitialShowing) + "\n";
    text += "MatchesBetweenInterstitials = " + std::to_string(MatchesBetweenInterstitials) + "\n";
    text += "DelayBetweenInterstitials = " + std::to_string(DelayBetweenInterstitials) + "\n";
    text += "MinLevelForBannerShowing = " + std::to_string(MinLevelForBannerShowing) + "\n";
    text += std::string("AllowsInterstitialAfterResult = ") + BoolText(AllowsInterstitialAfterResult) + "\n";
    text += std::string("AllowsInterstitialAfterBackground = ") + BoolText(AllowsInterstitialAfterBackground) + "\n";
    text += std::string("AllowsInactivityInterstitial = ") + BoolText(AllowsInactivityInterstitial) + "\n";
    return text;
}

// Fills this record in place through the shared table, so it knows the same names that
// TestDataToJson uses. The skipped callback is passed straight on.
void GameTestData::PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped)
{
    Members().PopulateEach(data, *this, skipped);
}

Engine::Json::Value GameTestData::TestDataToJson() const { return Members().ToJson(*this); }

void DemoController::Awake()
{
    // The settings carry one record, held by its interface type. OnLaunchGame later asks for
    // GameTestData by its concrete type, so the type listed here and the one requested there must
    // stay the same.
    auto settings = std::make_shared<AbTestServiceSettings>(
        "test", std::vector<std::shared_ptr<General::IAbTestData>>{std::make_shared<GameTestData>()});
    // The start may end after the scene is gone.
    AbTestService::Instance()->Initialize(settings, [self = Engine::Handle<DemoController>(this)] {
        // The handle is resolved only when the callback runs; if the component is gone by then,
        // nothing is logged.
        if (DemoController* live = self.Get()) live->OnLaunchGame();
    });
}

void DemoController::OnLaunchGame()
{
    // Meant to run from the callback given to Initialize, once the start has ended. The service
    // may have no such record, and that case is logged as "none" instead of being dereferenced.
    auto data = AbTestService::Instance()->GetTestData<GameTestData>();
    Engine::Debug::Log(data ? data->ToString() : std::string("GameTestData: none"));
}

} // namespace Modules::AbTest::Demo::V2

namespace Modules::AbTest::Demo {

// An absent parameter set and an empty one give the same text. The quote that closes the event
// name is written together with the opening bracket, so it belongs to the branch with parameters.
std::string AnalyticsService::EventText(const std::string& eventName, const std::optional<General::EventParameters>& parameters)
{
    std::string text = "log event '" + eventName;
    if (parameters && !parameters->Entries().empty()) {
        text += "' (";
        for (const auto& [key, value] : parameters->Entries()) text += key + " = '" + value + "', ";
        // Every entry ends with a comma and a space, so the last two characters are cut: "(a =
        // '1', b = '2', " becomes "(a = '1', b = '2'". The check for entries above guarantees
        // there is such an ending; without it the cut would remove the opening bracket.
        text.resize(text.size() - 2);
        text += ")";
    }
    return text;
}

void AnalyticsService::SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters)
{
    Engine::Debug::Log(EventText(eventName, parameters));
}

} // namespace Modules::AbTest::Demo
