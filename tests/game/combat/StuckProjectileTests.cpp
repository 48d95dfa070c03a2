// Stuck projectiles over the real engine: the kit's arrows stick into walls of the test
// room and into goblins (whose record lets projectiles stick), and a table of the level's
// stuck projectiles made on the hub's events bounds them. Arrows stuck in one frame share
// one game time, so "oldest" is the order they stuck in.
#include "tests/game/combat/CombatFixture.h"

#include "devtools/game/UaService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/Collider.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/projectiles/BulletPierceController.h"
#include "game/combat/projectiles/BulletsOnLevelController.h"
#include "game/combat/records/Bullets.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CombatTest {

namespace {

using Brimrock::Combat::BulletFlyBehaviour;
using Brimrock::Combat::BulletsOnLevelController;
using Brimrock::Combat::RangeAttack;
using Brimrock::Services::LayerManager;
using Type = Brimrock::Skills::BulletPierceTargetType;
using Engine::Vector3;

// Passed to SetStats by Arrow, so one and the same arrow may stick in a wall or in a character,
// and each test chooses by the target it gives.
const std::vector<Type> Both{Type::Environment, Type::Character};

// Fixture for the tests below. A test first sets the limits and builds the table through Table,
// then sticks arrows with StickInto, which skips the flight, or launches them with Arrow and lets
// frames run. The table is built on the hub's events and is not handed the arrows, so it has to
// exist before the first one sticks.
class StuckTest : public CombatTest {
protected:
    // Limits of the projectile table, then the level's table on them.
    BulletsOnLevelController& Table(int overall, int perWall, int perCharacter)
    {
        // The limits are written into the shared record before the table is built. The per-target
        // map is cleared first so that none of the content's own limits stay in it. A negative
        // argument leaves that kind without an entry, while 0 would still be added as a limit.
        auto bullets = Data().Bullets();
        bullets->maxPersistentBulletsOnLevel = overall;
        bullets->maxPersistentBulletsByTarget.Clear();
        if (perWall >= 0) bullets->maxPersistentBulletsByTarget.Add(Type::Environment, perWall);
        if (perCharacter >= 0) bullets->maxPersistentBulletsByTarget.Add(Type::Character, perCharacter);
        // Meant for one call a test: on a second call the new table would be constructed on the
        // same events while the old one was still alive.
        table_ = std::make_unique<BulletsOnLevelController>(Hub().EventsService());
        return *table_;
    }
    void TearDown() override
    {
        // The table goes before the base fixture is torn down, because it was built on the hub's
        // events service. Left to the member's own destructor, it would outlive that teardown.
        table_.reset();
        CombatTest::TearDown();
    }
    // An arrow launched so it may stick, resting where it was launched.
    BulletFlyBehaviour* Arrow(const Vector3& from = {1.0f, 1.0f, 1.0f}, const Vector3& direction = Vector3::right,
                              float range = 0.2f)
    {
        // The object comes from the asset service, which can hand back a copy that was turned off
        // earlier. A pointer to a released arrow may therefore name a flying one after the next
        // launch.
        Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet("Arrow", level_->GetTransform());
        object->GetTransform()->SetPosition(from);
        auto* bullet = dynamic_cast<BulletFlyBehaviour*>(RangeAttack::GetBulletBehaviour(object));
        bullet->Initialize(nullptr, nullptr, LayerManager::EnemyLayer(), "", 20.0f, range, range,
                           Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}}), false, false, nullptr);
        bullet->SetStats(direction, Engine::AnimationCurve({{0.0f, 0.0f}, {1.0f, 0.0f}}), false, false, 3, false, Both,
                         std::nullopt);
        return bullet;
    }
    // Sticks a fresh arrow into `target` as a hit there does.
    BulletFlyBehaviour* StickInto(Type type, Engine::Transform* target)
    {
        // The range of 5 replaces the default 0.2. No frame runs in here, so the arrow is still at
        // its launch point when it is held.
        BulletFlyBehaviour* arrow = Arrow({1.0f, 1.0f, 1.0f}, Vector3::right, 5.0f);
        arrow->Activate(false); // held where it is, as a flight that ended there
        const Vector3 at = target->Position();
        // The pierce is started directly, with the target's own position as the point of the hit.
        // Neither collision nor time is involved, so the order of the calls is the order of
        // sticking.
        arrow->PierceController()->Initialize(type, target, at, Vector3::right, Vector3::right, at);
        return arrow;
    }
    BulletFlyBehaviour* StickInto(ICharacterManager* character)
    {
        // The arrow is hung on the hit collider's transform, yet the tests ask the table for its
        // count under the skin root.
        return StickInto(Type::Character, character->SkinHandler()->HitCollider()->GetTransform());
    }
    // Looks at the arrow's own active flag and not at its parents', so an arrow under a
    // switched-off body does not pass for a released one.
    static bool Out(BulletFlyBehaviour* arrow) { return !arrow->GetGameObject()->ActiveSelf(); }
    static Engine::Transform* SkinRoot(ICharacterManager* character) { return character->SkinHandler()->SkinRoot(); }
    Engine::Transform* WallTarget()
    {
        // Made on first use and then kept, so all wall arrows of a test share one target and add
        // up against a single per-wall limit.
        if (!wall_) wall_ = Engine::GameObject::Create("WallTarget");
        return wall_->GetTransform();
    }

    std::unique_ptr<BulletsOnLevelController> table_;
    Engine::GameObject* wall_ = nullptr;
};

} // namespace

