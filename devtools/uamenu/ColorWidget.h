// The colour widget: a colour picker with an alpha slider of its own, in an editor part
// that opens and closes (the view's height follows), and a revert control that puts the
// default colour back.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"


namespace Modules::UaMenu {

class ColorModel : public WidgetModel {
public:
    // With a bound view: onChange(value), then onWidgetValueChanged.
    Action<const Engine::Color&> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const Engine::Color& Value() const { return value; }
    // With a bound view: the picker shows it (its alpha slider is left as it is).
    void SetValue(const Engine::Color& v);
    bool IsCollapsed() const { return isCollapsed; }
    // With a bound view: the editor closes (true) or opens.
    void SetIsCollapsed(bool v);
    const Engine::Color& DefaultColor() const { return defaultColor; }
    void SetDefaultColor(const Engine::Color& v) { defaultColor = v; }

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // "#RRGGBBAA" (or "#RRGGBB", opaque).
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    Engine::Color value;
    bool isCollapsed = true;
    Engine::Color defaultColor;
};

class ColorView : public WidgetView {
public:
    Engine::Handle<Engine::ColorPicker> colorPicker;
    Engine::Handle<Engine::Slider> alphaSlider;
    Engine::Handle<Engine::GameObject> colorEditorObject;
    float initialHeight = 0.0f;
    float expandedHeight = 0.0f;
    // Template controls: the revert button, and the toggle that opens the editor.
    Engine::Handle<Engine::Button> revertButton;
    Engine::Handle<Engine::Button> expandButton;

    BRIM_FIELDS_DERIVED(WidgetView, colorPicker, alphaSlider, colorEditorObject, initialHeight, expandedHeight,
                        revertButton, expandButton)

    void Init(const WidgetModelPtr& model) override;
    // Shows the editor and takes the expanded height (true), or hides it and takes the
    // initial height.
    void SetEditorState(bool expanded);
    // The model's value becomes its default colour.
    void RevertColor();

private:
    std::shared_ptr<ColorModel> model;
};

} // namespace Modules::UaMenu
