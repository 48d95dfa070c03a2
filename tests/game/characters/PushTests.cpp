// Knock-back over the real engine: the kit's goblin (pushable, mass 1, drag 1) assembled
// by the asset services takes hits with push settings of our choosing. A physical push is
// read back from the body's velocity after the step that applied it: F / m x dt, plus
// gravity, times the drag factor, while the body is clear of the floor.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/characters/physics/CharacterPushHandler.h"
#include "game/characters/physics/KinematicPushHandler.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace CharactersTest {

namespace {

using Brimrock::Character::CharacterPushHandler;
using Brimrock::Character::PushParameters;
using Brimrock::Character::PushParametersPtr;
using Engine::Vector3;

// Makes settings for a push that the physics body carries out. The slide and death fields keep
// their defaults, and a variance of 0 leaves the force exact, so a test can compare velocities to
// a thousandth.
PushParametersPtr Physical(float force, float up, float variance = 0.0f)
{
    auto push = std::make_shared<PushParameters>();
    push->physicPush = true;
    push->pushForce = force;
    push->pushUpForce = up;
    push->pushForceVariancePercent = variance;
    return push;
}

// Makes settings for a slide along the floor: `tiles` is the distance, one world unit per tile,
// and `time` its length in seconds. physicPush keeps its default, and so do the death-push fields,
// which is why even Slide(0, 0) can still push a body that the hit kills.
PushParametersPtr Slide(float tiles, float time)
{
    auto push = std::make_shared<PushParameters>();
    push->pushTiles = tiles;
    push->pushTime = time;
    return push;
}

// Records what the push handlers report, in order of arrival, so that tests can count events as
// well as look at bodies.
class PushTest : public CharactersTest {
protected:
    // The base set-up runs first. The listeners capture `this`, so they must be gone before the
    // fixture object is.
    void SetUp() override
    {
        CharactersTest::SetUp();
        auto& characters = Events().CharacterEvents();
        const auto id = Brimrock::Services::Events::ListenerId::Of(this);
        characters.OnCharacterPushed().Add(id, [this](Engine::Object* sender) { pushed.push_back(sender); });
        characters.OnCharacterAwakenAfterPush().Add(id, [this](Engine::Object* sender) { woken.push_back(sender); });
        // This subscription is handed to Keep, while the two listeners above are taken off by id
        // in TearDown.
        Keep(characters.CharacterDamaged()->Subscribe(
            [this](const Brimrock::Services::Events::CharacterDamagedInfoPtr& info) { hits.push_back(info); }));
    }
    // ListenerId::Of(this) gives the id used in SetUp, so the removal finds the same listeners. It
    // comes before the base tear-down.
    void TearDown() override
    {
        auto& characters = Events().CharacterEvents();
        const auto id = Brimrock::Services::Events::ListenerId::Of(this);
        characters.OnCharacterPushed().Remove(id);
        characters.OnCharacterAwakenAfterPush().Remove(id);
        CharactersTest::TearDown();
    }

