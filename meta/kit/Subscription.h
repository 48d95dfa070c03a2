// The kit's subscription offer: one buy button per offered subscription kind with its
// price from the store, the weekly offer's legal text, restore, privacy-policy and
// terms-of-use buttons, and a loading indicator while the store works. While it is
// active the ad manager knows a subscription offer is showing and the event bus has
// heard OnSubscriptionPopupVisibilityChange(true). Subscription4Screen adds a four-step
// introduction; SubscriptionPurchased is the confirmation shown after a purchase.
//
//   auto settings = std::make_shared<SubscriptionSettings>();
//   settings->closeCallback = [](SubscriptionPopupResult result) { ... };   // the host closes it
//   settings->onPurchaseComplete = [](const PurchaseItemResultPtr& r) { return true; };
//   offer->Initialize(settings);
//   offer->GetGameObject()->SetActive(true);
//   offer->OnShow();
//
// A host callback that is not set is skipped with a warning; a purchase without
// OnPurchaseComplete answers false, so the store keeps it pending. Main thread.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/events/EventAggregator.h"
#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Quillon::Subscriptions {

using InAppPurchase::PurchaseItemResultPtr;
using InAppPurchase::StoreItemPtr;
using InAppPurchase::SubscriptionType;

// What the offer's close callback hears.
enum class SubscriptionPopupResult : int { None = 0, SubscriptionPurchased = 1, SubscriptionRestored = 2, SubscriptionClosed = 3 };
// What the offer's result callback hears (3 is not used).
enum class SubscriptionResultTypes : int {
    None = 0,
    PurchasesRestoredSuccessfully = 1,
    NoInternet = 2,
    CannotConnectToApplicationStore = 4,
};

const char* ToString(SubscriptionPopupResult result);
const char* ToString(SubscriptionResultTypes result);

// Raised on the framework's event bus when a subscription offer becomes active (true)
// or inactive (false).
struct OnSubscriptionPopupVisibilityChange : Corvel::Ioc::IEvent {
    bool isOn = false;
};

// The makers' privacy-policy and terms-of-use pages on their web site (the build
// setting "makersWebsite"); empty while the build names no site.
struct SubscriptionUrls {
    static constexpr const char* PrivacyPolicyPath = "/privacy-policy/";
    static constexpr const char* TermsOfUsePath = "/terms-of-use/";
    static std::string PrivacyPolicyUrl();
    static std::string TermsOfUseUrl();
};

// ---------------------------------------------------------------- confirmation

class ISubscriptionPurchasedSettings {
public:
    using PrizeIcons = std::optional<std::vector<std::shared_ptr<Engine::Sprite>>>;
    using CloseAction = std::function<void(Engine::GameObject* popup)>;
    virtual ~ISubscriptionPurchasedSettings() = default;
    // May be none.
    virtual PrizeIcons GetPrizeIcons() const = 0;
    virtual std::string GetDailyRewardDescription() const = 0;
    // Hears the confirmation's own object when its ok button is pressed.
    virtual CloseAction OnPopupClose() const = 0;
};

class SubscriptionPurchasedSettings : public Engine::Object, public ISubscriptionPurchasedSettings {
public:
    PrizeIcons prizeIcons;
    std::string dailyRewardDescription;
    CloseAction onPopupClose;

    PrizeIcons GetPrizeIcons() const override { return prizeIcons; }
    std::string GetDailyRewardDescription() const override { return dailyRewardDescription; }
    CloseAction OnPopupClose() const override { return onPopupClose; }
};

class SubscriptionPrizeItem : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> icon;
    BRIM_FIELDS(icon)

    void Initialize(std::shared_ptr<Engine::Sprite> image);
};

