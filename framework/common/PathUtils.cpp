/*
 * Edits path text and finds files or folders under the application's data folder by the end of
 * their path. FindPathByPattern ties the helpers together: it normalises the pattern with
 * ValidatePathSeparators, lists the entries for its last component, and lets
 * IsDirectoryInDirectoriesPattern judge the folders of each candidate. No state is kept between
 * calls.
 */
#include "framework/common/PathUtils.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/Path.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>
#include <vector>

namespace Corvel {

namespace {

// A piece is stored only when it holds text, so leading, trailing and doubled separators leave no
// empty pieces: "/a//b\c/" gives a, b, c.
std::vector<std::string> SplitAtSeparators(std::string_view path)
{
    std::vector<std::string> pieces;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty()) pieces.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next piece
            // is built.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::string_view Trim(std::string_view text, std::string_view chars)
{
    while (!text.empty() && chars.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && chars.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

} // namespace

std::string PathUtils::GetDataRoot() { return Engine::AppPaths::StreamingAssetsPath(); }

std::string PathUtils::GetStreamingAssetsFile(std::string_view fileName, std::string_view extension)
{
    std::string path = AppendPathComponent(GetDataRoot(), fileName);
    if (!extension.empty()) path = AppendPathExtension(path, extension);
    return path;
}

std::string PathUtils::AppendPathComponent(std::string_view path, std::string_view component)
{
    return Engine::Path::Combine(path, component);
}

std::string PathUtils::AppendPathExtension(std::string_view path, std::string_view extension)
{
    return std::string(path) + "." + std::string(extension);
}

std::string PathUtils::RemoveLastAfter(std::string_view path, char mark)
{
    // Also guards the subtraction below: size() is unsigned, so size() - 2 would wrap to a huge
    // position for a shorter text.
    if (path.size() < 2) return {};
    // The search starts at the second-to-last character, so a mark at the very end is
    // not the one removed.
    const auto found = path.rfind(mark, path.size() - 2);
    // With '/' as the mark, "a/b/" is searched from "b" back and gives "a", while "/a" finds its
    // mark at 0 and gives an empty text.
    if (found == std::string_view::npos || found == 0) return {};
    return std::string(path.substr(0, found));
}

std::string PathUtils::RemovePathExtension(std::string_view path) { return RemoveLastAfter(path, '.'); }

std::string PathUtils::RemoveLastPathComponent(std::string_view path) { return RemoveLastAfter(path, DirectorySeparator); }

std::string PathUtils::AppendWwwFilePrefix(std::string_view path)
{
    if (path.find(WWW_FILE_PREFIX) != std::string_view::npos) return std::string(path);
    return std::string(WWW_FILE_PREFIX) + std::string(path);
}

std::string PathUtils::AppendWwwJarPrefix(std::string_view path)
{
    if (path.find(WWW_JAR_PREFIX) != std::string_view::npos) return std::string(path);
    return std::string(WWW_JAR_PREFIX) + std::string(path);
}

std::string PathUtils::ShellString(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The leading separator goes too, so a rooted path comes back relative: "/a//b/" becomes "a/b".
std::string PathUtils::ValidatePathSeparators(std::string_view path)
{
    std::string out;
    for (const std::string& piece : SplitAtSeparators(path)) {
        if (!out.empty()) out += DirectorySeparator;
        out += piece;
    }
    return out;
}

bool PathUtils::IsDirectoryInDirectoriesPattern(std::string_view directory, std::string_view pattern)
{
    if (pattern.empty()) return true;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto sep = pattern.find(DirectorySeparator, start);
        // Empty pieces are kept here but dropped from the directory, so a pattern such as "a//b"
        // or "a/" matches nothing unless it is normalised first.
        pieces.emplace_back(pattern.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    std::vector<std::string> names = SplitAtSeparators(directory);
    auto name = names.rbegin();
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece, ++name) {
        // Pattern "b/c" against "/x/b/c" compares c, then b, and passes; against "c" the names run
        // out and it fails. This test must come before the name is read.
        if (name == names.rend()) return false;
        if (*name != *piece) return false;
    }
    return true;
}

std::string PathUtils::FindPathByPattern(std::string_view rawPattern, PathPatternType type)
{
    const std::string normalised = ValidatePathSeparators(rawPattern);
    const std::string pattern(Trim(normalised, PATH_SEPARATORS));
    if (pattern.empty()) return {};
    if (type != PathPatternType::File && type != PathPatternType::Directory) {
        CustomDebug::LogWarning("Unknown path pattern type!");
        return {};
    }
    const auto lastSep = pattern.rfind(DirectorySeparator);
    const std::string lastComponent = lastSep == std::string::npos ? pattern : pattern.substr(lastSep + 1);
    const std::string root = Engine::AppPaths::DataPath();
    if (!Engine::Directory::Exists(root)) return {};

    std::vector<std::string> candidates;
    std::string directoryPattern;
    if (type == PathPatternType::Directory) {
        candidates = Engine::Directory::GetDirectories(root, lastComponent, true);
        // The candidate folder's own name takes part in the comparison, so the last component
        // stays in the pattern.
        directoryPattern = pattern;
    } else {
        candidates = Engine::Directory::GetFiles(root, lastComponent, true);
        // "Art/Icons/a.png" leaves "Art/Icons" to compare with the file's folder; a bare file name
        // leaves nothing, which passes for every folder.
        directoryPattern = (lastSep == std::string::npos || lastSep == 0) ? std::string() : pattern.substr(0, lastSep);
    }
    // The first fit is the one returned, so sorting keeps the result independent of the listing
    // order.
    std::sort(candidates.begin(), candidates.end());

    std::string found;
    for (const std::string& candidate : candidates) {
        const std::string directory = type == PathPatternType::Directory ? candidate : Engine::Path::GetDirectoryName(candidate);
        if (!IsDirectoryInDirectoriesPattern(directory, directoryPattern)) continue;
        if (!found.empty()) {
            CustomDebug::LogWarning("Found multiple paths with pattern: " + pattern + ". It may leads to inconsistent results!");
            break;
        }
        found = candidate;
    }
    return found;
}

} // namespace Corvel
