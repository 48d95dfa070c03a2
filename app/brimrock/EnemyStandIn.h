// The enemies' stand-in for headless runs until the characters subsystem brings the enemy
// manager. It is the manager part of every enemy the asset services assemble: a body that
// knows its record's health, dies when the character family reports its death (the
// developer kill switch publishes one), and carries the overkill controller that ends its
// death phase, so the enemy service, the waves, the loot drop and the room-cleared rule
// run as in play. It does not move or attack.
//
// EnemyStandInScope puts the part's builder into the character assembly for the length of
// a run and gives the previous builders back when it ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/rx/Disposables.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/assets/CharacterAssembly.h"

#include <memory>

namespace Brimrock::Data {
class EnemyInfo;
}

namespace Brimrock {

class EnemyStandIn final : public Engine::MonoBehaviour, public Character::ICharacterManager {
public:
    // The manager part: the stand-in and its overkill controller on the assembly's root.
    // An enemy without a record (it has no health and no loot settings) is not built:
    // nothing is added and nullptr tells the asset services to discard the root.
    static Engine::Component* BuildManager(Level::EnemyAssembly& assembly);

    // Health from the record's base stats; effects take their scale from the skin copy.
    void Initialize(std::shared_ptr<Data::EnemyInfo> record, Engine::GameObject* skin);

    Engine::GameObject* Root() const override { return GetGameObject(); }
    Character::IStatsHandler* StatsHandler() const override { return &stats_; }
    Character::ISkinHandler* SkinHandler() const override { return &skin_; }
    bool IsBlocked() const override { return blocked_; }
    // Reported on the character family as the enemy manager does.
    void SetIsBlocked(bool value) override;

    const std::shared_ptr<Data::EnemyInfo>& Record() const { return record_; }

    void OnDestroy() override;

private:
    class Stats final : public Character::IStatsHandler {
    public:
        int Health() const override { return dead ? 0 : health; }
        bool IsDead() const override { return dead; }
        int health = 1;
        bool dead = false;
    };
    class Skin final : public Character::ISkinHandler {
    public:
        Engine::Transform* HealthBarRoot() const override { return root.Get(); }
        Engine::Transform* EffectsRoot() const override { return root.Get(); }
        Engine::Handle<Engine::Transform> root;
    };

    std::shared_ptr<Data::EnemyInfo> record_;
    mutable Stats stats_;
    mutable Skin skin_;
    bool blocked_ = false;
    Engine::DisposablePtr died_;
};

class EnemyStandInScope {
public:
    EnemyStandInScope();
    ~EnemyStandInScope();
    EnemyStandInScope(const EnemyStandInScope&) = delete;
    EnemyStandInScope& operator=(const EnemyStandInScope&) = delete;

private:
    Level::CharacterAssembly::Builders saved_;
};

} // namespace Brimrock
