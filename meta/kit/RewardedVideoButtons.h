// The kit's rewarded-video buttons: a click asks the ad manager for a rewarded video at the
// button's placement and reports the result. When none is available the button waits: a
// loader replaces the video icon, a counter counts down from 9, and every frame it asks the
// ad manager again, starting the video by itself once one is available (or until the host
// resets it). Richer buttons add a skip button, a free-reward button and a secondary button
// whose visibility follows the placement's rewarded-video settings.
//
// The host screen places a button, calls Initialize(placement) and listens to its
// callbacks. Every part set in the editor is optional: a missing button or object is
// skipped. Without an ad manager a click does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/ModuleContracts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Modules::Quillon::RewardedVideo {

using General::AdActionResultType;
using General::AdModule;
using General::RewardedVideoPlacementSettings;
using General::RewardedVideoShowingAdsState;

class SingleRewardedVideoButton : public Engine::MonoBehaviour {
public:
    static constexpr float ButtonTimerValue = 10.0f;
    static constexpr std::int32_t ButtonLabelCounterValue = 9;

    // After every show result.
    std::function<void(AdActionResultType)> OnRewardedVideoShown;

    Engine::Handle<Engine::Button> rewardButton;
    Engine::Handle<Engine::GameObject> videoImageComponent;
    Engine::Handle<Engine::GameObject> advertisingLoaderComponent;
    Engine::Handle<Engine::Text> counter;
    BRIM_FIELDS(rewardButton, videoImageComponent, advertisingLoaderComponent, counter)

    void OnEnable() override;
    void OnDisable() override;
    // While waiting: asks for a video, counts down.
    void Update() override;

    virtual void Initialize(const std::string& buttonPlacement);
    virtual void SetInteractable(bool isOn);
    // Back to idle: icon and counter shown, loader hidden, not waiting, 9 and 10 s again.
    virtual void ResetButtonCondition();
    virtual void OnRewardedVideoShow(AdActionResultType type);

    void RewardButton_OnClick();

    bool IsTimerStarted() const { return isTimerStarted; }
    std::int32_t CurrentCounterValue() const { return currentCounterValue; }
    float RemainingTime() const { return remainingTime; }
    const std::string& Placement() const { return placement; }

protected:
    // Null while none is registered (asked again each time until one is).
    General::IAdvertisingManager* AdvertisingManager();
    void StartWaiting();
    void UpdateLabel();
    // Asks the manager to show, the answer coming to OnRewardedVideoShow while this button lives.
    void ShowVideo(General::IAdvertisingManager& manager);
    void SetObjectActive(const Engine::Handle<Engine::GameObject>& object, bool active);
    static void SetButtonInteractable(const Engine::Handle<Engine::Button>& button, bool isOn);
    void ResetCounters();

    std::shared_ptr<General::IAdvertisingManager> advertisingManager;
    bool isTimerStarted = false;
    std::int32_t currentCounterValue = ButtonLabelCounterValue;
    float remainingTime = ButtonTimerValue;
    std::string placement;

private:
    Engine::UiListenerId rewardListener = 0;
};

class BaseRewardVideoButton : public SingleRewardedVideoButton {
public:
    Engine::Signal<> OnSkipButtonClick;

    Engine::Handle<Engine::Button> skipButton;
    BRIM_FIELDS_DERIVED(SingleRewardedVideoButton, skipButton)

    void OnEnable() override;
    void OnDisable() override;
    void SetInteractable(bool isOn) override;

    void SkipButton_OnClick();

protected:
    Engine::UiListenerId skipListener = 0;
};

class RewardVideoButtonWithChoices : public BaseRewardVideoButton {
public:
    // (what the button offered, the result, the placement's reward).
    Engine::Signal<RewardedVideoShowingAdsState, AdActionResultType, float> OnRewardedVideoButtonShow;

    Engine::Handle<Engine::Button> freeRewardButton;
    Engine::Handle<Engine::GameObject> rewardButtonComponent;
    Engine::Handle<Engine::GameObject> secondaryButtonComponent;
    Engine::Handle<Engine::GameObject> freeRewardButtonComponent;
    BRIM_FIELDS_DERIVED(BaseRewardVideoButton, freeRewardButton, rewardButtonComponent, secondaryButtonComponent,
                        freeRewardButtonComponent)

    const RewardedVideoPlacementSettings& PlacementSettings() const { return placementSettings; }

    void OnEnable() override;
    void OnDisable() override;
    // Takes the placement's settings from the ad manager first; a placement without
    // rewarded-video settings throws the manager's error and changes nothing.
    void Initialize(const std::string& buttonPlacement) override;
    void SetInteractable(bool isOn) override;
    void ResetButtonCondition() override;
    void OnRewardedVideoShow(AdActionResultType type) override;
    // The reward without a video: reported at once, no ad asked for.
    virtual void FreeRewardButton_OnClick();

protected:
    RewardedVideoPlacementSettings placementSettings;

private:
    Engine::UiListenerId freeRewardListener = 0;
};

class CompositeRewardVideoButton : public RewardVideoButtonWithChoices {
public:
    Engine::Handle<Engine::Button> compositeSkipButton;
    Engine::Handle<Engine::GameObject> compositeSkipButtonComponent;
    BRIM_FIELDS_DERIVED(RewardVideoButtonWithChoices, compositeSkipButton, compositeSkipButtonComponent)

    void OnEnable() override;
    void OnDisable() override;
    void SetInteractable(bool isOn) override;
    // Its own table; the icon, counter and loader change only for a rewarded offer.
    void ResetButtonCondition() override;

private:
    Engine::UiListenerId compositeSkipListener = 0;
};

class RewardedVideoAdvertisingButton : public BaseRewardVideoButton {
public:
    Engine::Signal<AdActionResultType> OnRewardedVideoButtonShow;

    BRIM_FIELDS_DERIVED(BaseRewardVideoButton)

    // Stops the polling; the look stays as it is.
    void StopRewardRequest() { isTimerStarted = false; }
    void ResetButtonCondition() override;
    void OnRewardedVideoShow(AdActionResultType type) override;
};

} // namespace Modules::Quillon::RewardedVideo