    // The goblin's record, as the next goblin made will read it.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> GoblinRecord()
    {
        // A test changes the returned record before it calls Goblin(), because the options have to
        // be in place when the goblin is made.
        return Engine::Resources::Load<Brimrock::Data::EnemyInfo>(Data().Enemies()->GetInfoPath("Goblin"));
    }
    // A goblin whose push handler has started.
    EnemyManager* Goblin(const Vector3& at = {4.5f, 0.0f, 4.5f})
    {
        EnemyManager* goblin = MakeEnemy("Goblin", at);
        Engine::Runtime::Run(1);
        return goblin;
    }
    static CharacterPushHandler* PushesOf(ICharacterManager* character)
    {
        return character->Root()->GetComponent<CharacterPushHandler>();
    }
    // Raises the damage event directly, with no attack behind it. `force` gives the direction and
    // `push` the strength or distance; a null `push` is a hit without any push settings.
    static void PushHit(ICharacterManager* target, int damage, const Vector3& force, const PushParametersPtr& push,
                        Engine::GameObject* by = nullptr)
    {
        Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
            nullptr, target, damage, false, force, push, by, DamageType::None, false));
    }
    static int Health(ICharacterManager* character) { return character->StatsHandler()->Health(); }
    // Steps until the body moves, then its velocity.
    static Vector3 VelocityAfterPush(Engine::Rigidbody* body)
    {
        // The hit only queues the force and a physics step applies it, so the velocity is still
        // exactly zero right after PushHit. The loop gives up after five steps and then returns
        // zero, which fails the comparison in the caller instead of hanging.
        for (int frame = 0; frame < 5 && body->Velocity().SqrMagnitude() == 0.0f; ++frame) Engine::Runtime::Run(1);
        return body->Velocity();
    }
    // The velocity one step of a force gives a body of mass 1 and drag 1 in the air.
    static Vector3 Expected(const Vector3& force)
    {
        const float dt = Engine::Time::FixedDeltaTime();
        // Force and gravity are added first and the drag factor then scales both. For a step of
        // 0.02 s, a force of 500 along x gives 500 x 0.02 = 10, times 0.98 = 9.8.
        return (force * dt + Engine::Physics::gravity * dt) * (1.0f - dt);
    }
    int PushCount(const ICharacterManager* character) const
    {
        int n = 0;
        // The sender and the character come as pointers of different types, so IsSameObject
        // compares them rather than a plain ==.
        for (Engine::Object* sender : pushed) n += Brimrock::Services::Events::IsSameObject(sender, character) ? 1 : 0;
        return n;
    }

    std::vector<Engine::Object*> pushed;
    std::vector<Engine::Object*> woken;
    std::vector<Brimrock::Services::Events::CharacterDamagedInfoPtr> hits;
};

// Compares each axis on its own, so a failure shows which component is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

} // namespace

TEST_F(PushTest, APhysicalHitWithoutVariancePushesWithExactlyItsForcesAndHandsTheBodyBackAtRest)
{
    // No patterns: a pattern that starts mid-push holds the body at its height.
    GoblinRecord()->behaviourPatterns.clear();
    EnemyManager* goblin = Goblin({4.5f, 3.0f, 4.5f}); // in the air, clear of the floor
    CharacterPushHandler* pushes = PushesOf(goblin);
    ASSERT_NE(pushes, nullptr) << "a pushable record gets a push handler";
    Engine::Rigidbody* body = pushes->Body();
    ASSERT_TRUE(body->IsKinematic());
    // The direction (2, 5, 0) loses its height and becomes (1, 0, 0). The body then gets 500 along
    // x and 250 upwards, so neither the length nor the y of the hit's vector affects the strength.
    PushHit(goblin, 1, {2.0f, 5.0f, 0.0f}, Physical(500.0f, 250.0f));
    EXPECT_EQ(PushCount(goblin), 1);
    EXPECT_FALSE(body->IsKinematic());
    ExpectNear(VelocityAfterPush(body), Expected({500.0f, 250.0f, 0.0f}), "flattened and normalised, then 500 and 250");
    EXPECT_TRUE(pushes->Physic()->IsPushing());

    // Long enough for the rise, the fall from 3 units up and the settling on the floor. The
    // handler gives the body back only once it rests.
    RunSeconds(4.0f);
    EXPECT_FALSE(pushes->Physic()->IsPushing()) << "it came to rest on the floor";
    EXPECT_TRUE(body->IsKinematic()) << "back as it was";
    EXPECT_EQ(body->Constraints(), Engine::RigidbodyConstraints::FreezeRotation);
    // Exactly one wake-up for one push: the event marks the moment the body is handed back.
    ASSERT_EQ(woken.size(), 1u);
    EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(woken[0], goblin));
}