// The confirmation after a purchase: the prize icons and the daily-reward text. Its ok
// button tells the host and hides it; it never destroys itself.
class SubscriptionPurchased : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<SubscriptionPrizeItem> itemTemplate;
    Engine::Handle<Engine::Transform> prizesContainer;
    Engine::Handle<Engine::Text> dailyRewardDescription;
    Engine::Handle<Engine::Button> okButton;
    BRIM_FIELDS(animator, itemTemplate, prizesContainer, dailyRewardDescription, okButton)

    void OnEnable() override;
    void OnDisable() override;

    virtual void Initialize(std::shared_ptr<ISubscriptionPurchasedSettings> settings);
    virtual void OnShow();
    virtual void OnHide();
    virtual void ClaimButton_OnClick();

    const std::shared_ptr<ISubscriptionPurchasedSettings>& Settings() const { return settings; }

protected:
    std::shared_ptr<ISubscriptionPurchasedSettings> settings;

private:
    Engine::UiListenerId okListener_ = 0;
};

// ---------------------------------------------------------------- offer

class ISubscriptionSettings {
public:
    using ResultCallback = std::function<void(SubscriptionResultTypes)>;
    using CloseCallbackType = std::function<void(SubscriptionPopupResult)>;
    using PurchasedSettingsFunction = std::function<std::shared_ptr<ISubscriptionPurchasedSettings>()>;
    using PurchaseCompleteFunction = InAppPurchase::PurchaseItemCallback;

    virtual ~ISubscriptionSettings() = default;
    // Where the confirmation is created (none: at the scene's root).
    virtual Engine::Transform* SubscriptionPurchasedRoot() const = 0;
    virtual const ResultCallback& OnResultType() const = 0;
    virtual const CloseCallbackType& CloseCallback() const = 0;
    // May be empty.
    virtual const PurchasedSettingsFunction& GetPopupSubscriptionPurchasedSettings() const = 0;
    // Every purchase result of the offer; true lets the store finish the purchase now.
    virtual const PurchaseCompleteFunction& OnPurchaseComplete() const = 0;
};

class SubscriptionSettings : public Engine::Object, public ISubscriptionSettings {
public:
    Engine::Handle<Engine::Transform> subscriptionPurchasedRoot;
    ResultCallback onResultType;
    CloseCallbackType closeCallback;
    PurchasedSettingsFunction getPopupSubscriptionPurchasedSettings;
    PurchaseCompleteFunction onPurchaseComplete;

    Engine::Transform* SubscriptionPurchasedRoot() const override { return subscriptionPurchasedRoot.Get(); }
    const ResultCallback& OnResultType() const override { return onResultType; }
    const CloseCallbackType& CloseCallback() const override { return closeCallback; }
    const PurchasedSettingsFunction& GetPopupSubscriptionPurchasedSettings() const override
    {
        return getPopupSubscriptionPurchasedSettings;
    }
    const PurchaseCompleteFunction& OnPurchaseComplete() const override { return onPurchaseComplete; }
};

// One offered subscription: its kind, its buy button and its two price texts.
struct SubscriptionButtonSettings {
    // The store's first subscription of that kind, found each time the offer opens.
    StoreItemPtr storeItem;
    SubscriptionType subscriptionType = SubscriptionType::None;
    Engine::Handle<Engine::Button> subscriptionButton;
    Engine::Handle<Engine::Text> trialPriceLabel;
    Engine::Handle<Engine::Text> priceLabel;
    BRIM_FIELDS(subscriptionType, subscriptionButton, trialPriceLabel, priceLabel)
};

class Subscription : public Engine::MonoBehaviour {
public:
    using ResultTypes = SubscriptionResultTypes;

