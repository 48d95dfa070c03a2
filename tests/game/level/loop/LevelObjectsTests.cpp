// Level objects: attacking obstacles (hits, cycles on real time, difficulty damage, who
// is taken), the exit arc that opens when the room is cleared and fires once, and the
// automatic final-walk trigger.
#include "tests/game/level/loop/LevelFixture.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/objects/ExitArc.h"
#include "game/level/objects/LevelMarkers.h"
#include "game/level/objects/Obstacles.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/PoolItem.h"
#include "game/services/pool/SceneObjectPool.h"

#include <cmath>
#include <limits>

using namespace LevelTest;
using namespace Brimrock::Level;
using Brimrock::Services::LayerManager;

// Stand-ins for the squad's managers.
namespace LevelTestDoubles {
class HeroManager final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {
public:
    bool IsHero() const override { return true; }
};
class EnemyManager final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {};
} // namespace LevelTestDoubles

BRIM_COMPONENT(LevelTestDoubles::HeroManager, "LevelTest")
BRIM_COMPONENT(LevelTestDoubles::EnemyManager, "LevelTest")

namespace {

using LevelTestDoubles::EnemyManager;
using LevelTestDoubles::HeroManager;

struct Hit {
    Brimrock::Character::ICharacterManager* target;
    int damage;
    float time; // unscaled
};

class LevelObjects : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        hits_ = Events().CharacterEvents().CharacterDamaged()->Subscribe(
            [this](const Brimrock::Services::Events::CharacterDamagedInfoPtr& info) {
                hits.push_back({info->Target(), info->Damage(), Engine::Time::UnscaledTime()});
            });
    }
    void TearDown() override
    {
        hits_->Dispose();
        LevelFixture::TearDown();
    }

    // A character root on the player layer with a collider, its manager of class M.
    template <class M>
    std::pair<M*, Engine::Collider*> Character(const Engine::Vector3& at = Engine::Vector3::zero)
    {
        Engine::GameObject* root = Engine::GameObject::Create(std::string("Character ") + std::to_string(count_++));
        root->SetLayer(LayerManager::PlayerLayer());
        root->GetTransform()->SetPosition(at);
        auto* collider = root->AddComponent<Engine::SphereCollider>();
        collider->SetRadius(0.3f);
        auto* body = root->AddComponent<Engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        return {root->AddComponent<M>(), collider};
    }

    // An obstacle of class O with the kit's spikes record, made the way a template copy is
    // (its fields set before it wakes).
    template <class O>
    O* Obstacle(const Engine::Vector3& at = Engine::Vector3(20, 0, 20))
    {
        Engine::GameObject* go = Engine::GameObject::Create("Obstacle");
        go->SetActive(false);
        go->GetTransform()->SetPosition(at);
        auto* trigger = go->AddComponent<Engine::BoxCollider>();
        trigger->SetIsTrigger(true);
        auto* obstacle = go->AddComponent<O>();
        obstacle->type = Brimrock::Data::AttackingObstaclesTypes::Spikes;
        go->SetActive(true);
        return obstacle;
    }

    static const Brimrock::Data::ObstacleInfo& SpikesRecord()
    {
        return Brimrock::Data::DataHub::Instance().ObstaclesData()->obstacleInfos.At(
            Brimrock::Data::AttackingObstaclesTypes::Spikes);
    }
    // The kit's spikes record with one change, for the obstacles made afterwards.
    static void SetCanHitEnemy(bool value)
    {
        auto& table = Brimrock::Data::DataHub::Instance().ObstaclesData()->obstacleInfos;
        Brimrock::Data::ObstacleInfo info = table.At(Brimrock::Data::AttackingObstaclesTypes::Spikes);
        info.canHitEnemy = value;
        table.Remove(Brimrock::Data::AttackingObstaclesTypes::Spikes);
        table.Add(Brimrock::Data::AttackingObstaclesTypes::Spikes, info);
    }
    static Brimrock::Data::Location& CurrentLocation()
    {
        return *Brimrock::Data::DataHub::Instance().Locations()->CurrentLocation();
    }

    std::vector<Hit> hits;

private:
    Engine::DisposablePtr hits_;
    int count_ = 0;
};

} // namespace

