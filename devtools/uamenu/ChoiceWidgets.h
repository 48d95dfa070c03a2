// The widgets that choose one of a list of texts by its index: a dropdown, a row of radio
// toggles and a switch stepped left and right.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"


namespace Modules::UaMenu {

// Dropdown and switch: what both announce, in this order, for an index i within the
// options: onIndexChange(i), onValueChange(options[i]), onChange(i, options[i]).
class DropdownModel : public WidgetModel {
public:
    Action<int> onIndexChange;
    Action<const std::string&> onValueChange;
    Action<int, const std::string&> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const std::vector<std::string>& Options() const { return options; }
    void SetOptions(std::vector<std::string> value);
    int Value() const { return value; }
    // With a bound view the UI dropdown shows the index (kept within its entries); the
    // callbacks run only for 0 <= v < option count. An index outside is stored all the
    // same, so setting -1 and then an index announces that index even when it was shown.
    void SetValue(int v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // An option's text.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    std::vector<std::string> options;
    int value = 0;
};

class DropdownView : public WidgetView {
public:
    Engine::Handle<Engine::Dropdown> dropdown;

    BRIM_FIELDS_DERIVED(WidgetView, dropdown)

    void Init(const WidgetModelPtr& model) override;
    // Replaces the entries, keeping the current index (clamped to the new entries).
    void SetOptions(const std::vector<std::string>& options);

private:
    std::shared_ptr<DropdownModel> model_;
};

class RadioModel : public WidgetModel {
public:
    // With a bound view: onChange(i), then onWidgetValueChanged.
    Action<int> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const std::vector<std::string>& Options() const { return options; }
    void SetOptions(std::vector<std::string> value);
    int Value() const { return value; }
    void SetValue(int v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // An option's text.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    std::vector<std::string> options;
    int value = 0;
};

class RadioView : public WidgetView {
public:
    // A toggle with a text child, copied once per option (kept inactive in the template).
    Engine::Handle<Engine::Toggle> toggleTemplate;
    Engine::Handle<Engine::ToggleGroup> toggleGroup;
    std::vector<Engine::Handle<Engine::Toggle>> toggles;

    BRIM_FIELDS_DERIVED(WidgetView, toggleTemplate, toggleGroup)

    void Init(const WidgetModelPtr& model) override;
    // One toggle per option: the existing ones reused, more made from the template (off,
    // in the group), surplus ones destroyed from the end.
    void SetOptions(const std::vector<std::string>& options);
    // Turns toggle i on (and the others of the group off), for i below the toggle count.
    void SetToggleOn(int index);

private:
    void OnToggleChanged();

    std::shared_ptr<RadioModel> radioModel;
};

class SwitchModel : public WidgetModel {
public:
    Action<int> onIndexChange;
    Action<const std::string&> onValueChange;
    Action<int, const std::string&> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const std::vector<std::string>& Options() const { return options; }
    // Stores the texts only (the view shows them at the next change).
    void SetOptions(std::vector<std::string> value) { options = std::move(value); }
    int Value() const { return value; }
    // Without options only stored. Otherwise wrapped around (a negative index becomes the
    // last, one at or past the count 0, both stored) and, with a bound view, shown and
    // announced with the stored index and its option.
    void SetValue(int v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // An option's text.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    std::vector<std::string> options;
    int value = 0;
};

class SwitchView : public WidgetView {
public:
    Engine::Handle<Engine::Text> value;
    Engine::Handle<Engine::Button> leftButton;
    Engine::Handle<Engine::Button> rightButton;

    BRIM_FIELDS_DERIVED(WidgetView, value, leftButton, rightButton)

    void Init(const WidgetModelPtr& model) override;
    void ShowOption(const std::string& option);

private:
    std::shared_ptr<SwitchModel> model_;
};

} // namespace Modules::UaMenu