TEST_F(StuckTest, AFullTargetGivesUpItsOldestBeforeTheNewOneIsCounted)
{
    // Five arrows at most stay under the overall limit of 10, so only the limit of 2 a character
    // can push one out: A holds 2, the third releases the first, and the total goes 4, 3, 4.
    auto& table = Table(10, 20, 2);
    ICharacterManager* a = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    ICharacterManager* b = SpawnEnemy("Goblin", {6.0f, 0.0f, 6.0f});
    BulletFlyBehaviour* first = StickInto(a);
    BulletFlyBehaviour* second = StickInto(a);
    BulletFlyBehaviour* inB = StickInto(b);
    StickInto(b);
    EXPECT_EQ(table.Count(), 4);
    // A and B are full and so is nothing else: only A's oldest goes.
    BulletFlyBehaviour* third = StickInto(a);
    EXPECT_TRUE(Out(first));
    EXPECT_FALSE(Out(second));
    EXPECT_FALSE(Out(third));
    EXPECT_FALSE(Out(inB));
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(a)), 2);
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(b)), 2);
    EXPECT_EQ(table.Count(), 4);
    EXPECT_EQ(second->GetTransform()->Parent(), a->SkinHandler()->HitCollider()->GetTransform())
        << "it hangs under what it hit";
}

TEST_F(StuckTest, ThePerTargetLimitWinsOverTheOverallOne)
{
    auto& table = Table(4, 20, 2);
    ICharacterManager* a = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    ICharacterManager* b = SpawnEnemy("Goblin", {6.0f, 0.0f, 6.0f});
    // A braced list is evaluated from left to right, so the index is the order of sticking: B, A,
    // B, A. That fills both goblins (2 each) and the overall limit (4) at once.
    std::vector<BulletFlyBehaviour*> arrows{StickInto(b), StickInto(a), StickInto(b), StickInto(a)};
    // Releasing A's oldest already brings the total from 4 to 3, which leaves room for the new
    // arrow. Were the overall limit applied first, arrows[0] in B would go.
    StickInto(a);
    EXPECT_FALSE(Out(arrows[0])) << "B's arrow is the oldest overall, but A was full";
    EXPECT_TRUE(Out(arrows[1]));
    EXPECT_EQ(table.Count(), 4);
}

