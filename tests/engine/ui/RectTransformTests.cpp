#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiSnapshot.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace Engine;
using namespace UiTest;

namespace {

class RectTransformTest : public BrimTest::EngineTest {
protected:
    // A 1600 x 1200 screen scaled by 2 from an 800 x 600 design: canvas units are 2 px.
    Canvas* ScaledCanvas()
    {
        Canvas* canvas = MakeCanvas("Canvas", 1600, 1200);
        auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = Vector2(800, 600);
        // Width and height both ask for a factor of 2 here, so the weight between them does not
        // affect the result.
        scaler->matchWidthOrHeight = 0.5f;
        // Applies the scaler now; rectangles made afterwards are measured against the scaled
        // canvas.
        Canvas::ForceUpdateCanvases();
        return canvas;
    }
};

// Counts the notifications about a changed size, which lets a test tell a resize from a mere move.
struct DimensionCounter : UIBehaviour {
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

} // namespace

TEST_F(RectTransformTest, AnchorsAndPivotPlaceRectanglesUnderAScaledCanvas)
{
    Canvas* canvas = ScaledCanvas();
    ASSERT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    // The canvas measures 1600 / 2 by 1200 / 2 units with its origin in the centre.
    EXPECT_EQ(canvas->GetRectTransform()->GetRect(), Rect(-400, -300, 800, 600));

    struct Case {
        const char* name;
        RectShape shape;
        Rect rect;          // in its own space
        // The canvas centre is at pixel (800, 600) and a unit is 2 pixels. The centred rectangle
        // therefore starts at 800 - 2 * 50 = 700 and 600 - 2 * 25 = 550.
        Vector2 worldMin;   // pixels
        Vector2 worldMax;
    };
    // Where the anchors are apart, the size is added to the distance between them: -20 on a width
    // of 800 gives 780. The band's pivot is at its bottom, so its position of 30 is the lower
    // edge, at pixel 600 + 2 * 30 = 660.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}}, {-50, -25, 100, 50}, {700, 550}, {900, 650}},
        {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}}, {0, 0, 100, 50}, {20, 40}, {220, 140}},
        {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}}, {-390, -280, 780, 560}, {20, 40}, {1580, 1160}},
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -10}}, {-200, -100, 200, 100}, {1180, 980}, {1580, 1180}},
        {"horizontal band", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {-100, 80}, {0, 30}}, {-350, 0, 700, 80}, {100, 660}, {1500, 820}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = MakeRect(c.name, canvas->GetTransform(), c.shape);
        EXPECT_EQ(rt->GetRect(), c.rect);
        auto corners = rt->GetWorldCorners();
        // Corner 0 is the bottom left, 1 the top left and 2 the top right.
        EXPECT_EQ(Vector2(corners[0].x, corners[0].y), c.worldMin);
        EXPECT_EQ(Vector2(corners[2].x, corners[2].y), c.worldMax);
        EXPECT_EQ(Vector2(corners[1].x, corners[1].y), Vector2(c.worldMin.x, c.worldMax.y));
        EXPECT_EQ(rt->AnchoredPosition(), c.shape.position);
    }

    // Offsets are the corners relative to their anchors.
    RectTransform* stretched = MakeRect("s", canvas->GetTransform(), cases[2].shape);
    // The size of (-20, -40) is split evenly by the centred pivot, leaving a margin of 10 at the
    // sides and 20 above and below.
    EXPECT_EQ(stretched->OffsetMin(), Vector2(10, 20));
    EXPECT_EQ(stretched->OffsetMax(), Vector2(-10, -20));
    // With both offsets at zero the corners lie on their anchors, so the rectangle fills the
    // canvas and the size delta becomes zero.
    stretched->SetOffsetMin(Vector2(0, 0));
    stretched->SetOffsetMax(Vector2(0, 0));
    EXPECT_EQ(stretched->GetRect(), Rect(-400, -300, 800, 600));
    EXPECT_EQ(stretched->SizeDelta(), Vector2::zero);

    // The snapshot sees the same pixels.
    auto* image = MakeRect("img", canvas->GetTransform(), cases[1].shape)->GetGameObject()->AddComponent<Image>();
    image->color = Color(1, 0, 0, 0.5f);
    auto items = UiSnapshot::Collect();
    // The rectangles made earlier have no image, so they do not appear in the snapshot.
    ASSERT_EQ(items.size(), 1u);
    // Given as position and size: the corners (20, 40) and (220, 140) from the table make 200 x
    // 100.
    EXPECT_EQ(items[0].screenRect, Rect(20, 40, 200, 100));
    EXPECT_EQ(items[0].color, Color(1, 0, 0, 0.5f));
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentAndKeepTheirStoredValues)
{
    Canvas* canvas = ScaledCanvas();
    RectTransform* panel = MakeRect("panel", canvas->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
    RectTransform* fill = MakeRect("fill", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {5, 0}});
    RectTransform* corner = MakeRect("corner", panel, {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0}});
    // Added after the rectangles were shaped, so the counters start at zero before the panel is
    // resized.
    auto* counter = fill->GetGameObject()->AddComponent<DimensionCounter>();
    auto* cornerCounter = corner->GetGameObject()->AddComponent<DimensionCounter>();

    panel->SetSizeDelta(Vector2(600, 300));
    // The stretched child follows the panel, 600 - 20 by 300 - 20, while its stored size stays at
    // -20.
    EXPECT_EQ(fill->GetRect(), Rect(-290, -140, 580, 280));
    EXPECT_EQ(fill->LocalPosition(), Vector3(5, 0, 0));
    // The anchor is the panel's top right corner, which is half the new size away from its centre.
    EXPECT_EQ(corner->LocalPosition(), Vector3(300, 150, 0));
    EXPECT_EQ(counter->changes, 1);
    EXPECT_EQ(cornerCounter->changes, 0); // moved, not resized

    // A screen change refits the canvas at the next update; stored values stay.
    Screen::SetResolution(800, 600);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    auto corners = corner->GetWorldCorners();
    // The canvas centre is now at pixel (400, 300) and a unit is one pixel, so the panel's corner
    // is simply added.
    EXPECT_EQ(Vector2(corners[2].x, corners[2].y), Vector2(400 + 300, 300 + 150));
    EXPECT_EQ(fill->AnchoredPosition(), Vector2(5, 0));

    // Moving the transform directly is read back as a new anchored position.
    corner->SetLocalPosition(Vector3(280, 140, 0));
    // The anchor is still at (300, 150) from the panel's centre, so the new position lies (-20,
    // -10) from it.
    EXPECT_EQ(corner->AnchoredPosition(), Vector2(-20, -10));
}

