/*
 * Splits path strings at their last '/' and last '.', and decides containment by comparing whole
 * components rather than characters. The splitting helpers share FileNamePart, so a dot in a
 * folder name is never taken for an extension. The containment tests first make both paths
 * absolute and then hand them to Under. IsInside cleans up the text alone, while IsInsideResolved
 * asks the file system to follow links.
 */
#include "engine/io/Path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Engine {
namespace {

std::string_view FileNamePart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// When the working folder cannot be read, the path is cleaned up as given, so the result may still
// be relative.
fs::path Normalised(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal();
}

// Components without the empty trailing one that a final '/' produces.
std::vector<fs::path> Components(const fs::path& path)
{
    std::vector<fs::path> parts(path.begin(), path.end());
    // "/data/" splits into "/", "data" and "". Keeping the empty one would give three parts, as
    // many as "/data/x" has, and Under would then reject that child.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
}

} // namespace

std::string Path::Combine(std::initializer_list<std::string_view> parts)
{
    std::string result;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (IsPathRooted(part)) {
            result.assign(part);
            continue;
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += part;
    }
    return result;
}

std::string Path::Combine(const std::vector<std::string>& parts)
{
    std::string result;
    // Folds from the left, so a rooted part restarts the result here too. The view of result stays
    // valid because Combine returns a new string before the assignment.
    for (const auto& part : parts) result = Combine({std::string_view(result), std::string_view(part)});
    return result;
}

std::string Path::GetFileName(std::string_view path) { return std::string(FileNamePart(path)); }

std::string Path::GetFileNameWithoutExtension(std::string_view path)
{
    std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string Path::GetExtension(std::string_view path)
{
    std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    return std::string(name.substr(dot));
}

std::string Path::GetDirectoryName(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A path of slashes alone has no parent. It must be caught here, because the empty folder left
    // by "/" would otherwise be turned into "/" below.
    if (FileNamePart(path).empty() && path.find_first_not_of('/') == std::string_view::npos) return {};
    std::string_view folder = path.substr(0, slash);
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty()) return "/";
    return std::string(folder);
}

std::string Path::ChangeExtension(std::string_view path, std::string_view extension)
{
    std::string_view name = FileNamePart(path);
    std::string_view stem = path;
    const auto dot = name.rfind('.');
    // The dot is an index into the name, so it is shifted by the length of the folder part:
    // "a/b.txt" gives 7 - 5 + 1 = 3, which keeps "a/b".
    if (dot != std::string_view::npos) stem = path.substr(0, path.size() - name.size() + dot);
    std::string result(stem);
    if (extension.empty()) return result;
    if (extension.front() != '.') result += '.';
    result += extension;
    return result;
}

bool Path::IsPathRooted(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string Path::GetFullPath(std::string_view path) { return Normalised(fs::path(path)).string(); }

namespace {

// Whether `candidate` lies strictly under `root`, both absolute and normal.
bool Under(const fs::path& root, const fs::path& candidate)
{
    const auto rootParts = Components(root);
    const auto candidateParts = Components(candidate);
    if (candidateParts.size() <= rootParts.size()) return false;
    for (size_t i = 0; i < rootParts.size(); ++i)
        if (rootParts[i] != candidateParts[i]) return false;
    return true;
}

} // namespace

bool Path::IsInside(std::string_view root, std::string_view candidate)
{
    if (root.empty() || candidate.empty()) return false;
    const fs::path rootPath = Normalised(fs::path(root));
    fs::path candidatePath(candidate);
    // Under root "/data", "../x" becomes "/data/../x" and normalises to "/x", which is outside.
    if (!candidatePath.is_absolute()) candidatePath = rootPath / candidatePath;
    return Under(rootPath, Normalised(candidatePath));
}

bool Path::IsInsideResolved(std::string_view root, std::string_view candidate)
{
    if (root.empty() || candidate.empty()) return false;
    // No lexical clean-up first: "link/.." is wherever the link's target's parent is.
    std::error_code ec;
    const fs::path rootPath = fs::absolute(fs::path(root), ec);
    if (ec) return false;
    fs::path candidatePath(candidate);
    if (!candidatePath.is_absolute()) candidatePath = rootPath / candidatePath;
    // Both sides are resolved, since a root reached through a link would otherwise share no prefix
    // with its resolved children. The weak form accepts a missing tail, so a file not yet created
    // can be tested.
    const fs::path resolvedRoot = fs::weakly_canonical(rootPath, ec);
    if (ec) return false;
    const fs::path resolved = fs::weakly_canonical(candidatePath, ec);
    if (ec) return false;
    return Under(resolvedRoot.lexically_normal(), resolved.lexically_normal());
}

} // namespace Engine
