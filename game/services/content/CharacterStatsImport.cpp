/*
 * Overwrites character stats in memory with the rows of a spreadsheet. Reimport fetches the sheet
 * as a coroutine and, on success, hands its text to ParseDataFromString, which parses the rows and
 * passes them to KeepAndApply. That template serves heroes and enemies alike through the two
 * RecordFor overloads. A bad cell costs only its own row, while an unknown key also surfaces as an
 * exception after the good rows are written.
 */
#include "game/services/content/CharacterStatsImport.h"

#include "engine/content/Resources.h"
#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "game/services/content/CommonContentSettings.h"
#include "game/services/content/CsvUtilities.h"
#include "game/services/content/GoogleApiSheetAccess.h"
#include "game/services/content/internal/TextLines.h"

#include <optional>

namespace Brimrock::Content {

using Corvel::CustomDebug;
using Data::CharacterRemoteData;

namespace {

const std::string& Cell(const std::vector<std::string>& cells, std::size_t index)
{
    // operator[] does not check its index, so a short row is turned into an exception here, which
    // ParseRows catches.
    if (index >= cells.size()) throw Engine::IndexOutOfRangeException();
    return cells[index];
}

int32_t IntCell(const std::vector<std::string>& cells, std::size_t index)
{
    int32_t value = 0;
    if (!Engine::Invariant::TryParseInt32(Cell(cells, index), value))
        throw Engine::FormatException("Input string was not in a correct format.");
    return value;
}

float FloatCell(const std::vector<std::string>& cells, std::size_t index)
{
    float value = 0.0f;
    if (!Engine::Invariant::TryParseFloat(Cell(cells, index), value))
        throw Engine::FormatException("Input string was not in a correct format.");
    return value;
}

Engine::KeyNotFoundException MissingKey(const std::string& key)
{
    return Engine::KeyNotFoundException("The given key '" + key + "' was not present in the dictionary.");
}

void LogApplied(const CharacterRemoteData& row) { CustomDebug::Log("update character info for : " + row.key); }

// The record a row is for, or nothing with the reason in `fault`.
std::shared_ptr<Data::CharacterInfo> RecordFor(Data::HeroesData& data, const std::string& key,
                                               std::optional<Engine::KeyNotFoundException>& fault)
{
    Data::HeroInfoPtr info;
    // A key mapped to a null record counts as missing too.
    if (!data.infoPathsByIdes.TryGetValue(key, info) || !info) fault = MissingKey(key);
    return info;
}

std::shared_ptr<Data::CharacterInfo> RecordFor(Data::EnemiesData& data, const std::string& key,
                                               std::optional<Engine::KeyNotFoundException>& fault)
{
    std::string path;
    if (!data.infoPathsByIdes.TryGetValue(key, path)) {
        fault = MissingKey(key);
        return nullptr;
    }
    // The enemy table maps a key to a resource path, so the record is loaded here, and a path that
    // loads nothing is a fault as well.
    auto info = Engine::Resources::Load<Data::EnemyInfo>(path);
    if (!info) fault = Engine::KeyNotFoundException("No enemy record loads from '" + path + "' for the key '" + key + "'.");
    return info;
}

// Keeps the new rows whose key names a record, refusing the others before they are kept
// (a kept row would fail every later import again), then writes every kept row into its
// record, oldest first, so the newest row of a key wins. The first refused row faults the
// import once the others are applied.
template <class TData>
void KeepAndApply(TData& data, std::vector<CharacterRemoteData> rows)
{
    std::optional<Engine::KeyNotFoundException> firstFault;
    for (CharacterRemoteData& row : rows) {
        std::optional<Engine::KeyNotFoundException> fault;
        if (!RecordFor(data, row.key, fault)) {
            CustomDebug::LogError("[CharacterStatsImport] The row of '" + row.key + "' is refused: " + fault->what());
            // Moved only after the log line above has read it; later refusals are logged but not
            // thrown.
            if (!firstFault) firstFault = std::move(fault);
            continue;
        }
        data.RemoteData().push_back(std::move(row));
    }
    // Goes over the whole list and not just the new rows, so order matters: with hp 100 kept
    // earlier for a key and hp 120 appended now, both are written and 120 stays. A kept row whose
    // record can no longer be found is skipped without a log line.
    for (const CharacterRemoteData& row : data.RemoteData()) {
        std::optional<Engine::KeyNotFoundException> fault;
        if (auto info = RecordFor(data, row.key, fault)) {
            info->SetRemoteData(row);
            LogApplied(row);
        }
    }
    // Thrown last, so one unknown key does not stop the valid rows from being written.
    if (firstFault) throw *firstFault;
}

// The pointer is taken by value, so the coroutine itself holds the table while the request is
// pending. A failed fetch yields false and leaves the table untouched; a refused row leaves
// through the exception, so true is not returned then.
template <class TData>
Engine::Task<bool> Reimport(std::shared_ptr<TData> data, int32_t gid)
{
    if (!data) throw Engine::ArgumentNullException("data");
    auto settings = CharacterStatsImport::GetCommonContentSettings();
    GoogleApiSheetResponcePtr response =
        co_await GoogleApiSheetAccess::AccessGoogleSheet(settings->AccessToken(), settings->GoogleSheetID(), gid);
    const bool succeeded = response->IsSucceed();
    if (succeeded) CharacterStatsImport::ParseDataFromString(*data, response->SheetText());
    co_return succeeded;
}

} // namespace

// Columns are read by position and cells past the sixth are ignored. The first bad cell throws, so
// no half-filled row is returned.
CharacterRemoteData CharacterStatsImport::ParseRow(const std::vector<std::string>& cells)
{
    CharacterRemoteData row;
    row.key = Cell(cells, 0);
    row.hp = IntCell(cells, 1);
    row.atk = IntCell(cells, 2);
    row.atkSpeed = FloatCell(cells, 3);
    row.movementSpeed = FloatCell(cells, 4);
    row.atkRadius = FloatCell(cells, 5);
    return row;
}

std::vector<CharacterRemoteData> CharacterStatsImport::ParseRows(std::string_view text)
{
    std::vector<CharacterRemoteData> rows;
    Internal::TextLines lines(text);
    lines.Next(); // the header
    while (auto line = lines.Next()) {
        if (line->empty()) break;
        // Split outside the try because the handler names the row by its first cell.
        const auto cells = CSVParseUtility::ParseRowsToArray(*line, StringSplitOptions::None);
        try {
            rows.push_back(ParseRow(cells));
        } catch (const std::exception& e) {
            CustomDebug::Log("<color=red>Parse error for " + cells.front() +
                             ". Check row values for validation </color>; line = " + std::string(*line));
            CustomDebug::LogError(e.what());
        }
    }
    return rows;
}

void CharacterStatsImport::ParseDataFromString(Data::HeroesData& data, std::string_view text)
{
    KeepAndApply(data, ParseRows(text));
}

void CharacterStatsImport::ParseDataFromString(Data::EnemiesData& data, std::string_view text)
{
    KeepAndApply(data, ParseRows(text));
}

Engine::Task<bool> CharacterStatsImport::ReimportContent(std::shared_ptr<Data::HeroesData> data)
{
    return Reimport(std::move(data), HeroesSheetGid);
}

Engine::Task<bool> CharacterStatsImport::ReimportContent(std::shared_ptr<Data::EnemiesData> data)
{
    return Reimport(std::move(data), EnemiesSheetGid);
}

// The task is discarded, so the caller gets neither the yes-or-no result nor a signal of
// completion.
void CharacterStatsImport::ReimportData(std::shared_ptr<Data::HeroesData> data) { ReimportContent(std::move(data)); }

void CharacterStatsImport::ReimportData(std::shared_ptr<Data::EnemiesData> data) { ReimportContent(std::move(data)); }

std::shared_ptr<CommonContentSettings> CharacterStatsImport::GetCommonContentSettings()
{
    return CommonContentSettings::Instance();
}

} // namespace Brimrock::Content
