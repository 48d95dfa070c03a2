/*
 * Records a camera's pose and lens as presets and drives a panel that adjusts cameras and applies
 * those presets. Save and the panel share one storage object, obtained through Instance(). In the
 * panel, Init connects the controls, enumerating fills the camera list in dropdown order, and
 * OnCameraChanged makes one the selected camera and refreshes the controls. The slider and preset
 * handlers then work on that selection, so a camera must be chosen before they can change
 * anything.
 */
#include "devtools/uamenu/CameraPresets.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/types/Exceptions.h"

using Modules::UaMenu::CameraPreset;
using Modules::UaMenu::StaticCameraPresets;
using Modules::UaMenu::StaticCameraPresetsStorage;
using Modules::UaMenu::UICameraUtilsWidget;
BRIM_RECORD(CameraPreset, "DevMenu")
BRIM_ASSET(StaticCameraPresetsStorage, "DevMenu")
BRIM_COMPONENT(StaticCameraPresets, "DevMenu")
BRIM_COMPONENT(UICameraUtilsWidget, "DevMenu")

namespace Modules::UaMenu {

namespace {

struct StorageState {
    std::shared_ptr<StaticCameraPresetsStorage> instance;
    bool hooked = false;
};

// The first call also connects a shutdown handler that releases the storage then, instead of
// leaving it to the destruction of statics. The hooked flag keeps this to one connection, and the
// handler can call State() again without adding another.
StorageState& State()
{
    static StorageState state;
    if (!state.hooked) {
        state.hooked = true;
        Engine::Runtime::ShuttingDown().Connect([] { State().instance.reset(); });
    }
    return state;
}

[[noreturn]] void ThrowIndex(const char* param)
{
    throw Engine::ArgumentOutOfRangeException(param, "Index was out of range. Must be non-negative and less than the size of the collection.");
}

// A null control is skipped, so the panel works with some of its controls left unset.
void SetActive(Engine::Component* control, bool active)
{
    if (control) control->GetGameObject()->SetActive(active);
}

void Show(const Engine::Handle<Engine::Text>& label, const std::string& text)
{
    if (Engine::Text* shown = label.Get()) shown->text = text;
}

} // namespace

// ---------------------------------------------------------------- the storage

std::shared_ptr<StaticCameraPresetsStorage> StaticCameraPresetsStorage::Instance()
{
    StorageState& state = State();
    // Looks in three places: the cached object, then the resource, then a new empty storage. The
    // result is cached, so presets added by Save are seen by later callers in this run.
    if (state.instance) return state.instance;
    if (Engine::Resources::Exists(ResourceName)) state.instance = Engine::Resources::Load<StaticCameraPresetsStorage>(ResourceName);
    if (!state.instance) state.instance = std::make_shared<StaticCameraPresetsStorage>();
    return state.instance;
}

// ---------------------------------------------------------------- recording

std::string StaticCameraPresets::MakeUniqueNonEmptyAlias(const std::string& alias)
{
    // An empty alias stays empty; the presets dropdown shows such a preset by its position
    // instead.
    if (alias.empty()) return alias;
    std::string candidate = alias;
    for (const CameraPreset& preset : StaticCameraPresetsStorage::Instance()->CameraPresets()) {
        if (preset.alias != candidate) continue;
        // back() is valid here: the candidate is never empty, so neither is an alias equal to it.
        const char last = preset.alias.back();
        const int n = last >= '0' && last <= '9' ? last - '0' + 1 : 1;
        // Built from the requested alias, not from the previous candidate, so suffixes do not pile
        // up. With "Cam" and "Cam 1" stored in that order, a new "Cam" becomes "Cam 1" and then
        // "Cam 2".
        candidate = alias + " " + std::to_string(n);
    }
    return candidate;
}

void StaticCameraPresets::Save()
{
    Engine::Camera* camera = GetGameObject()->GetComponent<Engine::Camera>();
    // Without a camera on this object nothing is stored and OnPresetSaved is not called.
    if (!camera) return;
    CameraPreset preset;
    preset.position = GetTransform()->Position();
    preset.rotation = GetTransform()->EulerAngles();
    preset.isOrthographic = camera->orthographic;
    // One field holds either of two quantities, and isOrthographic tells which; ApplyPreset has to
    // read it by the same flag.
    preset.cameraSize = camera->orthographic ? camera->orthographicSize : camera->fieldOfView;
    preset.alias = MakeUniqueNonEmptyAlias(aliasEditor);
    StaticCameraPresetsStorage::Instance()->CameraPresets().push_back(std::move(preset));
    // Called after the push, so a listener that reads the storage finds the new preset.
    if (OnPresetSaved) OnPresetSaved();
}

// ---------------------------------------------------------------- the view

void UICameraUtilsWidget::Init()
{
    if (Engine::Button* button = enumerateCamerasButton.Get()) button->onClick.AddListener([this] { OnEnumerateCamerasClick(); });
    if (Engine::Dropdown* dropdown = cameraDropdown.Get()) dropdown->onValueChanged.AddListener([this](int i) { OnCameraChanged(i); });
    if (Engine::Slider* slider = cameraSizeSlider.Get()) slider->onValueChanged.AddListener([this](float v) { OnCameraSizeChanged(v); });
    if (Engine::Slider* slider = cameraDistanceSlider.Get())
        slider->onValueChanged.AddListener([this](float v) { OnCameraDistanceChanged(v); });
    if (Engine::Button* button = applyPresetButton.Get()) button->onClick.AddListener([this] { OnApplyPreset(); });
    if (Engine::Dropdown* dropdown = presetsDropdown.Get()) dropdown->onValueChanged.AddListener([this](int i) { OnPresetChanged(i); });
    EnumerateCameraPresets();
    // The controls act on a selected camera, so they stay hidden until one is chosen.
    SetCameraControlsVisibility(false);
}

// The listeners added in Init capture this widget, so they must go before it does, or a later
// event would call into a destroyed object. RemoveAllListeners also drops listeners that others
// added to these controls.
void UICameraUtilsWidget::OnDestroy()
{
    if (Engine::Button* button = enumerateCamerasButton.Get()) button->onClick.RemoveAllListeners();
    if (Engine::Dropdown* dropdown = cameraDropdown.Get()) dropdown->onValueChanged.RemoveAllListeners();
    if (Engine::Slider* slider = cameraSizeSlider.Get()) slider->onValueChanged.RemoveAllListeners();
    if (Engine::Slider* slider = cameraDistanceSlider.Get()) slider->onValueChanged.RemoveAllListeners();
    if (Engine::Button* button = applyPresetButton.Get()) button->onClick.RemoveAllListeners();
    if (Engine::Dropdown* dropdown = presetsDropdown.Get()) dropdown->onValueChanged.RemoveAllListeners();
}

void UICameraUtilsWidget::OnEnumerateCamerasClick()
{
    cameras.clear();
    for (Engine::Camera* camera : Engine::FindObjectsOfType<Engine::Camera>()) cameras.emplace_back(camera);
    SetActive(cameraDropdown.Get(), !cameras.empty());
    // selectedCamera keeps its old index here, but with an empty list SelectedCamera() returns
    // null and the sliders move nothing.
    if (cameras.empty()) return;
    std::vector<std::string> names;
    // Names are collected in the order of the list, which lets a dropdown index serve directly as
    // an index into cameras.
    for (const auto& camera : cameras) names.push_back(camera->GetGameObject()->Name());
    if (Engine::Dropdown* dropdown = cameraDropdown.Get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(names);
    }
    // Selects the first camera directly, without relying on the dropdown to raise an event when
    // its options are replaced.
    OnCameraChanged(0);
}

// Throws on an index outside the list, but may still return null for a valid one, so callers check
// the pointer.
Engine::Camera* UICameraUtilsWidget::CameraAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(cameras.size())) ThrowIndex("index");
    return cameras[static_cast<std::size_t>(index)].Get();
}

