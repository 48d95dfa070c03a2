// The framework's reader and writer of simple comma-separated text: rows cut at "\n"
// (a "\r" stays in the row's last field), comment rows dropped, a grid of strings, and
// key-value lines. Its own quoting: a comma inside a field is written between two
// quotes (quote, comma, quote) and a quote inside a field is doubled.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvel {

class CSVReader {
public:
    static constexpr const char* COMMENT_KEY = "[@comment]";

    // grid[column][row]: for R rows whose widest has W fields, W + 1 columns and
    // R + 1 rows; the last column and row and the cells past a short row hold no string.
    using Grid = std::vector<std::vector<std::optional<std::string>>>;

    // The rows of the text, without those that contain COMMENT_KEY.
    static std::vector<std::string> SplitCsvGridByRows(std::string_view text);
    static std::vector<std::string> SplitCsvLine(std::string_view line);
    static Grid SplitCsvGrid(std::string_view text);
    // One log line per row that has a first cell: every cell but the last column, each
    // followed by ", ".
    static void DebugOutputGrid(const Grid& grid);
    // The text with every quote doubled and every comma written as quote-comma-quote,
    // so that it fits in one field.
    static std::string GetJsonStringWithCsvFormat(std::string_view text);

    // Creates or overwrites the file with one "key,value" line per entry, in order.
    // File errors reach the caller (IOException).
    static void SaveCSV(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& filePath);
    static void SaveCSV(const std::map<std::string, std::string>& entries, const std::string& filePath);
    // Appends "key,value" to the project's text table Resources/Texts/<fileName>.csv of
    // the content folder (a tool-time path). A name with folders in it is refused with
    // an ArgumentException, so the write stays inside that folder.
    static void SaveLineToCSV(const std::string& key, const std::string& value, const std::string& fileName);
    static std::string TextTablePath(const std::string& fileName);
};

} // namespace Corvel
