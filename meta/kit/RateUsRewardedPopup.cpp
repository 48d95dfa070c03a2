/*
 * Runs one showing of the rewarded popup on top of the plain one. Initialize takes the settings,
 * connects their callbacks to the two signals and resets the visuals. A rate press records the
 * rating, then closes or brings out the receive button, whose press emits the reward signal and
 * closes. The button paths end in ClosePopup here, which cancels scheduled work and stops the
 * particles before the base class raises OnExit and starts the hide animation.
 */
#include "meta/kit/RateUsRewardedPopup.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"
#include "meta/kit/RateUsService.h"

namespace Modules::Quillon::RateUsRewarded {

using namespace Engine;
using Corvel::CustomDebug;
using Corvel::Scheduling::Scheduler;
using Corvel::Scheduling::SchedulerTarget;

namespace {

void SetActiveIfChanged(GameObject* object, bool active)
{
    // Looks at the object's own flag, not at whether a parent is inactive, and skips calls that
    // would change nothing.
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

void SetText(const Handle<Text>& text, const std::optional<std::string>& value)
{
    // Only an absent value falls back; an empty string that is present is shown as empty.
    if (Text* t = text.Get()) t->text = value.value_or(RateUsRewardedPopup::DefaultMessage);
}

} // namespace

void RateUsRewardedPopup::OnEnable()
{
    // The base OnEnable is not called, so nextStateButton gets no listener in this popup.
    AddCommonListeners();
    if (Button* receive = commonData.receiveRewardButton.Get())
        receiveListener_ = receive->onClick.AddListener([this] { ReceiveRewardButton_OnClick(); });
    // Connected only while enabled, so PlayRatedFxs on a disabled popup does not start the flash.
    fxToken_ = OnShouldPlayFxs.Connect([this] { AnimatorScreen_OnShouldPlayFxs(); });
}

void RateUsRewardedPopup::OnDisable()
{
    if (Button* receive = commonData.receiveRewardButton.Get()) receive->onClick.RemoveListener(receiveListener_);
    receiveListener_ = 0;
    OnShouldPlayFxs.Disconnect(fxToken_);
    fxToken_ = 0;
    RateUsPopup::OnDisable();
}

// The reset happens in Initialize.
void RateUsRewardedPopup::Start() {}

void RateUsRewardedPopup::Initialize(std::shared_ptr<IRateUsRewardedPopupSettings> settings)
{
    // Null settings fail the cast too; the popup then keeps its previous settings and callbacks.
    auto typed = std::dynamic_pointer_cast<RateUsRewardedPopupSettings>(settings);
    if (!typed) {
        CustomDebug::LogError("[RateUsRewardedPopup] Initialize: the settings must be a RateUsRewardedPopupSettings", this);
        return;
    }
    settings_ = typed;
    // Without this a second Initialize would leave the old callback connected and one press would
    // grant two rewards. Code that connects its own handler must do so again after each
    // Initialize.
    OnRewardCallback.DisconnectAll();
    if (typed->RewardCallback) OnRewardCallback.Connect(typed->RewardCallback);
    OnHideCallback.DisconnectAll();
    if (typed->HideCallback) OnHideCallback.Connect(typed->HideCallback);

    SetText(commonData.descriptionText, typed->Description);
    SetText(commonData.thanksText, typed->ThankYouText);

    // The same reset as the base Start, done here so that it is repeated for every showing of a
    // reused popup.
    currentRateStars = 0;
    SetCountStars(-1);
    rateStateButton.SetActive(false);

    SetActiveIfChanged(commonData.loaderButton.Get(), false);
    if (Button* receive = commonData.receiveRewardButton.Get()) SetActiveIfChanged(receive->GetGameObject(), false);
    SetActiveIfChanged(commonData.rewardRoot.Get(), typed->IsRewardAvailable);
    for (const auto& text : commonData.rewardFormatTexts) SetText(text, typed->RewardText);

    if (ParticleSystem* idle = commonData.particleIdle.Get()) idle->Play();

    UiSkeleton* skeleton = commonData.sequenceAnimationData.skeletonGraphic.Get();
    if (skeleton) SetActiveIfChanged(skeleton->GetGameObject(), false);
    // The delayed call holds a Handle instead of this, so a popup destroyed during the delay is
    // seen as null and skipped.
    Handle<RateUsRewardedPopup> self(this);
    Scheduler::Instance()->CallMethodWithDelay(
        SchedulerTarget(this),
        [self] {
            RateUsRewardedPopup* live = self.Get();
            if (!live) return;
            const auto& data = live->commonData.sequenceAnimationData;
            if (UiSkeleton* graphic = data.skeletonGraphic.Get()) SetActiveIfChanged(graphic->GetGameObject(), true);
            SkeletonAnimationSequencePlayer::Play(data, 0, true);
        },
        commonData.animationDelay, false);
}

void RateUsRewardedPopup::RateButton_OnClick()
{
    // Set by the rate press, not by a star press, and also when no reward follows.
    if (Animator* a = mainAnimator.Get()) a->SetTrigger("StarPressed");
    RecordRating();
    if (!IsRewardAvailable()) {
        ClosePopup();
        return;
    }
    // Takes away both looks of the rate button; SetActive(false) would bring out the inactive one.
    rateStateButton.DisableAll();
    if (Animator* a = mainAnimator.Get()) a->SetTrigger("SwitchToReward");
    // settings_ is not null here: without settings IsRewardAvailable is false and the method has
    // already returned.
    SetText(commonData.descriptionText, settings_->FeedbackText);
    if (Button* receive = commonData.receiveRewardButton.Get()) SetActiveIfChanged(receive->GetGameObject(), true);
}

void RateUsRewardedPopup::ReceiveRewardButton_OnClick()
{
    // The reward goes out before the hide callback and OnExit. The close button skips this step,
    // so closing that way grants nothing.
    OnRewardCallback.Emit();
    ClosePopup();
}

void RateUsRewardedPopup::ClosePopup()
{
    // Cancels the skeleton start still waiting from Initialize: with a 2 second delay, a popup
    // closed after 1 second never begins that animation.
    if (auto* scheduler = Scheduler::InstanceIfExist()) scheduler->UnscheduleAllMethodForTarget(SchedulerTarget(this));
    if (ParticleSystem* idle = commonData.particleIdle.Get()) idle->Stop();
    if (ParticleSystem* flash = commonData.particleFlash.Get()) flash->Stop();
    OnHideCallback.Emit();
    RateUsPopup::ClosePopup();
}

void RateUsRewardedPopup::PlayRatedFxs() { OnShouldPlayFxs.Emit(); }

void RateUsRewardedPopup::ShowState_OnShowEnd() {}

void RateUsRewardedPopup::AnimatorScreen_OnShouldPlayFxs()
{
    if (ParticleSystem* flash = commonData.particleFlash.Get()) flash->Play();
}

BRIM_COMPONENT(RateUsRewardedPopup, "Modules.Quillon.RateUsRewarded", .Base<RateUs::RateUsPopup>())

} // namespace Modules::Quillon::RateUsRewarded
