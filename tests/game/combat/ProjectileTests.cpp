// Range attacks, projectile flight and the pieces they share: the fan of an attack, the
// delayed projectiles that a step drops, the flight along its curve and straight on, its
// hits (characters, walls, shields, ignored characters, bounces), the settings a reused
// copy flies with, the projectile asset service's pool, the clip bar, and the content's
// projectile names.
#include "tests/game/combat/CombatFixture.h"

#include "engine/content/Resources.h"
#include "engine/log/LogCapture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/abilities/ShieldGuard.h"
#include "game/combat/projectiles/BulletData.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/data/WeaponInfo.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"
#include "ui/widgets/BulletBar.h"
#include "ui/widgets/HealthBarHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace CombatTest {

namespace {

using Brimrock::Combat::BulletFlyBehaviour;
using Brimrock::Combat::RangeAttack;
using Brimrock::Skills::RangeAttackSkill;
using Brimrock::Services::LayerManager;
using Engine::Vector3;

// A height curve that stays at zero, so the shot keeps to its line. The last key's time sets how
// much of the flight the curve covers: with Flat(0.25f) and 8 units to fly it is over after 2
// units, and the straight part takes over from there.
Engine::AnimationCurve Flat(float lastKey = 1.0f) { return Engine::AnimationCurve({{0.0f, 0.0f}, {lastKey, 0.0f}}); }
// A speed curve that stays at 1 and so leaves the launch speed as given: 10 means 10 units a
// second from start to end.
Engine::AnimationCurve One() { return Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}}); }

// Two ways into a flight meet here. Launch drives one projectile by hand and leaves the skill out,
// so a test can set each flight value itself; Fan builds a skill whose TryAttack makes the
// projectiles, and Turns then reads back where they went.
class ProjectileTest : public CombatTest {
protected:
    // The kit's arrow, launched from `from` along `direction`.
    BulletFlyBehaviour* Launch(const Vector3& from, const Vector3& direction, float speed, float range,
                               float distanceToTarget, const Engine::AnimationCurve& curve = Flat(),
                               const Engine::AnimationCurve& speedCurve = One(), bool ricochet = false,
                               bool goThrough = false, const std::vector<ICharacterManager*>* ignore = nullptr,
                               int targetLayer = LayerManager::EnemyLayer())
    {
        // The copy comes from the pool and may carry the place of an earlier flight, so the
        // position is set before Initialize and SetStats. The launch itself already looks for a
        // wall around the starting point, and would look in the wrong place otherwise.
        Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet("Arrow", level_->GetTransform());
        object->GetTransform()->SetPosition(from);
        auto* bullet = dynamic_cast<BulletFlyBehaviour*>(RangeAttack::GetBulletBehaviour(object));
        // Mind the order of the two lengths: Initialize takes the distance to the target before
        // the range, while Launch takes the range first. Both are floats, so a swap compiles
        // silently and changes where the flight ends.
        bullet->Initialize(nullptr, nullptr, targetLayer, "", speed, distanceToTarget, range, speedCurve, ricochet,
                           goThrough, ignore);
        // The two flags after the curve are left false, which aims the shot at a point: its
        // GetBulletRange is then the distance to the target and not the full range. The 7 is the
        // damage that the hit tests look for.
        bullet->SetStats(direction, curve, false, false, 7, false, {}, std::nullopt);
        return bullet;
    }
    // A wall of the HighObstacle layer: a box of `size` centred at `at`.
    static Engine::GameObject* Wall(const Vector3& at, const Vector3& size, int layer = LayerManager::HighObstacleLayer())
    {
        // The size is the full extent, not half of it: a wall centred at x = 4 and 0.2 thick has
        // its faces at 3.9 and 4.1. The distances in the tests below count on this.
        Engine::GameObject* wall = Engine::GameObject::Create("Wall");
        wall->SetLayer(layer);
        wall->GetTransform()->SetPosition(at);
        wall->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return wall;
    }
    static std::shared_ptr<RangeAttackSkill> Fan(int count, int angle, RangeAttackSkill::PartitionType type)
    {
        // The tests attack with a Copy() of this skill and not with the skill itself, because an
        // attack can write to the object it runs on: a circle sets shootAngle to 360.
        auto skill = std::make_shared<RangeAttackSkill>();
        skill->projectileType = "Arrow";
        skill->projectilesCount = count;
        skill->shootAngle = angle;
        skill->partitionType = type;
        skill->bulletSpeed = 10.0f;
        skill->bulletRange = 8.0f;
        skill->animationCurve = Flat();
        skill->bulletSpeedCurve = Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}});
        return skill;
    }
    // The flying projectiles' turns from +z, in whole degrees, sorted.
    static std::vector<int> Turns()
    {
        // A projectile that has ended stays in the scene for its destroy delay, so those marked as
        // destroyed are left out. Rounding to whole degrees lets the tests compare exact integers,
        // and sorting makes the result independent of the order in which objects are found.
        std::vector<int> turns;
        for (BulletFlyBehaviour* bullet : Engine::FindObjectsOfType<BulletFlyBehaviour>()) {
            if (bullet->WasDestroyed()) continue;
            turns.push_back(static_cast<int>(std::lround(Vector3::SignedAngle(Vector3::forward, bullet->Direction(), Vector3::up))));
        }
        std::sort(turns.begin(), turns.end());
        return turns;
    }
    static int Active(const std::string& path)
    {
        // Searching backwards from position 0 can match at the very start of the name and nowhere
        // else, so this is a prefix test: an effect still counts when its object's name goes on
        // after the path.
        int active = 0;
        for (auto* effect : Engine::FindObjectsOfType<Brimrock::Data::VfxRegulator>())
            if (effect->GetGameObject()->Name().rfind(path, 0) == 0) ++active;
        return active;
    }
};

} // namespace

