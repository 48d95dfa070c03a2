/*
 * Shows one hero's level and experience and decides which hero that is. Start picks the front
 * member of the squad and subscribes to four streams: two redraw the bar when their sender is the
 * followed hero, and two, a squad spawn and the followed hero's leaving, choose again. The pointer
 * to the followed hero is the state they share, and while it is null experience events are
 * ignored.
 */
#include "ui/widgets/hud/ExperienceBar.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/managers/HeroManager.h"
#include "game/characters/stats/CharacterExperience.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <vector>

using Brimrock::Ui::ExperienceBar;
BRIM_COMPONENT(ExperienceBar, "Brimrock.Ui")

namespace Brimrock::Ui {

void ExperienceBar::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    eventsService = hub.EventsService();
    groupService = hub.HeroesGroupService();
    int firstTarget = 0;
    if (auto experience = Data::DataHub::Instance().Experience(); experience && !experience->ExperienceLevels().empty())
        firstTarget = experience->ExperienceLevels().front();
    // Level 0 with the first level's target as the far end; without level data both ends are 0 and
    // the bar is empty.
    Show(0, 0, 0, firstTarget);
}

void ExperienceBar::Start()
{
    // The HUD starts before the game path spawns a squad: the bar follows the squad's
    // first hero whenever one appears or the one followed leaves.
    FollowFirstHero();
    // Without events the bar keeps what it shows by now.
    if (!eventsService) return;
    auto follow = [this](const std::shared_ptr<Services::Events::ExperienceInfo>& info) {
        if (info && followed && info->Sender() == followed && info->CharacterExperience()) Show(*info->CharacterExperience());
    };
    auto& experience = eventsService->CharacterExperienceEvents();
    Engine::AddTo(experience.ExperienceChanged()->Subscribe(follow), GetGameObject());
    Engine::AddTo(experience.ExperienceLevelIncreased()->Subscribe(follow), GetGameObject());
    Engine::AddTo(eventsService->CharacterEvents().OnSpawnSquad()->Subscribe(
                      [this](const std::vector<Character::ICharacterManager*>&) { FollowFirstHero(); }),
                  GetGameObject());
    Engine::AddTo(eventsService->CharacterEvents().OnCharacterReadyForDestruction()->Subscribe(
                      [this](Character::ICharacterManager* leaving) {
                          if (leaving && leaving == followed) FollowFirstHero();
                      }),
                  GetGameObject());
}

// Failure clears the followed hero but leaves the bar as it was. Only the front of the list is
// tried: when it is no hero with an experience, later members are not searched.
bool ExperienceBar::FollowFirstHero()
{
    if (!groupService || groupService->Heroes().empty()) {
        followed = nullptr;
        return false;
    }
    auto* hero = dynamic_cast<Character::HeroManager*>(groupService->Heroes().front());
    if (!hero || !hero->CharacterExperience()) {
        followed = nullptr;
        return false;
    }
    followed = hero;
    Show(*hero->CharacterExperience());
    return true;
}

void ExperienceBar::Show(const Character::CharacterExperience& experience)
{
    Show(experience.Level(), experience.NowExperience(), experience.PreviousExperience(), experience.TargetExperience());
}

// With a level running from 100 to 300, an experience of 150 fills (150 - 100) / (300 - 100) =
// 0.25 of the bar. The division is done in double, as integers would drop the fraction.
void ExperienceBar::Show(int level, int experience, int min, int max)
{
    if (ProgressBar* bar = progressBar.Get()) {
        bar->SetMinProgressValue(static_cast<float>(min));
        bar->SetMaxProgressValue(static_cast<float>(max));
        // Equal ends (no range to fill) show an empty bar rather than dividing by zero.
        const float fraction = max != min ? static_cast<float>(static_cast<double>(experience - min) / (max - min)) : 0.0f;
        bar->SetProgress(fraction);
    }
    if (Engine::Text* label = levelCounterText.Get()) label->text = std::to_string(level);
}

} // namespace Brimrock::Ui
