/*
 * Offers one call per kind of widget: it builds a model, fills in the starting values, attaches
 * the caller's callback if the kind has one, and hands the model to the menu's host for the given
 * tab. Callbacks go on after the starting values, so filling in a model does not call them.
 * Several calls share the dropdown model and differ in what their callback receives.
 */
#include "devtools/uamenu/V1Bridge.h"

#include "devtools/uamenu/DevContent.h"

namespace Modules::UaMenu {

namespace {

// Keeps the concrete model type for the caller. Without a host the result is null and the model
// just built is dropped, so callers must check before using it.
template <class M>
std::shared_ptr<M> Add(DevContent* host, std::shared_ptr<M> model, int tabIndex)
{
    return host ? host->AddWidget(std::move(model), tabIndex) : nullptr;
}

// The options go in before the selected index, which refers to a position among them.
std::shared_ptr<DropdownModel> Dropdown(const std::string& label, const std::vector<std::string>& options, int selected)
{
    auto model = std::make_shared<DropdownModel>();
    model->SetLabel(label);
    model->SetOptions(options);
    model->SetValue(selected);
    return model;
}

} // namespace

// The host is looked up once, at construction, and the methods below all use that pointer.
V1Bridge::V1Bridge() : devContent(DevContent::Instance()) {}

std::shared_ptr<ButtonModel> V1Bridge::AddButtonWidget(const std::string& label, const std::string& text,
                                                       std::function<void()> callback, int tabIndex)
{
    auto model = std::make_shared<ButtonModel>();
    model->SetLabel(label);
    model->SetButton(text);
    // The wrapper lets callers pass an empty callback: calling an empty std::function throws, so
    // it is tested on each click. The callback is moved in, so the model owns it.
    model->onClick = [callback = std::move(callback)] {
        if (callback) callback();
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<ColorModel> V1Bridge::AddColorWidget(const std::string& label, const Engine::Color& currentColor,
                                                     std::function<void(const Engine::Color&)> onChange, int tabIndex)
{
    auto model = std::make_shared<ColorModel>();
    model->SetIsCollapsed(true);
    model->SetLabel(label);
    model->SetValue(currentColor);
    model->onChange = [onChange = std::move(onChange)](const Engine::Color& color) {
        if (onChange) onChange(color);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<DropdownModel> V1Bridge::AddDropdownWidget(const std::string& label, const std::vector<std::string>& options,
                                                           IndexCallback onChange, int selected, int tabIndex)
{
    auto model = Dropdown(label, options, selected);
    // Uses onIndexChange, not onChange, because this caller wants the index alone, without the
    // option's text.
    model->onIndexChange = [onChange = std::move(onChange)](int index) {
        if (onChange) onChange(index);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<DropdownModel> V1Bridge::AddRadiobuttonsWidget(const std::string& label, const std::vector<std::string>& options,
                                                               IndexCallback onChange, int selected, int tabIndex)
{
    // There is no separate radio button model: the options go into a dropdown, and the result is a
    // DropdownModel.
    return AddDropdownWidget(label, options, std::move(onChange), selected, tabIndex);
}

std::shared_ptr<ColorSchemeModel> V1Bridge::AddColorSchemeWidget(int tabIndex)
{
    // Takes no label, starting value or callback; the model is added just as it is constructed.
    return Add(devContent, std::make_shared<ColorSchemeModel>(), tabIndex);
}

std::shared_ptr<InputModel> V1Bridge::AddInputWidget(const std::string& label, TextCallback setValue, int tabIndex)
{
    auto model = std::make_shared<InputModel>();
    model->SetLabel(label);
    // No starting text is passed in, so the field begins with the model's own default.
    model->onChange = [setValue = std::move(setValue)](const std::string& text) {
        if (setValue) setValue(text);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<IntInputModel> V1Bridge::AddInputIntWidget(const std::string& label, std::function<void(int)> setValue,
                                                           int tabIndex)
{
    auto model = std::make_shared<IntInputModel>();
    model->SetLabel(label);
    model->onChange = [setValue = std::move(setValue)](int value) {
        if (setValue) setValue(value);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<FloatInputModel> V1Bridge::AddInputFloatWidget(const std::string& label, std::function<void(float)> setValue,
                                                               int tabIndex)
{
    auto model = std::make_shared<FloatInputModel>();
    model->SetLabel(label);
    model->onChange = [setValue = std::move(setValue)](float value) {
        if (setValue) setValue(value);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<DropdownModel> V1Bridge::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                         int currentIndex, TextCallback onValueChange, int tabIndex)
{
    auto model = Dropdown(label, items, currentIndex);
    // The index is dropped here, because this overload's callback takes only the chosen text.
    model->onChange = [onValueChange = std::move(onValueChange)](int, const std::string& text) {
        if (onValueChange) onValueChange(text);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<DropdownModel> V1Bridge::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                         int currentIndex, IndexCallback onIndexChange, int tabIndex)
{
    // With an index callback a switch is the same as a dropdown; only the argument order differs,
    // with the index before the callback.
    return AddDropdownWidget(label, items, std::move(onIndexChange), currentIndex, tabIndex);
}

std::shared_ptr<DropdownModel> V1Bridge::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                         int currentIndex, IndexTextCallback onChange, int tabIndex)
{
    auto model = Dropdown(label, items, currentIndex);
    // Passes both on, so the caller can tell apart options with equal text by their index.
    model->onChange = [onChange = std::move(onChange)](int index, const std::string& text) {
        if (onChange) onChange(index, text);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<TumblerModel> V1Bridge::AddTumblerWidget(const std::string& label, bool isOn, std::function<void(bool)> onChange,
                                                         int tabIndex)
{
    auto model = std::make_shared<TumblerModel>();
    model->SetLabel(label);
    // False equals the model's default, so SetValue returns at once; true is stored, and with no
    // view bound yet nothing is announced.
    model->SetValue(isOn);
    model->onChange = [onChange = std::move(onChange)](bool value) {
        if (onChange) onChange(value);
    };
    return Add(devContent, model, tabIndex);
}

std::shared_ptr<SeparatorModel> V1Bridge::AddSeparator(const std::string& label, int tabIndex)
{
    auto model = std::make_shared<SeparatorModel>();
    model->SetLabel(label);
    return Add(devContent, model, tabIndex);
}

// The value comes before the range in the arguments: 5, 0, 10 asks for the value 5 in the range 0
// to 10.
std::shared_ptr<SliderModel> V1Bridge::AddSlider(const std::string& label, float value, float minValue, float maxValue,
                                                 std::function<void(float)> onChange, int tabIndex)
{
    auto model = std::make_shared<SliderModel>();
    model->SetLabel(label);
    model->SetValue(value);
    model->SetMax(maxValue);
    model->SetMin(minValue);
    model->onChange = [onChange = std::move(onChange)](float v) {
        if (onChange) onChange(v);
    };
    return Add(devContent, model, tabIndex);
}

} // namespace Modules::UaMenu
