// The kit's settings popup: the sound, music and vibration switches and up to three
// optional buttons (restore purchases, privacy policy, remove ads). The switches live in
// the statistics service; the popup writes them there, applies sound and music to the
// sound manager and announces each change with its settings event. A host screen calls
// Initialize(settings) and then OnShow.
//
//   auto settings = std::make_shared<SettingsPopupSettings>();
//   settings->OnResultType = [](SettingsPopupBase::ResultTypes result) { ... };
//   settings->OnHide = [] { ... };
//   popup->Initialize(settings);
//   popup->OnShow();
//
// Every service is optional: without a statistics service the switches read true and
// are not stored, without a sound manager nothing is applied, without a store the
// catalogue counts as empty; a callback the host left unset is skipped with a warning.
// Main thread.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Selectable.h"
#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <memory>
#include <string>

namespace Modules::Quillon {

class ISettingsPopupSettings;

class SettingsPopupBase : public Engine::MonoBehaviour {
public:
    static constexpr const char* Show = "show";
    static constexpr const char* Hide = "hide";

    enum class ResultTypes : int {
        None = 0,
        PurchasesRestoredSuccessfully = 1,
        NoInternet = 2,
        CannotReceiveTermsAndPolicyURL = 3,
        CannotConnectToApplicationStore = 4,
    };

    // An optional button and the object that holds it: both set, or neither.
    struct ButtonWithRoot {
        static constexpr const char* HalfSetMessage = "Set or unset both button and root";

        Engine::Handle<Engine::Button> button;
        Engine::Handle<Engine::GameObject> root;
        BRIM_FIELDS(button, root)

        // Each throws Engine::InvalidOperationException (HalfSetMessage) when only one
        // half is set.
        Engine::UiListenerId AddListenerIfSet(std::function<void()> listener) const;
        void RemoveListenerIfSet(Engine::UiListenerId listener) const;
        void SetActiveIfSet(bool isActive) const;
        Engine::Button* Button() const { return button.Get(); }
        Engine::GameObject* Root() const { return root.Get(); }

    private:
        void CheckBothOrNeither() const;
    };

    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::GameObject> optionalButtonsRoot;
    ButtonWithRoot restorePurchasesButton;
    ButtonWithRoot privacyButton;
    ButtonWithRoot removeAdsButton;
    Engine::Handle<Engine::Button> vibrationButton;
    Engine::Handle<Engine::GameObject> enabledVibrationObject;
    Engine::Handle<Engine::GameObject> disabledVibrationObject;
    Engine::Handle<Engine::Button> musicButton;
    Engine::Handle<Engine::GameObject> enabledMusicObject;
    Engine::Handle<Engine::GameObject> disabledMusicObject;
    Engine::Handle<Engine::Button> soundButton;
    Engine::Handle<Engine::GameObject> enabledSoundObject;
    Engine::Handle<Engine::GameObject> disabledSoundObject;
    BRIM_FIELDS(closeButton, animator, optionalButtonsRoot, restorePurchasesButton, privacyButton, removeAdsButton,
                vibrationButton, enabledVibrationObject, disabledVibrationObject, musicButton, enabledMusicObject,
                disabledMusicObject, soundButton, enabledSoundObject, disabledSoundObject)

    // Looked up in the registry on first use and kept once found.
    virtual std::shared_ptr<General::IStatisticsManager> StatisticsService();

    // The statistics service's switch; true without one. A set shows the switch's look,
    // stores the value (music and sound also go to the sound manager) and dispatches the
    // switch's event.
    virtual bool IsVibrationEnabled();
    virtual void SetIsVibrationEnabled(bool value);
    virtual bool IsMusicEnabled();
    virtual void SetIsMusicEnabled(bool value);
    virtual bool IsSoundEnabled();
    virtual void SetIsSoundEnabled(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Keeps the settings (may be none: every optional button shown) and shows the
    // optional buttons they allow.
    virtual void Initialize(std::shared_ptr<ISettingsPopupSettings> settings);
    virtual void OnShow();
    // The hide animation, then the settings' OnHide.
    virtual void OnHide();
    virtual void CloseButton_OnClick();
    virtual void RestorePurchasesButton_OnClick();
    virtual void PrivacyButton_OnClick();
    // Extension point of a derived popup.
    virtual void RemoveAdsButton_OnClick() {}
    virtual void VibrationButton_OnClick();
    virtual void MusicButton_OnClick();
    virtual void SoundButton_OnClick();

    const std::shared_ptr<ISettingsPopupSettings>& Settings() const { return settingsPopupSettings; }

protected:
    std::shared_ptr<General::ISoundManager> SoundManager();
    // The settings' OnResultType, or a warning when there is none to tell.
    void ReportResult(ResultTypes result);

    std::shared_ptr<General::IStatisticsManager> statisticsService;
    std::shared_ptr<General::ISoundManager> soundManager;
    std::shared_ptr<ISettingsPopupSettings> settingsPopupSettings;

private:
    struct Listeners {
        Engine::UiListenerId close = 0, restore = 0, privacy = 0, removeAds = 0, vibration = 0, music = 0, sound = 0;
    } listeners_;
};

const char* ToString(SettingsPopupBase::ResultTypes result);

// What a host hands the settings popup. The three functions are evaluated when the popup
// is initialized.
class ISettingsPopupSettings {
public:
    virtual ~ISettingsPopupSettings() = default;
    virtual const std::function<void(SettingsPopupBase::ResultTypes)>& OnResultType() const = 0;
    virtual const std::function<void()>& OnHide() const = 0;
    virtual bool CanRemoveAds() = 0;
    virtual bool CanRestorePurchases() = 0;
    virtual bool IsPrivacyPolicyAvailable() = 0;
};

// The kit's default settings: the store decides the restore and remove-ads buttons, the
// privacy manager the privacy button. The store is looked up once, at construction.
class SettingsPopupSettings : public Engine::Object, public ISettingsPopupSettings {
public:
    // The text an item's identifier holds when it removes ads (any letter case).
    static constexpr const char* NoAdsMarker = "noads";

    SettingsPopupSettings();

    std::shared_ptr<General::IStoreManager> storeManager;
    std::function<void(SettingsPopupBase::ResultTypes)> onResultType;
    std::function<void()> onHide;

    const std::function<void(SettingsPopupBase::ResultTypes)>& OnResultType() const override { return onResultType; }
    const std::function<void()>& OnHide() const override { return onHide; }
    void SetOnResultType(std::function<void(SettingsPopupBase::ResultTypes)> value) { onResultType = std::move(value); }
    void SetOnHide(std::function<void()> value) { onHide = std::move(value); }

    // Interstitial placements and transition for the host; nothing here reads them.
    const std::string& BeforeScreenAdPlacement() const { return beforeScreenAdPlacement_; }
    bool ShouldUseTransitionOnInterstitial() const { return shouldUseTransitionOnInterstitial_; }
    int TransitionViewIndex() const { return transitionViewIndex_; }
    const std::string& AfterScreenAdPlacement() const { return afterScreenAdPlacement_; }

    // Some catalogue item's identifier contains NoAdsMarker, in any letter case.
    bool CanRemoveAds() override;
    // The catalogue is not empty.
    bool CanRestorePurchases() override;
    // A privacy manager is registered and offers its button.
    bool IsPrivacyPolicyAvailable() override;

private:
    std::string beforeScreenAdPlacement_ = "SettingsOpen";
    bool shouldUseTransitionOnInterstitial_ = false;
    int transitionViewIndex_ = 0;
    std::string afterScreenAdPlacement_ = "SettingsClose";
};

} // namespace Modules::Quillon
