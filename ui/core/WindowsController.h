// Hides every shown screen and shows them again, on request or on the UI signals
// SignalHideAllUi and SignalRestoreHiddenUi.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "ui/core/UiPresenter.h"

#include <memory>
#include <vector>

namespace Pellik {

class IWindowsController {
public:
    virtual ~IWindowsController() = default;
    // Hides (not animated) every shown presenter but `excludeUiPresenter`, remembering them.
    virtual void HideAll(const IUiPresenter* excludeUiPresenter) = 0;
    // Shows (not animated) what HideAll hid, in the order it hid them, and forgets them.
    virtual void RestoreHidden() = 0;
};

class WindowsController final : public Engine::Object,
                                public IWindowsController,
                                public Engine::IInitializable,
                                public Engine::IDisposable {
public:
    // uiControllers: every presenter bound in the scene's container, in binding order.
    WindowsController(std::vector<std::shared_ptr<IUiPresenter>> uiControllers,
                      std::shared_ptr<Engine::SignalBus> signalBus);

    void Initialize() override;
    void Dispose() override;
    void HideAll(const IUiPresenter* excludeUiPresenter) override;
    void RestoreHidden() override;

    // The presenters hidden since the last restore, in the order they were hidden.
    const std::vector<std::shared_ptr<IUiPresenter>>& Hidden() const { return _heap; }

private:
    std::vector<std::shared_ptr<IUiPresenter>> _uiControllers;
    std::shared_ptr<Engine::SignalBus> _signalBus;
    std::vector<std::shared_ptr<IUiPresenter>> _heap;
    Engine::CompositeDisposable _disposable;
};

} // namespace Pellik
