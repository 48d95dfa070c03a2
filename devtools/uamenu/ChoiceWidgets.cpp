/*
 * Links three index-based choice models to their views, so that a change made in code, read from
 * saved members or clicked by the user takes the same path through SetValue. The setter stores the
 * index first, then looks for a bound view; without one nothing is shown or announced. With one,
 * the view is updated and the callbacks run. Each view's Init casts the given model to its own
 * kind, draws label, options and value, and for dropdown and switch connects its input last.
 * Because the index is stored before the view is touched, notices coming back from the UI find it
 * already current and stop there.
 */
#include "devtools/uamenu/ChoiceWidgets.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using Modules::UaMenu::DropdownModel;
using Modules::UaMenu::DropdownView;
using Modules::UaMenu::RadioModel;
using Modules::UaMenu::RadioView;
using Modules::UaMenu::SwitchModel;
using Modules::UaMenu::SwitchView;
BRIM_TYPE(DropdownModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(RadioModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(SwitchModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(DropdownView, "Modules.UaMenu")
BRIM_COMPONENT(RadioView, "Modules.UaMenu")
BRIM_COMPONENT(SwitchView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

// "Label" and "Value" (an index), the saved members of the three kinds.
template <class M>
const Corvel::MemberTable<M>& IndexMembers()
{
    using Corvel::MemberJson::Int32;
    using Corvel::MemberJson::String;
    // Built once per model type, at first use. Reading goes through SetLabel and SetValue rather
    // than the fields, so members populated while a view is bound also redraw it and run the
    // callbacks.
    static const auto table = Corvel::MemberTable<M>()
                                  .Add("Label", [](const M& m) { return Internal::Json(m.Label()); },
                                       [](M& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
                                  .Add("Value", [](const M& m) { return Internal::Json(m.Value()); },
                                       [](M& m, const Internal::Json& v) { m.SetValue(Int32(v, "Value")); });
    return table;
}

// Shared by the three models' Apply. The label is compared before the value, so a text meant for
// another widget yields NotThisWidget whatever value came with it. A missing value, or one for
// which no option index is found, yields DoesNotFit and leaves the model unchanged. Applied is
// also the answer when the option was already chosen, although SetValue then returns early and
// announces nothing.
template <class M>
ApplyResult ApplyOption(M& model, std::string_view text, const std::optional<std::string>& given)
{
    if (text != model.Label()) return ApplyResult::NotThisWidget;
    const auto index = given ? Internal::OptionIndex(model.Options(), *given) : std::nullopt;
    if (!index) return ApplyResult::DoesNotFit;
    model.SetValue(*index);
    return ApplyResult::Applied;
}

// The size is cast to int so that -1 compares as a negative number; compared as unsigned it would
// turn into a huge index.
bool InOptions(int index, const std::vector<std::string>& options)
{
    return index >= 0 && index < static_cast<int>(options.size());
}

} // namespace

// ---------------------------------------------------------------- dropdown

void DropdownModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<DropdownView>()) view->ShowLabel(label);
}

void DropdownModel::SetOptions(std::vector<std::string> v)
{
    options = std::move(v);
    if (auto* view = BoundView<DropdownView>()) view->SetOptions(options);
}

// An unchanged index returns at once, which also ends the round trip from the view's listener. For
// a new index the order is store, show, check the range, announce.
void DropdownModel::SetValue(int v)
{
    if (v == value) return;
    value = v;
    auto* view = BoundView<DropdownView>();
    if (!view) return;
    // Shown without a notice: the view's listener is for the user's choices.
    if (Engine::Dropdown* ui = view->dropdown.Get()) ui->SetValueWithoutNotify(v);
    if (!InOptions(v, options)) return;
    // A copy, because a callback may call SetOptions and replace the list while the later
    // callbacks still need the text.
    const std::string option = options[static_cast<std::size_t>(v)];
    onIndexChange.Invoke(v);
    onValueChange.Invoke(option);
    onChange.Invoke(v, option);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value DropdownModel::SavedMembers() const { return IndexMembers<DropdownModel>().ToJson(*this); }

void DropdownModel::PopulateMembers(const Engine::Json::Value& members) { IndexMembers<DropdownModel>().Populate(members, *this); }

ApplyResult DropdownModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    return ApplyOption(*this, text, given);
}

// A model of another kind is ignored and leaves the view as it was. The options go in before the
// index, so that the index has entries to refer to, and the listener is added last, so that only
// later changes reach the model.
void DropdownView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<DropdownModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    SetOptions(own->Options());
    Engine::Dropdown* ui = dropdown.Get();
    if (!ui) return;
    ui->SetValueWithoutNotify(own->Value());
    ui->onValueChanged.AddListener([this](int index) {
        if (model_ && index != model_->Value()) model_->SetValue(index);
    });
}

// The index is read before the entries are cleared and put back without a notice, so replacing the
// texts does not count as a choice. The shown value is refreshed because the same index may now
// stand for another text.
void DropdownView::SetOptions(const std::vector<std::string>& options)
{
    Engine::Dropdown* ui = dropdown.Get();
    if (!ui) return;
    const int index = ui->Value();
    ui->ClearOptions();
    ui->AddOptions(options);
    ui->SetValueWithoutNotify(index);
    ui->RefreshShownValue();
}

// ---------------------------------------------------------------- radio

void RadioModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<RadioView>()) view->ShowLabel(label);
}

