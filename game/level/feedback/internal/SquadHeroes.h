// The squad's first hero as the feedback components follow it.
#pragma once

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level::internal {

// The first of the squad service's live heroes; nullptr while the squad is empty.
Character::ICharacterManager* FirstSquadHero();

} // namespace Brimrock::Level::internal
