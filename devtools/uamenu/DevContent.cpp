/*
 * Runs the developer menu's single host and turns widget models into views on its tab pages. The
 * host is made on first request and remembered, with the persistence switch, in one process-wide
 * state that is cleared at runtime shutdown. An added model goes from the header's AddWidget
 * through the page lookup to AddWidgetOfKind, which instantiates the view and appends view and
 * model to two lists kept in step. Opening and closing go through SetActive, which announces the
 * change and, with persistence on, saves after a close.
 */
#include "devtools/uamenu/DevContent.h"

#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/CompositeWidgets.h"
#include "devtools/uamenu/DevMenuHost.h"
#include "devtools/uamenu/Popup.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TabsWidget.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

using Modules::UaMenu::DevContent;
BRIM_COMPONENT(DevContent, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

struct HostState {
    Engine::Handle<DevContent> instance;
    bool isSerializationEnabled = false;
    bool shutdownHooked = false;
    // From the runtime's shutdown to the next start: an object's teardown that asks for the
    // menu gets none, so nothing is made in a scene that is being destroyed.
    bool shuttingDown = false;
};

HostState& State()
{
    static HostState state;
    // The flag is raised before connecting. The handlers call State() themselves, and they find
    // the flag set and do not connect a second time.
    if (!state.shutdownHooked) {
        state.shutdownHooked = true;
        // A new runtime starts with no host and with persistence off, as a new process does.
        Engine::Runtime::ShuttingDown().Connect([] {
            State().instance.Reset();
            State().isSerializationEnabled = false;
            State().shuttingDown = true;
        });
        Engine::Runtime::Initialized().Connect([] { State().shuttingDown = false; });
    }
    return state;
}

// Hooked at start-up, so that even a first request made during a shutdown sees it.
const bool stateHooked = (State(), true);

} // namespace

// ---------------------------------------------------------------- the one host

DevContent* DevContent::Instance()
{
    HostState& state = State();
    if (DevContent* alive = state.instance.Get()) return alive;
    if (state.shuttingDown) return nullptr;
    Engine::GameObject* menuTemplate = Engine::Resources::LoadPrefab(TemplateName);
    DevContent* host = nullptr;
    // The template is checked for DevContent before it is copied, so a wrong prefab leaves no
    // stray object in the scene.
    if (menuTemplate && menuTemplate->GetComponent<DevContent>())
        if (Engine::GameObject* made = Engine::Instantiate(menuTemplate)) host = made->GetComponent<DevContent>();
    if (!host) {
        Engine::Debug::LogError(std::string("[DevContent] The menu template '") + TemplateName +
                                "' is missing from the resources or has no DevContent");
        return nullptr;
    }
    // Recorded before the event system is copied, so a nested call to Instance() from there finds
    // this host instead of making another. The event system is looked for only when a host is
    // made, as later requests return at the top.
    state.instance = Engine::Handle<DevContent>(host);
    if (!Engine::EventSystem::current)
        if (Engine::GameObject* events = host->eventSystemTemplate.Get()) {
            Engine::GameObject* made = Engine::Instantiate(events);
            made->SetActive(true);
        }
    return host;
}

bool DevContent::IsSerializationEnabled() { return State().isSerializationEnabled; }

void DevContent::SetIsSerializationEnabled(bool value)
{
    // Switching off leaves the loaded values in memory; it stops the restore on adding and the
    // saves on close and on focus loss.
    State().isSerializationEnabled = value;
    if (!value) return;
    if (DevContent* host = Instance()) host->LoadUaData();
}

Engine::Signal<bool>& DevContent::OnActiveStateChanged()
{
    static Engine::Signal<bool> signal;
    return signal;
}

Engine::Signal<float>& DevContent::OnMenuOpacityChanged()
{
    static Engine::Signal<float> signal;
    return signal;
}

void DevContent::EnableKeyboardShortcut()
{
    // The static local registers the system once, however often this is called.
    static const Engine::Runtime::SystemId system =
        Engine::Runtime::AddSystem(Engine::FramePhase::LateUpdate, 100, "uamenu.shortcut", [] {
            if (!Engine::Input::GetKeyDown(Engine::KeyCode::F1)) return;
            // A scene that runs the older menu gives F1 to it.
            if (DevMenu::DevCanvas::Live()) return;
            if (DevContent* host = Instance()) host->SetActive(!host->IsActive());
        });
    (void)system;
}

// ---------------------------------------------------------------- open and close

void DevContent::Awake()
{
    if (Engine::Button* close = closeButton.Get()) close->onClick.AddListener([this] { SetActive(false); });
}

void DevContent::LateUpdate()
{
    // Four resting fingers repeat this call every frame, but SetActive returns at once when the
    // menu is already open, so the opening is announced once.
    if (Engine::Input::TouchCount() == 4) SetActive(true);
}

void DevContent::OnApplicationFocus(bool focused)
{
    if (!focused && IsSerializationEnabled()) SaveUaData();
}

bool DevContent::IsActive() const
{
    const Engine::Image* panel = menuObject.Get();
    return panel && panel->GetGameObject()->ActiveSelf();
}

void DevContent::SetActive(bool state)
{
    Engine::Image* panel = menuObject.Get();
    // Without a panel nothing is announced or saved. The comparison with the current state is what
    // makes the signal fire on real changes only.
    if (!panel || panel->GetGameObject()->ActiveSelf() == state) return;
    panel->GetGameObject()->SetActive(state);
    // Listeners run before the save, so widget values they change while the menu closes are
    // written too.
    OnActiveStateChanged().Emit(state);
    if (!state && IsSerializationEnabled()) SaveUaData();
}

