// Camera presets: placements of a camera (position, angle, projection and size) recorded
// under names while a scene is edited, kept in the settings asset
// "StaticCameraPresetsStorage", and the camera-utilities view that picks any camera of
// the scene, changes its size or moves it along its view axis, and applies a stored preset.
//
// The recording component StaticCameraPresets sits on a camera; the list changes in memory
// only (the asset is editor data).
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::UaMenu {

struct CameraPreset {
    // World position and world Euler angles in degrees.
    Engine::Vector3 position;
    Engine::Vector3 rotation;
    bool isOrthographic = false;
    // The orthographic size when isOrthographic, else the vertical field of view in degrees.
    float cameraSize = 0.0f;
    // May be empty.
    std::string alias;

    BRIM_FIELDS(position, rotation, isOrthographic, cameraSize, alias)
};

class StaticCameraPresetsStorage final : public Engine::ScriptableObject {
public:
    static constexpr const char* ResourceName = "StaticCameraPresetsStorage";

    std::vector<CameraPreset> cameraPresets;

    BRIM_FIELDS(cameraPresets)

    std::vector<CameraPreset>& CameraPresets() { return cameraPresets; }

    // The cached storage; else the asset "StaticCameraPresetsStorage"; else a new empty
    // storage. Cached for the runtime.
    static std::shared_ptr<StaticCameraPresetsStorage> Instance();
};

// On a camera's object: records that camera as a new preset.
class StaticCameraPresets : public Engine::MonoBehaviour {
public:
    // The alias of the next saved preset.
    std::string aliasEditor;
    // The editor draws this field as the button that runs Save.
    std::string save = "Save";
    std::function<void()> OnPresetSaved = [] {};

    BRIM_FIELDS(aliasEditor, save)

    // Appends the camera of this object (none: nothing) to the storage, then OnPresetSaved.
    void Save();

    // The empty alias stays empty. Otherwise the stored presets are walked once in order,
    // and each whose alias equals the candidate so far makes the candidate "<alias> <n>",
    // n being one more than that alias's last character when it is a digit, else 1; so
    // the result can repeat an alias that stands earlier in the list.
    static std::string MakeUniqueNonEmptyAlias(const std::string& alias);
};

// The older menu's camera-utilities view. After Init only the camera dropdown and the
// enumerate button are usable; the other controls appear when a camera is picked.
class UICameraUtilsWidget : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Dropdown> cameraDropdown;
    Engine::Handle<Engine::Button> enumerateCamerasButton;
    Engine::Handle<Engine::Dropdown> presetsDropdown;
    Engine::Handle<Engine::Button> applyPresetButton;
    Engine::Handle<Engine::Slider> cameraSizeSlider;
    Engine::Handle<Engine::Slider> cameraDistanceSlider;
    Engine::Handle<Engine::Text> sizeLabel;
    Engine::Handle<Engine::Text> distanceLabel;

    BRIM_FIELDS(cameraDropdown, enumerateCamerasButton, presetsDropdown, applyPresetButton, cameraSizeSlider,
                cameraDistanceSlider, sizeLabel, distanceLabel)

    // The cameras found by the last enumeration.
    std::vector<Engine::Handle<Engine::Camera>> cameras;
    int selectedCamera = -1;
    int selectedPreset = -1;
    // Where the picked camera stood when it was picked.
    Engine::Vector3 originalPosition;

    void Init();
    void OnDestroy() override;

    void OnEnumerateCamerasClick();
    // Engine::ArgumentOutOfRangeException for an index outside the cameras found.
    void OnCameraChanged(int index);
    void OnCameraSizeChanged(float value);
    void OnCameraDistanceChanged(float value);
    void OnApplyPreset();
    void OnPresetChanged(int index);

    void EnumerateCameraPresets();
    void SetCameraControlsVisibility(bool isVisible);
    void UpdateCameraControls(int index);
    float GetCameraSize(int index) const;
    void UpdatePresetsVisibility();
    // Engine::ArgumentOutOfRangeException, before any camera is touched, for a position
    // outside the stored presets (-1: none picked yet) or without a picked camera.
    void ApplyPreset(int presetIndex);

private:
    Engine::Camera* CameraAt(int index) const;
    Engine::Camera* SelectedCamera() const;
};

} // namespace Modules::UaMenu