TEST_F(LevelObjects, AnObstacleDealsItsDamageTimesTheTruncatedDifficulty)
{
    struct Case {
        float difficulty;
        int damage;
    };
    ASSERT_EQ(SpikesRecord().damageAmount, 10);
    const int most = std::numeric_limits<int>::max();
    // Content may give any difficulty: the product saturates, never overflows.
    for (const Case c : {Case{1.0f, 10}, Case{1.5f, 10}, Case{1.9f, 10}, Case{2.0f, 20}, Case{3.7f, 30}, Case{0.5f, 0},
                         Case{1e10f, most}, Case{3e8f, most}, Case{-1e10f, std::numeric_limits<int>::min()},
                         Case{NAN, 0}}) {
        CurrentLocation().startDifficulty = c.difficulty; // room 0 plays the start of the ramp
        auto* obstacle = Obstacle<StaticObstacle>();
        auto [hero, collider] = Character<HeroManager>();
        hits.clear();
        obstacle->OnTriggerEnter(collider);
        ASSERT_EQ(hits.size(), 1u) << c.difficulty;
        EXPECT_EQ(hits[0].damage, c.damage) << c.difficulty;
        EXPECT_EQ(hits[0].target, hero);
        obstacle->OnTriggerExit(collider);
    }
}

TEST_F(LevelObjects, AStaticObstacleHitsAtOnceThenEveryWaitUntilAPlayerColliderLeaves)
{
    auto* obstacle = Obstacle<StaticObstacle>();
    auto [first, firstCollider] = Character<HeroManager>();
    auto [second, secondCollider] = Character<HeroManager>();
    const float wait = SpikesRecord().damageWaitTime; // 0.3 s
    obstacle->OnTriggerEnter(firstCollider);
    obstacle->OnTriggerEnter(secondCollider); // the last one in is the one hit
    RunSeconds(wait * 2 + 0.05f);
    ASSERT_EQ(hits.size(), 4u) << "once per entry, then every wait";
    EXPECT_EQ(hits[3].target, second);

    // One of the two leaves: the obstacle lets go, though a hero still stands in it.
    obstacle->OnTriggerExit(firstCollider);
    RunSeconds(wait * 3);
    EXPECT_EQ(hits.size(), 4u);
    EXPECT_EQ(obstacle->Enemy(), nullptr);
}

TEST_F(LevelObjects, OnlyHeroesAreTakenUnlessTheRecordLetsObstaclesHitEnemies)
{
    struct Case {
        bool hero;
        bool canHitEnemy;
        bool hit;
    };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true}}) {
        SetCanHitEnemy(c.canHitEnemy);
        auto* obstacle = Obstacle<StaticObstacle>();
        Engine::Collider* collider = c.hero ? Character<HeroManager>().second : Character<EnemyManager>().second;
        hits.clear();
        obstacle->OnTriggerEnter(collider);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u) << "hero " << c.hero << ", canHitEnemy " << c.canHitEnemy;
    }
    // A collider without a character, or off the player layer, is ignored.
    auto* obstacle = Obstacle<StaticObstacle>();
    Engine::GameObject* stone = Engine::GameObject::Create("Stone");
    stone->SetLayer(LayerManager::PlayerLayer());
    obstacle->OnTriggerEnter(stone->AddComponent<Engine::SphereCollider>());
    auto [hero, collider] = Character<HeroManager>();
    collider->GetGameObject()->SetLayer(LayerManager::EnemyLayer());
    hits.clear();
    obstacle->OnTriggerEnter(collider);
    EXPECT_TRUE(hits.empty());
}

TEST_F(LevelObjects, AToggleObstacleWaitsItsTileDelayThenSleepsAndAttacksOnRealTime)
{
    struct Case {
        std::vector<float> parameters;
        float firstAttack; // seconds after it was enabled
    };
    const auto& record = SpikesRecord(); // sleep 1 s, attack 1 s, hits every 0.3 s
    for (const Case& c : {Case{{}, 0.1f + 1.0f}, Case{{2.5f}, 0.1f + 2.5f + 1.0f}, Case{{-1.0f}, 0.1f + 1.0f}}) {
        LevelController* level = StartLevelAndFirstRoom();
        // The kit's room 1 has spikes at cell (4, 0, 8); give that tile the case's parameters.
        const Engine::Vector3 cell(4.5f, 0.0f, 8.5f);
        level->CurrentMapData()->GetTile(cell)->parameters = c.parameters;
        Engine::Time::SetTimeScale(0.0f); // the cycle runs on real time
        auto [hero, collider] = Character<HeroManager>(cell);
        const float enabled = Engine::Time::UnscaledTime();
        auto* obstacle = Obstacle<ToggleObstacle>(cell);
        obstacle->OnTriggerEnter(collider); // during the first wait: no hit
        hits.clear();
        RunSeconds(c.firstAttack + record.attackTime + record.sleepTime + 0.05f);

        // One attack phase: a hit at its start and every 0.3 s until the next sleep (4 hits),
        // then a full sleep, then the next attack.
        ASSERT_EQ(hits.size(), 5u) << c.firstAttack;
        EXPECT_NEAR(hits[0].time - enabled, c.firstAttack, 0.04f);
        EXPECT_NEAR(hits[3].time - hits[0].time, 3 * record.damageWaitTime, 0.04f);
        EXPECT_NEAR(hits[4].time - hits[0].time, record.attackTime + record.sleepTime, 0.04f);
        EXPECT_TRUE(obstacle->AttackState());
        EXPECT_FLOAT_EQ(obstacle->Delay(), c.parameters.empty() ? 0.0f : c.parameters[0]);

        Engine::Time::SetTimeScale(1.0f);
        Levels()->DisposeActiveLevel();
        Engine::DestroyImmediate(obstacle->GetGameObject());
        Engine::DestroyImmediate(collider->GetGameObject());
        Engine::Runtime::Step();
    }
}

