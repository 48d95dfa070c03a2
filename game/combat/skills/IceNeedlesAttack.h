// What the ice-needles skill does in the scene (its data is IceNeedlesAttackSkill in
// game/combat/records/AttackSkills.h): volleys of needles at the weapon's pattern points,
// or, for a group attack led by the squad's leader, stages of needles around the squad.
// Every timer belongs to the current attack: the stop (a new attack, the owner's death or
// movement, Dispose) cancels what is pending and hands the needles not yet released back
// to the pool. Group needles stay with the skill while they fly, so a new target of any
// hero redirects those that have not gone far.
//
// A group attack on a weapon without group points starts its needles at the squad centre
// plus the owner's bullet-root offset (logged once per skill copy). A projectile type
// the table lacks makes empty needle slots, counted by the volley. Main thread only.
#pragma once

#include "game/combat/records/AttackSkills.h"

#include <vector>

namespace Brimrock::Combat {

class IBulletBehaviour;

class IceNeedlesAttack {
public:
    IceNeedlesAttack() = delete;

    // Needles of volley `volley` (0 for the first) of an attack of p needles in d volleys.
    static int NeedlesInVolley(int projectilesCount, int dischargeCount, int volley);
    // The needles the copy holds: made and not yet released (single attack), or out of
    // the latest group attack. Only those whose object still exists.
    static std::vector<IBulletBehaviour*> ActiveBullets(const Skills::IceNeedlesAttackSkill& skill);
    // Volleys flown in the current attack.
    static int DischargeCount(const Skills::IceNeedlesAttackSkill& skill);
    // The member counts of the stages of the latest group attack.
    static std::vector<int> StageSizes(const Skills::IceNeedlesAttackSkill& skill);
};

} // namespace Brimrock::Combat
