// What the movement kinds that leave the navigation mesh do in the scene (their data is in
// game/combat/records/MovementSkills.h; this library gives them their behaviour when
// linked):
//  - Fly flies its body straight at the target point (heights included) and reports
//    arrival in every step within the stopping distance; FlySin adds a side weave.
//  - Jump places the enemy's root along its curve, ten times faster than it walks.
//  - UnderGround dives, vanishes and reappears at the point where the target was.
// Binding a copy takes the first body among the enemy's objects and makes it dynamic (its
// gravity stays as the template set it), and lifts the movement capsules by
// FlyMovementSkill::ColliderOffsetY: a flyer's capsule bottom comes to rest at that height,
// the others' capsules move up by it from where the template put them (once however many
// states bind a copy). Only capsules on the CharacterMovement layer move (a
// template's movement capsule): the enemy's own capsule, which rests its body on the floor
// and takes the heroes' shots and blows, stays where the template put it.
// The dive's two delayed calls run in unscaled time and are dropped with the enemy's root.
#pragma once

#include "game/combat/records/MovementSkills.h"

namespace Engine {
class Rigidbody;
}

namespace Brimrock::Combat {

class FlyingMovement {
public:
    FlyingMovement() = delete;

    // The body a bound Fly, FlySin, Jump or UnderGround copy took; none before binding.
    static Engine::Rigidbody* BodyOf(const Skills::IMovementSkill& skill);
};

} // namespace Brimrock::Combat
