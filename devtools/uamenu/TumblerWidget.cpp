/*
 * Holds a boolean and shows it with two indicator objects. The button does not touch the
 * indicators: a click asks the model for the opposite value, and the model stores it, updates its
 * bound view and then calls the listeners. Loaded members and text input go through the same
 * setter, so they follow the same path.
 */
#include "devtools/uamenu/TumblerWidget.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

using Modules::UaMenu::TumblerModel;
using Modules::UaMenu::TumblerView;
BRIM_TYPE(TumblerModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(TumblerView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

const Corvel::MemberTable<TumblerModel>& Members()
{
    using Corvel::MemberJson::Bool;
    using Corvel::MemberJson::String;
    static const auto table =
        Corvel::MemberTable<TumblerModel>()
            .Add("Label", [](const TumblerModel& m) { return Internal::Json(m.Label()); },
                 [](TumblerModel& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("Value", [](const TumblerModel& m) { return Internal::Json(m.Value()); },
                 [](TumblerModel& m, const Internal::Json& v) { m.SetValue(Bool(v, "Value")); });
    return table;
}

} // namespace

void TumblerModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<TumblerView>()) view->ShowLabel(label);
}

void TumblerModel::SetValue(bool v)
{
    // An equal value ends here, so listeners hear only real changes.
    if (v == value) return;
    value = v;
    auto* view = BoundView<TumblerView>();
    if (!view) return;
    // The indicators change before the callbacks run, so a listener finds the view already up to
    // date.
    view->SetState(v);
    onChange.Invoke(v);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value TumblerModel::SavedMembers() const { return Members().ToJson(*this); }

void TumblerModel::PopulateMembers(const Engine::Json::Value& members) { Members().Populate(members, *this); }

ApplyResult TumblerModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    // A missing value and an unreadable one both end up empty and are refused together.
    const auto state = given ? Internal::ParseBool(*given) : std::nullopt;
    if (!state) return ApplyResult::DoesNotFit;
    SetValue(*state);
    return ApplyResult::Applied;
}

void TumblerView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<TumblerModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    // Shown directly, since SetValue would return early for the value the model already holds.
    SetState(own->Value());
    if (Engine::Button* ui = button.Get())
        ui->onClick.AddListener([this] {
            if (model_) model_->SetValue(!model_->Value());
        });
}

void TumblerView::SetState(bool state)
{
    if (Engine::GameObject* on = onIndicator.Get()) on->SetActive(state);
    if (Engine::GameObject* off = offIndicator.Get()) off->SetActive(!state);
}

} // namespace Modules::UaMenu
