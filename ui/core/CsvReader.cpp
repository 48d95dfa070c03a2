/*
 * Turns CSV text into a map from each row's first field to the fields after it. CsvToDict cuts the
 * text at line breaks, then ParseCsvLine splits each line at commas outside quotes and unquotes
 * the parts, so a quoted field cannot span lines. ParseCsvLine returns a static buffer that its
 * next call overwrites: callers must copy what they keep, and two threads must not parse at once.
 */
#include "ui/core/CsvReader.h"

#include "engine/log/Debug.h"

#include <algorithm>
#include <optional>

namespace Pellik::Utils {

namespace {

std::vector<std::string>& Buffer()
{
    static std::vector<std::string> buffer = [] {
        std::vector<std::string> made;
        made.reserve(32);
        return made;
    }();
    return buffer;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The end of a quoted field starting at `start` (a quote): the quote after runs of
// non-quotes and doubled quotes; when the line ends first, the first quote of the last
// doubled pair closes it. None without such a quote.
std::optional<std::size_t> QuotedEnd(std::string_view line, std::size_t start)
{
    // In `"a""b",c` the pair at 2 is stepped over and the quote at 5 closes the field, giving 6.
    // In `"a""` the line ends first, so the pair at 2 gives 3 and the field reads a.
    std::optional<std::size_t> lastPair;
    std::size_t i = start + 1;
    while (i < line.size()) {
        if (line[i] != '"') {
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            lastPair = i;
            i += 2;
        } else {
            return i + 1;
        }
    }
    if (lastPair) return *lastPair + 1;
    return std::nullopt;
}

std::string Unquote(std::string_view field)
{
    field = Trim(field);
    // A lone quote is no pair of quotes around anything: it stays.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        out.push_back(field[i]);
        // Skips the second quote of a pair, so a""b becomes a"b.
        if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
    }
    return out;
}

} // namespace

const std::vector<std::string>& CsvReader::ParseCsvLine(std::string_view line)
{
    std::vector<std::string>& fields = Buffer();
    fields.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t end;
        if (start < line.size() && line[start] == '"') {
            auto quoted = QuotedEnd(line, start);
            // Without a closing quote the field is read like a plain one, up to the next comma.
            end = quoted ? *quoted : std::min(line.find(',', start), line.size());
        } else {
            end = std::min(line.find(',', start), line.size());
        }
        fields.push_back(Unquote(line.substr(start, end - start)));
        // Searching from `end` drops any text between a closing quote and the comma: `"a"x,b`
        // gives a and b. A comma at the end of the line adds one empty last field.
        const std::size_t comma = line.find(',', end);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

std::map<std::string, std::vector<std::string>> CsvReader::CsvToDict(std::string_view data,
                                                                     std::vector<std::string>& duplicatedKeys)
{
    std::map<std::string, std::vector<std::string>> table;
    duplicatedKeys.clear();
    std::optional<std::size_t> fieldCount;
    std::size_t pos = 0;
    while (pos <= data.size()) {
        std::size_t next = data.find_first_of("\r\n", pos);
        std::string_view line = data.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        if (next == std::string_view::npos) {
            pos = data.size() + 1;
        } else {
            pos = next + 1;
            // A carriage return with its line feed counts as one break.
            if (data[next] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
        }
        // A text ending in a line break has no further line.
        if (next == std::string_view::npos && line.empty()) break;

        const std::vector<std::string>& fields = ParseCsvLine(line);
        // An empty line parses to one empty field and is skipped here, before it could set the
        // field count.
        if (fields.empty() || fields.front().empty()) continue;
        // The first row with a key sets the width for the rest; a heading row counts as such a row
        // and is stored like the others.
        if (!fieldCount) {
            fieldCount = fields.size();
        } else if (fields.size() != *fieldCount) {
            Engine::Debug::LogError("Invalid csv line, skipping.");
            continue;
        }
        const std::string& key = fields.front();
        // The first row with a key wins, and a repeated key is listed once however often it
        // returns.
        if (table.count(key)) {
            if (std::find(duplicatedKeys.begin(), duplicatedKeys.end(), key) == duplicatedKeys.end())
                duplicatedKeys.push_back(key);
            continue;
        }
        // Copied out because the next line reuses the buffer. A row with only a key gets an empty
        // list.
        table.emplace(key, std::vector<std::string>(fields.begin() + 1, fields.end()));
    }
    return table;
}

} // namespace Pellik::Utils
