/*
 * Works out the size, visible area and pointer hits of sprite and texture graphics. Sizes in
 * sprite pixels are divided by PixelsPerUnit to become canvas units, which both the native size
 * and the layout preferences rely on. Raw textures skip that scale and use their pixel counts
 * directly.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSnapshot.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float Image::FillAmount() const { return Mathf::Clamp01(fillAmount); }
void Image::SetFillAmount(float value) { fillAmount = Mathf::Clamp01(value); }

// A sprite at 200 pixels per unit on a canvas with reference 100 gives 2, so 64 sprite pixels span
// 32 units. Without a canvas, or with a reference of zero or less, 100 stands in.
float Image::PixelsPerUnit() const
{
    const float spritePpu = sprite ? sprite->pixelsPerUnit : 100.0f;
    const Canvas* canvas = GetCanvas();
    const float referencePpu = canvas ? canvas->referencePixelsPerUnit : 100.0f;
    return referencePpu > 0.0f ? spritePpu / referencePpu : spritePpu / 100.0f;
}

void Image::SetNativeSize()
{
    RectTransform* rt = GetRectTransform();
    if (!sprite || !rt) return;
    const float ppu = PixelsPerUnit();
    if (ppu <= 0.0f) return;
    // The size delta is added to the distance between the anchors, so they must coincide for it to
    // be the actual size.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(sprite->PixelSize() / ppu);
}

float Image::PreferredSize(int axis) const
{
    if (!sprite) return 0.0f;
    const float ppu = PixelsPerUnit();
    // Keeps the divisions below from running on a zero or negative scale.
    if (ppu <= 0.0f) return 0.0f;
    if (type == Type::Sliced || type == Type::Tiled) {
        // The borders are what cannot shrink.
        const float borders = axis == 0 ? sprite->border.x + sprite->border.z : sprite->border.y + sprite->border.w;
        return borders / ppu;
    }
    return sprite->PixelSize()[axis] / ppu;
}

float Image::PreferredWidth() const { return PreferredSize(0); }
float Image::PreferredHeight() const { return PreferredSize(1); }

Rect Image::DrawnRect() const
{
    RectTransform* rt = GetRectTransform();
    if (!rt) return Rect::zero;
    Rect r = rt->GetRect();
    // Sliced and tiled images fill the whole rectangle, so their aspect is not kept.
    if (preserveAspect && sprite && (type == Type::Simple || type == Type::Filled)) {
        const Vector2 size = sprite->PixelSize();
        if (size.x > 0.0f && size.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
            const float spriteRatio = size.x / size.y;
            const float rectRatio = r.width / r.height;
            const Vector2 pivot = rt->Pivot();
            // The side that is too long shrinks, and the pivot decides where the freed space goes.
            // A square sprite in a 200 by 100 rectangle with pivot 0.5 becomes 100 wide and moves
            // right by 50.
            if (spriteRatio > rectRatio) {
                const float old = r.height;
                r.height = r.width / spriteRatio;
                r.y += (old - r.height) * pivot.y;
            } else {
                const float old = r.width;
                r.width = r.height * spriteRatio;
                r.x += (old - r.width) * pivot.x;
            }
        }
    }
    // Cuts what the aspect fit left, so it must come second. Radial fills keep the full rectangle.
    if (type == Type::Filled && (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical)) {
        const float amount = FillAmount();
        if (fillMethod == FillMethod::Horizontal) {
            const float w = r.width * amount;
            // Filling from the right keeps the right edge fixed: width 200 at amount 0.25 leaves
            // 50, shifted by 150.
            if (fillOrigin == static_cast<int>(OriginHorizontal::Right)) r.x += r.width - w;
            r.width = w;
        } else {
            const float h = r.height * amount;
            if (fillOrigin == static_cast<int>(OriginVertical::Top)) r.y += r.height - h;
            r.height = h;
        }
    }
    return r;
}

bool Image::IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const
{
    // The cheap answers come first: zero or less accepts every point without touching the texture,
    // and above 1 refuses all, since no alpha reaches it.
    if (alphaHitTestMinimumThreshold <= 0.0f) return true;
    if (alphaHitTestMinimumThreshold > 1.0f) return false;
    // Without pixels to read, the whole rectangle stays hittable.
    if (!sprite || !sprite->texture || !sprite->texture->IsReadable()) return true;
    RectTransform* rt = GetRectTransform();
    Vector2 local;
    if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, eventCamera, local)) return false;
    const Rect r = rt->GetRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return false;
    const Vector2 normalized((local.x - r.x) / r.width, (local.y - r.y) / r.height);
    const Rect& sr = sprite->rect;
    // Maps the point into the sprite's part of the texture. With sprite x 64, width 32 and texture
    // width 128, the middle gives 80 / 128 = 0.625.
    const float u = (sr.x + sr.width * normalized.x) / static_cast<float>(std::max(1, sprite->texture->Width()));
    const float v = (sr.y + sr.height * normalized.y) / static_cast<float>(std::max(1, sprite->texture->Height()));
    return sprite->texture->GetPixelBilinear(u, v).a >= alphaHitTestMinimumThreshold;
}

void Image::DescribeDrawing(UiDrawItem& item) const
{
    item.kind = UiDrawItem::Kind::Image;
    item.sprite = sprite ? sprite->Name() : std::string();
    item.spriteAsset = sprite;
    // The stored fill amount is reported just for filled images; other types count as full.
    item.fillAmount = type == Type::Filled ? FillAmount() : 1.0f;
}

void RawImage::SetNativeSize()
{
    RectTransform* rt = GetRectTransform();
    if (!texture || !rt) return;
    // As for sprites, joined anchors make the size delta the real size. A 256 pixel wide texture
    // with uvRect width 0.5 gives 128, rounded to whole units.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(Vector2(std::round(static_cast<float>(texture->Width()) * uvRect.width),
                             std::round(static_cast<float>(texture->Height()) * uvRect.height)));
}

void RawImage::DescribeDrawing(UiDrawItem& item) const
{
    item.kind = UiDrawItem::Kind::RawImage;
    item.texture = texture ? texture->Name() : std::string();
    item.textureAsset = texture;
}

} // namespace Engine