TEST_F(RectTransformTest, ReparentingAndCopiesKeepLocalOrWorldPlacement)
{
    Canvas* canvas = ScaledCanvas();
    // Both side panels stretch over the full height of 600 units; left has its pivot on its left
    // edge and right on its right edge. Local positions inside them are therefore measured from
    // those edges.
    RectTransform* left = MakeRect("left", canvas->GetTransform(), {{0, 0}, {0, 1}, {0, 0.5f}, {200, 0}, {0, 0}});
    RectTransform* right = MakeRect("right", canvas->GetTransform(), {{1, 0}, {1, 1}, {1, 0.5f}, {300, 0}, {0, 0}});
    RectTransform* item = MakeRect("item", left, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40}, {10, 0}});

    // Keeping local values: the same anchored position in the new parent.
    item->SetParent(right, false);
    EXPECT_EQ(item->AnchoredPosition(), Vector2(10, 0));
    // right is 300 wide with its pivot on the right edge: its centre is at x -150.
    EXPECT_EQ(item->LocalPosition(), Vector3(-150 + 10, 0, 0));
    // Taken before the next move, as the value that a change of parent with true must preserve.
    const Vector3 world = item->Position();

    // Keeping the world pose: the anchored position is read from where it stayed.
    item->SetParent(left, true);
    EXPECT_EQ(item->Position(), world);
    // Canvas x 400 - 140 = 260 is 660 from left's origin (-400), 560 past its centre (100).
    EXPECT_EQ(item->AnchoredPosition(), Vector2(560, 0));

    // A copy made under another parent keeps the template's anchored values there.
    GameObject* copy = Instantiate(item->GetGameObject(), right);
    auto* copied = static_cast<RectTransform*>(copy->GetTransform());
    EXPECT_EQ(copied->AnchoredPosition(), Vector2(560, 0));
    EXPECT_EQ(copied->SizeDelta(), Vector2(40, 40));
    auto corners = copied->GetWorldCorners();
    // Centre at canvas x 400 + (-150 + 560) = 810; its left edge 20 before; 2 px a unit.
    EXPECT_EQ(Vector2(corners[0].x, corners[0].y), Vector2(800 + 2 * (810 - 20), 600 - 2 * 20));

    // Edge insets and sizes with the current anchors.
    item->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 60);
    EXPECT_EQ(item->AnchorMin().y, 1.0f);
    EXPECT_EQ(InParent(item).YMax(), 300 - 15);
    EXPECT_EQ(InParent(item).height, 60);
    left->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
    EXPECT_EQ(left->GetRect().height, 100);
    // The anchors stay at the bottom and top of the canvas, 600 apart, so a height of 100 has to
    // be stored as -500.
    EXPECT_EQ(left->SizeDelta().y, 100 - 600);
}

