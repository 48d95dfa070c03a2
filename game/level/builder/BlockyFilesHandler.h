// Folder helpers of the map tools: the block templates under a folder as resource paths,
// and the sub-folders of a folder (one per theme). Nothing in the running game calls them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Level {

class BlockyFilesHandler {
public:
    // The extension of the engine's object templates.
    static constexpr const char* TemplateExtension = ".json";

    // Every "\" turned into "/".
    static std::string SlashFix(std::string text);
    // For each template file directly in `path`: its path from one character after the
    // start of the last `basePathKey` up to the last ".", slashes fixed; empty when the
    // folder does not exist.
    static std::vector<std::string> GetResourcesFilesPaths(const std::string& path, std::string_view basePathKey);
    // The sub-folders of `path`, slashes fixed; empty when the folder does not exist.
    static std::vector<std::string> GetSubDirectoriesPaths(const std::string& path);
    // Their last path segments.
    static std::vector<std::string> GetSubDirectoriesNames(const std::string& path);
    // The engine's data folder + "/Resources/" + path.
    static std::string ResourcesToAbsolutePath(const std::string& path);
};

} // namespace Brimrock::Level
