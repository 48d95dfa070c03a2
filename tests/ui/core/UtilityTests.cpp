// UI utilities: canvas look-up and matching, grid cell sizes, toggle looks, scrolling a
// target into view, the asynchronous processor and the CSV reader.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Screen.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/AsyncProcessor.h"
#include "ui/core/CanvasProvider.h"
#include "ui/core/CsvReader.h"
#include "ui/core/ExtensionsUi.h"
#include "ui/core/UiComponents.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;
using Pellik::Utils::CsvReader;
using Pellik::Utils::ExtensionsUi;

namespace {

// Checks the shared UI helpers by building small scenes, stepping the engine and reading the
// result back from the scene, so a change in frame order can break these tests as surely as a
// change in arithmetic. The two little components exist to act or be seen inside a frame: one runs
// a callback during its update, the other reports its object's destruction. Scrolling has its own
// fixture, which fixes the geometry so that expected positions can be worked out by hand. The CSV
// tests touch no scene and go without the engine fixture.
class UtilityTest : public BrimTest::EngineTest {};

// A one-shot callback run from inside a frame's update, for code whose effect depends on being
// asked mid-frame rather than between frames.
struct OnNextUpdate : MonoBehaviour {
    std::function<void()> run;
    void Update() override
    {
        // The callable is moved out and the field cleared before the call, so a callback that sets
        // `run` again keeps its new value. A moved-from std::function has no guaranteed state,
        // hence the explicit nullptr.
        if (auto once = std::move(run)) {
            run = nullptr;
            once();
        }
    }
};

// Writes through a pointer into the test's own variable without a null check: set `destroyed`
// before the object can die, and keep the bool alive longer than the object.
struct DestroyFlag : MonoBehaviour {
    bool* destroyed = nullptr;
    void OnDestroy() override { *destroyed = true; }
};

} // namespace

TEST_F(UtilityTest, CanvasLookUpByTagLogsAMissingTagOnce)
{
    Canvas* canvas = UiTest::MakeCanvas("CanvasUi", 800, 600);
    canvas->GetGameObject()->SetTag("CanvasUi");
    LogCapture capture;
    EXPECT_EQ(ExtensionsUi::GetCanvas("CanvasUi"), canvas);
    EXPECT_EQ(ExtensionsUi::GetCanvas("CanvasHints"), nullptr);
    // The capture covers both look-ups, so a count of one also shows that the successful one
    // logged nothing.
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Canvas CanvasHints not found"));

    Pellik::CanvasProvider provider(canvas);
    EXPECT_EQ(provider.Canvas(), canvas);
    // The factor is width over height, here about 1.333. The float literals matter, as integer
    // division would give 1.
    EXPECT_FLOAT_EQ(provider.GetAspectFactor(), 800.0f / 600.0f);
}

TEST_F(UtilityTest, CanvasMatcherMatchesWidthOnTallScreensAndHeightOnWideOnes)
{
    struct Case {
        int width, height;
        float match;
    };
    // The last two sizes bracket the switch: 1777/1000 = 1.777 already matches height and 1.776
    // still matches width. The limit thus sits a little below the exact 16:9 of 1.7778, which the
    // 1920 x 1080 case covers.
    const Case cases[] = {{1080, 2340, 0.0f}, {1920, 1080, 1.0f}, {1777, 1000, 1.0f}, {1776, 1000, 0.0f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::to_string(tc.width) + "x" + std::to_string(tc.height));
        Canvas* canvas = UiTest::MakeCanvas("Canvas", tc.width, tc.height);
        auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
        // Neither expected value is 0.5, so a matcher that does nothing fails in each case.
        scaler->matchWidthOrHeight = 0.5f;
        canvas->GetGameObject()->AddComponent<Pellik::CanvasMatcher>();
        Runtime::Step();
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, tc.match);
    }
    LogCapture capture;
    // Without a scaler the matcher has nothing to set; it must report that and end the message
    // with the object's name.
    GameObject::Create("Bare")->AddComponent<Pellik::CanvasMatcher>();
    Runtime::Step();
    EXPECT_TRUE(capture.Contains(LogType::Error, "[CanvasMatcher] component CanvasScaler not found Bare"));
}

