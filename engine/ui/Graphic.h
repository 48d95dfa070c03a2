// Graphics: the UI elements that would draw (images, raw images, texts) and that
// pointer raycasts hit.
//
// Nothing is drawn; what each graphic would draw is readable (UiSnapshot lists it).
// A graphic takes part when it is active, enabled and under an enabled canvas. Its
// drawn colour is `color` times the tint that selectable transitions and toggles set,
// with the canvas groups' alpha applied.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Material.h"
#include "engine/ui/UIBehaviour.h"

#include <memory>

namespace Engine {

class Camera;
class Canvas;
struct UiDrawItem;

class Graphic : public UIBehaviour {
public:
    Color color = Color::white;
    // Whether pointer raycasts can hit it.
    bool raycastTarget = true;
    std::shared_ptr<Material> material;

    BRIM_FIELDS(color, raycastTarget, material)

    // The nearest enabled canvas on the object or above; nullptr when none.
    Canvas* GetCanvas() const;

    // The extra tint a control puts on the graphic (transitions, a toggle's checkmark);
    // white when none.
    const Color& TintColor() const { return tint_; }
    void SetTintColor(const Color& tint) { tint_ = tint; }
    // color x tint, with the alpha of the canvas groups above.
    Color DrawColor() const;

    // False when a raycast filter on the object or above (a canvas group without
    // blocksRaycasts, an image's alpha test) refuses the point. The rectangle test is
    // the event system's.
    virtual bool Raycast(const Vector2& screenPoint, Camera* eventCamera) const;

    // Sizes the rectangle to the picture's own size (images).
    virtual void SetNativeSize() {}

    // Fills what the snapshot shows for this graphic (kind, sprite or text); the
    // snapshot has set the rectangle, colour and order.
    virtual void DescribeDrawing(UiDrawItem& item) const;

private:
    Color tint_ = Color::white;
};

} // namespace Engine
