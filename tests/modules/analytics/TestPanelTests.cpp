// The AppsFlyer test panel: its six buttons at their places on the screen, their labels,
// and what each press sends.
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "modules/analytics/TestAppsFlyer.h"
#include "tests/modules/analytics/BackEndFixture.h"

#include <cmath>

using namespace AnalyticsTest;
using Modules::AppsFlyer::TestAppsFlyer;

namespace {

// Opens the AppsFlyer test panel, finds its buttons by name and checks their geometry, their
// labels and the native calls that a press produces. Both tests address a button by its index in
// the panel's own table of places, so the order of that table is part of what they expect. The
// layout is compared in pixels and the presses through the call record of the simulated native
// side.
class TestPanel : public BackEndTest {
protected:
    static Engine::GameObject* ButtonObject(TestAppsFlyer& panel, int index)
    {
        // The index must lie within the table of places. Only direct children of the panel are
        // searched, and a name that is not found gives null, which the layout test asserts against
        // before using the object.
        const std::string name = TestAppsFlyer::Places[static_cast<std::size_t>(index)].name;
        for (Engine::Transform* child : panel.GetTransform()->Children())
            if (child->GetGameObject()->Name() == name) return child->GetGameObject();
        return nullptr;
    }
};

} // namespace

TEST_F(TestPanel, SixButtonsSitAtTheirPlacesWithTheirLabels)
{
    // Round sizes keep the expected numbers simple: a tenth of the width is 100 pixels, and 3.5 %
    // of the height is the font size 70.
    Engine::Screen::SetResolution(1000, 2000);
    TestAppsFlyer* panel = TestAppsFlyer::Open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(TestAppsFlyer::Open(), panel) << "one panel";
    // Forces the layout at once, so that the corners read below are final without running a frame.
    Engine::Canvas::ForceUpdateCanvases();
    const std::vector<std::string> labels = {"APP ID = com.brimrock.game", "DEV KEY = False", "Set user consent - True ",
                                             "Initialize ",                "Send Event = TEST", "Send Purchase = 0.66$"};
    // Fractions of the screen height from the top. The step is 0.08, except for a double step of
    // 0.16 between the fourth and the fifth button.
    const float tops[] = {0.21f, 0.29f, 0.37f, 0.45f, 0.61f, 0.69f};
    for (int i = 0; i < TestAppsFlyer::ButtonCount; ++i) {
        SCOPED_TRACE(i);
        Engine::GameObject* object = ButtonObject(*panel, i);
        ASSERT_TRUE(object);
        ASSERT_TRUE(object->GetComponent<Engine::Button>());
        const auto corners = static_cast<Engine::RectTransform*>(object->GetTransform())->GetWorldCorners();
        // Screen pixels from the lower-left corner; the places count from the top.
        EXPECT_NEAR(corners[0].x, 100.0f, 0.5f);
        EXPECT_NEAR(corners[2].x, 900.0f, 0.5f);
        // The vertical axis is flipped here. The first button has its top at 2000 * (1 - 0.21) =
        // 1580 and its bottom at 2000 * (1 - 0.21 - 0.06) = 1460.
        EXPECT_NEAR(corners[2].y, 2000.0f * (1.0f - tops[i]), 0.5f);
        EXPECT_NEAR(corners[0].y, 2000.0f * (1.0f - tops[i] - 0.06f), 0.5f);
        auto* label = object->GetComponentInChildren<Engine::Text>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, labels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(label->fontSize, 70) << "3.5 % of the screen height";
    }

    // A configured key shows as configured, never as itself.
    Corvel::BuildSettings build;
    build.appsFlyerDevKey = "dev-key-SECRET";
    Corvel::BuildSettings::SetCurrentForTests(build);
    // The open panel picks up the changed settings on a frame, so the label is read only after
    // this step.
    Engine::Runtime::Step();
    EXPECT_EQ(ButtonObject(*panel, 1)->GetComponentInChildren<Engine::Text>()->text, "DEV KEY = True");
}

TEST_F(TestPanel, EachPressSendsWhatItsLabelSays)
{
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([](auto callback) { callback("device-4"); });
    TestAppsFlyer* panel = TestAppsFlyer::Open();
    struct Case {
        int button;
        std::vector<std::string> lines;
    };
    // The order matters because all presses go to one panel: consent is given by button 2 before
    // button 3 starts the back-end. Buttons 0 and 1 only display a value and send nothing. The key
    // is printed as asterisks, while the device identifier is shown.
    const Case cases[] = {
        {0, {}},
        {1, {}},
        {2, {"ZuAppsFlyerSetUserConsent(true)"}},
        {3, {"ZuAppsFlyerInit(***, \"device-4\", true, proxy(com.zunkit.ZuActivity.IZunKitCallback), "
             "proxy(com.zunkit.ZuActivity.IZunKitCallback))"}},
        {4, {"ZuAppsFlyerLogRichEvent(\"TEST\", 1, [\"af_param_1\"], [\"080\"])"}},
        {5, {"ZuAppsFlyerLogRichEvent(\"af_purchase\", 4, [\"af_content_id\", \"af_currency\", \"af_revenue\", \"af_quantity\"], "
             "[\"com.some.id\", \"USD\", \"0.99\", \"1\"])"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sim->ClearCalls();
        ButtonObject(*panel, c.button)->GetComponent<Engine::Button>()->Press();
        EXPECT_EQ(NativeLines(), c.lines);
    }
}
