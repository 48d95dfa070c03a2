// The UI's signals: value records sent through the project context's signal bus.
//
// DeclareUiSignals declares the five on a container (each with optional subscribers and
// synchronous delivery); the project context does it, so every scene's screens can fire
// them.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace Engine {
class DiContainer;
}

namespace Pellik {

class UiView;
class IUiPresenter;

// A click of an interactable button, or any pointer click on a toggle.
struct SignalButtonClick {
    Engine::Handle<Engine::RectTransform> RectTransform; // of the button or toggle
};

// A presenter showed its view.
struct SignalShowView {
    Engine::Handle<UiView> View;
};

// A presenter hid its view (also when it was hidden already).
struct SignalHideView {
    Engine::Handle<UiView> View;
};

// Asks the windows controller to hide every shown screen but the one given (none: all).
struct SignalHideAllUi {
    std::shared_ptr<IUiPresenter> UiPresenter;
};

// Asks the windows controller to show again what its last hide-all hid.
struct SignalRestoreHiddenUi {};

void DeclareUiSignals(Engine::DiContainer& container);

} // namespace Pellik
