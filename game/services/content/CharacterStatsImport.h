// The re-import of hero and enemy base stats from the content spreadsheet into the loaded
// character records: fetch a sheet as CSV with the access token the settings hold, parse
// its rows into CharacterRemoteData, append them to the table's remoteData and write every
// row of that list (oldest first, so the newest row of a key wins) into its record. A row
// whose key names no record is refused before it is kept, so it cannot fail later imports.
// Nothing is saved; the records change in memory for the rest of the process.
//
// The CSV text: one header line (skipped), then one character per line
// "key,hp,atk,atkSpeed,movementSpeed,atkRadius[,ignored...]" without quoting, lines ending
// in LF, CR LF or CR, up to the first empty line. Numbers are read in the invariant form
// ("1.5", never "1,5"), like every number text of the system.
#pragma once

#include "engine/threading/Task.h"
#include "game/services/data/CharacterRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Content {

class CommonContentSettings;

class CharacterStatsImport {
public:
    static constexpr int32_t HeroesSheetGid = 0;
    static constexpr int32_t EnemiesSheetGid = 1420499680;

    // Fetches the table's sheet and, when it answered 200, parses and applies it; yields
    // whether it answered 200 (an empty or header-only sheet too). A row whose key the
    // table lacks (or whose enemy record does not load) is logged and refused; the other
    // rows are applied, then the task faults with KeyNotFoundException for the first
    // refused row.
    static Engine::Task<bool> ReimportContent(std::shared_ptr<Data::HeroesData> data);
    static Engine::Task<bool> ReimportContent(std::shared_ptr<Data::EnemiesData> data);
    // The same, started and not awaited.
    static void ReimportData(std::shared_ptr<Data::HeroesData> data);
    static void ReimportData(std::shared_ptr<Data::EnemiesData> data);

    // Parses the rows (a bad row is logged and skipped), appends those whose key names a
    // record and applies the whole list. Throws KeyNotFoundException as above.
    static void ParseDataFromString(Data::HeroesData& data, std::string_view text);
    static void ParseDataFromString(Data::EnemiesData& data, std::string_view text);

    // The rows of a sheet; each bad row is logged and left out.
    static std::vector<Data::CharacterRemoteData> ParseRows(std::string_view text);
    // One row from its cells; throws IndexOutOfRangeException for a missing cell and
    // FormatException for a number that does not parse.
    static Data::CharacterRemoteData ParseRow(const std::vector<std::string>& cells);

    static std::shared_ptr<CommonContentSettings> GetCommonContentSettings();
};

} // namespace Brimrock::Content
