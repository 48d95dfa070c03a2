// Enemies in the characters' test room without the enemy assembly: a Walker is a root with
// stats of our choosing, an enemy record and an enemy mover, so a test sees one part at a
// time. What the character family says of arrivals, movement changes and wind-up triggers
// is recorded.
#pragma once

#include "tests/game/combat/CombatFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/physics/LayerManager.h"

#include <memory>
#include <string>
#include <vector>

namespace CombatTest {

using CharactersTest::Frame;

struct WalkerStats final : Brimrock::Character::IStatsHandler {
    float speed = 4.0f;
    float attackSpeed = 1.0f;
    int damage = 10;
    bool dead = false;
    Brimrock::Character::Stats CurrentStats() const override
    {
        Brimrock::Character::Stats stats;
        stats.movementSpeed = speed;
        stats.atkSpeed = attackSpeed;
        stats.atk = damage;
        return stats;
    }
    int Health() const override { return dead ? 0 : 100; }
    bool IsDead() const override { return dead; }
    float MovementSpeed() const override { return speed; }
    float AttackSpeed() const override { return attackSpeed; }
    int GetBaseDamage() const override { return damage; }
};

// An enemy that is only a root, its stats, its record and (once Walk is called) its mover.
class Walker final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    WalkerStats stats;
    std::shared_ptr<Brimrock::Data::EnemyInfo> info = std::make_shared<Brimrock::Data::EnemyInfo>();
    Brimrock::Character::EnemyMovementController* mover = nullptr;

    Engine::GameObject* Root() const override { return GetGameObject(); }
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return const_cast<WalkerStats*>(&stats); }
    Brimrock::Character::IMovementController* MovementController() const override { return mover; }
    std::shared_ptr<Brimrock::Data::CharacterInfo> CharacterInfo() const override { return info; }

    // Adds and initialises the mover.
    Brimrock::Character::EnemyMovementController* Walk()
    {
        mover = GetGameObject()->AddComponent<Brimrock::Character::EnemyMovementController>();
        mover->Initialize(&stats, this, info);
        return mover;
    }
};

class EnemyCombatTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        auto& characters = Events().CharacterEvents();
        const auto id = Brimrock::Services::Events::ListenerId::Of(this);
        characters.OnCharacterTargetReached().Add(id, [this](Engine::Object* sender) { arrivals.push_back(sender); });
        characters.OnMovementStateChanged().Add(
            id, [this](Engine::Object* sender, bool moving) { movementChanges.push_back({sender, moving}); });
        characters.OnCustomAnimationTriggerCalled().Add(id, [this](ICharacterManager* sender) { triggers.push_back(sender); });
    }
    void TearDown() override
    {
        auto& characters = Events().CharacterEvents();
        const auto id = Brimrock::Services::Events::ListenerId::Of(this);
        characters.OnCharacterTargetReached().Remove(id);
        characters.OnMovementStateChanged().Remove(id);
        characters.OnCustomAnimationTriggerCalled().Remove(id);
        CombatTest::TearDown();
    }

    // A walker on the enemy layer at `at`, facing +z.
    Walker* MakeWalker(const Engine::Vector3& at = {4.5f, 0.0f, 4.5f})
    {
        Engine::GameObject* root = Engine::GameObject::Create("Walker");
        root->SetLayer(Brimrock::Services::LayerManager::EnemyLayer());
        root->GetTransform()->SetParent(level_->GetTransform());
        root->GetTransform()->SetPosition(at);
        return root->AddComponent<Walker>();
    }
    // A real arrow of `shooter`'s kind set off at `from` along +x at 20 units a second, flat,
    // hitting what lies on the enemy layer for `damage`.
    void ShootArrow(ICharacterManager* shooter, const Engine::Vector3& from, int damage)
    {
        Engine::GameObject* object = Hub().AssetServices()->Bullet().GetBullet("Arrow", level_->GetTransform());
        object->GetTransform()->SetPosition(from);
        auto* arrow = dynamic_cast<Brimrock::Combat::BulletFlyBehaviour*>(
            Brimrock::Combat::RangeAttack::GetBulletBehaviour(object));
        ASSERT_NE(arrow, nullptr);
        arrow->Initialize(shooter, nullptr, Brimrock::Services::LayerManager::EnemyLayer(), "", 20.0f, 8.0f, 8.0f,
                          Engine::AnimationCurve({{0.0f, 1.0f}, {1.0f, 1.0f}}), false, false, nullptr);
        arrow->SetStats(Engine::Vector3::right, Engine::AnimationCurve({{0.0f, 0.0f}, {1.0f, 0.0f}}), false, false,
                        damage, false, {}, std::nullopt);
    }
    // How many arrivals `who` reported.
    int ArrivalsOf(const ICharacterManager* who) const
    {
        int n = 0;
        for (Engine::Object* sender : arrivals) n += Brimrock::Services::Events::IsSameObject(sender, who) ? 1 : 0;
        return n;
    }

    struct MovementChange {
        Engine::Object* sender = nullptr;
        bool moving = false;
    };
    std::vector<Engine::Object*> arrivals;
    std::vector<MovementChange> movementChanges;
    std::vector<ICharacterManager*> triggers;
};

} // namespace CombatTest
