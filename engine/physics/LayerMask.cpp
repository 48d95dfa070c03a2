/*
 * Translates between layer names and bit masks, and reads and writes masks as content. Layers
 * resolves the names and answers an unknown one with a negative number; GetMask drops such a name
 * silently, while ReadJson reports it.
 */
#include "engine/physics/LayerMask.h"

#include "engine/physics/internal/Layers.h"

namespace Engine {

using PhysicsInternal::Layers;

int LayerMask::NameToLayer(std::string_view layerName) { return Layers::NameToLayer(layerName); }

std::string LayerMask::LayerToName(int layer) { return Layers::Name(layer); }

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames)
{
    int mask = 0;
    for (std::string_view name : layerNames) {
        const int layer = Layers::NameToLayer(name);
        // The test must come before the shift, as shifting by a negative count is undefined.
        // Layers 0 and 5 give 1 | 32 = 33.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& layerNames)
{
    int mask = 0;
    for (const std::string& name : layerNames) {
        const int layer = Layers::NameToLayer(name);
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

void LayerMask::ReadJson(const Json::Value& json, Json::ReadContext& ctx)
{
    if (json.is_number_integer()) {
        // Read wide, then narrowed, so 4294967295 becomes -1, every layer set.
        value = static_cast<int>(json.get<long long>());
        return;
    }
    if (json.is_array()) {
        int mask = 0;
        for (const auto& item : json) {
            if (!item.is_string()) {
                ctx.Error("a layer mask lists layer names");
                continue;
            }
            const int layer = Layers::NameToLayer(item.get<std::string>());
            if (layer < 0) ctx.Error("unknown layer '" + item.get<std::string>() + "'");
            else mask |= 1 << layer;
        }
        value = mask;
        return;
    }
    // The mask keeps its earlier value here.
    ctx.Error("a layer mask is a number or a list of layer names");
}

void LayerMask::WriteJson(Json::Value& json, Json::WriteContext&) const { json = value; }

} // namespace Engine
