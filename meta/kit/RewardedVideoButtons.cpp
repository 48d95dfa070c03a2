/*
 * Runs the buttons that offer a rewarded video: a press asks the ad manager for one, and the
 * result either resets the button or puts it into a wait with a countdown. While waiting, Update
 * polls each frame and starts the video itself once the placement has one. The derived buttons
 * share that wait state and add skip and free-reward choices, doing their own work around the base
 * version's. Initialize sets the placement that the requests name, so it belongs before the first
 * press.
 */
#include "meta/kit/RewardedVideoButtons.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"
#include "framework/startup/Services.h"

#include <charconv>
#include <cmath>

namespace Modules::Quillon::RewardedVideo {

using General::Services;

namespace {

// Rounds down, not towards zero, so the countdown passes 0 as soon as time runs out: 0.3 gives 0
// and -0.2 gives -1, which hides the label. Truncation would keep -0.2 at 0 and show "0" for
// almost a second longer.
std::int32_t WholeSeconds(float seconds) { return static_cast<std::int32_t>(std::floor(seconds)); }

} // namespace

// ---------------------------------------------------------------- single

General::IAdvertisingManager* SingleRewardedVideoButton::AdvertisingManager()
{
    // Cached once found; while the service has none, each call asks again, so callers must handle
    // null.
    if (!advertisingManager) advertisingManager = Services::AdvertisingManager();
    return advertisingManager.get();
}

void SingleRewardedVideoButton::OnEnable()
{
    if (Engine::Button* button = rewardButton.Get())
        rewardListener = button->onClick.AddListener([this] { RewardButton_OnClick(); });
}

void SingleRewardedVideoButton::OnDisable()
{
    // The listener captures this, and OnEnable adds a new one each time. Without the removal, a
    // button disabled and enabled again would handle one press twice.
    if (Engine::Button* button = rewardButton.Get()) button->onClick.RemoveListener(rewardListener);
    rewardListener = 0;
}

void SingleRewardedVideoButton::Initialize(const std::string& buttonPlacement)
{
    placement = buttonPlacement;
    ResetButtonCondition();
}

void SingleRewardedVideoButton::SetButtonInteractable(const Engine::Handle<Engine::Button>& button, bool isOn)
{
    if (Engine::Button* b = button.Get()) b->interactable = isOn;
}

void SingleRewardedVideoButton::SetObjectActive(const Engine::Handle<Engine::GameObject>& object, bool active)
{
    if (Engine::GameObject* go = object.Get()) go->SetActive(active);
}

void SingleRewardedVideoButton::SetInteractable(bool isOn) { SetButtonInteractable(rewardButton, isOn); }

void SingleRewardedVideoButton::ResetCounters()
{
    isTimerStarted = false;
    currentCounterValue = ButtonLabelCounterValue;
    remainingTime = ButtonTimerValue;
}

void SingleRewardedVideoButton::ResetButtonCondition()
{
    SetObjectActive(videoImageComponent, true);
    // UpdateLabel switches the label's object off when the count drops below zero, so a reset has
    // to switch it on again.
    if (Engine::Text* label = counter.Get()) label->GetGameObject()->SetActive(true);
    SetObjectActive(advertisingLoaderComponent, false);
    ResetCounters();
}

// Leaves the counters alone: a wait that resumes after another failed attempt continues from the
// time left. Only ResetCounters starts the countdown afresh.
void SingleRewardedVideoButton::StartWaiting()
{
    SetObjectActive(videoImageComponent, false);
    SetObjectActive(advertisingLoaderComponent, true);
    isTimerStarted = true;
}

void SingleRewardedVideoButton::UpdateLabel()
{
    Engine::Text* label = counter.Get();
    if (!label) return;
    if (currentCounterValue >= 0) {
        char digits[16];
        // to_chars writes no terminator; the end pointer it returns bounds the text.
        const auto written = std::to_chars(digits, digits + sizeof digits, currentCounterValue);
        label->text.assign(digits, written.ptr);
    } else if (label->GetGameObject()->ActiveSelf()) {
        label->GetGameObject()->SetActive(false);
    }
}

void SingleRewardedVideoButton::ShowVideo(General::IAdvertisingManager& manager)
{
    // The result may come after the button is gone, so the callback holds a handle instead of this
    // and drops the result when the handle no longer resolves.
    const Engine::Handle<SingleRewardedVideoButton> self(this);
    manager.TryShowAdByModule(AdModule::RewardedVideo, placement, [self](AdActionResultType type) {
        if (SingleRewardedVideoButton* button = self.Get()) button->OnRewardedVideoShow(type);
    });
}

void SingleRewardedVideoButton::RewardButton_OnClick()
{
    General::IAdvertisingManager* manager = AdvertisingManager();
    if (!manager) return;
    // Disabling and clearing the flag come before the request, because the result may arrive
    // inside the call: OnRewardedVideoShow then enables the button again and may start a wait, and
    // neither must be overwritten afterwards.
    SetInteractable(false);
    isTimerStarted = false;
    ShowVideo(*manager);
}

void SingleRewardedVideoButton::OnRewardedVideoShow(AdActionResultType type)
{
    SetInteractable(true);
    switch (type) {
    case AdActionResultType::Error:
    case AdActionResultType::NotAvailable:
        // A press or an automatic start clears the flag, so a failure normally enters the wait
        // here. The flag is already set when two requests overlapped and the first failure started
        // the wait; the second then only brings the number in line with the time left, 7.4 seconds
        // giving 7.
        if (isTimerStarted) currentCounterValue = WholeSeconds(remainingTime);
        else StartWaiting();
        UpdateLabel();
        break;
    case AdActionResultType::Success:
    case AdActionResultType::Skip:
    case AdActionResultType::NoInternet: ResetButtonCondition(); break;
    }
    // Called last, so the handler finds the button already reset or waiting.
    if (OnRewardedVideoShown) OnRewardedVideoShown(type);
}

void SingleRewardedVideoButton::Update()
{
    if (!isTimerStarted) return;
    // Without a manager the poll is skipped but the countdown still runs.
    if (General::IAdvertisingManager* manager = AdvertisingManager();
        manager && manager->IsAdModuleByPlacementAvailable(AdModule::RewardedVideo, placement)) {
        // Started for the player: the button stays interactable.
        isTimerStarted = false;
        // The flag is cleared before the request so that the next frame does not ask again, and so
        // that a failure reported inside this call can set it once more.
        ShowVideo(*manager);
        return;
    }
    // Rewrites the label only when the whole second changes: with 5 shown, 4.98 seconds left gives
    // 4 and an update, while 4.5 changes nothing. After a long frame the label jumps straight to
    // the current second.
    if (WholeSeconds(remainingTime) < currentCounterValue) {
        currentCounterValue = WholeSeconds(remainingTime);
        UpdateLabel();
    }
    // Waiting does not end with the countdown: it polls until a video comes or a reset.
    remainingTime -= Engine::Time::DeltaTime();
}

// ---------------------------------------------------------------- with a skip button

void BaseRewardVideoButton::OnEnable()
{
    SingleRewardedVideoButton::OnEnable();
    if (Engine::Button* button = skipButton.Get())
        skipListener = button->onClick.AddListener([this] { SkipButton_OnClick(); });
}

void BaseRewardVideoButton::OnDisable()
{
    SingleRewardedVideoButton::OnDisable();
    if (Engine::Button* button = skipButton.Get()) button->onClick.RemoveListener(skipListener);
    skipListener = 0;
}

void BaseRewardVideoButton::SetInteractable(bool isOn)
{
    SingleRewardedVideoButton::SetInteractable(isOn);
    SetButtonInteractable(skipButton, isOn);
}

void BaseRewardVideoButton::SkipButton_OnClick()
{
    // Listeners run before the reset. The reset also ends a wait, so no video starts by itself
    // after a skip; a request already made is not cancelled.
    OnSkipButtonClick.Emit();
    ResetButtonCondition();
}

// ---------------------------------------------------------------- with choices

void RewardVideoButtonWithChoices::OnEnable()
{
    BaseRewardVideoButton::OnEnable();
    if (Engine::Button* button = freeRewardButton.Get())
        freeRewardListener = button->onClick.AddListener([this] { FreeRewardButton_OnClick(); });
}

void RewardVideoButtonWithChoices::OnDisable()
{
    BaseRewardVideoButton::OnDisable();
    if (Engine::Button* button = freeRewardButton.Get()) button->onClick.RemoveListener(freeRewardListener);
    freeRewardListener = 0;
}

void RewardVideoButtonWithChoices::Initialize(const std::string& buttonPlacement)
{
    // Without an ad manager the offer keeps its last settings (a rewarded one at first).
    if (General::IAdvertisingManager* manager = AdvertisingManager())
        placementSettings = manager->GetPlacementSettings(buttonPlacement);
    // The settings are stored before the reset because the reset chooses the visible buttons from
    // them.
    placement = buttonPlacement;
    ResetButtonCondition();
}

void RewardVideoButtonWithChoices::SetInteractable(bool isOn)
{
    BaseRewardVideoButton::SetInteractable(isOn);
    SetButtonInteractable(freeRewardButton, isOn);
}

void RewardVideoButtonWithChoices::ResetButtonCondition()
{
    // Picks which button roots show; the base reset that follows restores the contents of the
    // reward button and the counters in every state.
    switch (placementSettings.showAdsState) {
    case RewardedVideoShowingAdsState::None:
        SetObjectActive(rewardButtonComponent, false);
        SetObjectActive(secondaryButtonComponent, true);
        SetObjectActive(freeRewardButtonComponent, false);
        break;
    case RewardedVideoShowingAdsState::Rewarded:
        SetObjectActive(rewardButtonComponent, true);
        SetObjectActive(secondaryButtonComponent, true);
        SetObjectActive(freeRewardButtonComponent, false);
        break;
    case RewardedVideoShowingAdsState::FreeReward:
        SetObjectActive(rewardButtonComponent, false);
        SetObjectActive(secondaryButtonComponent, false);
        SetObjectActive(freeRewardButtonComponent, true);
        break;
    }
    SingleRewardedVideoButton::ResetButtonCondition();
}

void RewardVideoButtonWithChoices::OnRewardedVideoShow(AdActionResultType type)
{
    SingleRewardedVideoButton::OnRewardedVideoShow(type);
    // Raised for failures as well as successes, so listeners must check the type before granting
    // the reward.
    OnRewardedVideoButtonShow.Emit(RewardedVideoShowingAdsState::Rewarded, type, placementSettings.reward);
}

void RewardVideoButtonWithChoices::FreeRewardButton_OnClick()
{
    // No ad is requested: the press reports Success at once, with the state telling listeners that
    // the reward was free. OnRewardedVideoShown is not called on this path.
    OnRewardedVideoButtonShow.Emit(RewardedVideoShowingAdsState::FreeReward, AdActionResultType::Success,
                                   placementSettings.reward);
}

// ---------------------------------------------------------------- composite

void CompositeRewardVideoButton::OnEnable()
{
    RewardVideoButtonWithChoices::OnEnable();
    // Both skip buttons lead to the same handler and signal; each needs its own listener id for
    // removal.
    if (Engine::Button* button = compositeSkipButton.Get())
        compositeSkipListener = button->onClick.AddListener([this] { SkipButton_OnClick(); });
}

void CompositeRewardVideoButton::OnDisable()
{
    RewardVideoButtonWithChoices::OnDisable();
    if (Engine::Button* button = compositeSkipButton.Get()) button->onClick.RemoveListener(compositeSkipListener);
    compositeSkipListener = 0;
}

void CompositeRewardVideoButton::SetInteractable(bool isOn)
{
    RewardVideoButtonWithChoices::SetInteractable(isOn);
    SetButtonInteractable(compositeSkipButton, isOn);
}

void CompositeRewardVideoButton::ResetButtonCondition()
{
    // Does not call the parent's reset, which would show the secondary button in the None state;
    // here the composite skip button takes its place. The video image, label and loader are
    // restored only for Rewarded, the one state that shows the reward button.
    switch (placementSettings.showAdsState) {
    case RewardedVideoShowingAdsState::None:
        SetObjectActive(rewardButtonComponent, false);
        SetObjectActive(secondaryButtonComponent, false);
        SetObjectActive(freeRewardButtonComponent, false);
        SetObjectActive(compositeSkipButtonComponent, true);
        break;
    case RewardedVideoShowingAdsState::Rewarded:
        SetObjectActive(rewardButtonComponent, true);
        SetObjectActive(secondaryButtonComponent, true);
        SetObjectActive(freeRewardButtonComponent, false);
        SetObjectActive(compositeSkipButtonComponent, false);
        SetObjectActive(videoImageComponent, true);
        if (Engine::Text* label = counter.Get()) label->GetGameObject()->SetActive(true);
        SetObjectActive(advertisingLoaderComponent, false);
        break;
    case RewardedVideoShowingAdsState::FreeReward:
        SetObjectActive(rewardButtonComponent, false);
        SetObjectActive(secondaryButtonComponent, false);
        SetObjectActive(freeRewardButtonComponent, true);
        SetObjectActive(compositeSkipButtonComponent, false);
        break;
    }
    ResetCounters();
}

// ---------------------------------------------------------------- re-raising

void RewardedVideoAdvertisingButton::ResetButtonCondition()
{
    SetObjectActive(videoImageComponent, true);
    if (Engine::Text* label = counter.Get()) label->GetGameObject()->SetActive(true);
    SetObjectActive(advertisingLoaderComponent, false);
    SingleRewardedVideoButton::ResetButtonCondition();
}

void RewardedVideoAdvertisingButton::OnRewardedVideoShow(AdActionResultType type)
{
    SingleRewardedVideoButton::OnRewardedVideoShow(type);
    // Follows the base handling, so listeners see the updated button, after OnRewardedVideoShown
    // has run.
    OnRewardedVideoButtonShow.Emit(type);
}

BRIM_COMPONENT(SingleRewardedVideoButton, "Modules.Quillon.RewardedVideo")
BRIM_COMPONENT(BaseRewardVideoButton, "Modules.Quillon.RewardedVideo", .Base<SingleRewardedVideoButton>())
BRIM_COMPONENT(RewardVideoButtonWithChoices, "Modules.Quillon.RewardedVideo", .Base<BaseRewardVideoButton>())
BRIM_COMPONENT(CompositeRewardVideoButton, "Modules.Quillon.RewardedVideo", .Base<RewardVideoButtonWithChoices>())
BRIM_COMPONENT(RewardedVideoAdvertisingButton, "Modules.Quillon.RewardedVideo", .Base<BaseRewardVideoButton>())

} // namespace Modules::Quillon::RewardedVideo