// A canvas update places only what changed: an untouched tree is not visited, a size
// change reaches a grandchild at once, a screen change reaches the whole tree, and a copy
// is placed in its new parent by the next update without being asked.
TEST_F(RectTransformTest, LayoutAppliesOnlyWhatChanged)
{
    Canvas* canvas = MakeCanvas("Canvas", 800, 600);
    RectTransform* panel = MakeRect("panel", canvas->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}});
    RectTransform* sidebar = MakeRect("sidebar", canvas->GetTransform(), {{0, 0}, {0, 1}, {0, 0.5f}, {200, 0}, {0, 0}});
    RectTransform* row = MakeRect("row", panel, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}});
    RectTransform* cell = MakeRect("cell", row, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {50, 50}, {-10, 0}});
    Canvas::ForceUpdateCanvases();
    // The row is 700 wide: the cell stands 10 in from its right edge, halfway down.
    EXPECT_EQ(cell->LocalPosition(), Vector3(340, -40, 0));

    const std::uint64_t settled = RectTransform::ApplyCount();
    Canvas::ForceUpdateCanvases();
    Runtime::Step();
    EXPECT_EQ(RectTransform::ApplyCount(), settled) << "an untouched tree is not visited";

    // The panel narrows by 200: the row with it, and the cell follows its right edge.
    panel->SetSizeDelta(Vector2(-300, -100));
    EXPECT_EQ(cell->LocalPosition(), Vector3(240, -40, 0));
    EXPECT_FALSE(cell->IsDirty());
    const std::uint64_t resized = RectTransform::ApplyCount();
    EXPECT_GT(resized, settled);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(RectTransform::ApplyCount(), resized);

    // A wider screen refits the canvas, and everything under it follows.
    Screen::SetResolution(1000, 600);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(cell->LocalPosition(), Vector3(340, -40, 0));

    // A copy under the 200-wide sidebar: the update places it and its cell, unasked.
    GameObject* copy = Instantiate(row->GetGameObject(), sidebar, false);
    auto* copiedCell = static_cast<RectTransform*>(copy->GetTransform()->Find("cell"));
    ASSERT_NE(copiedCell, nullptr);
    EXPECT_TRUE(static_cast<RectTransform*>(copy->GetTransform())->IsDirty());
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(copiedCell->IsDirty());
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), Vector3(100, 300, 0));
    EXPECT_EQ(copiedCell->LocalPosition(), Vector3(90, -40, 0));
    const std::uint64_t copied = RectTransform::ApplyCount();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(RectTransform::ApplyCount(), copied);
    EXPECT_EQ(cell->LocalPosition(), Vector3(340, -40, 0)) << "the template stays where it was";
}

