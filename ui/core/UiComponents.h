// Small UI components: the canvas matcher that picks width or height for the screen's
// shape, the grid that sizes its cells to its rectangle, and the toggle's on/off looks.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBehaviour.h"

namespace Pellik {

// Once, at start: a screen narrower than MIN_SCREEN_FACTOR_MATCH (width over height)
// matches the canvas scaler to the width (0), any other to the height (1).
class CanvasMatcher : public Engine::MonoBehaviour {
public:
    float MIN_SCREEN_FACTOR_MATCH = 1.777f;

    BRIM_FIELDS(MIN_SCREEN_FACTOR_MATCH)

    void Start() override;
};

// Sizes the cells of the grid beside it so that `constraintCount` cells and their
// spacing fill the rectangle along `expand`; the other side is the cell times cellRatio
// (Fixed) or stays (Free). Applied at start and whenever the rectangle changes size.
class AdjustGridLayoutCellSize : public Engine::UIBehaviour {
public:
    enum class Axis { X = 0, Y = 1 };
    enum class RatioMode { Free = 0, Fixed = 1 };

    Axis expand = Axis::X;
    RatioMode ratioMode = RatioMode::Free;
    float cellRatio = 1.0f;

    BRIM_FIELDS(expand, ratioMode, cellRatio)

    void Awake() override;
    void Start() override;
    void OnRectTransformDimensionsChange() override;
    // Sets the cell size now (nothing without a grid).
    void UpdateCellSize();

private:
    Engine::Handle<Engine::RectTransform> transform_;
    Engine::Handle<Engine::GridLayoutGroup> grid_;
};

// Shows StateOn while the toggle is on and StateOff while it is off.
class ToggleState : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Toggle> Toggle;
    Engine::Handle<Engine::GameObject> StateOn;
    Engine::Handle<Engine::GameObject> StateOff;

    BRIM_FIELDS(Toggle, StateOn, StateOff)

    // Listens to the toggle and shows its state once.
    void Awake() override;
    // The toggle's state decides, not the argument.
    void SetState(bool value);
    // Flips the toggle.
    void TestChangeState();
    // Removes every listener of the toggle's value change, those of others too.
    void OnDestroy() override;
};

} // namespace Pellik