void RadioModel::SetOptions(std::vector<std::string> v)
{
    options = std::move(v);
    if (auto* view = BoundView<RadioView>()) view->SetOptions(options);
}

// The value must be stored before SetToggleOn: switching the toggle on can lead to
// OnToggleChanged, which compares the toggle's index with Value() and would otherwise call
// SetValue a second time.
void RadioModel::SetValue(int v)
{
    if (v == value) return;
    value = v;
    auto* view = BoundView<RadioView>();
    if (!view) return;
    view->SetToggleOn(v);
    onChange.Invoke(v);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value RadioModel::SavedMembers() const { return IndexMembers<RadioModel>().ToJson(*this); }

void RadioModel::PopulateMembers(const Engine::Json::Value& members) { IndexMembers<RadioModel>().Populate(members, *this); }

ApplyResult RadioModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    return ApplyOption(*this, text, given);
}

void RadioView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<RadioModel>(model);
    if (!own) return;
    radioModel = own;
    ShowLabel(own->Label());
    SetOptions(own->Options());
    SetToggleOn(own->Value());
}

void RadioView::SetOptions(const std::vector<std::string>& options)
{
    // Toggles destroyed elsewhere are dropped first, so that the size comparisons below count only
    // live ones.
    std::erase_if(toggles, [](const Engine::Handle<Engine::Toggle>& t) { return !t.IsAlive(); });
    Engine::Toggle* templateToggle = toggleTemplate.Get();
    Engine::ToggleGroup* group = toggleGroup.Get();
    while (toggles.size() < options.size() && templateToggle) {
        Engine::Transform* parent = group ? group->GetTransform() : GetTransform();
        Engine::Toggle* made = Engine::Instantiate(templateToggle, parent);
        if (!made) break;
        made->GetGameObject()->SetName("Option" + std::to_string(toggles.size()));
        made->GetGameObject()->SetActive(true);
        // The copy is switched off before it joins the group and gets its listener last, so
        // setting it up neither disturbs the present choice nor reaches OnToggleChanged.
        made->SetIsOnWithoutNotify(false);
        made->SetGroup(group);
        made->onValueChanged.AddListener([this](bool) { OnToggleChanged(); });
        toggles.emplace_back(made);
    }
    while (toggles.size() > options.size()) {
        if (Engine::Toggle* surplus = toggles.back().Get()) {
            // It leaves the group before it is destroyed, so the group no longer counts it.
            surplus->SetGroup(nullptr);
            Engine::Destroy(surplus->GetGameObject());
        }
        toggles.pop_back();
    }
    // Both bounds are needed: without a template, or after a failed copy, there are fewer toggles
    // than options.
    for (std::size_t i = 0; i < toggles.size() && i < options.size(); ++i)
        if (Engine::Toggle* toggle = toggles[i].Get())
            if (auto* text = toggle->GetComponentInChildren<Engine::Text>(true)) text->text = options[i];
}