TEST_F(UtilityTest, GridCellsFillTheRectangleAlongTheExpandedAxis)
{
    using Grid = Pellik::AdjustGridLayoutCellSize;
    // Along X: 300 - 10 - 20 padding - 2 gaps of 5 = 260, over 3 cells. Along Y: 200 - 5 - 15 - 2
    // gaps of 10 = 160, over 3. Free leaves the other side at its old 50 or 60. Fixed sets it to
    // the expanded side times the ratio, whichever axis that is: 260/3 * 0.5 = 130/3 high, or
    // 160/3 * 0.5 = 80/3 wide.
    struct Case {
        Grid::Axis expand;
        Grid::RatioMode mode;
        Vector2 cell;
    };
    // 300 x 200, padding left 10 right 20 top 5 bottom 15, spacing (5, 10), 3 per line,
    // cells (50, 60) before, ratio 0.5.
    const Case cases[] = {
        {Grid::Axis::X, Grid::RatioMode::Free, {260.0f / 3, 60}},
        {Grid::Axis::X, Grid::RatioMode::Fixed, {260.0f / 3, 130.0f / 3}},
        {Grid::Axis::Y, Grid::RatioMode::Free, {50, 160.0f / 3}},
        {Grid::Axis::Y, Grid::RatioMode::Fixed, {80.0f / 3, 160.0f / 3}},
    };
    Canvas* canvas = UiTest::MakeCanvas("Canvas", 800, 600);
    for (const auto& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.expand) * 2 + static_cast<int>(tc.mode));
        RectTransform* rect = UiTest::MakeRect("Grid", canvas->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}, {}});
        auto* grid = rect->GetGameObject()->AddComponent<GridLayoutGroup>();
        grid->padding = {10, 20, 5, 15};
        grid->spacing = {5, 10};
        grid->constraintCount = 3;
        grid->cellSize = {50, 60};
        auto* adjust = rect->GetGameObject()->AddComponent<Grid>();
        adjust->expand = tc.expand;
        adjust->ratioMode = tc.mode;
        adjust->cellRatio = 0.5f;
        Runtime::Step();
        EXPECT_NEAR(grid->cellSize.x, tc.cell.x, 1e-3f);
        EXPECT_NEAR(grid->cellSize.y, tc.cell.y, 1e-3f);

        // A new size gives new cells at once.
        rect->SetSizeDelta({600, 400});
        // No frame is stepped after the resize, so the cells must follow from the size change
        // itself. X gives 600 - 30 - 10 = 560 over 3 cells, Y gives 400 - 20 - 20 = 360 over 3.
        if (tc.expand == Grid::Axis::X)
            EXPECT_NEAR(grid->cellSize.x, 560.0f / 3, 1e-3f);
        else
            EXPECT_NEAR(grid->cellSize.y, 360.0f / 3, 1e-3f);
    }
}

TEST_F(UtilityTest, ToggleStateShowsTheToggleNotTheArgument)
{
    Canvas* canvas = UiTest::MakeCanvas("Canvas", 800, 600);
    GameObject* go = UiTest::MakeRect("Toggle", canvas->GetTransform())->GetGameObject();
    auto* toggle = go->AddComponent<Toggle>();
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    go->SetActive(false); // fields are set before the component wakes
    auto* state = go->AddComponent<Pellik::ToggleState>();
    state->Toggle = toggle;
    state->StateOn = on;
    state->StateOff = off;
    // Set silently while the object is inactive, so the looks checked next must come from the
    // component reading the toggle as it wakes, not from a change event.
    toggle->SetIsOnWithoutNotify(true);
    go->SetActive(true);
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());

    state->TestChangeState();
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    // The argument says on, but the toggle stands off after the flip above, and the looks follow
    // the toggle.
    state->SetState(true);
    EXPECT_FALSE(on->ActiveSelf());

    toggle->onValueChanged.AddListener([](bool) {}); // someone else's listener goes too
    // The immediate destroy finishes before the next line, so the listener count can be read
    // without stepping a frame.
    DestroyImmediate(state);
    EXPECT_EQ(toggle->onValueChanged.ListenerCount(), 0u);
}

namespace {

// A 100 x 100 scroll area over a 100 x 400 content whose top starts at the area's top.
class ScrollTest : public BrimTest::EngineTest {
protected:
    // Sets up 400 units of content in a 100 unit area, which leaves 300 units of travel; the
    // expected positions below divide by that 300. Normalized position 1 is the top and 0 the
    // bottom. Clamping and the lack of inertia keep the position from overshooting or drifting
    // between frames.
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        Canvas* canvas = UiTest::MakeCanvas("Canvas", 800, 600);
        RectTransform* area = UiTest::MakeRect("Scroll", canvas->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {}});
        scroll_ = area->GetGameObject()->AddComponent<ScrollRect>();
        scroll_->horizontal = false;
        scroll_->movementType = ScrollRect::MovementType::Clamped;
        scroll_->inertia = false;
        // Anchors and pivot all sit at the top centre, so an offset of zero lines up the two top
        // edges.
        content_ = UiTest::MakeRect("Content", area, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {100, 400}, {}});
        scroll_->content = content_;
        scroll_->SetVerticalNormalizedPosition(1.0f);
    }
    // A 10 x 10 target centred `down` units below the content's top.
    RectTransform* Target(float down)
    {
        // The offset is negated because y grows upwards, while `down` counts from the content's
        // top edge to the target's centre.
        return UiTest::MakeRect("Target", content_, {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {10, 10}, {0, -down}});
    }
    ScrollRect* scroll_ = nullptr;
    RectTransform* content_ = nullptr;
};

} // namespace

