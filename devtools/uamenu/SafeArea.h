// Keeps the menu inside the screen's safe area (clear of notches and rounded corners):
// its rectangle's anchors follow the safe area as fractions of the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Rect.h"
#include "engine/ui/RectTransform.h"


namespace Modules::UaMenu {

class SafeArea : public Engine::MonoBehaviour {
public:
    // The rectangle of its own object.
    Engine::Handle<Engine::RectTransform> Panel;
    // The safe area last applied (all zero at start).
    Engine::Rect LastSafeArea;

    void Awake() override;
    void Update() override;
    // Applies the screen's safe area when it differs from the last one applied.
    void Refresh();
};

} // namespace Modules::UaMenu
