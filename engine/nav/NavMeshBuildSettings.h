// The navigation bake settings: agent size, slope and step limits, voxel sizes and
// the area table. The project's record lives at "ProjectSettings/NavMeshSettings";
// a surface without its own settings uses it.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class NavMeshBuildSettings : public ScriptableObject {
public:
    static constexpr const char* ProjectPath = "ProjectSettings/NavMeshSettings";

    // Units are world units (one room tile is 1), degrees for the slope.
    float agentRadius = 0.3f;   // walls keep this clearance; > 0
    float agentHeight = 2.0f;   // free height above a walkable floor; > 0
    float maxSlope = 45.0f;     // steepest walkable ground, 0..89 degrees
    float stepHeight = 0.4f;    // highest ledge an agent steps up; >= 0
    float cellSize = 0.1f;      // horizontal voxel size; radius / 3 keeps tile edges exact
    float cellHeight = 0.05f;   // vertical voxel size
    float minRegionArea = 0.25f; // square units; smaller islands are dropped
    // Area table by number; the first three are fixed by the engine.
    std::vector<std::string> areaNames{"Walkable", "Not Walkable", "Jump"};
    std::vector<float> areaCosts{1.0f, 1.0f, 2.0f};

    BRIM_FIELDS(agentRadius, agentHeight, maxSlope, stepHeight, cellSize, cellHeight, minRegionArea, areaNames,
                areaCosts)

    // Brings every value into its range, with a warning for each one changed.
    void Validate();
    void OnAfterDeserialize() override { Validate(); }

    // The project's record, or the defaults when the content has none.
    static std::shared_ptr<NavMeshBuildSettings> Project();
};

} // namespace Engine
