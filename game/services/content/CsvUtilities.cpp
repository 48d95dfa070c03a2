/*
 * Turns sheet text into lines, cells and numbers, and forwards sheet downloads. One splitter
 * serves both the "," and the "/" level. Reading by columns is built on reading by rows: it
 * collects the rows first, then turns them on their side, so both share the same skip and stop
 * rules.
 */
#include "game/services/content/CsvUtilities.h"

#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "game/services/content/internal/TextLines.h"

#include <algorithm>

namespace Brimrock::Content {

namespace {

// With None, "a,,b" gives "a", "", "b" and an empty text gives one empty part; with
// RemoveEmptyEntries they give "a", "b" and nothing.
std::vector<std::string> Split(std::string_view text, char separator, StringSplitOptions options)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty() || options != StringSplitOptions::RemoveEmptyEntries) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        // May equal the text's length after a trailing separator; substr accepts that and yields
        // the last, empty part.
        start = end + 1;
    }
    return parts;
}

} // namespace

std::vector<std::string> CSVParseUtility::ParseRowsToArray(std::string_view line, StringSplitOptions options)
{
    return Split(line, ',', options);
}

std::vector<std::string> CSVParseUtility::ParseToArray(std::string_view row, StringSplitOptions options)
{
    return Split(row, '/', options);
}

std::vector<int32_t> CSVParseUtility::ParseToIntArray(std::string_view row, StringSplitOptions options)
{
    std::vector<int32_t> values;
    // Without this, None would turn the empty text into one empty item and hand it to the number
    // parse.
    if (row.empty()) return values;
    for (const std::string& item : ParseToArray(row, options)) {
        int32_t value = 0;
        if (!Engine::Invariant::TryParseInt32(item, value))
            throw Engine::FormatException("Input string was not in a correct format.");
        values.push_back(value);
    }
    return values;
}

void CSVReadUtility::ReadCsvByRows(std::string_view csvText, const OnRead& onReadCallback, int rowToSkip)
{
    Internal::TextLines lines(csvText);
    // Skipped lines may be empty; a text with too few lines ends without a callback, and zero or
    // less skips nothing.
    for (int i = 0; i < rowToSkip; ++i)
        if (!lines.Next()) return;
    while (auto line = lines.Next()) {
        // A line of bare commas is not empty: ",," still arrives as three empty cells.
        if (line->empty()) break;
        auto cells = CSVParseUtility::ParseRowsToArray(*line, StringSplitOptions::None);
        if (onReadCallback) onReadCallback(cells);
    }
}

void CSVReadUtility::ReadCsvByColumns(std::string_view csvText, const OnRead& onReadCallback, int rowToSkip)
{
    std::vector<std::vector<std::string>> rows;
    ReadCsvByRows(csvText, [&rows](const std::vector<std::string>& cells) { rows.push_back(cells); }, rowToSkip);
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    for (std::size_t column = 0; column < width; ++column) {
        std::vector<std::string> cells;
        cells.reserve(rows.size());
        // Rows "a,b,c" and "d" come out as (a, d), (b, ""), (c, ""), so a cell's index is its
        // row's index in each column.
        for (const auto& row : rows) cells.push_back(column < row.size() ? row[column] : std::string());
        if (onReadCallback) onReadCallback(cells);
    }
}

Engine::Task<GoogleApiSheetResponcePtr> CSVDownloader::ReadDataAsync(std::string googleSheedDocId, std::string accessToken,
                                                                     int32_t gid)
{
    // The first two arguments swap places here; both are strings, so the compiler would not notice
    // a mix-up.
    return GoogleApiSheetAccess::AccessGoogleSheet(std::move(accessToken), std::move(googleSheedDocId), gid);
}

} // namespace Brimrock::Content
