/*
 * Runs the record-based developer menu: content objects collect widget records, and
 * DevMenuManager::Initialize turns them into views on the panel of a canvas copied from a
 * resource. The canvas shows either its floating button or the panel and announces each switch
 * through a signal. Opacity travels the other way, from the content's slider through a second
 * signal to the panel, so content and canvas need no pointers to each other. The canvas template
 * and its live copy sit in one shared state that is emptied at runtime shutdown.
 */
#include "devtools/uamenu/DevMenuHost.h"

#include "devtools/uamenu/CameraPresets.h"
#include "devtools/uamenu/ColorSchemeEditor.h"
#include "engine/content/Serialization.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"

using Modules::DevMenu::DevCanvas;
using Modules::DevMenu::DraggableButton;
using Modules::DevMenu::DevMenu;
BRIM_COMPONENT(DevCanvas, "DevMenu")
BRIM_COMPONENT(DraggableButton, "DevMenu")
BRIM_COMPONENT(DevMenu, "DevMenu")

namespace Modules::DevMenu {

// ---------------------------------------------------------------- content

BaseDevContent::BaseDevContent()
{
    // Added in the base constructor, so the opacity slider precedes the records of derived classes
    // and callers. The slider and both handlers below hold this object's address, so it must stay
    // where it was built for as long as they can run.
    AddSlider(TransparencyLabel, 0.0f, 0.0f, 1.0f, [this](float value) { ChangeMenuOpacity(value); });
    enableToken_ = DevCanvas::OnDevContentEnable().Connect([this](bool shown) { DevCanvas_OnDevContentEnable(shown); });
    outlineToken_ = DevMenuSettings::OnOutlineColorChanged().Connect([this] { DevMenuSettings_OnOutlineColorChanged(); });
}

BaseDevContent::~BaseDevContent()
{
    // The signals are static and outlive the content. Without disconnecting, a later emit would
    // call into a destroyed object.
    DevCanvas::OnDevContentEnable().Disconnect(enableToken_);
    DevMenuSettings::OnOutlineColorChanged().Disconnect(outlineToken_);
}

Engine::Signal<float>& BaseDevContent::OnChangeMenuOpacity()
{
    // One signal serves all content objects, so the slider of any of them sets the opacity. Being
    // a local static, it exists from the first call on, whatever the order of static
    // initialisation.
    static Engine::Signal<float> signal;
    return signal;
}

void BaseDevContent::DevMenuSettings_OnOutlineColorChanged()
{
    // Empty entries are skipped here, while DevMenuManager::Initialize throws on them.
    for (const WidgetPtr& record : Widgets)
        if (record) record->UpdateOutlineColor();
}

// The canvas connects to this signal in its Awake and passes the value to its panel; while no
// canvas is connected, no panel changes.
void BaseDevContent::ChangeMenuOpacity(float value) { OnChangeMenuOpacity().Emit(value); }

void BaseDevContent::DevCanvas_OnDevContentEnable(bool) {}

BaseDevContent& BaseDevContent::AddButtonWidget(const std::string& label, const std::string& text, std::function<void()> onClick)
{
    // Makes a record, not a view: the view comes when DevMenuManager::Initialize walks the list.
    // The content is returned so that calls can be chained, and the other adding methods work the
    // same way.
    return AddRecord(std::make_shared<ButtonWidget>(label, text, std::move(onClick)));
}

BaseDevContent& BaseDevContent::AddColorWidget(const std::string& label, const Engine::Color& currentColor,
                                               std::function<void(const Engine::Color&)> onChange)
{
    return AddRecord(std::make_shared<ColorWidget>(label, currentColor, std::move(onChange)));
}

BaseDevContent& BaseDevContent::AddDropdownWidget(const std::string& label, const std::vector<std::string>& options,
                                                  std::function<void(int)> onChange, int selectedIndex,
                                                  const std::string& widgetName)
{
    // The widget name is the last parameter here but the first of the record. Name and label are
    // both strings, so swapping them would still compile.
    return AddRecord(std::make_shared<DropdownWidget>(widgetName, label, options, std::move(onChange), selectedIndex));
}

BaseDevContent& BaseDevContent::AddRadiobuttonsWidget(const std::string& label, const std::vector<std::string>& options,
                                                      std::function<void(int)> onChange, int selectedIndex)
{
    return AddRecord(std::make_shared<RadioButtonsWidget>(label, options, std::move(onChange), selectedIndex));
}

BaseDevContent& BaseDevContent::AddColorSchemeWidget(std::function<void(const Engine::Color&, int)> onChange)
{
    return AddRecord(std::make_shared<ColorSchemeWidget>(std::move(onChange)));
}

BaseDevContent& BaseDevContent::AddStaticCameraPresetsWidget() { return AddRecord(std::make_shared<StaticCameraPresetWidget>()); }

BaseDevContent& BaseDevContent::AddInputWidget(const std::string& label, std::function<void(const std::string&)> setValue)
{
    return AddRecord(std::make_shared<InputWidget>(label, std::move(setValue)));
}

BaseDevContent& BaseDevContent::AddInputWidget(const std::string& label, const std::string& defaultValue,
                                               std::function<void(const std::string&)> setValue)
{
    return AddRecord(std::make_shared<InputWidget>(label, defaultValue, std::move(setValue)));
}

BaseDevContent& BaseDevContent::AddInputIntWidget(const std::string& label, std::function<void(int)> setValue)
{
    return AddRecord(std::make_shared<InputIntWidget>(label, std::move(setValue)));
}

BaseDevContent& BaseDevContent::AddInputIntWidget(const std::string& label, int defaultValue, std::function<void(int)> setValue)
{
    return AddRecord(std::make_shared<InputIntWidget>(label, defaultValue, std::move(setValue)));
}

BaseDevContent& BaseDevContent::AddInputFloatWidget(const std::string& label, std::function<void(float)> setValue)
{
    return AddRecord(std::make_shared<InputFloatWidget>(label, std::move(setValue)));
}

BaseDevContent& BaseDevContent::AddInputFloatWidget(const std::string& label, float defaultValue,
                                                    std::function<void(float)> setValue)
{
    return AddRecord(std::make_shared<InputFloatWidget>(label, defaultValue, std::move(setValue)));
}

// The three overloads differ only in what the callback receives: the item's text, its index, or
// both. A bare nullptr fits all of them and is therefore ambiguous.
BaseDevContent& BaseDevContent::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                int currentIndex, std::function<void(const std::string&)> onValueChange)
{
    return AddRecord(std::make_shared<SwitchWidget>(label, items, currentIndex, std::move(onValueChange)));
}

