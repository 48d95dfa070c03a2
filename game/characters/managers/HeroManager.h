// A hero's manager: the component on the hero's root that assembles the hero and is its
// identity. The hero asset service makes the root and the skin copy, adds the manager,
// initializes the skin and then calls Initialize, which builds the hero's parts in this
// order:
//    1 root, record and skin stored
//    2 the last-chance damage filter and the combo counter
//    3 the stats handler (the card level's stats)
//    4 sounds         5 the navigation-mesh mover        6 the abilities handler*
//    7 the default weapon looked up in the weapons table
//    8 the attack controller with the weapon's attack skill and clip settings
//    9 the weapon's stats added as percentages of the base stats
//   10 the buffs handler*
//   11 the fall-down entrance
//   12 the blocked-by-aim hook on the mover
//   13 the blink tweener
//   14 experience from level 1 with the experience data
//   15 the behaviour-skill controller with the record's behaviour skill
//   16 the record's start abilities*
//   17 the door-direction arrow (the common object "CharacterDoorDirection" under
//      the hero; a copy without its controller is logged and discarded)
// (* a part that later work brings; the step stands in its place.)
// The weapon's movement-speed percentage reaches the current stats but not the mover,
// which took its speed at step 5.
#pragma once

#include "game/characters/managers/CharacterManager.h"
#include "game/characters/presentation/DoorDirectionController.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/characters/stats/CharacterExperience.h"
#include "game/combat/attack/HeroAttackController.h"

#include <memory>

namespace Brimrock::Data {
class DataHub;
class HeroInfo;
class WeaponInfo;
} // namespace Brimrock::Data

namespace Brimrock::Character {

class HeroManager final : public CharacterManager {
public:
    bool IsHero() const override { return true; }
    std::shared_ptr<Data::CharacterInfo> CharacterInfo() const override;

    // Once, right after the manager is added. False when the hero's default weapon is
    // missing from the weapons table: the assembly stops at step 7 and the caller
    // discards the hero.
    bool Initialize(std::shared_ptr<Data::HeroInfo> info, Engine::GameObject* root, Skins::SkinHandler* skin,
                    const Character::Stats& stats, Data::DataHub& dataHub);

    const std::shared_ptr<Data::HeroInfo>& HeroInfo() const { return info_; }
    // The content record of the hero's default weapon.
    const std::shared_ptr<Data::WeaponInfo>& WeaponInfo() const { return weaponInfo_; }
    Character::CharacterExperience* CharacterExperience() const { return experience_.Get(); }
    // The mover as its own class (the squad warps it).
    HeroNavMeshMovementController* NavMeshMover() const { return mover_.Get(); }
    // The attack controller as its own class.
    Combat::HeroAttackController* HeroAttack() const { return heroAttack_.Get(); }
    // The exit arrow; none when its template is missing or broken.
    DoorDirectionController* DoorDirection() const { return doorDirection_.Get(); }

private:
    void AddDoorDirection();

    std::shared_ptr<Data::HeroInfo> info_;
    std::shared_ptr<Data::WeaponInfo> weaponInfo_;
    Engine::Handle<Character::CharacterExperience> experience_;
    Engine::Handle<HeroNavMeshMovementController> mover_;
    Engine::Handle<Combat::HeroAttackController> heroAttack_;
    Engine::Handle<DoorDirectionController> doorDirection_;
};

} // namespace Brimrock::Character
