/*
 * Turns collected loot into hero levels. Initialize sets the starting totals and subscribes to
 * loot; AddExperience then moves the running total, publishes each gain and raises the level,
 * taking its thresholds from GetExperienceTarget.
 */
#include "game/characters/stats/CharacterExperience.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/characters/records/Stats.h"
#include "game/services/data/Loot.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <memory>

namespace Brimrock::Character {

void CharacterExperience::Initialize(ICharacterManager* manager, std::vector<int> levels, int stepLevel,
                                     int startLevel)
{
    characterManager_ = manager;
    experienceLevels_ = std::move(levels);
    experienceStepLevel_ = stepLevel;
    level_ = startLevel;
    // The hero starts exactly at the beginning of startLevel: with table {10, 20} and level 1 it
    // holds 10 and aims for 30.
    nowExperience_ = previousExperience_ = startLevel > 0 ? GetExperienceTarget(startLevel - 1) : 0;
    targetExperience_ = GetExperienceTarget(startLevel);

    if (auto events = Services::ServicesHub::Instance().EventsService()) {
        Engine::AddTo(events->LevelEvents().LootCollected()->Subscribe([this](const Data::ILoot* loot) {
            if (loot) AddExperience(loot->Experience());
        }),
                      this);
    }
}

int CharacterExperience::GetExperienceTarget(int level) const
{
    if (level < 0) return 0;
    const auto count = static_cast<int64_t>(experienceLevels_.size());
    int64_t total = 0;
    for (int64_t i = 0; i < count && i <= level; ++i) total += experienceLevels_[static_cast<std::size_t>(i)];
    // With table {10, 20} and step 5, level 3 gives 30 + 5 * (3 - 2 + 1) = 40. The 64-bit sum
    // keeps the total exact until it is saturated.
    if (level >= count) total += static_cast<int64_t>(experienceStepLevel_) * (level - count + 1);
    return SaturateToInt32(total);
}

void CharacterExperience::AddExperience(int experience)
{
    nowExperience_ = SaturatingAdd(nowExperience_, experience);
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!info_ || info_.use_count() != 1 || info_->Sender() != characterManager_)
        info_ = std::make_shared<Services::Events::ExperienceInfo>(characterManager_, this);
    // This second reference makes a nested gain, raised by a receiver during publishing, allocate
    // its own record instead of reusing this one.
    const auto info = info_;
    if (events) events->CharacterExperienceEvents().ChangeExperience(info);
    if (nowExperience_ < targetExperience_) return;

    // Receivers of ChangeExperience still see the old level and target; those of
    // NewLevelExperience see the new ones.
    previousExperience_ = targetExperience_;
    ++level_;
    targetExperience_ = GetExperienceTarget(level_);
    if (events) events->CharacterExperienceEvents().NewLevelExperience(info);
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::CharacterExperience, "Brimrock.Character")