TEST_F(ScrollTest, ScrollToCenterJumpsOrTweensAndClampsToTheContent)
{
    struct Case {
        float down;
        float end;
    };
    // Centring a target puts the view's top 50 units above the target's centre, so the end is 1 -
    // (down - 50) / 300, clamped to 0..1. For 125 that is 1 - 75 / 300 = 0.75. 50 and 350 land
    // exactly on the two ends; 10 and 395 would pass them and are clamped.
    const Case cases[] = {{200, 0.5f}, {50, 1.0f}, {10, 1.0f}, {395, 0.0f}, {350, 0.0f}, {125, 0.75f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.down);
        scroll_->SetVerticalNormalizedPosition(1.0f);
        // With a duration of zero the jump is done on return and there is no tween to hand back,
        // so callers must expect null.
        EXPECT_EQ(ExtensionsUi::ScrollToCenter(scroll_, Target(tc.down), 0.0f), nullptr);
        EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), tc.end, 1e-4f);
    }

    scroll_->SetVerticalNormalizedPosition(1.0f);
    auto tween = ExtensionsUi::ScrollToCenter(scroll_, Target(200), 0.5f);
    ASSERT_NE(tween, nullptr);
    // Creating the tween moves nothing yet; the movement comes with the frames.
    EXPECT_FLOAT_EQ(scroll_->VerticalNormalizedPosition(), 1.0f);
    Time::SetTimeScale(0.0f); // game time
    Runtime::Run(40);
    // A tween on unscaled time would have moved by now.
    EXPECT_FLOAT_EQ(scroll_->VerticalNormalizedPosition(), 1.0f);
    Time::SetTimeScale(1.0f);
    Runtime::Run(40);
    EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), 0.5f, 1e-4f);
}

TEST_F(ScrollTest, ScrollToUpThirdAndDistancesOfContentThatCannotScroll)
{
    // The target's centre ends 100 / 3 / 2 above the area's centre.
    ExtensionsUi::ScrollToUpThird(scroll_, Target(200 - 50.0f / 3), 0.0f);
    // The centre lies 183.33 down and must end 33.33 below the area's top, so the view scrolls by
    // 150 of 300. Plain centring would scroll by 133.33 and give about 0.556.
    EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), 0.5f, 1e-4f);

    // Axis 1 is the vertical one: 150 of the 300 units of travel.
    EXPECT_NEAR(ExtensionsUi::NormalizeScrollDistance(scroll_, 1, 150), 0.5f, 1e-5f);
    content_->SetSizeDelta({100, 100});
    // Content as large as the area has no travel, and the result must be 0 instead of a division
    // by zero. The same holds across, where both widths are 100.
    EXPECT_EQ(ExtensionsUi::NormalizeScrollDistance(scroll_, 1, 150), 0.0f);
    EXPECT_EQ(ExtensionsUi::NormalizeScrollDistance(scroll_, 0, 150), 0.0f);

    // A null source yields empty bounds at the origin, so callers need no check of their own.
    const Bounds none = ExtensionsUi::TransformBoundsTo(nullptr, content_);
    EXPECT_EQ(none.center, Vector3::zero);
    EXPECT_EQ(none.Size(), Vector3::zero);
}

