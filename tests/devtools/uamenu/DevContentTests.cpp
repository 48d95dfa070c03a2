// The menu host over the repository's "DevMenu": one host at a time, widget ids, pages and
// tabs, removing widgets, opening and closing (four touches, F1, the close control) with
// one notice per real change, the popup's answer, the ready-made widgets and the safe area.
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/Popup.h"
#include "devtools/uamenu/SafeArea.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TabsWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "engine/core/Objects.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/devtools/uamenu/UaMenuTestSupport.h"

using namespace UaMenuTest;

namespace {

// Runs the menu tests from a closed host. HostTest hands over an open one, so SetUp closes it and
// then listens for state changes, writing "open" or "closed" into the notes that Take() joins and
// empties. Tests add models from Tumbler(), ask PageOf() where a view landed and send fingers
// through Touch().
class DevContentTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Closing comes before connecting, so this change leaves no note and the first Take() of a
        // test holds only what the test caused.
        host->SetActive(false);
        token_ = DevContent::OnActiveStateChanged().Connect([this](bool open) { Note(open ? "open" : "closed"); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, while the signal is reached through a static function
        // and not through the host. It is disconnected before the base class tears the engine
        // down, so no late notice can reach a fixture that is going away.
        DevContent::OnActiveStateChanged().Disconnect(token_);
        HostTest::TearDown();
    }

    // An empty id leaves the naming to the host, which then generates "widget_N".
    std::shared_ptr<TumblerModel> Tumbler(const std::string& id = {})
    {
        auto model = std::make_shared<TumblerModel>();
        model->id = id;
        return model;
    }
    // The page index whose container holds the model's view.
    int PageOf(const WidgetModelPtr& model) const
    {
        // The view must exist already: its parent transform is compared with the container of one
        // page after another.
        TabsWidget* tabs = host->Tabs();
        for (int i = 0; i < tabs->TabCount(); ++i)
            if (model->widgetInstance->GetTransform()->Parent() == tabs->tabsContainers[static_cast<std::size_t>(i)]->Container())
                return i;
        // No page holds the view. -1 equals no page index, so a comparison in a test fails
        // plainly.
        return -1;
    }
    void Touch(int fingers)
    {
        // The fingers go down before a single step, so one frame sees them together; stepping in
        // between would show 1, 2, 3 and then 4 touches. Finger f lands at x = 100 + 50 * f, so
        // four fingers stand at 100, 150, 200 and 250.
        for (int f = 0; f < fingers; ++f) Engine::ScriptedInput::BeginTouch(f, {100.0f + 50.0f * static_cast<float>(f), 500.0f});
        Engine::Runtime::Step();
        for (int f = 0; f < fingers; ++f) Engine::ScriptedInput::EndTouch(f);
        Engine::Runtime::Step();
        Engine::Runtime::Step();
    }

    // Returned by Connect in SetUp and needed by TearDown to remove that same handler.
    Engine::SignalToken token_ = 0;
};

} // namespace

TEST_F(DevContentTest, GeneratedIdsCountOnlyTheModelsWithoutOne)
{
    auto a = host->AddWidget(Tumbler(), 0);
    auto kept = host->AddWidget(Tumbler("transparency_slider"), 0);
    // The second unnamed model but the third widget: an id taken from the widget count would be
    // "widget_3" here, while the expected one is "widget_2".
    auto b = host->AddWidget(Tumbler(), 0);
    auto c = host->AddWidget(Tumbler(), 0);
    ASSERT_TRUE(a && kept && b && c);
    EXPECT_EQ(a->id, "widget_1");
    EXPECT_EQ(kept->id, "transparency_slider");
    EXPECT_EQ(b->id, "widget_2");
    EXPECT_EQ(c->id, "widget_3");
    EXPECT_EQ(host->widgets.size(), 4u);
    EXPECT_EQ(host->views.size(), 4u);
    EXPECT_EQ(b->widgetInstance->GetGameObject()->Name(), "widget_2") << "scripts name a widget by its id";
}

