#include "game/level/feedback/internal/SquadHeroes.h"

#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/hub/ServicesHub.h"

#include <memory>

namespace Brimrock::Level::internal {

namespace {

// The squad interface gains its hero list with the squad code; until then the squad
// counts as empty.
template <class Squad>
Character::ICharacterManager* FirstOf(const Squad& squad)
{
    if constexpr (requires { squad.Heroes().begin(); }) {
        const auto& heroes = squad.Heroes();
        if (heroes.begin() == heroes.end()) return nullptr;
        return std::to_address(*heroes.begin());
    } else {
        return nullptr;
    }
}

} // namespace

Character::ICharacterManager* FirstSquadHero()
{
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    return squad ? FirstOf(*squad) : nullptr;
}

} // namespace Brimrock::Level::internal
