/*
 * Checks the conversions between screen pixels and a rectangle's local or world coordinates, first
 * on an overlay canvas with no camera and then on a canvas seen through one. Each test builds a
 * canvas and a centred-pivot rectangle, then hands a table of points to a shared checker that
 * tests the conversion and the hit test together. The camera test also covers a plane the view ray
 * cannot reach.
 */
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace Engine;
using namespace UiTest;

namespace {

class RectTransformUtilityTest : public BrimTest::EngineTest {};

struct PointCase {
    const char* name;
    Vector2 screen;
    Vector2 local;
    bool inside;
};

// The conversion must succeed even for points outside the rectangle, since only a missed plane
// makes it fail; whether the point is inside is a separate answer, held in the case's flag.
void CheckPoints(const RectTransform* rect, const Camera* cam, std::initializer_list<PointCase> cases)
{
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, cam, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen, cam), c.inside);
    }
}

} // namespace

TEST_F(RectTransformUtilityTest, OverlayCanvasPointsAreScreenPixelsOverTheScale)
{
    // 1600 x 1200 at scale 2: the canvas is 800 x 600 units, centred on pixel (800, 600).
    Canvas* canvas = MakeCanvas("Canvas", 1600, 1200);
    canvas->SetScaleFactor(2.0f);
    // 200 x 100 units, centred 100 right of and 50 above the canvas centre: pixel (1000, 700).
    RectTransform* rect = MakeRect("r", canvas->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {100, 50}});
    // Local units are the pixel offset from the centre over the scale: (960 - 1000) / 2 = -20 and
    // (740 - 700) / 2 = 20.
    CheckPoints(rect, nullptr,
                {{"centre", {1000, 700}, {0, 0}, true},
                 {"up and left", {960, 740}, {-20, 20}, true},
                 {"left edge (inclusive)", {800, 700}, {-100, 0}, true},
                 {"right edge (exclusive)", {1200, 700}, {100, 0}, false},
                 {"below", {1000, 500}, {0, -100}, false}});
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, rect->Position()), Vector2(1000, 700));
    Vector3 world;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, {960, 740}, nullptr, world));
    EXPECT_EQ(world, Vector3(960, 740, 0));
}

TEST_F(RectTransformUtilityTest, CameraCanvasPointsGoThroughTheCamera)
{
    Screen::SetResolution(800, 600);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->fieldOfView = 90.0f;
    Canvas* canvas = MakeCanvas("Canvas", 800, 600);
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = Handle<Camera>(cam);
    canvas->planeDistance = 10.0f;
    // MakeCanvas already updated the canvas in overlay mode, so it must be updated again to take
    // up the camera and plane distance before any point is converted.
    Canvas::ForceUpdateCanvases();
    // At distance 10 the view is 20 units high: 30 pixels (and canvas units) per world unit.
    RectTransform* rect = MakeRect("r", canvas->GetTransform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {}});
    CheckPoints(rect, cam,
                {{"view centre", {400, 300}, {0, 0}, true},
                 {"300 px right", {700, 300}, {300, 0}, false},
                 {"120 px down and left", {280, 180}, {-120, -120}, true}});
    // Ten units right at 30 pixels per unit is 300 pixels from the centre: 400 + 300 = 700.
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, Vector3(10, 0, 10));
    EXPECT_NEAR(screen.x, 700.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 300.0f, 1e-3f);

    // A rectangle whose plane lies behind the camera is missed.
    GameObject* behind = GameObject::CreateWithTransform<RectTransform>("behind");
    behind->GetTransform()->SetPosition(Vector3(0, 0, -10));
    auto* behindRect = static_cast<RectTransform*>(behind->GetTransform());
    // Starts away from zero, so the check below proves that a miss resets the output.
    Vector2 local(1, 1);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(behindRect, {400, 300}, cam, local));
    EXPECT_EQ(local, Vector2::zero);
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(behindRect, {400, 300}, cam));
}
