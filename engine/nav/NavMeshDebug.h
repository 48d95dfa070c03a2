// A picture of the navigation state from above, for people: the active mesh's
// polygons coloured by area, collider outlines and agents (circles with their
// velocity and path), written as a PNG.
//
// The image maps world X to the right and world Z up; one pixel is 1/pixelsPerUnit
// units. Without a region it frames the mesh, the colliders and the agents.
#pragma once

#include "engine/math/Bounds.h"

#include <optional>
#include <string>

namespace Engine {

struct NavMeshDebugOptions {
    float pixelsPerUnit = 32.0f;
    // Units of empty border around the framed content.
    float margin = 1.0f;
    // The world region to draw (its X and Z); empty frames the content.
    std::optional<Bounds> region;
    // Images larger than this on a side are scaled down to fit.
    int maxImageSize = 4096;
    bool drawMesh = true;
    bool drawPolygonEdges = true;
    bool drawColliders = true;
    bool drawAgents = true;
    bool drawPaths = true;
};

class NavMeshDebug {
public:
    // False (with a warning) when nothing could be written.
    static bool WritePng(const std::string& path, const NavMeshDebugOptions& options = {});
};

} // namespace Engine