TEST_F(StuckTest, AtTheOverallLimitWallsGiveUpTheirOldestFirstThenCharacters)
{
    // Targets may hold 20 each, which is never reached here, so every release below comes from the
    // overall limit: 6 in characters and 4 in the wall make 10, and the next one needs a place.
    auto& table = Table(10, 20, 20);
    std::vector<ICharacterManager*> goblins;
    for (int i = 0; i < 5; ++i) goblins.push_back(SpawnEnemy("Goblin", {1.5f + 1.5f * i, 0.0f, 6.0f}));
    std::vector<BulletFlyBehaviour*> inCharacters;
    for (int i = 0; i < 6; ++i) inCharacters.push_back(StickInto(goblins[i % 3]));
    std::vector<BulletFlyBehaviour*> inWalls;
    for (int i = 0; i < 4; ++i) inWalls.push_back(StickInto(Type::Environment, WallTarget()));
    StickInto(Type::Environment, WallTarget());
    EXPECT_TRUE(Out(inWalls[0])) << "a wall's, though the characters' are older";
    EXPECT_FALSE(Out(inCharacters[0]));
    EXPECT_EQ(table.CountOf(Type::Environment), 4);
    EXPECT_EQ(table.CountOf(Type::Character), 6);

    // Characters' only: either kind of new pierce takes the oldest character's.
    table.ClearAll();
    // Emptied so that index 0 names the first arrow of the new round. Ten arrows over five goblins
    // then fill the overall limit with no wall arrow to give up.
    inCharacters.clear();
    for (int i = 0; i < 10; ++i) inCharacters.push_back(StickInto(goblins[i % 5]));
    StickInto(goblins[4]);
    // Checked before the next launch, which may reuse this resting copy and make it active again.
    EXPECT_TRUE(Out(inCharacters[0]));
    EXPECT_FALSE(Out(inCharacters[1]));
    StickInto(Type::Environment, WallTarget());
    EXPECT_TRUE(Out(inCharacters[1]));
    EXPECT_EQ(table.Count(), 10);
}

TEST_F(StuckTest, ARoomChangeReleasesEveryStuckProjectile)
{
    auto& table = Table(30, 20, 5);
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    std::vector<BulletFlyBehaviour*> arrows{StickInto(goblin), StickInto(Type::Environment, WallTarget()),
                                            StickInto(goblin)};
    // Read while the goblin still exists; after the room change the test uses just this pointer
    // and no longer goes through the character.
    const Engine::Transform* skinRoot = SkinRoot(goblin); // the room's enemies go with it
    Events().LevelEvents().ChangeRoom(nullptr);
    for (BulletFlyBehaviour* arrow : arrows) EXPECT_TRUE(Out(arrow));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.CountAt(Type::Character, skinRoot), 0);
    EXPECT_EQ(arrows[0]->GetTransform()->Parent(), nullptr) << "the pool took it off the body";
}

TEST_F(StuckTest, ACharacterAboutToBeDestroyedTakesBackExactlyItsOwnProjectiles)
{
    auto& table = Table(30, 20, 5);
    ICharacterManager* doomed = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    ICharacterManager* other = SpawnEnemy("Goblin", {6.0f, 0.0f, 6.0f});
    BulletFlyBehaviour* kept = StickInto(other);
    std::vector<BulletFlyBehaviour*> own{StickInto(doomed), StickInto(doomed), StickInto(doomed)};
    // The event is raised by hand while the body is still there, so the arrows can be taken off it
    // before it is destroyed below.
    Events().CharacterEvents().PreDestroyCharacter(doomed);
    for (BulletFlyBehaviour* arrow : own) EXPECT_TRUE(Out(arrow));
    EXPECT_FALSE(Out(kept));
    EXPECT_EQ(table.CountOf(Type::Character), 1);
    // The body goes; the arrows do not go with it.
    Engine::Destroy(doomed->Root());
    // One frame lets the destruction take place. An arrow still hanging under the body would be
    // lost with it.
    Engine::Runtime::Run(1);
    for (BulletFlyBehaviour* arrow : own) EXPECT_TRUE(arrow->IsAlive());
}

