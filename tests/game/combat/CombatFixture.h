// Combat over the real engine: the characters' test room (a 9 x 9 floor under "Level"),
// the enemy service started as a game starts it, heroes and enemies of the kit, and a
// record of what the character family says of attacks and hits.
#pragma once

#include "tests/game/characters/CharactersFixture.h"

#include "engine/core/Runtime.h"
#include "game/characters/managers/HeroManager.h"
#include "game/combat/attack/HeroAttackController.h"
#include "game/level/IEnemyService.h"
#include "game/services/events/IEventsService.h"

#include <memory>
#include <string>
#include <vector>

namespace CombatTest {

using Brimrock::Character::ICharacterManager;
using Brimrock::Combat::HeroAttackController;

class CombatTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        if (auto enemies = Hub().EnemyService()) enemies->Initialize();
        auto& characters = Events().CharacterEvents();
        characters.OnCharacterAttack().Add(Brimrock::Services::Events::ListenerId::Of(this),
                                           [this](ICharacterManager* attacker) { attacks.push_back(attacker); });
        characters.OnAttackTimerElapsed().Add(
            Brimrock::Services::Events::ListenerId::Of(this),
            [this](Engine::Object* sender, const std::function<void()>& action, float speed, const std::string& trigger) {
                handOvers.push_back({sender, action, speed, trigger});
            });
        Keep(characters.CharacterDamaged()->Subscribe(
            [this](const Brimrock::Services::Events::CharacterDamagedInfoPtr& info) { hits.push_back(info); }));
    }
    void TearDown() override
    {
        auto& characters = Events().CharacterEvents();
        characters.OnCharacterAttack().Remove(Brimrock::Services::Events::ListenerId::Of(this));
        characters.OnAttackTimerElapsed().Remove(Brimrock::Services::Events::ListenerId::Of(this));
        if (auto enemies = Hub().EnemyService()) enemies->Dispose();
        CharactersTest::CharactersTest::TearDown();
    }

    // An enemy of the kit in the enemy service's list, standing at `at`.
    ICharacterManager* SpawnEnemy(const std::string& id, const Engine::Vector3& at)
    {
        ICharacterManager* enemy = Hub().EnemyService()->EnemySpawn(id, at, false);
        if (enemy) enemy->Root()->GetTransform()->SetPosition(at);
        return enemy;
    }
    static HeroAttackController* AttackOf(ICharacterManager* hero)
    {
        auto* manager = dynamic_cast<Brimrock::Character::HeroManager*>(hero);
        return manager ? manager->HeroAttack() : nullptr;
    }
    static void Place(ICharacterManager* character, const Engine::Vector3& at)
    {
        character->Root()->GetTransform()->SetPosition(at);
    }

    struct HandOver {
        Engine::Object* sender = nullptr;
        std::function<void()> action;
        float speed = 0.0f;
        std::string trigger;
    };
    std::vector<ICharacterManager*> attacks;
    std::vector<HandOver> handOvers;
    std::vector<Brimrock::Services::Events::CharacterDamagedInfoPtr> hits;
};

} // namespace CombatTest
