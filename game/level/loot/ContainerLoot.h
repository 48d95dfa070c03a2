// The loot a killed enemy left in the level: an invisible object that holds the enemy's
// coins, experience and ultimate progress until the room is cleared, and sends out the
// mana crystals.
//
// Initialize copies the amounts, spawns the crystals when the squad has a hero and the
// drop roll succeeds (the roll is 1, so never below a rate of 1, while the skills panel
// is off), then reports the drop. The first frame in which the room is cleared it reports
// itself collected (the coin counter, the heroes' experience and the loot storage
// credit it) and removes itself.
//
// Crystals leave the body one after another, multipleCoinsDelay seconds of scaled time
// apart (scheduler calls that target the container: a container disabled or destroyed
// before a crystal's time makes no more crystals). Each crystal carries the container's
// whole ultimate progress.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/data/Loot.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Level {

class IAssetServices;
class ILevelService;

class ContainerLoot final : public Engine::MonoBehaviour, public Data::ILoot {
public:
    // Coins made by DropCoinsVisual.
    static constexpr int DropCoinsVisualCount = 6;
    // Seconds between the coins of DropCoinsVisual.
    static constexpr float DropCoinsDelayStep = 0.025f;
    // World units above the body at which crystals appear.
    static constexpr float CrystalsDropHeight = 1.5f;

    // `characterManager` is the enemy that dropped the loot, or none (the tutorial's loot).
    void Initialize(Character::ICharacterManager* characterManager, const Data::ILoot& loot);
    void Initialize(const Data::ILoot& loot);
    // Schedules ManaVisualCount crystals that fly to `flightTarget` when the room is cleared.
    void DropManaCrystalsVisual(Engine::GameObject* flightTarget);
    // Six coins at once, each flying to `flightTarget`.
    void DropCoinsVisual(Engine::GameObject* flightTarget);

    void SetCharacterManager(Character::ICharacterManager* characterManager);
    Character::ICharacterManager* CharacterManager() const { return characterManager_.Get(); }
    bool IsCollected() const { return collected_; }

    // --- ILoot: the drop rule stays None ---
    Data::LootDropType GetLootDropType() const override { return Data::LootDropType::None; }
    int Coins() const override { return coins_; }
    int Experience() const override { return experience_; }
    float UltimateProgress() const override { return ultimateProgress_; }
    int ManaVisualCount() const override { return manaVisualCount_; }
    float ManaDropRate() const override { return manaDropRate_; }

    void Update() override;
    void OnDisable() override;

private:
    void SpawnCrystal(Engine::Handle<Engine::GameObject> flightTarget, float delay);
    Engine::Transform* LevelTransform() const;

    Engine::Handle<Character::ICharacterManager> characterManager_;
    // The enemy's root, kept apart: a manager that is no component has no handle.
    Engine::Handle<Engine::GameObject> characterRoot_;
    std::shared_ptr<IAssetServices> assetServices_;
    std::shared_ptr<ILevelService> levelService_;
    std::shared_ptr<Services::Events::IEventsService> events_;
    // Where the crystals of DropManaCrystalsVisual fly, and the seconds between them.
    Engine::Handle<Engine::GameObject> crystalsTarget_;
    float crystalsStep_ = 0.05f;
    int coins_ = 0;
    int experience_ = 0;
    float ultimateProgress_ = 0.0f;
    int manaVisualCount_ = 0;
    float manaDropRate_ = 0.0f;
    bool initialized_ = false;
    bool collected_ = false;
};

} // namespace Brimrock::Level
