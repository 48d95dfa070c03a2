// Watching and driving a headless UI: the dump of a fixture canvas, finding objects by
// name, path and item index, taps through the event system, scripts and their failures.
#include "devtools/headless/Autopick.h"
#include "devtools/headless/UiDriver.h"
#include "devtools/headless/UiInspector.h"
#include "devtools/headless/UiScript.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/UiCollection.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/widgets/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>

using namespace UiCoreTest;
using Brimrock::Headless::UiDriver;
using Brimrock::Headless::UiDriverOptions;
using Brimrock::Headless::UiInspector;
using Brimrock::Headless::UiScript;
using Brimrock::Headless::UiScriptCommand;

namespace {

// The view of one list item. The inspector names views by class, so a clone of the template
// appears in the dump as [view SlotView].
class SlotView : public Pellik::UiView {
public:
    Handle<Button> ButtonOpen;
    BRIM_FIELDS(ButtonOpen)
};
// The collection needs a class of its own so that AddComponent can attach it. It adds nothing to
// the template.
class SlotCollection : public Pellik::UiCollection<SlotView> {};

// An 800 x 600 canvas: a menu with a title, a counter the OK button raises, a button
// switched off, one that cannot be pressed, a toggle, a slider, a button under a
// blocker, a hidden button and a list of two slots.
class InspectionTest : public UiCoreTest::UiCoreTest {
protected:
    // Children are listed in the dump in the order they are made here, so kMenuDump has to follow
    // each move, addition or rename in this method.
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use canvas_.
        UiCoreTest::UiCoreTest::SetUp();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas_->GetGameObject()->SetName("CanvasUi");
        // Order 5 leaves room on both sides: the tests place canvases at 0 and 2 below it and at 7
        // and 9 above it.
        canvas_->sortingOrder = 5;
        // The menu is stretched over the whole canvas with its pivot in the middle, so offsets of
        // controls centred in it count from (400, 300).
        RectTransform* menu = UiTest::MakeRect("Menu", canvas_->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
        menu->GetGameObject()->AddComponent<Pellik::UiView>();
        // The labels take no touches and sit clear of the controls.
        Text* title = MakeLabel("Title", menu, "Chapter 1\nThe Gate");
        title->raycastTarget = false;
        title->GetRectTransform()->SetAnchoredPosition({300, -50});
        counter_ = MakeLabel("Counter", menu, "presses: 0");
        counter_->raycastTarget = false;
        // Offset (-300, -50) from (400, 300) puts the counter's middle at (100, 250), the point
        // that the failed tap on Counter reports.
        counter_->GetRectTransform()->SetAnchoredPosition({-300, -50});
        ok_ = MakeButton("ButtonOk", menu, {-200, 200});
        // The label sits below the button, not directly below the menu. The lookup of "Menu/Label"
        // relies on that to show that a path may skip a level.
        MakeLabel("Label", ok_->GetTransform(), "OK");
        // A press leaves two traces: presses_ for the tests to count, and the counter's text,
        // which makes the dump change.
        ok_->onClick.AddListener([this] { counter_->text = "presses: " + std::to_string(++presses_); });
        // Disabling the component leaves its object shown, so the button stays in the dump as
        // "disabled". It is missing from the list of shown buttons in tap errors, while the locked
        // button below is in it.
        MakeButton("ButtonOff", menu, {0, 200})->SetEnabled(false);
        MakeButton("ButtonLocked", menu, {200, 200})->interactable = false;
        toggle_ = MakeBox("Music", menu, {40, 40}, {-200, 100})->GetGameObject()->AddComponent<Toggle>();
        // The toggle starts off so that a single tap has to turn it on.
        toggle_->SetIsOnWithoutNotify(false);
        auto* slider = UiTest::MakeRect("Volume", menu)->GetGameObject()->AddComponent<Slider>();
        slider->SetValueWithoutNotify(0.25f);
        MakeButton("ButtonUnder", menu, {0, 0});
        // The blocker is made after ButtonUnder and shares its centre, so it is drawn over it. At
        // 300 x 100 it spans x 250 to 550 and y 250 to 350, and the tap at (400, 300) meets it
        // first.
        MakeBox("Blocker", menu, {300, 100}, {0, 0});
        MakeButton("ButtonHidden", menu, {0, -100})->GetGameObject()->SetActive(false);

        // The list: two slots from a template that sits inactive under the menu.
        RectTransform* slots = UiTest::MakeRect("Slots", menu, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {400, 100}, {0, 0}});
        RectTransform* slotTemplate = UiTest::MakeRect("Slot", menu);
        // While the template is inactive it stays out of the dump and out of lookups. The clones
        // do appear in the dump.
        slotTemplate->GetGameObject()->SetActive(false);
        auto* slot = slotTemplate->GetGameObject()->AddComponent<SlotView>();
        slot->ButtonOpen = MakeButton("ButtonOpen", slotTemplate);
        // The list component and the parent of its items are separate objects: the items hang
        // under Slots. A path through CollectionSlots therefore reaches them by way of the
        // collection, not as child objects.
        GameObject* listObject = UiTest::MakeRect("CollectionSlots", menu)->GetGameObject();
        auto* list = listObject->AddComponent<SlotCollection>();
        // Stands in for scene loading by filling the collection's handles. The overload is picked
        // by handle type and the field name is ignored, so all handles of one type would get the
        // same value.
        struct Fields {
            Transform* root;
            SlotView* item;
            void operator()(const char*, Handle<Transform>& f) { f = root; }
            void operator()(const char*, Handle<SlotView>& f) { f = item; }
        } fields{slots, slot};
        // The handles must be set before AddItem, which clones the item and puts the clone under
        // the root.
        list->VisitFields(fields);
        first_ = list->AddItem();
        second_ = list->AddItem();
        // The two slots are set 200 units apart, so that a tap on one of them does not land on the
        // other.
        first_->GetTransform()->SetLocalPosition({-100, 50, 0});
        second_->GetTransform()->SetLocalPosition({100, 50, 0});
        // PictureTest counts on this being the fixture's only frame. A second step here would
        // shift its expected file names.
        Runtime::Step();
    }