TEST_F(PushTest, HitsWithoutAUsablePushDoNothing)
{
    EnemyManager* goblin = Goblin();
    EnemyManager* other = Goblin({1.5f, 0.0f, 1.5f});
    struct Case {
        const char* what;
        ICharacterManager* target;
        Vector3 force;
        PushParametersPtr push;
    };
    // The count is never reset between the cases, so 0 has to hold for all hits so far and not
    // just for the latest one.
    for (const Case& c : {Case{"no settings", goblin, Vector3::right, nullptr},
                          Case{"a physical push of force 0", goblin, Vector3::right, Physical(0.0f, 250.0f)},
                          Case{"a slide of no tiles", goblin, Vector3::right, Slide(0.0f, 0.3f)},
                          Case{"a zero force vector", goblin, Vector3::zero, Slide(1.0f, 0.3f)}}) {
        PushHit(c.target, 1, c.force, c.push);
        EXPECT_EQ(PushCount(goblin), 0) << c.what;
    }
    // A zero force does not push even when it kills.
    PushHit(goblin, 10000, Vector3::zero, Physical(500.0f, 250.0f));
    EXPECT_TRUE(goblin->StatsHandler()->IsDead());
    // These settings would give a death push if the hit had a direction, so the zero vector alone
    // prevents it.
    EXPECT_FALSE(PushesOf(goblin)->IsDeathPushed());
    // Another character's hit is not this one's.
    PushHit(other, 1, Vector3::right, Slide(1.0f, 0.2f));
    EXPECT_EQ(PushCount(other), 1);
    EXPECT_FALSE(PushesOf(goblin)->Kinematic()->IsPushing);
}

