/*
 * Shows a message and, when hidden, passes the state of its switch to the caller's callback. Awake
 * binds the close button to Hide, which deactivates the object before calling back.
 */
#include "devtools/uamenu/Popup.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using Modules::UaMenu::Popup;
BRIM_COMPONENT(Popup, "Modules.UaMenu")

namespace Modules::UaMenu {

void Popup::Awake()
{
    if (Engine::Button* close = closeButton.Get()) close->onClick.AddListener([this] { Hide(); });
}

void Popup::Show(const std::string& message, std::function<void(bool)> answer)
{
    if (Engine::Text* shown = text.Get()) shown->text = message;
    callback = std::move(answer);
    // The model is made and bound on the first Show only; later ones reuse it.
    if (!tumblerModel) {
        tumblerModel = std::make_shared<TumblerModel>();
        tumblerModel->SetLabel(DontShowLabel);
        if (TumblerView* view = dontShowTumbler.Get()) {
            tumblerModel->widgetInstance = Engine::Handle<WidgetView>(view);
            view->Init(tumblerModel);
        }
    }
    // The model outlives each showing, so without this reset the previous answer would carry over.
    tumblerModel->SetValue(false);
    GetGameObject()->SetActive(true);
}

void Popup::Hide()
{
    GetGameObject()->SetActive(false);
    if (callback) callback(tumblerModel && tumblerModel->Value());
}

bool Popup::IsShown() const { return GetGameObject()->ActiveSelf(); }

} // namespace Modules::UaMenu
