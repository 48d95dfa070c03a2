// The tumbler (on/off switch) widget: a button that flips a boolean, with one indicator
// object for each state.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"


namespace Modules::UaMenu {

class TumblerModel : public WidgetModel {
public:
    // With a bound view: onChange(v), then onWidgetValueChanged.
    Action<bool> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    bool Value() const { return value; }
    void SetValue(bool v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // "true" or "false" (any letter case).
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    bool value = false;
};

class TumblerView : public WidgetView {
public:
    Engine::Handle<Engine::GameObject> onIndicator;
    Engine::Handle<Engine::GameObject> offIndicator;
    Engine::Handle<Engine::Button> button;

    BRIM_FIELDS_DERIVED(WidgetView, onIndicator, offIndicator, button)

    void Init(const WidgetModelPtr& model) override;
    // Shows the indicator of the state.
    void SetState(bool state);

private:
    std::shared_ptr<TumblerModel> model_;
};

} // namespace Modules::UaMenu
