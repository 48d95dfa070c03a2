// Images: a sprite or a texture in a rectangle.
#pragma once

#include "engine/math/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <memory>

namespace Engine {

class Image : public Graphic, public ILayoutElement, public ICanvasRaycastFilter {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1.0f;
    bool useSpriteMesh = false;
    // Pointer hits need at least this alpha in the sprite's texture (0: every point hits).
    float alphaHitTestMinimumThreshold = 0.0f;

    BRIM_FIELDS_DERIVED(Graphic, sprite, type, preserveAspect, fillCenter, fillMethod, fillOrigin, fillClockwise,
                        fillAmount, pixelsPerUnitMultiplier, useSpriteMesh, alphaHitTestMinimumThreshold)

    // 0..1; values outside are clamped.
    float FillAmount() const;
    void SetFillAmount(float value);

    // Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's
    // reference pixels per unit.
    float PixelsPerUnit() const;
    // Anchors together, size = the sprite's pixel size over PixelsPerUnit().
    void SetNativeSize() override;
    // The part of the rectangle the picture covers (preserveAspect fits the sprite's
    // shape inside; a horizontal or vertical fill cuts it), in the object's space.
    Rect DrawnRect() const;

    float MinWidth() const override { return 0.0f; }
    float PreferredWidth() const override;
    float FlexibleWidth() const override { return -1.0f; }
    float MinHeight() const override { return 0.0f; }
    float PreferredHeight() const override;
    float FlexibleHeight() const override { return -1.0f; }
    int LayoutPriority() const override { return 0; }

    bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const override;
    void DescribeDrawing(UiDrawItem& item) const override;

private:
    float PreferredSize(int axis) const;
    float fillAmount = 1.0f;
};

// A texture (or a part of it) in a rectangle.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    // The part of the texture shown, normalised.
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    BRIM_FIELDS_DERIVED(Graphic, texture, uvRect)

    // Size = the texture's pixel size times uvRect's size.
    void SetNativeSize() override;
    void DescribeDrawing(UiDrawItem& item) const override;
};

} // namespace Engine