TEST_F(LevelObjects, AHeroEnteringADuringTheAttackIsHitAtOnceAndTheTimerRestarts)
{
    auto* obstacle = Obstacle<ToggleObstacle>();
    RunSeconds(0.1f + 1.0f + 0.15f); // into the first attack phase, no one inside
    ASSERT_TRUE(obstacle->AttackState());
    auto [hero, collider] = Character<HeroManager>();
    const float entered = Engine::Time::UnscaledTime();
    obstacle->OnTriggerEnter(collider);
    RunSeconds(0.35f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].time, entered, 0.001f);
    EXPECT_NEAR(hits[1].time - entered, 0.3f, 0.04f);
}

// The attack effect is the pool's: each sleep gives it back, and the next attack plays the
// same object again instead of the pool making a new one every cycle.
TEST_F(LevelObjects, AToggleObstacleGivesItsAttackEffectBackToThePoolAtEachSleep)
{
    StartLevelAndFirstRoom();
    auto* obstacle = Obstacle<ToggleObstacle>();
    Engine::GameObject* vfxRoot = Engine::GameObject::Create("VfxRoot");
    vfxRoot->GetTransform()->SetParent(obstacle->GetTransform());
    obstacle->vfxRoot = vfxRoot->GetTransform();
    Engine::Handle<Engine::GameObject> stray(Engine::GameObject::Create("Stray"));
    stray->GetTransform()->SetParent(vfxRoot->GetTransform());

    const auto effectUnderRoot = [&]() -> Engine::GameObject* {
        for (Engine::Transform* child : vfxRoot->GetTransform()->Children())
            if (child->GetGameObject()->GetComponent<Brimrock::Services::PoolItem>()) return child->GetGameObject();
        return nullptr;
    };
    RunSeconds(0.1f + 1.0f + 0.15f); // into the first attack phase
    ASSERT_TRUE(obstacle->AttackState());
    Engine::Handle<Engine::GameObject> effect(effectUnderRoot());
    ASSERT_TRUE(effect.IsAlive());
    const std::string path = effect->GetComponent<Brimrock::Services::PoolItem>()->Path();
    const std::size_t listed = Brimrock::Services::SceneObjectPool::Count(path);

    RunSeconds(1.0f); // asleep: the effect rests in the pool, anything else under the root is gone
    ASSERT_FALSE(obstacle->AttackState());
    ASSERT_TRUE(effect.IsAlive());
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(effect->GetTransform()->Parent(), nullptr);
    EXPECT_FALSE(stray.IsAlive());

    RunSeconds(1.0f); // the next attack
    ASSERT_TRUE(obstacle->AttackState());
    EXPECT_EQ(effectUnderRoot(), effect.Get());
    EXPECT_EQ(Brimrock::Services::SceneObjectPool::Count(path), listed);
}

TEST_F(LevelObjects, AnAnimationDrivenObstacleHitsOnItsAnimationEvent)
{
    auto* obstacle = Obstacle<AnimationControlledObstacle>();
    auto [hero, collider] = Character<HeroManager>();
    obstacle->OnTriggerEnter(collider); // "Prepare" (no animator here: nothing to set)
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(obstacle->GetGameObject()->SendMessage("OnHit"));
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_TRUE(obstacle->GetGameObject()->SendMessage("OnStopAttack"));
    obstacle->OnTriggerExit(collider);
    obstacle->GetGameObject()->SendMessage("OnHit");
    EXPECT_EQ(hits.size(), 1u) << "no one taken";
}

