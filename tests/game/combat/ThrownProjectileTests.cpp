// Arrows, spears, axes and grenades of the kit over the real engine, thrown at goblins in the
// characters' test room (floor of the MapObject layer at y = 0, x and z in 0 .. 9).
#include "tests/game/combat/CombatFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "game/characters/ICharacterPushHandler.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/projectiles/BulletAxeBehaviour.h"
#include "game/combat/projectiles/BulletGrenadeBehaviour.h"
#include "game/combat/projectiles/BulletSpearBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/helpers/DynamicVfxScaler.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace CombatTest {

namespace {

using Brimrock::Combat::BulletData;
using Brimrock::Combat::RangeAttack;
using Brimrock::Services::LayerManager;
using Type = Brimrock::Skills::BulletPierceTargetType;
using Engine::Vector3;

// A level curve at 0. It is the default height curve of a Throw, so such a throw keeps to the
// straight line of its direction; Lob puts an arc in its place.
Engine::AnimationCurve Flat() { return Engine::AnimationCurve({{0.0f, 0.0f}, {1.0f, 0.0f}}); }
Engine::AnimationCurve One() { return Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}}); }

// The settings of one launch, ready for a straight throw along +x. The start at x = 0.5 plus the
// range of 8.5 ends at x = 9, the far edge of the room, and the height of 1 meets a standing
// goblin. The damage of 7 is the number the tests look for in the hits.
struct Throw {
    Vector3 from{0.5f, 1.0f, 4.5f};
    Vector3 direction = Vector3::right;
    float speed = 10.0f;
    float range = 8.5f;
    int damage = 7;
    bool goThrough = false;
    int targetLayer = LayerManager::EnemyLayer();
    Engine::AnimationCurve curve = Flat();
    std::optional<Vector3> target;
    std::vector<Type> pierceable;
};

class ThrownTest : public CombatTest {
protected:
    // Takes a copy from the bullet service and sends it off. The settings callback runs before
    // Initialize and SetStats, so changes to BulletData are in place when the behaviour starts,
    // and the values it reads there are those from before the launch.
    template <class T>
    T* Launch(const std::string& name, const Throw& t, const std::function<void(BulletData&)>& settings = {})
    {
        Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet(name, level_->GetTransform());
        if (settings) settings(*object->GetComponent<BulletData>());
        object->GetTransform()->SetPosition(t.from);
        // A copy whose behaviour is not a T gives null here. ASSERT macros need a void function,
        // so the failure is recorded with EXPECT and the null is returned by hand.
        auto* bullet = dynamic_cast<T*>(RangeAttack::GetBulletBehaviour(object));
        EXPECT_NE(bullet, nullptr) << name;
        if (!bullet) return nullptr;
        bullet->Initialize(nullptr, nullptr, t.targetLayer, "", t.speed, t.range, t.range, One(), false, t.goThrough,
                           nullptr);
        bullet->SetStats(t.direction, t.curve, false, false, t.damage, false, t.pierceable, t.target);
        return bullet;
    }
    // Keeps the order in which the hits came in, so front is the earliest and back the latest. The
    // pointers are borrowed from `hits` and must not be used after hits.clear().
    std::vector<const Brimrock::Services::Events::CharacterDamagedInfo*> HitsOn(const ICharacterManager* who) const
    {
        std::vector<const Brimrock::Services::Events::CharacterDamagedInfo*> on;
        for (const auto& hit : hits)
            if (hit->Target() == who) on.push_back(hit.get());
        return on;
    }
    // Tells three cases apart: -1 for no hit at all, 0 for hits that merely push, and more for
    // real damage. Hits of 0 and 7 on the same character give 7.
    int MaxDamageOn(const ICharacterManager* who) const
    {
        int most = -1;
        for (const auto* hit : HitsOn(who)) most = std::max(most, hit->Damage());
        return most;
    }
    bool ImpaledOn(const ICharacterManager* who) const
    {
        for (const auto* hit : HitsOn(who))
            if (hit->IsImpaled()) return true;
        return false;
    }
    // An obstacle across the +x flight, centred on the given point. It is 0.2 thick, so a wall at
    // x = 3 shows its near face at x = 2.9.
    static Engine::GameObject* Wall(const Vector3& at)
    {
        Engine::GameObject* wall = Engine::GameObject::Create("Wall");
        wall->SetLayer(LayerManager::HighObstacleLayer());
        wall->GetTransform()->SetPosition(at);
        wall->AddComponent<Engine::BoxCollider>()->SetSize({0.2f, 3.0f, 3.0f});
        return wall;
    }
    // The enemy's own record, for changing a property after the spawn. It is null when the
    // character's info is not an EnemyInfo.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> Record(ICharacterManager* enemy)
    {
        return std::dynamic_pointer_cast<Brimrock::Data::EnemyInfo>(enemy->CharacterInfo());
    }
};

} // namespace

