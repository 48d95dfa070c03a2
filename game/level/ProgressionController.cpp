/*
 * Scores loot boxes in stars, multiplying before dividing so whole-number division keeps the
 * fraction.
 */
#include "game/level/ProgressionController.h"

#include <algorithm>

namespace Brimrock::Level {

int ProgressionController::GetProgress() const
{
    if (maxProgress == 0) return 0;
    return std::clamp(currentProgress * maxStarsCount / maxProgress + 1, 0, maxStarsCount);
}

} // namespace Brimrock::Level