BaseDevContent& BaseDevContent::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                int currentIndex, std::function<void(int)> onIndexChange)
{
    return AddRecord(std::make_shared<SwitchWidget>(label, items, currentIndex, std::move(onIndexChange)));
}

BaseDevContent& BaseDevContent::AddSwitchWidget(const std::string& label, const std::vector<std::string>& items,
                                                int currentIndex, std::function<void(int, const std::string&)> onChange)
{
    return AddRecord(std::make_shared<SwitchWidget>(label, items, currentIndex, std::move(onChange)));
}

BaseDevContent& BaseDevContent::AddTumblerWidget(const std::string& label, bool isOn, std::function<void(bool)> onChange)
{
    return AddRecord(std::make_shared<TumblerWidget>(label, isOn, std::move(onChange)));
}

BaseDevContent& BaseDevContent::AddSeparator(const std::string& label) { return AddRecord(std::make_shared<SeparatorWidget>(label)); }

// The value comes before the range: the 0.0f, 0.0f, 1.0f in the base constructor means value 0
// within 0 to 1.
BaseDevContent& BaseDevContent::AddSlider(const std::string& label, float value, float minValue, float maxValue,
                                          std::function<void(float)> onChange)
{
    return AddRecord(std::make_shared<SliderWidget>(label, value, minValue, maxValue, std::move(onChange)));
}

