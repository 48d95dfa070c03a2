// Folder helpers. Listing results are full paths (the given folder joined with the entry
// name), sorted by path so that every run sees the same order.
#pragma once

#include "engine/io/IOException.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Directory {
public:
    static bool Exists(const std::string& path);
    // Creates the folder and any missing parents; fine when it already exists. Throws when a
    // file is in the way or creation fails.
    static void CreateDirectory(const std::string& path);
    // Throws when the folder is missing, or not empty and recursive is false.
    static void Delete(const std::string& path, bool recursive = false);

    // Files whose name matches the pattern ('*' any run of characters, '?' one character;
    // case-sensitive). Throws when the folder is missing.
    static std::vector<std::string> GetFiles(const std::string& path, std::string_view pattern = "*",
                                             bool recursive = false);
    static std::vector<std::string> GetDirectories(const std::string& path, std::string_view pattern = "*",
                                                   bool recursive = false);

    // The wildcard test used by the listings, on a bare file name. '?' matches one UTF-8
    // character, not one byte; "*.*" matches every name, as on the platform.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);
};

} // namespace Engine