    // Makes a driver whose two outputs are appended to out_ and err_. Each call replaces driver_,
    // so a reference from an earlier call is dangling afterwards; the strings are kept, and a test
    // that loops has to clear them itself.
    UiDriver& Driver(std::vector<std::string> taps = {}, bool dump = false)
    {
        UiDriverOptions options;
        options.dumpUi = dump;
        options.taps = std::move(taps);
        driver_ = std::make_unique<UiDriver>(
            options, [this](const std::string& s) { out_ += s; }, [this](const std::string& s) { err_ += s; });
        return *driver_;
    }

    // Parses a script that is meant to be valid. A parse error is recorded as a failure but does
    // not stop the test, which then goes on with the commands as Parse left them.
    std::vector<UiScriptCommand> Script(const char* text)
    {
        std::vector<UiScriptCommand> commands;
        std::string error;
        EXPECT_TRUE(UiScript::Parse(text, commands, error)) << error;
        return commands;
    }

    // Runs frames until the driver's script ended or stopped (at most `frames`).
    void Play(UiDriver& driver, int frames = 200)
    {
        // Callers set the commands before this point, with an empty list when only the targets
        // given as taps are to run. ScriptDone covers those taps as well.
        driver.Start();
        Runtime::RunUntil([&] { return driver.ScriptDone() || driver.Stopped(); }, frames);
    }

    // These pointers refer to objects in the fixture's scene, which owns them. The tests use them
    // to check results without going through the inspector's own lookup.
    Text* counter_ = nullptr;
    Button* ok_ = nullptr;
    Toggle* toggle_ = nullptr;
    SlotView* first_ = nullptr;
    SlotView* second_ = nullptr;
    int presses_ = 0;
    std::unique_ptr<UiDriver> driver_;
    std::string out_;
    std::string err_;
};

// The expected dump of the untouched fixture, depth first. Objects with nothing to report, such as
// Slots, get no line of their own but still appear in the paths of their children. A line break in
// a label is written as \n, so each object keeps to one line.
const char* const kMenuDump = "canvas CanvasUi (overlay, order 5)\n"
                              "  Menu [view UiView]\n"
                              "  Menu/Title \"Chapter 1\\nThe Gate\"\n"
                              "  Menu/Counter \"presses: 0\"\n"
                              "  Menu/ButtonOk [button] [image #FFFFFFFF]\n"
                              "  Menu/ButtonOk/Label \"OK\"\n"
                              "  Menu/ButtonOff [button, disabled] [image #FFFFFFFF]\n"
                              "  Menu/ButtonLocked [button, not interactable] [image #FFFFFFFF]\n"
                              "  Menu/Music [toggle off] [image #FFFFFFFF]\n"
                              "  Menu/Volume [slider 0.25]\n"
                              "  Menu/ButtonUnder [button] [image #FFFFFFFF]\n"
                              "  Menu/Blocker [image #FFFFFFFF]\n"
                              "  Menu/Slots/Slot(Clone) [view SlotView]\n"
                              "  Menu/Slots/Slot(Clone)/ButtonOpen [button] [image #FFFFFFFF]\n"
                              "  Menu/Slots/Slot(Clone) [view SlotView]\n"
                              "  Menu/Slots/Slot(Clone)/ButtonOpen [button] [image #FFFFFFFF]\n";

} // namespace

// Canvases are sorted by order, and the paths below each one leave out the canvas name. With no
// canvas active the dump is a fixed sentence, not an empty text.
TEST_F(InspectionTest, TheDumpListsCanvasesAndTheirShownControlsInOrder)
{
    EXPECT_EQ(UiInspector::DumpText(), kMenuDump);

    // A second canvas drawn below the first comes first; a hidden canvas not at all.
    Canvas* back = UiTest::MakeCanvas("Back", 800, 600);
    MakeLabel("Note", back->GetTransform(), "behind");
    Canvas* off = UiTest::MakeCanvas("Off", 800, 600);
    MakeLabel("Gone", off->GetTransform(), "gone");
    off->GetGameObject()->SetActive(false);
    EXPECT_EQ(UiInspector::DumpText(), std::string("canvas Back (overlay, order 0)\n  Note \"behind\"\n") + kMenuDump);

    canvas_->GetGameObject()->SetActive(false);
    back->GetGameObject()->SetActive(false);
    EXPECT_EQ(UiInspector::DumpText(), "no canvas shown\n");
}

