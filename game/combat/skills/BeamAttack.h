// What the beam skill does in the scene (its data is BeamAttackSkill in
// game/combat/records/AttackSkills.h): when its character's attack timer runs out it takes
// a beam from the projectile pool and charges it beside the squad; when the attack lands
// (TryAttack) the beam sweeps. The skill holds at most one beam; every turn-off of that
// beam publishes the character's custom state finish and lets the skill charge again.
//
// Rulings of this implementation:
//  - A charge whose attack never lands (the attack was blocked, the target left the attack
//    distance, the character was frozen) ends when the attack animation ends.
//  - TryAttack sweeps only a charging beam: a second landing of the same attack does not
//    restart a sweep under way.
//  - A projectile type whose template has no beam behaviour is logged once and the
//    charge is skipped.
// Main thread only.
#pragma once

#include "game/combat/records/AttackSkills.h"

namespace Brimrock::Combat {

class BulletBeamBehaviour;

class BeamAttack {
public:
    BeamAttack() = delete;

    // The beam the copy holds, or none.
    static BulletBeamBehaviour* Beam(const Skills::BeamAttackSkill& skill);
};

} // namespace Brimrock::Combat