// Both passes set a limit of two pierced enemies against three goblins in a row. Without a body
// the spear deals 7 to the first two and stays in the second. With the first goblin killed and
// carried, it flies on past the limit and reaches the third with a hit of damage 0 that still has
// push settings.
TEST_F(ThrownTest, ASpearStopsWhereItsLimitIsReachedUnlessItCarriesABody)
{
    for (bool carrying : {false, true}) {
        hits.clear();
        std::vector<ICharacterManager*> goblins;
        for (float x : {2.5f, 4.5f, 6.5f}) goblins.push_back(SpawnEnemy("Goblin", {x, 0.0f, 4.5f}));
        // Left with 2 health, the first dies of the spear and rides on it.
        if (carrying) Hit(goblins[0], goblins[0]->StatsHandler()->Health() - 2);
        // The blow that brought the first goblin down to 2 health is a hit too, and MaxDamageOn
        // would count it as the spear's.
        hits.clear();
        Throw t;
        t.goThrough = true;
        t.pierceable = {Type::Character};
        auto* spear = Launch<Brimrock::Combat::BulletSpearBehaviour>("Spear", t, [](BulletData& d) {
            d.maxPiercedEnemies = 2;
            d.pushParameters->physicPush = false; // slides keep the goblins in the spear's way
        });
        // The range of 8.5 at speed 10 takes 0.85 s, so one second covers the whole flight.
        RunSeconds(1.0f);
        EXPECT_EQ(MaxDamageOn(goblins[0]), 7) << carrying;
        EXPECT_EQ(MaxDamageOn(goblins[1]), 7) << carrying;
        EXPECT_TRUE(ImpaledOn(goblins[1])) << "goblins take stuck projectiles";
        if (carrying) {
            EXPECT_EQ(MaxDamageOn(goblins[2]), 0) << "past its limit the spear only pushes";
            EXPECT_TRUE(HitsOn(goblins[2]).back()->PushSettings());
        } else {
            EXPECT_TRUE(spear->IsPierced());
            EXPECT_EQ(spear->GetTransform()->Parent(), goblins[1]->SkinHandler()->HitCollider()->GetTransform())
                << "stuck in the second";
            EXPECT_TRUE(HitsOn(goblins[2]).empty());
        }
        // In the pass without a body the spear is a child of the second goblin's collider, so it
        // is turned off before that goblin is destroyed.
        spear->TurnObjectOff();
        for (ICharacterManager* goblin : goblins) Engine::Destroy(goblin->Root());
        // A frame between the destruction and the next pass, which spawns its goblins at the same
        // three places.
        Engine::Runtime::Run(1);
    }
}

