/*
 * Gives each chest state its enumerator's name, and any other number an empty string.
 */
#include "game/flow/ChestVo.h"

namespace Brimrock::Flow {

const char* ToString(EChestState state)
{
    switch (state) {
    case EChestState::Lock: return "Lock";
    case EChestState::Progress: return "Progress";
    case EChestState::Collect: return "Collect";
    }
    return "";
}

} // namespace Brimrock::Flow
