// The enemy contact handler: hits on contact, the bull-ram push, obstacle and squad
// contacts, wind-up arming on game time, and the collider put back when a state ends.
#include "tests/game/services/helpers/HelpersFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/records/AttackSkills.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/EnemyCollisionHandler.h"
#include "game/services/physics/LayerManager.h"

#include <optional>
#include <utility>
#include <vector>

using namespace Brimrock;
using namespace HelpersTest;
using Engine::Vector3;
using Helpers::EnemyCollisionHandler;
using Services::Events::CharacterDamagedInfoPtr;
using Services::Events::CharacterEvents;

namespace {

// Counts the fixed steps that ran, so a test can compare per-step reports with the real number of
// steps and need not assume how many a frame holds.
struct FixedStepCounter final : Engine::MonoBehaviour {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// Sets up one enemy at the origin with a ram skill, a capsule and the handler under test. A test
// starts a state with Init, then brings contacts in by hand through Touch or lets the runtime step
// physics. What the handler reports comes back over the event service and is gathered in `hits`
// and `obstacles`; the capsule `wall` shows what the state did to the collider.
class EnemyCollisionTest : public HelpersTestBase {
protected:
    void SetUp() override
    {
        HelpersTestBase::SetUp();
        events = Services::ServicesHub::Instance().EventsService();
        damaged = events->CharacterEvents().CharacterDamaged()->Subscribe(
            [this](const CharacterDamagedInfoPtr& info) { hits.push_back(info); });
        obstacleId = Character().OnCollisionWithObstacle().Add(
            [this](Character::ICharacterManager* who, bool withPlayer) { obstacles.emplace_back(who, withPlayer); });

        enemy = MakeCharacter("Enemy", {0, 0, 0}, false);
        ram = std::make_shared<Skills::BullRamAttackSkill>();
        // The handler takes the push from the attack's current skill, so a test changes the push
        // by putting another skill here. `ram` stays at hand to compare its push parameters by
        // pointer.
        enemy->attack->skill = ram;
        wall = enemy->GetGameObject()->AddComponent<Engine::CapsuleCollider>();
        // The radius the collider must come back to when a state ends. The wall radii the tests
        // pass (0.6, 0.75, 0.9, 1.2) all differ from it, so a missed restore shows.
        wall->SetRadius(0.4f);
        handler = enemy->GetGameObject()->AddComponent<EnemyCollisionHandler>();
    }
    void TearDown() override
    {
        // Both receivers capture `this`, so they have to be gone before the fixture is. They go
        // before the base tear-down because the second removal still works through the event
        // service.
        damaged->Dispose();
        Character().OnCollisionWithObstacle().Remove(obstacleId);
        HelpersTestBase::TearDown();
    }

    CharacterEvents& Character() { return events->CharacterEvents(); }

    // By default a state arms at once, makes the collider solid with radius 0.6, ignores the squad
    // and goes on after a collision. Mind the order: Initialize takes the end-on-collision flag
    // before the two radii, here it comes after them.
    void Init(std::optional<float> wallRadius = 0.6f, std::optional<float> playerRadius = std::nullopt,
              bool endOnCollision = false, bool damagePlayer = false, float windUp = 0.0f)
    {
        handler->Initialize(enemy, enemy->attack, endOnCollision, wallRadius, playerRadius, damagePlayer, windUp);
    }

    // A contact as the physics step reports it, with `other` as the other side's object.
    void Touch(Engine::GameObject* other)
    {
        // Only the object and its transform are filled in. Code in the handler that came to read
        // contact points or other fields would see just their defaults in these tests.
        Engine::Collision collision;
        collision.gameObject = other;
        collision.transform = other->GetTransform();
        handler->OnCollisionEnter(collision);
    }

    // Held for the whole test, since Character() hands out a reference reached through it.
    std::shared_ptr<Services::Events::IEventsService> events;
    Engine::DisposablePtr damaged;
    Services::Events::ListenerId obstacleId;
    // Holding the shared pointers keeps the handler from writing over these records, so an earlier
    // hit can still be checked after later contacts.
    std::vector<CharacterDamagedInfoPtr> hits;
    std::vector<std::pair<Character::ICharacterManager*, bool>> obstacles;

