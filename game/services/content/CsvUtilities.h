// The CSV helpers of the spreadsheet feature: cells of a line split on ",", items of a
// cell split on "/", reading a sheet's text by rows or by columns, and the sheet download
// in the argument order of the older callers. No quoting: a cell cannot hold a comma.
#pragma once

#include "engine/threading/Task.h"
#include "game/services/content/GoogleApiSheetAccess.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Content {

enum class StringSplitOptions { None = 0, RemoveEmptyEntries = 1 };

class CSVParseUtility {
public:
    // The cells of a line split on ",".
    static std::vector<std::string> ParseRowsToArray(std::string_view line, StringSplitOptions options);
    // The items of a cell split on "/".
    static std::vector<std::string> ParseToArray(std::string_view row, StringSplitOptions options);
    // Empty for an empty text; else the "/" items each read as a 32-bit integer (a bad
    // item throws FormatException).
    static std::vector<int32_t> ParseToIntArray(std::string_view row, StringSplitOptions options);
};

class CSVReadUtility {
public:
    using OnRead = std::function<void(const std::vector<std::string>& cells)>;

    // Drops rowToSkip lines, then passes the cells of each line (split on ",", empty cells
    // kept) until the text ends or a line is empty. onReadCallback may be empty.
    static void ReadCsvByRows(std::string_view csvText, const OnRead& onReadCallback, int rowToSkip);
    // The rows as above, handed out column by column: for each column of the widest row,
    // that column's cells in row order; a row too short for the column gives "" there.
    static void ReadCsvByColumns(std::string_view csvText, const OnRead& onReadCallback, int rowToSkip);
};

class CSVDownloader {
public:
    // GoogleApiSheetAccess::AccessGoogleSheet(accessToken, googleSheedDocId, gid).
    static Engine::Task<GoogleApiSheetResponcePtr> ReadDataAsync(std::string googleSheedDocId, std::string accessToken,
                                                                 int32_t gid);
};

} // namespace Brimrock::Content