TEST_F(ProjectileTest, AnAttackSpreadsItsProjectilesAsItsFanOrCircleSays)
{
    using Type = RangeAttackSkill::PartitionType;
    struct Case {
        int count;
        int angle;
        Type type;
        std::vector<int> turns;
    };
    // The angle is the whole fan, edge to edge: 3 over 30 leaves gaps of 30 / 2 = 15 and gives
    // -15, 0, 15. A single projectile has no gap to share and takes the middle. A circle ignores
    // the given angle and divides 360 by the count, so 4 fly 90 apart.
    for (const Case& c : {Case{3, 30, Type::Range, {-15, 0, 15}}, Case{2, 90, Type::Range, {-45, 45}},
                          Case{1, 90, Type::Range, {0}}, Case{4, 0, Type::Circle, {-180, -90, 0, 90}}}) {
        // Puts away the projectiles of the case before, which would otherwise still be flying and
        // be counted among this case's turns.
        Brimrock::Services::SceneObjectPool::DeactivateActivePools();
        auto copy = std::dynamic_pointer_cast<RangeAttackSkill>(Fan(c.count, c.angle, c.type)->Copy());
        // The aim runs from z = 1 to z = 8 at the same x and y, straight along +z. Turns measures
        // from +z, so each angle read back is the projectile's offset from the aim.
        copy->TryAttack(nullptr, {4.5f, 1.0f, 1.0f}, {4.5f, 1.0f, 8.0f}, 5, false, LayerManager::EnemyLayer(), "");
        std::vector<int> turns = Turns();
        // -180 and 180 are one direction.
        for (int& t : turns) {
            if (t == 180) t = -180;
        }
        // Sorted a second time because folding 180 into -180 moves that value from the end of the
        // list to its beginning.
        std::sort(turns.begin(), turns.end());
        EXPECT_EQ(turns, c.turns) << c.count << " over " << c.angle;
        if (c.type == Type::Circle) {
            EXPECT_EQ(copy->shootAngle, 360) << "the circle rewrites the copy's fan";
        }
    }
}

TEST_F(ProjectileTest, DelayedProjectilesThatAreNotMadeWhenTheShooterMovesAreDropped)
{
    ICharacterManager* hero = MakeHero("Ranger");
    auto copy = std::dynamic_pointer_cast<RangeAttackSkill>(Fan(3, 30, RangeAttackSkill::PartitionType::Range)->Copy());
    copy->betweenShotsDelay = 0.1f;
    // Ties the copy to the hero. The movement event further down names the same hero, and that is
    // how the copy knows that its own shooter has moved.
    copy->Initialize(nullptr, hero);
    // The scheduler is fetched and given a frame before the attack, so the delays measured below
    // begin on one that is already running.
    Corvel::Scheduling::Scheduler::Instance();
    Engine::Runtime::Run(1);
    Brimrock::Services::SceneObjectPool::DeactivateActivePools();
    copy->TryAttack(nullptr, {4.5f, 1.0f, 1.0f}, {4.5f, 1.0f, 8.0f}, 5, false, LayerManager::EnemyLayer(), "");
    EXPECT_TRUE(Turns().empty()) << "even the first waits for the scheduler's next frame";
    // With 0.1 s between shots, the first comes on the next frame, the second about 0.1 s later
    // and the third is due at about 0.2 s. Stopping at 0.15 s puts the movement event between the
    // second and the third.
    RunSeconds(0.15f);
    EXPECT_EQ(Turns().size(), 2u);
    Events().CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(hero), true);
    // Runs to about 0.35 s, well past the time the third was due. The first two have flown at most
    // 3.5 units by then, so they are still in the air and the count of 2 cannot come from a late
    // third replacing one that ended.
    RunSeconds(0.2f);
    EXPECT_EQ(Turns().size(), 2u) << "the third was dropped";
    copy->Dispose();
}

TEST_F(ProjectileTest, ACurveSpanningTheAimDistanceEndsThereAndTheFlightGoesStraightOnToItsRange)
{
    // Aim 5 ahead, range 12, a curve whose last key is at half the flight and that ends
    // going down: the straight part follows the end tangent, kept horizontal.
    const Engine::AnimationCurve curve({{0.0f, 0.0f}, {0.25f, 0.1f}, {0.5f, 0.0f}});
    BulletFlyBehaviour* bullet = Launch({0.5f, 1.0f, 4.5f}, Vector3::right, 10.0f, 12.0f, 5.0f, curve);
    // The aim distance, not the range of 12, is the length the curve is laid over. The last key at
    // 0.5 therefore falls at 2.5 units.
    EXPECT_FLOAT_EQ(bullet->GetBulletRange(), 5.0f);
    float straightY = 0.0f;
    bool straight = false;
    for (int step = 0; step < 200 && !bullet->WasDestroyed(); ++step) {
        Engine::Runtime::Run(1);
        // Sampling starts at 3 units, a little past the end of the curve at 2.5, so no step that
        // still follows the curve gets in. The first height seen becomes the measure for the rest,
        // whatever height the curve left the shot at.
        if (bullet->CurrentDistance() > 3.0f && !bullet->WasDestroyed()) {
            const float y = bullet->GetTransform()->Position().y;
            if (!straight) straightY = y;
            straight = true;
            EXPECT_FLOAT_EQ(y, straightY) << "straight on, horizontally";
        }
    }
    EXPECT_TRUE(bullet->WasDestroyed());
    EXPECT_GE(bullet->CurrentDistance(), 12.0f);
    // The last step can carry the shot somewhat beyond its range, hence the tolerance of half a
    // unit around x = 12.5.
    EXPECT_NEAR(bullet->GetTransform()->Position().x, 0.5f + 12.0f, 0.5f);
}