    FakeCharacter* enemy = nullptr;
    std::shared_ptr<Skills::BullRamAttackSkill> ram;
    Engine::CapsuleCollider* wall = nullptr;
    EnemyCollisionHandler* handler = nullptr;
};

// One running state serves both cases. The enemy stands at the origin and the target's root at (3,
// 2, 4): flattened, the offset is (3, 0, 4) with length 5, which gives the force (0.6, 0, 0.8).
// With the height left in, the length would be about 5.39 and x about 0.56.
TEST_F(EnemyCollisionTest, AContactSendsHeroesTheAttackDamageAndOtherEnemiesAPushWithoutDamage)
{
    struct Case {
        const char* name;
        bool hero;
        int damage;
        bool critical;
        int rolls;
    };
    const Case cases[] = {{"enemy", false, 0, false, 0}, {"hero", true, 17, true, 1}};
    Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is not started anew between the cases, so the hits and the roll count of the
        // case before have to be cleared by hand.
        hits.clear();
        enemy->attack->rolls = 0;
        FakeCharacter* other = MakeCharacter(c.name, {3, 2, 4}, c.hero);
        // The contact is with a limb below the character's root.
        Engine::GameObject* limb = Child("limb", other->GetTransform());
        // The target has to be found by going up from the limb to its character, while the damage
        // object stays the limb that was touched.
        Touch(limb);

        // An assertion that stops the test, because the next line reads the first element.
        ASSERT_EQ(hits.size(), 1u);
        const auto& hit = *hits[0];
        EXPECT_TRUE(Services::Events::IsSameObject(hit.Sender(), static_cast<Character::ICharacterManager*>(enemy)));
        EXPECT_EQ(hit.Target(), other);
        EXPECT_EQ(hit.Damage(), c.damage);
        EXPECT_EQ(hit.IsCritical(), c.critical);
        EXPECT_EQ(enemy->attack->rolls, c.rolls) << "the damage is rolled for heroes only";
        EXPECT_EQ(hit.PushSettings(), ram->pushParameters) << "the ram's push goes with every contact hit";
        EXPECT_NEAR(hit.Force().x, 0.6f, 1e-5f) << "towards the target's root, flat";
        EXPECT_FLOAT_EQ(hit.Force().y, 0.0f);
        EXPECT_NEAR(hit.Force().z, 0.8f, 1e-5f);
        EXPECT_EQ(hit.DamageObject, limb);
        EXPECT_EQ(hit.DamageType(), Services::Events::DamageType::None);
        EXPECT_FALSE(hit.IsImpaled());
    }
    EXPECT_TRUE(obstacles.empty());
}

// Contacts come all the time: the record of a contact that no receiver kept is written
// over for the next one, a record a receiver kept never changes, and every contact
// delivers its own values.
TEST_F(EnemyCollisionTest, AContactRecordIsUsedAgainOnlyWhenNoReceiverKeptIt)
{
    damaged->Dispose(); // the fixture's receiver keeps every record
    // The values are copied while the event is delivered, because the record behind `record` may
    // be rewritten by the next contact. The pointer serves to compare addresses and is not read
    // through later.
    struct Seen {
        const Services::Events::CharacterDamagedInfo* record;
        Character::ICharacterManager* target;
        int damage;
    };
    std::vector<Seen> seen;
    CharacterDamagedInfoPtr kept;
    bool keep = false;
    // Stored in the fixture's `damaged`, so TearDown disposes it. It captures this test's locals
    // by reference and must not receive a damage event once the body has ended.
    damaged = Character().CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        seen.push_back({info.get(), info->Target(), info->Damage()});
        if (keep) kept = info;
    });
    Init();
    // The two targets mirror each other in x, so their forces are 0.6 and -0.6 in x. A kept record
    // written over by the hero's contact would show in the force as well as in target and damage.
    FakeCharacter* other = MakeCharacter("other", {3, 0, 4}, false);
    FakeCharacter* hero = MakeCharacter("hero", {-3, 0, 4}, true);
    Touch(other->GetGameObject());
    Touch(hero->GetGameObject());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].record, seen[0].record) << "nobody kept the first record";
    EXPECT_EQ(seen[0].target, other);
    EXPECT_EQ(seen[0].damage, 0);
    EXPECT_EQ(seen[1].target, hero);
    EXPECT_EQ(seen[1].damage, 17);

    // Just the third record is kept. The fourth contact then has to use another one, and the
    // checks on `kept` come after it to prove that the third stayed as delivered.
    keep = true;
    Touch(other->GetGameObject());
    keep = false;
    Touch(hero->GetGameObject());
    ASSERT_EQ(seen.size(), 4u);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(seen[3].record, kept.get()) << "a kept record is not written over";
    EXPECT_EQ(kept->Target(), other);
    EXPECT_EQ(kept->Damage(), 0);
    EXPECT_NEAR(kept->Force().x, 0.6f, 1e-5f);
    EXPECT_EQ(kept->DamageObject, other->GetGameObject());
    EXPECT_EQ(seen[3].target, hero);
    EXPECT_EQ(seen[3].damage, 17);
}