// What is drawn is what the dump says: pictures by sprite or colour, nothing that is
// transparent or under a group at alpha 0, and a canvas that sorts on its own where its
// order draws it (above or below the canvas it sits in), its paths below the root.
TEST_F(InspectionTest, TheDumpListsPicturesLeavesOutWhatAlphaHidesAndPlacesSortingCanvasesByOrder)
{
    GameObject* menu = UiInspector::FindShown("Menu");
    ASSERT_NE(menu, nullptr);
    Transform* menuT = menu->GetTransform();
    RectTransform* portrait = MakeBox("Portrait", menuT, {50, 50}, {300, -200});
    // The dump writes each channel as a byte in hex: 0.8 gives 204 or CC, 0.6 gives 153 or 99, 0.5
    // gives 127.5, rounded to 128 or 80, and alpha 1 gives FF.
    portrait->GetGameObject()->GetComponent<Image>()->color = Color(0.8f, 0.6f, 0.5f, 1.0f);
    // A picture with a sprite is listed by the sprite's name in place of its colour.
    MakeBox("Icon", menuT, {50, 50}, {-300, -200})->GetGameObject()->GetComponent<Image>()->sprite =
        Sprite::Create("Gear", {64, 64});
    // White but with alpha 0, so nothing is drawn and the dump must have no line for it.
    MakeBox("Glass", menuT, {50, 50}, {-300, -250})->GetGameObject()->GetComponent<Image>()->color =
        Color(1.0f, 1.0f, 1.0f, 0.0f);
    RectTransform* faded = UiTest::MakeRect("Faded", menuT);
    // The group's alpha applies to everything below it, so both the label and the box made next
    // have to vanish from the dump although each is opaque itself.
    faded->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
    MakeLabel("Gone", faded, "gone");
    MakeBox("Under", faded, {10, 10});

    // A layer over the canvas it sits in, one under it, and a root canvas above both.
    auto lifted = [&](const char* name, int order, const char* text) {
        RectTransform* rect = UiTest::MakeRect(name, canvas_->GetTransform());
        auto* own = rect->GetGameObject()->AddComponent<Canvas>();
        // This flag makes a nested canvas a section of its own in the dump. Without it the order
        // is ignored, as the canvas named Inline shows further down.
        own->overrideSorting = true;
        own->sortingOrder = order;
        MakeLabel("Note", rect, text);
        return rect;
    };
    // Against the fixture's order 5, 7 draws over it and 2 under it. With the popups at 9, the
    // dump's sections come in the order 2, 5, 7, 9.
    lifted("Overlay", 7, "over");
    lifted("Underlay", 2, "under");
    Canvas* popups = UiTest::MakeCanvas("Popups", 800, 600);
    popups->sortingOrder = 9;
    MakeLabel("Top", popups->GetTransform(), "top");
    // A nested canvas without its own sorting stays where it is.
    UiTest::MakeRect("Inline", menuT)->GetGameObject()->AddComponent<Canvas>()->sortingOrder = 50;
    Runtime::Step();

    // The new objects are the last children of the menu, so their lines simply follow the
    // fixture's. Glass, Faded and Inline add none.
    std::string menuPart = kMenuDump;
    menuPart += "  Menu/Portrait [image #CC9980FF]\n"
                "  Menu/Icon [image Gear]\n";
    // A canvas that sorts on its own names the root it sits in. Its paths start below that root,
    // so they include its own name, while those of a root canvas do not.
    EXPECT_EQ(UiInspector::DumpText(), "canvas Underlay (overlay, order 2, in CanvasUi)\n"
                                       "  Underlay/Note \"under\"\n" +
                                           menuPart +
                                           "canvas Overlay (overlay, order 7, in CanvasUi)\n"
                                           "  Overlay/Note \"over\"\n"
                                           "canvas Popups (overlay, order 9)\n"
                                           "  Top \"top\"\n");
    // ShownTexts has to apply the same visibility rule as the dump, or a script could wait for a
    // text that the dump says is not there.
    const std::vector<std::string> texts = UiInspector::ShownTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "gone"), 0) << "a wait for a text does not see it either";

    // Half transparent still counts as shown. No frame runs before the next dump, so the inspector
    // has to read the alpha at the moment it is asked.
    faded->GetGameObject()->GetComponent<CanvasGroup>()->alpha = 0.5f;
    EXPECT_NE(UiInspector::DumpText().find("  Menu/Faded/Gone \"gone\"\n  Menu/Faded/Under [image #FFFFFFFF]\n"),
              std::string::npos);
}

// A bar is reported by the value it was set to and its maximum, 2.5 of 10, not as a fraction.
TEST_F(InspectionTest, TheDumpGivesABarsTargetOfItsRangeAndAPlayingEffect)
{
    Canvas* hud = UiTest::MakeCanvas("Hud", 800, 600);
    GameObject* barObject = UiTest::MakeRect("Mana", hud->GetTransform())->GetGameObject();
    auto* bar = barObject->AddComponent<Brimrock::Ui::ProgressBar>();
    bar->SetMaxProgressValue(10.0f);
    bar->SetProgress(2.5f);
    auto* effect = UiTest::MakeRect("Glow", hud->GetTransform())->GetGameObject()->AddComponent<ParticleSystem>();
    // Stopped by hand, so the first dump does not depend on whether a new effect starts out
    // playing. A stopped effect gets no line at all.
    effect->Stop();
    // Hiding the fixture's canvas leaves the HUD as the only section, so the whole dump can be
    // compared.
    canvas_->GetGameObject()->SetActive(false);
    EXPECT_EQ(UiInspector::DumpText(), "canvas Hud (overlay, order 0)\n  Mana [bar 2.5 of 10]\n");
    effect->Play();
    EXPECT_EQ(UiInspector::DumpText(), "canvas Hud (overlay, order 0)\n  Mana [bar 2.5 of 10]\n  Glow [effect playing]\n");
}

TEST_F(InspectionTest, ADumpOfASlowedGameGivesItsTimeScale)
{
    UiDriver& driver = Driver({}, true);
    driver.SetCommands(Script("dump\n"));
    Time::SetTimeScale(0.3f);
    Play(driver);
    // The time scale is global state that would carry over into later tests, so it is put back
    // right after the run, before the check.
    Time::SetTimeScale(1.0f);
    // The scale goes on the driver's header line, and the dump below it is indented by two more
    // spaces than DumpText gives.
    EXPECT_NE(out_.find(" s, time scale 0.3\n  canvas CanvasUi"), std::string::npos) << out_;
}

