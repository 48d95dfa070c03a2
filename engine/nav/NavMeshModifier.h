// Per-object override of the navigation area given to the geometry of an object and
// its children at bake time (the nearest active, enabled modifier up the hierarchy
// wins).
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class GameObject;

class NavMeshModifier : public MonoBehaviour {
public:
    bool overrideArea = false;
    int area = 0;

    BRIM_FIELDS(overrideArea, area)

    // The area for geometry of `object`: the override of the nearest active and
    // enabled modifier on it or its parents (up to and including `root` when given),
    // else `defaultArea`.
    static int ResolveArea(const GameObject* object, int defaultArea = 0, const GameObject* root = nullptr);
};

} // namespace Engine