TEST_F(ProjectileTest, ASpeedCurveOfZeroStillAdvancesOneHundredthOfAUnitPerSecond)
{
    BulletFlyBehaviour* bullet = Launch({0.5f, 1.0f, 4.5f}, Vector3::right, 10.0f, 12.0f, 12.0f, Flat(),
                                        Engine::AnimationCurve({{0.0f, 0.0f}, {1.0f, 0.0f}}));
    // The advance is taken as a difference over exactly one second. Speed 10 times a curve value
    // of 0 would give no movement at all; the floor of 0.01 keeps the distance growing, so such a
    // flight still comes nearer to its end.
    const float before = bullet->CurrentDistance();
    RunSeconds(1.0f);
    EXPECT_NEAR(bullet->CurrentDistance() - before, 0.01f, 0.0005f);
}

TEST_F(ProjectileTest, AnEnemyHitPublishesOneHitAndTheProjectileEndsWithItsEffect)
{
    ICharacterManager* enemy = SpawnEnemy("Goblin", {5.0f, 0.0f, 4.5f});
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 20.0f, 12.0f, 12.0f);
    // The enemy is 4 units away, so at 20 units a second the hit falls at about 0.2 s. With a
    // destroy delay of 0.5 s the return is due at about 0.7 s: at 0.5 s the object is still
    // active, and after another second it is gone.
    RunSeconds(0.5f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->Target(), enemy);
    EXPECT_EQ(hits[0]->Damage(), 7);
    EXPECT_TRUE(bullet->CollisionHit().has_value());
    EXPECT_TRUE(bullet->GetGameObject()->ActiveInHierarchy()) << "it lingers for its destroy delay";
    RunSeconds(1.0f);
    EXPECT_FALSE(bullet->GetGameObject()->ActiveInHierarchy()) << "back in the pool";
}

TEST_F(ProjectileTest, ANonPiercingShotThatHitsAHeroPlaysItsEffectTwice)
{
    ICharacterManager* hero = MakeHero("Knight");
    Place(hero, {5.0f, 0.0f, 4.5f});
    // Counted before the launch and subtracted afterwards, so effects that are already in the
    // scene do not matter. The target layer is the player's here, as for a shot fired by an enemy.
    const int before = Active("VFX_ProjectileHit");
    Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 20.0f, 12.0f, 12.0f, Flat(), One(), false, false, nullptr,
           LayerManager::PlayerLayer());
    RunSeconds(0.4f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->Target(), hero);
    EXPECT_EQ(Active("VFX_ProjectileHit") - before, 2);
}

TEST_F(ProjectileTest, AGoThroughShotHitsEveryEnemyOnItsWayAndRecordsNothing)
{
    ICharacterManager* a = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.5f});
    ICharacterManager* b = SpawnEnemy("Goblin", {7.0f, 0.0f, 4.5f});
    // The range of 9 carries the shot from x = 1 to x = 10, past both enemies at 4 and 7.
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 20.0f, 9.0f, 9.0f, Flat(), One(), false, true);
    RunSeconds(1.0f);
    // A set, because the test asks who was hit and not how often. The missing CollisionHit below
    // marks the difference to an ordinary shot: passing through a body is published as a hit but
    // does not end the flight.
    std::set<ICharacterManager*> targets;
    for (const auto& hit : hits) targets.insert(hit->Target());
    EXPECT_EQ(targets, (std::set<ICharacterManager*>{a, b}));
    EXPECT_FALSE(bullet->CollisionHit().has_value());
}

TEST_F(ProjectileTest, AnIgnoredCharacterIsFlownThroughWithoutAHit)
{
    ICharacterManager* enemy = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.5f});
    // Launch passes on a pointer to this list, so the list is a local of the test and stays alive
    // until the flight is over.
    const std::vector<ICharacterManager*> ignore{enemy};
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 20.0f, 8.0f, 8.0f, Flat(), One(), false, false, &ignore);
    // At 20 units a second the range of 8 is flown in 0.4 s, so by now the shot has passed the
    // enemy 3 units away and reached its end. CurrentDistance can still be read after that.
    RunSeconds(0.6f);
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(bullet->CollisionHit().has_value());
    EXPECT_GE(bullet->CurrentDistance(), 8.0f) << "it flew on to its range";
}

TEST_F(ProjectileTest, AShieldEndsTheShotWithItsEffectAndNothingIsDamaged)
{
    SpawnEnemy("Goblin", {6.0f, 0.0f, 4.5f});
    // The shield is a box on the enemy layer, the layer this shot is aimed at, and stands in front
    // of a goblin at x = 6. A shot that got through would reach the goblin at about 0.25 s, within
    // the time run below, and show up in the hits.
    Engine::GameObject* shield = Wall({4.0f, 1.0f, 4.5f}, {0.2f, 2.0f, 2.0f}, LayerManager::EnemyLayer());
    shield->AddComponent<Brimrock::Combat::ShieldGuard>();
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 20.0f, 8.0f, 8.0f);
    RunSeconds(0.5f);
    EXPECT_TRUE(hits.empty());
    // The shield is recorded as what ended the flight although no hit was published: CollisionHit
    // tells that something stopped the shot, not that anyone was hurt.
    EXPECT_TRUE(bullet->CollisionHit().has_value());
    EXPECT_LT(bullet->GetTransform()->Position().x, 4.0f);
}