// Three kills on a spear with two places, then an enemy it cannot pierce. The first part checks
// who hangs where on the shaft, the second that both bodies are let go, can be pushed again and
// get a last push along the flight.
TEST_F(ThrownTest, ASpearCarriesTheEnemiesItKillsOnItsShaftAndDropsThemWhereItStops)
{
    std::vector<ICharacterManager*> goblins;
    for (float x : {2.0f, 3.5f, 5.0f}) goblins.push_back(SpawnEnemy("Goblin", {x, 0.0f, 4.5f}));
    ICharacterManager* troll = SpawnEnemy("Troll", {8.0f, 0.0f, 4.5f});
    // Changed on the record after the spawn; this is what keeps the spear from passing the troll
    // or staying in it.
    Record(troll)->isPiercable = false;
    Throw t;
    t.goThrough = true;
    t.damage = 100000;
    t.speed = 8.0f;
    auto* spear = Launch<Brimrock::Combat::BulletSpearBehaviour>("Spear", t);
    // The counts and parents below rest on two places, so another number ends the test here.
    ASSERT_EQ(spear->MaxSpearPlaces(), 2);
    // At speed 8 the spear covers 6 units in 0.75 s and is near x = 6.5: past the third goblin at
    // 5 and still short of the troll at 8.
    RunSeconds(0.75f); // all three killed, the first two carried
    EXPECT_EQ(spear->CurrentSpearsTargets(), 2);
    Engine::Transform* first = goblins[0]->Root()->GetTransform();
    Engine::Transform* second = goblins[1]->Root()->GetTransform();
    ASSERT_EQ(first->Parent(), spear->GetTransform());
    ASSERT_EQ(second->Parent(), spear->GetTransform());
    // Places lie along the shaft on the spear's local z, 2 apart. The first enemy killed takes the
    // one nearer the spear's origin, at -0.5, and the next goes behind it, at -2.5.
    EXPECT_NEAR(first->LocalPosition().z, -0.5f, 1e-3f);
    EXPECT_NEAR(second->LocalPosition().z, -2.5f, 1e-3f);
    EXPECT_NE(goblins[2]->Root()->GetTransform()->Parent(), spear->GetTransform()) << "no third place";
    auto* frozen = goblins[0]->Root()->GetComponent<Brimrock::Character::ICharacterPushHandler>();
    ASSERT_NE(frozen, nullptr);
    // Pushes are frozen while a body rides, and the drop has to undo that, or the body would stay
    // deaf to pushes.
    EXPECT_TRUE(frozen->FreezePushes());

    // Removes the killing hits, so that what is left from the spear on the first goblin is the
    // push at the drop.
    hits.clear();
    RunSeconds(0.6f); // into the troll, which it cannot pass
    EXPECT_FALSE(spear->GetGameObject()->ActiveSelf()) << "it may not stick there: turned off at once";
    EXPECT_NE(first->Parent(), spear->GetTransform());
    EXPECT_NE(second->Parent(), spear->GetTransform());
    EXPECT_FALSE(frozen->FreezePushes());
    // The bodies it drops also bump into the troll, whose contact hits are not the spear's.
    std::vector<const Brimrock::Services::Events::CharacterDamagedInfo*> thrown;
    for (const auto* hit : HitsOn(goblins[0]))
        if (hit->DamageObject == spear->GetGameObject()) thrown.push_back(hit);
    ASSERT_EQ(thrown.size(), 1u) << "thrown off along the flight";
    EXPECT_EQ(thrown[0]->Damage(), 0);
    // The flight runs along +x, so a push in its direction has nearly all its length in x.
    EXPECT_GT(thrown[0]->Force().x, 0.9f);
}