TEST_F(DevContentTest, ANegativeTabIndexMeansTheDefaultTabAndMissingPagesMeanPageZero)
{
    TabsWidget* tabs = host->Tabs();
    ASSERT_NE(tabs, nullptr);
    auto first = host->AddWidget(Tumbler(), 0);
    EXPECT_EQ(tabs->TabCount(), 1) << "a strip without pages gets one";
    tabs->AddTab(TabIcon::Home);
    // Page 3 is set as the default while the strip has only pages 0 and 1. The setting is kept
    // rather than corrected, because it takes effect below once four pages exist.
    host->SetDefaultTabIndex(3);
    auto onTwoPages = host->AddWidget(Tumbler(), -1);
    EXPECT_EQ(PageOf(first), 0);
    EXPECT_EQ(PageOf(onTwoPages), 0) << "page 3 does not exist";
    tabs->AddTab(TabIcon::Gear);
    tabs->AddTab(TabIcon::Wrench);
    auto onFour = host->AddWidget(Tumbler(), -1);
    EXPECT_EQ(PageOf(onFour), 3);
    // An explicit index wins over the default tab, which is still 3.
    EXPECT_EQ(PageOf(host->AddWidget(Tumbler(), 2)), 2);
}

TEST_F(DevContentTest, AddingTabsKeepsTheFirstSelectedAndAClickOnAHeaderSelectsIt)
{
    TabsWidget* tabs = host->Tabs();
    std::vector<int> changes;
    tabs->OnTabChanged.Connect([&](int index) { changes.push_back(index); });
    EXPECT_EQ(tabs->AddTab(TabIcon::Dice), 0);
    EXPECT_EQ(tabs->AddTab(TabIcon::Home), 1);
    EXPECT_EQ(tabs->SelectedTab(), 0);
    EXPECT_TRUE(tabs->tabsContainers[0]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tabs->tabsContainers[1]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(tabs->tabs[0]->selected);
    EXPECT_FALSE(tabs->tabs[1]->selected);
    // Both AddTab calls gave a notice, and both named page 0: listeners hear of the selected page
    // even when the selection did not move.
    EXPECT_EQ(changes, (std::vector<int>{0, 0}));

    // The fixture leaves the host closed, and controls take clicks only on an open one.
    host->SetActive(true);
    tabs->tabs[1]->button->Press();
    EXPECT_EQ(tabs->SelectedTab(), 1);
    EXPECT_TRUE(tabs->tabsContainers[1]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tabs->tabsContainers[0]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(tabs->tabs[1]->activeState->ActiveSelf());
    EXPECT_FALSE(tabs->tabs[1]->inactiveState->ActiveSelf());
    tabs->SelectTab(7);
    tabs->SelectTab(-1);
    EXPECT_EQ(tabs->SelectedTab(), 1) << "indices outside the pages are ignored";
    // The last reported page is still the one clicked, so neither 7 nor -1 was announced.
    EXPECT_EQ(changes.back(), 1);
}

TEST_F(DevContentTest, ATabTakesItsIconByNameByIndexOrKeepsTheTemplates)
{
    TabsWidget* tabs = host->Tabs();
    // Ten icons make 3 a valid index and 42 one past the end, which the cases below depend on.
    ASSERT_EQ(tabs->icons.size(), 10u);
    tabs->AddTab(TabIcon::Palette);
    tabs->AddTab(3);
    tabs->AddTab(42);
    tabs->AddTab(std::string_view("nothing"));
    auto icon = [&](int tab) -> std::string {
        // A tab whose icon has no sprite reads as "none", so the expectations can compare plain
        // strings without dereferencing a null sprite.
        const auto& sprite = tabs->tabs[static_cast<std::size_t>(tab)]->icons[0]->sprite;
        return sprite ? sprite->Name() : "none";
    };
    EXPECT_EQ(icon(0), "palette");
    EXPECT_EQ(icon(1), "flask");
    // Neither index 42 nor the name "nothing" finds an icon, so these two tabs stay as the
    // template made them, with no sprite.
    EXPECT_EQ(icon(2), "none");
    EXPECT_EQ(icon(3), "none");
}

TEST_F(DevContentTest, RemovingWidgetsDestroysTheKnownOnesAndSkipsUnknownIds)
{
    auto a = host->AddWidget(Tumbler(), 0);
    auto b = host->AddWidget(Tumbler(), 0);
    auto c = host->AddWidget(Tumbler(), 0);
    // Taken before the removal, since the handle can still be asked afterwards whether its object
    // lives.
    Engine::Handle<Engine::GameObject> bObject(b->widgetInstance->GetGameObject());
    host->RemoveWidgets({"widget_2", "nope"});
    // The lists shrink within the call itself, and the remaining widgets keep their order. The
    // game object is checked only after the next step.
    ASSERT_EQ(host->widgets.size(), 2u);
    EXPECT_EQ(host->widgets[0], a);
    EXPECT_EQ(host->widgets[1], c);
    EXPECT_EQ(host->views.size(), 2u);
    Engine::Runtime::Step();
    EXPECT_FALSE(bObject.IsAlive());
    EXPECT_TRUE(a->widgetInstance.IsAlive());
}

TEST_F(DevContentTest, AKindWithoutATemplateAddsNothing)
{
    // As for a kind whose template the content lacks.
    WidgetsConfigStorage::Instance().templates.erase(std::type_index(typeid(AbTestModel)));
    // The capture has to exist before AddWidget is called, or the error would go unrecorded.
    Engine::LogCapture capture;
    EXPECT_FALSE(host->AddWidget(std::make_shared<AbTestModel>(), 0));
    // A refused model must not stay in the list without a view.
    EXPECT_TRUE(host->widgets.empty());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "No view template is registered for AbTestModel"));
}

