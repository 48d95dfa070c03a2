/*
 * Keeps a colour model and its picker in step in both directions. A change of the model is stored,
 * pushed to the picker and then announced; a change made in the picker comes back through its
 * listener into the same setter. The setter's test for an equal colour is what ends that loop.
 * Without a bound view the model stores the value and announces nothing.
 */
#include "devtools/uamenu/ColorWidget.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"

using Modules::UaMenu::ColorModel;
using Modules::UaMenu::ColorView;
BRIM_TYPE(ColorModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(ColorView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

// The collapsed state has no entry here, so it is neither saved nor restored. Restoring goes
// through the setters, so a bound view follows.
const Corvel::MemberTable<ColorModel>& Members()
{
    using Corvel::MemberJson::String;
    static const auto table =
        Corvel::MemberTable<ColorModel>()
            .Add("Label", [](const ColorModel& m) { return Internal::Json(m.Label()); },
                 [](ColorModel& m, const Internal::Json& v) { m.SetLabel(String(v, "Label")); })
            .Add("Value", [](const ColorModel& m) { return Internal::ColorToJson(m.Value()); },
                 [](ColorModel& m, const Internal::Json& v) { m.SetValue(Internal::ColorFromJson(v, "Value")); })
            .Add("DefaultColor", [](const ColorModel& m) { return Internal::ColorToJson(m.DefaultColor()); },
                 [](ColorModel& m, const Internal::Json& v) { m.SetDefaultColor(Internal::ColorFromJson(v, "DefaultColor")); });
    return table;
}

} // namespace

void ColorModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<ColorView>()) view->ShowLabel(label);
}

void ColorModel::SetValue(const Engine::Color& v)
{
    if (v == value) return;
    // Stored before the picker is told, so a notification that brings the same colour back finds
    // nothing to change.
    value = v;
    auto* view = BoundView<ColorView>();
    if (!view) return;
    if (Engine::ColorPicker* picker = view->colorPicker.Get()) picker->SetCurrentColor(v);
    // A copy, so a handler that sets another colour does not alter the one later handlers receive.
    const Engine::Color shown = value;
    onChange.Invoke(shown);
    onWidgetValueChanged.Invoke();
}

void ColorModel::SetIsCollapsed(bool v)
{
    isCollapsed = v;
    if (auto* view = BoundView<ColorView>()) view->SetEditorState(!v);
}

Engine::Json::Value ColorModel::SavedMembers() const { return Members().ToJson(*this); }

void ColorModel::PopulateMembers(const Engine::Json::Value& members) { Members().Populate(members, *this); }

ApplyResult ColorModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    // Missing and unparsable text both end as nullopt and leave the value alone. A colour equal to
    // the current one still counts as applied.
    const auto color = given ? Internal::ParseColor(*given) : std::nullopt;
    if (!color) return ApplyResult::DoesNotFit;
    SetValue(*color);
    return ApplyResult::Applied;
}

void ColorView::Init(const WidgetModelPtr& given)
{
    auto own = std::dynamic_pointer_cast<ColorModel>(given);
    if (!own) return;
    model = own;
    ShowLabel(own->Label());
    Engine::ColorPicker* picker = colorPicker.Get();
    // Shown without notifying, so opening the view does not count as an edit.
    if (picker) picker->SetCurrentColorWithoutNotify(own->Value());
    if (Engine::Slider* alpha = alphaSlider.Get()) {
        alpha->SetMinValue(0.0f);
        alpha->SetMaxValue(1.0f);
        alpha->SetValueWithoutNotify(own->Value().a);
        // The slider does not write to the model itself; it changes the picker, whose listener
        // below passes on the whole colour.
        alpha->onValueChanged.AddListener([this](float a) {
            if (Engine::ColorPicker* p = colorPicker.Get()) p->SetAlpha(a);
        });
    }
    if (picker)
        picker->onValueChanged.AddListener([this](const Engine::Color& color) {
            if (model && color != model->Value()) model->SetValue(color);
        });
    if (Engine::Button* revert = revertButton.Get()) revert->onClick.AddListener([this] { RevertColor(); });
    if (Engine::Button* expand = expandButton.Get())
        expand->onClick.AddListener([this] {
            if (model) model->SetIsCollapsed(!model->IsCollapsed());
        });
    SetEditorState(!own->IsCollapsed());
}

void ColorView::SetEditorState(bool expanded)
{
    if (Engine::GameObject* editor = colorEditorObject.Get()) editor->SetActive(expanded);
    if (auto* layout = GetGameObject()->GetComponent<Engine::LayoutElement>())
        layout->minHeight = expanded ? expandedHeight : initialHeight;
}

void ColorView::RevertColor()
{
    // Going through the setter makes the picker and the handlers follow.
    if (model) model->SetValue(model->DefaultColor());
}

} // namespace Modules::UaMenu