// Taking a place and hanging the body on the shaft are two moments. The spear is turned off
// between them, and the body must then neither be attached later nor keep its pushes frozen.
TEST_F(ThrownTest, ACarryStillWaitingWhenTheSpearIsTurnedOffNeverHappens)
{
    ICharacterManager* goblin = SpawnEnemy("Goblin", {2.0f, 0.0f, 4.5f});
    Throw t;
    t.goThrough = true;
    t.damage = 100000;
    auto* spear = Launch<Brimrock::Combat::BulletSpearBehaviour>("Spear", t);
    while (!goblin->StatsHandler()->IsDead()) Engine::Runtime::Run(1);
    // The place counts as taken in the frame of the death, before the carry itself.
    EXPECT_EQ(spear->CurrentSpearsTargets(), 1);
    spear->TurnObjectOff();
    // Gives a carry that was still pending ample time to show up, so the checks below do not pass
    // just by being early.
    RunSeconds(0.5f);
    EXPECT_NE(goblin->Root()->GetTransform()->Parent(), spear->GetTransform());
    EXPECT_FALSE(goblin->Root()->GetComponent<Brimrock::Character::ICharacterPushHandler>()->FreezePushes());
}

// The goblin stands 0.9 beside the line of flight at z = 4.5. It takes a push of damage 0, though
// the throw has 7, at a fifth of the spear's push values.
TEST_F(ThrownTest, ACharacterBrushingTheSpearIsPushedAsideOncePerFlightAtTheScaledStrength)
{
    // Beside the way: clear of the spear's casts, inside its trigger.
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 5.4f});
    // The second flight shows that the note of who was already pushed ends with the flight: if it
    // lasted, this goblin would get no hit the second time.
    for (int flight = 0; flight < 2; ++flight) {
        hits.clear();
        Throw t;
        t.goThrough = true;
        float tiles = 0.0f;
        float force = 0.0f;
        // The push of the first flight moved the goblin away in z, so it is put back beside the
        // way.
        Place(goblin, {4.0f, 0.0f, 5.4f});
        Launch<Brimrock::Combat::BulletSpearBehaviour>("Spear", t, [&](BulletData& d) {
            // A slide, so the goblin stays by the way for the next flight.
            d.pushParameters->physicPush = false;
            // Read before the launch, as the values to scale from. With pushTiles of 3, the hit
            // has to show 3 * 0.2 = 0.6.
            tiles = d.pushParameters->pushTiles;
            force = d.pushParameters->pushForce;
        });
        RunSeconds(1.0f);
        const auto on = HitsOn(goblin);
        ASSERT_EQ(on.size(), 1u) << "flight " << flight;
        EXPECT_EQ(on[0]->Damage(), 0);
        EXPECT_NEAR(on[0]->PushSettings()->pushTiles, tiles * 0.2f, 1e-5f) << "flight " << flight;
        EXPECT_NEAR(on[0]->PushSettings()->pushForce, force * 0.2f, 1e-4f) << "flight " << flight;
        EXPECT_GT(on[0]->Force().z, 0.9f) << "aside, away from the spear";
        // Sends the spear back before the pause, so it is no longer in the room when the next
        // flight starts.
        Brimrock::Services::SceneObjectPool::DeactivateActivePools();
        RunSeconds(0.5f); // the slide is over
    }
}

// Times count from the hit, because the loop ends in the frame that reports it. The checks fall at
// 0.9 s (not yet sinking), 1.4 s (lower, still active) and 3.1 s (off), on both sides of the marks
// at 1 and 3 seconds.
TEST_F(ThrownTest, AnAxeInAWallLodgesAtOnceSinksFromOneSecondAndIsOffAtThree)
{
    Wall({3.0f, 1.0f, 4.5f});
    Throw t;
    t.speed = 30.0f;
    auto* axe = Launch<Brimrock::Combat::BulletAxeBehaviour>("Axe", t);
    while (!axe->CollisionHit()) Engine::Runtime::Run(1);
    // A copy of the position at the hit, kept as the height against which the sinking is measured.
    const Vector3 lodged = axe->GetTransform()->Position();
    EXPECT_NEAR(lodged.x, axe->CollisionHit()->point.x, 1e-4f) << "at the hit point";
    RunSeconds(0.9f);
    EXPECT_FLOAT_EQ(axe->GetTransform()->Position().y, lodged.y);
    RunSeconds(0.5f);
    EXPECT_LT(axe->GetTransform()->Position().y, lodged.y) << "sinking";
    EXPECT_TRUE(axe->GetGameObject()->ActiveSelf());
    RunSeconds(1.7f);
    EXPECT_FALSE(axe->GetGameObject()->ActiveSelf()) << "turned off by its timer";
}

