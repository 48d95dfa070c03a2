// The older developer menu: a single page of widgets that a content object describes in
// code, shown on a canvas made from the resource "DevCanvas". A content object collects
// widget records in order (every one starts with the menu-transparency slider);
// DevMenuManager::Initialize turns each record into a view on the menu's panel. The
// floating button (which can be dragged about; a drag never counts as a click), four
// fingers lifted in one frame and F1 open the panel; its close button hides it again.
//
// The canvas lives in the current scene: the first Initialize or HideDevMenu makes it, and
// it is made afresh after it was destroyed.
#pragma once

#include "devtools/uamenu/DevMenuWidgets.h"
#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::DevMenu {

class BaseDevContent {
public:
    static constexpr const char* TransparencyLabel = "Прозрачность меню";

    BaseDevContent();
    virtual ~BaseDevContent();
    BaseDevContent(const BaseDevContent&) = delete;
    BaseDevContent& operator=(const BaseDevContent&) = delete;

    // In adding order; never removed.
    std::vector<WidgetPtr> Widgets;

    // With the menu's new opacity (0..1).
    static Engine::Signal<float>& OnChangeMenuOpacity();

    virtual void DevMenuSettings_OnOutlineColorChanged();
    virtual void ChangeMenuOpacity(float value);
    // Derived content learns here when the menu opens (true) or closes.
    virtual void DevCanvas_OnDevContentEnable(bool isShowing);

    BaseDevContent& AddButtonWidget(const std::string& label, const std::string& text, std::function<void()> onClick);
    BaseDevContent& AddColorWidget(const std::string& label, const Engine::Color& currentColor,
                                   std::function<void(const Engine::Color&)> onChange);
    BaseDevContent& AddDropdownWidget(const std::string& label, const std::vector<std::string>& options,
                                      std::function<void(int)> onChange, int selectedIndex, const std::string& widgetName);
    BaseDevContent& AddRadiobuttonsWidget(const std::string& label, const std::vector<std::string>& options,
                                          std::function<void(int)> onChange, int selectedIndex);
    BaseDevContent& AddColorSchemeWidget(std::function<void(const Engine::Color&, int)> onChange);
    BaseDevContent& AddStaticCameraPresetsWidget();
    BaseDevContent& AddInputWidget(const std::string& label, std::function<void(const std::string&)> setValue);
    BaseDevContent& AddInputWidget(const std::string& label, const std::string& defaultValue,
                                   std::function<void(const std::string&)> setValue);
    BaseDevContent& AddInputIntWidget(const std::string& label, std::function<void(int)> setValue);
    BaseDevContent& AddInputIntWidget(const std::string& label, int defaultValue, std::function<void(int)> setValue);
    BaseDevContent& AddInputFloatWidget(const std::string& label, std::function<void(float)> setValue);
    BaseDevContent& AddInputFloatWidget(const std::string& label, float defaultValue, std::function<void(float)> setValue);
    BaseDevContent& AddSwitchWidget(const std::string& label, const std::vector<std::string>& items, int currentIndex,
                                    std::function<void(const std::string&)> onValueChange);
    BaseDevContent& AddSwitchWidget(const std::string& label, const std::vector<std::string>& items, int currentIndex,
                                    std::function<void(int)> onIndexChange);
    BaseDevContent& AddSwitchWidget(const std::string& label, const std::vector<std::string>& items, int currentIndex,
                                    std::function<void(int, const std::string&)> onChange);
    BaseDevContent& AddTumblerWidget(const std::string& label, bool isOn, std::function<void(bool)> onChange);
    BaseDevContent& AddSeparator(const std::string& label);
    BaseDevContent& AddSlider(const std::string& label, float value, float minValue, float maxValue,
                              std::function<void(float)> onChange);
    // Appends any record (tests hand in kinds of their own, or an empty entry).
    BaseDevContent& AddRecord(WidgetPtr record)
    {
        Widgets.push_back(std::move(record));
        return *this;
    }

    // The first record named `widgetInstanceName` that has a view: that view's T; else null.
    template <class T>
    T* GetWidget(const std::string& widgetInstanceName) const
    {
        for (const WidgetPtr& record : Widgets) {
            if (!record || record->InstanceName() != widgetInstanceName) continue;
            Engine::GameObject* view = record->InstantiatedWidget();
            return view ? view->GetComponent<T>() : nullptr;
        }
        return nullptr;
    }

private:
    Engine::SignalToken enableToken_ = 0;
    Engine::SignalToken outlineToken_ = 0;
};

// Content with a few common switches; derived classes say what they do.
class OptionalDevContent : public BaseDevContent {
public:
    OptionalDevContent(const std::vector<std::string>& backgrounds, int currentIndex, const Engine::Color& currentColor);

    virtual void OnUnlockAll() = 0;
    virtual void OnChangeUIUX(bool isActive) = 0;
    virtual void OnChangeBackground(const std::string& backgroundName) = 0;
    virtual void OnChangeBackgroundColor(const Engine::Color& backgroundColor) = 0;
};

// An asset of the resources, loaded on first use and kept; a failed load is tried again.
template <class T>
class ResourceAsset {
public:
    explicit ResourceAsset(std::string resourcePath) : path(std::move(resourcePath)) {}
    std::string path;
    std::shared_ptr<T> asset;