TEST_F(ProjectileTest, AWallJustBehindTheLaunchPointIsHandledAtLaunch)
{
    // The wall spans x from 0.7 to 0.9, and the shot starts 0.4 beyond it and flies away. No cast
    // along the flight would meet it, so the recorded hit has to come from the launch itself,
    // before a single frame has run.
    Wall({0.8f, 1.0f, 4.5f}, {0.2f, 2.0f, 2.0f});
    BulletFlyBehaviour* bullet = Launch({1.3f, 1.0f, 4.5f}, Vector3::right, 10.0f, 8.0f, 8.0f);
    EXPECT_TRUE(bullet->CollisionHit().has_value()) << "found by the start check";
    const Vector3 at = bullet->GetTransform()->Position();
    RunSeconds(0.3f);
    // Exact equality is meant: a shot still flying at 10 units a second would have moved 3 units
    // by now.
    EXPECT_EQ(bullet->GetTransform()->Position(), at) << "the flight ended there";
}

TEST_F(ProjectileTest, PastHalfItsFlightTheShotAlsoLooksBack)
{
    // An enemy steps in right behind a shot that is past half its range: the backward cast
    // finds it.
    BulletFlyBehaviour* bullet = Launch({0.5f, 1.0f, 4.5f}, Vector3::right, 10.0f, 8.0f, 8.0f);
    while (bullet->Progress() < 0.6f) Engine::Runtime::Run(1);
    const Vector3 at = bullet->GetTransform()->Position();
    // The enemy appears 0.75 behind a shot that is moving away from it, so a cast forwards can't
    // reach it. Two frames are enough for the flight to take its next step and look back.
    ICharacterManager* enemy = SpawnEnemy("Goblin", {at.x - 0.75f, 0.0f, 4.5f});
    Engine::Runtime::Run(2);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0]->Target(), enemy);
}

TEST_F(ProjectileTest, EachLaunchOfAPooledCopyFliesWithTheSettingsItsTemplateHasThen)
{
    // One pooled arrow launched again and again up a slope, past a wall whose face is 0.9
    // to the side of its line, its settings changed between launches: a wide cast meets
    // the wall, a narrow one passes; an unclamped shot climbs, a clamped one stays level.
    struct Case {
        bool clampY;
        float radius;
        bool hitsWall;
    };
    // The wall covers x from 3.5 to 4.5, y from 2 to 4, and its near face is at z = 5.4, which is
    // 0.9 from the line at 4.5. A radius of 0.4 passes it and 1.5 reaches it. The climbing shot is
    // at a height of about 3.6 to 3.9 there, so the slope doesn't carry it over the wall.
    Engine::GameObject* wall = Wall({4.0f, 3.0f, 5.5f}, {1.0f, 2.0f, 0.2f});
    auto& bullets = Hub().AssetServices()->Bullet();
    Engine::GameObject* pooled = nullptr;
    // The radius alternates from launch to launch, so one kept from the launch before would turn
    // the expected wall result round in each relaunch. Together the four cases cover both clamp
    // settings with both radii.
    for (const Case& c : {Case{false, 0.4f, false}, Case{true, 1.5f, true}, Case{true, 0.4f, false},
                          Case{false, 1.5f, true}}) {
        Engine::GameObject* object = bullets.GetBullet("Arrow", level_->GetTransform());
        if (pooled) {
            ASSERT_EQ(object, pooled) << "the resting copy is reused";
        }
        pooled = object;
        auto* data = object->GetComponent<Brimrock::Combat::BulletData>();
        ASSERT_NE(data, nullptr);
        // Written to the copy's BulletData before Initialize and SetStats, since the launch has to
        // take up the values that stand there at that moment.
        data->shouldClampYPos = c.clampY;
        data->bulletRadius = c.radius;
        object->GetTransform()->SetPosition({1.0f, 3.0f, 4.5f});
        auto* bullet = dynamic_cast<BulletFlyBehaviour*>(RangeAttack::GetBulletBehaviour(object));
        bullet->Initialize(nullptr, nullptr, LayerManager::EnemyLayer(), "", 10.0f, 8.0f, 8.0f, One(), false, false,
                           nullptr);
        // The direction rises by about 0.24 per unit flown. The curve ends after 2 of the 8 units,
        // at a height of about 3.5, while the full flight climbs to about 4.9. A height above 4.5
        // therefore can't be reached unless the climb goes on past the curve.
        bullet->SetStats(Vector3(1.0f, 0.25f, 0.0f).Normalized(), Flat(0.25f), false, false, 1, false, {},
                         std::nullopt);
        float highest = 3.0f;
        float lowest = 3.0f;
        for (int step = 0; step < 200 && !bullet->WasDestroyed(); ++step) {
            Engine::Runtime::Run(1);
            highest = std::max(highest, bullet->GetTransform()->Position().y);
            lowest = std::min(lowest, bullet->GetTransform()->Position().y);
        }
        const auto& hit = bullet->CollisionHit();
        // The hit's collider can be null, so it is tested before its object is asked for. The
        // result is also read before TurnObjectOff gives the copy back.
        EXPECT_EQ(hit.has_value() && hit->collider && hit->collider->GetGameObject() == wall, c.hitsWall)
            << "radius " << c.radius;
        if (c.clampY) {
            EXPECT_FLOAT_EQ(highest, 3.0f) << "radius " << c.radius;
            EXPECT_FLOAT_EQ(lowest, 3.0f) << "radius " << c.radius;
        } else if (!c.hitsWall) {
            // The curve ends a quarter of the way: past it the climb goes on only unclamped.
            EXPECT_GT(highest, 4.5f) << "climbs along and past its curve";
        }
        // Gives the copy back at once instead of after its destroy delay. Without this it would
        // still be out when the next case asks for an arrow, and the check that the same object is
        // reused would fail.
        bullet->TurnObjectOff();
    }
}