TEST_F(RectTransformTest, ContentFormRoundTrips)
{
    Canvas* canvas = ScaledCanvas();
    // Uses uneven anchors, an off-centre pivot and a negative size, so that a field lost on the
    // way shows in the result.
    RectTransform* original = MakeRect("a", canvas->GetTransform(), {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {-100, 80}, {0, 30}});
    Json::Value value;
    Json::WriteContext write;
    Json::Write(value, *original, write);
    EXPECT_EQ(value["sizeDelta"], Json::Value::parse("[-100.0, 80.0]"));

    // Made without a shape, so a match with the original has to come from the values read. It
    // shares the original's parent, because stretched anchors depend on the parent's size.
    RectTransform* read = MakeRect("b", canvas->GetTransform());
    Json::ReadContext ctx;
    Json::Read(value, *read, ctx);
    EXPECT_TRUE(ctx.Ok());
    EXPECT_EQ(read->GetRect(), original->GetRect());
    EXPECT_EQ(read->AnchoredPosition(), Vector2(0, 30));
    EXPECT_EQ(read->GetWorldCorners()[0], original->GetWorldCorners()[0]);
}

TEST_F(RectTransformTest, ScalerModesGiveTheirScaleFactors)
{
    struct Case {
        const char* name;
        ScaleMode mode;
        ScreenMatchMode match;
        float weight;
        float dpi;
        // The width asks for 1600 / 800 = 2 and the height for 600 / 600 = 1. Halfway on a log
        // scale is the square root of 2 * 1; expand takes the smaller factor and shrink the
        // larger. Points are 1/72 inch, so 144 dpi gives 2, and an unknown dpi is taken as 96.
        float expected;
    };
    // Screen 1600 x 600 against an 800 x 600 design: twice as wide, as high.
    const Case cases[] = {
        {"constant pixels", ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 0, 1.5f},
        {"match width", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 0, 2.0f},
        {"match height", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, 0, 1.0f},
        {"halfway on a log scale", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0, 1.4142135f},
        {"expand", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 0, 1.0f},
        {"shrink", ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 0, 2.0f},
        {"points at 144 dpi", ScaleMode::ConstantPhysicalSize, ScreenMatchMode::MatchWidthOrHeight, 0, 144, 2.0f},
        {"unknown dpi uses the fallback", ScaleMode::ConstantPhysicalSize, ScreenMatchMode::MatchWidthOrHeight, 0, 0, 96.0f / 72.0f},
    };
    Canvas* canvas = MakeCanvas("Canvas", 1600, 600);
    auto* scaler = canvas->GetGameObject()->AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One scaler serves every row, so each setting is written again and none carries over from
        // the row before.
        scaler->uiScaleMode = c.mode;
        // Matters in the constant pixel mode; the other rows expect factors that do not include
        // it.
        scaler->scaleFactor = 1.5f;
        scaler->referenceResolution = Vector2(800, 600);
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.weight;
        Screen::SetDpi(c.dpi);
        // The new settings take effect in the frame's canvas update, so the factor is read after
        // it.
        Runtime::Step();
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-5f);
        // The canvas still covers the whole screen, so its width in units shrinks as the factor
        // grows: 800 at 2 and 1600 at 1.
        EXPECT_NEAR(canvas->GetRectTransform()->GetRect().width, 1600.0f / c.expected, 1e-2f);
    }
}
