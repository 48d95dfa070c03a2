// Widget groups: a header with a label and a toggle over a part that holds other
// widgets and opens and closes. Never saved.
#pragma once

#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/WidgetModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Toggle.h"


namespace Modules::UaMenu {

class WidgetGroupView;

class WidgetGroupModel : public WidgetModel {
public:
    // With a bound view, after every IsCollapsed set (equal or not): onChange(IsCollapsed).
    Action<bool> onChange;

    bool ShouldBeSerialized() const override { return shouldBeSerialized; }
    void SetShouldBeSerialized(bool value) override { shouldBeSerialized = value; }

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    bool IsCollapsed() const { return isCollapsed; }
    // No equality test: with a bound view the group part is hidden (true) or shown and
    // onChange runs each time.
    void SetIsCollapsed(bool value);

    // Adds the widget inside the group (through the host, under the group's container)
    // while the group's view is bound; otherwise adds nothing and returns nothing.
    template <class T>
    std::shared_ptr<T> AddWidget(std::shared_ptr<T> widget)
    {
        Engine::Transform* parent = Container();
        if (!parent) return nullptr;
        DevContent* host = DevContent::Instance();
        return host ? host->AddWidget(std::move(widget), parent) : nullptr;
    }

    // "true" collapses the group, "false" opens it.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    Engine::Transform* Container() const;

    bool shouldBeSerialized = false;
    std::string label;
    bool isCollapsed = false;
};

class WidgetGroupView : public WidgetView {
public:
    // The parent of the group's widgets.
    Engine::Handle<Engine::Transform> container;
    // The part shown while the group is open.
    Engine::Handle<Engine::GameObject> groupObject;
    // The header's toggle, bound to SetActive.
    Engine::Handle<Engine::Toggle> headerToggle;

    BRIM_FIELDS_DERIVED(WidgetView, container, groupObject, headerToggle)

    void Init(const WidgetModelPtr& model) override;
    // The header's toggle: open (true) or collapse the group.
    void SetActive(bool state);
    void ShowGroup(bool shown);

private:
    std::shared_ptr<WidgetGroupModel> groupModel;
};

} // namespace Modules::UaMenu
