// Content registration of the combat records.
#include "engine/content/Serialization.h"
#include "game/combat/records/Abilities.h"
#include "game/combat/records/AttackSkills.h"
#include "game/combat/records/BehaviorSkills.h"
#include "game/combat/records/Bullets.h"
#include "game/combat/records/MovementSkills.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/combat/records/Weapons.h"

using namespace Brimrock;

// Makes the concrete skills, spells and data tables known to content loading, each with a
// namespace string and its base type; the types based on ScriptableObject go through BRIM_ASSET,
// the skills and spells through BRIM_RECORD. The rest holds one lookup over the effects table and
// the fallback bodies of the attack and movement contracts. Those fallbacks throw, so a kind that
// lacks an operation fails at the call instead of quietly doing nothing.
BRIM_RECORD(Skills::RangeAttackSkill, "Brimrock.Skills", .Base<Skills::IAttackSkill>())
BRIM_RECORD(Skills::MeleeAttackSkill, "Brimrock.Skills", .Base<Skills::IAttackSkill>())
BRIM_RECORD(Skills::BullRamAttackSkill, "Brimrock.Skills", .Base<Skills::IAttackSkill>())
BRIM_RECORD(Skills::StayStillMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::NavMeshWalkMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::RamMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::PatrolMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::KeepingDistanceMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::FlyMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::FlySinMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::JumpMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::UnderGroundMovementSkill, "Brimrock.Skills", .Base<Skills::IMovementSkill>())
BRIM_RECORD(Skills::SummonerAttackSkill, "Brimrock.Skills", .Base<Skills::IAttackSkill>())

BRIM_ASSET(Data::AbilityInfo, "Brimrock.Data", .Base<Engine::ScriptableObject>())
BRIM_ASSET(Data::SpecialEffectsData, "Brimrock.Data", .Base<Engine::ScriptableObject>())
BRIM_ASSET(Data::BulletsData, "Brimrock.Data", .Base<Engine::ScriptableObject>())
BRIM_ASSET(Data::SquadsData, "Brimrock.Data", .Base<Engine::ScriptableObject>())
BRIM_ASSET(Data::SquadCardUpgradeData, "Brimrock.Data", .Base<Engine::ScriptableObject>())
BRIM_ASSET(Weapon::WeaponsData, "Brimrock.Weapon", .Base<Engine::ScriptableObject>())

BRIM_RECORD(Data::Spell::HealSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::ProjectileSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::AttackSpeedSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::MoveSpeedSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::BuffSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::DebuffSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::FreezeSpell, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::ShotgunUltimate, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_RECORD(Data::Spell::BomberUltimate, "Brimrock.Data.Spell", .Base<Data::Spell::SpellBase>())
BRIM_ASSET(Data::Spell::SpellsData, "Brimrock.Data.Spell", .Base<Engine::ScriptableObject>())

#include "engine/types/Exceptions.h"

#include <algorithm>

namespace Brimrock::Data {

// Walks the table and not `ids`, so the result follows the table's order and can't be matched to
// `ids` by index. Unknown ids are skipped and a repeated id adds nothing: with entries a and b,
// asking for {b, x, a, b} gives the infos of a and b. Empty `ids` give an empty result.
std::vector<AbilityInfoPtr> SpecialEffectsData::GetAbilityInfos(const std::vector<std::string>& ids) const
{
    std::vector<AbilityInfoPtr> infos;
    // Each entry searches `ids` linearly, so 50 entries and 4 ids cost at most 200 string
    // comparisons.
    for (const auto& [id, info] : abilityByIds)
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) infos.push_back(info);
    return infos;
}

} // namespace Brimrock::Data

namespace Brimrock::Skills {

// Throwing here reports the gap where the copy is requested; a null result would only fail later,
// at its first use.
std::shared_ptr<IAttackSkill> IAttackSkill::Copy() const
{
    throw Engine::NotImplementedException("[" + Id() + "] Copy is not implemented for this skill");
}

void IAttackSkill::TryAttack(Character::ICharacterManager*, const Engine::Vector3&, const Engine::Vector3&, int, bool,
                             int, const std::string&)
{
    throw Engine::NotImplementedException("[" + Id() + "] TryAttack is not implemented for this skill");
}

// Does not fall back to TryAttack: a skill that overrides only the single attack still throws when
// asked to attack in a group.
void IAttackSkill::TryAttackInGroup(Character::ICharacterManager*, const Engine::Vector3&, const Engine::Vector3&, int,
                                    bool, int, const std::string&, const std::vector<Character::ICharacterManager*>&)
{
    throw Engine::NotImplementedException("[" + Id() + "] TryAttackInGroup is not implemented for this skill");
}

namespace {

// Must never return, because Copy below has a result type but no return statement and relies on
// this throw to end it. The message names the operation but not the kind, for example
// "[IMovementSkill] Move is not implemented for this skill".
[[noreturn]] void MovementNotImplemented(const char* operation)
{
    // The std::string conversion is needed because a literal and a char pointer can't be joined
    // with +.
    throw Engine::NotImplementedException(std::string("[IMovementSkill] ") + operation +
                                          " is not implemented for this skill");
}

} // namespace

// Kinds built on MovementSkillKind override all six operations, so these bodies serve kinds that
// derive from the contract directly.
void IMovementSkill::Initialize(Engine::Transform*, Character::ICharacterManager*, float)
{
    MovementNotImplemented("Initialize");
}
std::shared_ptr<IMovementSkill> IMovementSkill::Copy() const { MovementNotImplemented("Copy"); }
void IMovementSkill::SetMovementState(bool) { MovementNotImplemented("SetMovementState"); }
void IMovementSkill::SetMovementSpeed(float) { MovementNotImplemented("SetMovementSpeed"); }
// Throws without writing `isMoving`, so the caller's value stays as it was.
// MovementSkillKind::Move differs: it sets false first, and simply returns when no runtime is
// linked.
void IMovementSkill::Move(const Character::Stats&, const std::optional<Engine::Vector3>&, const BlockedAimCallback&,
                          bool&, const std::optional<Engine::Vector3>&)
{
    MovementNotImplemented("Move");
}
// Throws as well, so a kind derived directly from the contract needs an override even when it has
// nothing to release.
void IMovementSkill::Dispose() { MovementNotImplemented("Dispose"); }

} // namespace Brimrock::Skills
