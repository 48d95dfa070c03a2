// Layer numbers and character kinds as the level objects test them.
#pragma once

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level::internal {

// The "Player" and "Enemy" layers of the layer manager (-1 when the project lacks them).
int PlayerLayer();
int EnemyLayer();

// A hero's manager (as opposed to an enemy's); false for none.
bool IsHero(const Character::ICharacterManager* manager);

} // namespace Brimrock::Level::internal
