// What a loot item is, as the character family reports a pick-up.
#pragma once

namespace Brimrock::Level {

enum class LootItemType : int { None = 0, Coin = 1, Mana = 2 };

} // namespace Brimrock::Level
