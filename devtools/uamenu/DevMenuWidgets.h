// The older developer menu's widgets: plain records that a content object builds in code
// (Widget and its kinds), and the view components that the menu's panel makes from its
// templates for them. A record carries the label, the starting value and the handlers; its
// view shows them and forwards what the user does to the handlers, and is never read back:
// every value lives in the content's handlers. Empty handlers are skipped.
//
// DevMenuSettings (the asset "DevMenuSettings", or defaults with a warning) gives the
// outline colour and distance that every view's outlined texts take.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/common/ScriptableSingleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::DevMenu {

class DevMenuSettings final : public Corvel::ScriptableSingleton<DevMenuSettings> {
public:
    // Written as (255, 189, 0, 1) on the 0..1 scale, so red and green saturate when drawn.
    Engine::Color outlineColor{255.0f, 189.0f, 0.0f, 1.0f};
    Engine::Vector2 outlineDistance{2.0f, -3.0f};

    BRIM_FIELDS(outlineColor, outlineDistance)

    static Engine::Signal<>& OnOutlineColorChanged();
    // Raises OnOutlineColorChanged: every content re-applies the outline to its views.
    static void UpdateOutlineColor();
};

// ---------------------------------------------------------------- records

class Widget {
public:
    explicit Widget(std::string label, std::string instanceName = {})
        : Label(std::move(label)), instanceName_(std::move(instanceName))
    {
    }
    virtual ~Widget() = default;

    std::string Label;

    const std::string& InstanceName() const { return instanceName_; }
    Engine::GameObject* InstantiatedWidget() const { return instantiatedWidget_.Get(); }
    // Also applies the outline.
    void SetInstantiatedWidget(Engine::GameObject* view);
    // Every text in the view object and below it (inactive ones too) whose own object has
    // an outline takes the settings' outline colour and distance.
    void UpdateOutlineColor();

private:
    std::string instanceName_;
    Engine::Handle<Engine::GameObject> instantiatedWidget_;
};

using WidgetPtr = std::shared_ptr<Widget>;

class ButtonWidget : public Widget {
public:
    ButtonWidget(std::string label, std::string text, std::function<void()> onClick)
        : Widget(std::move(label)), Text(std::move(text)), OnClick(std::move(onClick))
    {
    }
    std::string Text;
    std::function<void()> OnClick;
};

class ColorWidget : public Widget {
public:
    ColorWidget(std::string label, const Engine::Color& currentColor, std::function<void(const Engine::Color&)> onChange)
        : Widget(std::move(label)), CurrentColor(currentColor), OnChange(std::move(onChange))
    {
    }
    Engine::Color CurrentColor;
    std::function<void(const Engine::Color&)> OnChange;
};

// The only kind that carries an instance name.
class DropdownWidget : public Widget {
public:
    DropdownWidget(std::string widgetName, std::string label, std::vector<std::string> options,
                   std::function<void(int)> callback, int selected)
        : Widget(std::move(label), std::move(widgetName)), SelectedIndex(selected), Options(std::move(options)),
          OnChange(std::move(callback))
    {
    }
    int SelectedIndex = -1;
    std::vector<std::string> Options;
    std::function<void(int)> OnChange;
};

class RadioButtonsWidget : public Widget {
public:
    RadioButtonsWidget(std::string label, std::vector<std::string> options, std::function<void(int)> callback, int selected)
        : Widget(std::move(label)), Options(std::move(options)), OnChange(std::move(callback)), SelectedIndex(selected)
    {
    }
    std::vector<std::string> Options;
    std::function<void(int)> OnChange;
    int SelectedIndex = -1;
};

class ColorSchemeWidget : public Widget {
public:
    explicit ColorSchemeWidget(std::function<void(const Engine::Color&, int)> onChange)
        : Widget("Color schemes"), onChange_(std::move(onChange))
    {
    }
    const std::function<void(const Engine::Color&, int)>& OnChange() const { return onChange_; }

private:
    std::function<void(const Engine::Color&, int)> onChange_;
};

