// Every enemy of the content kit as a level fields it, over the real engine in the 9 x 9
// test room: while any of its states moves it (a walk, a flight, a jump, a dive), the enemy
// keeps a solid capsule where the heroes' arrows and blows search, stays on the floor (a
// jumper within its jump's height) and takes a real arrow.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/core/Objects.h"
#include "engine/physics/Collider.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/physics/LayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace CombatTest {

namespace {

using Brimrock::Services::LayerManager;
using Brimrock::Character::EnemyManager;
using Brimrock::Character::HeroManager;
using Brimrock::Character::Stats;
using Engine::Vector3;

class EnemyMovementStatesTest : public EnemyCombatTest {
protected:
    // A capsule an arrow or a blow aimed at enemies can meet: enabled, solid, on the layer
    // the heroes' shots and blows search.
    static bool HasHittableCapsule(Engine::GameObject* root)
    {
        const int enemyLayer = LayerManager::EnemyLayer();
        for (Engine::CapsuleCollider* capsule : root->GetComponentsInChildren<Engine::CapsuleCollider>())
            if (capsule->Enabled() && !capsule->IsTrigger() && capsule->GetGameObject()->Layer() == enemyLayer)
                return true;
        return false;
    }
};

// What one movement state of an enemy showed.
struct StateSeen {
    int framesWithoutHittableCapsule = 0;
    float lowest = 1e9f;
    float highest = -1e9f;
    bool shot = false;
    bool arrowHit = false;
};

TEST_F(EnemyMovementStatesTest, EveryKitEnemyStaysSolidOnTheFloorAndTakesArrowsInEachMovementState)
{
    Stats sturdy = Data().Heroes()->GetInfo("Ranger")->BaseStats();
    sturdy.hp = 1000000;
    HeroManager* ranger = MakeHero("Ranger", sturdy);
    ranger->Root()->GetTransform()->SetPosition({0.5f, 0.0f, 4.5f});

    const std::vector<std::string> ids = Data().Enemies()->Ids();
    ASSERT_GE(ids.size(), 13u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EnemyManager* enemy = MakeEnemy(id, {8.0f, 0.0f, 4.5f});
        ASSERT_NE(enemy, nullptr);
        HealthLog& health = Watch(enemy);
        auto* behaviour = enemy->EnemyBehaviourController();
        behaviour->SetTargets({ranger});
        Events().CharacterEvents().SpawnedEnemies(dynamic_cast<Engine::Object*>(enemy));

        // The patterns whose skill moves the enemy, known by that skill (a running state
        // shares it with its record; a once-used pattern taken out shifts the indices), and
        // the highest a jump of theirs goes.
        auto info = std::dynamic_pointer_cast<Brimrock::Data::EnemyInfo>(enemy->CharacterInfo());
        ASSERT_NE(info, nullptr);
        std::map<const Brimrock::Skills::IMovementSkill*, float> movingPatterns;
        for (const auto& pattern : info->behaviourPatterns) {
            const auto& skill = pattern->MovementSkill();
            if (!skill || std::dynamic_pointer_cast<Brimrock::Skills::StayStillMovementSkill>(skill)) continue;
            auto jump = std::dynamic_pointer_cast<Brimrock::Skills::JumpMovementSkill>(skill);
            movingPatterns[skill.get()] = jump ? jump->amplitude : 0.0f;
        }
        // The tutorial's dummy stands still for good: nothing of it moves to check.
        if (movingPatterns.empty()) {
            EXPECT_EQ(id, "Dummy") << "an enemy that never moves";
            Engine::Destroy(enemy->Root());
            Engine::Runtime::Run(1);
            continue;
        }

        std::map<const Brimrock::Skills::IMovementSkill*, StateSeen> seen;
        std::pair<int, const void*> running{-1, nullptr};
        int frameInState = 0;
        std::size_t hitsBeforeShot = 0;
        Engine::GameObject* root = enemy->Root();
        for (int frame = 0; frame < 900; ++frame) {
            Engine::Runtime::Run(1);
            const auto* current = behaviour->GetCurrentBehaviour();
            const std::pair<int, const void*> now{behaviour->CurrentBehaviourIndex(), current};
            if (now != running) {
                running = now;
                frameInState = 0;
            }
            ++frameInState;
            const Brimrock::Skills::IMovementSkill* skill = current ? current->MovementSkill().get() : nullptr;
            if (!movingPatterns.count(skill) || !root->ActiveInHierarchy()) continue;
            StateSeen& state = seen[skill];
            if (!HasHittableCapsule(root)) ++state.framesWithoutHittableCapsule;
            const float y = root->GetTransform()->Position().y;
            state.lowest = std::min(state.lowest, y);
            state.highest = std::max(state.highest, y);
            // One arrow early in the state (a burrower is still above ground then), at the
            // enemy's middle wherever its state carries it.
            if (!state.shot && frameInState == 3) {
                state.shot = true;
                hitsBeforeShot = health.amounts.size();
                ShootArrow(ranger, enemy->SkinHandler()->CharacterCenter()->Position() - Vector3(2.5f, 0.0f, 0.0f), 1);
            }
            if (state.shot && !state.arrowHit && health.amounts.size() > hitsBeforeShot) state.arrowHit = true;
            bool allShot = seen.size() == movingPatterns.size();
            for (const auto& [pattern, s] : seen) allShot = allShot && s.arrowHit;
            if (allShot) break;
        }

        int patternNumber = 0;
        for (const auto& [pattern, jumpHeight] : movingPatterns) {
            SCOPED_TRACE("moving pattern " + std::to_string(patternNumber++));
            ASSERT_TRUE(seen.count(pattern)) << "the state ran";
            const StateSeen& state = seen.at(pattern);
            EXPECT_EQ(state.framesWithoutHittableCapsule, 0) << "a solid capsule on the heroes' target layer";
            EXPECT_GT(state.lowest, -0.05f) << "not into the floor";
            EXPECT_LT(state.highest, jumpHeight + 0.3f) << "not off the floor beyond its jump";
            EXPECT_TRUE(state.arrowHit) << "a real arrow hits it";
        }
        Engine::Destroy(root);
        Engine::Runtime::Run(1);
    }
}

} // namespace

} // namespace CombatTest
