// The text, whole-number and decimal input widgets, which share one view: a label, an
// input field and its placeholder. An edit counts when the user ends it: text that
// differs sets the value; for numbers text that parses (invariant culture) and differs
// does, and text that does not parse changes nothing.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"


namespace Modules::UaMenu {

class InputView;

// What the three kinds share: the label, the placeholder and onChange's place.
class InputModelBase : public WidgetModel {
public:
    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const std::string& Placeholder() const { return placeholder; }
    void SetPlaceholder(std::string value);
    std::string LabelText() const override { return label; }

    // The value as the field shows it.
    virtual std::string ValueText() const = 0;
    // An edit the user ended with this text.
    virtual void OnEndEdit(const std::string& text) = 0;

protected:
    InputView* View() const;
    void ShowValue() const;

    std::string label;
    std::string placeholder;
};

class InputModel : public InputModelBase {
public:
    // With a bound view: onChange(value), then onWidgetValueChanged.
    Action<const std::string&> onChange;

    const std::string& Value() const { return value; }
    void SetValue(std::string v);

    std::string ValueText() const override { return value; }
    void OnEndEdit(const std::string& text) override;
    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // Any text.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;

private:
    std::string value;
};

class IntInputModel : public InputModelBase {
public:
    Action<int> onChange;

    int Value() const { return value; }
    void SetValue(int v);

    std::string ValueText() const override;
    void OnEndEdit(const std::string& text) override;
    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // A whole number in the 32-bit range.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;

private:
    int value = 0;
};

class FloatInputModel : public InputModelBase {
public:
    Action<float> onChange;

    float Value() const { return value; }
    void SetValue(float v);

    std::string ValueText() const override;
    // A number that is approximately the current value changes nothing.
    void OnEndEdit(const std::string& text) override;
    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // A finite invariant number.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;

private:
    float value = 0.0f;
};

class InputView : public WidgetView {
public:
    Engine::Handle<Engine::InputField> inputField;
    Engine::Handle<Engine::Text> placeholder;

    BRIM_FIELDS_DERIVED(WidgetView, inputField, placeholder)

    // Text takes the standard content type, whole numbers the integer one; decimals keep
    // the template's.
    void Init(const WidgetModelPtr& model) override;

private:
    std::shared_ptr<InputModelBase> model_;
};

} // namespace Modules::UaMenu
