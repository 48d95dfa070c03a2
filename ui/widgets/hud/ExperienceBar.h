// The level and experience of the squad's first hero: the bar runs from the experience
// at which the hero's level began to the one that ends it, the label shows the level.
// Until a squad has a hero the bar keeps its start values. The bar follows the squad's
// first hero from its spawn (the HUD that carries the bar starts before the game's first
// squad and outlives each battle), and the next first hero when that one leaves the
// squad, so it never shows the heroes of a battle that is over.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "ui/widgets/ProgressBar.h"

#include <memory>

namespace Brimrock::Character {
class CharacterExperience;
class ICharacterManager;
class IHeroesGroupService;
} // namespace Brimrock::Character
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class ExperienceBar : public Engine::MonoBehaviour {
public:
    Engine::Handle<ProgressBar> progressBar;
    Engine::Handle<Engine::Text> levelCounterText;

    BRIM_FIELDS(progressBar, levelCounterText)

    void Awake() override;
    void Start() override;

    // The bar from min to max at experience, and the level. Equal ends show an empty bar.
    void Show(int level, int experience, int min, int max);

private:
    void Show(const Character::CharacterExperience& experience);
    // Shows the squad's first member and follows it from then on, when it is a hero with an
    // experience; false, following none, when it is not.
    bool FollowFirstHero();

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Character::IHeroesGroupService> groupService;
    // Only compared with the events' senders, never reached through: a hero of a battle
    // that is over may be gone.
    const Character::ICharacterManager* followed = nullptr;
};

} // namespace Brimrock::Ui
