// Sprites: a rectangle of a texture with a pivot, the picture unit of 2D renderers and
// UI images.
//
// Content form (a small record; the texture is optional):
//   {"$type": "Sprite", "size": [128, 64], "pivot": [0.5, 0.5], "pixelsPerUnit": 100,
//    "texture": {"$ref": "Textures/Icons"}, "rect": [0, 0, 128, 64], "border": [0, 0, 0, 0]}
// "size" alone sets the rect (0, 0, width, height); with a texture and neither, the rect is
// the whole texture.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <string>

namespace Engine {

class Sprite : public ScriptableObject {
public:
    std::shared_ptr<Texture2D> texture;
    // Part of the texture in pixels (origin bottom-left).
    Rect rect;
    // Normalised within the rect: (0.5, 0.5) is the centre.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Nine-slice borders in pixels: left, bottom, right, top.
    Vector4 border;

    BRIM_FIELDS(texture, rect, pivot, pixelsPerUnit, border)

    // The rect is taken as given (not clamped to the texture); the texture may be null.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // A sprite of a size with no texture (tests, placeholders).
    static std::shared_ptr<Sprite> Create(std::string name, const Vector2& sizeInPixels);

    // Size of the rect in pixels.
    Vector2 PixelSize() const { return rect.Size(); }
    // Pivot in pixels from the rect's bottom-left.
    Vector2 PivotPixels() const { return {pivot.x * rect.width, pivot.y * rect.height}; }
    // Size in world units at the sprite's pixels per unit.
    Vector2 WorldSize() const;

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;
};

} // namespace Engine
