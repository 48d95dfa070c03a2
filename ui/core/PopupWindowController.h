// Yes/no questions on the popup canvas, above every screen.
//
//   popups->ShowPopupsConfirm(Translate("PopUpInfoCaption"), Translate("PopUpChestSlotsIsFullDescription"),
//                             [this] { StartBattle(); }, {});
//
// Each question gets a new confirm window (the factory PopupUiInstaller binds) placed on
// the canvas to fill it, and fades in. The first press of OK or Cancel answers it: the
// window is destroyed (at the end of the frame) and then that button's callback runs,
// so a callback may ask the next question. The canvas is switched on while a window is
// on it and off at the end of the frame in which its last window went. The texts are
// shown as given: callers pass translated texts. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/types/Object.h"
#include "engine/ui/Canvas.h"
#include "ui/core/AsyncProcessor.h"
#include "ui/core/UiViewPopupsConfirm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace Pellik {

class UiView;

// Optional settings of one question.
struct PopupsConfirmData {
    std::string ButtonTextOk;
    std::string ButtonTextCancel;
    // True: only OK is offered.
    bool ShouldHideCancelButton = false;
};

class IPopupWindowController {
public:
    using Handler = std::function<void()>;
    virtual ~IPopupWindowController() = default;

    // Opens a confirm window; an empty handler is skipped. With advancedData the button
    // texts are its texts (empty ones too) and Cancel shows unless it is hidden there;
    // without it the template's texts and buttons stay.
    virtual UiView* ShowPopupsConfirm(const std::string& caption, const std::string& description, Handler handlerOk,
                                      Handler handlerCancel, const std::optional<PopupsConfirmData>& advancedData) = 0;
    // Destroys a window at the end of the frame; the canvas goes off after that frame
    // when no window is left on it.
    virtual void DestroyWindow(Engine::GameObject* window) = 0;
};

class PopupWindowController final : public Engine::Object, public IPopupWindowController, public Engine::IInjectable {
public:
    // Notes the canvas's children (those are not windows) and switches the canvas off.
    PopupWindowController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<Engine::Canvas> canvas,
                          std::shared_ptr<AsyncProcessor> asyncProcessor);

    UiView* ShowPopupsConfirm(const std::string& caption, const std::string& description, Handler handlerOk,
                              Handler handlerCancel, const std::optional<PopupsConfirmData>& advancedData) override;
    void DestroyWindow(Engine::GameObject* window) override;

    BRIM_INJECT(_factoryPopupsConfirm)

private:
    // Puts the window on the canvas (switched on), filling it, wires the click sound and
    // signal on its buttons and fades it in.
    void CreateWindow(UiViewCanvasGroup* window);

    Engine::Handle<Engine::Canvas> _canvas;
    Engine::Handle<AsyncProcessor> _asyncProcessor;
    std::shared_ptr<Engine::SignalBus> _signalBus;
    int _childCanvasDefaultCount = 0;
    std::shared_ptr<UiViewPopupsConfirm::Factory> _factoryPopupsConfirm;
};

} // namespace Pellik
