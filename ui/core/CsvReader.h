// A small CSV reader: one line into fields, and a whole text into a table by first field.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Pellik::Utils {

// Marks a list field for the editor, which shows each element under the value of its
// member `PropertyName`. Nothing reads it at run time.
struct KeyValueAttribute {
    std::string PropertyName;
};

class CsvReader {
public:
    // The fields of one line, in the shared buffer (valid until the next call). A field
    // starts at the line's start or after a comma: a quoted field ("..." with "" for a
    // quote inside) keeps its commas, anything else runs to the next comma; text between
    // a quoted field's closing quote and the next comma is dropped. Each field is trimmed
    // of white space, loses the quotes around it, and has each "" turned into ".
    static const std::vector<std::string>& ParseCsvLine(std::string_view line);
    // Key (first field) -> the other fields, line by line. Lines whose first field is
    // empty are skipped; the first accepted line (the header, itself an entry) fixes the
    // field count, and a later line with another count is skipped with the error
    // "Invalid csv line, skipping.". The first line of a key wins; a key met again goes
    // once into duplicatedKeys (emptied first).
    static std::map<std::string, std::vector<std::string>> CsvToDict(std::string_view data,
                                                                     std::vector<std::string>& duplicatedKeys);
};

} // namespace Pellik::Utils
