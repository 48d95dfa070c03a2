// The older popups: a pause popup that stops time and every tween itself and toggles
// vibration, music and sound; an ability choice of up to three abilities; a boss preview
// that only holds data. Laid out in the editor only; nothing opens them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/events/EventAggregator.h"
#include "meta/kit/SettingsEvents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {
// A forward declaration is enough here, as the header holds abilities only through shared
// pointers.
class AbilityInfo;
}
namespace Modules::General {
class IStatisticsManager;
class ISoundManager;
} // namespace Modules::General

namespace Brimrock::Ui {

// One picture in the pause popup's list; the popup clones it from a template and sets the sprite.
class AbilityIcon : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> image;
    BRIM_FIELDS(image)

    void Initialize(const std::shared_ptr<Engine::Sprite>& picture);
};

// Its vibration, music and sound toggles dispatch the kit's settings events
// (VibrationValueChanged, MusicValueChanged, SoundValueChanged) with the new value.
class PausePopup : public Engine::MonoBehaviour {
public:
    // The parent under which the icon copies are placed.
    Engine::Handle<Engine::Transform> buttonsRoot;
    // The source of the icon copies; while it is empty FillAbilities adds nothing.
    Engine::Handle<AbilityIcon> buttonTemplate;
    Engine::Handle<Engine::Button> vibrationButton;
    Engine::Handle<Engine::Button> musicButton;
    Engine::Handle<Engine::Button> soundButton;
    // The first of three pairs of objects, one pair per setting. A toggle shows the enabled object
    // and hides the disabled one, or the reverse.
    Engine::Handle<Engine::GameObject> enabledVibrationObject;
    Engine::Handle<Engine::GameObject> disabledVibrationObject;
    Engine::Handle<Engine::GameObject> enabledMusicObject;
    Engine::Handle<Engine::GameObject> disabledMusicObject;
    Engine::Handle<Engine::GameObject> enabledSoundObject;
    Engine::Handle<Engine::GameObject> disabledSoundObject;

    BRIM_FIELDS(buttonsRoot, buttonTemplate, vibrationButton, musicButton, soundButton, enabledVibrationObject,
                disabledVibrationObject, enabledMusicObject, disabledMusicObject, enabledSoundObject,
                disabledSoundObject)

    // Nothing fills it in the game.
    std::vector<std::shared_ptr<Data::AbilityInfo>> availableAbilities;

    void Awake() override;
    // Stops time and tweens and starts listening to the three toggles.
    void OnEnable() override;
    // Starts time and tweens again, destroys the icons and drops the listeners, so it must follow
    // every OnEnable.
    void OnDisable() override;

    // One icon per available ability not marked to stay out of the list.
    void FillAbilities();
    // Empty again after the popup is disabled.
    const std::vector<Engine::Handle<AbilityIcon>>& AbilityIcons() const { return abilityIcons; }

    // The listeners call these three through the object, so an override in a derived class takes
    // effect without new wiring.
    virtual void VibrationButton_OnClick();
    virtual void MusicButton_OnClick();
    virtual void SoundButton_OnClick();

private:
    // Handles to the copies this popup made and must destroy.
    std::vector<Engine::Handle<AbilityIcon>> abilityIcons;
    // Fetched in Awake; the vibration toggle also works while it is null.
    std::shared_ptr<Modules::General::IStatisticsManager> statisticsService;
    std::shared_ptr<Modules::General::ISoundManager> soundManager;
    // The three ids are handed to Listen in OnEnable and to Unlisten in OnDisable, each with its
    // own button.
    Engine::UiListenerId vibrationListener = 0;
    Engine::UiListenerId musicListener = 0;
    Engine::UiListenerId soundListener = 0;
};

// Turns a plain button click into a signal that carries the ability's id, so one handler can serve
// several buttons.
class AbilityButton : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Image> image;
    Engine::Handle<Engine::Text> name;
    Engine::Handle<Engine::Text> description;
    BRIM_FIELDS(button, image, name, description)

    Engine::Signal<const std::string&>& OnButtonClicked() { return onButtonClicked; }
    Engine::Button* Button() const { return button.Get(); }
    // Empty until Initialize has run.
    const std::string& Id() const { return id; }

    // May be called again on the same button: the contents are replaced and the old click listener
    // is removed first.
    void Initialize(const std::string& abilityId, const std::string& abilityName, const std::string& abilityDescription,
                    const std::shared_ptr<Engine::Sprite>& picture);

private:
    // Owned by the button, so its connections end when the button is destroyed.
    Engine::Signal<const std::string&> onButtonClicked;
    std::string id;
    // Zero means that no listener has been added yet; Initialize tests for this before removing
    // one.
    Engine::UiListenerId clickListener = 0;
};

struct AbilitiesPopupSettings {
    // The popup shows at most the first MaxAbilities entries and skips null ones.
    std::vector<std::shared_ptr<Data::AbilityInfo>> Abilities;
    std::function<void(const std::shared_ptr<Data::AbilityInfo>&)> OnItemSelected; // not used
};

// Initialize builds the buttons and plays their entrance. Disabling the popup drops only the ads
// listener; the buttons and the settings stay.
class AbilitiesPopup : public Engine::MonoBehaviour {
public:
    static constexpr std::size_t MaxAbilities = 3;
    static constexpr float PopInInterval = 0.3f;      // seconds before the buttons grow
    // With three buttons the last one starts 0.12 seconds after the first, so the growth of all
    // three takes 0.52 seconds.
    static constexpr float PopInDuration = 0.4f;      // seconds of each button's growth
    static constexpr float PopInStagger = 0.06f;      // seconds between two buttons
    // The fraction of full size at which each button begins; the growth ends at 1.
    static constexpr float PopInStartScale = 0.5f;

    using AdsResult = std::function<std::vector<std::shared_ptr<Data::AbilityInfo>>()>;

    Engine::Handle<Engine::Transform> buttonsRoot;
    // Cloned once per ability shown; while it is empty a refill only removes the old buttons.
    Engine::Handle<AbilityButton> buttonTemplate;
    // Optional; a click on it asks the ads callback for a new list of abilities.
    Engine::Handle<Engine::Button> adsButton;
    BRIM_FIELDS(buttonsRoot, buttonTemplate, adsButton)

    void Initialize(AbilitiesPopupSettings settings, AdsResult onAdsButtonClicked);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::vector<Engine::Handle<AbilityButton>>& Buttons() const { return buttons; }
    // Null until Initialize has played the entrance for the first time.
    const Engine::SequencePtr& PopIn() const { return popIn; }

private:
    // Destroys the present buttons and builds new ones from popupSettings; it does not play the
    // entrance.
    void FillButtons();
    void PlayPopIn();
    void OnAbilityClicked(const std::string&) {}

    AbilitiesPopupSettings popupSettings;
    // Kept because it is called at a later click, possibly several times; it may be empty.
    AdsResult onAdsButtonClicked;
    // The popup's own copies, in the order of the abilities; the position of a button sets its
    // delay in the entrance.
    std::vector<Engine::Handle<AbilityButton>> buttons;
    // Held so that a new entrance or OnDestroy can stop the running one.
    Engine::SequencePtr popIn;
};

struct BossPreviewPopupSettings {
    std::shared_ptr<Engine::Sprite> Icon;
};

class BossPreviewPopup : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> bossIcon;
    float closeDelay = 2.0f;
    BRIM_FIELDS(bossIcon, closeDelay)
};

} // namespace Brimrock::Ui
