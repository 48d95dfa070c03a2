/*
 * Reads and writes comma-separated text with a quoting of its own. Reading goes from
 * SplitCsvGridByRows, which cuts rows and drops comments, through SplitCsvLine, which cuts and
 * unquotes fields, to SplitCsvGrid, which lays them out by column and row.
 * GetJsonStringWithCsvFormat does the quoting; the save methods write keys and values as given, so
 * a caller quotes them first where needed.
 */
#include "framework/common/CSVReader.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>

namespace Corvel {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // An empty pattern is found at every position, so the loop below would not end.
    if (from.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the pattern, such as one
        // quote turned into two, is not replaced again.
        at += to.size();
    }
    return text;
}

std::string Unquote(std::string_view field) { return ReplaceAll(std::string(field), "\",\"", ","); }

} // namespace

std::vector<std::string> CSVReader::SplitCsvGridByRows(std::string_view text)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        std::string_view row = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (row.find(COMMENT_KEY) == std::string_view::npos) rows.emplace_back(row);
        // The rest after the last "\n" is a row as well: "a\nb\n" gives "a", "b" and an empty row.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return rows;
}

std::vector<std::string> CSVReader::SplitCsvLine(std::string_view rawLine)
{
    const std::string line = ReplaceAll(std::string(rawLine), "\"\"", "\"");
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool last = i + 1 == line.size();
        // The last character ends the field that runs through it, separator or not:
        // a trailing comma stays on the last field and no empty field follows.
        if (last) {
            fields.push_back(Unquote(std::string_view(line).substr(start)));
            break;
        }
        // A comma right after a quote is part of the field. The line a","b,c is cut only at its
        // second comma, and Unquote turns the first field into a,b.
        const bool separator = line[i] == ',' && (i == 0 || line[i - 1] != '"');
        if (separator) {
            fields.push_back(Unquote(std::string_view(line).substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

CSVReader::Grid CSVReader::SplitCsvGrid(std::string_view text)
{
    const std::vector<std::string> rows = SplitCsvGridByRows(text);
    std::size_t width = 0;
    // A first pass finds the widest row, because the columns are the outer vectors and must all
    // exist before any cell is filled.
    for (const auto& row : rows) width = std::max(width, SplitCsvLine(row).size());
    Grid grid(width + 1, std::vector<std::optional<std::string>>(rows.size() + 1));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const auto fields = SplitCsvLine(rows[y]);
        for (std::size_t x = 0; x < fields.size(); ++x) grid[x][y] = fields[x];
    }
    return grid;
}

void CSVReader::DebugOutputGrid(const Grid& grid)
{
    if (grid.empty()) return;
    const std::size_t rows = grid[0].size();
    for (std::size_t y = 0; y + 1 < rows; ++y) {
        if (!grid[0][y] || grid[0][y]->empty()) continue;
        std::string line;
        for (std::size_t x = 0; x + 1 < grid.size(); ++x) {
            if (y < grid[x].size() && grid[x][y]) line += *grid[x][y];
            line += ", ";
        }
        CustomDebug::Log(line);
    }
}

std::string CSVReader::GetJsonStringWithCsvFormat(std::string_view text)
{
    // Quotes are doubled before the commas bring in quotes of their own. In the other order a,b
    // would become a"",""b instead of a","b.
    return ReplaceAll(ReplaceAll(std::string(text), "\"", "\"\""), ",", "\",\"");
}

void CSVReader::SaveCSV(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& filePath)
{
    std::string text;
    for (const auto& [key, value] : entries) text += key + "," + value + "\n";
    Engine::File::WriteAllText(filePath, text);
}

void CSVReader::SaveCSV(const std::map<std::string, std::string>& entries, const std::string& filePath)
{
    // The map hands over its entries sorted by key, so the lines come out in that order.
    SaveCSV(std::vector<std::pair<std::string, std::string>>(entries.begin(), entries.end()), filePath);
}

std::string CSVReader::TextTablePath(const std::string& fileName)
{
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string::npos || fileName == "." || fileName == "..")
        throw Engine::ArgumentException("A text table name must be a plain file name: '" + fileName + "'", "fileName");
    return Engine::Path::Combine(Engine::AppPaths::ContentPath(), "Resources/Texts", fileName + ".csv");
}

void CSVReader::SaveLineToCSV(const std::string& key, const std::string& value, const std::string& fileName)
{
    const std::string path = TextTablePath(fileName);
    Engine::Directory::CreateDirectory(Engine::Path::GetDirectoryName(path));
    Engine::File::AppendAllText(path, key + "," + value + "\n");
}

} // namespace Corvel
