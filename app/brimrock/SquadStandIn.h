// The squad's stand-in for headless runs until heroes exist: the squad's one hero. It is a
// hero's manager on its own body (player layer, sphere collider, kinematic rigid body, so
// loot and exit triggers see it), joins the squad service when it starts and leaves it
// when it is destroyed, and keeps the squad's centre on itself as it moves.
//
// When a room starts it stands at the level-enter point. Once the room is cleared it walks
// straight to the nearest loot box of the level that has not ended and stays there while
// the box is being captured; with no box left it walks to the room's exit arc, whose
// trigger takes the level to the next room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/loot/LootBox.h"

#include <memory>
#include <optional>

namespace Brimrock::Character {
class HeroesGroupService;
}
namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock {

class SquadStandIn final : public Engine::MonoBehaviour, public Character::ICharacterManager {
public:
    // Metres per second of scaled time.
    float walkSpeed = 6.0f;
    // Health the stand-in reports; nothing hurts it yet.
    static constexpr int StandInHealth = 100;

    // The stand-in on its own object under `parent`: a sphere collider with a kinematic body.
    static SquadStandIn* Create(Engine::Transform* parent);

    Engine::GameObject* Root() const override { return GetGameObject(); }
    bool IsHero() const override { return true; }
    Character::IStatsHandler* StatsHandler() const override { return &stats_; }
    Character::ISkinHandler* SkinHandler() const override { return &skin_; }

    bool IsWalking() const { return walking_; }
    // The box it is heading for or standing at; nullptr when none.
    Level::LootBox* CurrentBox() const { return box_.Get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    class Stats final : public Character::IStatsHandler {
    public:
        int Health() const override { return StandInHealth; }
        bool IsDead() const override { return false; }
    };

    void OnRoomChanged(Level::LevelController* controller);
    void OnRoomFinished(Level::LevelController* controller);
    // The nearest box under the level that has not ended, or nullptr.
    Level::LootBox* FindLiveBox() const;
    std::optional<Engine::Vector3> CurrentTarget();
    void PublishPosition() const;

    mutable Stats stats_;
    mutable Character::ISkinHandler skin_;
    bool roomFinished_ = false;
    bool walking_ = false;
    Engine::Handle<Level::LevelController> level_;
    Engine::Handle<Level::LootBox> box_;
    std::weak_ptr<Character::HeroesGroupService> squad_;
    Engine::DisposablePtr roomChangedSubscription_;
    Engine::DisposablePtr roomFinishedSubscription_;
};

} // namespace Brimrock
