// Which in-run card choice the game shows: a spell offer or a hero offer.
#pragma once

namespace Brimrock::Ui {

enum class CardPopupType : int { Spells = 0, Heroes = 1 };

} // namespace Brimrock::Ui
