// The states of the main scene's state machine and their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Brimrock::Flow {

enum class EGameState : std::int32_t {
    None = 0,        // the value before the first change; never set
    LoadingCore = 1, // entered once, when the main scene starts
    InMenu = 2,
    InGame = 3,
    ShowResultWin = 4, // declared, never entered
    ShowResultLose = 5,
    ShowCards = 6,
    Tutorial = 7,
};

// "None", "LoadingCore", ...; the decimal value for a number outside the list.
std::string ToString(EGameState state);
// The state of an exact, case-sensitive name; nothing for any other text.
std::optional<EGameState> ParseGameState(std::string_view name);

} // namespace Brimrock::Flow
