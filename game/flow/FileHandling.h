// File helpers of the saved game. Each catches every failure and logs its message as an
// error rather than passing it on; the result says whether it worked.
#pragma once

#include <string>
#include <string_view>

namespace Brimrock::Flow {

class FileHandling {
public:
    // Creates the folder of `filename` when missing and replaces the file with `contents`
    // (UTF-8 without byte-order mark). The text goes to "<filename>.tmp" first and is
    // renamed over the file, so a crash leaves the old file or the new one, never half.
    static bool CreateDirectoryIfDoesntExistAndWriteAllText(const std::string& filename, std::string_view contents);
    // Deletes the file when it exists; true when no file is left.
    static bool DeleteIfExists(const std::string& path);
};

} // namespace Brimrock::Flow