// A target whose last arrow left gives its table entry to the next target that takes one:
// the entry must come with nothing of the first target, and still keep the new one's
// arrows oldest first.
TEST_F(StuckTest, AnEmptiedTargetsEntryServesTheNextTargetWithNothingOfItsOwn)
{
    auto& table = Table(3, 20, 2);
    ICharacterManager* doomed = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    ICharacterManager* next = SpawnEnemy("Goblin", {6.0f, 0.0f, 6.0f});
    std::vector<BulletFlyBehaviour*> own{StickInto(doomed), StickInto(doomed)};
    Events().CharacterEvents().PreDestroyCharacter(doomed);
    for (BulletFlyBehaviour* arrow : own) EXPECT_TRUE(Out(arrow));
    ASSERT_EQ(table.Count(), 0);

    BulletFlyBehaviour* first = StickInto(next);
    BulletFlyBehaviour* inWall = StickInto(Type::Environment, WallTarget());
    // This goblin was only announced as about to be destroyed, so its skin root can still be read.
    // Its count must stay 0 even after another target has taken arrows.
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(doomed)), 0);
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(next)), 1);
    EXPECT_EQ(table.Count(), 2);
    BulletFlyBehaviour* second = StickInto(next);
    // Both limits are full here: 2 in this goblin, and 3 overall with the wall's. The goblin's own
    // oldest goes, and the wall's arrow stays.
    BulletFlyBehaviour* third = StickInto(next); // the target is full: its oldest goes
    EXPECT_TRUE(Out(first));
    EXPECT_FALSE(Out(second));
    EXPECT_FALSE(Out(third));
    EXPECT_FALSE(Out(inWall));
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(next)), 2);
    EXPECT_EQ(table.Count(), 3);

    // The wall's entry emptied and comes back for it; the character's keep their order.
    StickInto(Type::Environment, WallTarget()); // the overall limit: the wall's goes first
    // The total was 3 of 3 and the wall was below its own limit of 20, so the overall rule chose
    // the wall's only arrow, and the new one took its place.
    EXPECT_TRUE(Out(inWall));
    Events().CharacterEvents().PreDestroyCharacter(next);
    EXPECT_TRUE(Out(second));
    EXPECT_TRUE(Out(third));
    EXPECT_EQ(table.CountOf(Type::Character), 0);
    EXPECT_EQ(table.CountOf(Type::Environment), 1);
}

TEST_F(StuckTest, AnOldEntryNeverTurnsOffItsProjectileOnceItFliesAgain)
{
    // With a limit of 1, the second arrow into the goblin is enough to push out whatever the table
    // still holds for the first.
    auto& table = Table(30, 20, 1);
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    BulletFlyBehaviour* arrow = StickInto(goblin);
    // It returns itself (as after a hero's destroy delay) and is launched again.
    arrow->TurnObjectOff();
    BulletFlyBehaviour* again = Arrow({1.0f, 1.0f, 2.0f}, Vector3::right, 5.0f);
    // The rest of the test depends on this: only if the same object flies again can the old entry
    // point at a projectile in use.
    ASSERT_EQ(again, arrow) << "the resting copy is reused";
    StickInto(goblin); // pushes the old entry out
    EXPECT_FALSE(Out(again));
    EXPECT_FALSE(again->WasDestroyed()) << "still flying";
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(goblin)), 1);
}

TEST_F(StuckTest, AMissingPerTargetLimitIsLoggedOnceAndOnlyTheOverallLimitApplies)
{
    // Capturing starts before the table is built, so an error logged during its construction would
    // count too. Four arrows must give one error, not four.
    Engine::LogCapture capture;
    auto& table = Table(3, 20, -1);
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.0f});
    std::vector<BulletFlyBehaviour*> arrows;
    for (int i = 0; i < 4; ++i) arrows.push_back(StickInto(goblin));
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(Out(arrows[0]));
    EXPECT_EQ(table.Count(), 3);
}

TEST_F(StuckTest, TheKitsTableLimitsBothKindsOfTarget)
{
    // Reads the content's limits as loaded. Table is not called, since it would overwrite them.
    auto bullets = Data().Bullets();
    EXPECT_TRUE(bullets->maxPersistentBulletsByTarget.ContainsKey(Type::Environment));
    EXPECT_TRUE(bullets->maxPersistentBulletsByTarget.ContainsKey(Type::Character));
    EXPECT_GT(bullets->maxPersistentBulletsOnLevel, 0);
}

