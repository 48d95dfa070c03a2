/*
 * Wraps std::filesystem so that failures surface as IOException carrying the path, while Exists
 * simply answers false. GetFiles and GetDirectories share List, which walks the folder, filters by
 * entry type, tests the bare name with MatchesPattern and sorts the full paths.
 */
#include "engine/io/Directory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Engine {
namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx, so the top two bits identify them.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length in bytes of the UTF-8 character starting at name[i].
size_t CharLength(std::string_view name, size_t i)
{
    // Counts the byte at i plus the continuation bytes after it: for C3 A9 the result is 2. Stray
    // bytes still count as at least 1, so the matcher always advances.
    size_t n = 1;
    while (i + n < name.size() && IsContinuation(name[i + n])) ++n;
    return n;
}

enum class Want { Files, Folders };

std::vector<std::string> List(const std::string& path, std::string_view pattern, bool recursive, Want want)
{
    std::error_code ec;
    const fs::path root(path);
    if (!fs::is_directory(root, ec)) throw IOException("Could not find folder '" + path + "'", path);

    std::vector<std::string> found;
    auto consider = [&](const fs::directory_entry& entry) {
        // Kept apart from the walk's ec, so an entry whose type cannot be read is skipped instead
        // of ending the listing.
        std::error_code typeError;
        const bool isFolder = entry.is_directory(typeError);
        const bool isFile = entry.is_regular_file(typeError);
        if ((want == Want::Files && !isFile) || (want == Want::Folders && !isFolder)) return;
        if (Directory::MatchesPattern(entry.path().filename().string(), pattern))
            found.push_back(entry.path().string());
    };
    const auto options = fs::directory_options::skip_permission_denied;
    if (recursive) {
        // A failed increment ends the loop through ec, which is checked below; a partial list is
        // never returned.
        for (fs::recursive_directory_iterator it(root, options, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(root, options, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    }
    if (ec) throw IOException("Could not list folder '" + path + "': " + ec.message(), path);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

bool Directory::Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

void Directory::CreateDirectory(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    if (ec || !Exists(path)) {
        const std::string reason = ec ? ec.message() : "a file is in the way";
        throw IOException("Could not create folder '" + path + "': " + reason, path);
    }
}

void Directory::Delete(const std::string& path, bool recursive)
{
    if (!Exists(path)) throw IOException("Could not find folder '" + path + "'", path);
    std::error_code ec;
    // A plain remove fails on a folder that still has entries, which is how the non-recursive form
    // refuses them.
    if (recursive)
        fs::remove_all(fs::path(path), ec);
    else
        fs::remove(fs::path(path), ec);
    if (ec) throw IOException("Could not delete folder '" + path + "': " + ec.message(), path);
}

std::vector<std::string> Directory::GetFiles(const std::string& path, std::string_view pattern, bool recursive)
{
    return List(path, pattern, recursive, Want::Files);
}

std::vector<std::string> Directory::GetDirectories(const std::string& path, std::string_view pattern,
                                                   bool recursive)
{
    return List(path, pattern, recursive, Want::Folders);
}

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern)
{
    // The platform treats "*.*" as "every name", dot or not.
    if (pattern == "*.*") pattern = "*";
    // Greedy match with one backtrack point: the last '*' seen. Linear for patterns without
    // stars, at worst name x pattern otherwise.
    size_t n = 0, p = 0;
    // For name "abbc" and pattern "a*bc", the star first takes nothing; "b" matches, then "b"
    // fails against "c". The match resumes after the star with starN moved from 1 to 2, and "bc"
    // fits.
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += CharLength(name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            // The star grows by a whole character, so a following '?' never starts inside one.
            starN += CharLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the name is used up, only trailing stars may remain in the pattern.
    return p == pattern.size();
}

} // namespace Engine
