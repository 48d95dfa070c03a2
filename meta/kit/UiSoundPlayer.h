// The kit's component for UI sounds: on its trigger (a click on its object, or its
// enable, disable, start or destroy) it plays one sound through the sound manager, then
// fires its haptic when the player's vibration setting is on. The sound is a key the
// manager knows (ExistingKey) or the component's own clip, registered with the manager
// under newSoundKey the first time it plays (Clip). Any code may call Play directly.
//
// A click plays only while the nearest button on the object or above it is interactable
// (an object without a button plays). Without a sound manager or a statistics service
// registered, Play skips the step that needs the missing one.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <string>

namespace Modules::Quillon {

enum class UiSoundTriggerType : int { None = 0, OnClick = 1, OnEnable = 2, OnDisable = 3, OnStart = 4, OnDestroy = 5 };
enum class UiType : int { Clip = 0, ExistingKey = 1 };

class UiSoundPlayer : public Engine::MonoBehaviour, public Engine::IPointerClickHandler {
public:
    static constexpr const char* EmptyKeyMessage = "Sound key is null or empty";
    static constexpr const char* EmptyClipMessage = "Sound key or AudioClip is null or empty";

    UiType uiType = UiType::Clip;
    UiSoundTriggerType trigger = UiSoundTriggerType::OnClick;
    // Clip mode: the key the clip is registered and played under.
    std::string newSoundKey;
    std::shared_ptr<Engine::AudioClip> clip;
    // ExistingKey mode: a key of the manager's table.
    std::string soundKey;
    Engine::Sdk::HapticTypes vibrationType = Engine::Sdk::HapticTypes::None;
    BRIM_FIELDS(uiType, trigger, newSoundKey, clip, soundKey, vibrationType)

    bool IsClipType() const { return uiType == UiType::Clip; }
    bool IsKeyType() const { return uiType == UiType::ExistingKey; }

    // The sound (or the line saying why there is none), then the haptic.
    void Play();

    void OnPointerClick(Engine::PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlaySound();
    Modules::General::ISoundManager* SoundManager();
    Modules::General::IStatisticsManager* StatisticsService();

    std::shared_ptr<Modules::General::ISoundManager> soundManager_;
    std::shared_ptr<Modules::General::IStatisticsManager> statisticsService_;
    Engine::Handle<Engine::Button> button_;
};

} // namespace Modules::Quillon
