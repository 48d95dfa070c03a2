// How an object shows in a scene snapshot when its renderers would not tell a person what
// it is: a shape of its own, a colour and a legend name.
//
// The render module knows nothing about what the objects mean; whoever builds them (a
// game's assembly) adds a style and says which tier it belongs to. Tiers draw back to
// front: ground and structure first (what a room is made of), then the plain renderers
// of the scene, then items, actors, missiles and effects. Renderers on the styled object
// and below it are not drawn as boxes when `coversRenderers` is on (the style is the
// picture of the whole object).
//
// Shapes, in the object's space:
//   Box     the top face of `box` (a cell, a wall, an exit), filled with an outline;
//   Disc    a filled circle of `radius` at `offset`, with a short tick along the object's
//           forward axis when `facingTick` is on;
//   Stroke  a line of `length` ending at the object, drawn back along its forward axis
//           (a projectile's flight);
//   Ring    an outline circle of `radius`;
//   Dot     a small filled circle, never smaller than a few pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <functional>
#include <string>

namespace Engine {

enum class SnapshotShape { Box = 0, Disc = 1, Stroke = 2, Ring = 3, Dot = 4 };

enum class SnapshotTier { Ground = 0, Structure = 1, Item = 2, Actor = 3, Missile = 4, Effect = 5 };

class SnapshotStyle : public Behaviour {
public:
    SnapshotShape shape = SnapshotShape::Box;
    SnapshotTier tier = SnapshotTier::Item;
    Color color = Color::white;
    // The legend's name for this colour; empty leaves the style out of the legend.
    std::string legend;
    // Box: the box in the object's space.
    Bounds box{Vector3(0.0f, 0.5f, 0.0f), Vector3::one};
    // Disc, Ring and Dot: world units; Stroke: its length in world units.
    float radius = 0.5f;
    float length = 0.6f;
    Vector3 offset = Vector3::zero;
    bool facingTick = false;
    bool coversRenderers = true;
    // Ground and structure styles frame the top-down view (the room, not far-off objects).
    bool framesView = false;
    // Asked at each snapshot: a dimmed style is drawn faded (a dead character until it goes).
    std::function<bool()> dimmed;

    BRIM_FIELDS(shape, tier, color, legend, box, radius, length, offset, facingTick, coversRenderers, framesView)

    bool IsDimmed() const { return dimmed && dimmed(); }
};

} // namespace Engine