TEST_F(ProjectileTest, ARicochetTurnsTheShotAtTheWallUntilItsWallsAreUsedUp)
{
    // Two walls facing each other 4 apart; two bounces allowed (the arrow's maxWalls).
    Wall({7.0f, 1.0f, 4.5f}, {0.2f, 2.0f, 4.0f});
    Wall({3.0f, 1.0f, 4.5f}, {0.2f, 2.0f, 4.0f});
    // The range of 40 is far more than the bounces need, so the flight can't end by running out of
    // range before the walls are used up.
    BulletFlyBehaviour* bullet = Launch({4.0f, 1.0f, 4.5f}, Vector3::right, 10.0f, 40.0f, 40.0f, Flat(), One(), true);
    bool turned = false;
    for (int step = 0; step < 600 && !bullet->CollisionHit(); ++step) {
        Engine::Runtime::Run(1);
        if (bullet->Direction().x < 0.0f) turned = true;
        const float x = bullet->GetTransform()->Position().x;
        EXPECT_GT(x, 3.0f);
        EXPECT_LT(x, 7.0f);
    }
    EXPECT_TRUE(turned);
    ASSERT_TRUE(bullet->CollisionHit().has_value()) << "the third wall ends it";
    EXPECT_TRUE(hits.empty());
    // The legs between the faces at 3.1 and 6.9 add up to at most 2.9 + 3.8 + 3.8 = 10.5 units, so
    // the shot has to end well below 20.
    EXPECT_LT(bullet->CurrentDistance(), 20.0f);
}

TEST_F(ProjectileTest, EveryStepFacesTheWayItMovedThroughRelaunchesAndBounces)
{
    // One pooled arrow launched again and again, each time another way (and once the same
    // way again), the first time bounced back by a wall: a rotation kept from a move before
    // would face the old way.
    Wall({7.0f, 1.0f, 4.5f}, {0.2f, 2.0f, 4.0f});
    struct Case {
        Vector3 from;
        Vector3 direction;
        bool ricochet;
    };
    BulletFlyBehaviour* pooled = nullptr;
    bool bounced = false;
    // The first shot meets the wall's face after 2.9 of its 6 units and has about half the flight
    // left to come back on. The two launches to the left follow each other on purpose: the second
    // one's steps equal those of the first.
    for (const Case& c : {Case{{4.0f, 1.0f, 4.5f}, Vector3::right, true}, Case{{4.0f, 1.0f, 4.5f}, Vector3::left, false},
                          Case{{4.0f, 1.0f, 4.5f}, Vector3::left, false}, Case{{2.0f, 1.0f, 2.0f}, Vector3::forward, false},
                          Case{{2.0f, 1.0f, 2.0f}, Vector3(0.6f, 0.0f, 0.8f), false}}) {
        BulletFlyBehaviour* bullet = Launch(c.from, c.direction, 10.0f, 6.0f, 6.0f, Flat(), One(), c.ricochet);
        if (pooled) {
            ASSERT_EQ(bullet, pooled) << "the resting copy is reused";
        }
        pooled = bullet;
        Engine::Transform* transform = bullet->GetTransform();
        int steps = 0;
        for (int frame = 0; frame < 200 && !bullet->WasDestroyed(); ++frame) {
            const Vector3 before = transform->Position();
            const Vector3 heading = bullet->Direction();
            Engine::Runtime::Run(1);
            const Vector3 moved = transform->Position() - before;
            // The step that bounces is left out, because its movement may be partly along the old
            // way and partly along the new one and has no single direction to compare with.
            if (bullet->Direction() != heading) {
                bounced = true;
                continue;
            }
            // The limit applies to the squared length, so moves shorter than 0.0001 are skipped: a
            // direction worked out from so little would be mostly rounding error.
            if (bullet->WasDestroyed() || moved.SqrMagnitude() < 1e-8f) continue;
            ++steps;
            // Both vectors have length one, so the product is the cosine of the angle between
            // them; above 0.99999 means they differ by less than about 0.3 degrees.
            EXPECT_GT(Vector3::Dot(transform->Forward(), moved.Normalized()), 0.99999f)
                << "launched along " << c.direction.ToString() << ", frame " << frame;
        }
        // Makes sure that steps were really compared. Without it a flight that ended at once would
        // pass with nothing checked.
        EXPECT_GT(steps, 10);
        bullet->TurnObjectOff();
    }
    EXPECT_TRUE(bounced);
}

