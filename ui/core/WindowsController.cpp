/*
 * Keeps a list of the presenters it hid, so that a restore shows those and no others. The two bus
 * signals and direct calls end in the same HideAll and RestoreHidden, which share _heap; the
 * signal handlers capture this and stay subscribed until Dispose.
 */
#include "ui/core/WindowsController.h"

#include "engine/types/TypeRegistry.h"
#include "ui/core/UiSignals.h"

namespace Pellik {

WindowsController::WindowsController(std::vector<std::shared_ptr<IUiPresenter>> uiControllers,
                                     std::shared_ptr<Engine::SignalBus> signalBus)
    : _uiControllers(std::move(uiControllers)), _signalBus(std::move(signalBus))
{
    _heap.reserve(_uiControllers.size());
}

void WindowsController::Initialize()
{
    if (!_signalBus) return;
    _disposable.Add(_signalBus->GetStream<SignalHideAllUi>()->Subscribe(
        [this](const SignalHideAllUi& signal) { HideAll(signal.UiPresenter.get()); }));
    _disposable.Add(_signalBus->GetStream<SignalRestoreHiddenUi>()->Subscribe(
        [this](const SignalRestoreHiddenUi&) { RestoreHidden(); }));
}

void WindowsController::Dispose() { _disposable.Dispose(); }

void WindowsController::HideAll(const IUiPresenter* excludeUiPresenter)
{
    for (const auto& presenter : _uiControllers) {
        // Screens already closed stay out of _heap, so a restore won't open them: with A and C
        // shown, B closed and C excluded, only A is stored.
        if (!presenter || presenter.get() == excludeUiPresenter || !presenter->IsShow()) continue;
        _heap.push_back(presenter);
        presenter->Hide();
    }
}

void WindowsController::RestoreHidden()
{
    // The list is moved out first, so a HideAll triggered from inside a Show appends to a fresh
    // _heap instead of the vector being looped over.
    auto hidden = std::move(_heap);
    _heap.clear();
    for (const auto& presenter : hidden) presenter->Show();
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::IUiPresenter, "Pellik")
BRIM_INTERFACE(Pellik::IWindowsController, "Pellik")
BRIM_TYPE(Pellik::WindowsController, "Pellik",
          .Implements<Pellik::IWindowsController>()
              .Ctor<std::vector<std::shared_ptr<Pellik::IUiPresenter>>, std::shared_ptr<Engine::SignalBus>>())
