/*
 * Turns a question into a window and its answer into one callback. ShowPopupsConfirm makes the
 * window, CreateWindow places it on the canvas, and a press on either button goes through a shared
 * closure that calls DestroyWindow and then the handler. Whether the canvas stays on is decided by
 * comparing its child count with the one noted in the constructor, so other code must not add or
 * remove lasting children of the canvas afterwards.
 */
#include "ui/core/PopupWindowController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/di/DiException.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/core/UiViewExtensions.h"

namespace Pellik {

PopupWindowController::PopupWindowController(std::shared_ptr<Engine::SignalBus> signalBus,
                                             std::shared_ptr<Engine::Canvas> canvas,
                                             std::shared_ptr<AsyncProcessor> asyncProcessor)
    : _canvas(canvas.get()), _asyncProcessor(asyncProcessor.get()), _signalBus(std::move(signalBus))
{
    if (!canvas) throw Engine::ArgumentNullException("canvas");
    // Counted before any window exists. A canvas that starts with 2 children counts as empty of
    // windows whenever it has exactly 2 again.
    _childCanvasDefaultCount = canvas->GetTransform()->ChildCount();
    if (canvas->GetGameObject()->ActiveSelf()) canvas->GetGameObject()->SetActive(false);
}

UiView* PopupWindowController::ShowPopupsConfirm(const std::string& caption, const std::string& description,
                                                 Handler handlerOk, Handler handlerCancel,
                                                 const std::optional<PopupsConfirmData>& advancedData)
{
    // The factory is an injected field, not a constructor argument, so it is checked at use.
    if (!_factoryPopupsConfirm) throw Engine::InvalidOperationException("PopupWindowController: no confirm window factory");
    std::shared_ptr<UiViewPopupsConfirm> made = _factoryPopupsConfirm->Create();
    UiViewPopupsConfirm* window = made.get();
    if (!window) throw Engine::InvalidOperationException("PopupWindowController: the factory made no confirm window");
    CreateWindow(window);
    window->TextCaption->text = caption;
    window->TextDescription->text = description;

    Engine::GameObject* windowObject = window->GetGameObject();
    // The closure holds the controller weakly, so a window's buttons neither keep it alive nor
    // call into a destroyed one.
    std::weak_ptr<Engine::Object> self = weak_from_this();
    // The window goes only at the end of the frame: a second press in the same frame
    // (the other button, another finger) must not answer again.
    auto answered = std::make_shared<bool>(false);
    // Both buttons get their own copy of this closure, but the copies share one `answered` flag
    // through the shared pointer. OK followed by Cancel in the same frame therefore runs only the
    // OK handler.
    auto answer = [self, windowHandle = Engine::Handle<Engine::GameObject>(windowObject), answered](const Handler& handler) {
        if (*answered) return;
        *answered = true;
        auto live = std::static_pointer_cast<PopupWindowController>(self.lock());
        // Destroying comes before the handler, so a question asked by the handler adds its window
        // before the end-of-frame count. If the controller is gone this step is skipped, and the
        // handler still runs.
        if (live) live->DestroyWindow(windowHandle.Get());
        if (handler) handler();
    };
    // Tied to the window's object, so the subscription and the handler it captured are released
    // with the window.
    Engine::AddTo(window->ButtonOk->OnClickAsObservable()->Subscribe([answer, handlerOk = std::move(handlerOk)] {
        answer(handlerOk);
    }),
                  windowObject);
    Engine::AddTo(window->ButtonCancel->OnClickAsObservable()->Subscribe(
                      [answer, handlerCancel = std::move(handlerCancel)] { answer(handlerCancel); }),
                  windowObject);

    if (advancedData) {
        window->TextOk->text = advancedData->ButtonTextOk;
        window->TextCancel->text = advancedData->ButtonTextCancel;
        // SetActive is called in both cases, so a template whose Cancel is inactive shows it when
        // the data does not hide it.
        window->ButtonCancel->GetGameObject()->SetActive(!advancedData->ShouldHideCancelButton);
    }
    return window;
}

void PopupWindowController::CreateWindow(UiViewCanvasGroup* window)
{
    Engine::Canvas* canvas = _canvas.Get();
    if (!canvas) throw Engine::InvalidOperationException("PopupWindowController: the popup canvas is gone");
    // Windows may overlap in time; only the first one finds the canvas off.
    if (!canvas->GetGameObject()->ActiveSelf()) canvas->GetGameObject()->SetActive(true);
    Engine::Transform* transform = window->GetTransform();
    // With `false` the window keeps its local values instead of its world placement; the lines
    // below then set position, size and scale relative to the canvas.
    transform->SetParent(canvas->GetTransform(), false);
    transform->SetLocalPosition(Engine::Vector3::zero);
    // A zero size delta makes the rectangle exactly as large as its anchors span, so filling the
    // canvas relies on the template's anchors being stretched.
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform)) rect->SetSizeDelta(Engine::Vector2::zero);
    transform->SetLocalScale(Engine::Vector3::one);
    UiEffects::UiViewExtensions::AddSignalClick(window, _signalBus);
    UiEffects::UiViewExtensions::FadeIn(window);
}

void PopupWindowController::DestroyWindow(Engine::GameObject* window)
{
    AsyncProcessor* processor = _asyncProcessor.Get();
    if (!processor) {
        // Without the processor (shutting down) the window still goes.
        if (window) Engine::Destroy(window);
        return;
    }
    processor->DestroySceneObject(window);
    // The count has to wait until the window has left the canvas. With 2 children noted at start,
    // closing the last window gives 2 and switches the canvas off; if the handler opened another,
    // the count is 3 and it stays on. The values are captured by copy, so this does not need the
    // controller to be alive.
    processor->WaitForEndOfFrame([canvasHandle = _canvas, defaultCount = _childCanvasDefaultCount] {
        Engine::Canvas* canvas = canvasHandle.Get();
        if (canvas && canvas->GetTransform()->ChildCount() == defaultCount) canvas->GetGameObject()->SetActive(false);
    });
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::IPopupWindowController, "Pellik")
BRIM_TYPE(Pellik::PopupWindowController, "Pellik",
          .Implements<Pellik::IPopupWindowController>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Engine::Canvas>,
                    std::shared_ptr<Pellik::AsyncProcessor>>())
