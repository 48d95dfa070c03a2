// What the walking movement kinds do in the scene (their data and the contract are in
// game/combat/records/MovementSkills.h; this library gives them their behaviour when
// linked):
//  - StayStill turns its root toward the target, by rotationSpeed per step.
//  - NavMeshWalk walks its navigation-mesh agent to the target; within the stopping
//    distance (measured on the ground plane) it stops, turns toward the rotation target
//    over about 4 s and reports arrival in every step. It switches its agent for the
//    allowed state and when its enemy dies.
//  - Patrol wanders between candidate points around its start place (never the same point
//    twice in a row) and pauses a random time (unscaled) at each.
//  - KeepingDistance backs away from a target nearer than the band, closes in on one
//    beyond it, and reports arrival inside the band, after durationLimitTime, or in front
//    of an obstacle within obstacleDistance.
//  - Ram fixes its end point on its first step (targetPositionOffset past the target, or 5
//    short of where the navigation mesh ends), winds up for windUpAnimTime while the
//    charge arrow fills, then charges at its speed and reports arrival 1.2 short of the
//    end point. An end point 5 or less ahead is reported as arrival at once. The arrow
//    effect goes back to the pool once: when the copy is disposed or bound again, or when
//    its enemy dies, whichever comes first; an arrow the pool took back meanwhile is no
//    longer the copy's (the pool may have handed it to another charge).
// Deferred calls (a patrol's pause) hold their enemy's handle and are dropped with it.
#pragma once

#include "game/combat/records/MovementSkills.h"

namespace Engine {
class NavMeshAgent;
class Rigidbody;
} // namespace Engine

namespace Brimrock::Combat {

class BullArrowIndicatorController;

class WalkingMovement {
public:
    WalkingMovement() = delete;

    // The agent a bound copy drives (none for StayStill, Ram and a KeepingDistance whose
    // enemy has no agent).
    static Engine::NavMeshAgent* AgentOf(const Skills::IMovementSkill& skill);
    // The body a bound KeepingDistance or Ram copy moves.
    static Engine::Rigidbody* BodyOf(const Skills::IMovementSkill& skill);
    // The charge arrow of a bound ram copy; none when its effect is missing or no longer its own.
    static BullArrowIndicatorController* ArrowOf(const Skills::RamMovementSkill& skill);
    // A patrol's next point (see the banner); nothing without candidates.
    static void GoToNextPoint(Skills::PatrolMovementSkill& skill);
    // The layers a KeepingDistance copy treats as obstacles.
    static int ObstacleMask();
};

} // namespace Brimrock::Combat
