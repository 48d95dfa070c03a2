// A character's own visual effects, played at the moments of its life from its effect list
// (which effect for which moment), as pooled copies through the VFX service:
//
//   attack hit moment    Shooting under the root (the model's animation-event relay)
//   starts / stops       Run under the root / its copies under the root switched off
//   dash                 Dash under the root
//   hit taken            GetDamage under the skin's effects root, turned to face the
//                        attacker (looking along the reverse of the hit's force)
//   death                Death at the root's position under the root's parent, so it stays
//                        in the level when the body goes; then the first Shooting, Dash and
//                        Run copies under the root go back to the pool
//   level-up             LevelUp under the root
//   loot picked up       GemCollect for mana, CoinCollect for anything else, at most once
//                        per cool-down of that loot type (the entry's timerOfAdding; no
//                        timer: at most once per frame)
//   overkill phase       the stun marker shown from its start to its end
//
// A type missing from the list plays nothing; a character without a stun marker shows
// none. The asset services add the controller after the animations controller, whose
// relay on the model it shares. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/level/LootItemType.h"
#include "game/services/data/VfxRecords.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Level {
class IVfxService;
}
namespace Brimrock::Helpers {
class AnimationEventsHandler;
}

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Character::Vfxs {

// The marker over an enemy in its overkill phase; a child of the model, set in the template.
class StunEffect final : public Engine::MonoBehaviour {
public:
    void Show();
    void Hide();
};

class BaseVfxController final : public Engine::MonoBehaviour {
public:
    void Initialize(ICharacterManager* characterManager, std::shared_ptr<Services::Events::IEventsService> eventsService,
                    std::shared_ptr<Level::IVfxService> vfxService, std::shared_ptr<Data::VfxData> vfxData,
                    std::shared_ptr<Data::CharacterVfxsInfo> characterVfxsInfo);

    StunEffect* GetStunEffect() const { return stunEffect_.Get(); }

    void Update() override;
    void OnDestroy() override;

private:
    // The effect of `type` from the list (none without an entry).
    Engine::GameObject* Play(Data::VfxType type, Engine::Transform* parent, bool play = true,
                             std::optional<Engine::Vector3> position = std::nullopt,
                             std::optional<Engine::Quaternion> rotation = std::nullopt);
    bool IsOwn(const void* character) const;
    void OnHit();
    void OnMovementStateChanged(bool isMoving);
    void OnDamaged(const Engine::Vector3& force);
    void OnDied();
    void OnLootCollected(Level::LootItemType type);
    void Detach();
    void AddOwnListeners();
    void RemoveOwnListeners();

    std::shared_ptr<Data::VfxData> vfxData_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Level::IVfxService> vfxService_;
    ICharacterManager* characterManager_ = nullptr;
    std::shared_ptr<Data::CharacterVfxsInfo> characterVfxsInfo_;
    Engine::Handle<Helpers::AnimationEventsHandler> animationEventsHandler_;
    // The cool-down of a loot type by its value (a value outside the type shares None's):
    // a stream of pick-ups starts one after another, each without a heap call.
    struct LootCoolDown {
        float left = 0.0f;
        bool running = false;
    };
    std::array<LootCoolDown, 3> lootCoolDowns_{};
    int runningCoolDowns_ = 0;
    Engine::Handle<StunEffect> stunEffect_;
    bool attached_ = false;
    // The character the dash and movement listeners are added for.
    const void* listenKey_ = nullptr;
};

} // namespace Brimrock::Character::Vfxs
