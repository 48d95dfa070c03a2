// The content record of one hero weapon: its stats, its attack skill and its clips.
// Reached through the weapons table.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "game/characters/records/Stats.h"
#include "game/combat/records/AttackSkills.h"
#include "game/services/data/RemoteData.h"

#include <memory>
#include <string>

namespace Brimrock::Data {

class WeaponInfo : public Engine::ScriptableObject {
public:
    Character::Stats stats; // percent of the hero's base stats
    Skills::AttackSkillPtr attackSkill;
    int clipsCount = 0;         // at least 1
    bool fullReload = false;
    bool actionReloading = false;
    float clipReloadTime = 0.0f; // seconds, at least 0
    float clipPerShot = 0.0f;    // 0..1
    std::string shootEffect;     // effect id

    BRIM_FIELDS(stats, attackSkill, clipsCount, fullReload, actionReloading, clipReloadTime, clipPerShot, shootEffect)

    const Character::Stats& Stats() const { return stats; }
    const Skills::AttackSkillPtr& AttackSkill() const { return attackSkill; }

    // A range skill takes the row's bullet speed and range; any other skill is left alone.
    void SetRemoteData(const CharacterRemoteData& row)
    {
        if (auto* range = dynamic_cast<Skills::RangeAttackSkill*>(attackSkill.get())) {
            range->bulletSpeed = row.bulletSpeed;
            range->bulletRange = row.bulletRange;
        }
    }
};

using WeaponInfoPtr = std::shared_ptr<WeaponInfo>;

} // namespace Brimrock::Data
