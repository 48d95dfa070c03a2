/*
 * Builds a strip of tabs at run time and switches between their pages. The AddTab overloads turn
 * their argument into a sprite and end in the sprite overload, which makes a header and a page and
 * stores them at the same index of two parallel vectors. A click runs from the button through the
 * header's signal to the strip, which looks up the header's index and selects the page at it, so
 * both vectors must keep the same order.
 */
#include "devtools/uamenu/TabsWidget.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using Modules::UaMenu::Tab;
using Modules::UaMenu::TabPanel;
using Modules::UaMenu::TabsWidget;
BRIM_COMPONENT(Tab, "Modules.UaMenu")
BRIM_COMPONENT(TabPanel, "Modules.UaMenu")
BRIM_COMPONENT(TabsWidget, "Modules.UaMenu")

namespace Modules::UaMenu {

std::string TabIconName(TabIcon icon)
{
    static const char* const names[] = {"cart", "cross", "dice", "flask", "gear", "home", "image", "images", "palette", "wrench"};
    const int index = static_cast<int>(icon);
    return index >= 0 && index < 10 ? names[index] : "";
}

// ---------------------------------------------------------------- header

void Tab::Awake()
{
    if (Engine::Button* ui = button.Get()) ui->onClick.AddListener([this] { OnClick(); });
}

void Tab::SetActiveTab(bool value)
{
    selected = value;
    if (Engine::GameObject* on = activeState.Get()) on->SetActive(value);
    if (Engine::GameObject* off = inactiveState.Get()) off->SetActive(!value);
}

void Tab::SetIcon(const std::shared_ptr<Engine::Sprite>& sprite)
{
    if (!sprite) return;
    for (const auto& icon : icons)
        if (Engine::Image* image = icon.Get()) image->sprite = sprite;
}

void Tab::OnClick() { OnTabClicked.Emit(this); }

// ---------------------------------------------------------------- page

Engine::Transform* TabPanel::Container() const
{
    Engine::Transform* own = container.Get();
    return own ? own : GetTransform();
}

// ---------------------------------------------------------------- strip

int TabsWidget::AddTab(TabIcon icon) { return AddTab(std::string_view(TabIconName(icon))); }

int TabsWidget::AddTab(int tabIconIndex)
{
    // An index outside the icons still adds a tab, only without a sprite: with 3 icons, 2 takes
    // the last one and 3 passes null.
    const bool inside = tabIconIndex >= 0 && tabIconIndex < static_cast<int>(icons.size());
    return AddTab(inside ? icons[static_cast<std::size_t>(tabIconIndex)] : nullptr);
}

int TabsWidget::AddTab(std::string_view spriteName)
{
    for (const auto& icon : icons)
        if (icon && icon->Name() == spriteName) return AddTab(icon);
    return AddTab(std::shared_ptr<Engine::Sprite>());
}

int TabsWidget::AddTab(const std::shared_ptr<Engine::Sprite>& sprite)
{
    Engine::Transform* headers = tabsContainer.Get() ? tabsContainer.Get() : GetTransform();
    Engine::Transform* pages = container.Get() ? container.Get() : GetTransform();
    Engine::GameObject* header = tabHeaderTemplate.Get() ? Engine::Instantiate(tabHeaderTemplate.Get(), headers)
                                                         : Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Tab", headers);
    // Taken before either vector grows, so it is the new tab's index: the third tab gives Tab2 and
    // Page2.
    const int index = static_cast<int>(tabs.size());
    header->SetName("Tab" + std::to_string(index));
    // A template may bring its own Tab; one is added only when the header has none.
    Tab* tab = header->GetComponent<Tab>();
    if (!tab) tab = header->AddComponent<Tab>();
    tab->OnTabClicked.Connect([this](Tab* clicked) { OnTabClickedHandler(clicked); });
    tab->SetIcon(sprite);
    tabs.emplace_back(tab);

    Engine::GameObject* page = tabTemplate.Get() ? Engine::Instantiate(tabTemplate.Get(), pages)
                                                 : Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Page", pages);
    page->SetName("Page" + std::to_string(index));
    page->SetActive(false);
    TabPanel* panel = page->GetComponent<TabPanel>();
    if (!panel) panel = page->AddComponent<TabPanel>();
    tabsContainers.emplace_back(panel);

    // Selection goes back to the first tab on each addition, and listeners get index 0 even when,
    // say, 2 is returned. This must follow both insertions, since SelectTab checks its range
    // against the stored pages.
    SelectTab(0);
    return static_cast<int>(tabs.size()) - 1;
}

Engine::Transform* TabsWidget::GetTabContainer(int index)
{
    // The fallback comes before the empty check: index 5 on an empty strip becomes 0, and the page
    // added next is the one at 0.
    if (index < 0 || index >= TabCount()) index = 0;
    if (tabsContainers.empty()) AddTab(std::shared_ptr<Engine::Sprite>());
    TabPanel* panel = tabsContainers[static_cast<std::size_t>(index)].Get();
    return panel ? panel->Container() : nullptr;
}

void TabsWidget::SelectTab(int index)
{
    if (index < 0 || index >= TabCount()) return;
    for (std::size_t i = 0; i < tabsContainers.size(); ++i)
        if (TabPanel* panel = tabsContainers[i].Get()) panel->GetGameObject()->SetActive(static_cast<int>(i) == index);
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (Tab* tab = tabs[i].Get()) tab->SetActiveTab(static_cast<int>(i) == index);
    // Stored before the signal, so a listener that asks for the selected tab gets the new one.
    // Selecting the current tab again also emits.
    selectedTab = index;
    OnTabChanged.Emit(index);
}

void TabsWidget::OnTabClickedHandler(Tab* tab)
{
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].Get() == tab) {
            SelectTab(static_cast<int>(i));
            return;
        }
}

} // namespace Modules::UaMenu
