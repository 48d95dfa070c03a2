/*
 * Holds the models of the text, whole-number and decimal inputs and the one view that shows any of
 * them. A value arrives by a direct set, an ended edit, Apply or restored members, and each path
 * ends in the model's SetValue. That stores a differing value and, only with a view bound,
 * rewrites the field, then raises onChange and after it onWidgetValueChanged. Without a view the
 * value is stored silently, and Init shows it later.
 */
#include "devtools/uamenu/InputWidget.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using Modules::UaMenu::FloatInputModel;
using Modules::UaMenu::InputModel;
using Modules::UaMenu::InputModelBase;
using Modules::UaMenu::InputView;
using Modules::UaMenu::IntInputModel;
BRIM_TYPE(InputModelBase, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(InputModel, "Modules.UaMenu", .Base<InputModelBase>())
BRIM_TYPE(IntInputModel, "Modules.UaMenu", .Base<InputModelBase>())
BRIM_TYPE(FloatInputModel, "Modules.UaMenu", .Base<InputModelBase>())
BRIM_COMPONENT(InputView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

using Corvel::MemberJson::String;

// Builds the saved members all three kinds share. Restoring goes through SetLabel and SetValue, so
// populating a model that has a view redraws it and raises its events like an edit.
template <class M, class Read>
const Corvel::MemberTable<M>& ValueMembers(Read read)
{
    // One table exists per pair of model and reader type, and it keeps the reader of the first
    // call. A second reader of the same function type for the same model would be ignored.
    static const auto table = Corvel::MemberTable<M>()
                                  .Add("Label", [](const M& m) { return Internal::Json(m.Label()); },
                                       [](M& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
                                  .Add("Value", [](const M& m) { return Internal::Json(m.Value()); },
                                       [read](M& m, const Internal::Json& v) { m.SetValue(read(v, "Value")); });
    return table;
}

const Corvel::MemberTable<InputModel>& TextMembers() { return ValueMembers<InputModel>(&Corvel::MemberJson::String); }
const Corvel::MemberTable<IntInputModel>& IntMembers() { return ValueMembers<IntInputModel>(&Corvel::MemberJson::Int32); }
const Corvel::MemberTable<FloatInputModel>& FloatMembers() { return ValueMembers<FloatInputModel>(&Corvel::MemberJson::Float); }

} // namespace

// ---------------------------------------------------------------- shared

void InputModelBase::SetLabel(std::string v)
{
    label = std::move(v);
    if (InputView* view = View()) view->ShowLabel(label);
}

void InputModelBase::SetPlaceholder(std::string v)
{
    placeholder = std::move(v);
    if (InputView* view = View())
        if (Engine::Text* shown = view->placeholder.Get()) shown->text = placeholder;
}

InputView* InputModelBase::View() const { return BoundView<InputView>(); }

// Sets the text without notifying, so a value written by the model does not come back from the
// field as a change.
void InputModelBase::ShowValue() const
{
    if (InputView* view = View())
        if (Engine::InputField* field = view->inputField.Get()) field->SetTextWithoutNotify(ValueText());
}

// ---------------------------------------------------------------- text

void InputModel::SetValue(std::string v)
{
    if (v == value) return;
    value = std::move(v);
    if (!View()) return;
    ShowValue();
    // Handlers get a copy: onChange takes a reference, and a handler that sets the value again
    // would otherwise change the text under the handlers still to run.
    const std::string shown = value;
    onChange.Invoke(shown);
    onWidgetValueChanged.Invoke();
}

void InputModel::OnEndEdit(const std::string& text)
{
    if (text != value) SetValue(text);
}

Engine::Json::Value InputModel::SavedMembers() const { return TextMembers().ToJson(*this); }
void InputModel::PopulateMembers(const Engine::Json::Value& members) { TextMembers().Populate(members, *this); }

// Empty text is a valid value here; only a missing one does not fit. Applied is returned even when
// the text equals the current value and nothing is raised.
ApplyResult InputModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    if (!given) return ApplyResult::DoesNotFit;
    OnEndEdit(*given);
    return ApplyResult::Applied;
}

// ---------------------------------------------------------------- whole number

void IntInputModel::SetValue(int v)
{
    if (v == value) return;
    value = v;
    if (!View()) return;
    ShowValue();
    onChange.Invoke(v);
    onWidgetValueChanged.Invoke();
}

std::string IntInputModel::ValueText() const { return Engine::Invariant::ToString(static_cast<std::int32_t>(value)); }

// Text that does not parse, or parses to the current value, returns before SetValue, so the field
// is not rewritten and keeps what was typed.
void IntInputModel::OnEndEdit(const std::string& text)
{
    std::int32_t parsed = 0;
    if (Engine::Invariant::TryParseInt32(text, parsed) && parsed != value) SetValue(parsed);
}

Engine::Json::Value IntInputModel::SavedMembers() const { return IntMembers().ToJson(*this); }
void IntInputModel::PopulateMembers(const Engine::Json::Value& members) { IntMembers().Populate(members, *this); }

ApplyResult IntInputModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    // Parsed here only to decide the result: OnEndEdit returns nothing and would drop unusable
    // text silently. It then parses the text again itself.
    const auto number = given ? Internal::ParseInt(*given) : std::nullopt;
    if (!number) return ApplyResult::DoesNotFit;
    OnEndEdit(*given);
    return ApplyResult::Applied;
}

// ---------------------------------------------------------------- decimal

void FloatInputModel::SetValue(float v)
{
    // Exact comparison, unlike the approximate one in OnEndEdit: a tiny difference set from code
    // or restored members is stored and announced, while the same difference typed by the user is
    // dropped.
    if (v == value) return;
    value = v;
    if (!View()) return;
    ShowValue();
    onChange.Invoke(v);
    onWidgetValueChanged.Invoke();
}

std::string FloatInputModel::ValueText() const { return Engine::Invariant::ToString(value); }

void FloatInputModel::OnEndEdit(const std::string& text)
{
    float parsed = 0.0f;
    if (Engine::Invariant::TryParseFloat(text, parsed) && !Engine::Mathf::Approximately(parsed, value)) SetValue(parsed);
}

Engine::Json::Value FloatInputModel::SavedMembers() const { return FloatMembers().ToJson(*this); }
void FloatInputModel::PopulateMembers(const Engine::Json::Value& members) { FloatMembers().Populate(members, *this); }

ApplyResult FloatInputModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    // Missing, unparsable and non-finite input is refused before OnEndEdit. A number approximately
    // equal to the current value still counts as applied, though the value stays as it was.
    const auto number = given ? Internal::ParseFiniteFloat(*given) : std::nullopt;
    if (!number) return ApplyResult::DoesNotFit;
    OnEndEdit(*given);
    return ApplyResult::Applied;
}

// ---------------------------------------------------------------- view

void InputView::Init(const WidgetModelPtr& model)
{
    // A model of another kind leaves the view untouched.
    auto own = std::dynamic_pointer_cast<InputModelBase>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    if (Engine::Text* shown = placeholder.Get()) shown->text = own->Placeholder();
    Engine::InputField* field = inputField.Get();
    if (!field) return;
    if (std::dynamic_pointer_cast<InputModel>(own)) field->SetContentType(Engine::InputField::ContentType::Standard);
    if (std::dynamic_pointer_cast<IntInputModel>(own))
        field->SetContentType(Engine::InputField::ContentType::IntegerNumber);
    // The starting value is shown without notifying and before the listener is added, so binding
    // reports no edit.
    field->SetTextWithoutNotify(own->ValueText());
    // The listener reads model_ when the edit ends, so it reaches the model bound at that moment.
    field->onEndEdit.AddListener([this](const std::string& text) {
        if (model_) model_->OnEndEdit(text);
    });
}

} // namespace Modules::UaMenu