    const std::shared_ptr<T>& Value()
    {
        if (!asset) asset = Engine::Resources::Load<T>(path);
        return asset;
    }
};

// A template of the resources and its one live copy at the scene root.
template <class T>
class ResourceSceneObject {
public:
    explicit ResourceSceneObject(std::string resourcePath) : path(std::move(resourcePath)) {}
    std::string path;
    Engine::Handle<Engine::GameObject> asset;
    Engine::Handle<Engine::GameObject> instance;

    Engine::GameObject* Value()
    {
        if (!asset.IsAlive()) asset = Engine::Handle<Engine::GameObject>(Engine::Resources::LoadPrefab(path));
        return asset.Get();
    }
    // Nothing while the copy lives; else a new copy. Engine::InvalidOperationException,
    // naming the resource, when there is no template.
    void Instantiate();
    T* Instance()
    {
        Instantiate();
        Engine::GameObject* live = instance.Get();
        return live ? live->GetComponent<T>() : nullptr;
    }
};

class DraggableButton : public Engine::MonoBehaviour, public Engine::IDragHandler, public Engine::IEndDragHandler {
public:
    std::function<void()> OnClick;
    Engine::Color imageStartColor;

    Engine::Button* GetButton();
    Engine::Image* GetImage();
    void Click();

    void Awake() override;
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData& eventData) override;

private:
    Engine::Handle<Engine::Button> button_;
    Engine::Handle<Engine::Image> image_;
    Engine::UiListenerId clickListener_ = 0;
};

class DevMenu : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<Engine::Transform> widgetsParent;
    // May be missing: opacity changes are then ignored.
    Engine::Handle<Engine::Image> opacityImage;
    Engine::Handle<Engine::GameObject> buttonTemplate;
    Engine::Handle<Engine::GameObject> switchTemplate;
    Engine::Handle<Engine::GameObject> colorTemplate;
    Engine::Handle<Engine::GameObject> inputTemplate;
    Engine::Handle<Engine::GameObject> tumblerTemplate;
    Engine::Handle<Engine::GameObject> separatorTemplate;
    Engine::Handle<Engine::GameObject> sliderTemplate;
    Engine::Handle<Engine::GameObject> cameraUtilsTemplate;
    Engine::Handle<Engine::GameObject> colorSchemesTemplate;
    Engine::Handle<Engine::GameObject> dropdownTemplate;
    Engine::Handle<Engine::GameObject> radioButtonsTemplate;

    BRIM_FIELDS(closeButton, widgetsParent, opacityImage, buttonTemplate, switchTemplate, colorTemplate, inputTemplate,
                tumblerTemplate, separatorTemplate, sliderTemplate, cameraUtilsTemplate, colorSchemesTemplate,
                dropdownTemplate, radioButtonsTemplate)

    std::function<void()> OnClose;

    // The opacity image keeps its colour and takes this alpha.
    void SetOpacity(float value);

    void AddButton(ButtonWidget& record);
    void AddColor(ColorWidget& record);
    void AddInputField(InputWidget& record);
    void AddSwitcher(SwitchWidget& record);
    void AddTumbler(TumblerWidget& record);
    void AddSeparator(SeparatorWidget& record);
    void AddSlider(SliderWidget& record);
    void AddCameraPreset(StaticCameraPresetWidget& record);
    void AddColorScheme(ColorSchemeWidget& record);
    void AddDropdown(DropdownWidget& record);
    void AddRadioButtons(RadioButtonsWidget& record);

    void Awake() override;

private:
    // A copy of the template as the last child of the widgets container; null (logged)
    // without a template or a container.
    Engine::GameObject* MakeView(const Engine::Handle<Engine::GameObject>& viewTemplate, const char* kind);
};

class DevCanvas : public Engine::MonoBehaviour {
public:
    static constexpr const char* TemplateName = "DevCanvas";

    Engine::Handle<DraggableButton> buttonDevMenu;
    Engine::Handle<DevMenu> devMenu;
    // Copied under the canvas when the scene has no UI event system.
    Engine::Handle<Engine::GameObject> eventSystemTemplate;
    BRIM_FIELDS(buttonDevMenu, devMenu, eventSystemTemplate)

    static ResourceSceneObject<DevCanvas>& CanvasTemplate();
    // With true when the menu opens and false when it closes.
    static Engine::Signal<bool>& OnDevContentEnable();
    // The live canvas, if any (never makes one).
    static DevCanvas* Live();

    DevMenu* GetDevMenu() const { return devMenu.Get(); }
    bool IsMenuShown() const;
    void ShowDevMenuIfHidden();
    void ChangeDevMenuVisibility(bool isDevMenuVisible);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Engine::SignalToken opacityToken_ = 0;
};

class DevMenuManager {
public:
    // Makes sure the canvas exists, then shows every record in order. An empty entry or a
    // record of a kind the panel cannot show stops the walk with
    // Engine::NotImplementedException (the records before it keep their views).
    static void Initialize(BaseDevContent& baseDevContent);
    static void HideDevMenu();
};

} // namespace Modules::DevMenu
