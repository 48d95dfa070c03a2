// Fits its rectangle to the screen's safe area (the part clear of notches and rounded
// corners), by anchors, inside a parent that covers the screen (a screen canvas).
// Follows changes of the safe area and of the screen size each frame.
#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"
#include "engine/ui/UIBehaviour.h"

namespace Engine {

class SafeAreaFitter : public UIBehaviour {
public:
    // Follow the safe area horizontally / vertically (else span the whole screen that way).
    bool conformX = true;
    bool conformY = true;

    BRIM_FIELDS(conformX, conformY)

    // Fits the rectangle to the current safe area now.
    void Apply();
    // The safe area last applied, in pixels.
    const Rect& AppliedSafeArea() const { return applied_; }
    // Pixels cut off on each side by the last fit: left, bottom, right, top.
    Vector4 UnsafeMargins() const;

    void OnEnable() override;
    void Update() override;

private:
    Rect applied_;
    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
};

} // namespace Engine
