// The level and experience of the squad's first hero: the bar runs from the experience
// at which the hero's level began to the one that ends it, the label shows the level.
// With no hero first in the squad at its start the bar keeps its start values.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"
#include "ui/widgets/ProgressBar.h"

#include <memory>

namespace Brimrock::Character {
class CharacterExperience;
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

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Character::IHeroesGroupService> groupService;
};

} // namespace Brimrock::Ui
