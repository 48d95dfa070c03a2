// The menu's tab strip: one header (a Tab) and one page (a TabPanel) per tab, made from
// the templates set in the menu template. Exactly one page shows at a time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"


namespace Modules::UaMenu {

// The icon sprites of the menu template, by name: the lower-case name of the value.
enum class TabIcon { Cart = 0, Cross = 1, Dice = 2, Flask = 3, Gear = 4, Home = 5, Image = 6, Images = 7, Palette = 8, Wrench = 9 };

// "cart", "cross", ... "wrench".
std::string TabIconName(TabIcon icon);

// A tab's header.
class Tab : public Engine::MonoBehaviour {
public:
    // With the header itself, on every click.
    Engine::Signal<Tab*> OnTabClicked;

    Engine::Handle<Engine::GameObject> activeState;
    Engine::Handle<Engine::GameObject> inactiveState;
    std::vector<Engine::Handle<Engine::Image>> icons;
    bool selected = false;
    // The header's button, bound to OnClick.
    Engine::Handle<Engine::Button> button;

    BRIM_FIELDS(activeState, inactiveState, icons, selected, button)

    // Shows the active look for true, the inactive one for false.
    void SetActiveTab(bool value);
    // Every icon image shows the sprite; none changes nothing.
    void SetIcon(const std::shared_ptr<Engine::Sprite>& sprite);
    void OnClick();

    void Awake() override;
};

// A tab's page: the parent of its widgets.
class TabPanel : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> container;

    BRIM_FIELDS(container)

    Engine::Transform* Container() const;
};

class TabsWidget : public Engine::MonoBehaviour {
public:
    // With the index, after every selection.
    Engine::Signal<int> OnTabChanged;

    Engine::Handle<Engine::GameObject> tabTemplate;
    Engine::Handle<Engine::Transform> container;
    Engine::Handle<Engine::GameObject> tabHeaderTemplate;
    Engine::Handle<Engine::Transform> tabsContainer;
    std::vector<std::shared_ptr<Engine::Sprite>> icons;
    std::vector<Engine::Handle<Tab>> tabs;
    std::vector<Engine::Handle<TabPanel>> tabsContainers;
    int selectedTab = -1;

    BRIM_FIELDS(tabTemplate, container, tabHeaderTemplate, tabsContainer, icons)

    // Each adds a header and a (hidden) page, selects the first tab and returns the new
    // tab's index. A name takes the first icon sprite of exactly that name, an index the
    // icon at it; none found leaves the header template's images.
    int AddTab(TabIcon icon);
    int AddTab(int tabIconIndex);
    int AddTab(std::string_view spriteName);
    int AddTab(const std::shared_ptr<Engine::Sprite>& sprite);

    // The page's parent for widgets; an index out of range means page 0, and a strip
    // without pages gets one (without icon) first.
    Engine::Transform* GetTabContainer(int index);
    // Shows page `index` alone and marks its header; ignored outside the pages.
    void SelectTab(int index);
    int SelectedTab() const { return selectedTab; }
    void SetSelectedTab(int index) { SelectTab(index); }
    int TabCount() const { return static_cast<int>(tabsContainers.size()); }

private:
    void OnTabClickedHandler(Tab* tab);
};

} // namespace Modules::UaMenu
