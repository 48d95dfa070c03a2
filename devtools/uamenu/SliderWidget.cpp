#include "devtools/uamenu/SliderWidget.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

using Modules::UaMenu::SliderModel;
using Modules::UaMenu::SliderView;
BRIM_TYPE(SliderModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(SliderView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

const Corvel::MemberTable<SliderModel>& Members()
{
    using Corvel::MemberJson::Bool;
    using Corvel::MemberJson::Float;
    using Corvel::MemberJson::String;
    static const auto table =
        Corvel::MemberTable<SliderModel>()
            .Add("Label", [](const SliderModel& m) { return Internal::Json(m.Label()); },
                 [](SliderModel& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("Min", [](const SliderModel& m) { return Internal::FloatToJson(m.Min()); },
                 [](SliderModel& m, const Internal::Json& v) { m.SetMin(Float(v, "Min")); })
            .Add("Max", [](const SliderModel& m) { return Internal::FloatToJson(m.Max()); },
                 [](SliderModel& m, const Internal::Json& v) { m.SetMax(Float(v, "Max")); })
            .Add("Value", [](const SliderModel& m) { return Internal::FloatToJson(m.Value()); },
                 [](SliderModel& m, const Internal::Json& v) { m.SetValue(Float(v, "Value")); })
            .Add("WholeNumbers", [](const SliderModel& m) { return Internal::Json(m.WholeNumbers()); },
                 [](SliderModel& m, const Internal::Json& v) { m.SetWholeNumbers(Bool(v, "WholeNumbers")); });
    return table;
}

} // namespace

void SliderModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<SliderView>()) view->ShowLabel(label);
}

void SliderModel::SetMin(float v)
{
    minValue = v;
    if (auto* view = BoundView<SliderView>())
        if (Engine::Slider* slider = view->slider.Get()) slider->SetMinValue(v);
}

void SliderModel::SetMax(float v)
{
    maxValue = v;
    if (auto* view = BoundView<SliderView>())
        if (Engine::Slider* slider = view->slider.Get()) slider->SetMaxValue(v);
}

void SliderModel::SetWholeNumbers(bool v)
{
    wholeNumbers = v;
    if (auto* view = BoundView<SliderView>())
        if (Engine::Slider* slider = view->slider.Get()) slider->SetWholeNumbers(v);
}

void SliderModel::SetValue(float v)
{
    if (v == value) return;
    value = v;
    auto* view = BoundView<SliderView>();
    if (!view) return;
    if (Engine::Slider* slider = view->slider.Get()) {
        slider->SetValue(v);
        // The slider clamped (or rounded) the value and its listener already set and
        // announced what it holds: announcing v after it would leave the callbacks with a
        // value that neither the model nor the slider has.
        if (value != v) return;
    }
    onChange.Invoke(v);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value SliderModel::SavedMembers() const { return Members().ToJson(*this); }

void SliderModel::PopulateMembers(const Engine::Json::Value& members) { Members().Populate(members, *this); }

ApplyResult SliderModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    const auto number = given ? Internal::ParseFiniteFloat(*given) : std::nullopt;
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    if (!number) return ApplyResult::DoesNotFit;
    if (wholeNumbers && std::nearbyint(*number) != *number) return ApplyResult::DoesNotFit;
    // Beyond the range the slider stops at its end, as under a user's drag.
    SetValue(std::clamp(*number, low, high));
    return ApplyResult::Applied;
}

void SliderView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<SliderModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    Engine::Slider* ui = slider.Get();
    if (!ui) return;
    ui->SetMinValue(own->Min());
    ui->SetMaxValue(own->Max());
    ui->SetValue(own->Value());
    ui->SetWholeNumbers(own->WholeNumbers());
    if (Engine::Text* shown = currentValue.Get()) shown->text = Engine::Invariant::ToString(ui->Value());
    ui->onValueChanged.AddListener([this](float v) { OnSliderValue(v); });
}

void SliderView::OnSliderValue(float v)
{
    if (Engine::Text* shown = currentValue.Get()) shown->text = Engine::Invariant::ToString(v);
    // While a minimum above the maximum is being set (a saved range restored member by
    // member), the slider's clamp flips between the two bounds on every set; feeding each
    // flip back to the model would recurse without end, so a change that comes back
    // through the model's own set is only shown.
    if (!model_ || settingModel_ || Engine::Mathf::Approximately(model_->Value(), v)) return;
    settingModel_ = true;
    model_->SetValue(v);
    settingModel_ = false;
}

} // namespace Modules::UaMenu
