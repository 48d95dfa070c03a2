// The project context's popup installer: binds the controller of the popups on the popup
// canvas (PopupWindowController.h) and the confirm window's factory, which makes each
// window from the UiViewPopupsConfirm of a new copy of the confirm template.
#pragma once

#include "engine/core/Handle.h"
#include "engine/di/Installer.h"
#include "engine/ui/Canvas.h"
#include "ui/core/UiViewPopupsConfirm.h"

namespace Pellik {

class PopupUiInstaller : public Engine::MonoInstaller {
public:
    // The canvas that holds popups.
    Engine::Handle<Engine::Canvas> CanvasPopupUi;
    // The confirm window's template.
    Engine::Handle<::Pellik::UiViewPopupsConfirm> UiViewPopupsConfirm;

    BRIM_FIELDS(CanvasPopupUi, UiViewPopupsConfirm)

    // Logs "[ModalUiInstaller] InstallBindings", then BindCanvas(CanvasPopupUi).
    void InstallBindings() override;
    // The popup controller on `canvas` (single, made at start) and the window factory. A
    // missing canvas, or a template without one of its parts, is refused here.
    void BindCanvas(Engine::Canvas* canvas);
};

} // namespace Pellik