TEST_F(ProjectileTest, AStepFacesTheWayItMovedAfterTheShotWasTurnedFromOutside)
{
    // A steady flight moves by the very same vector step after step, so its rotation need not
    // be worked out again; a turn set from outside between two such steps must not outlive
    // the next one.
    BulletFlyBehaviour* bullet = Launch({2.0f, 1.0f, 2.0f}, Vector3::forward, 10.0f, 8.0f, 8.0f);
    Engine::Transform* transform = bullet->GetTransform();
    int steps = 0;
    for (int frame = 0; frame < 100 && !bullet->WasDestroyed(); ++frame) {
        const Vector3 before = transform->Position();
        Engine::Runtime::Run(1);
        const Vector3 moved = transform->Position() - before;
        if (bullet->WasDestroyed() || moved.SqrMagnitude() < 1e-8f) continue;
        ++steps;
        EXPECT_GT(Vector3::Dot(transform->Forward(), moved.Normalized()), 0.99999f) << "frame " << frame;
        // Set after the check, so the next step finds the shot turned towards +x while it moves
        // along +z. If that turn stayed, the product above would be about 0 instead of 1.
        transform->SetRotation(Engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    }
    EXPECT_GT(steps, 10);
}

TEST_F(ProjectileTest, TheRangeIsEachLaunchsOwnAndFollowsACharacterItIsAimedAt)
{
    // One pooled copy launched each way in turn: a range kept from the launch before, or
    // one kept while the aimed-at character moves, would be wrong.
    ICharacterManager* enemy = SpawnEnemy("Goblin", {9.0f, 0.0f, 4.5f});
    Engine::Transform* enemyRoot = enemy->Root()->GetTransform();
    struct Case {
        const char* name;
        bool aimAtRange;
        bool aimAtPlayer;
        float range;
        // After the character stepped 2 along the flight.
        float followed;
    };
    // The first case comes back at the end, right after the one that follows a character, so a
    // range or a followed target left in the copy would show there.
    const Case cases[] = {
        {"at a point ahead", false, false, 5.0f, 5.0f},
        {"at its range", true, false, 12.0f, 12.0f},
        {"at a character", false, true, 5.0f, 7.0f},
        {"at a point ahead again", false, false, 5.0f, 5.0f},
    };
    auto& bullets = Hub().AssetServices()->Bullet();
    BulletFlyBehaviour* pooled = nullptr;
    for (const Case& c : cases) {
        // The case before left the enemy at x = 11. It has to stand at 9 again before the launch,
        // because following is measured from where it stands then.
        enemyRoot->SetPosition({9.0f, 0.0f, 4.5f});
        Engine::GameObject* object = bullets.GetBullet("Arrow", level_->GetTransform());
        object->GetTransform()->SetPosition({1.0f, 1.0f, 4.5f});
        auto* bullet = dynamic_cast<BulletFlyBehaviour*>(RangeAttack::GetBulletBehaviour(object));
        if (pooled) {
            ASSERT_EQ(bullet, pooled) << "the resting copy is reused";
        }
        pooled = bullet;
        // The enemy is passed in each case, so being given a target is not enough to follow it:
        // the flag in SetStats decides.
        bullet->Initialize(nullptr, enemy, LayerManager::EnemyLayer(), "", 10.0f, 5.0f, 12.0f, One(), false, false,
                           nullptr);
        bullet->SetStats(Vector3::right, Flat(), c.aimAtRange, c.aimAtPlayer, 7, false, {}, std::nullopt);
        EXPECT_NEAR(bullet->GetBulletRange(), c.range, 1e-4f) << c.name;
        enemyRoot->SetPosition({11.0f, 0.0f, 4.5f});
        // The range grows by the distance the character moved, 5 + 2 = 7. It isn't measured anew
        // from the shot to the character, which would give about 10.
        EXPECT_NEAR(bullet->GetBulletRange(), c.followed, 1e-4f) << c.name;
        bullet->TurnObjectOff();
    }
}

TEST_F(ProjectileTest, AZeroDirectionEndsTheFlightAtOnceWithItsEffect)
{
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::up, 10.0f, 8.0f, 8.0f); // flattened to zero
    // No wait for the range is needed: with no direction to fly in, the flight is over within two
    // frames. The object still goes back to the pool by way of the usual delay, which the second
    // below covers.
    Engine::Runtime::Run(2);
    EXPECT_TRUE(bullet->WasDestroyed());
    RunSeconds(1.0f);
    EXPECT_FALSE(bullet->GetGameObject()->ActiveInHierarchy());
}

TEST_F(ProjectileTest, AReturnedProjectileIsReusedAtScaleOneAndItsOldTimersLeaveTheNewFlightAlone)
{
    auto& bullets = Hub().AssetServices()->Bullet();
    Engine::GameObject* first = bullets.GetBullet("Arrow", level_->GetTransform());
    Engine::GameObject* second = bullets.GetBullet("Arrow", level_->GetTransform());
    EXPECT_NE(first, second);
    // Two copies taken while neither was given back have to be different objects. One now rests in
    // the pool and the other stays out.
    Brimrock::Services::SceneObjectPool::Deactivate(second);

    // A flight that ends at its range, then is given back early and launched again: the
    // old launch's return must not end the new one.
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 30.0f, 1.0f, 1.0f);
    RunSeconds(0.2f);
    ASSERT_TRUE(bullet->WasDestroyed());
    bullet->TurnObjectOff();
    // Spoils the scale of the resting copy, so the check after GetBullet shows that the pool
    // resets it when handing the copy out.
    bullet->GetTransform()->SetLocalScale({5.0f, 5.0f, 5.0f});
    Engine::GameObject* again = bullets.GetBullet("Arrow", level_->GetTransform());
    ASSERT_EQ(again, bullet->GetGameObject()) << "the resting copy is reused";
    EXPECT_EQ(again->GetTransform()->LocalScale(), Vector3::one);
    again->GetTransform()->SetPosition({1.0f, 1.0f, 2.0f});
    // At 0.5 units a second the new flight needs 16 s for its 8 units, so it cannot end by itself
    // in the second run below. The old flight's return falls due within that second, and it would
    // be the one thing to switch the object off.
    bullet->Initialize(nullptr, nullptr, LayerManager::EnemyLayer(), "", 0.5f, 8.0f, 8.0f,
                       Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}}), false, false, nullptr);
    bullet->SetStats(Vector3::right, Flat(), false, false, 1, false, {}, std::nullopt);
    RunSeconds(1.0f);
    EXPECT_TRUE(again->ActiveInHierarchy()) << "still flying";
    EXPECT_FALSE(bullet->WasDestroyed());

    // Asking the service directly for an unknown name throws. An attack with such a name does not
    // let that out; it logs and goes on, as the last test checks.
    EXPECT_THROW(bullets.GetBullet("NoSuchProjectile", level_->GetTransform()), std::exception);
}