// A path may start at the canvas or at an object further down, and may skip levels. What is
// hidden, missing or malformed gives null.
TEST_F(InspectionTest, ObjectsAreFoundByNamePathAndItemIndex)
{
    // The expected object is a function because the rows compute theirs from fixture members, and
    // the null rows need a common type with them.
    struct Case {
        const char* name;
        std::function<GameObject*()> expected;
    };
    // "#N" counts from zero among the items of a collection. There are two items, so #2 is past
    // the end; #x is not a number, and #0 alone has no parent to count in. All three give null
    // instead of the nearest match.
    const Case cases[] = {
        {"ButtonOk", [&] { return ok_->GetGameObject(); }},
        {"Menu/ButtonOk", [&] { return ok_->GetGameObject(); }},
        {"CanvasUi/Menu/ButtonOk/Label", [&] { return ok_->GetTransform()->GetChild(0)->GetGameObject(); }},
        {"Menu/Label", [&] { return ok_->GetTransform()->GetChild(0)->GetGameObject(); }}, // a descendant
        {"CollectionSlots/#1/ButtonOpen", [&] { return second_->ButtonOpen->GetGameObject(); }},
        {"CollectionSlots/#0", [&] { return first_->GetGameObject(); }},
        {"Slots/#1", [&] { return second_->GetGameObject(); }}, // no list there: the second active child
        {"CollectionSlots/#2", [] { return nullptr; }},
        {"CollectionSlots/#x", [] { return nullptr; }},
        {"ButtonHidden", [] { return nullptr; }},
        {"Menu/Nothing", [] { return nullptr; }},
        {"#0", [] { return nullptr; }},
        {"", [] { return nullptr; }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(UiInspector::FindShown(tc.name), tc.expected());
    }
}

TEST_F(InspectionTest, ATapClicksTheButtonAsAFingerWould)
{
    // Taken before the tap so that the whole dump can be compared afterwards, not just the
    // counter.
    std::string before = UiInspector::DumpText();
    UiDriver& driver = Driver({"ButtonOk"});
    driver.SetCommands(Script("dump\n"));
    Play(driver);
    EXPECT_TRUE(driver.ScriptDone());
    // Finish returns an optional exit code. No value means that the driver has nothing to report,
    // which is different from a value of 0.
    EXPECT_FALSE(driver.Finish().has_value());
    EXPECT_EQ(presses_, 1);

    std::string after = UiInspector::DumpText();
    EXPECT_NE(before.find("Menu/Counter \"presses: 0\""), std::string::npos);
    EXPECT_NE(after.find("Menu/Counter \"presses: 1\""), std::string::npos);
    // Only the count is exchanged in the old dump. If the two texts are then equal, the tap
    // changed nothing else on the screen.
    before.replace(before.find("presses: 0"), 10, "presses: 1");
    EXPECT_EQ(after, before);
    EXPECT_NE(out_.find("brimrock: ui, frame"), std::string::npos);
    EXPECT_EQ(err_, "");
}

TEST_F(InspectionTest, ItemsOfAListAreTappedByIndex)
{
    int opened = 0;
    // Only the second slot has a listener, so a tap that went to the first one would leave the
    // count at 0.
    second_->ButtonOpen->onClick.AddListener([&] { ++opened; });
    // The two taps run one after the other. The toggle being on at the end shows that the second
    // was not lost behind the first.
    UiDriver& driver = Driver({"CollectionSlots/#1/ButtonOpen", "Music"});
    driver.SetCommands({});
    Play(driver);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(toggle_->IsOn());
    EXPECT_FALSE(driver.Finish().has_value());
}

// A back button behind a popup's body: its middle is covered, its edges are not.
TEST_F(InspectionTest, ATapPressesAPartlyCoveredTargetWhereItShows)
{
    Transform* menu = UiInspector::FindShown("Menu")->GetTransform();
    // Offset (300, 100) puts the button's middle at (700, 400).
    Button* back = MakeButton("ButtonBack", menu, {300, 100});
    int backPresses = 0;
    back->onClick.AddListener([&] { ++backPresses; });
    // Made later, so it is drawn over the button. Its middle is at x 680 and it is 60 wide, so it
    // covers x 650 to 710 and with that the button's middle at 700.
    MakeBox("Body", menu, {60, 40}, {280, 100});
    Runtime::Step();

    // CheckTap only answers where a tap would land, without pressing anything. The driver's tap
    // below then shows that a real press works too.
    const auto check = UiInspector::CheckTap("ButtonBack");
    ASSERT_TRUE(check.ok) << check.error;
    EXPECT_GT(check.point.x, 710.0f) << "right of the body, which ends at x 710";
    UiDriver& driver = Driver({"ButtonBack"});
    driver.SetCommands({});
    Play(driver);
    EXPECT_EQ(backPresses, 1);
    EXPECT_FALSE(driver.Finish().has_value()) << err_;
}

TEST_F(InspectionTest, TapsOnWhatCannotBeTouchedFailNamingTargetCoverAndButtons)
{
    struct Case {
        const char* target;
        std::vector<std::string> says;
    };
    // The list holds what is shown, not what can be pressed: the covered and the locked button are
    // in it, the disabled and the hidden one are not. Both slots have the same path, so it appears
    // twice.
    const std::string buttons =
        "shown buttons: CanvasUi/Menu/ButtonOk, CanvasUi/Menu/ButtonLocked, CanvasUi/Menu/ButtonUnder, "
        "CanvasUi/Menu/Slots/Slot(Clone)/ButtonOpen, CanvasUi/Menu/Slots/Slot(Clone)/ButtonOpen";
    // Four different reasons for refusal: covered by another object, hidden, no such object, and
    // shown but taking no touches. The covered case names the cover and the point that was tried.
    const Case cases[] = {
        {"ButtonUnder", {"--tap: tap ButtonUnder: CanvasUi/Menu/ButtonUnder is covered by CanvasUi/Menu/Blocker at (400, 300)", buttons}},
        {"ButtonHidden", {"--tap: tap ButtonHidden: ButtonHidden is not shown", buttons}},
        {"Menu/Ghost", {"Menu/Ghost is not shown"}},
        {"Counter", {"CanvasUi/Menu/Counter takes no touch at (100, 250)"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.target);
        // All drivers of this test append to the same err_, so without this a message from an
        // earlier case could satisfy a later one.
        err_.clear();
        UiDriver& driver = Driver({tc.target});
        driver.SetCommands({});
        Play(driver);
        ASSERT_TRUE(driver.Stopped());
        // A failed tap ends the run with code 6, the same as a failed expectation.
        EXPECT_EQ(driver.Finish(), 6);
        for (const std::string& part : tc.says) EXPECT_NE(err_.find(part), std::string::npos) << err_;
        EXPECT_EQ(presses_, 0);
    }
}

TEST_F(InspectionTest, ScriptsWaitExpectAndQuit)
{
    UiDriver& driver = Driver();
    // expect-text looks for a part of a label: "Chapter 1" is found in a title that goes on with a
    // second line. The tap after quit must not run, which is why one press is expected.
    driver.SetCommands(Script("# open the menu\n"
                              "expect-shown Menu/ButtonOk\n"
                              "expect-text Chapter 1\n"
                              "tap \"ButtonOk\"\n"
                              "expect-text presses: 1\n"
                              "wait 0.5\n"
                              "quit 3\n"
                              "tap ButtonOk\n"));
    driver.Start();
    const std::int64_t start = Time::FrameCount();
    // The 200 frames are only an upper limit. The quit command ends the run early, at about frame
    // 33.
    Runtime::Run(200);
    EXPECT_TRUE(driver.Stopped());
    EXPECT_EQ(driver.Finish(), 3);
    // The driver's code also has to reach the application, whose exit code is what the process
    // reports.
    EXPECT_EQ(Application::ExitCode(), 3);
    EXPECT_EQ(presses_, 1);
    // The tap takes two frames, the wait thirty.
    EXPECT_NEAR(static_cast<double>(Time::FrameCount() - start), 33.0, 2.0);
}

// Two kinds of failure with codes of their own: 6 when the script found something wrong, 5 when
// the run ended while a command was still waiting.
TEST_F(InspectionTest, FailedExpectationsAndUnfinishedWaitsEndTheRun)
{
    struct Case {
        const char* script;
        int frames;
        int code;
        const char* says;
    };
    // At 60 frames a second, wait-text 0.1 runs out after about 6 frames, well within the 30, and
    // fails with 6. With a limit of 10 seconds it would need 600, so the end of the run comes
    // first and gives 5. A tap takes two frames, so one frame cannot finish it. Blank lines count
    // towards the line number.
    const Case cases[] = {
        {"expect-text Chapter 9\n", 10, 6,
         "script line 1: expect-text Chapter 9: no shown label has it; shown labels: \"Chapter 1\nThe Gate\", \"presses: 0\", \"OK\""},
        {"\nexpect-shown ButtonHidden\n", 10, 6, "script line 2: expect-shown ButtonHidden: it is not shown; shown buttons: "},
        {"wait 10\n", 30, 5, "script line 1: wait 10: the wait did not end before the run ended at frame"},
        {"wait 0\ntap ButtonOk\n", 1, 5, "script line 2: tap ButtonOk: the tap did not finish"},
        {"wait-text 0.1 Chapter 9\n", 30, 6, "script line 1: wait-text 0.1 Chapter 9: no shown label has it; shown labels: "},
        {"wait-text 10 Chapter 9\n", 30, 5, "script line 1: wait-text 10 Chapter 9: the wait did not end"},
        {"wait-state InMenu 10\n", 30, 5, "script line 1: wait-state InMenu 10: the wait did not end"},
        {"wait-text 1 The Gate\nexpect-text presses\nquit 3\n", 10, 3, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.script);
        err_.clear();
        UiDriver& driver = Driver();
        driver.SetCommands(Script(tc.script));
        driver.Start();
        Runtime::RunUntil([&] { return driver.Stopped(); }, tc.frames);
        // Finish is called before err_ is read, because a command that is still waiting becomes an
        // error only once the run is over.
        EXPECT_EQ(driver.Finish(), tc.code);
        EXPECT_NE(err_.find(tc.says), std::string::npos) << err_;
    }
}

TEST(UiScriptTest, LinesThatDoNotParseAreNamed)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // State names, on and off, and ad kinds must match in case. A quoted empty text counts as a
    // missing argument, and blank lines and comment lines are counted in the line number.
    const Case cases[] = {
        {"dump\ntapp ButtonOk\n", "line 2: unknown command 'tapp'"},
        {"wait\n", "line 1: wait needs a number of seconds, 0 or more (got '')"},
        {"wait -1\n", "line 1: wait needs a number of seconds, 0 or more (got '-1')"},
        {"wait soon\n", "line 1: wait needs a number of seconds, 0 or more (got 'soon')"},
        {"# note\n\n  tap  \n", "line 3: tap needs an argument"},
        {"quit 256\n", "line 1: quit takes an exit code from 0 to 255 (got '256')"},
        {"dump now\n", "line 1: dump takes no argument"},
        {"expect-text \"\"\n", "line 1: expect-text needs an argument"},
        {"state Paused\n", "line 1: unknown state 'Paused'"},
        {"wait-state\n", "line 1: wait-state needs a state name"},
        {"wait-state InMenu soon\n", "line 1: wait-state needs a number of seconds, 0 or more (got 'soon')"},
        {"wait-text Victory\n", "line 1: wait-text needs a number of seconds, 0 or more (got 'Victory') (wait-text S TEXT)"},
        {"wait-text 5\n", "line 1: wait-text needs an argument"},
        {"expect-state inmenu\n", "line 1: unknown state 'inmenu'"},
        {"pause now\n", "line 1: pause takes no argument"},
        {"clock 60\n", "line 1: clock needs +S, the seconds to move forward (got '60')"},
        {"clock +-5\n", "line 1: clock needs a number of seconds, 0 or more (got '-5')"},
        {"dev cheat\n", "line 1: unknown developer command 'cheat'"},
        {"dev add-coins lots\n", "line 1: dev add-coins needs a whole number (got 'lots')"},
        {"dev add-card\n", "line 1: dev add-card needs an id"},
        {"dev reset now\n", "line 1: dev reset takes no argument"},
        {"dev zero-damage\n", "line 1: dev zero-damage needs on or off (got '')"},
        {"dev health-bars yes\n", "line 1: dev health-bars needs on or off (got 'yes')"},
        {"network 5g\n", "line 1: network needs none, wwan or wifi (got '5g')"},
        {"autopilot\n", "line 1: autopilot needs on or off (got '')"},
        {"autopilot On\n", "line 1: autopilot needs on or off (got 'On')"},
        {"autopick yes\n", "line 1: autopick needs on or off (got 'yes')"},
        {"background now\n", "line 1: background takes no argument"},
        {"hint\n", "line 1: hint needs an argument"},
        {"confirm | Sure?\n", "line 1: confirm needs an argument (confirm CAPTION [| DESCRIPTION])"},
        {"ua\n", "line 1: ua needs the widget's text (ua TEXT[=VALUE])"},
        {"ua =5\n", "line 1: ua needs the widget's text (ua TEXT[=VALUE])"},
        {"key\n", "line 1: key needs a key name"},
        {"key Hyper\n", "line 1: unknown key 'Hyper'"},
        {"ad\n", "line 1: ad needs RewardedVideo, Interstitial or Banner (got '')"},
        {"ad None\n", "line 1: ad needs RewardedVideo, Interstitial or Banner (got 'None')"},
        {"ad rewardedvideo\n", "line 1: ad needs RewardedVideo, Interstitial or Banner (got 'rewardedvideo')"},
        {"ad Banner \"\"\n", "line 1: ad needs a placement name when one is given"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.script);
        std::vector<UiScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(UiScript::Parse(tc.script, commands, error));
        EXPECT_EQ(error, tc.error);
        EXPECT_TRUE(commands.empty());
    }

    // A hostile line is quoted in short, its control bytes escaped.
    const std::string longWord(1 << 20, 'x');
    // The row with a zero byte gives its length, 17, because a string built from the bare literal
    // would stop at that zero: 15 characters up to the digit, then the zero and the byte after it.
    const std::pair<std::string, std::string> hostile[] = {
        {longWord + "\n", "line 1: unknown command '" + std::string(80, 'x') + "... (1048576 bytes)'"},
        {"wait " + longWord + "\n", "line 1: wait needs a number of seconds, 0 or more (got '" + std::string(80, 'x') +
                                        "... (1048576 bytes)')"},
        {"\x1b[2J\x07\n", "line 1: unknown command '\\x1b[2J\\x07'"},
        {std::string("dev add-coins 1\0\xff", 17) + "\n", "line 1: dev add-coins needs a whole number (got '1\\x00\\xff')"},
    };
    for (const auto& [script, message] : hostile) {
        // The trace shows the message and not the script, which may be a megabyte long or hold
        // control bytes.
        SCOPED_TRACE(message);
        std::vector<UiScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(UiScript::Parse(script, commands, error));
        EXPECT_EQ(error, message);
    }

    // These two are reused for several parses. The sizes checked below hold only because Parse
    // replaces the list: two commands followed by three give three, not five.
    std::vector<UiScriptCommand> commands;
    std::string error;
    // Any whole number is an amount; the command refuses what it cannot take when it runs.
    ASSERT_TRUE(UiScript::Parse("dev add-coins -5\ndev add-coins 99999999999999999999999\n", commands, error)) << error;
    EXPECT_EQ(commands[0].amount, -5);
    // A number too large for 64 bits is held at the largest value instead of being refused or
    // wrapping round.
    EXPECT_EQ(commands[1].amount, std::numeric_limits<std::int64_t>::max());
    // Carriage returns before the line break are dropped, so 1.5 still reads as a number. A quit
    // without a code means 0.
    ASSERT_TRUE(UiScript::Parse("wait 1.5\r\nsnapshot shots/a.png\nquit\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_DOUBLE_EQ(commands[0].seconds, 1.5);
    EXPECT_EQ(commands[1].argument, "shots/a.png");
    // The origin is the prefix that error messages use to say where a command came from.
    EXPECT_EQ(commands[1].origin, "script line 2");
    EXPECT_EQ(commands[2].code, 0);

    ASSERT_TRUE(UiScript::Parse("wait-state InGame 2.5\nwait-state InMenu\nclock +3600\ndev add-coins 100\n"
                                "dev add-card \"hero 1\"\nresume\nautopilot off\nautopick on\ndev zero-damage on\n"
                                "dev health-bars off\n",
                                commands, error))
        << error;
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].kind, UiScriptCommand::Kind::WaitState);
    EXPECT_EQ(commands[0].argument, "InGame");
    EXPECT_DOUBLE_EQ(commands[0].seconds, 2.5);
    // A negative number stands for a wait without limit. It cannot clash with a written one, since
    // the parser refuses negative seconds.
    EXPECT_LT(commands[1].seconds, 0.0) << "no limit";
    EXPECT_DOUBLE_EQ(commands[2].seconds, 3600.0);
    // For dev commands the argument is the command's name. Its operand goes to amount for a
    // number, to detail for an id and to code, 1 or 0, for on and off.
    EXPECT_EQ(commands[3].argument, "add-coins");
    EXPECT_EQ(commands[3].amount, 100);
    EXPECT_EQ(commands[4].detail, "hero 1");
    EXPECT_EQ(commands[5].kind, UiScriptCommand::Kind::Resume);
    EXPECT_EQ(commands[6].kind, UiScriptCommand::Kind::Autopilot);
    // Unlike the dev switches, autopilot and autopick keep on or off as text in the argument.
    EXPECT_EQ(commands[6].argument, "off");
    EXPECT_EQ(commands[7].kind, UiScriptCommand::Kind::Autopick);
    EXPECT_EQ(commands[7].argument, "on");
    EXPECT_EQ(commands[8].argument, "zero-damage");
    EXPECT_EQ(commands[8].code, 1);
    EXPECT_EQ(commands[9].argument, "health-bars");
    EXPECT_EQ(commands[9].code, 0);

    // Texts that go on screen take \\n for a line break.
    ASSERT_TRUE(UiScript::Parse("hint Can't buy\\nNot enough money\nconfirm \"Start?\" | All full.\\nGo on?\nconfirm Only\n",
                                commands, error))
        << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, UiScriptCommand::Kind::Hint);
    EXPECT_EQ(commands[0].argument, "Can't buy\nNot enough money");
    // The bar separates caption from description. The quotes and the spaces around the bar belong
    // to neither part.
    EXPECT_EQ(commands[1].argument, "Start?");
    EXPECT_EQ(commands[1].detail, "All full.\nGo on?");
    EXPECT_EQ(commands[2].detail, "");
}