// The lenient counterpart of CameraAt: an index outside the list gives null instead of an
// exception, which suits slider events that may come with nothing selected.
Engine::Camera* UICameraUtilsWidget::SelectedCamera() const
{
    return selectedCamera >= 0 && selectedCamera < static_cast<int>(cameras.size())
               ? cameras[static_cast<std::size_t>(selectedCamera)].Get()
               : nullptr;
}

void UICameraUtilsWidget::OnCameraChanged(int index)
{
    // Looked up before selectedCamera is changed, so a bad index throws and leaves the earlier
    // selection in place.
    Engine::Camera* camera = CameraAt(index);
    selectedCamera = index;
    // The starting point for the distance slider, taken anew at each selection.
    if (camera) originalPosition = camera->GetTransform()->Position();
    // This shows the preset controls too, and UpdateCameraControls hides them again if there are
    // no presets. The order matters: run last, this call would leave an empty preset list on
    // screen.
    SetCameraControlsVisibility(true);
    EnumerateCameraPresets();
    UpdateCameraControls(index);
}

void UICameraUtilsWidget::SetCameraControlsVisibility(bool isVisible)
{
    SetActive(presetsDropdown.Get(), isVisible);
    SetActive(applyPresetButton.Get(), isVisible);
    SetActive(cameraSizeSlider.Get(), isVisible);
    SetActive(cameraDistanceSlider.Get(), isVisible);
    SetActive(sizeLabel.Get(), isVisible);
    SetActive(distanceLabel.Get(), isVisible);
}