TEST_F(ThrownTest, AnAxeInAnEnemyStaysInItsColliderAndPushesIntoTheSurface)
{
    ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 4.5f});
    auto* axe = Launch<Brimrock::Combat::BulletAxeBehaviour>("Axe", Throw{});
    // The goblin is 3.5 units away, at most 0.35 s at speed 10, so the axe is lodged by now.
    RunSeconds(0.5f);
    const auto on = HitsOn(goblin);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0]->Damage(), 7);
    EXPECT_GT(on[0]->Force().x, 0.5f) << "into the surface it hit";
    EXPECT_EQ(axe->GetTransform()->Parent(), goblin->SkinHandler()->HitCollider()->GetTransform());
    // Now 2.5 s after the launch, and less than that since the hit, so the 3 seconds of the axe
    // are not over. One second later at least 3.15 s have passed since the hit, and it must be
    // off.
    RunSeconds(2.0f);
    EXPECT_TRUE(axe->GetGameObject()->ActiveSelf());
    RunSeconds(1.0f);
    EXPECT_FALSE(axe->GetGameObject()->ActiveSelf());
}

// The kit's arrow and axe draw a trail while they fly: on at launch, off at the hit, and
// emptied when the copy goes back to the pool, so no flight starts with an old streak.
TEST_F(ThrownTest, TheArrowsAndTheAxesTrailsDrawInFlightStopAtTheHitAndStartCleanNextTime)
{
    for (const char* name : {"Arrow", "Axe"}) {
        SCOPED_TRACE(name);
        SpawnEnemy("Goblin", {4.0f, 0.0f, 4.5f});
        // Launched through the flying behaviour that the arrow and the axe have in common, so one
        // body serves both names.
        auto* bullet = Launch<Brimrock::Combat::BulletFlyBehaviour>(name, Throw{});
        ASSERT_NE(bullet, nullptr);
        // The argument includes inactive children, so the trail is found whatever its state.
        auto* trail = bullet->GetGameObject()->GetComponentInChildren<Engine::TrailRenderer>(true);
        ASSERT_NE(trail, nullptr) << "the template carries a trail";
        // After 1.5 units the bullet is near x = 2, still well short of the goblin at 4.
        RunSeconds(0.15f);
        EXPECT_TRUE(trail->Enabled());
        EXPECT_GT(trail->PositionCount(), 2) << "points behind the flight";

        // Bounded to 120 frames, about 2 s, so a bullet that misses fails the next assertion and
        // does not hang the run.
        for (int frame = 0; frame < 120 && !bullet->CollisionHit(); ++frame) Engine::Runtime::Run(1);
        ASSERT_TRUE(bullet->CollisionHit());
        EXPECT_FALSE(trail->Enabled()) << "off at the hit";
        for (int frame = 0; frame < 300 && bullet->GetGameObject()->ActiveSelf(); ++frame) Engine::Runtime::Run(1);
        ASSERT_FALSE(bullet->GetGameObject()->ActiveSelf()) << "back in the pool";
        EXPECT_EQ(trail->PositionCount(), 0);

        // Flies along z = 2, while the first flight ran along z = 4.5. A leftover point would be
        // 2.5 off, far beyond the tolerance of 0.05.
        Throw elsewhere;
        elsewhere.from = {0.5f, 1.0f, 2.0f};
        auto* next = Launch<Brimrock::Combat::BulletFlyBehaviour>(name, elsewhere);
        ASSERT_NE(next, nullptr);
        auto* nextTrail = next->GetGameObject()->GetComponentInChildren<Engine::TrailRenderer>(true);
        RunSeconds(0.1f);
        EXPECT_TRUE(nextTrail->Enabled());
        // Without points the loop below would check nothing and pass.
        ASSERT_GT(nextTrail->PositionCount(), 0);
        for (const Vector3& point : nextTrail->GetPositions()) EXPECT_NEAR(point.z, 2.0f, 0.05f) << "only the new flight";
        next->TurnObjectOff();
    }
}

