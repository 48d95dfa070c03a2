// Content files behind resource paths, and the builders of the objects they hold.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/types/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene;

struct ContentComponentAccess {
    static void SetEnabled(Component* component, bool enabled) { component->SetEnabledFlag(enabled); }
};

struct ContentFiles {
    struct Loaded {
        ObjectPtr asset;
        GameObject* prefab = nullptr;
        std::string file;
        std::vector<std::string> errors;
        // Faults that do not stop the load (members that map to no field).
        std::vector<std::string> warnings;
    };

    // "Data\\X/" -> "Data/X": forward slashes, no leading or trailing slash, no extension.
    static std::string NormalisePath(std::string_view path);
    // The file that backs a resource path, or empty.
    static std::string FileFor(std::string_view resourcePath);
    static std::vector<std::string> ListResourcePaths(std::string_view folder);
    // Reads one file into an asset or a prefab template; errors name the file.
    static Loaded LoadFile(const std::string& resourcePath);
    // Builds the objects of a prefab description under `parent` (or as a root) in `scene`.
    static GameObject* BuildObject(const Json::Value& value, const std::string& defaultName, Transform* parent,
                                   Scene* scene, Json::ReadContext& ctx);
};

} // namespace Engine
