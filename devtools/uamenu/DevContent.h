// The developer (UA) menu's host: a panel with a strip of tab headers and one page per
// tab, into which callers add widgets by handing over a model (WidgetModel.h).
//
// One host exists at a time, made from the resource template "DevMenu" on first use
// (and made afresh once its object was destroyed); it does not outlive its scene. It
// opens on exactly four touches (after the frame's updates) and, as the desktop's way in,
// on F1 once EnableKeyboardShortcut ran; its template's close control closes it. Every
// real change of its open state is announced on OnActiveStateChanged.
//
// Widget values may be kept between runs in "ua_data.json" under the persistent-data
// folder, only while IsSerializationEnabled is on (it is off at start): a saved kind is
// restored when it is added, and the file is written when the menu closes and when the
// application loses focus. The file holds "appVersion" (the application's version)
// first, then one member per saved widget id in adding order; a file of another version
// restores nothing, a malformed one logs "UA data is malformed". It is written to a
// temporary file first and renamed over the old one, so a failed save leaves the old file.
#pragma once

#include "devtools/uamenu/Popup.h"
#include "devtools/uamenu/TabsWidget.h"
#include "devtools/uamenu/WidgetModel.h"
#include "devtools/uamenu/WidgetsConfigStorage.h"
#include "engine/content/Json.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/types/TypeRegistry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"


namespace Modules::UaMenu {

class DevContent : public Engine::MonoBehaviour {
public:
    static constexpr const char* UaDataFilename = "ua_data.json";
    static constexpr const char* UaDataVersionKey = "appVersion";
    // The resource template of the menu.
    static constexpr const char* TemplateName = "DevMenu";
    // Values files larger than this are not read (the menu keeps its defaults).
    static constexpr std::uintmax_t MaxUaDataBytes = 16u * 1024u * 1024u;

    // The menu panel: its object's active state is the open state, its alpha the opacity.
    Engine::Handle<Engine::Image> menuObject;
    Engine::Handle<Engine::Image> tabsBackground;
    Engine::Handle<TabsWidget> tabs;
    Engine::Handle<Popup> popup;
    // Copied when the scene has no UI event system.
    Engine::Handle<Engine::GameObject> eventSystemTemplate;
    // The template's close control, bound to SetActive(false).
    Engine::Handle<Engine::Button> closeButton;

    BRIM_FIELDS(menuObject, tabsBackground, tabs, popup, eventSystemTemplate, closeButton)

    // Every added view and model, in adding order.
    std::vector<Engine::Handle<WidgetView>> views;
    std::vector<WidgetModelPtr> widgets;
    // The tab used when a caller passes a negative tab index.
    int defaultTabIndex = 0;
    int nextIndexForId = 0;
    // The loaded widget values (an empty object until loaded).
    Engine::Json::Value serializedData = Engine::Json::Value::object();

    // The host, made from the template when missing; nullptr (with an error logged) when
    // the content has no "DevMenu", and nullptr (quietly) while the runtime shuts down.
    static DevContent* Instance();
    static bool IsSerializationEnabled();
    // On: loads the values file into the host (widgets already added keep their values).
    static void SetIsSerializationEnabled(bool value);
    // With the new open state, on every real change.
    static Engine::Signal<bool>& OnActiveStateChanged();
    // With the panel's new opacity, when the transparency slider moves.
    static Engine::Signal<float>& OnMenuOpacityChanged();
    // F1 opens the menu (making the host when there is none) or closes it, from now on
    // for the life of the process.
    static void EnableKeyboardShortcut();
    // The values file's path: the persistent-data folder and "ua_data.json".
    static std::string GetUaDataPath();

    // Adds the model's view to page `tabIndex` (negative: the default tab) and returns the
    // model; nothing (and no change) when the kind has no view template.
    template <class T>
    std::shared_ptr<T> AddWidget(std::shared_ptr<T> model, int tabIndex)
    {
        return AddWidget(std::move(model), PageContainer(tabIndex));
    }
    // Adds the model's view under `parent` (widget groups place theirs this way).
    template <class T>
    std::shared_ptr<T> AddWidget(std::shared_ptr<T> model, Engine::Transform* parent)
    {
        static_assert(std::is_base_of_v<WidgetModel, T>, "AddWidget takes a widget model");
        if (!model) return nullptr;
        const std::string kind = Engine::TypeOf<T>()->Name();
        if (!AddWidgetOfKind(model, WidgetsConfigStorage::Instance().GetTemplate<T>(), kind, parent)) return nullptr;
        return model;
    }

    void SetDefaultTabIndex(int tabIndex) { defaultTabIndex = tabIndex; }
    // Opens (true) or closes the menu; nothing when it already is so.
    void SetActive(bool state);
    bool IsActive() const;
    // Destroys the view and forgets the model of the first widget with each id; unknown
    // ids are skipped.
    void RemoveWidgets(const std::vector<std::string>& widgetIds);

    // Ready-made widgets: the panel's opacity ("transparency_slider"; it leaves the panel
    // fully transparent), the build information, and "Сохранить" / "Загрузить"
    // ("save_button").
    void AddTransparencySlider(int tabIndex);
    void AddBuildInfoWidget(int tabIndex);
    void AddSaveLoadButtons(int tabIndex);

    // Writes the values file, whether or not persistence is on.
    void SaveData() { SaveUaData(); }
    // Loads the values file and restores every saved widget in adding order, whether or
    // not persistence is on.
    void LoadData();
    void LoadUaData();
    void SaveUaData();
    // Copies the loaded values of the model's id into it, through its setters; a value
    // that does not fit is logged as a warning (the members before it stay set).
    void PopulateWidget(WidgetModel& model);

    // For scripts: the first widget in adding order whose label or button text is `text`
    // takes the value (see each kind's Apply); NotThisWidget when no widget answers.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value);

    TabsWidget* Tabs() const;

    void Awake() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;

private:
    Engine::Transform* PageContainer(int tabIndex);
    bool AddWidgetOfKind(const WidgetModelPtr& model, Engine::GameObject* viewTemplate, const std::string& kind,
                         Engine::Transform* parent);
    void SetPanelAlpha(float alpha);
};

} // namespace Modules::UaMenu