TEST_F(UtilityTest, AsyncProcessorDelaysOnGameTimeAndRunsAfterTheFramesDestroys)
{
    auto* processor = GameObject::Create("AsyncProcessor")->AddComponent<Pellik::AsyncProcessor>();
    int delayed = 0;
    Time::SetTimeScale(0.0f);
    processor->Delay(0.5f, [&] { ++delayed; });
    Runtime::Run(60);
    EXPECT_EQ(delayed, 0);
    Time::SetTimeScale(1.0f);
    Runtime::Run(32);
    EXPECT_EQ(delayed, 1);

    // Asked during a frame: the destroy of that frame has happened when the call runs.
    bool destroyed = false;
    bool destroyedThen = false;
    GameObject* doomed = GameObject::Create("Doomed");
    doomed->AddComponent<DestroyFlag>()->destroyed = &destroyed;
    GameObject::Create("Caller")->AddComponent<OnNextUpdate>()->run = [&] {
        processor->DestroySceneObject(doomed);
        // Copies the flag at the moment the callback runs; that is how the test learns whether the
        // destroy came first.
        processor->WaitForEndOfFrame([&] { destroyedThen = destroyed; });
        // Still inside the update that asked for the destroy: the object must live until later in
        // the frame.
        EXPECT_FALSE(destroyed);
    };
    Runtime::Step();
    EXPECT_TRUE(destroyedThen);

    // A handle can still be asked whether the object lives after it is gone, which a raw pointer
    // could not.
    Handle<GameObject> later = GameObject::Create("Later");
    processor->DestroySceneObject(later.Get(), 0.5f);
    Runtime::Run(10);
    EXPECT_TRUE(later.IsAlive());
    Runtime::Run(30);
    EXPECT_FALSE(later.IsAlive());

    // The processor's routines end with it.
    processor->Delay(0.1f, [&] { ++delayed; });
    bool ran = false;
    processor->WaitForEndOfFrame([&] { ran = true; });
    // Destroys the object that carries both pending routines, so `processor` must not be used from
    // here on.
    processor->DestroyImmediateSceneObject(processor->GetGameObject());
    Runtime::Run(20);
    // Still the 1 from the first delay; a surviving routine would make it 2.
    EXPECT_EQ(delayed, 1);
    EXPECT_FALSE(ran);
}

TEST(CsvReaderTest, LinesSplitIntoTrimmedUnquotedFields)
{
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    // Commas outside quotes separate, so two of them alone give three empty fields and an empty
    // line gives one. Blanks around a field go, even before an opening quote, and a doubled quote
    // inside a quoted field becomes one quote.
    const Case cases[] = {
        {R"(a,"b,c",d)", {"a", "b,c", "d"}},
        {R"(x,"""hi""",z)", {"x", "\"hi\"", "z"}},
        {"a,,c", {"a", "", "c"}},
        {" a , b ", {"a", "b"}},
        {",,", {"", "", ""}},
        {"", {""}},
        {"a,", {"a", ""}},
        {R"("ab"x,c)", {"ab", "c"}},         // text after a closing quote is dropped
        {R"("a"",b)", {"a", "b"}},           // unclosed: the last doubled pair closes it
        {R"("a,b)", {"\"a", "b"}},           // unclosed without a pair: up to the comma
        {R"(a,",b)", {"a", "\"", "b"}},      // a lone quote stays a quote
        {R"( "q" ,r)", {"q", "r"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line);
        EXPECT_EQ(CsvReader::ParseCsvLine(tc.line), tc.fields);
    }
}

TEST(CsvReaderTest, TablesKeepTheFirstLineOfAKeyAndSkipBadLines)
{
    LogCapture capture;
    // Starts with an entry so that the check below shows the list is replaced, not appended to.
    std::vector<std::string> duplicated{"stale"};
    // The text mixes all three line endings. The lone \r must end its line too, or the row of x
    // would be swallowed by the one before it. The header is kept as an ordinary row under its
    // first field.
    const auto table = CsvReader::CsvToDict("id,name,count\r\n"
                                            "Key,a,1\n"
                                            ",,\n"
                                            "key,b,2\n"
                                            "Key,c,3\n"
                                            "short,1\n"
                                            "Key,d,4\r"
                                            "x,\"y,z\",5\n",
                                            duplicated);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at("id"), (std::vector<std::string>{"name", "count"}));
    EXPECT_EQ(table.at("Key"), (std::vector<std::string>{"a", "1"}));
    // Keys differ by case, so key and Key are two entries.
    EXPECT_EQ(table.at("key"), (std::vector<std::string>{"b", "2"}));
    EXPECT_EQ(table.at("x"), (std::vector<std::string>{"y,z", "5"}));
    // Key comes back twice, with c and d, yet is reported once.
    EXPECT_EQ(duplicated, (std::vector<std::string>{"Key"}));
    // Two lines give no entry, the one of bare commas and the one with too few fields, but just
    // one error is logged.
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Invalid csv line, skipping."));

    EXPECT_TRUE(CsvReader::CsvToDict("", duplicated).empty());
    // Even an empty text clears the list, which still held Key from the call before.
    EXPECT_TRUE(duplicated.empty());
}