TabsWidget* DevContent::Tabs() const { return tabs.Get(); }

// ---------------------------------------------------------------- widgets

Engine::Transform* DevContent::PageContainer(int tabIndex)
{
    // With the default tab at 0, an index of -1 gives page 0. Without a tab strip the result is
    // nullptr, which AddWidgetOfKind answers with false and no log entry.
    TabsWidget* strip = tabs.Get();
    return strip ? strip->GetTabContainer(tabIndex < 0 ? defaultTabIndex : tabIndex) : nullptr;
}

bool DevContent::AddWidgetOfKind(const WidgetModelPtr& model, Engine::GameObject* viewTemplate, const std::string& kind,
                                 Engine::Transform* parent)
{
    if (!viewTemplate) {
        Engine::Debug::LogError("[DevContent] No view template is registered for " + kind + ": the widget is not added");
        return false;
    }
    Engine::GameObject* made = parent ? Engine::Instantiate(viewTemplate, parent) : nullptr;
    WidgetView* view = made ? made->GetComponent<WidgetView>() : nullptr;
    if (!view) {
        // A copy without a WidgetView is destroyed at once, so a refused widget leaves nothing on
        // the page.
        if (made) Engine::DestroyImmediate(made);
        return false;
    }
    // The counter moves only for models without an id: unnamed, "save_button", unnamed gives
    // "widget_1", "save_button", "widget_2". Saved values are found by id, so unnamed widgets have
    // to be added in the same order on each run to get their own values back.
    if (model->id.empty()) model->id = "widget_" + std::to_string(++nextIndexForId);
    // Scripts and dumps name a widget by its id ("widget_3/Button").
    made->SetName(model->id);
    model->widgetInstance = Engine::Handle<WidgetView>(view);
    view->Init(model);
    // Both lists grow together, so one index names a view and its model. Restoring comes last,
    // when the view is initialised and the model is listed.
    views.emplace_back(view);
    widgets.push_back(model);
    if (model->ShouldBeSerialized() && IsSerializationEnabled()) PopulateWidget(*model);
    return true;
}

void DevContent::RemoveWidgets(const std::vector<std::string>& widgetIds)
{
    for (const std::string& id : widgetIds) {
        const auto found = std::find_if(widgets.begin(), widgets.end(), [&](const WidgetModelPtr& m) { return m->id == id; });
        if (found == widgets.end()) continue;
        // The index found in widgets is used on views as well, and is taken before either list is
        // changed. With ids a, b, c, removing b gives 1 and drops the second entry of both. An
        // entry whose view is already gone is still dropped.
        const auto at = found - widgets.begin();
        if (WidgetView* view = views[static_cast<std::size_t>(at)].Get()) Engine::Destroy(view->GetGameObject());
        views.erase(views.begin() + at);
        widgets.erase(found);
    }
}

ApplyResult DevContent::Apply(std::string_view text, const std::optional<std::string>& value)
{
    // A callback may add or remove widgets: walk a copy.
    const std::vector<WidgetModelPtr> models = widgets;
    // The first model that recognises the text ends the search, whatever its result. The copy
    // shares ownership, so a model removed by a callback stays valid until the walk ends.
    for (const WidgetModelPtr& model : models) {
        const ApplyResult result = model->Apply(text, value);
        if (result != ApplyResult::NotThisWidget) return result;
    }
    return ApplyResult::NotThisWidget;
}

// ---------------------------------------------------------------- ready-made widgets

void DevContent::SetPanelAlpha(float alpha)
{
    // Either image may be missing. Only the alpha is written, so the colours stay as the template
    // set them.
    for (Engine::Image* image : {menuObject.Get(), tabsBackground.Get()})
        if (image) image->color.a = alpha;
}

void DevContent::AddTransparencySlider(int tabIndex)
{
    auto slider = std::make_shared<SliderModel>();
    slider->id = "transparency_slider";
    slider->SetLabel("Прозрачность меню");
    slider->SetMin(0.0f);
    slider->SetMax(1.0f);
    slider->SetValue(1.0f);
    // Connected after the range and the starting value are set, so setting those does not touch
    // the panel.
    slider->onChange = [this](float value) {
        SetPanelAlpha(value);
        OnMenuOpacityChanged().Emit(value);
    };
    // Moves the slider from 1 to 0 with the handler in place, so the new opacity reaches the panel
    // and the listeners. If the widget is refused, the panel keeps its opacity.
    if (AddWidget(slider, tabIndex)) slider->SetValue(0.0f);
}

void DevContent::AddBuildInfoWidget(int tabIndex) { AddWidget(std::make_shared<BuildInfoModel>(), tabIndex); }

void DevContent::AddSaveLoadButtons(int tabIndex)
{
    // One model carries both buttons, so removing "save_button" takes the load button away too.
    auto buttons = std::make_shared<DoubleButtonModel>();
    buttons->id = "save_button";
    buttons->SetMainButton("Сохранить");
    buttons->SetSecondaryButton("Загрузить");
    buttons->onMainButtonClick = [this] { SaveData(); };
    buttons->onSecondaryButtonClick = [this] { LoadData(); };
    AddWidget(buttons, tabIndex);
}

} // namespace Modules::UaMenu