// The capsule a state turns: the first active one on the movement layer, depth first,
// else the first active one at all.
TEST_F(EnemyCollisionTest, TheStateTurnsTheFirstActiveMovementCapsuleElseTheFirstCapsule)
{
    // `expected` names the capsule that must be chosen, because the capsules themselves exist only
    // once the loop has built the hierarchy.
    struct Case {
        const char* name;
        bool movementChildActive;
        bool movementGrandchild;
        bool rootCapsule;
        const char* expected; // "root", "movement", "plain"
    };
    const Case cases[] = {
        {"a movement capsule below the root", true, false, true, "movement"},
        {"a movement capsule deeper down", true, true, true, "movement"},
        {"an inactive movement capsule", false, false, true, "root"},
        {"no capsule on the root", false, false, false, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCharacter* owner = MakeCharacter(c.name, {0, 0, 0}, false);
        // Null when the case has no root capsule; no such case expects "root".
        Engine::CapsuleCollider* root = c.rootCapsule ? owner->GetGameObject()->AddComponent<Engine::CapsuleCollider>() : nullptr;
        // Created before the movement branch, so a depth-first search meets this capsule first. A
        // movement capsule can win only by its layer, not by its place among the children.
        Engine::GameObject* plainObject = Child("plain", owner->GetTransform());
        auto* plain = plainObject->AddComponent<Engine::CapsuleCollider>();
        Engine::GameObject* holder = Child("holder", owner->GetTransform());
        // In the deeper case the holder stays an empty object without the movement layer, so the
        // search has to go on below it.
        Engine::GameObject* movementObject = c.movementGrandchild ? Child("movement", holder->GetTransform()) : holder;
        movementObject->SetLayer(Services::LayerManager::CharacterMovementLayer());
        auto* movement = movementObject->AddComponent<Engine::CapsuleCollider>();
        movementObject->SetActive(c.movementChildActive);
        // Added last, when layers and active flags are final, so the result does not depend on
        // when the handler looks for its capsule.
        auto* own = owner->GetGameObject()->AddComponent<EnemyCollisionHandler>();
        const std::string expected = c.expected;
        EXPECT_EQ(own->BodyCapsule(), expected == "movement" ? movement : expected == "root" ? root : plain);
    }
}

// With a melee skill the contact is still reported, with zero damage for an enemy target, but the
// push settings are null. Receivers have to cope with a hit that carries no push.
TEST_F(EnemyCollisionTest, OnlyABullRamSkillPushes)
{
    enemy->attack->skill = std::make_shared<Skills::MeleeAttackSkill>();
    Init();
    Touch(MakeCharacter("Other", {1, 0, 0}, false)->GetGameObject());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->PushSettings(), nullptr);
    EXPECT_EQ(hits[0]->Damage(), 0);
}