TEST_F(PushTest, AKillingHitGivesADeathPushThatLeavesTheBodyPhysicalAndASecondOneMultipliesAgain)
{
    // Lets a body that is already dead take further death pushes. It must be set before the goblin
    // is made.
    GoblinRecord()->usePushAfterDeath = true;
    EnemyManager* goblin = Goblin({4.5f, 3.0f, 4.5f});
    CharacterPushHandler* pushes = PushesOf(goblin);
    Engine::Rigidbody* body = pushes->Body();
    // Its own push is empty: the death fields of the same settings still push.
    PushHit(goblin, 10000, Vector3::right, Slide(0.0f, 0.0f));
    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    EXPECT_TRUE(pushes->IsDeathPushed());
    EXPECT_EQ(PushCount(goblin), 0) << "no push event for a death push";
    // The multiplier starts at 1 and takes a factor of 0.8 with each death push, so it also tells
    // how many there were: 0.8 after one, 0.64 after two.
    EXPECT_FLOAT_EQ(pushes->Physic()->DeathPushMultiplier(), 0.8f);
    const Vector3 v = VelocityAfterPush(body);
    // The default death forces, 2000 along the hit and 1000 up, are scaled by 0.8 to 1600 and 800.
    // The z component is left out of the comparison.
    ExpectNear({v.x, v.y, 0.0f}, Expected({1600.0f, 800.0f, 0.0f}), "2000 and 1000 times 0.8");
    EXPECT_FALSE(body->IsKinematic());

    // The goblin is dead already, so this hit counts as a push after death and brings the
    // multiplier to 0.64.
    PushHit(goblin, 5, Vector3::right, Slide(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(pushes->Physic()->DeathPushMultiplier(), 0.8f * 0.8f);
    RunSeconds(3.0f);
    EXPECT_FALSE(body->IsKinematic()) << "a death push never hands the body back";
    EXPECT_TRUE(woken.empty());
}

// usePushAfterDeath is left alone here. The multiplier stays at 0.8 after the second hit, which
// shows that only the killing hit pushed.
TEST_F(PushTest, WithoutAfterDeathOptionsTheBodyTakesOneDeathPushOnly)
{
    EnemyManager* goblin = Goblin();
    PushHit(goblin, 10000, Vector3::right, Slide(0.5f, 0.2f));
    EXPECT_FLOAT_EQ(PushesOf(goblin)->Physic()->DeathPushMultiplier(), 0.8f);
    PushHit(goblin, 5, Vector3::right, Slide(0.5f, 0.2f));
    EXPECT_FLOAT_EQ(PushesOf(goblin)->Physic()->DeathPushMultiplier(), 0.8f);
}

TEST_F(PushTest, AnEnemyThatIgnoresPushesIsPushedBackwardsOnceItsOverkillEnds)
{
    auto record = GoblinRecord();
    // With this set, the killing hit below gives no death push, although it has both a direction
    // and a force.
    record->ignorePushes = true;
    record->enableOverkill = true;
    record->duration = 60.0f; // its phase outlasts the test
    EnemyManager* goblin = Goblin({4.5f, 3.0f, 4.5f});
    CharacterPushHandler* pushes = PushesOf(goblin);
    PushHit(goblin, 10000, Vector3::right, Physical(500.0f, 250.0f));
    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    EXPECT_FALSE(pushes->IsDeathPushed()) << "nothing at its death";
    // Read before the overkill event, so the push is measured against the way the goblin faced
    // beforehand.
    const Vector3 facing = goblin->Root()->GetTransform()->Forward();
    Events().CharacterEvents().OverkillCharacter(
        std::make_shared<Brimrock::Level::OverkilledEventData>(goblin, true, false));
    EXPECT_TRUE(pushes->IsDeathPushed());
    EXPECT_FLOAT_EQ(pushes->Physic()->DeathPushMultiplier(), 0.8f);
    // A negative dot product means that the velocity points against the facing. The exact speed is
    // not checked.
    EXPECT_LT(Vector3::Dot(VelocityAfterPush(pushes->Body()), facing), 0.0f) << "backwards";
    Events().CharacterEvents().OverkillCharacter(
        std::make_shared<Brimrock::Level::OverkilledEventData>(goblin, true, false));
    EXPECT_FLOAT_EQ(pushes->Physic()->DeathPushMultiplier(), 0.8f * 0.8f) << "each overkill end pushes";
}

TEST_F(PushTest, DelayedPushesGatherTheHitsOfTheirWindowIntoOneSlide)
{
    auto record = GoblinRecord();
    record->useDelayedPush = true;
    // Hits within 0.2 s are added up before the slide starts. The two limits below are wide enough
    // for the first four hits, which reach 1.2 s and 2 units.
    record->accumulationDelay = 0.2f;
    record->maxPushTime = 2.0f;
    record->maxPushDistance = 50.0f;
    EnemyManager* goblin = Goblin();
    auto* slide = PushesOf(goblin)->Kinematic();
    const Vector3 start = goblin->Root()->GetTransform()->Position();
    // Three equal hits add up to 3 x 0.3 = 0.9 s and 3 x 0.5 = 1.5 units.
    for (int hit = 0; hit < 3; ++hit) PushHit(goblin, 1, Vector3::right, Slide(0.5f, 0.3f));
    EXPECT_TRUE(slide->IsAccumulating());
    EXPECT_FALSE(slide->IsPushing);
    EXPECT_NEAR(slide->SlideTime(), 0.9f, 1e-5f);
    EXPECT_NEAR(slide->EndPushPoint().x - start.x, 1.5f, 1e-4f) << "along the summed offsets";
    PushHit(goblin, 1, Vector3::right, Slide(0.5f, 0.3f));
    EXPECT_NEAR(slide->SlideTime(), 1.2f, 1e-5f);
    RunSeconds(0.25f);
    EXPECT_TRUE(slide->IsPushing) << "released when the window closed";
    // Each gathered hit raises its own pushed event, though together they make one slide and so
    // one wake-up.
    EXPECT_EQ(PushCount(goblin), 4);
    // The slide lasts the summed 1.2 s, so it is over by now, and the goblin has gone 4 x 0.5 = 2
    // units.
    RunSeconds(1.3f);
    EXPECT_FALSE(slide->IsPushing);
    EXPECT_NEAR(goblin->Root()->GetTransform()->Position().x - start.x, 2.0f, 0.05f);
    EXPECT_EQ(woken.size(), 1u);

    // A hit that brings the gathered time to the limit starts the slide at once.
    PushHit(goblin, 1, Vector3::left, Slide(0.5f, 1.0f));
    // 1.0 + 1.0 reaches maxPushTime, which is 2, so the slide starts within this call and no step
    // is needed for the window to close.
    PushHit(goblin, 1, Vector3::left, Slide(0.5f, 1.0f));
    EXPECT_TRUE(slide->IsPushing);
    EXPECT_FALSE(slide->IsAccumulating());
}

TEST_F(PushTest, ASlideOfNoTimeEndsAtItsFirstStepWithoutMoving)
{
    EnemyManager* goblin = Goblin();
    const Vector3 start = goblin->Root()->GetTransform()->Position();
    // A time of 0 still counts as a usable push, unlike a distance of 0: it starts, ends at the
    // next step and raises the wake-up event, but the one tile is not covered.
    PushHit(goblin, 1, Vector3::right, Slide(1.0f, 0.0f));
    EXPECT_TRUE(PushesOf(goblin)->Kinematic()->IsPushing);
    RunSeconds(0.1f);
    EXPECT_FALSE(PushesOf(goblin)->Kinematic()->IsPushing);
    EXPECT_EQ(woken.size(), 1u);
    EXPECT_NEAR(goblin->Root()->GetTransform()->Position().x, start.x, 1e-4f);
}

// The wall's face is at x = 5.9. Navigation keeps a character its agent radius (the slide
// probe's radius) from a wall, so a hit often finds it touching one already: a cast from
// there never sees that wall, and the slide went on into it, out of every hero's reach.
TEST_F(PushTest, ASlideStopsAtAWallInsteadOfCarryingTheBodyThroughIt)
{
    using Brimrock::Character::KinematicPushHandler;
    const float face = 5.9f;
    // The nearest x to the wall that a body's centre may have, one probe radius short of the face.
    const float edge = face - KinematicPushHandler::WallCheckRadius;
    struct Case {
        const char* name;
        float startX;
        Vector3 push;
        float minX; // where the slide gets to at least
    };
    // minX proves movement only in the first case. In the other two the goblin starts at the edge
    // already, and the bound says that it is not thrown back.
    const Case cases[] = {
        {"from afar", 4.5f, Vector3::right, 5.0f},
        {"from the walkable edge, straight at the wall", edge, Vector3::right, edge - 0.01f},
        {"from the walkable edge, slantwise", edge, Vector3(1.0f, 0.0f, 1.0f).Normalized(), edge - 0.01f},
    };
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->SetLayer(Brimrock::Services::LayerManager::HighObstacleLayer());
    // The box is 0.2 thick, so a centre at 6.0 puts its near face at 5.9. It spans z from 0.5 to
    // 8.5, so the slantwise slide, which could reach about z = 7.3, cannot pass its end.
    wall->GetTransform()->SetPosition({face + 0.1f, 1.0f, 4.5f});
    wall->AddComponent<Engine::BoxCollider>()->SetSize({0.2f, 2.0f, 8.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        woken.clear();
        EnemyManager* goblin = Goblin({c.startX, 0.0f, 4.5f});
        // Four tiles would take the goblin from 4.5 to 8.5, well past the wall, so only the wall
        // can end the slide short.
        PushHit(goblin, 1, c.push, Slide(4.0f, 0.4f));
        RunSeconds(0.6f);
        EXPECT_FALSE(PushesOf(goblin)->Kinematic()->IsPushing) << "ended at the wall";
        const float x = goblin->Root()->GetTransform()->Position().x;
        EXPECT_GT(x, c.minX) << "it slid up to the wall";
        EXPECT_LE(x, edge + 0.01f) << "and stays on the walkable side, clear of it";
        EXPECT_EQ(woken.size(), 1u);
        // Removed, with a step run, before the next case puts its own goblin on the same line.
        Engine::Destroy(goblin->Root());
        Engine::Runtime::Run(1);
    }
}

TEST_F(PushTest, APushedBodyPassesAStrongPushOnToTheEnemyItBumpsAwayFromItself)
{
    struct Case {
        float force;
        bool chains;
    };
    // One force above and one below the strength at which a push is passed on. The exact threshold
    // lies somewhere between 900 and 2000 and is not pinned here.
    for (const Case& c : {Case{2000.0f, true}, Case{900.0f, false}}) {
        EnemyManager* a = Goblin({2.0f, 0.0f, 4.5f});
        EnemyManager* b = Goblin({3.6f, 0.0f, 4.5f});
        // Drops the hits of the round before, which could otherwise be searched for this round's
        // chain.
        hits.clear();
        PushHit(a, 1, Vector3::right, Physical(c.force, 0.0f));
        RunSeconds(0.5f);
        Brimrock::Services::Events::CharacterDamagedInfoPtr chain;
        for (const auto& hit : hits)
            // Bumping into an enemy mid-move also reports a plain contact hit: only a hit
            // that carries a push is the chain.
            if (hit->Target() == b && hit->PushSettings()) chain = hit;
        // Checks both directions: the strong push must produce a chained hit and the weak one must
        // not. Only the first has details to look at.
        ASSERT_EQ(chain != nullptr, c.chains) << c.force;
        if (chain) {
            EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(chain->Sender(), a));
            EXPECT_EQ(chain->Damage(), 0);
            EXPECT_EQ(chain->DamageObject, a->Root());
            EXPECT_GT(chain->Force().x, 0.0f) << "away from the pusher";
            EXPECT_FLOAT_EQ(chain->Force().y, 0.0f);
            ASSERT_TRUE(chain->PushSettings());
            // A tenth of the force is passed on: 2000 becomes 200. The chained hit itself does no
            // damage.
            EXPECT_FLOAT_EQ(chain->PushSettings()->pushForce, c.force * 0.1f);
        }
        Engine::Destroy(a->Root());
        Engine::Destroy(b->Root());
        Engine::Runtime::Run(1);
    }
}

TEST_F(PushTest, AHeroPushedWhenTheSquadIsPlacedIsPlacedAllTheSame)
{
    HeroManager* hero = MakeHero("Knight");
    Engine::Runtime::Run(1);
    // The slide lasts a full second, so it is still running when the hero is warped.
    PushHit(hero, 1, Vector3::right, Slide(0.5f, 1.0f));
    ASSERT_TRUE(PushesOf(hero)->Kinematic()->IsPushing);
    auto* mover = dynamic_cast<Brimrock::Character::HeroNavMeshMovementController*>(hero->MovementController());
    ASSERT_NE(mover, nullptr);
    mover->WarpHero({2.0f, 0.0f, 7.0f});
    // Read without a step in between, so the warp has to take effect at once, in spite of the
    // slide.
    const Vector3 at = hero->Root()->GetTransform()->Position();
    EXPECT_NEAR(at.x, 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, 7.0f, 1e-4f);
}

TEST_F(PushTest, AHeroIsNeverTippedAndTakesNoSlideOnceDead)
{
    HeroManager* hero = MakeHero("Knight");
    HeroManager* doomed = MakeHero("Knight");
    Engine::Runtime::Run(1);
    auto* pushes = PushesOf(hero);
    ASSERT_NE(pushes, nullptr) << "every hero has a push handler";
    auto* skin = hero->SkinHandler()->SkinRoot();
    const Engine::Quaternion before = skin->LocalRotation();
    PushHit(hero, 1, Vector3::right, Slide(0.5f, 0.3f));
    RunSeconds(0.5f);
    // Compared after the 0.3 s slide is over, so the skin has to end with the very rotation it
    // began with.
    EXPECT_EQ(skin->LocalRotation(), before);
    // Heroes are not killed by one hit from full health: the fall comes first.
    Stats fall;
    fall.hp = -1000000;
    // Kills the hero through its stats, without a hit, so no push is involved in the death itself.
    doomed->StatsHandler()->ChangeCurrentStats(fall, true);
    ASSERT_TRUE(doomed->StatsHandler()->IsDead());
    PushHit(doomed, 1, Vector3::right, Slide(0.5f, 0.3f));
    // The same settings that slide a living hero give a dead one a death push instead, here from
    // the first hit after its death.
    EXPECT_FALSE(PushesOf(doomed)->Kinematic()->IsPushing);
    EXPECT_TRUE(PushesOf(doomed)->IsDeathPushed());
}

} // namespace CharactersTest