class StaticCameraPresetWidget : public Widget {
public:
    StaticCameraPresetWidget() : Widget("") {}
};

class InputWidget : public Widget {
public:
    InputWidget(std::string label, std::function<void(const std::string&)> setValue);
    InputWidget(std::string label, std::string defaultValue, std::function<void(const std::string&)> setValue);

    std::function<void(const std::string&)> SetValue;
    std::string defaultValue;

    // Where typed text goes when no set-value handler was given; nothing here.
    virtual void DefaultChangeValue(const std::string&) {}
};

class InputIntWidget : public InputWidget {
public:
    InputIntWidget(std::string label, std::function<void(int)> setValue);
    InputIntWidget(std::string label, int defaultValue, std::function<void(int)> setValue);

    std::function<void(int)> IntSetValue;
    // The last parsed value.
    int value = 0;

    // Text that parses whole as a decimal integer is stored and reported; other text is not.
    void DefaultChangeValue(const std::string& s) override;
};

class InputFloatWidget : public InputWidget {
public:
    InputFloatWidget(std::string label, std::function<void(float)> setValue);
    InputFloatWidget(std::string label, float defaultValue, std::function<void(float)> setValue);

    std::function<void(float)> FloatSetValue;
    float value = 0.0f;

    void DefaultChangeValue(const std::string& s) override;
};

class SwitchWidget : public Widget {
public:
    SwitchWidget(std::string label, std::vector<std::string> items, int currentIndex,
                 std::function<void(const std::string&)> onValueChange)
        : Widget(std::move(label)), Items(std::move(items)), CurrentIndex(currentIndex), OnValueChange(std::move(onValueChange))
    {
    }
    SwitchWidget(std::string label, std::vector<std::string> items, int currentIndex, std::function<void(int)> onIndexChange)
        : Widget(std::move(label)), Items(std::move(items)), CurrentIndex(currentIndex), OnIndexChange(std::move(onIndexChange))
    {
    }
    SwitchWidget(std::string label, std::vector<std::string> items, int currentIndex,
                 std::function<void(int, const std::string&)> onChange)
        : Widget(std::move(label)), Items(std::move(items)), CurrentIndex(currentIndex), OnChange(std::move(onChange))
    {
    }
    std::vector<std::string> Items;
    int CurrentIndex = 0;
    std::function<void(const std::string&)> OnValueChange;
    std::function<void(int)> OnIndexChange;
    std::function<void(int, const std::string&)> OnChange;
};

class TumblerWidget : public Widget {
public:
    TumblerWidget(std::string label, bool isOn, std::function<void(bool)> onChange)
        : Widget(std::move(label)), IsOn(isOn), OnChange(std::move(onChange))
    {
    }
    bool IsOn = false;
    std::function<void(bool)> OnChange;
};

class SeparatorWidget : public Widget {
public:
    explicit SeparatorWidget(std::string label) : Widget(std::move(label)) {}
};

class SliderWidget : public Widget {
public:
    SliderWidget(std::string label, float value, float minValue, float maxValue, std::function<void(float)> setValue)
        : Widget(std::move(label)), Value(value), MinValue(minValue), MaxValue(maxValue), OnChange(std::move(setValue))
    {
    }
    float Value = 0.0f;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    std::function<void(float)> OnChange;
};

// ---------------------------------------------------------------- views

// "12.5" with one decimal (the slider's "0.0"), invariant.
std::string FormatOneDecimal(float value);

class UIButtonWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Text> caption;
    BRIM_FIELDS(label, button, caption)

    void Init(const std::string& labelText, const std::string& captionText, const std::function<void()>& onClick);
};

class UISliderWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Slider> slider;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Text> minText;
    Engine::Handle<Engine::Text> maxText;
    Engine::Handle<Engine::Text> valueText;
    BRIM_FIELDS(slider, label, minText, maxText, valueText)

    // The range and value are set before the handler is attached, so nothing is reported.
    void Init(const std::string& labelText, float value, float minValue, float maxValue, std::function<void(float)> onChange);
};

