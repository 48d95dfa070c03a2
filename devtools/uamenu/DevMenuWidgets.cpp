/*
 * Implements the menu's widgets in two halves: records that describe a widget, and view components
 * that show it in the scene. A view's Init fills its texts, sets the starting state and hooks the
 * engine controls, whose events then run the callbacks it was given. Typed input goes back through
 * the record: the int and float kinds parse the text, keep the number and call their own setter
 * only when the whole text is valid. Parts of a view are reached through handles that are checked
 * on use, so a view may lack some of them. Records also restyle the text outlines of their live
 * view from the shared settings.
 */
#include "devtools/uamenu/DevMenuWidgets.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/ui/Effects.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

using Modules::DevMenu::DevMenuSettings;
using Modules::DevMenu::UIButtonWidget;
using Modules::DevMenu::UIColorWidget;
using Modules::DevMenu::UIDropdownWidget;
using Modules::DevMenu::UIInputWidget;
using Modules::DevMenu::UIRadioButtonsWidget;
using Modules::DevMenu::UISeparatorWidget;
using Modules::DevMenu::UISliderWidget;
using Modules::DevMenu::UISwitchWidget;
using Modules::DevMenu::UITumblerWidget;
BRIM_ASSET(DevMenuSettings, "DevMenu")
BRIM_COMPONENT(UIButtonWidget, "DevMenu")
BRIM_COMPONENT(UIColorWidget, "DevMenu")
BRIM_COMPONENT(UIDropdownWidget, "DevMenu")
BRIM_COMPONENT(UIInputWidget, "DevMenu")
BRIM_COMPONENT(UIRadioButtonsWidget, "DevMenu")
BRIM_COMPONENT(UISeparatorWidget, "DevMenu")
BRIM_COMPONENT(UISliderWidget, "DevMenu")
BRIM_COMPONENT(UISwitchWidget, "DevMenu")
BRIM_COMPONENT(UITumblerWidget, "DevMenu")