    static constexpr const char* ShowTrigger = "show";
    static constexpr const char* HideTrigger = "hide";
    static constexpr const char* AccountType = "Google";
    static constexpr const char* StoreType = "Google Play";
    static constexpr const char* PriceDescription = "Subscribe for {0} / week";
    static constexpr const char* SubscriptionDescription =
        "Weekly Premium automatically renews for {0} per week after the 3-day free trial. Payment will be charged to "
        "your {1} account at the end of the trial period of purchase. The subscription automatically renews unless "
        "auto-renew is turned off at least 24 hours before the end of the current period. Your account will be "
        "charged for renewal within 24 hours prior to the end of the current period. You can manage and turn off "
        "auto-renewal of the subscription by going to your account settings on the {2} after purchase. Any unused "
        "portion of a free trial period will be forfeited when the user purchases a subscription to that "
        "publication, where applicable.";

    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<SubscriptionPurchased> subscriptionPurchasedTemplate;
    std::vector<SubscriptionButtonSettings> subscriptionButtonSettings;
    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<Engine::Button> restoreButton;
    Engine::Handle<Engine::Button> privacyButton;
    Engine::Handle<Engine::Button> termsButton;
    Engine::Handle<Engine::GameObject> loading;
    Engine::Handle<Engine::Text> descriptionLabel;
    BRIM_FIELDS(animator, subscriptionPurchasedTemplate, subscriptionButtonSettings, closeButton, restoreButton,
                privacyButton, termsButton, loading, descriptionLabel)

    // The item's LocalizedPrice; while that is empty, its tier price as "$4.99".
    static std::string PriceText(const InAppPurchase::IStoreItem& item);

    void OnEnable() override;
    void OnDisable() override;

    virtual void Initialize(std::shared_ptr<ISubscriptionSettings> settings);
    // Shows (true) or hides the loading indicator.
    virtual void PurchaseProcess(bool inProgress);
    // The entry's price texts, and the legal text for a weekly entry.
    virtual void UpdateButtonState(SubscriptionButtonSettings* buttonSettings);
    virtual void TryUpdateDescriptionState(SubscriptionButtonSettings* buttonSettings);
    virtual void OnShow();
    virtual void OnHide();
    virtual void CloseButton_OnClick();
    virtual void RestoreButton_OnClick();
    virtual void PrivacyButton_OnClick();
    virtual void TermsButton_OnClick();
    virtual void SubscriptionButton_OnClick(const StoreItemPtr& item);
    virtual void OnItemDataReceived(const StoreItemPtr& item);
    virtual void ShowSubscriptionPurchasedPopup();

    const std::shared_ptr<ISubscriptionSettings>& Settings() const { return settings; }

protected:
    // Looked up in the registry on first use and kept once found.
    std::shared_ptr<General::IStoreManager> StoreManager();
    // The host's callbacks, or a warning naming the missing one.
    void ReportResult(ResultTypes result);
    void ReportClose(SubscriptionPopupResult result);
    void OpenPage(const std::string& url, const char* page);
    static void TellAdManager(bool isShowing);

    std::shared_ptr<ISubscriptionSettings> settings;
    ISubscriptionSettings::CloseCallbackType closeCallback;
    ISubscriptionSettings::PurchasedSettingsFunction getPopupSubscriptionPurchasedSettingsFunc;
    std::shared_ptr<General::IStoreManager> storeManager;

private:
    struct Listeners {
        Engine::UiListenerId close = 0, restore = 0, privacy = 0, terms = 0;
    } listeners_;
    std::weak_ptr<General::IStoreManager> itemDataSource_;
    Engine::SignalToken itemDataToken_ = 0;
};

// The offer with a four-step introduction: Initialize plays "Step1", the three step
// buttons "Step2" to "Step4".
class Subscription4Screen : public Subscription {
public:
    static constexpr const char* Step1 = "Step1";
    static constexpr const char* Step2 = "Step2";
    static constexpr const char* Step3 = "Step3";
    static constexpr const char* Step4 = "Step4";

    Engine::Handle<Engine::Button> screen1Button;
    Engine::Handle<Engine::Button> screen2Button;
    Engine::Handle<Engine::Button> screen3Button;
    BRIM_FIELDS_DERIVED(Subscription, screen1Button, screen2Button, screen3Button)

    void OnEnable() override;
    void OnDisable() override;
    void Initialize(std::shared_ptr<ISubscriptionSettings> settings) override;

    virtual void SubscriptionShown() {}
    virtual void Screen1Button_OnClick();
    virtual void Screen2Button_OnClick();
    virtual void Screen3Button_OnClick();

private:
    void SetStep(const char* trigger);
    Engine::UiListenerId step1_ = 0, step2_ = 0, step3_ = 0;
};

} // namespace Modules::Quillon::Subscriptions
