// The on-screen test of the indicator service, the arrows of the indicators controller
// (one per registered target, hidden on screen, on the edge towards the target off it)
// and the edge placement on its own.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/level/feedback/IndicatorServiceImpl.h"
#include "game/level/feedback/IndicatorsController.h"
#include "tests/game/level/feedback/FeedbackFixture.h"
#include "ui/widgets/Indicator.h"

#include <string>
#include <vector>

using namespace Engine;
using Brimrock::Level::IIndicatorService;
using Brimrock::Level::IndicatorsController;
using Brimrock::Level::IndicatorServiceImpl;
using Brimrock::Ui::Indicator;

namespace {

// A 1000 x 500 screen seen by an orthographic camera at the origin looking along +Z, half
// 5 units high and so 10 wide: world (x, y, z) lands on pixel (500 + 50 x, 250 + 50 y).
class IndicatorsTest : public FeedbackTest::Fixture {
protected:
    // At half height 5 the 500 pixels cover 10 world units, so one unit is 50 pixels and the 1000
    // pixel width covers 20 units.
    static constexpr float kWidth = 1000.0f;
    static constexpr float kHeight = 500.0f;
    // Deliberately not square: a mix-up of width and height in the inset from the edge would show,
    // since half of it is 20 across and 10 up.
    static constexpr Vector2 kArrowImage{40.0f, 20.0f};

    void SetUp() override
    {
        // The base resets the hub first. A service fetched before that would belong to the
        // discarded hub, and the controller would not hear its registrations.
        Fixture::SetUp();
        Screen::SetResolution(static_cast<int>(kWidth), static_cast<int>(kHeight));
        Camera* camera = MainCamera();
        camera->orthographic = true;
        camera->orthographicSize = 5.0f;
        service = Hub().IndicatorService();
    }

    static Transform* Target(const Vector3& position, const std::string& name = "Target")
    {
        // A root object, left for the engine's teardown. Its name matters only to the test that
        // records names from the events.
        Transform* t = GameObject::Create(name)->GetTransform();
        t->SetPosition(position);
        return t;
    }

    // The in-game screen: a screen-overlay canvas (canvas units = pixels), the arrows'
    // root, the arrow template (an image of kArrowImage) and the controller.
    IndicatorsController* MakeController()
    {
        GameObject* canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();
        // No frame has run yet, so the canvas is brought up to date here, with the resolution set
        // in SetUp, before anything is placed under it.
        Canvas::ForceUpdateCanvases();
        arrowsRoot = GameObject::CreateWithTransform<RectTransform>("Arrows", canvasObject->GetTransform())
                         ->GetTransform();

        // The template stays outside the arrows' root, so the root's child count is the number of
        // arrows made for targets.
        GameObject* arrow = GameObject::CreateWithTransform<RectTransform>("Arrow");
        // The image is a child of the arrow because hiding switches only the image's object. The
        // arrow itself stays active, which is why Shown asks imageRoot.
        auto* image = static_cast<RectTransform*>(
            GameObject::CreateWithTransform<RectTransform>("Image", arrow->GetTransform())->GetTransform());
        image->SetSizeDelta(kArrowImage);
        auto* indicator = arrow->AddComponent<Indicator>();
        indicator->imageRoot = image;

        // The tests register targets straight after this method and find their arrows without
        // running a frame. The template and the root must therefore be set before the first
        // AddTarget.
        auto* controller = arrowsRoot->GetGameObject()->AddComponent<IndicatorsController>();
        controller->indicatorTemplate = indicator;
        controller->indicatorsRoot = arrowsRoot;
        return controller;
    }

    static bool Shown(const Indicator* arrow) { return arrow->imageRoot->GetGameObject()->ActiveSelf(); }
    // The controller's arrow of the target as the interface's Indicator; null when it has none.
    static Indicator* ArrowOf(const IndicatorsController* controller, const Transform* target)
    {
        // The cast passes a null on as null, so an unknown target and an arrow of another type
        // both end up as null here.
        return dynamic_cast<Indicator*>(controller->IndicatorOf(target));
    }

    std::shared_ptr<IIndicatorService> service;
    Transform* arrowsRoot = nullptr;
};

} // namespace

