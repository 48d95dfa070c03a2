/*
 * Reads the squad from the services hub at each call, so a changed squad shows at once, and gives
 * nullptr also when the hub has no squad service.
 */
#include "game/level/feedback/internal/SquadHeroes.h"

#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level::internal {

Character::ICharacterManager* FirstSquadHero()
{
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    if (!squad) return nullptr;
    const auto& heroes = squad->Heroes();
    return heroes.empty() ? nullptr : heroes.front();
}

} // namespace Brimrock::Level::internal
