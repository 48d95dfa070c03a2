/*
 * Builds panels with a known set of children, lets a layout component arrange them and compares
 * the resulting rectangles with numbers worked out by hand. PanelWithChildren supplies the panel
 * and returns the children that should take part. Layout is then triggered by a frame, by a canvas
 * update or by a direct rebuild, depending on the test. Positions are read in the panel's space,
 * whose origin is its centre, and converted to distances from its left and top edges.
 */
#include "engine/core/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <vector>

using namespace Engine;
using namespace UiTest;

namespace {

class LayoutTest : public CanvasTest {
protected:

    // A panel with three children that want 50 x 20, plus one inactive and one that
    // ignores layout (both must be left alone).
    RectTransform* PanelWithChildren(Vector2 size, std::vector<RectTransform*>& children)
    {
        RectTransform* panel = MakeRect("panel", canvas_->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, {}});
        for (int i = 0; i < 5; ++i) {
            // The starting size of 30 x 30 differs from the preferred 50 x 20, so a child that
            // layout never touched is noticed.
            RectTransform* child = MakeRect("child" + std::to_string(i), panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 30}, {}});
            auto* element = child->GetGameObject()->AddComponent<LayoutElement>();
            element->preferredWidth = 50;
            element->preferredHeight = 20;
            if (i == 1) child->GetGameObject()->SetActive(false);
            if (i == 3) element->ignoreLayout = true;
            // Children 0, 2 and 4 are handed back. They are appended, so the caller has to pass an
            // empty vector.
            if (i != 1 && i != 3) children.push_back(child);
        }
        return panel;
    }

};

} // namespace

TEST_F(LayoutTest, HorizontalGroupLaysOutThreeChildren)
{
    struct Case {
        const char* name;
        bool expandWidth;
        TextAnchor alignment;
        // Centred, the spare 280 - 160 = 120 is halved, so the first child starts at 10 + 60 = 70
        // and the next ones 55 further on each time. Expanded, each child gets (280 - 2 * 5) / 3 =
        // 90, which gives steps of 95.
        float lefts[3];  // from the panel's left edge
        float width;
    };
    // Panel 300 wide, padding 10 left and right, spacing 5: the children take 160 of 280.
    const Case cases[] = {
        {"preferred widths, centred", false, TextAnchor::MiddleCenter, {70, 125, 180}, 50},
        {"preferred widths, left", false, TextAnchor::UpperLeft, {10, 65, 120}, 50},
        {"expanded to fill", true, TextAnchor::MiddleCenter, {10, 105, 200}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RectTransform*> children;
        RectTransform* panel = PanelWithChildren({300, 100}, children);
        auto* group = panel->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        // The order is left, right, top, bottom.
        group->padding = RectOffset{10, 10, 5, 5};
        group->spacing = 5;
        group->childForceExpandWidth = c.expandWidth;
        group->childAlignment = c.alignment;
        // Laid out by the frame's canvas update.
        Runtime::Step();
        for (int i = 0; i < 3; ++i) {
            Rect r = InParent(children[static_cast<std::size_t>(i)]);
            // The panel's left edge is at -150 in its own space, so adding 150 gives the distance
            // from that edge.
            EXPECT_FLOAT_EQ(r.XMin() + 150, c.lefts[i]) << "child " << i;
            EXPECT_FLOAT_EQ(r.width, c.width);
            // Heights are expanded to the padded height: 90 from 5 below the top.
            EXPECT_FLOAT_EQ(r.YMax(), 50 - 5);
            EXPECT_FLOAT_EQ(r.height, 90);
        }
        // This is 180 with or without expansion, and it counts three children: the inactive one
        // and the ignored one add neither width nor spacing.
        EXPECT_FLOAT_EQ(group->PreferredWidth(), 10 + 50 * 3 + 5 * 2 + 10);
        // Removed at once, so the next row lays out its panel on a canvas without this one.
        DestroyImmediate(panel->GetGameObject());
    }
}

TEST_F(LayoutTest, GridPlacesCellsFromItsStartCorner)
{
    struct Case {
        const char* name;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        Vector2 cells[3]; // left and top insets
    };
    // Cells 100 x 50 with 10 between, two columns.
    const Case cases[] = {
        {"upper left, rows first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal,
         {{0, 0}, {110, 0}, {0, 60}}},
        {"lower right, rows first", GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Horizontal,
         {{110, 60}, {0, 60}, {110, 0}}},
        {"upper left, columns first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical,
         {{0, 0}, {0, 60}, {110, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RectTransform*> children;
        RectTransform* panel = PanelWithChildren({300, 200}, children);
        auto* grid = panel->GetGameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = Vector2(100, 50);
        grid->spacing = Vector2(10, 10);
        // The fixed count applies across the direction of filling: two columns when filling by
        // rows, two rows when filling by columns. Three children then leave one place of a 2 x 2
        // grid empty.
        grid->constraint = c.axis == GridLayoutGroup::Axis::Horizontal ? GridLayoutGroup::Constraint::FixedColumnCount
                                                                       : GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = 2;
        // The start corner changes the order of the cells, not where the block lies. From the
        // lower right, the first cell is at (110, 60), the second goes left to (0, 60) and the
        // third starts the row above at (110, 0).
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        // Rebuilds this panel directly, so no frame has to run before the cells are read.
        LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
        for (int i = 0; i < 3; ++i) {
            Rect r = InParent(children[static_cast<std::size_t>(i)]);
            // In the panel's space the left edge is at -150 and the top edge at 100, which turns
            // the rectangle into insets from the upper left.
            EXPECT_EQ(Vector2(r.XMin() + 150, 100 - r.YMax()), c.cells[i]) << "child " << i;
            EXPECT_EQ(r.Size(), Vector2(100, 50));
        }
        EXPECT_FLOAT_EQ(grid->PreferredHeight(), 2 * 50 + 10);
        DestroyImmediate(panel->GetGameObject());
    }
}

TEST_F(LayoutTest, FitterSizesAVerticalListToItsContent)
{
    std::vector<RectTransform*> children;
    // The starting height of 10 is too small for the content, so the fitter has to change it.
    RectTransform* list = PanelWithChildren({200, 10}, children);
    auto* group = list->GetGameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = RectOffset{0, 0, 4, 6};
    group->spacing = 2;
    // Lets the children keep their preferred height of 20 instead of sharing the list's height.
    group->childForceExpandHeight = false;
    auto* fitter = list->GetGameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Canvas::ForceUpdateCanvases();

    // The sum is 74: three heights, two gaps, and the padding of 4 above and 6 below.
    EXPECT_FLOAT_EQ(list->GetRect().height, 4 + 20 * 3 + 2 * 2 + 6);
    // Each child starts 22 below the one before it, its height of 20 plus the gap of 2, beginning
    // at the top padding of 4.
    const float tops[] = {4, 26, 48};
    for (int i = 0; i < 3; ++i) {
        Rect r = InParent(children[static_cast<std::size_t>(i)]);
        EXPECT_FLOAT_EQ(list->GetRect().YMax() - r.YMax(), tops[i]);
        // The width is filled, although the children prefer 50.
        EXPECT_FLOAT_EQ(r.width, 200);
    }
    // A child that goes inactive leaves the list at the next update.
    children[2]->GetGameObject()->SetActive(false);
    Runtime::Step();
    // One child and one gap fewer: 74 - 20 - 2 = 52.
    EXPECT_FLOAT_EQ(list->GetRect().height, 4 + 20 * 2 + 2 + 6);
}