TEST_F(EnemyCollisionTest, AnObstacleLayerContactIsReportedWithoutThePlayerFlagAlsoForACharacter)
{
    const int high = Engine::LayerMask::NameToLayer("HighObstacle");
    const int low = Engine::LayerMask::NameToLayer("LowObstacle");
    // A layer that is not defined gives a negative number; stopping here keeps it from reaching
    // SetLayer, where the later checks would fail for a misleading reason.
    ASSERT_GE(high, 0);
    ASSERT_GE(low, 0);
    // The player flag is turned on so that the false value seen below must come from the kind of
    // contact and not from the setting.
    Init(0.6f, std::nullopt, false, /*damagePlayer*/ true);

    Engine::GameObject* rock = Engine::GameObject::Create("rock");
    rock->SetLayer(high);
    Touch(rock);
    EXPECT_TRUE(hits.empty());
    ASSERT_EQ(obstacles.size(), 1u);
    EXPECT_EQ(obstacles[0].first, enemy);
    EXPECT_FALSE(obstacles[0].second) << "an obstacle is never the player, whatever damagePlayer says";

    // The character test and the layer test are independent: this one contact adds one hit and one
    // obstacle report, so the counts go from 0 and 1 to 1 and 2.
    FakeCharacter* barrel = MakeCharacter("barrel", {1, 0, 0}, false);
    barrel->GetGameObject()->SetLayer(low);
    Touch(barrel->GetGameObject());
    EXPECT_EQ(hits.size(), 1u) << "the character on the obstacle layer is hit as well";
    EXPECT_EQ(obstacles.size(), 2u);

    Touch(Engine::GameObject::Create("floor"));
    EXPECT_EQ(hits.size(), 1u) << "neither a character nor an obstacle";
    EXPECT_EQ(obstacles.size(), 2u);
}

TEST_F(EnemyCollisionTest, NoWindUpArmsWithinInitializeAndTheWallRadiusDecidesTheColliderKind)
{
    // No frame runs between this call and the checks, so arming has to happen inside Initialize
    // and not on a later update.
    Init(/*wall*/ 0.75f);
    EXPECT_TRUE(handler->IsActive());
    EXPECT_FALSE(wall->IsTrigger());
    EXPECT_FLOAT_EQ(wall->Radius(), 0.75f);

    // Ends the first state so that the second begins with the collider's own radius. The 0.4
    // expected below then shows that a state without a wall radius leaves the size alone.
    Character().FinishState(enemy);
    Init(/*wall*/ std::nullopt);
    EXPECT_TRUE(wall->IsTrigger()) << "without a wall radius the enemy passes through walls";
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
}

TEST_F(EnemyCollisionTest, AWindUpArmsAfterThatMuchGameTime)
{
    // The same 0.5 s of game time takes twice as many frames at half speed, so a wind-up counted
    // in real time would arm too early in the second pass.
    for (const float timeScale : {1.0f, 0.5f}) {
        SCOPED_TRACE(timeScale);
        Engine::Time::SetTimeScale(timeScale);
        Init(0.75f, std::nullopt, false, false, /*windUp*/ 0.5f);
        EXPECT_FALSE(handler->IsActive());
        EXPECT_FLOAT_EQ(wall->Radius(), 0.4f) << "the collider waits for the wind-up too";
        // The target is a hero in reach, so an armed handler would certainly report this contact.
        Touch(MakeCharacter("early", {1, 0, 0}, true)->GetGameObject());
        EXPECT_TRUE(hits.empty()) << "no hits during the wind-up";

        const float start = Engine::Time::ScaledTime();
        // The two checks stand 0.05 s before and after the wind-up's end, because arming falls on
        // a frame and not on the exact moment.
        Engine::Runtime::RunUntil([&] { return Engine::Time::ScaledTime() - start >= 0.45f; }, 1000);
        EXPECT_FALSE(handler->IsActive());
        Engine::Runtime::RunUntil([&] { return Engine::Time::ScaledTime() - start >= 0.55f; }, 1000);
        EXPECT_TRUE(handler->IsActive());
        EXPECT_FLOAT_EQ(wall->Radius(), 0.75f);
        // Puts the collider back to 0.4 and the handler to inactive, which the next pass checks
        // right after its Init.
        Character().FinishState(enemy);
    }
}