TEST_F(ProjectileTest, APutOffReturnEndsOnlyTheFlightThatAskedForIt)
{
    auto& bullets = Hub().AssetServices()->Bullet();
    // The first flight ends at its range almost at once; its return is put off by the
    // arrow's destroy delay (0.5 s).
    BulletFlyBehaviour* bullet = Launch({1.0f, 1.0f, 4.5f}, Vector3::right, 30.0f, 1.0f, 1.0f);
    RunSeconds(0.1f);
    ASSERT_TRUE(bullet->WasDestroyed());
    // Given back early and launched again: this flight ends at its range at about 0.4 s and
    // puts off its own return, due after the first one's.
    bullet->TurnObjectOff();
    Engine::GameObject* again = bullets.GetBullet("Arrow", level_->GetTransform());
    ASSERT_EQ(again, bullet->GetGameObject());
    again->GetTransform()->SetPosition({1.0f, 1.0f, 2.0f});
    bullet->Initialize(nullptr, nullptr, LayerManager::EnemyLayer(), "", 2.0f, 0.6f, 0.6f, One(), false, false, nullptr);
    bullet->SetStats(Vector3::right, Flat(), false, false, 1, false, {}, std::nullopt);
    // Counted from the first launch this is about 0.7 s: past the first return at about 0.53 s and
    // before the second at about 0.9 s. Both flights have ended by then, so the copy being
    // destroyed does not tell the two returns apart; each has to know which flight asked for it.
    RunSeconds(0.6f);
    EXPECT_TRUE(bullet->WasDestroyed()) << "the second flight reached its range";
    EXPECT_TRUE(again->ActiveInHierarchy()) << "the first flight's return came and left this one alone";
    RunSeconds(0.5f);
    EXPECT_FALSE(again->ActiveInHierarchy()) << "its own return came";
}

TEST_F(ProjectileTest, TheClipBarShowsTheFillClipByClipAndPulsesOnARefusedShot)
{
    ICharacterManager* ranger = MakeHero("Ranger");
    auto* bar = ranger->Root()->GetComponentInChildren<Brimrock::Ui::BulletBar>(true);
    ASSERT_NE(bar, nullptr);
    // Shown, so the bar listens.
    ranger->Root()->GetComponent<Brimrock::Ui::HealthBarHandler>()->Show(true);
    ASSERT_TRUE(bar->IsActiveAndEnabled());
    Brimrock::Data::WeaponInfo weapon;
    weapon.clipsCount = 3;
    // The clip settings go in before the bar's Initialize, which makes one widget per clip. A
    // later change of the count reaches the bar through another Initialize, as at the end of this
    // test.
    AttackOf(ranger)->SetClipSettings(true, weapon);
    bar->Initialize(ranger);
    ASSERT_EQ(bar->Clips().size(), 3u);
    struct Case {
        float fill;
        std::vector<float> shown;
    };
    // Each clip shows its own share of the fill, the fill minus the clip's index kept between 0
    // and 1: for 2.4 that is 1, 1 and 0.4. The full case comes last so that the bar is full when
    // the other hero's empty fill arrives.
    for (const Case& c : {Case{2.4f, {1.0f, 1.0f, 0.4f}}, Case{0.0f, {0.0f, 0.0f, 0.0f}}, Case{3.0f, {1.0f, 1.0f, 1.0f}}}) {
        Events().CharacterEvents().ChangeClipFilling(ranger, c.fill, false, false);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(bar->Clips()[i].Get()->Value(), c.shown[i], 1e-5f) << c.fill;
    }
    ICharacterManager* other = MakeHero("Ranger");
    Events().CharacterEvents().ChangeClipFilling(other, 0.0f, true, true);
    EXPECT_FLOAT_EQ(bar->Clips()[0].Get()->Value(), 1.0f) << "another hero's clips are not this bar's";
    Engine::Animator* pulse = bar->vfxEffect.Get();
    ASSERT_NE(pulse, nullptr);
    // The other hero's event also carried the refused-shot flag, so this shows that neither its
    // fill nor its pulse reaches this bar.
    EXPECT_FALSE(pulse->GetBool(Brimrock::Ui::BulletBar::TriggerPulseHash));
    Events().CharacterEvents().ChangeClipFilling(ranger, 3.0f, false, true);
    EXPECT_TRUE(pulse->GetBool(Brimrock::Ui::BulletBar::TriggerPulseHash));
    EXPECT_FLOAT_EQ(bar->Clips()[2].Get()->Value(), 1.0f);

    // A character without clips gets no widgets, and fill events change nothing.
    weapon.clipsCount = 0;
    AttackOf(ranger)->SetClipSettings(true, weapon);
    bar->Initialize(ranger);
    EXPECT_TRUE(bar->Clips().empty());
    // The bar still gets this event but has no widgets left, so handling it must not count on a
    // clip being there.
    Events().CharacterEvents().ChangeClipFilling(ranger, 2.0f, false, false);
}

