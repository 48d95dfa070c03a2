// A hero's experience and level. Experience is cumulative: NowExperience only grows,
// PreviousExperience is the total at which the current level began and TargetExperience
// the total at which the next one begins. Entry L of the table is what it takes from level
// L to level L + 1; beyond the table every level takes experienceStepLevel more.
//
// Every collected loot (LevelEvents.LootCollected) adds its experience to every hero.
// A gain that reaches the target raises one level (NewLevelExperience), even when it
// crosses several targets; the next gain, even of 0, raises the next.
#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace Brimrock::Services::Events {
class ExperienceInfo;
}

namespace Brimrock::Character {

class ICharacterManager;

class CharacterExperience : public Engine::MonoBehaviour {
public:
    virtual void Initialize(ICharacterManager* manager, std::vector<int> levels, int stepLevel, int startLevel);

    // 0 below level 0; the sum of the table's entries up to `level`; beyond the table the
    // whole table plus one step per level past it. Saturates at the 32-bit range.
    int GetExperienceTarget(int level) const;
    void AddExperience(int experience);

    int Level() const { return level_; }
    int TargetExperience() const { return targetExperience_; }
    int NowExperience() const { return nowExperience_; }
    int PreviousExperience() const { return previousExperience_; }

private:
    ICharacterManager* characterManager_ = nullptr;
    std::vector<int> experienceLevels_;
    int experienceStepLevel_ = 0;
    int level_ = 0;
    int targetExperience_ = 0;
    int nowExperience_ = 0;
    int previousExperience_ = 0;
    // The record of a gain names only who gained: one is kept and published again once no
    // receiver holds it (every hero gains with every loot picked up).
    std::shared_ptr<Services::Events::ExperienceInfo> info_;
};

} // namespace Brimrock::Character