TEST(UiScriptTest, AdRequestsNameTheirKindAndPlacement)
{
    std::vector<UiScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(UiScript::Parse("ad RewardedVideo\nad Interstitial Background\nad Banner \"Main Menu\"\n", commands, error))
        << error;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, UiScriptCommand::Kind::Ad);
    EXPECT_EQ(commands[0].argument, "RewardedVideo");
    // The kind is kept twice, as its name in the argument and as a number in the code. The numbers
    // are 1, 2 and 4, so they are not positions in a list.
    EXPECT_EQ(commands[0].code, 1);
    EXPECT_EQ(commands[0].detail, "Default") << "the placement when none is given";
    EXPECT_EQ(commands[1].code, 2);
    EXPECT_EQ(commands[1].detail, "Background");
    EXPECT_EQ(commands[2].code, 4);
    // The quotes keep a placement name with a space together as one argument.
    EXPECT_EQ(commands[2].detail, "Main Menu");
}

TEST(UiScriptTest, DeveloperMenuValuesAndKeysParse)
{
    std::vector<UiScriptCommand> commands;
    std::string error;
    // The text is split at the equals sign and the spaces around it are dropped, so "Name = Ann
    // Lee" gives Name and Ann Lee. Spaces inside either part stay.
    ASSERT_TRUE(UiScript::Parse("ua God mode=true\nua \"Name = Ann Lee\"\nua Name=\nua Сохранить\nkey f1\nkey Escape\n",
                                commands, error))
        << error;
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].kind, UiScriptCommand::Kind::Ua);
    EXPECT_EQ(commands[0].argument, "God mode");
    EXPECT_TRUE(commands[0].hasValue);
    EXPECT_EQ(commands[0].detail, "true");
    EXPECT_EQ(commands[1].argument, "Name");
    EXPECT_EQ(commands[1].detail, "Ann Lee");
    // hasValue tells "Name=", which sets an empty value, from a line without an equals sign, which
    // gives no value at all. The detail alone could not tell them apart.
    EXPECT_TRUE(commands[2].hasValue) << "an empty value is a value";
    EXPECT_EQ(commands[2].detail, "");
    EXPECT_EQ(commands[3].argument, "Сохранить");
    EXPECT_FALSE(commands[3].hasValue);
    EXPECT_EQ(commands[4].kind, UiScriptCommand::Kind::Key);
    // Key names are accepted in either case and stored in their proper spelling, so f1 becomes F1.
    EXPECT_EQ(commands[4].argument, "F1");
    EXPECT_EQ(commands[4].code, static_cast<int>(Engine::KeyCode::F1));
    EXPECT_EQ(commands[5].code, static_cast<int>(Engine::KeyCode::Escape));

    UiScriptCommand given;
    // Ua builds the same command from the command-line option. The origin then names the option
    // instead of a script line, and a text of blanks only is refused.
    ASSERT_TRUE(UiScript::Ua("Speed=0.5", given, error)) << error;
    EXPECT_EQ(given.origin, "--ua");
    EXPECT_EQ(given.text, "ua Speed=0.5");
    EXPECT_FALSE(UiScript::Ua("  ", given, error));
}

