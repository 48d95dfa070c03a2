/*
 * Keeps the bake settings in range and hands out the project's copy. Validate passes the numbers
 * through Limit, which corrects and warns, and repairs the area table so that the first three
 * names are fixed and each name has a cost. Project falls back to one shared set of defaults when
 * no record loads.
 */
#include "engine/nav/NavMeshBuildSettings.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_ASSET(NavMeshBuildSettings, "Engine")

namespace {

const char* const kBuiltInAreas[] = {"Walkable", "Not Walkable", "Jump"};
const float kBuiltInCosts[] = {1.0f, 1.0f, 2.0f};

// NaN and infinity become the lower bound, since clamping cannot repair NaN: a cellSize of 20
// becomes 10, but an infinite one becomes 0.01.
void Limit(float& value, float lo, float hi, const char* field, const std::string& owner)
{
    if (std::isfinite(value) && value >= lo && value <= hi) return;
    const float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    Debug::LogWarningFormat("NavMeshBuildSettings '{0}': {1} = {2} is out of range; using {3}", owner, field, value,
                            fixed);
    value = fixed;
}

} // namespace

void NavMeshBuildSettings::Validate()
{
    Limit(cellSize, 0.01f, 10.0f, "cellSize", Name());
    Limit(cellHeight, 0.005f, 10.0f, "cellHeight", Name());
    Limit(agentRadius, 0.0f, 100.0f, "agentRadius", Name());
    // Needs cellHeight already corrected, as the minimum is three cells: 0.05 gives 0.15.
    Limit(agentHeight, cellHeight * 3.0f, 100.0f, "agentHeight", Name());
    Limit(maxSlope, 0.0f, 89.0f, "maxSlope", Name());
    Limit(stepHeight, 0.0f, 100.0f, "stepHeight", Name());
    Limit(minRegionArea, 0.0f, 1e6f, "minRegionArea", Name());
    // The engine's own areas keep their numbers and names.
    for (std::size_t i = 0; i < 3; ++i) {
        // A missing name is appended first and then matches below, so only a differing name raises
        // the warning.
        if (areaNames.size() <= i) areaNames.emplace_back(kBuiltInAreas[i]);
        if (areaNames[i] != kBuiltInAreas[i]) {
            Debug::LogWarningFormat("NavMeshBuildSettings '{0}': area {1} is always \"{2}\"", Name(), i,
                                    kBuiltInAreas[i]);
            areaNames[i] = kBuiltInAreas[i];
        }
    }
    // Runs once the names are complete, so appended areas get costs too; surplus costs are kept.
    if (areaCosts.size() < areaNames.size()) {
        for (std::size_t i = areaCosts.size(); i < areaNames.size(); ++i) areaCosts.push_back(i < 3 ? kBuiltInCosts[i] : 1.0f);
    }
    for (float& cost : areaCosts) Limit(cost, 1.0f, 1e6f, "areaCosts", Name());
}

std::shared_ptr<NavMeshBuildSettings> NavMeshBuildSettings::Project()
{
    // Asked for by every bake and area look-up: a loaded record answers from the cache,
    // without a look at the disk (an absent file is no error, the defaults answer).
    if (auto record = Resources::Load<NavMeshBuildSettings>(ProjectPath)) return record;
    static const auto defaults = std::make_shared<NavMeshBuildSettings>();
    return defaults;
}

} // namespace Engine
