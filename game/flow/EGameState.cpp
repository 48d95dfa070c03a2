/*
 * Turns states into names and back by searching one shared table, so both directions use the same
 * spelling.
 */
#include "game/flow/EGameState.h"

#include <array>
#include <string>
#include <utility>

namespace Brimrock::Flow {

namespace {

constexpr std::array<std::pair<EGameState, std::string_view>, 8> kNames{{
    {EGameState::None, "None"},
    {EGameState::LoadingCore, "LoadingCore"},
    {EGameState::InMenu, "InMenu"},
    {EGameState::InGame, "InGame"},
    {EGameState::ShowResultWin, "ShowResultWin"},
    {EGameState::ShowResultLose, "ShowResultLose"},
    {EGameState::ShowCards, "ShowCards"},
    {EGameState::Tutorial, "Tutorial"},
}};

} // namespace

std::string ToString(EGameState state)
{
    for (const auto& [value, name] : kNames)
        if (value == state) return std::string(name);
    // A value such as 42 becomes "42", which ParseGameState does not turn back into a state.
    return std::to_string(static_cast<std::int32_t>(state));
}

std::optional<EGameState> ParseGameState(std::string_view name)
{
    // The whole text is compared, so "inmenu" or "InMenu " finds nothing.
    for (const auto& [value, text] : kNames)
        if (text == name) return value;
    return std::nullopt;
}

} // namespace Brimrock::Flow
