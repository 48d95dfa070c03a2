/*
 * Walks a folder tree by recursion and hands the path of each file to a callback.
 */
#include "game/services/content/ResourcesUtility.h"

#include "engine/io/Directory.h"

namespace Brimrock::Content {

void ResourcesUtility::PerformActionOnFilesRecursively(const std::string& rootDir,
                                                       const std::function<void(const std::string&)>& action)
{
    for (const std::string& folder : Engine::Directory::GetDirectories(rootDir)) PerformActionOnFilesRecursively(folder, action);
    // With root/a/x and root/y, x is reported before y. An empty action still walks the tree.
    for (const std::string& file : Engine::Directory::GetFiles(rootDir))
        if (action) action(file);
}

} // namespace Brimrock::Content
