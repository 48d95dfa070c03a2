// Loot boxes: capture by the squad staying near, the hold after it leaves and the drain,
// the life that runs out only while nobody is near, and the one count towards the stars
// that every box makes when it ends. Frames are 1/64 s, so the times below are exact.
#include "tests/game/level/loot/LootFixture.h"

#include "game/level/IIndicatorService.h"
#include "game/level/ProgressionController.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/loot/LootBox.h"
#include "engine/content/Resources.h"
#include "engine/core/Handle.h"

using namespace LootTest;
using Brimrock::Level::LootBox;

namespace {

// 64 is a power of two, so a frame of 1/64 s and sums of such frames are exact in a float. That
// lets the tests below count to a single frame and compare times with EXPECT_FLOAT_EQ.
constexpr int PerSecond = 64;

// Each test starts with a running level, one bare box placed under it and the squad out of reach,
// so the box gains no progress until the test calls SquadNear.
class LootBoxes : public LootFixture {
protected:
    void SetUp() override
    {
        LootFixture::SetUp();
        level = StartLevel();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to use a null level.
        ASSERT_NE(level, nullptr);
        Engine::GameObject* go = Engine::GameObject::Create("LootBox");
        go->GetTransform()->SetParent(level->GetTransform());
        go->GetTransform()->SetPosition(BoxAt);
        box = go->AddComponent<LootBox>();
        handle = box;
        box->SetOnRemoved([this] { ++removed; });
        SquadAway();
    }

    static void SquadNear() { Squad()->SetBasePosition(BoxAt + Engine::Vector3(3, 0, 4)); } // 5 units
    // 30 units away, against the 5 of SquadNear, which lies inside the capture radius.
    static void SquadAway() { Squad()->SetBasePosition(BoxAt + Engine::Vector3(30, 0, 0)); }
    // Asks the handle, not the raw pointer: once the box is destroyed, box dangles and must not be
    // read, while the handle reports that its object is gone.
    bool Ended() const { return !handle.IsAlive(); }
    Brimrock::Level::ProgressionController& Stars() const { return *level->ProgressionController(); }

    static inline const Engine::Vector3 BoxAt{4, 0, 6};
    LevelController* level = nullptr;
    LootBox* box = nullptr;
    Engine::Handle<LootBox> handle;
    int removed = 0;
};

} // namespace

TEST_F(LootBoxes, ASquadThatLeavesForASecondAndReturnsCapturesTheBoxTwoSecondsAfterReturning)
{
    SquadNear();
    RunFrames(4 * PerSecond);
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 4.0f) << "progress grows during the initial delay too";
    SquadAway();
    RunFrames(1 * PerSecond);
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 4.0f) << "held by the drop delay";
    EXPECT_TRUE(box->IsDropDelay());

    // The drop delay lasts 2 s and 1 s of it has passed, so the return gives 1 s more of hold and
    // then 1 s of progress from 4 to the full 5.
    SquadNear();
    RunFrames(1 * PerSecond);
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 4.0f) << "the rest of the drop delay holds it even with the squad back";
    // 63 frames bring the progress to 4 + 63/64, just under 5.
    RunFrames(1 * PerSecond - 1);
    ASSERT_FALSE(Ended()) << "one frame short of the capture";
    RunFrames(2); // the capturing frame, then the end of frame that removes the box
    EXPECT_TRUE(Ended());
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Stars().maxProgress, 1);
    EXPECT_EQ(Stars().currentProgress, 1) << "picked up";
    EXPECT_EQ(Stars().GetProgress(), 5);
}

TEST_F(LootBoxes, AHalfBarLeftForGoodHoldsTwoSecondsThenDrainsOverThreeAndAHalfWhileTheBoxAges)
{
    SquadNear();
    // Multiplying before dividing keeps the count whole: 5 * 64 / 2 = 160 frames, or 2.5 s.
    RunFrames(5 * PerSecond / 2);
    ASSERT_FLOAT_EQ(box->CurrentPickUpTime(), 2.5f);
    SquadAway();
    RunFrames(2 * PerSecond - 1);
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 2.5f) << "held for the drop delay";
    EXPECT_FLOAT_EQ(box->CurrentLifeTime(), 10.0f) << "no ageing while the drop delay runs";
    RunFrames(1); // the hold ends in this frame, and the box starts to age in it
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 2.5f);

    // 2.5 s of progress lost at 5/7 per second takes 3.5 s, which is 224 frames.
    const int drain = 7 * PerSecond / 2;
    // After 222 of the 224 frames about 0.02 is left. The next three run one frame past the end,
    // so rounding in the 5/7 rate cannot leave a remainder.
    RunFrames(drain - 2);
    EXPECT_GT(box->CurrentPickUpTime(), 0.0f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(box->CurrentPickUpTime(), 0.0f) << "5/7 of a second of progress per second";
    // Ageing covers the frame that ended the hold plus these 225, 226 / 64 = 3.53 s, so about 6.47
    // of the 10 s is left, within the three frames allowed.
    EXPECT_NEAR(box->CurrentLifeTime(), 6.5f, 3.0f / PerSecond) << "it aged through the drain";
    EXPECT_FALSE(Ended());
}

