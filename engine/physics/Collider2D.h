// 2D colliders: the flat shapes that 2D game objects and UI elements carry. There is no
// 2D simulation: a 2D collider is its shape and its switch, read by whatever asks
// (hit areas, layout helpers); it never joins the 3D physics world.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Collider2D : public Behaviour {
public:
    // The shape's centre relative to the object's origin, in its local units.
    Vector2 offset;

    const Vector2& Offset() const { return offset; }
    void SetOffset(const Vector2& value) { offset = value; }

    BRIM_FIELDS(offset)

protected:
    Collider2D() = default;
};

// A rectangle of `size` around `offset`; negative sizes count as their magnitude.
class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1, 1};

    const Vector2& Size() const { return size; }
    void SetSize(const Vector2& value) { size = value; }

    BRIM_FIELDS_DERIVED(Collider2D, size)
};

} // namespace Engine
