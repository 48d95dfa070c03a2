/*
 * Implements the two- and three-component vector widgets. Typed text, drags, the reset button,
 * scripts and loaded data all end in the model's SetValue, which stores the vector, rewrites the
 * bound view's fields and then runs the callbacks. The views' input handlers therefore leave their
 * own fields alone and rely on the model to call back. Init has to come first, since it gives the
 * view its model and connects the listeners.
 */
#include "devtools/uamenu/VectorWidgets.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/ui/EventData.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

#include <cmath>

using Modules::UaMenu::Vector2Model;
using Modules::UaMenu::Vector2View;
using Modules::UaMenu::Vector3Model;
using Modules::UaMenu::Vector3View;
using Modules::UaMenu::VectorDragHandle;
BRIM_TYPE(Vector2Model, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(Vector3Model, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(Vector2View, "Modules.UaMenu")
BRIM_COMPONENT(Vector3View, "Modules.UaMenu")
BRIM_COMPONENT(VectorDragHandle, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

using Corvel::MemberJson::String;

// Built once, on first use, and shared by saving and loading. The names are keys of the saved
// JSON, so renaming one leaves earlier data unmatched. Loading uses the setters, so a Value loaded
// while a view is bound is shown and reported.
const Corvel::MemberTable<Vector2Model>& Members2()
{
    static const auto table =
        Corvel::MemberTable<Vector2Model>()
            .Add("Label", [](const Vector2Model& m) { return Internal::Json(m.Label()); },
                 [](Vector2Model& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("Value", [](const Vector2Model& m) { return Internal::VectorToJson(m.Value()); },
                 [](Vector2Model& m, const Internal::Json& v) { m.SetValue(Internal::Vector2FromJson(v, "Value")); })
            .Add("DefaultValue", [](const Vector2Model& m) { return Internal::VectorToJson(m.DefaultValue()); },
                 [](Vector2Model& m, const Internal::Json& v) {
                     m.SetDefaultValue(Internal::Vector2FromJson(v, "DefaultValue"));
                 });
    return table;
}

const Corvel::MemberTable<Vector3Model>& Members3()
{
    static const auto table =
        Corvel::MemberTable<Vector3Model>()
            .Add("Label", [](const Vector3Model& m) { return Internal::Json(m.Label()); },
                 [](Vector3Model& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("Value", [](const Vector3Model& m) { return Internal::VectorToJson(m.Value()); },
                 [](Vector3Model& m, const Internal::Json& v) { m.SetValue(Internal::Vector3FromJson(v, "Value")); })
            .Add("DefaultValue", [](const Vector3Model& m) { return Internal::VectorToJson(m.DefaultValue()); },
                 [](Vector3Model& m, const Internal::Json& v) {
                     m.SetDefaultValue(Internal::Vector3FromJson(v, "DefaultValue"));
                 });
    return table;
}

// Does not notify, so a value shown by code is not taken for user input. The invariant format
// matches what FieldValue parses.
void SetField(const Engine::Handle<Engine::InputField>& field, float value)
{
    if (Engine::InputField* ui = field.Get()) ui->SetTextWithoutNotify(Engine::Invariant::ToString(value));
}

// The field's number; nothing for a missing field or text that does not parse.
std::optional<float> FieldValue(const Engine::Handle<Engine::InputField>& field)
{
    Engine::InputField* ui = field.Get();
    float value = 0.0f;
    if (!ui || !Engine::Invariant::TryParseFloat(ui->GetText(), value)) return std::nullopt;
    return value;
}

} // namespace

// ---------------------------------------------------------------- models

void Vector2Model::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<Vector2View>()) view->ShowLabel(label);
}

void Vector2Model::SetValue(const Engine::Vector2& v)
{
    if (v == value) return;
    value = v;
    auto* view = BoundView<Vector2View>();
    if (!view) return;
    view->SetFieldsValues(v);
    // Callbacks get a copy because they take a reference: one that calls SetValue would otherwise
    // change the vector the remaining callbacks receive.
    const Engine::Vector2 shown = value;
    onChange.Invoke(shown);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value Vector2Model::SavedMembers() const { return Members2().ToJson(*this); }
void Vector2Model::PopulateMembers(const Engine::Json::Value& members) { Members2().Populate(members, *this); }

ApplyResult Vector2Model::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    // A missing value and text that ParseNumbers rejects both end as DoesNotFit, before anything
    // is stored.
    const auto numbers = given ? Internal::ParseNumbers(*given, 2) : std::nullopt;
    if (!numbers) return ApplyResult::DoesNotFit;
    SetValue({(*numbers)[0], (*numbers)[1]});
    return ApplyResult::Applied;
}

void Vector3Model::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<Vector3View>()) view->ShowLabel(label);
}

void Vector3Model::SetValue(const Engine::Vector3& v)
{
    if (v == value) return;
    value = v;
    auto* view = BoundView<Vector3View>();
    if (!view) return;
    view->SetFieldsValues(v);
    const Engine::Vector3 shown = value;
    onChange.Invoke(shown);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value Vector3Model::SavedMembers() const { return Members3().ToJson(*this); }
void Vector3Model::PopulateMembers(const Engine::Json::Value& members) { Members3().Populate(members, *this); }

ApplyResult Vector3Model::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    const auto numbers = given ? Internal::ParseNumbers(*given, 3) : std::nullopt;
    if (!numbers) return ApplyResult::DoesNotFit;
    // Applied is returned even for a vector equal to the current one, where SetValue does nothing.
    SetValue({(*numbers)[0], (*numbers)[1], (*numbers)[2]});
    return ApplyResult::Applied;
}

// ---------------------------------------------------------------- views

float VectorView::TakeSteps(float& accumulator, float deltaX) const
{
    // With the default multiplier 0.1 and step 1, a movement of 25 gives 2.5: a change of 2 is
    // returned and 0.5 stays, so a further 5 reaches 1.0 and yields one more step.
    accumulator += deltaX * dragMultiplier;
    // The negated test also refuses a NaN step, along with zero and negative ones. Clearing the
    // accumulator keeps an infinite or NaN sum from blocking later drags.
    if (!(dragStep > 0.0f) || !std::isfinite(accumulator)) {
        accumulator = 0.0f;
        return 0.0f;
    }
    // Counting on the magnitude treats both directions alike: -2.5 gives two steps and a change of
    // -2, where flooring the signed number would give -3.
    const float steps = std::floor(std::fabs(accumulator) / dragStep);
    if (steps < 1.0f) return 0.0f;
    const float change = std::copysign(dragStep * steps, accumulator);
    accumulator -= change;
    return change;
}

// Ending an edit in one field rereads the whole vector. The listeners hold a bare pointer to the
// view, so it must still exist whenever a field or the button fires.
void VectorView::WireFields(const std::vector<Engine::InputField*>& fields)
{
    for (Engine::InputField* field : fields)
        if (field) field->onEndEdit.AddListener([this](const std::string&) { OnFieldsEdited(); });
    if (Engine::Button* reset = resetButton.Get()) reset->onClick.AddListener([this] { DropToDefault(); });
}

void Vector2View::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<Vector2Model>(model);
    if (!own) return;
    widget = own;
    ShowLabel(own->Label());
    SetFieldsValues(own->Value());
    WireFields({xInputField.Get(), yInputField.Get()});
}

void Vector2View::SetFieldsValues(const Engine::Vector2& v)
{
    SetField(xInputField, v.x);
    SetField(yInputField, v.y);
}

// Takes an edit only when both texts parse; otherwise the model and the typed text stay as they
// are. Text equal to the current value, such as 1.50 for 1.5, is not rewritten either.
void Vector2View::OnFieldsEdited()
{
    const auto x = FieldValue(xInputField);
    const auto y = FieldValue(yInputField);
    if (!widget || !x || !y) return;
    const Engine::Vector2 read(*x, *y);
    if (read != widget->Value()) widget->SetValue(read);
}

void Vector2View::Drag(int axis, float deltaX)
{
    if (!widget || axis < 0 || axis > 1) return;
    float& accumulator = axis == 0 ? currentDragX : currentDragY;
    const float change = TakeSteps(accumulator, deltaX);
    if (change == 0.0f) return;
    // Steps are added to the model's value, not to the field's text, and are not rounded to
    // multiples of dragStep: 5.5 with a change of 2 becomes 7.5.
    Engine::Vector2 next = widget->Value();
    (axis == 0 ? next.x : next.y) += change;
    widget->SetValue(next);
}

void Vector2View::DropToDefault()
{
    if (widget) widget->SetValue(widget->DefaultValue());
}

void Vector3View::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<Vector3Model>(model);
    if (!own) return;
    widget = own;
    ShowLabel(own->Label());
    SetFieldsValues(own->Value());
    WireFields({xInputField.Get(), yInputField.Get(), zInputField.Get()});
}

