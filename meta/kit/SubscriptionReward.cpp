/*
 * Counts the whole reward periods between a stored date and the current time, and moves that date
 * forward when a reward is claimed. The popup reads the count when it is filled and reads it
 * afresh when its button is pressed. Both classes meet through Instance(), and the state they
 * share is the date kept under RewardDateKey. The count has to be read before the claim, because
 * the claim uses up the periods it counts.
 */
#include "meta/kit/SubscriptionReward.h"

#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "meta/kit/Subscription.h"
#include "platform/native/CheckServerTimeService.h"

#include <algorithm>
#include <limits>

namespace Modules::Quillon::Subscriptions {

using namespace Engine;
using Corvel::CustomDebug;
using Corvel::CustomPlayerPrefs;
using General::Services;

namespace {

std::shared_ptr<ISubscriptionManager>& Kept()
{
    // The holder is allocated once and not deleted, so the manager it keeps is not torn down among
    // the other statics at exit.
    static auto* kept = new std::shared_ptr<ISubscriptionManager>();
    return *kept;
}

std::int64_t PeriodTicks(bool sandbox)
{
    return sandbox ? SubscriptionManager::SandboxPeriodMinutes * TimeSpan::TicksPerMinute : TimeSpan::TicksPerDay;
}

// Caps the upper end only: the callers pass period counts, which are never negative.
std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

void SetTrigger(const Handle<Animator>& animator, const char* reset, const char* set)
{
    // Clears the opposite trigger first, so a request still pending from an earlier show or hide
    // does not play alongside the new one.
    if (Animator* a = animator.Get()) {
        a->ResetTrigger(reset);
        a->SetTrigger(set);
    }
}

} // namespace

// ---------------------------------------------------------------- manager

std::shared_ptr<ISubscriptionManager> SubscriptionManager::Instance()
{
    auto& kept = Kept();
    if (!kept) kept = Services::GetService<ISubscriptionManager>();
    // The fallback is remembered here but not registered with Services; a service registered later
    // is not picked up until the kept pointer is reset.
    if (!kept) kept = std::make_shared<SubscriptionManager>();
    return kept;
}

void SubscriptionManager::ResetInstanceForTests() { Kept().reset(); }

std::int64_t SubscriptionManager::WholePeriods(const DateTime& from, const DateTime& now, bool sandbox)
{
    // Integer division drops the unfinished period: 47 hours give 1 outside the sandbox, and 5
    // minutes give 2 inside it.
    const std::int64_t span = now.Ticks() - from.Ticks();
    return span > 0 ? span / PeriodTicks(sandbox) : 0;
}

std::optional<DateTime> SubscriptionManager::StoredRewardDate()
{
    // A missing or unreadable value reads as the minimum date (the latter with the
    // preferences' own error line): either way no reward was recorded.
    const DateTime stored = CustomPlayerPrefs::GetDateTime(RewardDateKey, DateTime::MinValue());
    if (stored.Ticks() == DateTime::MinValue().Ticks()) return std::nullopt;
    return stored;
}

std::optional<DateTime> SubscriptionManager::SubscriptionStartDate()
{
    auto store = Services::StoreManager();
    if (!store) return std::nullopt;
    // The first entry that has subscription info decides; null entries and entries without info
    // are passed over.
    for (const auto& item : store->GetActiveSubscriptions())
        if (auto info = item ? item->SubscriptionInfo() : nullptr) return info->PurchaseDate();
    return std::nullopt;
}

DateTime SubscriptionManager::Now()
{
    if (auto clock = Services::GetService<ZunKit::IServerTimeChecker>()) return clock->CheckedDate();
    CustomDebug::LogWarning("[SubscriptionManager] No trusted clock is registered; the device's clock counts instead");
    return DateTime::UtcNow();
}

bool SubscriptionManager::IsSandbox()
{
    // Without a store manager the answer is false, so periods are counted in days.
    auto store = Services::StoreManager();
    return store && store->IsSandboxEnvironment();
}

bool SubscriptionManager::IsSubscriptionActive()
{
    auto store = Services::StoreManager();
    return store && store->HasAnyActiveSubscription();
}

std::int32_t SubscriptionManager::SubscriptionDaysForReward()
{
    if (!IsSubscriptionActive()) return 0;
    const bool sandbox = IsSandbox();
    if (auto last = StoredRewardDate()) return Clamp32(WholePeriods(*last, Now(), sandbox));
    auto start = SubscriptionStartDate();
    if (!start) {
        CustomDebug::LogWarning("[SubscriptionManager] The store gives no purchase date for the running subscription");
        return 0;
    }
    CustomPlayerPrefs::SetDateTime(RewardDateKey, *start, false);
    // The day of the purchase counts as well.
    return Clamp32(WholePeriods(*start, Now(), sandbox) + 1);
}

// Moves the date on by whole periods instead of setting it to now, so time already elapsed counts
// towards the next reward. With a date of noon on the 1st and a claim at 18:00 on the 3rd, two
// days are used up, the date becomes noon on the 3rd and six hours remain.
void SubscriptionManager::ClaimReward()
{
    std::optional<DateTime> last = StoredRewardDate();
    if (!last) {
        last = SubscriptionStartDate();
        if (!last) return;
    }
    // Read once, so that the division in WholePeriods and the multiplication below use the same
    // period length. The product cannot exceed the span that was divided, so it does not overflow.
    const bool sandbox = IsSandbox();
    const std::int64_t periods = WholePeriods(*last, Now(), sandbox);
    CustomPlayerPrefs::SetDateTime(RewardDateKey, last->AddTicks(periods * PeriodTicks(sandbox)), false);
}

// ---------------------------------------------------------------- popup

void PopupReward::OnEnable()
{
    // The id is kept because OnDisable needs it to take away this very listener, whose lambda
    // captures the component.
    if (Button* b = claimButton.Get()) claimListener_ = b->onClick.AddListener([this] { ClaimButton_OnClick(); });
}

void PopupReward::OnDisable()
{
    if (Button* b = claimButton.Get()) b->onClick.RemoveListener(claimListener_);
    claimListener_ = 0;
}

void PopupReward::Initialize(std::shared_ptr<IPopupRewardSettings> value)
{
    settings = std::move(value);
    // Copies the callback, so a later change to the settings object's own callback does not reach
    // the button.
    onClaimCallback = settings ? settings->ClaimCallback() : nullptr;
    if (Text* label = rewardDescriptionLabel.Get()) {
        // Held in 64 bits, since the product of two 32-bit numbers may not fit in 32. Without
        // settings the label reads 0.
        const std::int64_t count = settings ? settings->RewardCount() : 0;
        label->text = Invariant::ToString(count * SubscriptionManager::Instance()->SubscriptionDaysForReward());
    }
}

void PopupReward::OnShow() { SetTrigger(animator, Subscription::HideTrigger, Subscription::ShowTrigger); }

void PopupReward::OnHide() { SetTrigger(animator, Subscription::ShowTrigger, Subscription::HideTrigger); }

void PopupReward::ClaimButton_OnClick()
{
    auto manager = SubscriptionManager::Instance();
    // Read before ClaimReward moves the date; a read after it would no longer see these periods.
    // The callback comes last, when the claim is already recorded.
    const std::int32_t days = manager->SubscriptionDaysForReward();
    manager->ClaimReward();
    OnHide();
    if (onClaimCallback) onClaimCallback(days);
}

BRIM_INTERFACE(ISubscriptionManager, "Modules.Quillon.Subscriptions")
BRIM_TYPE(SubscriptionManager, "Modules.Quillon.Subscriptions",
          .Implements<ISubscriptionManager>().Attribute(
              General::InitQueueServiceAttribute(ISubscriptionManager::InitQueueOrder, Engine::TypeOf<ISubscriptionManager>())))
BRIM_TYPE(PopupRewardSettings, "Modules.Quillon.Subscriptions")
BRIM_COMPONENT(PopupReward, "Modules.Quillon.Subscriptions")

} // namespace Modules::Quillon::Subscriptions
