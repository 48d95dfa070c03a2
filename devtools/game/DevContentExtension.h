// Helpers of the developer menu host for the game's tabs.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Modules::UaMenu {
class DevContent;
class SliderModel;
} // namespace Modules::UaMenu

namespace Brimrock::Ua {

class DevContentExtension {
public:
    // Adds a slider of `name` over [min, max] to page `tabIndex`. The model has no view
    // while its value is set, so the slider shows `value` without sending it to onChange.
    // Nothing (and no widget) when the host has no slider template.
    static std::shared_ptr<Modules::UaMenu::SliderModel> AddFloatSlider(Modules::UaMenu::DevContent& devContent,
                                                                        const std::string& name, float min, float max,
                                                                        float value, std::function<void(float)> onChange,
                                                                        int tabIndex);
};

} // namespace Brimrock::Ua
