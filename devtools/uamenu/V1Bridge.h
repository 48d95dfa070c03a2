// Builds, in the UA menu host, the controls that code written against the older developer
// menu's calls asks for: each call takes the older call's arguments and a trailing tab
// index (negative: the host's default tab), makes the matching model, adds it and returns
// what the host's AddWidget returns. Every setting is given before the model is added, so
// start values are shown and not reported to the callbacks. The older menu's switch and
// radio controls become dropdowns; its camera-preset control has no counterpart.
#pragma once

#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TumblerWidget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::UaMenu {

class DevContent;

class V1Bridge {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using IndexCallback = std::function<void(int)>;
    using IndexTextCallback = std::function<void(int, const std::string&)>;

    // Takes DevContent::Instance().
    V1Bridge();
    virtual ~V1Bridge() = default;

    std::shared_ptr<ButtonModel> AddButtonWidget(const std::string& label, const std::string& text,
                                                 std::function<void()> callback, int tabIndex);
    // Collapsed.
    std::shared_ptr<ColorModel> AddColorWidget(const std::string& label, const Engine::Color& currentColor,
                                               std::function<void(const Engine::Color&)> onChange, int tabIndex);
    std::shared_ptr<DropdownModel> AddDropdownWidget(const std::string& label, const std::vector<std::string>& options,
                                                     IndexCallback onChange, int selected, int tabIndex);
    std::shared_ptr<DropdownModel> AddRadiobuttonsWidget(const std::string& label, const std::vector<std::string>& options,
                                                         IndexCallback onChange, int selected, int tabIndex);
    std::shared_ptr<ColorSchemeModel> AddColorSchemeWidget(int tabIndex);
    // Adds nothing.
    void AddStaticCameraPresetsWidget() {}
    std::shared_ptr<InputModel> AddInputWidget(const std::string& label, TextCallback setValue, int tabIndex);
    std::shared_ptr<IntInputModel> AddInputIntWidget(const std::string& label, std::function<void(int)> setValue, int tabIndex);
    std::shared_ptr<FloatInputModel> AddInputFloatWidget(const std::string& label, std::function<void(float)> setValue,
                                                         int tabIndex);
    // With the chosen entry's text / its index / both.
    std::shared_ptr<DropdownModel> AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                   int currentIndex, TextCallback onValueChange, int tabIndex);
    std::shared_ptr<DropdownModel> AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                   int currentIndex, IndexCallback onIndexChange, int tabIndex);
    std::shared_ptr<DropdownModel> AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                   int currentIndex, IndexTextCallback onChange, int tabIndex);
    std::shared_ptr<TumblerModel> AddTumblerWidget(const std::string& label, bool isOn, std::function<void(bool)> onChange,
                                                   int tabIndex);
    std::shared_ptr<SeparatorModel> AddSeparator(const std::string& label, int tabIndex);
    // The value is given before the range, so the model keeps a value outside it while
    // the slider shows it clamped.
    std::shared_ptr<SliderModel> AddSlider(const std::string& label, float value, float minValue, float maxValue,
                                           std::function<void(float)> onChange, int tabIndex);

protected:
    DevContent* devContent = nullptr;
};

} // namespace Modules::UaMenu
