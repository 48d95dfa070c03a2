// Cameras and the screen: projections against hand-worked values and round trips.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine;

namespace {

class CameraTest : public BrimTest::EngineTest {
protected:
    // A perspective camera at the origin looking along +Z (60 degrees, portrait 1080 x 1920).
    Camera* MakeCamera(const std::string& name = "Camera")
    {
        GameObject* go = GameObject::Create(name);
        return go->AddComponent<Camera>();
    }
    // An orthographic camera 10 units above the origin looking straight down (size 5).
    Camera* MakeTopDown()
    {
        Camera* cam = MakeCamera("TopDown");
        cam->orthographic = true;
        cam->GetTransform()->SetPosition({0, 10, 0});
        // A turn of 90 degrees about X takes the forward axis from +Z to straight down and the
        // camera's up axis to +Z.
        cam->GetTransform()->SetRotation(Quaternion::Euler(90, 0, 0));
        return cam;
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ScreenDefaultsToAPortraitPhoneAndFollowsSettings)
{
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 440.0f);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1080, 1920));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);

    Screen::SetSafeArea({0, 60, 1080, 1800});
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 60, 1080, 1800));
    // Turning the phone swaps the sides, and the old safe area no longer fits.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Screen::Height(), 1080);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1920, 1080));

    ::setenv("BRIM_SCREEN", "800x600", 1);
    // Reset reads the variable, so it is set just around this call; the second Reset below then
    // finds it gone and returns to the default size.
    Screen::Reset();
    ::unsetenv("BRIM_SCREEN");
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Height(), 600);
    Screen::Reset();
    EXPECT_EQ(Screen::Width(), 1080);
}

TEST_F(CameraTest, PerspectiveProjectionMatchesHandWorkedValues)
{
    Camera* cam = MakeCamera();
    EXPECT_EQ(cam->PixelWidth(), 1080);
    EXPECT_EQ(cam->PixelHeight(), 1920);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 1920.0f);
    // x = 540 + 540 * x / (z tan30 * aspect), y = 960 + 960 * y / (z tan30).
    struct Case {
        // For the point (1, 2, 10), z tan30 is 5.7735 and the aspect is 0.5625, so x = 540 + 540 /
        // 3.2476 = 706.277 and y = 960 + 1920 / 5.7735 = 1292.554. The third point lands left of
        // the screen at a negative x: results are not clamped to the screen.
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {{0, 0, 20}, {540.0f, 960.0f, 20}},
        {{1, 2, 10}, {706.277f, 1292.554f, 10}},
        {{-3, -1, 5}, {-457.661f, 627.446f, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world.ToString());
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.01f);
        ExpectNear(cam->WorldToViewportPoint(c.world), {c.screen.x / 1080.0f, c.screen.y / 1920.0f, c.screen.z}, 1e-4f);
    }
    // Behind the camera the distance is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);
}

TEST_F(CameraTest, OrthographicTopDownProjectionMatchesHandWorkedValues)
{
    Camera* cam = MakeTopDown();
    // Looking down, screen right is world +X and screen up is world +Z; z is the height below.
    struct Case {
        // Size 5 is half the visible height, so 1920 pixels cover 10 units, 192 for each. The
        // point (-2.5, 3, -4) gives x = 540 - 480 = 60, y = 960 - 768 = 192 and a depth of 10 - 3
        // = 7.
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {{0, 0, 0}, {540, 960, 10}},
        {{1, 0, 2}, {732, 1344, 10}},
        {{-2.5f, 3, -4}, {60, 192, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.world.ToString());
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.01f);
    }
}

