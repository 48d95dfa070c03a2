// The project's physics settings asset: layer names and the layer collision matrix.
//
// Loaded from content "ProjectSettings/PhysicsSettings" ($type "PhysicsSettings"):
//   { "$type": "PhysicsSettings",
//     "layers": [ {"layer": 0, "name": "Default"}, ... ],
//     "ignoredCollisions": [ {"a": "Enemy", "b": "EnemyRadius"} ] }
// Every pair of layers collides unless listed in ignoredCollisions (by layer name).
// Entries with a number outside 0..31, an empty or repeated name, or an unknown name in
// a pair are reported as warnings and skipped.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace Engine {

class PhysicsSettings final : public ScriptableObject {
public:
    struct Layer {
        int layer = 0;
        std::string name;
        BRIM_FIELDS(layer, name)
    };
    struct LayerPair {
        std::string a;
        std::string b;
        BRIM_FIELDS(a, b)
    };

    std::vector<Layer> layers;
    std::vector<LayerPair> ignoredCollisions;

    BRIM_FIELDS(layers, ignoredCollisions)

    // The resource path the physics module reads.
    static constexpr const char* ResourcePath = "ProjectSettings/PhysicsSettings";
};

} // namespace Engine
