/*
 * Builds a hero on its root object from its record, the caller's stats and the shared data tables.
 * Initialize wires the stats handler, mover and abilities first, then needs the default weapon,
 * whose skill, clip settings and stats feed the steps after it. A missing weapon ends the assembly
 * halfway, whereas a missing door arrow is only logged. Several parts are stored twice, once in
 * the base class for general use and once here as their own class.
 */
#include "game/characters/managers/HeroManager.h"

#include "engine/content/Serialization.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "framework/common/CustomDebug.h"
#include "game/level/assets/AssetPaths.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/attack/HeroAttackController.h"
#include "game/combat/skills/BehaviorSkills.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

std::shared_ptr<Data::CharacterInfo> HeroManager::CharacterInfo() const { return info_; }

// Makes a copy of the arrow template as a child of the hero and keeps its controller. On failure
// doorDirection_ stays empty and the hero is still usable, so callers of DoorDirection() must
// expect null.
void HeroManager::AddDoorDirection()
{
    const std::string path = Level::AssetPaths::Common::GetCommonObjectPath(Level::AssetPaths::Common::CharacterDoorDirection);
    Engine::GameObject* arrowTemplate = Engine::Resources::LoadPrefab(path);
    Engine::GameObject* arrow = arrowTemplate ? Engine::Instantiate(arrowTemplate, GetTransform()) : nullptr;
    DoorDirectionController* controller = arrow ? arrow->GetComponent<DoorDirectionController>() : nullptr;
    // A missing template, a failed copy and a copy without the controller all arrive here as a
    // null controller.
    if (!controller) {
        Corvel::CustomDebug::LogError("[HeroManager] the common object '" + path + "' has no DoorDirectionController");
        // Without this the rejected copy would stay attached to the hero.
        if (arrow) Engine::Destroy(arrow);
        return;
    }
    controller->Initialize(this);
    doorDirection_ = controller;
}

bool HeroManager::Initialize(std::shared_ptr<Data::HeroInfo> info, Engine::GameObject* root, Skins::SkinHandler* skin,
                             const Character::Stats& stats, Data::DataHub& dataHub)
{
    // 1
    info_ = std::move(info);
    StoreRoot(root, skin);
    // 2, 3
    CreateStatsHandler(stats, std::make_unique<LastChanceDamageFilter>(dataHub.Heroes()),
                       std::make_unique<ComboCounter>(dataHub.ComboData(),
                                                      Services::ServicesHub::Instance().EventsService()));
    // 4
    CreateSoundHandler();
    // 5
    if (root) {
        auto* mover = root->AddComponent<HeroNavMeshMovementController>();
        mover->Initialize(CharacterStats(), this, info_);
        movementController_ = mover;
        // The same component as movementController_, kept as its own class so that NavMeshMover()
        // needs no cast.
        mover_ = mover;
    }
    // 6
    if (root) {
        auto* abilities = root->AddComponent<Combat::HeroAbilitiesHandler>();
        abilities->Initialize(this);
        abilitiesHandler_ = abilities;
    }

    // 7
    auto weapons = dataHub.Weapons();
    const std::string weaponId = info_ ? info_->DefaultWeaponId() : std::string();
    // The key is checked before the lookup, so an unknown id leaves weaponInfo_ null instead of
    // reaching GetWeaponInfoById.
    if (weapons && weapons->weaponInfoPaths.ContainsKey(weaponId)) weaponInfo_ = weapons->GetWeaponInfoById(weaponId);
    // Nothing is undone here: the mover and the abilities handler are already on the root, so a
    // caller that gets false must discard the whole object. Past this line weaponInfo_ is not
    // null.
    if (!weaponInfo_) return false;

    // 8
    if (root) {
        auto* attack = root->AddComponent<Combat::HeroAttackController>();
        attack->Initialize(CharacterStats(), this, skin, weaponInfo_->AttackSkill(), info_);
        attack->SetClipSettings(info_->useClipsSystem, *weaponInfo_);
        attackController_ = attack;
        heroAttack_ = attack;
    }
    // 9
    CharacterStats()->ChangeCurrentStats(weaponInfo_->Stats(), false);
    // 10
    AddBuffsHandler();
    // 11
    AddAppearHandler(info_ ? info_->GetCharacterVfxsInfo() : nullptr);
    // 12
    HookBlockedByAim();
    // 13
    AddBlinkTweener();
    // 14
    if (root) {
        auto* experience = root->AddComponent<Character::CharacterExperience>();
        auto data = dataHub.Experience();
        // Without experience data the component still exists, with an empty level list and a step
        // of 0.
        experience->Initialize(this, data ? data->ExperienceLevels() : std::vector<int>{},
                               data ? data->ExperienceStepLevel() : 0, 1);
        experience_ = experience;
    }
    // 15
    if (root) {
        auto* behaviour = root->AddComponent<Combat::CharacterBehaviorSkillController>();
        behaviour->Initialize(this, info_ ? info_->BehaviorSkill : nullptr);
        behaviorSkillController_ = behaviour;
    }
    // 16
    AddStartAbilities(info_ ? info_->startAbilities : std::vector<Data::AbilityInfoPtr>{});
    // 17
    AddDoorDirection();
    // True means that the weapon was found; it does not promise a door arrow.
    return true;
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::HeroManager, "Brimrock.Character")
