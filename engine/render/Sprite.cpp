/*
 * Builds sprites from a texture region or a bare size, converts pixels to world units, and reads
 * and writes the content form. Reading runs the generic field pass first and then settles the rect
 * and the scale from what that pass found.
 */
#include "engine/render/Sprite.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_ASSET(Sprite, "Engine")

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit)
{
    auto sprite = std::make_shared<Sprite>();
    // The name is taken before the next line moves the texture away.
    if (texture) sprite->SetName(texture->Name());
    sprite->texture = std::move(texture);
    sprite->rect = rect;
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, const Vector2& sizeInPixels)
{
    auto sprite = Create(nullptr, Rect(0.0f, 0.0f, sizeInPixels.x, sizeInPixels.y));
    sprite->SetName(std::move(name));
    return sprite;
}

Vector2 Sprite::WorldSize() const
{
    // The field is public and can be changed after Create, so the fallback is repeated here. At
    // 100, a 128 x 64 rect measures 1.28 x 0.64.
    const float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return {rect.width / ppu, rect.height / ppu};
}

void Sprite::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    ctx.knownMembers = {"size"}; // read below
    Json::detail::ReadFields(value, *this, ctx);
    if (!value.is_object()) return;
    // An explicit "rect" wins over "size".
    if (auto it = value.find("size"); it != value.end() && !value.contains("rect")) {
        Vector2 size;
        Json::Read(*it, size, ctx);
        rect = Rect(0.0f, 0.0f, size.x, size.y);
    } else if (!value.contains("rect") && texture) {
        // Relies on ReadFields having filled in the texture already.
        rect = Rect(0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    }
    if (pixelsPerUnit <= 0.0f) {
        ctx.Error("pixelsPerUnit should be above 0");
        pixelsPerUnit = 100.0f;
    }
}

void Sprite::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    Json::detail::WriteFields(value, *this, ctx);
}

} // namespace Engine
