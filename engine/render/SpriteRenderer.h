// Sprite renderers: a sprite (or a plain coloured quad) in the world's X-Y plane of its object.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace Engine {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Engine::Sprite> sprite;
    // Tint, multiplied with the sprite.
    Color color = Color::white;
    // World size of a sliced or tiled sprite (and of a renderer without a sprite).
    Vector2 size{1.0f, 1.0f};
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;

    BRIM_FIELDS_DERIVED(Renderer, sprite, color, size, flipX, flipY, drawMode)

    // Simple mode shows the sprite at its own size (pixels / pixels per unit) around its
    // pivot; the other modes, and a renderer without a sprite, show `size`.
    Vector2 DrawnSize() const;
    // A thin box in the local X-Y plane.
    Bounds LocalBounds() const override;
};

} // namespace Engine
