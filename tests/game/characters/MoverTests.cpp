// The hero's navigation-mesh mover on the fixture's floor: catch-up along a path and back
// to the walking speed, joystick steering with the slot pull, the movement and freeze
// states, the fall check, the movement-state reports, and the final walk of a level that
// finishes by itself. The hero is no squad member here, so its slot target is the squad's
// centre, which each test puts where it needs it.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/types/Exceptions.h"
#include "game/characters/movement/RoomFinalAutoMovement.h"
#include "game/characters/squad/HeroesGroupService.h"

#include <fstream>

using namespace CharactersTest;
using Brimrock::Character::HeroNavMeshMovementController;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// Gives each test a knight whose mover stands on the baked floor, with helpers that place it,
// steer it and measure its distance on the ground.
class MoverTest : public CharactersTest::CharactersTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // The base class runs first, so the skin written below is the last file written under that
        // name. All of this happens before SetUp builds the knight from it.
        CharactersTest::CharactersTest::Configure(config);
        // The knight's skin gets an animator with the walk's speed parameter.
        std::filesystem::create_directories(content_ + "/Resources/Animations");
        // SpeedMultiplier starts at 1, so a test that later reads 0.5 knows that the mover wrote
        // it. The stream is a temporary and is closed at the end of the statement, which puts the
        // text on disk before anything loads it.
        std::ofstream(content_ + "/Resources/Animations/HeroTest.json")
            << R"({"$type": "AnimatorController",
                   "parameters": [{"name": "SpeedMultiplier", "type": "Float", "default": 1}, {"name": "isWalking", "type": "Bool"},
                                  {"name": "isDead", "type": "Trigger"}],
                   "clips": [{"name": "Idle", "length": 1, "loop": true}],
                   "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}]})";
        // Opening the stream replaces the whole file, so the skin has to be given in full. Each
        // $path in the handler names a child listed further down, and renaming a child means
        // changing both.
        std::ofstream(content_ + "/Resources/Prefabs/Heroes/Skins/Heroes_Skins_Knight.json") << R"({
          "$type": "GameObject", "layer": 10,
          "components": [
            {"$type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.45, "height": 1.8},
            {"$type": "SkinHandler", "center": {"$path": "Center"}, "effectsRoot": {"$path": "Effects"},
             "weaponRoot": {"$path": "WeaponRoot"}, "cameraTarget": {"$path": "Center"}, "healthBarRoot": {"$path": "HealthBarRoot"},
             "shakeTarget": {"$path": "Model"}, "activeSkin": {"$path": "Model"}}
          ],
          "children": [
            {"name": "Center", "layer": 10, "position": [0, 0.9, 0]},
            {"name": "Effects", "layer": 10},
            {"name": "HealthBarRoot", "layer": 10, "position": [0, 2.2, 0]},
            {"name": "WeaponRoot", "layer": 10, "position": [0.35, 1.0, 0.3]},
            {"name": "Model", "layer": 10, "components": [{"$type": "Animator", "controller": {"$ref": "Animations/HeroTest"}}]}
          ]})";
    }
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        // The mover depends on the navigation mesh, so a failed bake stops here and not as a
        // puzzling position in some later check.
        ASSERT_TRUE(baked_);
        knight = MakeHero("Knight");
        ASSERT_NE(knight, nullptr);
        mover = knight->NavMeshMover();
        ASSERT_NE(mover, nullptr);
        Place({1.5f, 0, 4.5f});
    }

    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }
    void Place(const Vector3& at)
    {
        // The frame after the warp lets the mover run once at the new place before a test reads
        // its position.
        mover->WarpHero(at);
        Engine::Runtime::Step();
    }
    Vector3 At() const { return knight->Root()->GetTransform()->Position(); }
    // Imitates a finger on the joystick: the pointer goes down first and the direction follows. No
    // test needs to repeat this each frame, as the direction holds until Release.
    static void Press(const Vector2& direction)
    {
        Events().InputEvents().PointerDown(nullptr);
        Events().InputEvents().ChangeDirectionJoystick(direction);
    }
    static void Release()
    {
        // The reverse of Press: the stick returns to zero before the pointer is lifted.
        Events().InputEvents().ChangeDirectionJoystick(Vector2::zero);
        Events().InputEvents().PointerUp(nullptr);
    }
    // Height is left out, so a small difference between the hero's root and the slot does not
    // count as distance.
    static float Ground(const Vector3& a, const Vector3& b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

    HeroManager* knight = nullptr;
    HeroNavMeshMovementController* mover = nullptr;
};

} // namespace