// The handler's listener is added once and kept between states; it acts only while a
// state runs, and goes with the handler.
TEST_F(EnemyCollisionTest, TheStateEndOfThisEnemyRestoresTheColliderAndStopsListening)
{
    // A given wall radius makes the collider solid. Starting from a trigger gives the state
    // something to change, so the restore of this flag can be seen as well as that of the radius.
    wall->SetIsTrigger(true);
    // Counts are compared with this start value, since other code may listen to the same event.
    const std::size_t listenersBefore = Character().OnStateFinished().Count();
    Init(0.9f);
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore + 1);

    FakeCharacter* other = MakeCharacter("Other", {5, 0, 0}, false);
    Character().FinishState(other);
    EXPECT_TRUE(handler->IsActive()) << "another character's state end is ignored";
    EXPECT_FLOAT_EQ(wall->Radius(), 0.9f);

    Character().FinishState(enemy);
    EXPECT_FALSE(handler->IsActive());
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
    EXPECT_TRUE(wall->IsTrigger());
    Touch(other->GetGameObject());
    EXPECT_TRUE(hits.empty()) << "inactive between states";

    // Between states a late state end changes nothing the collider holds.
    wall->SetRadius(0.6f);
    // The radius was changed by hand to 0.6 while no state ran. Restoring again from the old saved
    // values would wrongly bring back 0.4.
    Character().FinishState(enemy);
    EXPECT_FLOAT_EQ(wall->Radius(), 0.6f);
    // The next state saves whatever the collider holds when it starts, and the check after it
    // expects 0.4.
    wall->SetRadius(0.4f);

    // The next state listens through the same listener.
    Init(0.9f);
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore + 1);
    Character().FinishState(enemy);
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore + 1);

    // Destroyed at once, so the listener count can be checked without running a frame. The pointer
    // is cleared because it no longer points to a live component.
    Engine::DestroyImmediate(handler);
    handler = nullptr;
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore);
}

// The listener hears its own character only: a state started for another character moves
// it there, so the first one's state end no longer counts and the new one's does.
TEST_F(EnemyCollisionTest, AStateStartedForAnotherCharacterListensForThatCharacter)
{
    const std::size_t listenersBefore = Character().OnStateFinished().Count();
    Init(0.9f);
    FakeCharacter* first = enemy;
    FakeCharacter* second = MakeCharacter("Second", {5, 0, 0}, false);
    // The handler still sits on the first enemy's object and a state is already running; only the
    // character it acts for changes. The capsule must still return to 0.4 at the end, not to the
    // 0.9 it holds now.
    handler->Initialize(second, enemy->attack, false, 0.9f, std::nullopt, false, 0.0f);
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore + 1) << "moved, not added again";

    Character().FinishState(first);
    EXPECT_TRUE(handler->IsActive()) << "the earlier character's state end is not this state's";
    Character().FinishState(second);
    EXPECT_FALSE(handler->IsActive());
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
}

// At 12 frames for 0.2 s, 30 frames are 0.5 s, well past the wind-up. An arming left over from the
// ended state would set the radius to 0.9 and make the handler active.
TEST_F(EnemyCollisionTest, AStateThatEndsDuringItsWindUpNeverArms)
{
    Init(0.9f, std::nullopt, false, false, /*windUp*/ 0.2f);
    Character().FinishState(enemy);
    Engine::Runtime::Run(30);
    EXPECT_FALSE(handler->IsActive());
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
}

// The second call comes while the collider holds the first state's 0.9. Saving the current values
// again at that point would make 0.9 the radius restored at the end.
TEST_F(EnemyCollisionTest, ASecondInitializeKeepsTheCollidersOwnSettings)
{
    Init(0.9f);
    Init(1.2f);
    Character().FinishState(enemy);
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f) << "the values saved are the collider's, not the first state's";
    EXPECT_FALSE(handler->IsActive());
}

