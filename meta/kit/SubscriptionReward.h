// The subscriber's daily reward: SubscriptionManager counts the reward periods due since
// the last claim on the trusted clock and records each claim; PopupReward shows what is
// due and, on its button, records the claim and hands the due periods to the host, which
// grants the reward.
//
// A period is one day, or two minutes when the store is a sandbox (a development build).
// The date of the last reward lives in the preference "subscription_reward_date"; the
// first count starts it at the subscription's purchase date, and that day counts too.
// Only a player who holds a subscription is due anything. Main thread.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/types/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Modules::Quillon::Subscriptions {

class ISubscriptionManager {
public:
    static constexpr int InitQueueOrder = 10;

    virtual ~ISubscriptionManager() = default;
    // At least one period is due.
    virtual bool IsRewardPopupAvailable() = 0;
    // Whole periods since the last reward (0 when the clock is behind it).
    virtual std::int32_t SubscriptionDaysForReward() = 0;
    // The store's answer: the player holds a running subscription.
    virtual bool IsSubscriptionActive() = 0;
    // Moves the last reward date on by the whole periods due, keeping a started one.
    virtual void ClaimReward() = 0;
};

// An initialization-queue entry with nothing to start: it only becomes registered.
class SubscriptionManager : public Engine::Object, public ISubscriptionManager {
public:
    static constexpr const char* RewardDateKey = "subscription_reward_date";
    static constexpr std::int64_t SandboxPeriodMinutes = 2;

    // The kept instance, else the registered one, else a new one; remembered.
    static std::shared_ptr<ISubscriptionManager> Instance();
    static void ResetInstanceForTests();

    bool IsRewardPopupAvailable() override { return SubscriptionDaysForReward() > 0; }
    std::int32_t SubscriptionDaysForReward() override;
    bool IsSubscriptionActive() override;
    void ClaimReward() override;

    // Whole periods from `from` to `now`: days, or two-minute periods of the whole span
    // in a sandbox; 0 when `now` is not after `from`.
    static std::int64_t WholePeriods(const Engine::DateTime& from, const Engine::DateTime& now, bool sandbox);

private:
    // The stored date of the last reward, or none.
    static std::optional<Engine::DateTime> StoredRewardDate();
    // The purchase date of the player's running subscription, or none.
    static std::optional<Engine::DateTime> SubscriptionStartDate();
    static Engine::DateTime Now();
    static bool IsSandbox();
};

class IPopupRewardSettings {
public:
    virtual ~IPopupRewardSettings() = default;
    // The reward per due period.
    virtual std::int32_t RewardCount() const = 0;
    // May be empty; hears the periods that were due.
    virtual const std::function<void(std::int32_t)>& ClaimCallback() const = 0;
};

class PopupRewardSettings : public Engine::Object, public IPopupRewardSettings {
public:
    std::int32_t rewardCount = 0;
    std::function<void(std::int32_t)> claimCallback;

    std::int32_t RewardCount() const override { return rewardCount; }
    const std::function<void(std::int32_t)>& ClaimCallback() const override { return claimCallback; }
};

class PopupReward : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Button> claimButton;
    Engine::Handle<Engine::Text> rewardDescriptionLabel;
    BRIM_FIELDS(animator, claimButton, rewardDescriptionLabel)

    void OnEnable() override;
    void OnDisable() override;

    // The label shows RewardCount times the due periods.
    virtual void Initialize(std::shared_ptr<IPopupRewardSettings> settings);
    virtual void OnShow();
    virtual void OnHide();
    // Reads the due periods, records the claim, hides, then tells the host.
    virtual void ClaimButton_OnClick();

protected:
    std::shared_ptr<IPopupRewardSettings> settings;
    std::function<void(std::int32_t)> onClaimCallback;

private:
    Engine::UiListenerId claimListener_ = 0;
};

} // namespace Modules::Quillon::Subscriptions