// A grenade lobbed onto the floor at x = 4.
class GrenadeTest : public ThrownTest {
protected:
    // Aims straight at the target and lets the curve add the arc. The default way is about 3.6
    // long and the range is 20, so the flight ends by meeting the ground and not by running out of
    // range.
    Brimrock::Combat::BulletGrenadeBehaviour* Lob(const std::function<void(BulletData&)>& settings = {},
                                                  Vector3 target = {4.5f, 0.0f, 4.5f}, int layer = LayerManager::EnemyLayer())
    {
        Throw t;
        t.from = {1.0f, 1.0f, 4.5f};
        t.direction = (target - t.from).Normalized();
        t.speed = 8.0f;
        t.range = 20.0f;
        t.curve = Engine::AnimationCurve({{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, -0.3f}});
        t.target = target;
        t.targetLayer = layer;
        return Launch<Brimrock::Combat::BulletGrenadeBehaviour>("Grenade", t, settings);
    }
    // The test room's floor is of the default layer: a grenade lands on map objects only.
    static void MapObjectGround()
    {
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->SetLayer(LayerManager::MapObjectLayer());
        // The top lies at -0.45 + 0.5 = 0.05, a little above the room's own floor at 0, so a
        // falling grenade meets this box first. It covers x and z from 0 to 9.
        ground->GetTransform()->SetPosition({4.5f, -0.45f, 4.5f});
        ground->AddComponent<Engine::BoxCollider>()->SetSize({9.0f, 1.0f, 9.0f});
    }
    void SetUp() override
    {
        // The base goes first: it sets up the events used in the next step.
        ThrownTest::SetUp();
        Keep(Events().LevelEvents().OnProjectileGroundHit()->Subscribe([this](Engine::Unit) { ++groundHits; }));
    }
    // Counts the ground hit event. A landing alone does not raise it: it stays 0 for a grenade
    // that lands and goes off with pushes on allies skipped.
    int groundHits = 0;
};

// The characters are placed after the landing, so their distances are exact and none of them
// stands in the grenade's way. At 1.7 the near goblin is inside the radius of 2, at 3 the far one
// is outside, and the hero at 1.5 is inside but on the thrower's side.
TEST_F(GrenadeTest, ItLandsBurnsItsFuseAndHitsTheTargetSideWithinHalfItsHitDistance)
{
    MapObjectGround();
    auto* grenade = Lob();
    for (int frame = 0; frame < 300 && !grenade->TimerActive(); ++frame) Engine::Runtime::Run(1);
    ASSERT_TRUE(grenade->TimerActive()) << "landed on the floor";
    const Vector3 at = grenade->GetTransform()->Position();
    ICharacterManager* near = SpawnEnemy("Goblin", {at.x + 1.7f, 0.0f, at.z});
    ICharacterManager* far = SpawnEnemy("Goblin", {at.x - 3.0f, 0.0f, at.z});
    // A bystander that stays where it is put: without its tree the Knight does not walk
    // into the goblin's blows.
    Data().Heroes()->GetInfo("Knight")->BehaviorSkill = nullptr;
    auto* hero = MakeHero("Knight");
    Place(hero, {at.x, 0.0f, at.z - 1.5f});
    RunSeconds(1.2f);
    EXPECT_FALSE(grenade->GetGameObject()->ActiveSelf()) << "back in the pool at once";
    const auto onNear = HitsOn(near);
    ASSERT_FALSE(onNear.empty());
    EXPECT_EQ(onNear[0]->Damage(), 7);
    EXPECT_GT(onNear[0]->Force().x, 0.9f) << "away from the blast";
    EXPECT_TRUE(HitsOn(far).empty()) << "outside the radius of 2";
    const auto onHero = HitsOn(hero);
    ASSERT_FALSE(onHero.empty()) << "the thrower's side is pushed";
    EXPECT_EQ(onHero[0]->Damage(), 0);
    EXPECT_EQ(groundHits, 1);
}