TEST_F(EnemyCollisionTest, TheSquadWithinThePlayerRadiusCollidesOnceOrEveryStep)
{
    // The squad service of this build stands at the origin.
    auto* steps = enemy->GetGameObject()->AddComponent<FixedStepCounter>();
    // The near position (0.5, 0, 0.5) is about 0.71 from the squad, within the player radius of 1;
    // the far one is 3 away.
    struct Case {
        const char* name;
        Vector3 enemyAt;
        bool endOnCollision;
    };
    const Case cases[] = {{"ends the state", {0.5f, 0, 0.5f}, true},
                          {"every step", {0.5f, 0, 0.5f}, false},
                          {"out of reach", {3, 0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obstacles.clear();
        // Both counters start from zero together, because the every-step case compares them for
        // equality: one report for one fixed step.
        steps->steps = 0;
        enemy->GetTransform()->SetPosition(c.enemyAt);
        Init(0.6f, /*player*/ 1.0f, c.endOnCollision, /*damagePlayer*/ true);
        Engine::Runtime::Run(10);
        // With a single step, colliding once and colliding on every step could not be told apart.
        ASSERT_GT(steps->steps, 2);
        if (c.enemyAt.x > 1.0f) {
            EXPECT_TRUE(obstacles.empty());
        } else if (c.endOnCollision) {
            ASSERT_EQ(obstacles.size(), 1u);
            // Nobody has sent a state end yet, so the handler went inactive by itself after the
            // first collision.
            EXPECT_FALSE(handler->IsActive());
        } else {
            EXPECT_EQ(static_cast<int>(obstacles.size()), steps->steps);
            EXPECT_TRUE(handler->IsActive());
        }
        for (const auto& [who, withPlayer] : obstacles) {
            EXPECT_EQ(who, enemy);
            EXPECT_TRUE(withPlayer) << "damagePlayer goes with a squad collision";
        }
        // The every-step case is still running here and would go on reporting into the next one.
        Character().FinishState(enemy);
    }

    obstacles.clear();
    // Back within reach, so the silence that follows is due to the missing radius and not to
    // distance.
    enemy->GetTransform()->SetPosition({0.5f, 0, 0.5f});
    Init(0.6f, /*player*/ std::nullopt);
    Engine::Runtime::Run(5);
    EXPECT_TRUE(obstacles.empty()) << "no player radius, no squad test";
}

// The two capsules stand 0.9 apart. With their own radii they reach 0.4 + 0.4 = 0.8 and do not
// touch; with the wall radius it is 0.6 + 0.4 = 1.0, so the contact comes from the state's widened
// collider. It lasts over the steps but counts once, when it begins.
TEST_F(EnemyCollisionTest, APhysicalRamIntoAnotherEnemyPushesIt)
{
    enemy->GetGameObject()->AddComponent<Engine::Rigidbody>();
    FakeCharacter* other = MakeCharacter("Other", {0, 0, 0.9f}, false);
    other->GetGameObject()->AddComponent<Engine::CapsuleCollider>()->SetRadius(0.4f);
    other->GetGameObject()->AddComponent<Engine::Rigidbody>();

    Init(/*wall*/ 0.6f);
    Engine::Runtime::Run(3);
    ASSERT_EQ(hits.size(), 1u) << "one contact begins";
    EXPECT_EQ(hits[0]->Target(), other);
    EXPECT_EQ(hits[0]->Damage(), 0);
    EXPECT_EQ(hits[0]->PushSettings(), ram->pushParameters);
    EXPECT_GT(hits[0]->Force().z, 0.99f);
}

// At 0.7 apart the capsules overlap even with their own radii (0.8 together), so the missing
// contact is due to the collider being a trigger and not to a gap.
TEST_F(EnemyCollisionTest, WithoutAWallRadiusTheRamPassesThroughWithoutContact)
{
    enemy->GetGameObject()->AddComponent<Engine::Rigidbody>();
    FakeCharacter* other = MakeCharacter("Other", {0, 0, 0.7f}, false);
    other->GetGameObject()->AddComponent<Engine::CapsuleCollider>()->SetRadius(0.4f);
    other->GetGameObject()->AddComponent<Engine::Rigidbody>();

    Init(/*wall*/ std::nullopt);
    Engine::Runtime::Run(3);
    EXPECT_TRUE(hits.empty()) << "a trigger collider makes no contacts";
}

TEST_F(EnemyCollisionTest, ADestroyedHandlerLeavesTheFamilyAndDropsItsPendingArm)
{
    const std::size_t listenersBefore = Character().OnStateFinished().Count();
    Init(0.9f, std::nullopt, false, false, /*windUp*/ 0.1f);
    // Destroy takes effect later than DestroyImmediate, so frames have to run before the listener
    // count is checked. The 20 frames, about 0.33 s, also pass the moment at which the 0.1 s
    // wind-up would have armed.
    Engine::Destroy(handler);
    Engine::Runtime::Run(20);
    EXPECT_EQ(Character().OnStateFinished().Count(), listenersBefore);
    Character().FinishState(enemy); // reaches nobody
    EXPECT_FLOAT_EQ(wall->Radius(), 0.4f);
}

} // namespace