TEST_F(ProjectileTest, EveryRangeSkillOfTheContentNamesAProjectileOfTheTable)
{
    auto bullets = Data().Bullets();
    ASSERT_TRUE(bullets);
    // Each skill is kept with a label of where it came from, so a failed check names the weapon or
    // enemy to correct in the content.
    std::vector<std::pair<std::string, Brimrock::Skills::AttackSkillPtr>> skills;
    auto weapons = Data().Weapons();
    ASSERT_TRUE(weapons);
    for (const std::string& id : weapons->weaponInfoPaths.Keys())
        skills.emplace_back("weapon " + id, weapons->GetWeaponInfoById(id)->AttackSkill());
    auto enemies = Data().Enemies();
    ASSERT_TRUE(enemies);
    for (const std::string& id : enemies->Ids()) {
        auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>(enemies->GetInfoPath(id));
        ASSERT_TRUE(record) << id;
        skills.emplace_back("enemy " + id, record->attackSkill);
        // An enemy can have further skills in its behaviour patterns besides its main one, and a
        // pattern entry can be empty, so each is tested before use.
        for (const auto& pattern : record->behaviourPatterns)
            if (pattern) skills.emplace_back("enemy " + id + " pattern", pattern->AttackSkill());
    }
    int ranged = 0;
    for (const auto& [who, skill] : skills) {
        // The cast gives null for other kinds of skill and for an entry without a skill, so both
        // are skipped by the one test below.
        const auto* range = dynamic_cast<const RangeAttackSkill*>(skill.get());
        if (!range) continue;
        ++ranged;
        // Two separate demands: the name has to be a key of the table, and the path found under it
        // must not be empty.
        EXPECT_TRUE(bullets->infoPathsByIdes.ContainsKey(range->projectileType)) << who << ": " << range->projectileType;
        EXPECT_FALSE(bullets->GetBulletPath(range->projectileType).empty()) << who;
    }
    EXPECT_GE(ranged, 2);
}

// A level shot flies at the height of the weapon's bullet root: a root above the reach of a
// short enemy's body sends every shot over its head and into the wall behind, and a hero
// standing beside that enemy never hurts it. Each hero of the kit with a range weapon, with
// its own weapon and bullet root, hits the kit's short and tall bodies, close by and farther.
TEST_F(ProjectileTest, EveryHerosRangeWeaponHitsShortAndTallEnemiesCloseByAndFarther)
{
    auto heroes = Data().Heroes();
    auto weapons = Data().Weapons();
    ASSERT_TRUE(heroes && weapons);
    std::vector<std::string> shooters;
    for (const std::string& id : heroes->AllIds()) {
        auto weapon = weapons->GetWeaponInfoById(heroes->GetInfo(id)->DefaultWeaponId());
        // Heroes are picked by the skill of their default weapon, so a new hero with a range
        // weapon joins the test without a change here. A hero with no weapon record is passed
        // over.
        if (weapon && dynamic_cast<const RangeAttackSkill*>(weapon->AttackSkill().get())) shooters.push_back(id);
    }
    ASSERT_GE(shooters.size(), 2u) << "the bow and the staff";
    const char* const bodies[] = {"Goblin", "Eye", "SkeletonArcher", "Troll"};
    const float distances[] = {1.5f, 4.0f};
    for (const std::string& heroId : shooters) {
        for (const char* enemyId : bodies) {
            for (const float distance : distances) {
                SCOPED_TRACE(heroId + " at " + enemyId + ", " + std::to_string(distance) + " m");
                // Shots of the pair before may still be flying and could hit the new enemy, so
                // they are put away first.
                Brimrock::Services::SceneObjectPool::DeactivateActivePools();
                ICharacterManager* hero = MakeHero(heroId);
                ASSERT_NE(hero, nullptr);
                const Vector3 at(2.0f, 0.0f, 4.5f);
                Place(hero, at);
                hero->Root()->GetTransform()->SetRotation(Engine::Quaternion::LookRotation(Vector3::right));
                ICharacterManager* enemy = SpawnEnemy(enemyId, at + Vector3::right * distance);
                ASSERT_NE(enemy, nullptr);
                Engine::Runtime::Run(1); // the start hooks
                // Cleared after the start frame, so the hits looked at below come from this attack
                // alone.
                hits.clear();
                Engine::Transform* origin = hero->SkinHandler()->BulletOrigin();
                const Vector3 centre = enemy->SkinHandler()->CharacterCenter()->Position();
                // The attack is called on the skill directly, starting at the skin's bullet origin
                // and aimed at the body's centre. The height of the launch is thus the hero's own,
                // which is what the test is about.
                AttackOf(hero)->GetAttackSkill()->TryAttack(enemy, origin->Position(), centre, 5, false,
                                                            LayerManager::EnemyLayer(), "");
                RunSeconds(0.6f);
                // Looks for one hit with both the right target and the damage of 5 given to the
                // attack. Other hits may be there too, as a weapon can fire several projectiles.
                const bool hit = std::any_of(hits.begin(), hits.end(), [enemy](const auto& info) {
                    return info->Target() == enemy && info->Damage() == 5;
                });
                EXPECT_TRUE(hit) << "launched at a height of " << origin->Position().y << " m";
                Engine::Destroy(hero->Root());
                Engine::Destroy(enemy->Root());
                // One frame after the destruction, so that the old bodies are gone before the next
                // pair is placed on the same spot.
                Engine::Runtime::Run(1);
            }
        }
    }
}

TEST_F(ProjectileTest, AnUnlistedProjectileNameIsLoggedOnceAndSkippedWithoutThrowing)
{
    // Has to exist before the first attack, since it counts the errors logged from here on.
    Engine::LogCapture capture;
    auto copy = std::dynamic_pointer_cast<RangeAttackSkill>(Fan(3, 30, RangeAttackSkill::PartitionType::Range)->Copy());
    copy->projectileType = "NoSuchProjectile";
    EXPECT_NO_THROW(copy->TryAttack(nullptr, {4.5f, 1.0f, 1.0f}, {4.5f, 1.0f, 8.0f}, 5, false, LayerManager::EnemyLayer(), ""));
    EXPECT_NO_THROW(copy->TryAttack(nullptr, {4.5f, 1.0f, 1.0f}, {4.5f, 1.0f, 8.0f}, 5, false, LayerManager::EnemyLayer(), ""));
    EXPECT_TRUE(Turns().empty());
    // Two attacks of three projectiles each ask for the missing name, yet there is one error: it
    // is reported once, not per projectile or per attack.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1);
}

} // namespace CombatTest
