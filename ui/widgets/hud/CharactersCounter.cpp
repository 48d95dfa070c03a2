/*
 * Rebuilds a two-line text of living and total characters on a repeating timer and writes it to
 * the text component beside it. Start sets up the timer; each tick calls CountText, which asks the
 * services afresh, so no count is kept between ticks.
 */
#include "ui/widgets/hud/CharactersCounter.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/IEnemyService.h"
#include "game/services/hub/ServicesHub.h"

#include <vector>

using Brimrock::Ui::CharactersCounter;
BRIM_COMPONENT(CharactersCounter, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

std::size_t Living(const std::vector<Character::ICharacterManager*>& characters)
{
    std::size_t living = 0;
    for (const Character::ICharacterManager* character : characters) {
        // A null entry or one without stats is not counted as living, though it still counts in
        // the total that Line prints.
        const Character::IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
        if (stats && !stats->IsDead()) ++living;
    }
    return living;
}

std::string Line(const char* title, const std::vector<Character::ICharacterManager*>& characters)
{
    // Three characters with one dead give "2 / 3" after the title.
    return std::string(title) + std::to_string(Living(characters)) + " / " + std::to_string(characters.size());
}

} // namespace

std::string CharactersCounter::CountText()
{
    // Stands in for the list of a missing service, whose line then ends in 0 / 0.
    static const std::vector<Character::ICharacterManager*> none;
    auto& hub = Services::ServicesHub::Instance();
    auto squad = hub.HeroesGroupService();
    auto enemies = hub.EnemyService();
    return Line("Heroes: ", squad ? squad->Heroes() : none) + "\n" + Line("Enemies: ", enemies ? enemies->Enemies() : none);
}

void CharactersCounter::Start()
{
    text = GetComponent<Engine::Text>();
    Engine::AddTo(Engine::Observable::Interval(IntervalSeconds)->Subscribe([this](std::int64_t) {
                      if (Engine::Text* label = text.Get()) label->text = CountText();
                  }),
                  GetGameObject());
}

} // namespace Brimrock::Ui