TEST_F(InspectionTest, AKeyCommandHoldsTheKeyDownForOneFrame)
{
    std::vector<std::int64_t> downFrames;
    // Records each frame in which game code sees the key held. It writes to a vector owned by the
    // test, so the vector has to outlive the frames that are run.
    struct Watch : MonoBehaviour {
        std::vector<std::int64_t>* frames = nullptr;
        void Update() override
        {
            if (Input::GetKey(KeyCode::Escape)) frames->push_back(Time::FrameCount());
        }
    };
    GameObject::Create("Watch")->AddComponent<Watch>()->frames = &downFrames;
    UiDriver& driver = Driver();
    driver.SetCommands(Script("key Escape\nexpect-text presses: 0\n"));
    const std::int64_t start = Time::FrameCount();
    Play(driver);
    EXPECT_FALSE(driver.Finish()) << err_;
    // The driver acts after the first frame, start + 1, has been updated, so the game first sees
    // the key in start + 2. A second entry would mean that the key was held too long.
    EXPECT_EQ(downFrames, (std::vector<std::int64_t>{start + 2})) << "pressed after the first frame, down for the next one only";
}

TEST_F(InspectionTest, LoadingAScriptFileAndDumpingOnChangeWithSnapshots)
{
    const std::string dir = dataDir_ + "/ui";
    // The test makes only the data folder, which the scripts are written to. The folder for the
    // pictures is left to the driver.
    Directory::CreateDirectory(dataDir_);
    File::WriteAllText(dataDir_ + "/bad.txt", "dump\nwiat 1\n");
    UiDriverOptions bad;
    bad.scriptFile = dataDir_ + "/bad.txt";
    UiDriver badDriver(bad, [](const std::string&) {}, [this](const std::string& s) { err_ += s; });
    EXPECT_FALSE(badDriver.Load());
    // A script that does not parse gives code 2, and the code is there without a single frame
    // having been run.
    EXPECT_EQ(badDriver.Finish(), 2);
    EXPECT_NE(err_.find("does not parse: line 2: unknown command 'wiat'"), std::string::npos) << err_;

    File::WriteAllText(dataDir_ + "/good.txt", "tap ButtonOk\nsnapshot after.png\n");
    UiDriverOptions good;
    good.scriptFile = dataDir_ + "/good.txt";
    good.dumpUi = true;
    good.snapshotDir = dir;
    UiDriver driver(good, [this](const std::string& s) { out_ += s; }, [this](const std::string& s) { err_ += s; });
    // Load reads the script file named in the options, so it has to succeed before Start.
    ASSERT_TRUE(driver.Load());
    driver.Start();
    // Six frames cover the tap, which takes two, and the snapshot, and leave some in which nothing
    // changes and no dump may appear.
    Runtime::Run(6);
    EXPECT_FALSE(driver.Finish().has_value());

    // The first frame and the frame of the click changed the UI; the others did not.
    std::size_t dumps = 0;
    // Counts the header lines, one for each dump. The search goes on one character past the last
    // hit, or it would find the same one for ever.
    for (std::size_t at = out_.find("brimrock: ui, frame"); at != std::string::npos; at = out_.find("brimrock: ui, frame", at + 1))
        ++dumps;
    EXPECT_EQ(dumps, 2u);
    EXPECT_NE(out_.find("    Menu/Counter \"presses: 1\""), std::string::npos) << out_;
    std::size_t pngs = 0;
    // The comparison adds 1 for a picture and 0 for other files.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) pngs += entry.path().extension() == ".png";
    EXPECT_EQ(pngs, 3u); // two dumps and the script's own
    EXPECT_TRUE(File::Exists(dir + "/after.png"));
}

