// The rate-us popup with a reward: after rating, a popup whose settings offer a reward
// switches to its reward state with a receive button; the press hands the reward to the
// application through the settings' callback and closes. Without a reward the popup
// closes right after rating. Closing at any point raises the hide callback and OnExit.
//
// Initialize(settings) resets the popup for one showing: texts from the settings (absent
// ones show DefaultMessage), no stars, and the appear animation after `animationDelay`
// seconds of game time (the skeleton sequence on track 0, its last animation looping).
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/render/ParticleSystem.h"
#include "engine/types/Object.h"
#include "engine/ui/Text.h"
#include "meta/kit/RateUsPopup.h"
#include "meta/kit/SkeletonAnimationSequencePlayer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Quillon::RateUsRewarded {

class IRateUsRewardedPopupSettings {
public:
    virtual ~IRateUsRewardedPopupSettings() = default;
};

// What one showing of the popup says and does; an absent text shows DefaultMessage.
class RateUsRewardedPopupSettings : public IRateUsRewardedPopupSettings {
public:
    std::optional<std::string> Description;
    std::optional<std::string> FeedbackText;
    std::function<void()> HideCallback;
    bool IsRewardAvailable = false;
    std::function<void()> RewardCallback;
    std::optional<std::string> RewardText;
    std::optional<std::string> ThankYouText;
};

class RateUsRewardedPopup : public RateUs::RateUsPopup {
public:
    struct Data {
        Engine::Handle<Engine::GameObject> rewardRoot;
        std::vector<Engine::Handle<Engine::Text>> rewardFormatTexts;
        Engine::Handle<Engine::Button> receiveRewardButton;
        // Kept for the editor; the popup does not use it.
        Engine::Handle<Engine::GameObject> ratedRoot;
        Engine::Handle<Engine::Text> thanksText;
        Engine::Handle<Engine::Text> descriptionText;
        Engine::Handle<Engine::ParticleSystem> particleFlash;
        Engine::Handle<Engine::ParticleSystem> particleIdle;
        // Kept for the editor; the popup does not use it.
        float loaderButtonShowDuration = 0.0f;
        Engine::Handle<Engine::GameObject> loaderButton;
        SkeletonAnimationSequencePlayer::Data sequenceAnimationData;
        float animationDelay = 0.0f;  // seconds
        BRIM_FIELDS(rewardRoot, rewardFormatTexts, receiveRewardButton, ratedRoot, thanksText, descriptionText,
                    particleFlash, particleIdle, loaderButtonShowDuration, loaderButton, sequenceAnimationData,
                    animationDelay)
    };

    static constexpr const char* DefaultMessage = "DefaultMessage";

    // From the settings at Initialize (earlier handlers are dropped).
    Engine::Signal<> OnRewardCallback;
    Engine::Signal<> OnHideCallback;
    // Raised by PlayRatedFxs (for the popup's animation events); plays the flash.
    Engine::Signal<> OnShouldPlayFxs;

    Data commonData;
    // "StarPressed" and "SwitchToReward" triggers.
    Engine::Handle<Engine::Animator> mainAnimator;
    BRIM_FIELDS_DERIVED(RateUsPopup, commonData, mainAnimator)

    // Takes a RateUsRewardedPopupSettings; anything else is refused with an error.
    void Initialize(std::shared_ptr<IRateUsRewardedPopupSettings> settings);
    const std::shared_ptr<RateUsRewardedPopupSettings>& Settings() const { return settings_; }

    void PlayRatedFxs();
    void ShowState_OnShowEnd();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void ClosePopup() override;
    void RateButton_OnClick() override;

    void ReceiveRewardButton_OnClick();

private:
    void AnimatorScreen_OnShouldPlayFxs();
    bool IsRewardAvailable() const { return settings_ && settings_->IsRewardAvailable; }
    std::shared_ptr<RateUsRewardedPopupSettings> settings_;
    Engine::UiListenerId receiveListener_ = 0;
    Engine::SignalToken fxToken_ = 0;
};

} // namespace Modules::Quillon::RateUsRewarded