TEST_F(LevelObjects, TheExitArcOpensWhenTheRoomIsClearedAndFiresOnceForThePlayer)
{
    LevelController* level = StartLevelAndFirstRoom();
    ExitArc* arc = level->GetGameObject()->GetComponentInChildren<ExitArc>();
    ASSERT_NE(arc, nullptr);
    Engine::BoxCollider* exit = arc->ExitTrigger();
    auto shutAsExpected = [&] {
        EXPECT_FALSE(arc->IsOpened());
        EXPECT_TRUE(exit->Enabled());
        EXPECT_FALSE(exit->IsTrigger()) << "solid while shut";
        EXPECT_FALSE(arc->glowVFX->ActiveSelf());
        EXPECT_TRUE(arc->gateColliderRoot->ActiveSelf());
    };
    shutAsExpected();

    int arcs = 0;
    Events().LevelEvents().OnArcEntered().Add(Brimrock::Services::Events::ListenerId::Of(&arcs), [&] { ++arcs; });
    // An enemy-layer body at the arc: nothing.
    const Engine::Vector3 at = arc->GetTransform()->Position() + Engine::Vector3(0, 0.5f, 0);
    auto [enemy, enemyCollider] = Character<EnemyManager>(at);
    enemyCollider->GetGameObject()->SetLayer(LayerManager::EnemyLayer());
    Events().CharacterEvents().AllEnemiesKilled();
    EXPECT_TRUE(arc->IsOpened());
    EXPECT_TRUE(exit->IsTrigger());
    EXPECT_TRUE(arc->glowVFX->ActiveSelf());
    EXPECT_FALSE(arc->gateColliderRoot->ActiveSelf());
    Engine::Runtime::Step();
    EXPECT_EQ(arcs, 0);

    // A player-layer body walks in: the arc fires once and disables its collider.
    Events().LevelEvents().OnArcEntered().Remove(Brimrock::Services::Events::ListenerId::Of(&arcs));
    Events().LevelEvents().OnArcEntered().Add(Brimrock::Services::Events::ListenerId::Of(&arcs), [&] { ++arcs; });
    const int roomBefore = level->CurrentRoomIndex();
    Character<HeroManager>(at);
    Engine::Runtime::Step();
    Engine::Runtime::Step();
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(level->CurrentRoomIndex(), roomBefore + 1) << "the rooms manager built the next room";
    Events().LevelEvents().OnArcEntered().Remove(Brimrock::Services::Events::ListenerId::Of(&arcs));

    // The new room's arc starts shut and, a frame after the room change, stays shut.
    Engine::Runtime::Step();
    arc = level->GetGameObject()->GetComponentInChildren<ExitArc>();
    ASSERT_NE(arc, nullptr);
    exit = arc->ExitTrigger();
    Engine::Runtime::Step();
    shutAsExpected();
}

TEST_F(LevelObjects, OneFrameAfterARoomChangeTheArcTakesTheRoomsClearedState)
{
    LevelController* level = StartLevelAndFirstRoom();
    ExitArc* arc = level->GetGameObject()->GetComponentInChildren<ExitArc>();
    Engine::Runtime::Step(); // the arc has started and listens
    level->SetIsLevelCleared(true);
    Events().LevelEvents().ChangeRoom(level);
    EXPECT_FALSE(arc->IsOpened()) << "not in the same frame";
    Engine::Runtime::Step();
    EXPECT_TRUE(arc->IsOpened());
    level->StartLevel(); // a room that is not cleared
    Engine::Runtime::Step();
    EXPECT_FALSE(arc->IsOpened());
}

TEST_F(LevelObjects, TheAutoArcSendsTheSquadWalkingOncePerClearedRoom)
{
    LevelController* level = StartLevelAndFirstRoom();
    Engine::GameObject* go = Engine::GameObject::Create("Auto Arc");
    auto* trigger = go->AddComponent<Engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    Engine::GameObject* point = Engine::GameObject::Create("Final Point");
    point->GetTransform()->SetPosition(Engine::Vector3(1, 0, 30));
    auto* autoArc = go->AddComponent<AutoArcEnter>();
    autoArc->finalPoint = point->GetTransform();
    std::vector<Engine::Vector3> walks;
    auto walk = Events().LevelEvents().LevelAutoFinish()->Subscribe([&](const Engine::Vector3& p) { walks.push_back(p); });
    auto [hero, collider] = Character<HeroManager>();

    level->StartLevel(); // arms it
    autoArc->OnTriggerEnter(collider);
    EXPECT_TRUE(walks.empty()) << "the room is not cleared";
    Events().CharacterEvents().AllEnemiesKilled();
    autoArc->OnTriggerEnter(collider);
    autoArc->OnTriggerEnter(collider);
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0], Engine::Vector3(1, 0, 30));
    EXPECT_FALSE(trigger->Enabled());
    level->StartLevel();
    EXPECT_TRUE(trigger->Enabled()) << "armed again by the room change";
    walk->Dispose();
}