// Ten units from its slot the hero takes a path at 1.15 x its speed; within the done
// distance it walks at its walking speed again, the percentage changes included.
TEST_F(MoverTest, FarFromItsSlotAHeroCatchesUpAlongAPathThenWalksAgain)
{
    // The slot is 7 away along x and 7 along z, about 9.9 in a straight line, which is far enough
    // to start the catch-up.
    Place({0.5f, 0, 0.5f});
    const Vector3 slot{7.5f, 0, 7.5f};
    Squad()->SetBasePosition(slot);
    const float base = mover->BaseHeroSpeed();
    EXPECT_FLOAT_EQ(base, 6.0f);
    Press({1, 0});
    Engine::Runtime::Step();
    EXPECT_TRUE(mover->IsInCatchUpMode());
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), base * 1.15f);
    EXPECT_TRUE(mover->Agent()->HasPath());

    mover->IncrementSpeedPercentage(50);
    // The percentage is taken from the base speed and added to the catch-up speed: 6.9 + 3 = 9.9.
    // Multiplying the two would give 10.35.
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), base * 1.15f + base * 0.5f);
    const float before = Ground(At(), slot);
    // The limit of 300 frames keeps a hero that never arrives from hanging the test, and the next
    // line tells arrival from running out of frames.
    Engine::Runtime::RunUntil([&] { return !mover->IsInCatchUpMode(); }, 300);
    EXPECT_FALSE(mover->IsInCatchUpMode());
    EXPECT_LT(Ground(At(), slot), 1.0f);
    EXPECT_LT(Ground(At(), slot), before);
    // The 50 percent given during the catch-up outlives it: 6 x 1.5 = 9.
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), base * 1.5f) << "the walking speed, not the catch-up speed";
}

TEST_F(MoverTest, TheJoysticksUnitDirectionSetsTheWalkAndItsTiltTheAnimation)
{
    // With no weight on the slot's pull, the joystick alone decides the walk. Otherwise the hero
    // would be held back as it leaves its slot.
    Data().HeroesGroup()->slotAttractionPower = 0.0f;
    Squad()->SetBasePosition(At());
    const Vector3 from = At();
    Press({0.5f, 0});
    Engine::Runtime::Run(30);
    // 30 frames are half a second, and 6 units a second make 3 units. If the tilt scaled the
    // speed, the hero would have covered only 1.5.
    EXPECT_NEAR(At().x - from.x, 3.0f, 0.15f) << "full speed at half tilt";
    EXPECT_NEAR(At().z, from.z, 0.05f);
    auto* animator = knight->Root()->GetComponentInChildren<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FLOAT_EQ(animator->GetFloat(HeroNavMeshMovementController::SpeedMultiplierParameter), 0.5f);
    EXPECT_TRUE(mover->IsMoving());
}

// The pull toward the slot: its offset less the threshold, at most maxSlotAttraction long,
// times slotAttractionPower, added to the joystick walk (here 6 along +x, the slot 3 behind).
TEST_F(MoverTest, TheSlotPullIsClippedAndWeighted)
{
    struct Case {
        float threshold, maximum, power;
        float speed; // along +x in the first frame
    };
    // The slot is 3 away. Row one: 3 - 1 = 2, clipped to 1, so 6 - 1 = 5. Row two doubles the
    // clipped pull: 6 - 2 = 4. Row three: 3 - 2.5 = 0.5 stays under the limit and gives 5.5. Row
    // four: the full 3 is under the limit of 5 and leaves 3.
    const Case cases[] = {{1, 1, 1, 5.0f}, {1, 1, 2, 4.0f}, {2.5f, 1, 1, 5.5f}, {0, 5, 1, 3.0f}};
    auto group = Data().HeroesGroup();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threshold << " " << c.maximum << " " << c.power);
        group->slotAttractionThreshold = c.threshold;
        group->maxSlotAttraction = c.maximum;
        group->slotAttractionPower = c.power;
        // The previous row leaves the stick pressed. It has to be released before placing, or the
        // frame inside Place would already walk the hero away from its start.
        Release();
        Place({5.0f, 0, 4.5f});
        Squad()->SetBasePosition({2.0f, 0, 4.5f});
        const Vector3 from = At();
        Press({1, 0});
        Engine::Runtime::Step();
        // Only one frame is measured, because the offset of 3 changes as soon as the hero moves.
        // Multiplying by 60 frames turns the step into units per second.
        EXPECT_NEAR((At().x - from.x) * 60.0f, c.speed, 0.05f);
    }
}

TEST_F(MoverTest, AFrozenHeroStaysBlockedUntilItThawsAndIsAllowedAgain)
{
    mover->SetFreezeState(true);
    // Allowing movement does not override the freeze: the request is accepted but the hero remains
    // blocked.
    mover->SetMovementState(true, false);
    EXPECT_TRUE(mover->IsBlocked());
    mover->SetFreezeState(false);
    EXPECT_TRUE(mover->IsBlocked()) << "the thaw counts from the next movement state";
    mover->SetMovementState(true, false);
    EXPECT_FALSE(mover->IsBlocked());
    mover->SetMovementState(true, true);
    EXPECT_TRUE(mover->IsFreeState());
    // Disposing ends the free state set just above and leaves the hero blocked, so a disposed
    // mover cannot keep walking.
    mover->Dispose();
    EXPECT_TRUE(mover->IsBlocked());
    EXPECT_FALSE(mover->IsFreeState());

    // The stack functions throw, so a caller that starts to rely on them finds out at once.
    EXPECT_THROW(mover->DecreaseSpeedMovementPercentageStack(30), Engine::NotImplementedException);
    EXPECT_THROW(mover->IncrementSpeedMovementPercentageFromStack(), Engine::NotImplementedException);
}

