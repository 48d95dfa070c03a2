// The saved game as one record, a record put into use, and the two contracts of the
// scene's services that take part in loading and resetting it (the card service, then
// the chest service).
//
// The record's stored JSON is compact, keys in field order, missing records as null:
//   {"ApplicationVersion":"1.0","UtcTime":"2024-05-01T09:00:00.5Z",
//    "PlayerVo":{"Name":..,"CurrencySoft":..,"CurrencyHard":..,"CurrentRoom":..,
//                "CurrentLevel":..,"CurrentChapter":..,"CurrentTutorialStep":..},
//    "CardsVo":{"Cards":[{"Id":1,"CardId":"Ranger","Level":1}],"Deck":[1],
//               "ShardsCounts":{"Ranger":3}},
//    "Chests":[{"Id":..,"Guid":"8-4-4-4-12 lower case","IsUnlock":false,
//               "StartUnlockTime":"0001-01-01T00:00:00"}]}
// Dates are ISO 8601 with 1-7 fraction digits when there is a fraction and "Z" for UTC
// (see Engine::DateTime::ToIso8601). The text is written and read as it goes, without a
// document tree (the bytes are those the package's compact dump gives). The writer writes
// every member, so a copy that lacks one, holds one it does not know or holds a negative
// currency amount is damaged: reading goes on (a missing member takes its default, an
// unknown one is ignored, a negative amount is 0) and lists each damage by its place. A
// member of the wrong kind, a number that does not fit its field, a null where a value
// belongs, a date or GUID that does not parse, or more cards, card kinds or chests than a
// record may hold is an error naming its place.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/DateTime.h"
#include "game/flow/CardsVo.h"
#include "game/flow/ChestVo.h"
#include "game/flow/Player.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

class JsonSerializerSettings;

// The stored JSON text of the record.
std::string GameDataToJson(const GameDataVo& data, const JsonSerializerSettings& settings);
// The most a record may hold; far beyond what the game grants (one card per kind from
// rewards, a few chest slots), so only a damaged or forged copy comes near.
inline constexpr std::size_t MaxStoredCards = 10000;      // cards, and deck entries
inline constexpr std::size_t MaxStoredShardKinds = 1000;  // card kinds with shards
inline constexpr std::size_t MaxStoredChests = 1000;

// How a read of the record's text ended.
enum class GameDataRead {
    Read,       // the record was read (perhaps with damage)
    NotJson,    // the text is not JSON (`error` as Engine::Json::Parse words it)
    NotARecord, // JSON, but not a record that reads (`error` names the first place)
};

// Fills `data` (a fresh record) straight from the stored JSON text, without a document
// tree; refuses exactly the texts Engine::Json::Parse refuses. A record that does not read
// gets `error` naming the first place that does not, in the writer's order of members
// whatever the text's order. `damage` (when given) gets one "place: what" per damage found
// in a copy that reads, in that order too. A member named twice counts with its last value.
GameDataRead GameDataFromJson(std::string_view text, GameDataVo& data, std::string& error,
                              std::vector<std::string>* damage = nullptr);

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