TEST_F(DevContentTest, OneHostAtATimeAndADestroyedOneIsBuiltAfresh)
{
    EXPECT_EQ(DevContent::Instance(), host);
    // Gives the old host some content, so that the empty list of the fresh one shows nothing was
    // carried over.
    host->AddWidget(Tumbler(), 0);
    // A handle, not the address: the fresh host may well be built where the old one was.
    const Engine::Handle<DevContent> old(host);
    Engine::Destroy(host->GetGameObject());
    Engine::Runtime::Step();
    DevContent* fresh = DevContent::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_FALSE(Engine::Handle<DevContent>(fresh) == old);
    EXPECT_TRUE(fresh->widgets.empty());
    EXPECT_EQ(Engine::FindObjectsOfType<DevContent>(true).size(), 1u);
    EXPECT_FALSE(fresh->IsActive()) << "the template starts closed";
}

TEST_F(DevContentTest, TheHostBringsAnEventSystemOnlyIntoASceneWithoutOne)
{
    ASSERT_NE(Engine::EventSystem::current, nullptr) << "the first host brought one";
    Engine::Destroy(host->GetGameObject());
    Engine::Runtime::Step();
    DevContent::Instance();
    Engine::Runtime::Step();
    // Exactly one rules out both a second event system beside the first and a scene left without
    // one.
    EXPECT_EQ(Engine::FindObjectsOfType<Engine::EventSystem>().size(), 1u);
}

TEST_F(DevContentTest, ExactlyFourTouchesOpenTheMenu)
{
    struct Case {
        int fingers;
        bool multiTouch;
        bool opens;
    };
    // The opening case stands last on purpose: it leaves the menu open and multi-touch on, which
    // the check after the loop needs.
    const Case cases[] = {{1, true, false}, {3, true, false}, {5, true, false}, {4, false, false}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fingers) + (c.multiTouch ? " fingers" : " fingers, multi-touch off"));
        // Close first, then empty the notes: closing an open menu writes "closed", which would
        // otherwise be counted with this case.
        host->SetActive(false);
        Take();
        Engine::Input::SetMultiTouchEnabled(c.multiTouch);
        Touch(c.fingers);
        EXPECT_EQ(host->IsActive(), c.opens);
        EXPECT_EQ(Take(), c.opens ? "open" : "");
    }
    Touch(4);
    EXPECT_EQ(Take(), "") << "four touches on the open menu change nothing";
    EXPECT_TRUE(host->IsActive());
}

TEST_F(DevContentTest, TheCloseControlAndF1ChangeTheStateOnceEach)
{
    DevContent::EnableKeyboardShortcut();
    // Two installed handlers would toggle the menu twice per key press and leave it as it was.
    DevContent::EnableKeyboardShortcut();
    auto pressF1 = [] {
        // Press and release both come before the step, so even a tap that begins and ends within
        // one frame must count.
        Engine::ScriptedInput::PressKey(Engine::KeyCode::F1);
        Engine::ScriptedInput::ReleaseKey(Engine::KeyCode::F1);
        Engine::Runtime::Step();
        Engine::Runtime::Step();
    };
    pressF1();
    EXPECT_TRUE(host->IsActive());
    pressF1();
    EXPECT_FALSE(host->IsActive());
    EXPECT_EQ(Take(), "open closed") << "the shortcut is installed once";
    host->SetActive(true);
    // Of these four calls, the repeated SetActive(true) and the SetActive(false) after the close
    // button change nothing, which leaves one "open" and one "closed".
    host->SetActive(true);
    host->closeButton->Press();
    host->SetActive(false);
    EXPECT_EQ(Take(), "open closed");
}

