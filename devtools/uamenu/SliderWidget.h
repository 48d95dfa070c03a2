// The slider widget: a number between a minimum and a maximum, shown with its text.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"


namespace Modules::UaMenu {

class SliderView;

class SliderModel : public WidgetModel {
public:
    // With a bound view: onChange(v), then onWidgetValueChanged.
    Action<float> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    float Min() const { return minValue; }
    void SetMin(float value);
    float Max() const { return maxValue; }
    void SetMax(float value);
    float Value() const { return value; }
    // With a bound view: shown by the UI slider, then announced. A value the slider clamps
    // (or rounds, for whole numbers) comes back through the slider's listener, which sets
    // and announces the value the slider took instead.
    void SetValue(float v);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool v);

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // An invariant number (whole for whole numbers); one outside the range is clamped to it.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
};

class SliderView : public WidgetView {
public:
    Engine::Handle<Engine::Text> currentValue;
    Engine::Handle<Engine::Slider> slider;

    BRIM_FIELDS_DERIVED(WidgetView, currentValue, slider)

    void Init(const WidgetModelPtr& model) override;

private:
    friend class SliderModel;
    void OnSliderValue(float v);

    std::shared_ptr<SliderModel> model_;
    bool settingModel_ = false;
};

} // namespace Modules::UaMenu
