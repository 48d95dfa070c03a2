// Shadow and outline effects of a graphic: settings only (nothing is drawn).
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class Shadow : public UIBehaviour {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    // Offset in canvas units.
    Vector2 effectDistance{1.0f, -1.0f};
    bool useGraphicAlpha = true;

    BRIM_FIELDS(effectColor, effectDistance, useGraphicAlpha)
};

// A shadow on all four diagonals.
class Outline : public Shadow {};

} // namespace Engine
