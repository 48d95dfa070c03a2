// The result of a level, the payload of the level-finished event: which location of the
// data hub's location list was played and whether it was won.
#pragma once

#include <string>

namespace Brimrock::Level {

class LevelCompleteData {
public:
    LevelCompleteData(int index, bool isWin) : Index(index), IsWin(isWin) {}

    const int Index;
    const bool IsWin;

    // "Index: 2, IsWin: True".
    std::string ToString() const
    {
        return "Index: " + std::to_string(Index) + ", IsWin: " + (IsWin ? "True" : "False");
    }
};

} // namespace Brimrock::Level
