// Resource and folder helpers of the spreadsheet tools. Only the folder walk does
// anything here; the instance and asset searches belong to the editor and answer nothing.
#pragma once

#include "engine/types/TypeInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace Brimrock::Content {

class ResourcesUtility {
public:
    // Depth first, subfolders before files: walks every subfolder of rootDir (in listing
    // order) the same way, then calls action with the full path of each file directly in
    // rootDir. Throws IOException when rootDir is missing.
    static void PerformActionOnFilesRecursively(const std::string& rootDir, const std::function<void(const std::string&)>& action);

    template <class T>
    static T FindInstance(const std::string& /*path*/)
    {
        return T{};
    }
    template <class T>
    static std::vector<T> LoadAllObjects()
    {
        return {};
    }
    template <class T>
    static std::vector<T> LoadAssetsByType(Engine::TypeId /*type*/)
    {
        return {};
    }
};

} // namespace Brimrock::Content
