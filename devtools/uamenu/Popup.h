// The menu's message popup, with a switch that asks not to show the message again.
#pragma once

#include "devtools/uamenu/TumblerWidget.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <string>
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"


namespace Modules::UaMenu {

class Popup : public Engine::MonoBehaviour {
public:
    static constexpr const char* DontShowLabel = "Больше не показывать";

    Engine::Handle<Engine::Text> text;
    Engine::Handle<TumblerView> dontShowTumbler;
    // The popup's close control, bound to Hide.
    Engine::Handle<Engine::Button> closeButton;

    BRIM_FIELDS(text, dontShowTumbler, closeButton)

    // Shows the message with the switch off; the callback gets the switch's state when
    // the popup is hidden (true: do not show this message again).
    void Show(const std::string& message, std::function<void(bool)> callback);
    void Hide();
    bool IsShown() const;

    void Awake() override;

    std::shared_ptr<TumblerModel> tumblerModel;
    std::function<void(bool)> callback;
};

} // namespace Modules::UaMenu
