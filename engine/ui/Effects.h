// Shadow and outline effects of a graphic (settings only: nothing is drawn), and the
// rectangular mask that clips what is drawn below it.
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

// Clips the graphics of its object's children to its rectangle: what lies outside is not
// drawn (the UI snapshot cuts each graphic's drawn rectangle to every mask above it).
// Pointer hits are not clipped.
class RectMask2D : public UIBehaviour {};

} // namespace Engine
