// The UI layer's frame work and registries (main thread only).
#pragma once

#include "engine/core/Handle.h"

#include <cstddef>
#include <vector>

namespace Engine {
class UIBehaviour;
class Canvas;
class EventSystem;
class Graphic;
class Camera;
struct RaycastResult;
class PointerEventData;
} // namespace Engine

namespace Engine::detail {

// Enabled canvases in the order they were enabled.
std::vector<Canvas*>& EnabledCanvases();
// Canvases awake and not destroyed: at most this many are ever enabled at once.
std::size_t& AwakeCanvases();
// Enabled event systems, first is current.
std::vector<EventSystem*>& EnabledEventSystems();
void RefreshCurrentEventSystem();

// Enabled layout controllers (groups and fitters).
std::vector<Handle<UIBehaviour>>& LayoutControllers();
void RegisterIn(std::vector<Handle<UIBehaviour>>& list, UIBehaviour* item);
void UnregisterFrom(std::vector<Handle<UIBehaviour>>& list, UIBehaviour* item);

// Root canvases in hierarchy order (into `roots`, which is cleared first).
std::vector<Canvas*> RootCanvasesInOrder();
void RootCanvasesInOrder(std::vector<Canvas*>& roots);

// One graphic in drawing order, with what sorts and draws it.
struct DrawnGraphic {
    Graphic* graphic = nullptr;
    Canvas* rootCanvas = nullptr;
    Canvas* sortingCanvas = nullptr; // the canvas whose order it draws with
    int sortingOrder = 0;
    int depth = 0;                   // index in drawing order within the same sorting order
    bool overlay = false;
};
// Every active and enabled graphic under an active root canvas, back to front.
std::vector<DrawnGraphic> CollectDrawnGraphics();

// Scalers and root rectangles of every canvas, the rectangles marked dirty, and the
// layouts, now.
void UpdateCanvases();

void EnsureUiSystems();

} // namespace Engine::detail
