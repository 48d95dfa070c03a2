/*
 * Forwards layer queries to the layer manager at each call instead of caching them, and adds a
 * null check to the hero test.
 */
#include "game/level/internal/CharacterKinds.h"

#include "game/characters/ICharacterManager.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock::Level::internal {

int PlayerLayer() { return Services::LayerManager::PlayerLayer(); }
int EnemyLayer() { return Services::LayerManager::EnemyLayer(); }

bool IsHero(const Character::ICharacterManager* manager) { return manager && manager->IsHero(); }

} // namespace Brimrock::Level::internal