TEST_F(IndicatorsTest, OnScreenMeansInFrontOfTheCameraAndStrictlyInsideTheScreen)
{
    EXPECT_NE(std::dynamic_pointer_cast<IndicatorServiceImpl>(service), nullptr);
    struct Case {
        const char* name;
        Vector3 world;
        bool onScreen;
    };
    // The corner case lands on pixel (995, 495). The two cases at depth -10 and 0 project onto the
    // screen's centre, pixel (500, 250), so only their depth can rule them out.
    const std::vector<Case> cases = {
        {"centre", {0, 0, 10}, true},
        {"just inside a corner", {9.9f, 4.9f, 10}, true},
        {"left border, x = 0", {-10, 0, 10}, false},
        {"right border, x = width", {10, 0, 10}, false},
        {"bottom border, y = 0", {0, -5, 10}, false},
        {"top border, y = height", {0, 5, 10}, false},
        {"beyond the right border", {12, 0, 10}, false},
        {"behind the camera", {0, 0, -10}, false},
        {"on the camera's plane", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 screen;
        EXPECT_EQ(service->IsTargetOnScreen(Target(c.world), screen), c.onScreen);
        // The projected point is filled in for off-screen targets too: x = 12 gives pixel 1100
        // although the answer is false. The arrows need that point to find their direction.
        EXPECT_NEAR(screen.x, 500.0f + 50.0f * c.world.x, 1e-3f);
        EXPECT_NEAR(screen.y, 250.0f + 50.0f * c.world.y, 1e-3f);
        EXPECT_NEAR(screen.z, c.world.z, 1e-3f);
    }
    // Starting from ones shows that the call writes the zero vector itself for a null target.
    Vector3 screen{1, 1, 1};
    EXPECT_FALSE(service->IsTargetOnScreen(nullptr, screen));
    EXPECT_EQ(screen, Vector3::zero);
}

TEST_F(IndicatorsTest, TheServicePublishesRegistrationsOnTheIndicatorEvents)
{
    auto& events = Hub().EventsService()->IndicatorEvents();
    std::vector<std::string> seen;
    const auto reg = events.OnRegistered().Add([&](Transform* t) { seen.push_back("+" + t->GetGameObject()->Name()); });
    const auto unreg =
        events.OnUnregistered().Add([&](Transform* t) { seen.push_back("-" + t->GetGameObject()->Name()); });
    Transform* box = Target({0, 0, 10}, "Box");
    service->AddTarget(box);
    service->RemoveTarget(box);
    EXPECT_EQ(seen, (std::vector<std::string>{"+Box", "-Box"}));
    // The handlers hold a reference to the local list, while the events live in the hub beyond
    // this body. They have to be removed before the list goes away.
    events.OnRegistered().Remove(reg);
    events.OnUnregistered().Remove(unreg);
}

TEST_F(IndicatorsTest, OneArrowPerRegisteredTargetUntilItIsUnregistered)
{
    IndicatorsController* controller = MakeController();
    Transform* a = Target({20, 0, 10}, "A");
    Transform* b = Target({-20, 0, 10}, "B");
    Transform* c = Target({0, 20, 10}, "C");

    service->AddTarget(a);
    // Registering the same target twice is harmless: it keeps its one arrow.
    service->AddTarget(a);
    EXPECT_EQ(controller->IndicatorCount(), 1u);
    EXPECT_EQ(arrowsRoot->ChildCount(), 1);

    service->AddTarget(b);
    service->AddTarget(c);
    // Removing a target that was never added leaves the others alone, and the keys stay in the
    // order of registration.
    service->RemoveTarget(Target({0, 0, 10}, "Never registered"));
    EXPECT_EQ(controller->Keys(), (std::vector<Transform*>{a, b, c}));

    Indicator* arrowOfB = ArrowOf(controller, b);
    ASSERT_NE(arrowOfB, nullptr);
    // A handle can still be asked after the object is destroyed, where the raw arrow pointer would
    // dangle.
    const Handle<GameObject> arrowObject(arrowOfB->GetGameObject());
    service->RemoveTarget(b);
    EXPECT_EQ(controller->Keys(), (std::vector<Transform*>{a, c}));
    EXPECT_EQ(controller->IndicatorOf(b), nullptr);
    // The controller forgets the target at once, but the arrow's object is only gone after the
    // frame, so the child count drops from 3 to 2 here.
    Frames(1);
    EXPECT_FALSE(arrowObject.IsAlive());
    EXPECT_EQ(arrowsRoot->ChildCount(), 2);

    // A target destroyed without unregistering keeps a hidden arrow until it is.
    Indicator* arrowOfC = ArrowOf(controller, c);
    // C projects to pixel (500, 1250), above the screen, so its arrow is visible before the target
    // is destroyed.
    Frames(1);
    EXPECT_TRUE(Shown(arrowOfC));
    Destroy(c->GetGameObject());
    // Destruction is deferred, so the second frame is one that begins with the target already
    // gone.
    Frames(2);
    EXPECT_FALSE(Shown(arrowOfC));
    EXPECT_EQ(controller->IndicatorCount(), 2u);
}

TEST_F(IndicatorsTest, ArrowsAreHiddenOnScreenAndSitOnTheEdgeTowardsTheTargetOffIt)
{
    IndicatorsController* controller = MakeController();
    struct Case {
        const char* name;
        Vector3 world;
        bool shown;
        Vector2 position;
        float angle;
    };
    // The inset ignores the arrow's rotation: on the right edge the arrow is turned by -90
    // degrees, yet its centre still stands half the unrotated width, 20 pixels, from the border.
    const float halfW = kArrowImage.x * 0.5f;
    const float halfH = kArrowImage.y * 0.5f;
    // Angle 0 points up and positive angles turn left. The crossing is found on the border itself
    // and only the coordinate across the edge is pulled in: the case behind the camera meets the
    // top at x = 687.5, y = 500 and is placed at y = 490.
    const std::vector<Case> cases = {
        {"on screen", {2, 1, 10}, false, {}, 0},
        {"straight right of the centre: right edge, centre height", {20, 0, 10}, true, {kWidth - halfW, 250}, -90},
        {"on the left border (x = 0)", {-10, 0, 10}, true, {halfW, 250}, 90},
        {"straight above", {0, 20, 10}, true, {500, kHeight - halfH}, 0},
        // Pixel (650, 450) behind the camera: slope 4/3 takes the top edge, at 500 + 250 / (4/3);
        // pixel (300, -500): slope 3.75 takes the bottom edge, at 500 - 250 / 3.75.
        {"behind the camera", {3, 4, -10}, true, {687.5f, kHeight - halfH}, 0},
        {"below and to the left", {-4, -15, 10}, true, {500 - 250 * (200.0f / 750.0f), halfH}, 180},
    };
    std::vector<Transform*> targets;
    for (const Case& c : cases) {
        targets.push_back(Target(c.world, c.name));
        service->AddTarget(targets.back());
    }
    // One frame places all the arrows, so the cases also show that the targets do not disturb each
    // other.
    Frames(1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Indicator* arrow = ArrowOf(controller, targets[i]);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(Shown(arrow), c.shown);
        if (!c.shown) continue;
        // Anchored positions can be compared with pixels directly because this canvas has one unit
        // per pixel.
        const Vector2 at = static_cast<RectTransform*>(arrow->GetTransform())->AnchoredPosition();
        EXPECT_NEAR(at.x, c.position.x, 1e-2f);
        EXPECT_NEAR(at.y, c.position.y, 1e-2f);
        // Comparing rotations instead of Euler angles keeps -90 and 270 equal.
        EXPECT_LT(Quaternion::Angle(arrow->GetTransform()->Rotation(), Quaternion::Euler(0, 0, c.angle)), 0.01f);
    }

    // A target that comes into view loses its arrow in the next frame.
    targets[1]->SetPosition({1, 0, 10});
    Frames(1);
    EXPECT_FALSE(Shown(ArrowOf(controller, targets[1])));
}

TEST(EdgePlacement, FollowsTheLineFromTheCentreOnAScaledCanvas)
{
    // A 540 x 960 canvas at half the screen's pixels (s = 0.5), arrows 40 x 20: centre (270, 480).
    struct Case {
        const char* name;
        Vector3 point;
        Vector2 position;
        float angle;
    };
    const Vector2 canvas{540, 960};
    const Vector2 arrow{40, 20};
    // The steep point is offset by (100, 1000) from the centre, slope 10, so it rises the 480 to
    // the top after 48 across. The shallow one is offset by (-500, -100), slope 0.2, and falls 54
    // over the 270 to the left edge. A zero offset has no direction and is treated as straight
    // down.
    const std::vector<Case> cases = {
        {"straight right: right edge at the centre's height, scaled", {900, 480, 5}, {520, 240}, -90},
        {"straight left", {-100, 480, 5}, {20, 240}, 90},
        {"straight up (no slope)", {270, 2000, 5}, {135, 950}, 0},
        {"straight down", {270, -50, 5}, {135, 10}, 180},
        {"steep, up and right: top edge", {370, 1480, 5}, {(270 + 48) * 0.5f, 950}, 0},
        {"shallow, down and left: left edge", {-230, 380, 5}, {20, (480 - 54) * 0.5f}, 90},
        {"the centre itself: bottom middle", {270, 480, -5}, {135, 10}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = IndicatorsController::EdgePlacement(c.point, canvas, 0.5f, arrow);
        EXPECT_NEAR(placed.position.x, c.position.x, 1e-3f);
        EXPECT_NEAR(placed.position.y, c.position.y, 1e-3f);
        // The angle depends on the chosen edge alone and not on the slope, so it can be compared
        // exactly.
        EXPECT_EQ(placed.angle, c.angle);
    }
    // Exactly on the corner line (|f| x W / 2 = H / 2) the side edge takes it.
    const auto corner = IndicatorsController::EdgePlacement({400, 200, 5}, {400, 200}, 1.0f, arrow);
    // The offset (200, 100) has slope 0.5, and 0.5 x 200 equals the half height 100. The tie goes
    // to the right edge at x = 400 - 20, and y stays at 200 without an inset of its own.
    EXPECT_EQ(corner.angle, -90.0f);
    EXPECT_NEAR(corner.position.x, 380.0f, 1e-3f);
    EXPECT_NEAR(corner.position.y, 200.0f, 1e-3f);
}