OptionalDevContent::OptionalDevContent(const std::vector<std::string>& backgrounds, int currentIndex,
                                       const Engine::Color& currentColor)
{
    // The base constructor has already added the opacity slider, so these records follow it. The
    // separator goes last, so that records added later come under "Game settings".
    AddButtonWidget("Unlock all", "UNLOCK", [this] { OnUnlockAll(); });
    AddTumblerWidget("UI/UX", true, [this](bool on) { OnChangeUIUX(on); });
    // The explicit std::function type names the overload that receives the item's text.
    AddSwitchWidget("Background", backgrounds, currentIndex,
                    std::function<void(const std::string&)>([this](const std::string& name) { OnChangeBackground(name); }));
    AddColorWidget("BackgroundColor", currentColor, [this](const Engine::Color& c) { OnChangeBackgroundColor(c); });
    AddSeparator("Game settings");
}

// ---------------------------------------------------------------- resources

template <class T>
void ResourceSceneObject<T>::Instantiate()
{
    // A live copy is kept, so repeated calls share one canvas. Once that copy has been destroyed,
    // the next call makes a new one.
    if (instance.IsAlive()) return;
    Engine::GameObject* source = Value();
    // Checked before copying, so a resource without the component throws and leaves nothing in the
    // scene.
    if (!source || !source->GetComponent<T>())
        throw Engine::InvalidOperationException("[DevMenu] The resource '" + path +
                                                "' is missing or is not a developer canvas: the menu cannot be made");
    Engine::GameObject* made = Engine::Instantiate(source);
    made->SetName(source->Name());
    // Stored after the copy is complete, so code that runs during Instantiate still gets nullptr
    // from DevCanvas::Live().
    instance = Engine::Handle<Engine::GameObject>(made);
}

// The body of Instantiate is visible in this source file alone, so it has to be instantiated here
// for other files to link. A further canvas type needs its own line.
template class ResourceSceneObject<DevCanvas>;

// ---------------------------------------------------------------- floating button

Engine::Button* DraggableButton::GetButton()
{
    // The component is looked up once and again only when the kept handle is dead. The result is
    // nullptr if the object has no button, which callers check.
    if (!button_.IsAlive()) button_ = Engine::Handle<Engine::Button>(GetGameObject()->GetComponent<Engine::Button>());
    return button_.Get();
}

Engine::Image* DraggableButton::GetImage()
{
    if (!image_.IsAlive()) image_ = Engine::Handle<Engine::Image>(GetGameObject()->GetComponent<Engine::Image>());
    return image_.Get();
}

void DraggableButton::Click()
{
    if (OnClick) OnClick();
}

void DraggableButton::Awake()
{
    if (Engine::Image* image = GetImage()) imageStartColor = image->color;
    // A non-zero clickListener_ means that the click is connected and 0 means that it is not; the
    // two drag methods rely on this.
    if (Engine::Button* b = GetButton()) clickListener_ = b->onClick.AddListener([this] { Click(); });
}

void DraggableButton::OnDrag(Engine::PointerEventData& eventData)
{
    // The pointer's position becomes the button's position directly, without a grab offset, so the
    // button's origin jumps to the pointer when a drag starts.
    GetTransform()->SetPosition(Engine::Vector3(eventData.position.x, eventData.position.y, 0.0f));
    // Releasing a drag over the button is not a click.
    if (Engine::Button* b = GetButton(); b && clickListener_) {
        // Zeroing the id makes the remaining events of the same drag skip this block, and tells
        // OnEndDrag to connect the click again.
        b->onClick.RemoveListener(clickListener_);
        clickListener_ = 0;
    }
}

void DraggableButton::OnEndDrag(Engine::PointerEventData&)
{
    // Adds a listener only if the drag removed it, so one click never runs Click() twice.
    if (Engine::Button* b = GetButton(); b && !clickListener_) clickListener_ = b->onClick.AddListener([this] { Click(); });
}

// ---------------------------------------------------------------- panel

void DevMenu::Awake()
{
    // OnClose is read at the moment of the click, so the canvas may set it after this Awake has
    // run and clear it again when it is destroyed.
    if (Engine::Button* close = closeButton.Get())
        close->onClick.AddListener([this] {
            if (OnClose) OnClose();
        });
}

void DevMenu::SetOpacity(float value)
{
    if (Engine::Image* image = opacityImage.Get()) image->color.a = value;
}

