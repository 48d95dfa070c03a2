/*
 * Opens and closes a group of widgets from code, a script or the header's toggle. All three reach
 * the model's SetIsCollapsed, which stores the state, has the bound view show or hide the group
 * part, and then runs the callbacks. The toggle has the opposite sense to the model: on means
 * open, so the state is negated on each crossing.
 */
#include "devtools/uamenu/WidgetGroup.h"

#include "devtools/uamenu/internal/WidgetValues.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Toggle.h"

using Modules::UaMenu::WidgetGroupModel;
using Modules::UaMenu::WidgetGroupView;
BRIM_TYPE(WidgetGroupModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(WidgetGroupView, "Modules.UaMenu")

namespace Modules::UaMenu {

void WidgetGroupModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<WidgetGroupView>()) view->ShowLabel(label);
}

void WidgetGroupModel::SetIsCollapsed(bool value)
{
    isCollapsed = value;
    auto* view = BoundView<WidgetGroupView>();
    if (!view) return;
    // Also moves the header's toggle, without notifying; a notification would come back here
    // through SetActive and run the callbacks again.
    view->ShowGroup(!value);
    onChange.Invoke(value);
}

// Null until a view is bound, so the group itself must be added to the host before its widgets.
Engine::Transform* WidgetGroupModel::Container() const
{
    auto* view = BoundView<WidgetGroupView>();
    return view ? view->container.Get() : nullptr;
}

ApplyResult WidgetGroupModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    if (text != label) return ApplyResult::NotThisWidget;
    const auto collapsed = given ? Internal::ParseBool(*given) : std::nullopt;
    if (!collapsed) return ApplyResult::DoesNotFit;
    SetIsCollapsed(*collapsed);
    return ApplyResult::Applied;
}

void WidgetGroupView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<WidgetGroupModel>(model);
    if (!own) return;
    groupModel = own;
    ShowLabel(own->Label());
    ShowGroup(!own->IsCollapsed());
    if (Engine::Toggle* toggle = headerToggle.Get()) {
        toggle->SetIsOnWithoutNotify(!own->IsCollapsed());
        toggle->onValueChanged.AddListener([this](bool state) { SetActive(state); });
    }
}

void WidgetGroupView::SetActive(bool state)
{
    if (groupModel) groupModel->SetIsCollapsed(!state);
}

void WidgetGroupView::ShowGroup(bool shown)
{
    if (Engine::GameObject* part = groupObject.Get()) part->SetActive(shown);
    if (Engine::Toggle* toggle = headerToggle.Get()) toggle->SetIsOnWithoutNotify(shown);
}

} // namespace Modules::UaMenu
