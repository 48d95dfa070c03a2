// A widget that may stand for no value: it sits inside a widget group of its own, and a
// collapsed group means "absent". The group and the widget are added to the host when
// the wrapper is made.
#pragma once

#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/WidgetGroup.h"

#include <functional>
#include <memory>
#include <string>

namespace Modules::UaMenu {

template <class T>
class NullableWidget {
public:
    // A group labelled `label`, collapsed when `nullAtStart`, whose changes call
    // `onChange`, added on `tabIndex` of the host; `onChange` also runs after every value
    // change of the widget, which is added inside the group.
    NullableWidget(std::string label, bool nullAtStart, std::shared_ptr<T> widgetModel, std::function<void()> onChange,
                   int tabIndex)
        : group(std::make_shared<WidgetGroupModel>()), widget(std::move(widgetModel))
    {
        group->SetLabel(std::move(label));
        group->SetIsCollapsed(nullAtStart);
        group->onChange = [onChange](bool) {
            if (onChange) onChange();
        };
        if (DevContent* host = DevContent::Instance()) host->AddWidget(group, tabIndex);
        if (widget) {
            widget->onWidgetValueChanged += onChange;
            group->AddWidget(widget);
        }
    }

    // The widget while the group is open; none (false) while it is collapsed.
    bool TryGetWidget(std::shared_ptr<T>& out) const
    {
        if (group->IsCollapsed()) {
            out.reset();
            return false;
        }
        out = widget;
        return true;
    }

    std::shared_ptr<WidgetGroupModel> group;
    std::shared_ptr<T> widget;
};

} // namespace Modules::UaMenu
