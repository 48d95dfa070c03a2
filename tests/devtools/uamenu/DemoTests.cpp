// The demo scenes and helpers: the newer menu's demo builds a widget of every kind on four
// tabs and keeps their values in its file; the A/B demo's record and event texts; the
// trail mover and the anchor handle.
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/Demos.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventData.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using Engine::LogType;

namespace {

class DemoTest : public BrimTest::EngineTest {
protected:
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) Engine::Runtime::Step();
    }
};

} // namespace

TEST_F(DemoTest, TheMenuDemoBuildsEveryKindOnFourTabsAndItsFileRoundTrips)
{
    // Starts before the scene is loaded, so that a message about a missing template is caught
    // while the widgets are being built.
    Engine::LogCapture capture;
    ASSERT_NE(Engine::SceneManager::LoadScene("UaMenuDemo"), nullptr);
    // Gives the scene's objects two frames to start and add their widgets before the menu is
    // looked at.
    Step(2);
    Modules::UaMenu::DevContent* menu = Modules::UaMenu::DevContent::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Modules::UaMenu::DevContent::IsSerializationEnabled());
    EXPECT_EQ(menu->Tabs()->TabCount(), 4);
    std::set<std::string> kinds;
    // Takes the type of the object itself, not of the pointer it is held by. The set merges
    // repeated kinds, so the loop below checks that a kind is present and not how often.
    for (const auto& model : menu->widgets) kinds.insert(Engine::TypeOf(*model)->Name());
    for (const char* kind : {"SliderModel", "AbTestModel", "ColorSchemeModel", "SeparatorModel", "ColorModel", "ButtonModel",
                             "DropdownModel", "FloatInputModel", "IntInputModel", "InputModel", "RadioModel", "SwitchModel",
                             "TumblerModel", "Vector2Model", "Vector3Model", "TransformModel", "WidgetGroupModel"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_FALSE(capture.ContainsAny("No view template")) << "every kind has its template";

    auto tumbler = std::dynamic_pointer_cast<Modules::UaMenu::TumblerModel>(
        *std::find_if(menu->widgets.begin(), menu->widgets.end(), [](const auto& m) { return m->LabelText() == "Some Tumbler"; }));
    ASSERT_NE(tumbler, nullptr);
    // The change must reach the demo's own handler, which logs the new value. It also leaves the
    // tumbler on, which is the value the file is to hold.
    tumbler->SetValue(true);
    EXPECT_TRUE(capture.Contains(LogType::Log, "Tumbler Field True"));

    // Opened just to be closed again, since closing is what writes the values file.
    menu->SetActive(true);
    menu->SetActive(false);
    const std::string path = Modules::UaMenu::DevContent::GetUaDataPath();
    ASSERT_TRUE(Engine::File::Exists(path)) << "written when the menu closes";
    // The file holds true at this point and the memory now holds false, so the value checked at
    // the end can come from LoadData alone.
    tumbler->SetValue(false);
    menu->LoadData();
    EXPECT_TRUE(tumbler->Value()) << "read back from the file";
}

TEST_F(DemoTest, TheAbTestRecordListsItsSevenDefaults)
{
    const Modules::AbTest::Demo::V2::GameTestData data;
    // Fixes the whole text: the order of the fields, one per line with a line break after the
    // last, and truth values written "True" and "False".
    EXPECT_EQ(data.ToString(),
              "MinLevelForInterstitialShowing = 4\nMatchesBetweenInterstitials = 3\nDelayBetweenInterstitials = 60\n"
              "MinLevelForBannerShowing = 2\nAllowsInterstitialAfterResult = False\n"
              "AllowsInterstitialAfterBackground = False\nAllowsInactivityInterstitial = False\n");
    Modules::AbTest::Demo::V2::GameTestData filled;
    // Names two of the seven fields. The callback receives two strings and drops them, since this
    // test looks at the resulting text alone.
    filled.PopulateTestData(Engine::Json::Value{{"MatchesBetweenInterstitials", 5}, {"AllowsInactivityInterstitial", true}},
                            [](const std::string&, const std::string&) {});
    EXPECT_NE(filled.ToString().find("MatchesBetweenInterstitials = 5\n"), std::string::npos);
    EXPECT_NE(filled.ToString().find("AllowsInactivityInterstitial = True\n"), std::string::npos);
}

TEST_F(DemoTest, TheTextLoggerWritesParametersInOrderOrEndsAtTheName)
{
    using Modules::AbTest::Demo::AnalyticsService;
    EXPECT_EQ(AnalyticsService::EventText("e", Modules::General::EventParameters{{"a", "1"}, {"b", "2"}}),
              "log event 'e' (a = '1', b = '2')");
    // No parameter set and an empty one give the same text, which ends right after the name,
    // without a bracketed list.
    EXPECT_EQ(AnalyticsService::EventText("e", std::nullopt), "log event 'e");
    EXPECT_EQ(AnalyticsService::EventText("e", Modules::General::EventParameters{}), "log event 'e");
    Engine::LogCapture capture;
    // The logging route must produce the same form as EventText, written as an ordinary log entry.
    AnalyticsService().SendEvent("level_start", Modules::General::EventParameters{{"level", "3"}});
    EXPECT_TRUE(capture.Contains(LogType::Log, "log event 'level_start' (level = '3')"));
}

TEST_F(DemoTest, ATrailMoverOfRadiusZeroStaysAtTheOrigin)
{
    Engine::GameObject* object = Engine::GameObject::Create("Trail");
    // Placed away from the origin on purpose: reaching zero shows that the mover sets the position
    // outright and does not add to where the object was.
    object->GetTransform()->SetPosition({4, 5, 6});
    auto* mover = object->AddComponent<Modules::UaMenu::Example::TrailMover>();
    mover->radius = 0.0f;
    mover->delay = 0.05f;
    for (int i = 0; i < 10; ++i) {
        Step();
        // Checked after every frame, so the object must be at the origin from the first step on
        // and not just at the end.
        EXPECT_EQ(object->GetTransform()->Position(), Engine::Vector3(0, 0, 0));
    }
    mover->radius = 2.0f;
    Step(10);
    // With radius 2 the exact place is left open; what must hold is the distance from the origin,
    // with 1e-4 allowed for rounding.
    EXPECT_LE(object->GetTransform()->Position().Magnitude(), 2.0f + 1e-4f);
}

TEST_F(DemoTest, DraggingTheAnchorHandleMovesTheTargetsLowerAnchorToThePointersHeight)
{
    Engine::GameObject* panel = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Panel");
    auto* rect = dynamic_cast<Engine::RectTransform*>(panel->GetTransform());
    // The x value is unlike anything the drag could produce, so the check below shows that a drag
    // changes the height alone.
    rect->SetAnchorMin({0.3f, 0.5f});
    Engine::GameObject* handleObject = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Handle");
    auto* handle = handleObject->AddComponent<Modules::UaMenu::Example::AnchorResizeHandle>();
    handle->target = Engine::Handle<Engine::RectTransform>(rect);
    Engine::PointerEventData drag;
    // The anchor is the pointer's height as a share of the screen: the full height gives 1 and the
    // bottom edge gives 0. The height is asked from Screen, so the test does not depend on a fixed
    // size. The cast is needed because both pairs must have the same type to stand in one braced
    // list.
    for (const auto& [y, anchor] : {std::pair{static_cast<float>(Engine::Screen::Height()), 1.0f}, std::pair{0.0f, 0.0f}}) {
        drag.position = {100.0f, y};
        handle->OnDrag(drag);
        EXPECT_FLOAT_EQ(rect->AnchorMin().y, anchor);
        EXPECT_FLOAT_EQ(rect->AnchorMin().x, 0.3f);
    }
}