TEST_F(StuckTest, AStuckProjectileTurnsAsTheRotationModeSays)
{
    Table(30, 20, 5);
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService());
    ASSERT_NE(ua, nullptr);
    auto bullets = Data().Bullets();
    // The borders cross over: the first, 10, bounds the turn about y, and the second, 30, bounds
    // the turn about x.
    bullets->rotationRandomBorders = {10.0f, 30.0f};
    bullets->rotationToCenterFactor = 1.0f;
    BulletFlyBehaviour* arrow = Arrow();
    auto* pierce = arrow->PierceController();
    const Vector3 hitAt{1.0f, 1.0f, 1.0f};

    ua->UaDebug().SetPierceRotationType(Brimrock::Data::BulletPierceRotationType::RandomInCurrentRotation);
    // Read once before the loop, so the bounds also require that asking for a rotation does not
    // turn the arrow itself; otherwise the draws would add up.
    const Vector3 current = arrow->GetTransform()->LocalEulerAngles();
    bool xTurned = false;
    for (int draw = 0; draw < 50; ++draw) {
        const Vector3 turned = pierce->GetPierceRotation(Vector3::right, hitAt + Vector3::right, hitAt);
        EXPECT_LE(std::abs(turned.x - current.x), 30.0f + 1e-3f);
        EXPECT_LE(std::abs(turned.y - current.y), 10.0f + 1e-3f);
        EXPECT_FLOAT_EQ(turned.z, current.z);
        // One draw beyond 10 degrees proves that x does not use the narrow border. If draws are
        // even over -30 to 30, a third stay within 10, so fifty in a row doing so is practically
        // impossible.
        xTurned = xTurned || std::abs(turned.x - current.x) > 10.0f;
    }
    EXPECT_TRUE(xTurned) << "x takes the wider border";

    ua->UaDebug().SetPierceRotationType(Brimrock::Data::BulletPierceRotationType::ToCenter);
    const Vector3 centre{3.0f, 2.0f, 4.0f};
    const Vector3 euler = pierce->GetPierceRotation(Vector3::right, centre, hitAt);
    // Directions are compared, not angles, because different Euler angles can describe the same
    // facing. Here the arrow must look along (2, 1, 3), the centre less the hit point.
    const Vector3 facing = Engine::Quaternion::Euler(euler) * Vector3::forward;
    EXPECT_NEAR(Vector3::Angle(facing, centre - hitAt), 0.0f, 0.1f) << "from the hit toward the centre";

    ua->UaDebug().SetPierceRotationType(Brimrock::Data::BulletPierceRotationType::None);
    EXPECT_EQ(pierce->GetPierceRotation(Vector3::left, centre, hitAt), arrow->GetTransform()->LocalEulerAngles());
}

TEST_F(StuckTest, ArrowsStickInPiercableEnemiesAndInWallsWhereTheySinkAndGo)
{
    // Unlike the tests above, this one uses real flights and collisions, so frames have to run
    // before the table is asked.
    auto& table = Table(30, 20, 5);
    ICharacterManager* goblin = SpawnEnemy("Goblin", {5.0f, 0.0f, 4.5f});
    BulletFlyBehaviour* inGoblin = Arrow({1.0f, 1.0f, 4.5f}, Vector3::right, 9.0f);
    RunSeconds(0.5f);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0]->Target(), goblin);
    EXPECT_EQ(table.CountAt(Type::Character, SkinRoot(goblin)), 1);
    EXPECT_EQ(inGoblin->GetTransform()->Parent(), goblin->SkinHandler()->HitCollider()->GetTransform());
    EXPECT_TRUE(inGoblin->GetGameObject()->ActiveInHierarchy()) << "it stays";

    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->SetLayer(LayerManager::HighObstacleLayer());
    wall->GetTransform()->SetPosition({5.0f, 1.0f, 1.5f});
    // The box spans x 4.9 to 5.1, y 0 to 2 and z 0.5 to 2.5, so the arrow flying along x at y 1
    // and z 1.5 meets the middle of its face, well away from the goblin at z 4.5.
    wall->AddComponent<Engine::BoxCollider>()->SetSize({0.2f, 2.0f, 2.0f});
    BulletFlyBehaviour* inWall = Arrow({1.0f, 1.0f, 1.5f}, Vector3::right, 9.0f);
    RunSeconds(0.5f);
    ASSERT_EQ(table.CountOf(Type::Environment), 1);
    // The height is the measure of sinking. From here the checks fall at 0.4 s (unmoved), 1.4 s
    // (lower) and 5.4 s (released), so a change to the destroy delay or the sinking time can shift
    // them.
    const float stuckAt = inWall->GetTransform()->Position().y;
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(inWall->GetTransform()->Position().y, stuckAt) << "still, until the level's destroy delay";
    RunSeconds(1.0f);
    EXPECT_LT(inWall->GetTransform()->Position().y, stuckAt) << "sinking";
    RunSeconds(4.0f);
    EXPECT_TRUE(Out(inWall)) << "released when the sinking ended";
    EXPECT_FALSE(Out(inGoblin));
}

} // namespace CombatTest
