/*
 * Fits UI to its surroundings and mirrors a toggle's state in two objects. The grid sizing caches
 * its handles in Awake and recomputes from scratch on each call, so repeated size changes do not
 * add up. The toggle listener lives from Awake to OnDestroy.
 */
#include "ui/core/UiComponents.h"

#include "engine/content/Serialization.h"
#include "engine/log/Debug.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace Pellik {

void CanvasMatcher::Start()
{
    auto* scaler = GetComponent<Engine::CanvasScaler>();
    if (!scaler) {
        Engine::Debug::LogError("[CanvasMatcher] component CanvasScaler not found " + Name());
        return;
    }
    // The division keeps its fraction: 1920 by 1080 gives about 1.7778, just above the default
    // 1.777, and matches height (1); 1080 by 1920 gives 0.5625 and matches width (0).
    const float ratio = static_cast<float>(Engine::Screen::Width()) / static_cast<float>(Engine::Screen::Height());
    scaler->matchWidthOrHeight = MIN_SCREEN_FACTOR_MATCH > ratio ? 0.0f : 1.0f;
}

void AdjustGridLayoutCellSize::Awake()
{
    transform_ = Engine::Handle<Engine::RectTransform>(GetRectTransform());
    grid_ = Engine::Handle<Engine::GridLayoutGroup>(GetComponent<Engine::GridLayoutGroup>());
}

void AdjustGridLayoutCellSize::Start() { UpdateCellSize(); }

void AdjustGridLayoutCellSize::OnRectTransformDimensionsChange() { UpdateCellSize(); }

void AdjustGridLayoutCellSize::UpdateCellSize()
{
    Engine::GridLayoutGroup* grid = grid_.Get();
    Engine::RectTransform* rect = transform_.Get();
    if (!grid || !rect) return;
    // The grid itself treats a count below 1 as one cell per line.
    const float count = static_cast<float>(grid->constraintCount < 1 ? 1 : grid->constraintCount);
    const Engine::Rect area = rect->GetRect();
    Engine::Vector2 cell = grid->cellSize;
    if (expand == Axis::X) {
        // There is one gap fewer than cells: width 360, padding 10 + 10, spacing 20 and count 3
        // give (360 - 20 - 40) / 3 = 100.
        cell.x = (area.width - static_cast<float>(grid->padding.left) - static_cast<float>(grid->padding.right) -
                  grid->spacing.x * (count - 1.0f)) /
                 count;
        if (ratioMode == RatioMode::Fixed) cell.y = cell.x * cellRatio;
    } else {
        cell.y = (area.height - static_cast<float>(grid->padding.top) - static_cast<float>(grid->padding.bottom) -
                  grid->spacing.y * (count - 1.0f)) /
                 count;
        // The ratio multiplies the computed side, so here it is width over height, while for
        // Axis::X it is height over width.
        if (ratioMode == RatioMode::Fixed) cell.x = cell.y * cellRatio;
    }
    grid->cellSize = cell;
}

void ToggleState::Awake()
{
    if (Engine::Toggle* toggle = Toggle.Get()) toggle->onValueChanged.AddListener([this](bool value) { SetState(value); });
    // The argument is ignored: this reads the toggle's current state, so one that starts on shows
    // StateOn.
    SetState(false);
}

void ToggleState::SetState(bool)
{
    Engine::Toggle* toggle = Toggle.Get();
    if (!toggle) return;
    const bool on = toggle->IsOn();
    if (Engine::GameObject* stateOn = StateOn.Get()) stateOn->SetActive(on);
    if (Engine::GameObject* stateOff = StateOff.Get()) stateOff->SetActive(!on);
}

void ToggleState::TestChangeState()
{
    if (Engine::Toggle* toggle = Toggle.Get()) toggle->SetIsOn(!toggle->IsOn());
}

void ToggleState::OnDestroy()
{
    if (Engine::Toggle* toggle = Toggle.Get()) toggle->onValueChanged.RemoveAllListeners();
}

} // namespace Pellik

BRIM_COMPONENT(Pellik::CanvasMatcher, "Pellik")
BRIM_COMPONENT(Pellik::AdjustGridLayoutCellSize, "Pellik")
BRIM_COMPONENT(Pellik::ToggleState, "Pellik")