Engine::GameObject* DevMenu::MakeView(const Engine::Handle<Engine::GameObject>& viewTemplate, const char* kind)
{
    Engine::GameObject* source = viewTemplate.Get();
    Engine::Transform* parent = widgetsParent.Get();
    // The message names one missing part: with both absent it reports the template, and the
    // container only when the template is there.
    if (!source || !parent) {
        Engine::Debug::LogError(std::string("[DevMenu] The panel has no ") + (source ? "widgets container" : "template") +
                                " for the " + kind + " view: the widget is not shown");
        return nullptr;
    }
    Engine::GameObject* made = Engine::Instantiate(source, parent);
    // Each new view goes to the end of the container, so the panel shows the views in the order of
    // the records. The copy is then activated, because a template may be kept inactive.
    made->GetTransform()->SetAsLastSibling();
    made->SetActive(true);
    return made;
}

void DevMenu::AddButton(ButtonWidget& record)
{
    Engine::GameObject* made = MakeView(buttonTemplate, "button");
    if (!made) return;
    // The steps shared by the methods below: copy the template, let the view take the record's
    // data and callback, then tell the record which object shows it. The record is told last, so
    // the object it gets has already been initialised. When MakeView returns nullptr, the record
    // stays without an object.
    if (auto* view = made->GetComponent<UIButtonWidget>()) view->Init(record.Label, record.Text, record.OnClick);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddColor(ColorWidget& record)
{
    Engine::GameObject* made = MakeView(colorTemplate, "colour");
    if (!made) return;
    if (auto* view = made->GetComponent<UIColorWidget>()) view->Init(record.Label, record.CurrentColor, record.OnChange);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddInputField(InputWidget& record)
{
    Engine::GameObject* made = MakeView(inputTemplate, "input");
    if (!made) return;
    if (auto* view = made->GetComponent<UIInputWidget>()) view->Init(record.Label, record.defaultValue, record.SetValue);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddSwitcher(SwitchWidget& record)
{
    Engine::GameObject* made = MakeView(switchTemplate, "switch");
    if (!made) return;
    if (auto* view = made->GetComponent<UISwitchWidget>())
        view->Init(record.Label, record.Items, record.CurrentIndex, record.OnValueChange, record.OnIndexChange, record.OnChange);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddTumbler(TumblerWidget& record)
{
    Engine::GameObject* made = MakeView(tumblerTemplate, "tumbler");
    if (!made) return;
    if (auto* view = made->GetComponent<UITumblerWidget>()) view->Init(record.Label, record.IsOn, record.OnChange);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddSeparator(SeparatorWidget& record)
{
    Engine::GameObject* made = MakeView(separatorTemplate, "separator");
    if (!made) return;
    if (auto* view = made->GetComponent<UISeparatorWidget>()) view->Init(record.Label);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddSlider(SliderWidget& record)
{
    Engine::GameObject* made = MakeView(sliderTemplate, "slider");
    if (!made) return;
    if (auto* view = made->GetComponent<UISliderWidget>())
        view->Init(record.Label, record.Value, record.MinValue, record.MaxValue, record.OnChange);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddCameraPreset(StaticCameraPresetWidget& record)
{
    Engine::GameObject* made = MakeView(cameraUtilsTemplate, "camera-utilities");
    if (!made) return;
    // This view comes from the UaMenu namespace and takes nothing from the record, which merely
    // receives the made object.
    if (auto* view = made->GetComponent<UaMenu::UICameraUtilsWidget>()) view->Init();
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddColorScheme(ColorSchemeWidget& record)
{
    Engine::GameObject* made = MakeView(colorSchemesTemplate, "colour-schemes");
    if (!made) return;
    // OnChange() is a call on this record, whereas the other kinds hold their callback as a field.
    if (auto* view = made->GetComponent<ColorSchemeEditor::UIColorSchemesWidget>()) view->Init(record.OnChange());
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddDropdown(DropdownWidget& record)
{
    Engine::GameObject* made = MakeView(dropdownTemplate, "dropdown");
    if (!made) return;
    if (auto* view = made->GetComponent<UIDropdownWidget>())
        view->Init(record.Label, record.Options, record.OnChange, record.SelectedIndex);
    record.SetInstantiatedWidget(made);
}

void DevMenu::AddRadioButtons(RadioButtonsWidget& record)
{
    Engine::GameObject* made = MakeView(radioButtonsTemplate, "radio-buttons");
    if (!made) return;
    if (auto* view = made->GetComponent<UIRadioButtonsWidget>())
        view->Init(record.Label, record.Options, record.OnChange, record.SelectedIndex);
    record.SetInstantiatedWidget(made);
}

// ---------------------------------------------------------------- canvas

namespace {

struct CanvasState {
    ResourceSceneObject<DevCanvas> canvasTemplate{DevCanvas::TemplateName};
    bool hooked = false;
};

CanvasState& Canvas()
{
    static CanvasState state;
    // Connected on first use, which is early enough: before that no template or copy is held that
    // a shutdown would have to drop.
    if (!state.hooked) {
        state.hooked = true;
        // A new runtime has new resources: the kept template belongs to the old one.
        Engine::Runtime::ShuttingDown().Connect([] {
            // Both handles are dropped together, so the next Instantiate() sees no live copy and
            // starts from the new runtime's resources.
            Canvas().canvasTemplate.asset.Reset();
            Canvas().canvasTemplate.instance.Reset();
        });
    }
    return state;
}

} // namespace

ResourceSceneObject<DevCanvas>& DevCanvas::CanvasTemplate() { return Canvas().canvasTemplate; }

Engine::Signal<bool>& DevCanvas::OnDevContentEnable()
{
    static Engine::Signal<bool> signal;
    return signal;
}

DevCanvas* DevCanvas::Live()
{
    // Only looks at the kept handle and makes nothing, so the newer menu can ask on F1 whether a
    // canvas exists without creating one.
    Engine::GameObject* live = Canvas().canvasTemplate.instance.Get();
    return live ? live->GetComponent<DevCanvas>() : nullptr;
}

void DevCanvas::Awake()
{
    // The button and the panel get opposite actions: a click on the button shows the menu, and the
    // panel's close control hides it. Both capture this canvas, so OnDestroy has to clear them.
    if (DraggableButton* button = buttonDevMenu.Get()) button->OnClick = [this] { ChangeDevMenuVisibility(true); };
    if (DevMenu* panel = devMenu.Get()) panel->OnClose = [this] { ChangeDevMenuVisibility(false); };
    // The panel is looked up on each change of opacity, so a panel destroyed before the canvas is
    // simply skipped.
    opacityToken_ = BaseDevContent::OnChangeMenuOpacity().Connect([this](float value) {
        if (DevMenu* panel = devMenu.Get()) panel->SetOpacity(value);
    });
    if (!Engine::EventSystem::current)
        if (Engine::GameObject* events = eventSystemTemplate.Get()) {
            // The event system is made a child of the canvas and so goes away with it.
            Engine::GameObject* made = Engine::Instantiate(events, GetTransform());
            made->SetActive(true);
        }
}

void DevCanvas::OnDestroy()
{
    // Undoes what Awake connected. The button or panel may already be gone, hence the checks; one
    // that is still alive must not call into the destroyed canvas.
    if (DraggableButton* button = buttonDevMenu.Get()) button->OnClick = nullptr;
    if (DevMenu* panel = devMenu.Get()) panel->OnClose = nullptr;
    BaseDevContent::OnChangeMenuOpacity().Disconnect(opacityToken_);
}

bool DevCanvas::IsMenuShown() const
{
    const DevMenu* panel = devMenu.Get();
    // The panel's own active state is the only record of whether the menu is shown, so there is no
    // flag to keep in step. A missing panel counts as hidden.
    return panel && panel->GetGameObject()->ActiveSelf();
}

void DevCanvas::ShowDevMenuIfHidden()
{
    // The check matters because ChangeDevMenuVisibility emits its signal on every call, even when
    // nothing changes.
    if (!IsMenuShown()) ChangeDevMenuVisibility(true);
}

void DevCanvas::ChangeDevMenuVisibility(bool isDevMenuVisible)
{
    // Panel and floating button are always set to opposite states. Listeners are told last, when
    // both objects already have their new state, and they are also told when the state was the
    // same before.
    if (DevMenu* panel = devMenu.Get()) panel->GetGameObject()->SetActive(isDevMenuVisible);
    if (DraggableButton* button = buttonDevMenu.Get()) button->GetGameObject()->SetActive(!isDevMenuVisible);
    OnDevContentEnable().Emit(isDevMenuVisible);
}

void DevCanvas::LateUpdate()
{
    // The desktop's way in, as the newer menu's.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::F1)) {
        // F1 takes precedence: the return keeps touches of the same frame from reopening a menu
        // that was just closed.
        ChangeDevMenuVisibility(!IsMenuShown());
        return;
    }
    const int count = Engine::Input::TouchCount();
    if (count != 4) return;
    // All four touches must be ending in this same frame. With three ended and one still held,
    // nothing happens, so the menu opens when the fingers lift together and not when they land.
    for (int i = 0; i < count; ++i)
        if (Engine::Input::GetTouch(i).phase != Engine::TouchPhase::Ended) return;
    ShowDevMenuIfHidden();
}

// ---------------------------------------------------------------- manager

void DevMenuManager::Initialize(BaseDevContent& baseDevContent)
{
    ResourceSceneObject<DevCanvas>& canvasTemplate = DevCanvas::CanvasTemplate();
    // Keeps a live canvas, so several content objects can fill one panel. Passing the same content
    // again adds a second set of views, since records that were already shown are not skipped.
    canvasTemplate.Instantiate();
    // A handler may add records: walk by position.
    for (std::size_t i = 0; i < baseDevContent.Widgets.size(); ++i) {
        // The plain pointer stays good if the list grows during the step, because the vector moves
        // the shared pointers and not the records.
        Widget* record = baseDevContent.Widgets[i].get();
        // Canvas and panel are fetched again for each record, so one destroyed by a handler along
        // the way leads to the exception below and not to a stale pointer.
        DevCanvas* canvas = canvasTemplate.Instance();
        DevMenu* panel = canvas ? canvas->GetDevMenu() : nullptr;
        if (!panel) throw Engine::InvalidOperationException("[DevMenu] The developer canvas has no panel");
        // The first matching cast wins, so a derived kind must be tested before its base. Integer
        // and float inputs have no branch of their own and can be shown only as InputWidget. An
        // empty entry fails every cast, since casting a null pointer gives null, and ends in the
        // exception with its own message. Views made before an exception stay on the panel.
        if (auto* button = dynamic_cast<ButtonWidget*>(record)) panel->AddButton(*button);
        else if (auto* color = dynamic_cast<ColorWidget*>(record)) panel->AddColor(*color);
        else if (auto* input = dynamic_cast<InputWidget*>(record)) panel->AddInputField(*input);
        else if (auto* sw = dynamic_cast<SwitchWidget*>(record)) panel->AddSwitcher(*sw);
        else if (auto* tumbler = dynamic_cast<TumblerWidget*>(record)) panel->AddTumbler(*tumbler);
        else if (auto* separator = dynamic_cast<SeparatorWidget*>(record)) panel->AddSeparator(*separator);
        else if (auto* slider = dynamic_cast<SliderWidget*>(record)) panel->AddSlider(*slider);
        else if (auto* camera = dynamic_cast<StaticCameraPresetWidget*>(record)) panel->AddCameraPreset(*camera);
        else if (auto* scheme = dynamic_cast<ColorSchemeWidget*>(record)) panel->AddColorScheme(*scheme);
        else if (auto* dropdown = dynamic_cast<DropdownWidget*>(record)) panel->AddDropdown(*dropdown);
        else if (auto* radio = dynamic_cast<RadioButtonsWidget*>(record)) panel->AddRadioButtons(*radio);
        else
            throw Engine::NotImplementedException(record ? "[DevMenu] The widget '" + record->Label +
                                                               "' is of a kind the menu cannot show"
                                                         : std::string("[DevMenu] An empty entry in the widget list"));
    }
}

void DevMenuManager::HideDevMenu()
{
    DevCanvas* canvas = DevCanvas::CanvasTemplate().Instance();
    // Without a canvas there is nothing to hide. With one, the floating button comes back and the
    // signal is emitted, even if the panel was already hidden.
    if (canvas) canvas->ChangeDevMenuVisibility(false);
}

} // namespace Modules::DevMenu
