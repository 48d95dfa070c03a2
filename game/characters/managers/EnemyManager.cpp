/*
 * Builds an enemy on its root object from its record and scales its health and attack to the room
 * being played. Initialize creates the stats handler before any component that receives
 * CharacterStats(), and the mover and attack controller before the behaviour controller that is
 * handed both. Without a root those components are skipped and their members stay null, while the
 * base-class steps still run. The difficulty functions only compute values, so the scaling happens
 * once, at assembly.
 */
#include "game/characters/managers/EnemyManager.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/characters/enemy_behaviour/EnemyBehaviourController.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/attack/EnemyAttackController.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/overkill/OverKillController.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Character {

std::shared_ptr<Data::CharacterInfo> EnemyManager::CharacterInfo() const { return enemyInfo_; }

void EnemyManager::Initialize(std::shared_ptr<Data::EnemyInfo> info, Engine::GameObject* root, Skins::SkinHandler* skin)
{
    // 1
    enemyInfo_ = std::move(info);
    // The info parameter has been moved from by now, so every later step reads the record through
    // enemyInfo_, which may be null.
    StoreRoot(root, skin);
    // 2, 3
    CreateStatsHandler(ApplyDifficulty(enemyInfo_ ? enemyInfo_->BaseStats() : Character::Stats{}), nullptr, nullptr);
    // 4
    CreateSoundHandler();
    if (root) {
        // 5
        auto* mover = root->AddComponent<EnemyMovementController>();
        mover->Initialize(CharacterStats(), this, enemyInfo_);
        movementController_ = mover;
        // 6
        auto* attack = root->AddComponent<Combat::EnemyAttackController>();
        attack->Initialize(CharacterStats(), this, skin, enemyInfo_ ? enemyInfo_->attackSkill : nullptr, enemyInfo_);
        attackController_ = attack;
        // 7
        auto* behaviour = root->AddComponent<EnemyBehaviour::EnemyBehaviourController>();
        // Known before the first pattern starts, which is announced from inside Initialize.
        behaviourController_ = behaviour;
        // Needs the mover and the attack controller already initialized, because a pattern may
        // start during this call.
        behaviour->Initialize(enemyInfo_, mover, attackController_, this);
    }
    // 8
    AddBuffsHandler();
    // 9
    AddAppearHandler(enemyInfo_ ? enemyInfo_->GetCharacterVfxsInfo() : nullptr);
    // 10
    AddBlinkTweener();
    // 11
    HookBlockedByAim();
    // 12
    if (root) {
        auto* abilities = root->AddComponent<Combat::AbilitiesHandler>();
        abilities->Initialize(this);
        abilitiesHandler_ = abilities;
    }
    // 13
    if (root) {
        auto* overkill = root->AddComponent<Level::OverKillController>();
        overkill->Initialize(this, enemyInfo_);
        overKillController_ = overkill;
    }
    // 14
    AddStartAbilities(enemyInfo_ ? enemyInfo_->startAbilities : std::vector<Data::AbilityInfoPtr>{});
    // 15
    soundInfo_ = enemyInfo_ ? enemyInfo_->SoundInfo() : nullptr;
    SetIsImpaled(false);
}

// Falls back to 1, which leaves the stats unscaled, when there is no locations table, the table is
// empty or no location is current.
float EnemyManager::CurrentDifficulty()
{
    auto locations = Data::DataHub::Instance().Locations();
    if (!locations || locations->Locations().empty()) return 1.0f;
    Data::LocationPtr location = locations->CurrentLocation();
    if (!location) return 1.0f;
    auto levels = Services::ServicesHub::Instance().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    // Without a running level the room index is 0, so the location is still asked and its first
    // room's difficulty applies.
    return location->GetCurrentDifficulty(level ? level->CurrentRoomIndex() : 0);
}

Character::Stats EnemyManager::ApplyDifficulty(const Character::Stats& stats) const
{
    return ApplyDifficulty(stats, CurrentDifficulty());
}

// With hp 25, atk 7 and difficulty 1.5 the products 37.5 and 10.5 become 37 and 10. With hp 1 and
// difficulty 0.5 the product truncates to 0 and is raised to 1.
Character::Stats EnemyManager::ApplyDifficulty(const Character::Stats& stats, float difficulty)
{
    Character::Stats scaled = stats;
    // An enemy at 0 health would never die, and its room would never be cleared.
    scaled.hp = std::max(1, TruncateToInt32(static_cast<float>(stats.hp) * difficulty));
    // Attack has no lower limit of 1: atk 1 at difficulty 0.5 becomes 0.
    scaled.atk = TruncateToInt32(static_cast<float>(stats.atk) * difficulty);
    return scaled;
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::EnemyManager, "Brimrock.Character")
