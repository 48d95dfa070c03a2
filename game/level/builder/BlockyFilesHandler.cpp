/*
 * Turns directory listings into resource paths, folder paths and folder names. Each path taken
 * from a listing passes through SlashFix before it is returned, so callers can split on "/" alone.
 * The functions are static and keep no state between calls.
 */
#include "game/level/builder/BlockyFilesHandler.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"

#include <algorithm>

namespace Brimrock::Level {

std::string BlockyFilesHandler::SlashFix(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::vector<std::string> BlockyFilesHandler::GetResourcesFilesPaths(const std::string& path,
                                                                    std::string_view basePathKey)
{
    std::vector<std::string> out;
    if (!Engine::Directory::Exists(path)) return out;
    const std::string_view extension = TemplateExtension;
    for (const std::string& file : Engine::Directory::GetFiles(path)) {
        if (file.size() < extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        // With the key "/Blocks", "Data/Resources/Blocks/Wall.json" gives "Blocks/Wall": the key
        // is found at 14 and one past it skips the slash. Without the key the path is kept from
        // its start. The search runs before SlashFix, so the key must use the listing's own
        // separators.
        const std::size_t key = file.rfind(basePathKey);
        const std::size_t start = key == std::string::npos ? 0 : key + 1;
        const std::size_t dot = file.rfind('.');
        out.push_back(SlashFix(file.substr(start, dot > start ? dot - start : 0)));
    }
    return out;
}

std::vector<std::string> BlockyFilesHandler::GetSubDirectoriesPaths(const std::string& path)
{
    std::vector<std::string> out;
    if (!Engine::Directory::Exists(path)) return out;
    for (const std::string& folder : Engine::Directory::GetDirectories(path)) out.push_back(SlashFix(folder));
    return out;
}

std::vector<std::string> BlockyFilesHandler::GetSubDirectoriesNames(const std::string& path)
{
    std::vector<std::string> out;
    // A path without "/" is kept whole, since npos + 1 wraps to 0.
    for (const std::string& folder : GetSubDirectoriesPaths(path)) out.push_back(folder.substr(folder.rfind('/') + 1));
    return out;
}

std::string BlockyFilesHandler::ResourcesToAbsolutePath(const std::string& path)
{
    return Engine::AppPaths::DataPath() + "/Resources/" + path;
}

} // namespace Brimrock::Level
