// Entrances on a baked room: the fall onto the nearest point of the navigation mesh, its
// height and length on real time, its one completion, the enemy service's announcement at
// the landing, and the short hidden entrance that nothing installs.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/IEnemyService.h"
#include "game/services/navigation/NavMeshHelper.h"

using namespace CharactersTest;
using Brimrock::Character::FallDownAppearHandler;
using Brimrock::Character::SimpleAppearHandler;
using Brimrock::Services::NavMeshHelper;

namespace {

// Requests entrances from a character's appear handler and judges them by the root's position, the
// body's kinematic flag and how often each callback ran. Some tests call the handler directly,
// others go through the enemy service, which hands over the enemy by callback only at the landing.
// Time advances only through the frames a test runs, so the state right after a request is what
// the request itself did.
class AppearTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        // The flag is set by the base set-up, so it can only be tested after that call. A fatal
        // failure here keeps the test body from running without a mesh to land on.
        ASSERT_TRUE(baked_);
    }
};

TEST_F(AppearTest, ACharacterFallsFifteenUnitsOntoTheNearestMeshPointInAFifthOfASecondOfRealTime)
{
    // Three units beyond the floor's far edge (z = 9).
    EnemyManager* goblin = MakeEnemy("Goblin", {4.5f, 0.0f, 12.0f});
    ASSERT_NE(goblin, nullptr);
    Engine::Transform* root = goblin->Root()->GetTransform();
    auto* body = goblin->Root()->GetOrAddComponent<Engine::Rigidbody>();
    // Stopped before the request, so scaled time adds nothing and whatever moves the root below
    // must run on real time.
    Engine::Time::SetTimeScale(0.0f);

    int completions = 0;
    Engine::Object* completedWith = nullptr;
    goblin->CharacterAppearHandler()->TryPerformAction([&](Engine::Object* character) {
        ++completions;
        completedWith = character;
    });
    // Adding 100 instead of 1 tells the two callbacks apart: a wrongly called second one gives 100
    // or 101, which cannot pass for the single expected completion.
    goblin->CharacterAppearHandler()->TryPerformAction([&](Engine::Object*) { completions += 100; });
    auto* fall = dynamic_cast<FallDownAppearHandler*>(goblin->CharacterAppearHandler());
    ASSERT_NE(fall, nullptr);
    const Engine::Vector3 landing = fall->FallTargetPosition();
    EXPECT_TRUE(NavMeshHelper::OnSurface(landing));
    EXPECT_LT(landing.z, 9.0f) << "on the mesh, not where it was placed";
    // No frame has run yet, so the request itself lifts the root to the top of the fall and makes
    // the body kinematic.
    EXPECT_NEAR(root->Position().y - landing.y, 15.0f, 1e-4f);
    EXPECT_TRUE(body->IsKinematic());

    Engine::Runtime::Run(6); // 0.1 s
    EXPECT_GT(root->Position().y, landing.y + 0.5f) << "still falling while the game is paused";
    EXPECT_EQ(completions, 0);
    Engine::Runtime::Run(6);
    EXPECT_LT(Engine::Vector3::Distance(root->Position(), landing), 1e-4f);
    EXPECT_EQ(completions, 1) << "the second request never calls back";
    EXPECT_EQ(completedWith, static_cast<Engine::Object*>(goblin));
    EXPECT_FALSE(body->IsKinematic());
    // Asked again after the landing, the handler still ignores the request. The 20 frames that
    // follow are longer than a whole fall of 12, so a second entrance would have finished and
    // shown in the count.
    goblin->CharacterAppearHandler()->TryPerformAction([&](Engine::Object*) { completions += 100; });
    Engine::Runtime::Run(20);
    EXPECT_EQ(completions, 1);
}