TEST_F(CameraTest, ScreenAndWorldRoundTripForEveryKindOfCamera)
{
    Camera* perspective = MakeCamera();
    perspective->GetTransform()->SetPosition({3, 4, -8});
    perspective->GetTransform()->SetRotation(Quaternion::Euler(25, -40, 0));
    perspective->fieldOfView = 45;
    Camera* ortho = MakeTopDown();
    Camera* halfScreen = MakeCamera("Right half");
    halfScreen->rect = Rect(0.5f, 0.0f, 0.5f, 1.0f);
    halfScreen->GetTransform()->SetPosition({0, 2, -10});

    const Vector3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 1, 6}, {10, 0, 12}};
    for (Camera* cam : {perspective, ortho, halfScreen}) {
        for (const Vector3& p : points) {
            SCOPED_TRACE(cam->Name() + " " + p.ToString());
            const Vector3 screen = cam->WorldToScreenPoint(p);
            // The z of a screen point is its depth, so the result can be passed back unchanged;
            // without that depth a pixel would fit a whole line of points.
            ExpectNear(cam->ScreenToWorldPoint(screen), p, 1e-3f);
            const Vector3 viewport = cam->WorldToViewportPoint(p);
            ExpectNear(cam->ViewportToWorldPoint(viewport), p, 1e-3f);
            // The ray through the pixel passes through the point.
            const Ray ray = cam->ScreenPointToRay(screen);
            // With a direction of length 1, the dot product is the distance along the ray to the
            // spot nearest the point. If the ray missed the point, GetPoint would return that
            // nearest spot and the comparison would fail.
            const float along = Vector3::Dot(p - ray.Origin(), ray.Direction());
            ExpectNear(ray.GetPoint(along), p, 1e-3f);
        }
    }
    // The camera rect moves the pixels: the centre of the right half.
    const Vector3 centre = halfScreen->WorldToScreenPoint(halfScreen->GetTransform()->Position() + Vector3(0, 0, 5));
    // The right half runs from pixel 540 to 1080, so its centre is 540 + 270 = 810. The height is
    // not divided, which keeps y at 960.
    EXPECT_NEAR(centre.x, 810.0f, 0.01f);
    EXPECT_NEAR(centre.y, 960.0f, 0.01f);
}

TEST_F(CameraTest, RaysStartOnTheNearPlane)
{
    Camera* cam = MakeCamera();
    cam->GetTransform()->SetPosition({1, 2, 3});
    const Ray centre = cam->ScreenPointToRay({540, 960, 0});
    // The near plane is 0.3 ahead of the camera, so the ray starts at z = 3 + 0.3, not at the
    // camera's own position.
    ExpectNear(centre.Origin(), {1, 2, 3.3f}, 1e-4f);
    ExpectNear(centre.Direction(), Vector3::forward, 1e-5f);

    Camera* ortho = MakeTopDown();
    const Ray corner = ortho->ViewportPointToRay({0, 0, 0});
    ExpectNear(corner.Direction(), Vector3::down, 1e-5f);
    // Viewport (0, 0) is the bottom left corner. Half the width is 5 x 0.5625 = 2.8125 units to
    // the left, the bottom edge is at world z = -5, and the start lies 0.3 below the camera's
    // height of 10.
    ExpectNear(corner.Origin(), {-5.0f * 1080.0f / 1920.0f, 9.7f, -5}, 1e-4f);
}

TEST_F(CameraTest, MatricesFollowTheClipSpaceConvention)
{
    Camera* cam = MakeCamera();
    // From z = -10, a point at z = -4 is 6 units ahead, which the matrix must give as -6.
    cam->GetTransform()->SetPosition({0, 0, -10});
    // The camera space looks down -Z.
    ExpectNear(cam->WorldToCameraMatrix().MultiplyPoint3x4({0, 0, -4}), {0, 0, -6}, 1e-5f);
    EXPECT_EQ(cam->ProjectionMatrix(), Matrix4x4::Perspective(60, 1080.0f / 1920.0f, 0.3f, 1000));
    // A set aspect replaces the one taken from the screen until ResetAspect is called.
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->Aspect(), 1080.0f / 1920.0f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    // This camera stays enabled and untagged to the end, so each null from Main below shows that
    // it does not fall back to just any enabled camera.
    Camera* other = MakeCamera("Other");
    Camera* main = MakeCamera("Main");
    EXPECT_EQ(Camera::Main(), nullptr);
    main->GetGameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), main);
    // The vectors are compared element by element, so the order counts too: the camera made first
    // comes first.
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{other, main}));

    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCamerasCount(), 1);
    main->SetEnabled(true);
    // The component itself is enabled again here; the inactive object alone is enough to take the
    // camera out of Main.
    main->GetGameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    main->GetGameObject()->SetActive(true);
    EXPECT_EQ(Camera::Main(), main);
}

} // namespace
