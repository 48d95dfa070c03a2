// The widgets without a value: a button, a pair of buttons and a separator (a label
// between groups of widgets). None of them is ever saved.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"


namespace Modules::UaMenu {

class ButtonModel : public WidgetModel {
public:
    // On every click of the view's button.
    Action<> onClick;

    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    // The text on the button.
    const std::string& Button() const { return button; }
    void SetButton(std::string value);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);

    // The label or the button text, with no value: a click (refused while not interactable).
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    bool shouldBeSerialized = false;
    std::string label;
    std::string button;
    bool interactable = true;
};

class ButtonView : public WidgetView {
public:
    Engine::Handle<Engine::Text> buttonText;
    Engine::Handle<Engine::Button> button;

    BRIM_FIELDS_DERIVED(WidgetView, buttonText, button)

    void Init(const WidgetModelPtr& model) override;

private:
    friend class ButtonModel;
    std::shared_ptr<ButtonModel> model_;
};

class DoubleButtonModel : public WidgetModel {
public:
    Action<> onMainButtonClick;
    Action<> onSecondaryButtonClick;

    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const std::string& MainButton() const { return mainButton; }
    void SetMainButton(std::string value);
    const std::string& SecondaryButton() const { return secondaryButton; }
    void SetSecondaryButton(std::string value);

    // A button's text (or the label, for the main button), with no value: its click.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    bool shouldBeSerialized = false;
    std::string label;
    std::string mainButton;
    std::string secondaryButton;
};

class DoubleButtonView : public WidgetView {
public:
    Engine::Handle<Engine::Text> buttonText;
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Text> secondaryButtonText;
    Engine::Handle<Engine::Button> secondaryButton;

    BRIM_FIELDS_DERIVED(WidgetView, buttonText, button, secondaryButtonText, secondaryButton)

    void Init(const WidgetModelPtr& model) override;

private:
    friend class DoubleButtonModel;
    std::shared_ptr<DoubleButtonModel> model_;
};

class SeparatorModel : public WidgetModel {
public:
    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    std::string LabelText() const override { return label; }

private:
    bool shouldBeSerialized = false;
    std::string label;
};

class SeparatorView : public WidgetView {
public:
    BRIM_FIELDS_DERIVED(WidgetView)

    void Init(const WidgetModelPtr& model) override;
};

} // namespace Modules::UaMenu
