// Layers: 32 numbered object layers with project names, and masks of them.
//
// The names and the layer collision matrix come from the project's physics settings
// (content "ProjectSettings/PhysicsSettings", see PhysicsSettings.h), read on first use
// and again after each runtime restart. Without that asset only the built-in names exist
// ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5).
#pragma once

#include "engine/content/Json.h"

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class LayerMask {
public:
    // Bit n set: layer n is in the mask.
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }

    // The number of a named layer, or -1 when the project has no layer of that name.
    static int NameToLayer(std::string_view layerName);
    // The name of a layer, or "" for an unnamed or out-of-range number.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are left out.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    static int GetMask(const std::vector<std::string>& layerNames);
    template <class... Names>
        requires(sizeof...(Names) > 0 && (std::convertible_to<const Names&, std::string_view> && ...))
    static int GetMask(const Names&... layerNames)
    {
        return GetMask({std::string_view(layerNames)...});
    }

    // Content form: a number, or a list of layer names.
    void ReadJson(const Json::Value& json, Json::ReadContext& ctx);
    void WriteJson(Json::Value& json, Json::WriteContext& ctx) const;
};

} // namespace Engine
