// A coin or a mana crystal: a pooled object that falls out of a body, lies until a hero
// touches it (or the room is cleared), rises, flies to a hero and reports the pick-up.
//
//   dropping  Drop: the item follows the timings' drop curve for coinsDropDuration
//   lying     it can be collected: a player-layer hero inside its trigger sphere, or the
//             room cleared while the item's flight target still exists
//   picked    a random hero of the squad becomes the target; after a random pause of
//             up to coinsCollectMaxDelay (real time) it rises to the height yValue and
//             flies there (FlyToTarget)
//   back      on arrival, and for every live item at once on a room change: the pick-up
//             is reported (CollectCoin always, PickUpLoot when pickUpAsItem) and the item
//             goes back to the scene-object pool
//
// Its trigger sphere is on only while the item lies (touches count only then).
// A collection with no hero in the squad leaves the item lying. The item carries the
// coins, experience, ultimate progress and crystal count of the loot it was made from.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/LootItemType.h"
#include "game/services/data/Loot.h"

#include <memory>
#include <vector>

namespace Engine {
class Collider;
class SphereCollider;
class Rigidbody;
} // namespace Engine
namespace Brimrock::Data {
class GameTimingsData;
}
namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Character {
class IHeroesGroupService;
}

namespace Brimrock::Level {

class FlyToTarget;
class ILevelService;

class LootItem final : public Engine::MonoBehaviour, public Data::ILoot {
public:
    bool pickUpAsItem = false;   // a pick-up also counts as picked-up loot (ultimate progress)
    float radius = 2.0f;         // world units: the pick-up sphere
    float speed = 5.0f;          // world units per second of the flight
    float yValue = 0.7f;         // world height the item rises to before its flight
    Engine::AnimationCurve speedCurve; // not read
    BRIM_FIELDS(pickUpAsItem, radius, speed, yValue, speedCurve)

    // Takes the loot's amounts and the item's kind.
    void Initialize(const Data::ILoot& loot, LootItemType itemType);
    // Falls out along the drop curve towards `target`, the object it will fly to when the
    // room is cleared. `delay` has no effect.
    void Drop(Engine::GameObject* target, float delay);
    // Starts the collection (see the banner).
    void FlyToTarget();
    // Reports the pick-up and goes back to the pool.
    void TargetAchieved();

    // --- ILoot ---
    Data::LootDropType GetLootDropType() const override { return Data::LootDropType::None; }
    int Coins() const override { return coins_; }
    int Experience() const override { return experience_; }
    float UltimateProgress() const override { return ultimateProgress_; }
    int ManaVisualCount() const override { return manaVisualCount_; }
    float ManaDropRate() const override { return 0.0f; }

    // --- state ---
    LootItemType ItemType() const { return lootItemType_; }
    bool IsDrop() const { return isDrop_; }
    bool IsPicked() const { return isPicked_; }
    Engine::GameObject* Target() const { return target_.Get(); }
    // The hero whose touch started the collection of this pooled copy, if any.
    Character::ICharacterManager* Collector() const { return characterManager_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerStay(Engine::Collider* other) override;

private:
    bool IsRoomCleared() const;
    void UpdateTouchSphere();
    void KillTweens();
    void Keep(Engine::TweenPtr tween);
    void RiseAndFly();

    std::shared_ptr<ILevelService> levelService_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup_;
    std::shared_ptr<Data::GameTimingsData> timings_;
    bool isPicked_ = false;
    bool isDrop_ = false;
    Engine::Handle<Level::FlyToTarget> flyToTarget_;
    Engine::Handle<Engine::GameObject> target_;
    Engine::DisposablePtr roomChange_;
    Engine::Handle<Engine::SphereCollider> collider_;
    Engine::Handle<Character::ICharacterManager> characterManager_;
    LootItemType lootItemType_ = LootItemType::None;
    Engine::Vector3 startPos_;
    float randomValue_ = 0.0f;
    float dropProgress_ = 0.0f;
    std::vector<Engine::TweenPtr> tweens_;

    int coins_ = 0;
    int experience_ = 0;
    float ultimateProgress_ = 0.0f;
    int manaVisualCount_ = 0;
};

} // namespace Brimrock::Level