// Pictures without dumps: one each second of game time, or every N frames when asked; with
// dumps, one at each dump (and the period only when asked for).
struct PictureCase {
    const char* name;
    // The period in frames. With 0 no period is asked for: pictures then come once a second of
    // game time, or only with the dumps when dumps are on.
    int every;
    bool dump;
    // Frames run after the fixture's own first one, so the last frame seen is this number plus
    // one.
    int frames;
    // The complete contents of the folder in sorted order, so a picture too many fails as well as
    // one too few.
    std::vector<std::string> files;
};

// Joins the fixture's scene with the table of cases. The scene does not change while it runs, so a
// dump is due only at the first frame.
class PictureTest : public InspectionTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, PicturesComeAtTheirPeriodOrAtEachDump)
{
    const PictureCase& c = GetParam();
    ASSERT_EQ(Time::FrameCount(), 1) << "the fixture has run one frame: the driver sees frame 2 first";
    UiDriverOptions options;
    options.snapshotDir = dataDir_ + "/pictures";
    options.snapshotEvery = c.every;
    options.dumpUi = c.dump;
    UiDriver driver(options, [](const std::string&) {}, [this](const std::string& s) { err_ += s; });
    ASSERT_TRUE(driver.Load()) << err_;
    driver.Start();
    // The first picture comes at frame 2. Later ones fall on multiples of the period and are not
    // counted from the first: with 130 frames the driver sees 2 to 131, which gives 60 and 120,
    // not 62 and 122.
    Runtime::Run(c.frames);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(options.snapshotDir))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PictureTest,
    ::testing::Values(PictureCase{"EachSecondOfGameTime", 0, false, 130, {"frame-000002.png", "frame-000060.png", "frame-000120.png"}},
                      PictureCase{"Every50Frames", 50, false, 110, {"frame-000002.png", "frame-000050.png", "frame-000100.png"}},
                      // The first frame's dump and the period's picture share a frame.
                      PictureCase{"DumpsAndAPeriod", 100, true, 101, {"frame-000002.png", "frame-000100.png", "ui-frame-000002.png"}},
                      PictureCase{"DumpsAlone", 0, true, 101, {"ui-frame-000002.png"}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The card-choice autopick over an offer whose one pooled tile closes at its pick: every
// showing of the offer is picked once, the same tile shown again included, and a tap the
// tile did not take is made again while the offer stays up. It finds the offer through the
// card-choice view that shows it: a button of the same names outside such a view is not
// an offer.
TEST_F(InspectionTest, TheAutopickPicksEveryShowingOfAPooledOfferAndTapsAgainWhenATapWasNotTaken)
{
    RectTransform* menu = canvas_->GetTransform()->Find("Menu")->GetComponent<RectTransform>();
    // A look-alike by name only, drawn over the offer's tile.
    RectTransform* decoyList = UiTest::MakeRect("CollectionUIViewCardItem", menu);
    RectTransform* decoyTile = UiTest::MakeRect("CardItem", decoyList);
    int decoyClicks = 0;
    // The decoy's button is on the left and the offer's on the right, so a click counted here can
    // only mean that the autopick chose the wrong one.
    MakeButton("cardButton", decoyTile, {-300, -120})->onClick.AddListener([&] { ++decoyClicks; });

    RectTransform* view = UiTest::MakeRect("UiViewsIngameCardSelect", menu, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
    auto* offer = view->GetGameObject()->AddComponent<Brimrock::Ui::UiViewsIngameCardSelect>();
    RectTransform* tileTemplate = UiTest::MakeRect("CardItem", view);
    tileTemplate->GetGameObject()->SetActive(false);
    auto* tileView = tileTemplate->GetGameObject()->AddComponent<Brimrock::Ui::UiViewCardItem>();
    tileView->cardButton = MakeButton("cardButton", tileTemplate, {300, -120});
    RectTransform* listRect = UiTest::MakeRect("CollectionUIViewCardItem", view);
    auto* list = listRect->GetGameObject()->AddComponent<Brimrock::Ui::CollectionUIViewCardItem>();
    // Fills the handles as the fixture does for its slots, except that here the list object is
    // itself the parent of its items.
    struct Fields {
        Transform* root;
        Brimrock::Ui::UiViewCardItem* item;
        void operator()(const char*, Handle<Transform>& f) { f = root; }
        void operator()(const char*, Handle<Brimrock::Ui::UiViewCardItem>& f) { f = item; }
    } fields{listRect, tileView};
    list->VisitFields(fields);
    offer->CollectionUIViewCardItem = list;
    // The offer's only tile. Closing the offer switches the view off without destroying it, so
    // this pointer and its listener serve for all showings.
    Button* card = list->AddItem()->cardButton.Get();
    ASSERT_NE(card, nullptr);
    int clicks = 0;
    int picked = 0;
    // When false, the next click is counted but ignored, and the flag sets itself back. That plays
    // a tile that misses just one tap.
    bool takeNextClick = true;
    card->onClick.AddListener([&] {
        ++clicks;
        if (!takeNextClick) {
            takeNextClick = true;
            return;
        }
        ++picked;
        offer->GetGameObject()->SetActive(false);
    });
    auto* autopick = GameObject::Create("Autopick")->AddComponent<Brimrock::Headless::Autopick>();

    Runtime::Run(10);
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(offer->GetGameObject()->ActiveSelf());

    // The next offer on the same tile.
    offer->GetGameObject()->SetActive(true);
    // Nothing but the active state tells this showing from the last. An autopick that remembered
    // tiles it had already picked would stop at 1.
    Runtime::Run(10);
    EXPECT_EQ(picked, 2) << "a tile the offer reuses is a new offer";

    // An offer that lets its first tap go by stays up until the autopick taps again.
    takeNextClick = false;
    offer->GetGameObject()->SetActive(true);
    Runtime::Run(10);
    EXPECT_EQ(picked, 2);
    // Two clicks that picked and one that was ignored. Ten frames with the offer still up must not
    // bring another.
    EXPECT_EQ(clicks, 3);
    // The wait before a second tap is taken from the class itself, so the test follows if that
    // number is changed.
    Runtime::Run(static_cast<int>(Brimrock::Headless::Autopick::RetapFrames));
    EXPECT_EQ(picked, 3);
    EXPECT_EQ(clicks, 4) << "tapped once more, not at every frame";
    // Picks counts offers that were taken, not taps: 3 against 4 clicks.
    EXPECT_EQ(autopick->Picks(), 3);
    EXPECT_EQ(decoyClicks, 0);
}

TEST_F(InspectionTest, TwoPicturesOfOneFrameAreBothKept)
{
    UiDriverOptions options;
    options.snapshotDir = dataDir_ + "/twice";
    options.dumpUi = true;
    UiDriver driver(options, [](const std::string&) {}, [](const std::string&) {});
    ASSERT_TRUE(driver.Load());
    // The frame's own dump, then the script's.
    driver.SetCommands(Script("dump\n"));
    driver.Start();
    // Both dumps fall into this single frame. File names made from the frame number alone would be
    // equal, and the second picture would overwrite the first.
    Runtime::Run(1);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(options.snapshotDir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0], files[1]);
}
