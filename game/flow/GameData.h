// The saved game as one record, a record put into use, and the two contracts of the
// scene's services that take part in loading and resetting it (the card service, then
// the chest service).
#pragma once

#include "engine/core/DateTime.h"
#include "game/flow/CardsVo.h"
#include "game/flow/ChestVo.h"
#include "game/flow/Player.h"

#include <memory>
#include <optional>
#include <string>

namespace Brimrock::Flow {

// The services hold the very objects of the record in use (profile, collection, chest
// list), so a save always writes what the game shows.
struct GameDataVo {
    std::optional<std::string> ApplicationVersion; // at the last save; none in a default record
    Engine::DateTime UtcTime;                       // at the last save; the minimum date in a default record
    std::shared_ptr<::Brimrock::Flow::PlayerVo> PlayerVo;
    std::shared_ptr<::Brimrock::Flow::CardsVo> CardsVo; // none in a record that lacks it
    ChestListPtr Chests;                                // none in a record that lacks it
};

// A record put into use, and whether it was made from the defaults.
struct LoadedData {
    std::shared_ptr<::Brimrock::Flow::GameDataVo> GameDataVo;
    bool IsDefaultData = false;
};

// A service that takes its part of a record put into use.
class ISetLoadedData {
public:
    virtual ~ISetLoadedData() = default;
    virtual void SetLoadedData(const GameDataVo& gameData, bool useDefaultData) = 0;
};

// A service that goes back to a new player's state (the developer menu's profile reset).
class IReset {
public:
    virtual ~IReset() = default;
    virtual void Reset() = 0;
};

} // namespace Brimrock::Flow
