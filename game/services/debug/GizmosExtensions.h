// Debug-drawing helpers over the engine's gizmo lines. Like the engine's own calls they
// cost nothing while debug drawing is off.
#pragma once

#include "engine/math/Vector3.h"

namespace Brimrock::Services::DebugTools {

class GizmosExtensions {
public:
    // An arc of `anglesRange` degrees in the ground (x/z) plane at the height of
    // `position`, centred on the direction of `dir`, drawn as a closed sector: a radius
    // to the arc's start, maxSteps + 1 points joined along the arc (each `anglesRange /
    // maxSteps` degrees apart), and the radius back from its end. With `fill`, a spoke
    // from every arc point back to the centre as well.
    static void DrawWireArc(const Engine::Vector3& position, const Engine::Vector3& dir, float anglesRange, float radius,
                            float maxSteps, bool fill);

    // The direction's angle in the ground plane, in degrees: atan2 of its z over its x,
    // taken from `position` to `position + dir`.
    static float GetAnglesFromDir(const Engine::Vector3& position, const Engine::Vector3& dir);
};

} // namespace Brimrock::Services::DebugTools
