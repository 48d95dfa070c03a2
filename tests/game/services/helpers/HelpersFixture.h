// Shared set-up of the gameplay helper tests: a fresh engine, fresh process singletons
// (services hub, data hub, scheduler, framework registry), no gravity, and test doubles of
// a character and its attack component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <string>

namespace HelpersTest {

class HelpersTestBase : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetSingletons();
        Engine::Physics::gravity = Engine::Vector3::zero;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        ResetSingletons();
    }
    static void ResetSingletons()
    {
        Brimrock::Services::ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Modules::General::Services::ResetForTests();
    }
};

// A character's attack: a fixed damage roll, a settable skill and target.
struct FakeAttack final : Engine::MonoBehaviour, Brimrock::Combat::IAttackController {
    int damage = 17;
    bool critical = true;
    int rolls = 0;
    Brimrock::Skills::AttackSkillPtr skill;
    Engine::Transform* target = nullptr;

    int CalculateDamage(bool& isCritical) override
    {
        ++rolls;
        isCritical = critical;
        return damage;
    }
    Brimrock::Skills::AttackSkillPtr GetAttackSkill() const override { return skill; }
    bool HasTarget() const override { return target != nullptr; }
    Engine::Transform* Target() const override { return target; }
};

// A hero's or an enemy's manager on the character's root object.
struct FakeCharacter final : Engine::MonoBehaviour, Brimrock::Character::ICharacterManager {
    bool hero = false;
    FakeAttack* attack = nullptr;

    Engine::GameObject* Root() const override { return GetGameObject(); }
    Brimrock::Combat::IAttackController* AttackController() const override { return attack; }
    bool IsHero() const override { return hero; }
};

// A new object under `parent`, keeping its local placement.
inline Engine::GameObject* Child(const std::string& name, Engine::Transform* parent)
{
    Engine::GameObject* go = Engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent, false);
    return go;
}

inline FakeCharacter* MakeCharacter(const std::string& name, const Engine::Vector3& position, bool hero)
{
    Engine::GameObject* go = Engine::GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    auto* character = go->AddComponent<FakeCharacter>();
    character->hero = hero;
    character->attack = go->AddComponent<FakeAttack>();
    return character;
}

} // namespace HelpersTest
