// The canvases are brought up to date twice a frame: once their lists have grown that
// must not touch the heap. The test program counts every allocation.
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include "engine/ui/internal/UiSystem.h"

namespace {

using namespace UiTest;

class CanvasAllocations : public BrimTest::EngineTest {};

TEST_F(CanvasAllocations, UpdatingCanvasesAllocatesNothingAndKeepsTheirHierarchyOrder)
{
    Canvas* hud = MakeCanvas("Hud", 800, 600);
    Canvas* popups = MakeCanvas("Popups", 800, 600);
    Canvas* first = MakeCanvas("First", 800, 600);
    first->GetTransform()->SetSiblingIndex(0);
    for (Canvas* canvas : {hud, popups, first}) {
        RectTransform* panel = MakeRect("Panel", canvas->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
        MakeRect("Button", panel, {});
    }
    Canvas::ForceUpdateCanvases();
    const long before = AllocationCount();
    for (int i = 0; i < 10; ++i) Canvas::ForceUpdateCanvases();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(detail::RootCanvasesInOrder(), (std::vector<Canvas*>{first, hud, popups}));
}

// Pooled popups each carry a canvas; a busy moment switches on more of them at once than
// any moment before.
TEST_F(CanvasAllocations, MoreCanvasesOnAtOnceThanEverBeforeAllocateNothing)
{
    std::vector<GameObject*> popups;
    for (int i = 0; i < 12; ++i) {
        popups.push_back(MakeCanvas("Popup", 800, 600)->GetGameObject());
        popups.back()->SetActive(false);
    }
    Canvas::ForceUpdateCanvases();
    const long before = AllocationCount();
    for (GameObject* popup : popups) popup->SetActive(true);
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(detail::RootCanvasesInOrder().size(), popups.size());
}

} // namespace
