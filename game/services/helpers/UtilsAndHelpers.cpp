/*
 * Stateless rules that turn the progress of a move into a speed and test the squad's distance to a
 * target. The shorter overload of each pair of steps only prepares an input and passes it on.
 */
#include "game/services/helpers/UtilsAndHelpers.h"

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/IAttackController.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Helpers {

float UtilsAndHelpers::GetActualSpeed(float currentDistance, float distance, float baseSpeed,
                                      const Engine::AnimationCurve& animationCurve)
{
    // Progress runs from 0 at the full distance to 1 on arrival: with 4 left of 10 it is 1 - 0.4 =
    // 0.6.
    return GetSpeedFromAnimationCurve(1.0f - currentDistance / distance, animationCurve, baseSpeed);
}

float UtilsAndHelpers::GetSpeedFromAnimationCurve(float progress, const Engine::AnimationCurve& animationCurve,
                                                  float baseSpeed)
{
    // The floor keeps a move going where the curve touches zero: 0.5 x 4 gives 2, while 0 x 4
    // gives 0.01.
    return Engine::Mathf::Max(animationCurve.Evaluate(progress) * baseSpeed, MinSpeed);
}

bool UtilsAndHelpers::GetConditionHeroAttackAverageDistance(const Character::ICharacterManager& heroManager,
                                                            float distanceSwitchAttackMode)
{
    const auto heroesGroup = Services::ServicesHub::Instance().HeroesGroupService();
    return heroesGroup && GetConditionHeroAttackAverageDistance(heroManager, distanceSwitchAttackMode, *heroesGroup);
}

bool UtilsAndHelpers::GetConditionHeroAttackAverageDistance(const Character::ICharacterManager& heroManager,
                                                            float distanceSwitchAttackMode,
                                                            const Character::IHeroesGroupService& heroesGroup)
{
    const Combat::IAttackController* attack = heroManager.AttackController();
    if (!attack || !attack->HasTarget()) return false;
    const Engine::Transform* target = attack->Target();
    if (!target) return false;
    // The comparison is strict, so a squad exactly at the switch distance gets false.
    return Engine::Vector3::Distance(heroesGroup.AveragePosition(), target->Position()) < distanceSwitchAttackMode;
}

} // namespace Brimrock::Helpers