namespace Modules::DevMenu {

namespace {

// Does nothing when the handle yields no text, so callers need not check the optional parts of a
// view.
void SetText(const Engine::Handle<Engine::Text>& text, const std::string& value)
{
    if (Engine::Text* t = text.Get()) t->text = value;
}

// The shortest text that reads back as the same float ("125.5", "1E+20" stays "1e+20").
std::string GeneralFormat(float value)
{
    char buffer[64];
    // This overload of to_chars picks the shortest form that reads back exactly and ignores the
    // locale, so InputFloatWidget can parse its own default again. 64 characters are ample for any
    // float.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

} // namespace

std::string FormatOneDecimal(float value)
{
    // Halves round away from zero ("0.25" shows "0.3"), as the menu's number format does.
    const double rounded = std::round(static_cast<double>(value) * 10.0) / 10.0;
    char buffer[64];
    // A small negative such as -0.04 rounds to -0.0, which equals 0.0 and is replaced by it, so
    // "0.0" is shown and not "-0.0". The largest float takes 39 digits before the point and still
    // fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.1f", rounded == 0.0 ? 0.0 : rounded);
    return buffer;
}

// ---------------------------------------------------------------- settings

Engine::Signal<>& DevMenuSettings::OnOutlineColorChanged()
{
    // One signal for the whole program, made on the first call, so emitters and listeners meet
    // whichever comes first.
    static Engine::Signal<> signal;
    return signal;
}

void DevMenuSettings::UpdateOutlineColor() { OnOutlineColorChanged().Emit(); }

// ---------------------------------------------------------------- records

void Widget::SetInstantiatedWidget(Engine::GameObject* view)
{
    // The outline is applied at once, since a new view would otherwise keep its template's look
    // until the next settings change.
    instantiatedWidget_ = Engine::Handle<Engine::GameObject>(view);
    UpdateOutlineColor();
}

// Restyles only texts whose own object also has an Outline; others are left as they are. Without a
// live view it does nothing, so it can be called before the view is made or after it is gone.
void Widget::UpdateOutlineColor()
{
    Engine::GameObject* view = instantiatedWidget_.Get();
    if (!view) return;
    const auto settings = DevMenuSettings::Instance();
    for (Engine::Text* text : view->GetComponentsInChildren<Engine::Text>(true))
        if (auto* outline = text->GetGameObject()->GetComponent<Engine::Outline>()) {
            outline->effectColor = settings->outlineColor;
            outline->effectDistance = settings->outlineDistance;
        }
}

InputWidget::InputWidget(std::string label, std::function<void(const std::string&)> setValue)
    : Widget(std::move(label)), SetValue(std::move(setValue))
{
    // A record without a setter sends its text to DefaultChangeValue; the int and float records
    // pass null to get this route. The function holds a bare pointer to the record, so the record
    // must outlive every copy of it.
    if (!SetValue) SetValue = [this](const std::string& s) { DefaultChangeValue(s); };
}

InputWidget::InputWidget(std::string label, std::string defaultValueText, std::function<void(const std::string&)> setValue)
    : InputWidget(std::move(label), std::move(setValue))
{
    defaultValue = std::move(defaultValueText);
}

InputIntWidget::InputIntWidget(std::string label, std::function<void(int)> setValue)
    : InputWidget(std::move(label), nullptr), IntSetValue(std::move(setValue))
{
}

InputIntWidget::InputIntWidget(std::string label, int defaultValueNumber, std::function<void(int)> setValue)
    : InputWidget(std::move(label), std::to_string(defaultValueNumber), nullptr), IntSetValue(std::move(setValue))
{
}

// Takes the text only if all of it is one int: " +42 " gives 42, while "12a" stops before the end
// and "99999999999" is out of range. A refused text leaves value as it was and calls nothing.
void InputIntWidget::DefaultChangeValue(const std::string& s)
{
    // Surrounding blanks and a leading '+' are part of a decimal integer's text.
    std::size_t from = s.find_first_not_of(" \t");
    std::size_t to = s.find_last_not_of(" \t");
    if (from == std::string::npos) return;
    // from_chars accepts neither blanks nor a leading '+', so both are stepped over first. For a
    // lone "+" this makes the range empty, which is refused below.
    if (s[from] == '+') ++from;
    int parsed = 0;
    const char* first = s.data() + from;
    const char* last = s.data() + to + 1;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc{} || end != last || first == last) return;
    // Stored before the call, so a setter that reads the record sees the new number.
    value = parsed;
    if (IntSetValue) IntSetValue(value);
}

InputFloatWidget::InputFloatWidget(std::string label, std::function<void(float)> setValue)
    : InputWidget(std::move(label), nullptr), FloatSetValue(std::move(setValue))
{
}

InputFloatWidget::InputFloatWidget(std::string label, float defaultValueNumber, std::function<void(float)> setValue)
    : InputWidget(std::move(label), GeneralFormat(defaultValueNumber), nullptr), FloatSetValue(std::move(setValue))
{
}

// Same rules as for the int record, with '.' as the decimal point in every locale: "1,5" stops at
// the comma and is refused.
void InputFloatWidget::DefaultChangeValue(const std::string& s)
{
    std::size_t from = s.find_first_not_of(" \t");
    std::size_t to = s.find_last_not_of(" \t");
    if (from == std::string::npos) return;
    if (s[from] == '+') ++from;
    float parsed = 0.0f;
    const char* first = s.data() + from;
    const char* last = s.data() + to + 1;
    const auto [end, ec] = std::from_chars(first, last, parsed);
    // from_chars also reads "inf" and "nan" as floats; isfinite keeps them from reaching the
    // setter.
    if (ec != std::errc{} || end != last || first == last || !std::isfinite(parsed)) return;
    value = parsed;
    if (FloatSetValue) FloatSetValue(value);
}

// ---------------------------------------------------------------- views

void UIButtonWidget::Init(const std::string& labelText, const std::string& captionText, const std::function<void()>& onClick)
{
    SetText(label, labelText);
    SetText(caption, captionText);
    if (Engine::Button* b = button.Get(); b && onClick) b->onClick.AddListener(onClick);
}

// The range is set before the value, and the listener is added last, so the starting value is not
// reported to onChange. Without a slider the texts are still filled, but onChange is dropped.
void UISliderWidget::Init(const std::string& labelText, float value, float minValue, float maxValue,
                          std::function<void(float)> onChange)
{
    Engine::Slider* s = slider.Get();
    if (s) {
        s->SetMinValue(minValue);
        s->SetMaxValue(maxValue);
        s->SetValue(value);
    }
    SetText(label, labelText);
    SetText(minText, FormatOneDecimal(minValue));
    SetText(maxText, FormatOneDecimal(maxValue));
    // Read back from the slider, so the text shows what the slider holds even if it did not take
    // the value unchanged.
    SetText(valueText, FormatOneDecimal(s ? s->Value() : value));
    if (!s) return;
    s->onValueChanged.AddListener([this, onChange = std::move(onChange)](float v) {
        SetText(valueText, FormatOneDecimal(v));
        if (onChange) onChange(v);
    });
}

void UIColorWidget::Init(const std::string& labelText, const Engine::Color& color,
                         const std::function<void(const Engine::Color&)>& onChange)
{
    SetLabel(labelText);
    SetCurrentColor(color);
    if (onChange) OnColorChanged(onChange);
    // The slider's Init adds this listener after setting the start value, so OnAlpha runs for
    // later changes and not during set-up.
    if (UISliderWidget* alpha = alphaSlider.Get()) alpha->Init(AlphaLabel, 1.0f, 0.0f, 1.0f, [this](float v) { OnAlpha(v); });
}

void UIColorWidget::SetLabel(const std::string& text) { SetText(label, text); }

void UIColorWidget::SetCurrentColor(const Engine::Color& color)
{
    if (Engine::ColorPicker* picker = colorPicker.Get()) picker->SetCurrentColor(color);
}

void UIColorWidget::OnColorChanged(std::function<void(const Engine::Color&)> listener)
{
    if (Engine::ColorPicker* picker = colorPicker.Get()) picker->onValueChanged.AddListener(std::move(listener));
}

// An alpha the picker already has is ignored, so repeated slider events send no needless colour
// change.
void UIColorWidget::OnAlpha(float value)
{
    Engine::ColorPicker* picker = colorPicker.Get();
    if (!picker || picker->Alpha() == value) return;
    picker->SetAlpha(value);
    picker->SendChangedEvent();
}

void UIInputWidget::Init(const std::string& labelText, const std::string& defaultValue,
                         std::function<void(const std::string&)> setValue)
{
    SetText(label, labelText);
    if (!defaultValue.empty()) SetText(defaultValueText, defaultValue);
    // The listener ignores the event's argument and reads the field's current text. The default
    // goes to a separate text above, so it is never passed to setValue on its own.
    if (Engine::InputField* field = inputField.Get(); field && setValue)
        field->onEndEdit.AddListener([field, setValue = std::move(setValue)](const std::string&) { setValue(field->GetText()); });
}

void UISwitchWidget::Init(const std::string& labelText, std::vector<std::string> items, int currentIndex,
                          std::function<void(const std::string&)> onValueChange, std::function<void(int)> onIndexChange,
                          std::function<void(int, const std::string&)> onChange)
{
    SetText(label, labelText);
    items_ = std::move(items);
    onValueChange_ = std::move(onValueChange);
    onIndexChange_ = std::move(onIndexChange);
    onChange_ = std::move(onChange);
    const int count = static_cast<int>(items_.size());
    current = currentIndex;
    // With three items, index 5 becomes 2 and -1 becomes 0. An empty list is handled apart because
    // std::clamp needs its upper bound not to be below the lower one.
    if (count == 0 || current < 0 || current >= count) {
        const int clamped = count == 0 ? 0 : std::clamp(currentIndex, 0, count - 1);
        Engine::Debug::LogWarning("[DevMenu] The switch '" + labelText + "' has no item " + std::to_string(currentIndex) +
                                  " among its " + std::to_string(count) + "; it shows item " + std::to_string(clamped));
        current = clamped;
    }
    SetText(selectedItem, count ? items_[static_cast<std::size_t>(current)] : std::string());
    if (Engine::Button* left = leftButton.Get()) left->onClick.AddListener([this] { Step(-1); });
    if (Engine::Button* right = rightButton.Get()) right->onClick.AddListener([this] { Step(+1); });
}

void UISwitchWidget::Step(int direction)
{
    const int count = static_cast<int>(items_.size());
    if (count == 0) return;
    // Wraps at both ends. With three items, stepping back from 0 gives -1 % 3 = -1, then -1 + 3 =
    // 2; stepping on from 2 gives 3 % 3 = 0. The added count is needed because % keeps the sign in
    // C++.
    current = ((current + direction) % count + count) % count;
    // A copy, so the callbacks below keep a valid string even if one of them replaces items_.
    const std::string item = items_[static_cast<std::size_t>(current)];
    SetText(selectedItem, item);
    if (onChange_) onChange_(current, item);
    if (onValueChange_) onValueChange_(item);
    if (onIndexChange_) onIndexChange_(current);
}

void UITumblerWidget::Init(const std::string& labelText, bool isOn, std::function<void(bool)> onChange)
{
    SetText(label, labelText);
    isEnabled = isOn;
    onChange_ = std::move(onChange);
    Show();
    if (Engine::Button* b = button.Get())
        b->onClick.AddListener([this] {
            // State and looks change before the callback, which therefore sees the tumbler already
            // switched.
            isEnabled = !isEnabled;
            Show();
            if (onChange_) onChange_(isEnabled);
        });
}

void UITumblerWidget::Show()
{
    if (Engine::GameObject* on = onIndicator.Get()) on->SetActive(isEnabled);
    if (Engine::GameObject* off = offIndicator.Get()) off->SetActive(!isEnabled);
    if (Engine::Image* image = background.Get()) image->color = isEnabled ? onColor : offColor;
}

void UISeparatorWidget::Init(const std::string& labelText) { SetText(label, labelText); }

void UIDropdownWidget::Init(const std::string& labelText, const std::vector<std::string>& options,
                            const std::function<void(int)>& onChange, int selectedIndex)
{
    SetText(label, labelText);
    SetOptions(options);
    Engine::Dropdown* d = dropdown.Get();
    if (!d) return;
    // Added before SetValue, unlike in the slider, so a change event raised for the starting
    // option reaches onChange.
    if (onChange) d->onValueChanged.AddListener(onChange);
    d->SetValue(selectedIndex);
}

void UIDropdownWidget::SetOptions(const std::vector<std::string>& options)
{
    Engine::Dropdown* d = dropdown.Get();
    if (!d) return;
    // Drops the old selection without telling listeners, who would otherwise take the reset for a
    // choice.
    d->SetValueWithoutNotify(-1);
    d->ClearOptions();
    d->AddOptions(options);
}

// Makes one copy of the template toggle per option under the group. Call it once per view: a
// second call would append to toggles, and OnToggle reports positions in that list.
void UIRadioButtonsWidget::Init(const std::string& labelText, const std::vector<std::string>& options,
                                std::function<void(int)> handler, int selectedIndex)
{
    SetText(groupLabel, labelText);
    currentSelected = selectedIndex;
    onChange = std::move(handler);
    Engine::ToggleGroup* group = toggleGroup.Get();
    Engine::Toggle* templ = toggleTemplate.Get();
    if (!group || !templ) return;
    for (std::size_t i = 0; i < options.size(); ++i) {
        Engine::GameObject* made = Engine::Instantiate(templ->GetGameObject(), group->GetTransform());
        made->SetActive(true);
        auto* toggle = made->GetComponent<Engine::Toggle>();
        if (!toggle) continue;
        toggle->SetGroup(group);
        if (auto texts = made->GetComponentsInChildren<Engine::Text>(true); !texts.empty()) texts.front()->text = options[i];
        // Set silently and before the listener is added, so building the group does not report a
        // choice.
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == selectedIndex);
        toggle->onValueChanged.AddListener([this](bool) { OnToggle(); });
        toggles.emplace_back(toggle);
    }
}

// Runs for any toggle going on or off, and finds the choice by scanning. Moving from 0 to 2 can
// call it twice: the first call that sees 2 on reports it, and the other finds it equal to
// currentSelected and stays quiet.
void UIRadioButtonsWidget::OnToggle()
{
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        const Engine::Toggle* toggle = toggles[i].Get();
        if (!toggle || !toggle->IsOn() || static_cast<int>(i) == currentSelected) continue;
        // Updated before the callback, so a nested OnToggle does not report the same choice again.
        currentSelected = static_cast<int>(i);
        if (onChange) onChange(currentSelected);
    }
}

} // namespace Modules::DevMenu