// The hero stands about one unit from the aim, well inside the blast radius, so the lack of hits
// comes from the setting and not from the distance.
TEST_F(GrenadeTest, SkippingAlliesLeavesTheThrowersSideAndTheCameraAlone)
{
    MapObjectGround();
    auto* grenade = Lob([](BulletData& d) {
        d.shouldSkipPushesAllies = true;
        d.explodeTimer = 0.0f;
    });
    auto* hero = MakeHero("Knight");
    Place(hero, {4.5f, 0.0f, 5.5f});
    bool exploded = false;
    for (int frame = 0; frame < 300 && !exploded; ++frame) {
        // Read before the frame, so that the grenade counts as exploded when it goes off in a
        // frame it began with a burning fuse. One that ends by its range has no fuse and would not
        // pass.
        const bool burning = grenade->TimerActive();
        Engine::Runtime::Run(1);
        // A fuse of 0 goes off at the step after the landing.
        if (burning) exploded = !grenade->GetGameObject()->ActiveSelf();
    }
    EXPECT_TRUE(exploded);
    EXPECT_TRUE(HitsOn(hero).empty());
    EXPECT_EQ(groundHits, 0);
}

TEST_F(GrenadeTest, OpenGroundNeverSetsItOff)
{
    // The room's floor is of the default layer: nothing to land on.
    auto* grenade = Lob();
    // The range of 20 at speed 8 lasts 2.5 s, so after 4 s the flight is over.
    RunSeconds(4.0f);
    EXPECT_FALSE(grenade->TimerActive());
    EXPECT_FALSE(grenade->GetGameObject()->ActiveSelf()) << "gone at the end of its range";
    EXPECT_EQ(groundHits, 0);
    EXPECT_TRUE(hits.empty());
}

// The timer counts down. After 6 frames of a fuse of 0.5 about 0.4 is left and after 3 more about
// 0.35, while a restart by the wall would lift it above 0.4 again.
TEST_F(GrenadeTest, ASecondObstacleDuringTheFuseIsIgnored)
{
    MapObjectGround();
    auto* grenade = Lob([](BulletData& d) { d.explodeTimer = 0.5f; });
    for (int frame = 0; frame < 300 && !grenade->TimerActive(); ++frame) Engine::Runtime::Run(1);
    ASSERT_TRUE(grenade->TimerActive());
    Engine::Runtime::Run(6); // 0.1 s of fuse
    const float left = grenade->CurrentTimer();
    // The wall is put right on the grenade, so the two overlap at once.
    Wall(grenade->GetTransform()->Position());
    Engine::Runtime::Run(3);
    EXPECT_LT(grenade->CurrentTimer(), left) << "the fuse burns on, not restarted";
}

TEST_F(GrenadeTest, TheLandingMarkerGrowsWithTheFlight)
{
    MapObjectGround();
    // A far target, so that half of the way is reached while the grenade is still in the air.
    auto* grenade = Lob({}, {8.0f, 0.0f, 4.5f});
    auto* scaler = grenade->DamageZoneScaler();
    ASSERT_NE(scaler, nullptr) << "the marker effect carries a scaler";
    while (grenade->Progress() < 0.5f) Engine::Runtime::Run(1);
    const float progress = (grenade->CurrentDistance() - 0.0f) / grenade->GetBulletRange();
    // The marker shows the progress of the step before the last move.
    EXPECT_NEAR(scaler->GetTransform()->LocalScale().x, 0.5f, 0.1f);
    EXPECT_LE(scaler->GetTransform()->LocalScale().x, progress);
}

} // namespace CombatTest