TEST_F(AppearTest, AnEnemyIsAnnouncedWhenItLandsAndOneFarFromAnyMeshFallsWhereItStands)
{
    int announced = 0;
    Events().CharacterEvents().OnEnemiesSpawned().Add([&](Engine::Object*) { ++announced; });
    ICharacterManager* created = nullptr;
    Hub().EnemyService()->EnemySpawnTryPerformAction("Goblin", {2.5f, 0.0f, 2.5f},
                                                    [&](ICharacterManager* enemy) { created = enemy; });
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(created, nullptr);
    // Eleven frames are 0.183 s, just short of the 0.2 s fall, and thirteen are 0.217 s, just past
    // it. The announcement is thus pinned to the landing with a frame to spare on either side.
    Engine::Runtime::Run(11);
    EXPECT_EQ(announced, 0) << "still in the air";
    Engine::Runtime::Run(2);
    EXPECT_EQ(announced, 1);
    ASSERT_NE(created, nullptr);
    EXPECT_NEAR(created->Root()->GetTransform()->Position().y, 0.0f, 0.05f);

    EnemyManager* stray = MakeEnemy("Goblin", {5000.0f, 0.0f, 0.0f});
    // With no mesh near x = 5000 the fall keeps the character's own x and z as its target. The
    // request carries no callback, which the entrance has to accept.
    stray->CharacterAppearHandler()->TryPerformAction(nullptr);
    Engine::Runtime::Run(13);
    // Landed, its body falls on with nothing under it: only the ground position is kept.
    const Engine::Vector3 stood = stray->Root()->GetTransform()->Position();
    EXPECT_LT(Engine::Vector2::Distance({stood.x, stood.z}, {5000.0f, 0.0f}), 1e-3f);
}

// The fall moves a kinematic body fast; the landing must not hand that speed to the body
// it turns dynamic, or a heavy enemy goes on falling through the floor it landed on.
TEST_F(AppearTest, ALandedEnemyStandsOnTheFloorAtRestHeavyOrLight)
{
    for (const char* id : {"Goblin", "Bull"}) {
        SCOPED_TRACE(id);
        ICharacterManager* created = nullptr;
        Hub().EnemyService()->EnemySpawnTryPerformAction(id, {4.5f, 0.0f, 4.5f},
                                                        [&](ICharacterManager* enemy) { created = enemy; });
        // Stops on the frame the landing is reported, so the speed below is read before the body
        // has had time to settle. The limit of 60 frames turns a missing callback into a failed
        // assertion instead of an endless loop.
        for (int frame = 0; frame < 60 && !created; ++frame) Engine::Runtime::Run(1);
        ASSERT_NE(created, nullptr);
        auto* body = created->Root()->GetComponent<Engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->IsKinematic());
        // Covering 15 units in 0.2 s averages 75 units a second, so even a small part of the
        // fall's speed left on the body breaks this limit.
        EXPECT_LT(body->Velocity().Magnitude(), 0.5f) << "at rest where it landed";
        RunSeconds(1.0f);
        EXPECT_NEAR(created->Root()->GetTransform()->Position().y, 0.0f, 0.05f) << "on the floor";
        // Both enemies land on the same point, so the first is removed and a frame run before the
        // second is spawned there.
        Engine::Destroy(created->Root());
        Engine::Runtime::Run(1);
    }
}

TEST_F(AppearTest, TheSimpleEntranceHidesTheSkinForItsDelayOnRealTime)
{
    EnemyManager* goblin = MakeEnemy("Goblin");
    // The goblin's own handler is the fall, so this one is added beside it and initialized by hand
    // before its first request.
    auto* simple = goblin->Root()->AddComponent<SimpleAppearHandler>();
    simple->Initialize(goblin, goblin->EnemyInfo()->GetCharacterVfxsInfo());
    Engine::Time::SetTimeScale(0.0f);
    int completions = 0;
    simple->TryPerformAction([&](Engine::Object*) { ++completions; });
    simple->TryPerformAction([&](Engine::Object*) { completions += 100; });
    Engine::GameObject* skin = goblin->Skin()->GetGameObject();
    EXPECT_FALSE(skin->ActiveSelf());
    // Seven frames are the whole allowance: the skin, hidden by the request itself, must be back
    // by then although scaled time stands still.
    Engine::Runtime::Run(7); // 0.117 s
    EXPECT_TRUE(skin->ActiveSelf());
    EXPECT_EQ(completions, 1);
}

} // namespace