TEST_F(LootBoxes, ABoxNeverApproachedExpiresTwelveSecondsAfterItWasPlacedAndCountsAsEndedNotPickedUp)
{
    // The twelve seconds are a 2 s initial delay, in which the box does not age, and then its 10 s
    // of life. This stops two frames short.
    RunFrames(12 * PerSecond - 2);
    ASSERT_FALSE(Ended());
    EXPECT_GT(box->CurrentLifeTime(), 0.0f);
    EXPECT_EQ(removed, 0);
    RunFrames(2);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(removed, 1);
    // An expired box still raises maxProgress, but currentProgress stays at 0 because it grows by
    // captures.
    EXPECT_EQ(Stars().maxProgress, 1);
    EXPECT_EQ(Stars().currentProgress, 0);
    EXPECT_EQ(Stars().GetProgress(), 1);
    RunFrames(PerSecond);
    EXPECT_EQ(Stars().maxProgress, 1) << "a box ends once";
}

TEST_F(LootBoxes, TheBarsShowProgressAndLifeAndFaceTheGameCamera)
{
    Engine::GameObject* barsRoot = Engine::GameObject::Create("Bars");
    barsRoot->GetTransform()->SetParent(box->GetTransform());
    auto* canvas = barsRoot->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::WorldSpace;
    box->canvas = canvas;
    auto makeImage = [&](const char* name) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->GetTransform()->SetParent(barsRoot->GetTransform());
        return go->AddComponent<Engine::Image>();
    };
    box->pickedUpBar = makeImage("PickedUp");
    box->pickedUpBarBack = makeImage("PickedUpBack");
    box->healthBar = makeImage("Health");
    // The scene's game camera, looking down at an angle.
    Engine::GameObject* cameraObject = Engine::GameObject::Create("Game Camera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    cameraObject->GetTransform()->SetRotation(Engine::Quaternion::Euler(50, 20, 0));
    auto* refs = Engine::GameObject::Create("Refs")->AddComponent<Brimrock::Flow::GameSceneRefs>();
    refs->gameCamera = camera;

    // The box was made in SetUp; its first frame comes now.
    RunFrames(1);
    EXPECT_EQ(box->canvas->worldCamera.Get(), camera);
    EXPECT_FALSE(box->pickedUpBarBack->GetGameObject()->ActiveSelf()) << "no progress yet";
    const Engine::Vector3 facing = barsRoot->GetTransform()->Forward();
    // A dot product of 1 between unit vectors means the same direction, so the bars' forward axis
    // points opposite to the camera's, tilt included.
    EXPECT_NEAR(Engine::Vector3::Dot(facing, -cameraObject->GetTransform()->Forward()), 1.0f, 1e-4f);

    SquadNear();
    RunFrames(PerSecond);
    EXPECT_TRUE(box->pickedUpBarBack->GetGameObject()->ActiveSelf());
    // One second out of the five needed for a capture.
    EXPECT_NEAR(box->pickedUpBar->FillAmount(), 1.0f / 5.0f, 1e-4f);
    // The life bar stays full because a box does not age while the squad is near.
    EXPECT_FLOAT_EQ(box->healthBar->FillAmount(), 1.0f);
}

TEST_F(LootBoxes, TheKitsLootBoxTemplateCarriesItsBars)
{
    Engine::GameObject* copy =
        Engine::Instantiate(Engine::Resources::Load<Engine::GameObject>("Prefabs/Loots/Loots_Box"), level->GetTransform());
    ASSERT_NE(copy, nullptr);
    // Taken while the copy is alive, since the capture destroys it and the raw pointer could not
    // be tested afterwards.
    const Engine::Handle<Engine::GameObject> copyHandle(copy);
    copy->GetTransform()->SetPosition(BoxAt);
    auto* kitBox = copy->GetComponent<LootBox>();
    ASSERT_NE(kitBox, nullptr);
    ASSERT_NE(kitBox->canvas.Get(), nullptr);
    ASSERT_NE(kitBox->pickedUpBar.Get(), nullptr);
    ASSERT_NE(kitBox->healthBar.Get(), nullptr);
    EXPECT_EQ(kitBox->canvas->renderMode, Engine::RenderMode::WorldSpace);

    SquadNear();
    RunFrames(PerSecond);
    EXPECT_NEAR(kitBox->pickedUpBar->FillAmount(), 0.2f, 1e-4f);
    EXPECT_TRUE(kitBox->pickedUpBarBack->GetGameObject()->ActiveSelf());
    // With the second already run this makes 5 s, the full capture time.
    RunFrames(4 * PerSecond);
    EXPECT_FALSE(copyHandle.IsAlive()) << "captured after 5 s";
    EXPECT_EQ(Stars().currentProgress, 2) << "the box of SetUp stood in the radius too";
}