void RadioView::SetToggleOn(int index)
{
    if (index < 0 || index >= static_cast<int>(toggles.size())) return;
    Engine::Toggle* toggle = toggles[static_cast<std::size_t>(index)].Get();
    if (!toggle) return;
    // The group keeps one toggle on only while it is active; a closed menu's group is not,
    // so the others go off here as well.
    for (std::size_t i = 0; i < toggles.size(); ++i)
        if (Engine::Toggle* other = toggles[i].Get(); other && other != toggle) other->SetIsOnWithoutNotify(false);
    // Switched on only after the others are off. OnToggleChanged takes any toggle that is on and
    // differs from the model as a new choice, so an old one still on would win the value back.
    toggle->SetIsOn(true);
    if (Engine::ToggleGroup* group = toggleGroup.Get()) group->NotifyToggleOn(toggle);
}

// Runs for toggles going on and off alike; only one that is on at an index other than the model's
// changes anything. When the user moves from option 0 to 2, toggle 2 is on while Value() is 0, so
// SetValue(2) follows.
void RadioView::OnToggleChanged()
{
    if (!radioModel) return;
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        Engine::Toggle* toggle = toggles[i].Get();
        if (toggle && toggle->IsOn() && static_cast<int>(i) != radioModel->Value())
            radioModel->SetValue(static_cast<int>(i));
    }
}

// ---------------------------------------------------------------- switch

void SwitchModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<SwitchView>()) view->ShowLabel(label);
}

void SwitchModel::SetValue(int v)
{
    if (v == value) return;
    value = v;
    if (options.empty()) return;
    const int count = static_cast<int>(options.size());
    // With three options, stepping left from 0 passes -1 and stores 2, and stepping right from 2
    // passes 3 and stores 0. Any larger overshoot also lands on the nearest end, not on a
    // remainder: 7 becomes 0.
    if (value < 0) value = count - 1;
    if (value >= count) value = 0;
    auto* view = BoundView<SwitchView>();
    if (!view) return;
    const std::string option = options[static_cast<std::size_t>(value)];
    view->ShowOption(option);
    // Index and option are held in locals so that all callbacks get the same pair, even if one of
    // them sets another value.
    const int index = value;
    onIndexChange.Invoke(index);
    onValueChange.Invoke(option);
    onChange.Invoke(index, option);
    onWidgetValueChanged.Invoke();
}

Engine::Json::Value SwitchModel::SavedMembers() const { return IndexMembers<SwitchModel>().ToJson(*this); }

void SwitchModel::PopulateMembers(const Engine::Json::Value& members) { IndexMembers<SwitchModel>().Populate(members, *this); }

ApplyResult SwitchModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    return ApplyOption(*this, text, given);
}

void SwitchView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<SwitchModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    const auto& options = own->Options();
    // An index outside the options shows an empty text instead of reading past the list.
    ShowOption(InOptions(own->Value(), options) ? options[static_cast<std::size_t>(own->Value())] : std::string());
    if (Engine::Button* left = leftButton.Get())
        left->onClick.AddListener([this] {
            // The buttons pass the neighbouring index without checking it; the wrap at both ends
            // is done by SwitchModel::SetValue.
            if (model_) model_->SetValue(model_->Value() - 1);
        });
    if (Engine::Button* right = rightButton.Get())
        right->onClick.AddListener([this] {
            if (model_) model_->SetValue(model_->Value() + 1);
        });
}

void SwitchView::ShowOption(const std::string& option)
{
    if (Engine::Text* shown = value.Get()) shown->text = option;
}

} // namespace Modules::UaMenu
