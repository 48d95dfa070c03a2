// A chest in one of the main menu's chest slots, as the saved game keeps it, and the
// state it is in (worked out from the record and the clock whenever it is asked).
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Reflect.h"
#include "engine/math/Guid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {

enum class EChestState : std::int32_t {
    Lock = 0,     // not unlocked
    Progress = 1, // timer running
    Collect = 2,  // ready to collect
};

const char* ToString(EChestState state);

struct ChestVo {
    std::string Id;                  // chest kind: the key of its ChestInfo in the chests data
    Engine::Guid Guid;               // this chest's own identity
    bool IsUnlock = false;           // the timer was started (or the kind opens at once)
    Engine::DateTime StartUnlockTime; // UTC time of the unlock; the minimum date while locked
    BRIM_FIELDS(Id, Guid, IsUnlock, StartUnlockTime)
};

// The chests of the slots in slot order. The chest service, the saved record and the
// screens share one list object.
using ChestList = std::vector<ChestVo>;
using ChestListPtr = std::shared_ptr<ChestList>;

} // namespace Brimrock::Flow