TEST_F(DevContentTest, F1BuildsTheMenuWhenThereIsNone)
{
    DevContent::EnableKeyboardShortcut();
    Engine::Destroy(host->GetGameObject());
    Engine::Runtime::Step();
    Engine::ScriptedInput::PressKey(Engine::KeyCode::F1);
    Engine::ScriptedInput::ReleaseKey(Engine::KeyCode::F1);
    Engine::Runtime::Step();
    // Searched for rather than fetched with Instance(), which would build a missing host itself
    // and hide a shortcut that did nothing.
    DevContent* fresh = Engine::FindObjectOfType<DevContent>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsActive());
}

TEST_F(DevContentTest, ThePopupAnswersWithItsDontShowSwitch)
{
    Popup* popup = host->popup.Get();
    ASSERT_NE(popup, nullptr);
    host->SetActive(true);
    std::vector<bool> answers;
    popup->Show("Restart", [&](bool dontShow) { answers.push_back(dontShow); });
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->text->text, "Restart");
    EXPECT_EQ(popup->dontShowTumbler->label->text, "Больше не показывать");
    // Turns the switch on, so closing answers true. The second message is hidden with the switch
    // untouched and answers false.
    popup->dontShowTumbler->button->Press();
    popup->closeButton->Press();
    EXPECT_FALSE(popup->IsShown());
    popup->Show("Again", [&](bool dontShow) { answers.push_back(dontShow); });
    EXPECT_FALSE(popup->tumblerModel->Value()) << "each message starts with the switch off";
    popup->Hide();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(DevContentTest, TheTransparencySliderLeavesThePanelFullyTransparent)
{
    std::vector<float> opacities;
    // Connected before the slider is added, because adding it already announces an opacity of 0.
    const auto token = DevContent::OnMenuOpacityChanged().Connect([&](float v) { opacities.push_back(v); });
    // Three different colour channels and an alpha of 0.9 make it visible that the slider replaces
    // the alpha alone.
    host->menuObject->color = Engine::Color(0.1f, 0.2f, 0.3f, 0.9f);
    host->AddTransparencySlider(0);
    auto slider = std::dynamic_pointer_cast<SliderModel>(host->widgets.back());
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->id, "transparency_slider");
    EXPECT_EQ(slider->Label(), "Прозрачность меню");
    // The value goes into the alpha unchanged, so despite the label 0 means fully transparent and
    // 0.5 half opaque.
    EXPECT_EQ(slider->Value(), 0.0f);
    EXPECT_EQ(host->menuObject->color, Engine::Color(0.1f, 0.2f, 0.3f, 0.0f)) << "the colour stays";
    EXPECT_EQ(host->tabsBackground->color.a, 0.0f);
    slider->SetValue(0.5f);
    EXPECT_EQ(host->menuObject->color.a, 0.5f);
    EXPECT_EQ(opacities, (std::vector<float>{0.0f, 0.5f}));
    // The handler refers to the local vector, so it must be gone before the test returns.
    DevContent::OnMenuOpacityChanged().Disconnect(token);
}

TEST_F(DevContentTest, TheSafeAreaAnchorsFollowANotchedScreen)
{
    Engine::Screen::SetResolution(1080, 1920);
    // The rectangle is x, y, width, height. Its upper edge is 60 + 1740 = 1800, so the vertical
    // anchors are 60 / 1920 = 0.03125 and 1800 / 1920 = 0.9375.
    Engine::Screen::SetSafeArea(Engine::Rect(0, 60, 1080, 1740));
    host->SetActive(true);
    Engine::Runtime::Step();
    SafeArea* area = host->GetGameObject()->GetComponentInChildren<SafeArea>();
    ASSERT_NE(area, nullptr);
    const Engine::RectTransform* panel = area->Panel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->AnchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(panel->AnchorMin().y, 60.0f / 1920.0f);
    EXPECT_FLOAT_EQ(panel->AnchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(panel->AnchorMax().y, 1800.0f / 1920.0f);
    EXPECT_EQ(area->LastSafeArea, Engine::Rect(0, 60, 1080, 1740));

    // Turned on its side, with the notch on the left.
    Engine::Screen::SetResolution(1920, 1080);
    Engine::Screen::SetSafeArea(Engine::Rect(90, 0, 1830, 1080));
    // The menu is not reopened here: a step alone must be enough for the new area to be noticed.
    // Its right edge is 90 + 1830 = 1920, the full width, so only the left anchor moves in.
    Engine::Runtime::Step();
    EXPECT_FLOAT_EQ(panel->AnchorMin().x, 90.0f / 1920.0f);
    EXPECT_FLOAT_EQ(panel->AnchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(panel->AnchorMax().y, 1.0f);
}