// Steering flips IsMoving once each way; a block stops a moving hero with one report, and
// the next steering walks again.
TEST_F(MoverTest, EachStartAndStopIsReportedOnce)
{
    std::vector<bool> reports;
    Events().CharacterEvents().OnMovementStateChanged().Add([&](Engine::Object* sender, bool moving) {
        if (Brimrock::Services::Events::IsSameObject(sender, knight)) reports.push_back(moving);
    });
    // With the slot under its feet, the hero has no reason to catch up, and the reports come from
    // steering alone.
    Squad()->SetBasePosition(At());
    Press({0, 1});
    Engine::Runtime::Run(10);
    Release();
    Engine::Runtime::Run(10);
    // Ten frames of walking give one report and not ten, since only a change of state is sent.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    Press({0, 1});
    Engine::Runtime::Run(5);
    // The stick stays pressed, so it is the block that stops the hero and causes the fourth
    // report.
    mover->SetMovementState(false, false);
    Engine::Runtime::Run(5);
    // The position is taken five frames after the block, which gives the hero time to come to rest
    // before its drift is measured.
    const Vector3 stopped = At();
    Engine::Runtime::Run(10);
    EXPECT_LT(Ground(At(), stopped), 0.05f);
    // There is no new Press: the direction still held is enough to start the walk again. At 6
    // units a second ten frames can cover about 1 unit, so the 0.5 asked for below leaves room for
    // speeding up.
    mover->SetMovementState(true, false);
    Engine::Runtime::Run(10);
    EXPECT_GT(Ground(At(), stopped), 0.5f) << "allowed again, it walks";
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(MoverTest, AHeroThatFellOffTheWorldIsPutBackOnTheMeshUnlessDead)
{
    mover->Agent()->SetEnabled(false); // a push hands the hero to physics
    // The hero is put 6 below the floor at the same x and z, and a single frame has to bring it
    // back up to the mesh there.
    knight->Root()->GetTransform()->SetPosition({4.5f, -6.0f, 4.5f});
    Engine::Runtime::Step();
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
    EXPECT_NEAR(At().x, 4.5f, 0.05f);

    // The loss is far larger than the hero's health, so one call kills it. The same fall is then
    // repeated to show that death alone makes the difference.
    knight->StatsHandler()->ChangeHealth(-100000, false, false, DamageType::None, false);
    ASSERT_TRUE(knight->StatsHandler()->IsDead());
    knight->Root()->GetTransform()->SetPosition({4.5f, -6.0f, 4.5f});
    Engine::Runtime::Step();
    EXPECT_LT(At().y, -5.0f);
}

TEST_F(MoverTest, TheFinalWalkTakesLivingHeroesToTheFinalPointUntilTheNextRoom)
{
    auto* walk = knight->Root()->GetComponent<Brimrock::Character::RoomFinalAutoMovement>();
    ASSERT_NE(walk, nullptr) << "the hero asset service adds it";
    std::vector<bool> reports;
    Events().CharacterEvents().OnMovementStateChanged().Add([&](Engine::Object* sender, bool moving) {
        if (Brimrock::Services::Events::IsSameObject(sender, knight)) reports.push_back(moving);
    });
    const Vector3 point{7.5f, 0, 4.5f};
    Events().LevelEvents().AutoLevelFinish(point);
    EXPECT_TRUE(mover->IsFreeState());
    RunSeconds(0.7f);
    // The walk starts at x = 1.5 and ends at 7.5. The two bounds catch the hero part of the way,
    // so the next room really does interrupt a walk that is still going.
    EXPECT_GT(At().x, 2.5f);
    EXPECT_LT(At().x, 7.0f);
    // Changing the room completes the walk within the call: the hero is set on the final point,
    // leaves the free state and reports its stop, with no frame run in between.
    Events().LevelEvents().ChangeRoom(nullptr);
    EXPECT_NEAR(At().x, point.x, 1e-4f) << "ended at its end value";
    EXPECT_FALSE(mover->IsFreeState());
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    knight->StatsHandler()->ChangeHealth(-100000, false, false, DamageType::None, false);
    // The signal is sent again after the hero's death, and the free state stays off, which shows
    // that no walk was begun.
    Events().LevelEvents().AutoLevelFinish({1, 0, 1});
    EXPECT_FALSE(mover->IsFreeState()) << "the dead stay";
}