void UICameraUtilsWidget::EnumerateCameraPresets()
{
    const auto& presets = StaticCameraPresetsStorage::Instance()->CameraPresets();
    // The dropdown keeps its old options in this case; UpdatePresetsVisibility is what hides it.
    if (presets.empty()) return;
    std::vector<std::string> names;
    // Unnamed presets are numbered from 1 by their place in the whole list, so aliases "Top" and
    // "" show as "Top" and "Preset #2".
    for (std::size_t i = 0; i < presets.size(); ++i)
        names.push_back(presets[i].alias.empty() ? "Preset #" + std::to_string(i + 1) : presets[i].alias);
    if (Engine::Dropdown* dropdown = presetsDropdown.Get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(names);
    }
}

float UICameraUtilsWidget::GetCameraSize(int index) const
{
    const Engine::Camera* camera = CameraAt(index);
    if (!camera) return 0.0f;
    return camera->orthographic ? camera->orthographicSize : camera->fieldOfView;
}

void UICameraUtilsWidget::UpdateCameraControls(int index)
{
    const float size = GetCameraSize(index);
    // Both sliders are set without notifying. Otherwise merely selecting a camera would run the
    // change handlers, which write to the camera's size and position. Distance 0 matches the
    // original position just taken.
    if (Engine::Slider* slider = cameraSizeSlider.Get()) slider->SetValueWithoutNotify(size);
    Show(sizeLabel, Engine::Invariant::ToString(size, "F1"));
    if (Engine::Slider* slider = cameraDistanceSlider.Get()) slider->SetValueWithoutNotify(0.0f);
    Show(distanceLabel, "0");
    UpdatePresetsVisibility();
}

void UICameraUtilsWidget::UpdatePresetsVisibility()
{
    const bool any = !StaticCameraPresetsStorage::Instance()->CameraPresets().empty();
    SetActive(presetsDropdown.Get(), any);
    SetActive(applyPresetButton.Get(), any);
}

void UICameraUtilsWidget::OnCameraSizeChanged(float value)
{
    // The label follows the slider even when no camera is selected.
    Show(sizeLabel, Engine::Invariant::ToString(value, "F1"));
    Engine::Camera* camera = SelectedCamera();
    if (!camera) return;
    if (camera->orthographic) camera->orthographicSize = value;
    else camera->fieldOfView = value;
}

void UICameraUtilsWidget::OnCameraDistanceChanged(float value)
{
    Show(distanceLabel, Engine::Invariant::ToString(value, "F1"));
    Engine::Camera* camera = SelectedCamera();
    if (!camera) return;
    Engine::Transform* transform = camera->GetTransform();
    // Measured from the original position, not the current one, so moves do not add up: 2 and then
    // 3 leaves the camera 3 units forward, and 0 brings it back. The direction is the camera's
    // current forward.
    transform->SetPosition(originalPosition + transform->Forward() * value);
}

// Only remembers the choice; the camera changes when the apply button is clicked.
void UICameraUtilsWidget::OnPresetChanged(int index) { selectedPreset = index; }

void UICameraUtilsWidget::OnApplyPreset() { ApplyPreset(selectedPreset); }

void UICameraUtilsWidget::ApplyPreset(int presetIndex)
{
    const auto& presets = StaticCameraPresetsStorage::Instance()->CameraPresets();
    // Both the preset index and the camera are checked before anything is written, so a failure
    // leaves the camera as it was. With no presets stored, every index throws.
    if (presetIndex < 0 || presetIndex >= static_cast<int>(presets.size())) ThrowIndex("presetIndex");
    Engine::Camera* camera = SelectedCamera();
    if (!camera) ThrowIndex("selectedCamera");
    const CameraPreset& preset = presets[static_cast<std::size_t>(presetIndex)];
    // The stored flag decides which lens value cameraSize goes to; the other one keeps what the
    // camera had.
    camera->orthographic = preset.isOrthographic;
    if (preset.isOrthographic) camera->orthographicSize = preset.cameraSize;
    else camera->fieldOfView = preset.cameraSize;
    camera->GetTransform()->SetPosition(preset.position);
    camera->GetTransform()->SetEulerAngles(preset.rotation);
}

} // namespace Modules::UaMenu
