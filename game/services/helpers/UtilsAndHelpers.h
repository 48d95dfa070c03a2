// Speed and distance rules of the heroes' behaviour-tree tasks: a speed shaped by a
// curve over the progress of a move, and whether the squad stands close enough to a
// hero's target to switch its attack mode.
#pragma once

#include "engine/math/AnimationCurve.h"

namespace Brimrock::Character {
class ICharacterManager;
class IHeroesGroupService;
} // namespace Brimrock::Character

namespace Brimrock::Helpers {

class UtilsAndHelpers {
public:
    UtilsAndHelpers() = delete;

    // The least speed any of the rules returns.
    static constexpr float MinSpeed = 0.01f;

    // The curve speed at progress 1 - currentDistance / distance.
    static float GetActualSpeed(float currentDistance, float distance, float baseSpeed,
                                const Engine::AnimationCurve& animationCurve);
    // curve(progress) x baseSpeed, at least MinSpeed (no upper bound).
    static float GetSpeedFromAnimationCurve(float progress, const Engine::AnimationCurve& animationCurve,
                                            float baseSpeed);
    // False when the hero's attack has no target; otherwise whether the squad's average
    // position (the hub's squad service) is nearer the target than distanceSwitchAttackMode.
    static bool GetConditionHeroAttackAverageDistance(const Character::ICharacterManager& heroManager,
                                                      float distanceSwitchAttackMode);
    // As above with the given squad service.
    static bool GetConditionHeroAttackAverageDistance(const Character::ICharacterManager& heroManager,
                                                      float distanceSwitchAttackMode,
                                                      const Character::IHeroesGroupService& heroesGroup);
};

} // namespace Brimrock::Helpers