class UIColorWidget : public Engine::MonoBehaviour {
public:
    static constexpr const char* AlphaLabel = "Альфа канал";

    Engine::Handle<Engine::ColorPicker> colorPicker;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<UISliderWidget> alphaSlider;
    BRIM_FIELDS(colorPicker, label, alphaSlider)

    void Init(const std::string& labelText, const Engine::Color& color, const std::function<void(const Engine::Color&)>& onChange);
    void SetLabel(const std::string& text);
    void SetCurrentColor(const Engine::Color& color);
    void OnColorChanged(std::function<void(const Engine::Color&)> listener);

private:
    void OnAlpha(float value);
};

class UIInputWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Text> defaultValueText;
    Engine::Handle<Engine::InputField> inputField;
    BRIM_FIELDS(label, defaultValueText, inputField)

    // When the user ends editing, setValue receives the field's text.
    void Init(const std::string& labelText, const std::string& defaultValue, std::function<void(const std::string&)> setValue);
};

class UISwitchWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> leftButton;
    Engine::Handle<Engine::Button> rightButton;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Text> selectedItem;
    int current = 0;
    BRIM_FIELDS(leftButton, rightButton, label, selectedItem, current)

    // A current index outside the items is clamped into them with a warning naming the label.
    void Init(const std::string& labelText, std::vector<std::string> items, int currentIndex,
              std::function<void(const std::string&)> onValueChange, std::function<void(int)> onIndexChange,
              std::function<void(int, const std::string&)> onChange);
    // One item back (0 wraps to the last) or on (the last wraps to 0), then the handlers:
    // onChange, onValueChange, onIndexChange.
    void Step(int direction);

private:
    std::vector<std::string> items_;
    std::function<void(const std::string&)> onValueChange_;
    std::function<void(int)> onIndexChange_;
    std::function<void(int, const std::string&)> onChange_;
};

class UITumblerWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Image> background;
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::GameObject> onIndicator;
    Engine::Handle<Engine::GameObject> offIndicator;
    Engine::Color onColor{0.3f, 0.7f, 0.35f, 1.0f};
    Engine::Color offColor{0.35f, 0.35f, 0.38f, 1.0f};
    bool isEnabled = false;
    BRIM_FIELDS(button, background, label, onIndicator, offIndicator, onColor, offColor, isEnabled)

    void Init(const std::string& labelText, bool isOn, std::function<void(bool)> onChange);

private:
    void Show();
    std::function<void(bool)> onChange_;
};

class UISeparatorWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> label;
    BRIM_FIELDS(label)

    void Init(const std::string& labelText);
};

class UIDropdownWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> label;
    Engine::Handle<Engine::Dropdown> dropdown;
    BRIM_FIELDS(label, dropdown)

    // The selection is made after the handler is attached, so it reaches the handler when
    // it changes what is selected.
    void Init(const std::string& labelText, const std::vector<std::string>& options, const std::function<void(int)>& onChange,
              int selectedIndex);
    // Selects -1, then replaces the options.
    void SetOptions(const std::vector<std::string>& options);
};

class UIRadioButtonsWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::ToggleGroup> toggleGroup;
    Engine::Handle<Engine::Toggle> toggleTemplate;
    Engine::Handle<Engine::Text> groupLabel;
    int currentSelected = -1;
    BRIM_FIELDS(toggleGroup, toggleTemplate, groupLabel)

    std::vector<Engine::Handle<Engine::Toggle>> toggles;
    std::function<void(int)> onChange;

    void Init(const std::string& labelText, const std::vector<std::string>& options, std::function<void(int)> handler,
              int selectedIndex);

private:
    // The first toggle that is on and is not the current one becomes current and is reported.
    void OnToggle();
};

} // namespace Modules::DevMenu