void Vector3View::SetFieldsValues(const Engine::Vector3& v)
{
    SetField(xInputField, v.x);
    SetField(yInputField, v.y);
    SetField(zInputField, v.z);
}

// One unreadable component holds back the other two: a new x is not taken until an edit ends with
// all three readable.
void Vector3View::OnFieldsEdited()
{
    const auto x = FieldValue(xInputField);
    const auto y = FieldValue(yInputField);
    const auto z = FieldValue(zInputField);
    if (!widget || !x || !y || !z) return;
    const Engine::Vector3 read(*x, *y, *z);
    if (read != widget->Value()) widget->SetValue(read);
}

// Each axis has its own accumulator, so a remainder on y does not move x or z. A change of -2 on y
// takes (1, 5, 0) to (1, 3, 0).
void Vector3View::Drag(int axis, float deltaX)
{
    if (!widget || axis < 0 || axis > 2) return;
    float& accumulator = axis == 0 ? currentDragX : axis == 1 ? currentDragY : currentDragZ;
    const float change = TakeSteps(accumulator, deltaX);
    if (change == 0.0f) return;
    Engine::Vector3 next = widget->Value();
    (axis == 0 ? next.x : axis == 1 ? next.y : next.z) += change;
    widget->SetValue(next);
}

void Vector3View::DropToDefault()
{
    if (widget) widget->SetValue(widget->DefaultValue());
}

// Leaves the view's accumulators alone, so a remainder of 0.5 from one drag counts towards the
// next.
void VectorDragHandle::OnBeginDrag(Engine::PointerEventData&) {}

void VectorDragHandle::OnDrag(Engine::PointerEventData& eventData)
{
    if (auto* view = GetComponentInParent<VectorView>()) view->Drag(axis, eventData.delta.x);
}

} // namespace Modules::UaMenu
