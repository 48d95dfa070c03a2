/*
 * Works out how large a sprite renderer draws and the flat local box that encloses it.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_COMPONENT(SpriteRenderer, "Engine", .Base<Renderer>())

Vector2 SpriteRenderer::DrawnSize() const
{
    if (drawMode == SpriteDrawMode::Simple && sprite) return sprite->WorldSize();
    return size;
}

Bounds SpriteRenderer::LocalBounds() const
{
    const Vector2 s = DrawnSize();
    const Vector2 pivot = sprite ? sprite->pivot : Vector2(0.5f, 0.5f);
    // The centre shifts away from the pivot: pivot (0, 0) with size 2 x 1 puts it at (1, 0.5).
    return Bounds({(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0.0f}, {s.x, s.y, 0.0f});
}

} // namespace Engine
