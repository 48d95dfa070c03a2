// The game's spells controller of a level: the mana bar fed by the loot that reaches the
// squad, the card pick answered with a cast, the developer menu's full-bar cheat, and the
// permanent spells given again to every hero at each room start and to heroes that join.
// All of that only while the UI data's isSkillsPanelEnabled is set; without it the bar
// still takes each room's maximum and the countdown runs, but nothing fills the bar and
// no pick is answered.
//
// A pick in the spells choice drains the bar whatever was picked, a hero card included;
// the owned card's CardId then names the first spell with that id (a hero card names
// none and casts nothing). The permanent spells are forgotten when the level finishes.
#pragma once

#include "engine/rx/Disposables.h"
#include "game/combat/spells/SpellsControllerBase.h"

#include <cstdint>
#include <memory>

namespace Brimrock::Ua {
class IUaService;
}
namespace Brimrock::Character {
class IHeroesGroupService;
}

namespace Brimrock::Combat {

class HeroSpellsController final : public SpellsControllerBase {
public:
    // The level controller's form: the spells of `data` (none: an empty list), the hub's services.
    explicit HeroSpellsController(std::shared_ptr<Data::Spell::SpellsData> data);
    // The same on given services (tests); `ua` may be none.
    HeroSpellsController(std::vector<SpellPtr> spells, std::shared_ptr<Services::Events::IEventsService> events,
                         std::shared_ptr<Character::IHeroesGroupService> heroesGroup,
                         std::shared_ptr<Ua::IUaService> ua);
    ~HeroSpellsController() override;

    // The answer to LevelEvents.OnCardPicked.
    void OnCardPicked(std::uint32_t ownedCardId);

    void Deinitialize() override;

private:
    void Subscribe();

    std::shared_ptr<Ua::IUaService> uaService;
    Engine::CompositeDisposable disposables;
};

} // namespace Brimrock::Combat
