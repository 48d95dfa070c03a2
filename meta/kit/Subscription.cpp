/*
 * Drives a subscription offer popup from activation to the confirmation after a purchase. Enabling
 * the offer matches its configured buttons to store items, fills the price texts and starts
 * listening for item updates; disabling it undoes those connections. Clicks go to the store or
 * open a web page, and outcomes return to the host through the callbacks of the settings object,
 * so Initialize has to run before the user can press anything. Store answers arrive in callbacks
 * that may outlive the offer, which is why they hold a handle to it instead of a bare pointer.
 * Showing and hiding only set animator triggers; deactivating the object is left to the host.
 */
#include "meta/kit/Subscription.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/core/NumberText.h"
#include "engine/core/Objects.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"

namespace Modules::Quillon::Subscriptions {

using namespace Engine;
using Corvel::CustomDebug;
using General::Services;

namespace {

bool IsOffline() { return Application::InternetReachability() == NetworkReachability::NotReachable; }

// Fills "{0}", "{1}", ... with the arguments, in one pass (an argument's own braces stay).
std::string Fill(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only a single character between braces counts as a placeholder, so at most ten arguments
        // can be addressed. The length test keeps the look-ahead inside the text.
        if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}') {
            // A character below '0' gives a negative difference that becomes a huge unsigned
            // number, so it fails the range test below just like an index that is too high, and
            // the brace is copied as ordinary text.
            const std::size_t n = static_cast<std::size_t>(format[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Together with the loop's own increment this steps over all three characters:
                // "Subscribe for {0} / week" with "$4.99" becomes "Subscribe for $4.99 / week".
                i += 2;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// The paths begin with a slash, so trailing slashes are cut from the site first: "site//" and
// "/terms-of-use/" join as "site/terms-of-use/". A setting that is empty or only slashes gives an
// empty string, which OpenPage takes as "no site configured".
std::string WebsitePage(const char* path)
{
    std::string site = Corvel::BuildSettings::Current().makersWebsite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site.empty() ? std::string() : site + path;
}

// Clears the opposite trigger before setting the new one, so a show still waiting in the animator
// does not compete with a hide, or the reverse. A null reset skips that step, and a missing
// animator makes the call do nothing.
void SetTrigger(const Handle<Animator>& animator, const char* reset, const char* set)
{
    if (Animator* a = animator.Get()) {
        if (reset) a->ResetTrigger(reset);
        a->SetTrigger(set);
    }
}

} // namespace

const char* ToString(SubscriptionPopupResult result)
{
    switch (result) {
    case SubscriptionPopupResult::None: return "None";
    case SubscriptionPopupResult::SubscriptionPurchased: return "SubscriptionPurchased";
    case SubscriptionPopupResult::SubscriptionRestored: return "SubscriptionRestored";
    case SubscriptionPopupResult::SubscriptionClosed: return "SubscriptionClosed";
    }
    return "Unknown";
}

const char* ToString(SubscriptionResultTypes result)
{
    switch (result) {
    case SubscriptionResultTypes::None: return "None";
    case SubscriptionResultTypes::PurchasesRestoredSuccessfully: return "PurchasesRestoredSuccessfully";
    case SubscriptionResultTypes::NoInternet: return "NoInternet";
    case SubscriptionResultTypes::CannotConnectToApplicationStore: return "CannotConnectToApplicationStore";
    }
    // Reached only by a number outside the enumerators, such as 3 cast to the enum.
    return "Unknown";
}

std::string SubscriptionUrls::PrivacyPolicyUrl() { return WebsitePage(PrivacyPolicyPath); }
std::string SubscriptionUrls::TermsOfUseUrl() { return WebsitePage(TermsOfUsePath); }

// ---------------------------------------------------------------- confirmation

void SubscriptionPrizeItem::Initialize(std::shared_ptr<Sprite> image)
{
    if (Image* i = icon.Get()) i->sprite = std::move(image);
}

void SubscriptionPurchased::OnEnable()
{
    if (Button* b = okButton.Get()) okListener_ = b->onClick.AddListener([this] { ClaimButton_OnClick(); });
}

void SubscriptionPurchased::OnDisable()
{
    if (Button* b = okButton.Get()) b->onClick.RemoveListener(okListener_);
    okListener_ = 0;
}

// Prizes are added to the container and earlier ones are not removed, so this is meant to run once
// per instance, as ShowSubscriptionPurchasedPopup does with each new confirmation. Null settings
// leave the template's content as it is.
void SubscriptionPurchased::Initialize(std::shared_ptr<ISubscriptionPurchasedSettings> value)
{
    settings = std::move(value);
    if (!settings) return;
    // The icons come back by value; this local keeps the list alive while the loop below walks it.
    // Having no list skips the prizes but still sets the reward text.
    const auto icons = settings->GetPrizeIcons();
    SubscriptionPrizeItem* prizeTemplate = itemTemplate.Get();
    if (Transform* container = prizesContainer.Get(); container && prizeTemplate && icons)
        for (const auto& sprite : *icons)
            if (SubscriptionPrizeItem* prize = Instantiate(prizeTemplate, container)) prize->Initialize(sprite);
    if (Text* text = dailyRewardDescription.Get()) text->text = settings->GetDailyRewardDescription();
}

void SubscriptionPurchased::OnShow() { SetTrigger(animator, Subscription::HideTrigger, Subscription::ShowTrigger); }

void SubscriptionPurchased::OnHide() { SetTrigger(animator, Subscription::ShowTrigger, Subscription::HideTrigger); }

// The host is told first and the hide animation starts afterwards, whether or not a callback was
// set.
void SubscriptionPurchased::ClaimButton_OnClick()
{
    if (settings && settings->OnPopupClose()) settings->OnPopupClose()(GetGameObject());
    else CustomDebug::LogWarning("[SubscriptionPurchased] No OnPopupClose callback is set; the close is not reported");
    OnHide();
}

// ---------------------------------------------------------------- offer

std::string Subscription::PriceText(const InAppPurchase::IStoreItem& item)
{
    std::string price = item.LocalizedPrice();
    if (!price.empty()) return price;
    // The device's culture is the invariant one on this machine.
    return "$" + Invariant::ToString(item.TierPrice(), "F2");
}

// A failed lookup is not remembered, so a store registered later is still found by the next call.
std::shared_ptr<General::IStoreManager> Subscription::StoreManager()
{
    if (!storeManager) storeManager = Services::StoreManager();
    return storeManager;
}

void Subscription::TellAdManager(bool isShowing)
{
    if (auto ads = Services::AdvertisingManager()) ads->SetIsSubscriptionShowing(isShowing);
}

void Subscription::OnEnable()
{
    // The ad manager is told first here and last in OnDisable, so its "showing" state spans the
    // whole time between the two visibility events.
    TellAdManager(true);
    if (Button* b = closeButton.Get()) listeners_.close = b->onClick.AddListener([this] { CloseButton_OnClick(); });
    if (Button* b = restoreButton.Get()) listeners_.restore = b->onClick.AddListener([this] { RestoreButton_OnClick(); });
    if (Button* b = privacyButton.Get()) listeners_.privacy = b->onClick.AddListener([this] { PrivacyButton_OnClick(); });
    if (Button* b = termsButton.Get()) listeners_.terms = b->onClick.AddListener([this] { TermsButton_OnClick(); });

    auto store = StoreManager();
    const std::vector<StoreItemPtr> items = store ? store->StoreItems() : std::vector<StoreItemPtr>{};
    for (auto& entry : subscriptionButtonSettings) {
        // Drops the match from the previous activation, so an item the store no longer lists
        // cannot stay attached to the entry.
        entry.storeItem = nullptr;
        for (const auto& item : items)
            if (item && item->IsSubscription() && item->SubscriptionType() == entry.subscriptionType) {
                entry.storeItem = item;
                break;
            }
        // An entry without a matching item gets no click listener and its labels keep their
        // present text. With no store at all, this holds for every entry.
        if (!entry.storeItem) continue;
        if (Button* b = entry.subscriptionButton.Get()) {
            // The listener owns its own copy of the item pointer, so a click buys the item matched
            // here and does not depend on the entry or its place in the vector.
            StoreItemPtr item = entry.storeItem;
            b->onClick.AddListener([this, item] { SubscriptionButton_OnClick(item); });
        }
        UpdateButtonState(&entry);
    }
    if (store) {
        // Remembers which store the token belongs to, so OnDisable disconnects from that same
        // signal. The weak pointer itself does not keep the store alive.
        itemDataSource_ = store;
        itemDataToken_ = store->ItemDataReceived().Connect([this](const StoreItemPtr& item) { OnItemDataReceived(item); });
    }
    // Sent last, when the buttons are wired and the known prices are already on screen.
    OnSubscriptionPopupVisibilityChange visible;
    visible.isOn = true;
    Corvel::Ioc::EventDispatcher::Dispatch(visible);
}

void Subscription::OnDisable()
{
    if (Button* b = closeButton.Get()) b->onClick.RemoveListener(listeners_.close);
    if (Button* b = restoreButton.Get()) b->onClick.RemoveListener(listeners_.restore);
    if (Button* b = privacyButton.Get()) b->onClick.RemoveListener(listeners_.privacy);
    if (Button* b = termsButton.Get()) b->onClick.RemoveListener(listeners_.terms);
    listeners_ = {};
    // The ids of the buy listeners are not kept, so these buttons are emptied completely. Do not
    // attach other listeners to them that must survive a disable.
    for (auto& entry : subscriptionButtonSettings)
        if (Button* b = entry.subscriptionButton.Get()) b->onClick.RemoveAllListeners();
    // The lock yields nothing if no store was connected or it has since been destroyed; then there
    // is nothing to disconnect.
    if (auto store = itemDataSource_.lock()) store->ItemDataReceived().Disconnect(itemDataToken_);
    itemDataSource_.reset();
    itemDataToken_ = 0;
    OnSubscriptionPopupVisibilityChange hidden;
    hidden.isOn = false;
    Corvel::Ioc::EventDispatcher::Dispatch(hidden);
    TellAdManager(false);
}

// The close callback and the confirmation function are copied here, so replacing them in the
// settings object later has no effect until Initialize runs again. The result and purchase
// callbacks are instead read from the settings when they are needed.
void Subscription::Initialize(std::shared_ptr<ISubscriptionSettings> value)
{
    settings = std::move(value);
    closeCallback = settings ? settings->CloseCallback() : nullptr;
    getPopupSubscriptionPurchasedSettingsFunc = settings ? settings->GetPopupSubscriptionPurchasedSettings() : nullptr;
}

void Subscription::PurchaseProcess(bool inProgress)
{
    if (GameObject* l = loading.Get()) l->SetActive(inProgress);
}

void Subscription::UpdateButtonState(SubscriptionButtonSettings* entry)
{
    if (!entry || !entry->storeItem) return;
    const std::string price = PriceText(*entry->storeItem);
    if (Text* label = entry->priceLabel.Get()) label->text = price;
    if (Text* label = entry->trialPriceLabel.Get()) label->text = Fill(PriceDescription, {price});
    TryUpdateDescriptionState(entry);
}

// Only a weekly entry writes the shared legal text; other kinds return early so they cannot
// overwrite it with their own price. The three placeholders take the price, the account type and
// the store name, in that order.
void Subscription::TryUpdateDescriptionState(SubscriptionButtonSettings* entry)
{
    if (!entry || !entry->storeItem || entry->subscriptionType != SubscriptionType::Weekly) return;
    if (Text* label = descriptionLabel.Get())
        label->text = Fill(SubscriptionDescription, {PriceText(*entry->storeItem), AccountType, StoreType});
}

// Entries are matched by pointer, so an update has an effect only if the store passes the same
// object it listed when the offer was enabled. The null check matters because unmatched entries
// also hold null.
void Subscription::OnItemDataReceived(const StoreItemPtr& item)
{
    if (!item) return;
    for (auto& entry : subscriptionButtonSettings)
        if (entry.storeItem == item) {
            UpdateButtonState(&entry);
            return;
        }
}

void Subscription::OnShow() { SetTrigger(animator, HideTrigger, ShowTrigger); }

void Subscription::OnHide() { SetTrigger(animator, ShowTrigger, HideTrigger); }

void Subscription::ReportResult(ResultTypes result)
{
    if (settings && settings->OnResultType()) settings->OnResultType()(result);
    else
        CustomDebug::LogWarning(std::string("[Subscription] No OnResultType callback is set; ") + Subscriptions::ToString(result) +
                                " is not reported");
}

void Subscription::ReportClose(SubscriptionPopupResult result)
{
    if (closeCallback) closeCallback(result);
    else
        CustomDebug::LogWarning(std::string("[Subscription] No CloseCallback is set; ") + Subscriptions::ToString(result) +
                                " is not reported");
}

// The host hears the close before the hide animation is triggered. Listeners stay attached until
// the object is disabled.
void Subscription::CloseButton_OnClick()
{
    ReportClose(SubscriptionPopupResult::SubscriptionClosed);
    OnHide();
}

// When offline, the host hears NoInternet and the store is never asked, so neither the loading
// indicator nor the purchase callback comes into play.
void Subscription::SubscriptionButton_OnClick(const StoreItemPtr& item)
{
    if (IsOffline()) {
        ReportResult(ResultTypes::NoInternet);
        return;
    }
    if (!item) return;
    // Switched on before the store is called, so an answer given during the call itself would
    // still leave the indicator off.
    PurchaseProcess(true);
    // The store may answer after the offer is gone: the host still hears the result.
    Handle<Subscription> self(this);
    // Holds the settings in force at the moment of the click, even if Initialize replaces them
    // before the store answers.
    std::shared_ptr<ISubscriptionSettings> host = settings;
    item->Purchase([self, host](const PurchaseItemResultPtr& result) {
        if (Subscription* offer = self.Get()) {
            // A missing result counts as a failure: the offer stays open, only the indicator goes
            // away, and the host learns of it through OnPurchaseComplete.
            if (result && result->IsSucceeded()) {
                offer->ReportClose(SubscriptionPopupResult::SubscriptionPurchased);
                offer->ShowSubscriptionPurchasedPopup();
            }
            offer->PurchaseProcess(false);
        }
        // The host's answer is handed back to the store as the callback's return value. This sits
        // outside the offer check so it also runs when the offer is gone.
        if (host && host->OnPurchaseComplete()) return host->OnPurchaseComplete()(result);
        CustomDebug::LogWarning("[Subscription] No OnPurchaseComplete callback is set; the purchase stays pending");
        return false;
    });
}

// Two reports can follow one restore: its outcome goes to the result callback, and the close
// callback is called as well only if a subscription turns out to be active.
void Subscription::RestoreButton_OnClick()
{
    if (IsOffline()) {
        ReportResult(ResultTypes::NoInternet);
        return;
    }
    auto store = StoreManager();
    if (!store) {
        CustomDebug::LogWarning("[Subscription] No store is registered; nothing to restore from");
        ReportResult(ResultTypes::CannotConnectToApplicationStore);
        return;
    }
    PurchaseProcess(true);
    Handle<Subscription> self(this);
    store->RestorePurchases([self](const General::IStoreManager::RestorePurchasesResultPtr& result) {
        Subscription* offer = self.Get();
        // Unlike a purchase, a restore that ends after the offer is gone is not reported to the
        // host.
        if (!offer) return;
        offer->PurchaseProcess(false);
        const bool succeeded = result && result->IsSucceeded();
        offer->ReportResult(succeeded ? ResultTypes::PurchasesRestoredSuccessfully
                                      : ResultTypes::CannotConnectToApplicationStore);
        auto restoredFrom = offer->StoreManager();
        // A restore can succeed without finding a subscription. The host then hears
        // PurchasesRestoredSuccessfully, but the offer stays open so the user can still buy.
        if (succeeded && restoredFrom && restoredFrom->HasAnyActiveSubscription()) {
            offer->ReportClose(SubscriptionPopupResult::SubscriptionRestored);
            offer->OnHide();
        }
    });
}

// The connection is checked before the address, so an offline user gets NoInternet even if no site
// is configured. An empty address is only logged; the host is not told.
void Subscription::OpenPage(const std::string& url, const char* page)
{
    if (IsOffline()) {
        ReportResult(ResultTypes::NoInternet);
        return;
    }
    if (url.empty()) {
        CustomDebug::LogWarning(std::string("[Subscription] The build names no makers' web site (makersWebsite); the ") +
                                page + " page is not opened");
        return;
    }
    Application::OpenURL(url);
}

void Subscription::PrivacyButton_OnClick() { OpenPage(SubscriptionUrls::PrivacyPolicyUrl(), "privacy-policy"); }

void Subscription::TermsButton_OnClick() { OpenPage(SubscriptionUrls::TermsOfUseUrl(), "terms-of-use"); }

void Subscription::ShowSubscriptionPurchasedPopup()
{
    std::shared_ptr<ISubscriptionPurchasedSettings> given =
        getPopupSubscriptionPurchasedSettingsFunc ? getPopupSubscriptionPurchasedSettingsFunc() : nullptr;
    // The confirmation gets a snapshot, so later changes to the host's object do not reach it. If
    // the host supplies nothing, the empty copy still lets the confirmation appear, without prizes
    // and with an empty reward text.
    auto copied = std::make_shared<SubscriptionPurchasedSettings>();
    if (given) {
        copied->prizeIcons = given->GetPrizeIcons();
        copied->dailyRewardDescription = given->GetDailyRewardDescription();
        copied->onPopupClose = given->OnPopupClose();
    }
    SubscriptionPurchased* confirmationTemplate = subscriptionPurchasedTemplate.Get();
    if (!confirmationTemplate) {
        CustomDebug::LogError("[Subscription] No confirmation template is set; the purchase is not confirmed on screen");
        return;
    }
    Transform* root = settings ? settings->SubscriptionPurchasedRoot() : nullptr;
    SubscriptionPurchased* confirmation = Instantiate(confirmationTemplate, root);
    if (!confirmation) return;
    // Filled before the show trigger is set, so the animation starts with the prizes and text in
    // place.
    confirmation->Initialize(copied);
    confirmation->OnShow();
}

// ---------------------------------------------------------------- four screens

void Subscription4Screen::SetStep(const char* trigger)
{
    // Only sets the trigger; unlike the show and hide pair, no other step's trigger is cleared.
    if (Animator* a = animator.Get()) a->SetTrigger(trigger);
}

void Subscription4Screen::OnEnable()
{
    // The base call does the store matching, the shared buttons and the visibility event, so an
    // override that leaves it out would disable the whole offer.
    Subscription::OnEnable();
    if (Button* b = screen1Button.Get()) step1_ = b->onClick.AddListener([this] { Screen1Button_OnClick(); });
    if (Button* b = screen2Button.Get()) step2_ = b->onClick.AddListener([this] { Screen2Button_OnClick(); });
    if (Button* b = screen3Button.Get()) step3_ = b->onClick.AddListener([this] { Screen3Button_OnClick(); });
}

void Subscription4Screen::OnDisable()
{
    Subscription::OnDisable();
    if (Button* b = screen1Button.Get()) b->onClick.RemoveListener(step1_);
    if (Button* b = screen2Button.Get()) b->onClick.RemoveListener(step2_);
    if (Button* b = screen3Button.Get()) b->onClick.RemoveListener(step3_);
    step1_ = step2_ = step3_ = 0;
}

void Subscription4Screen::Initialize(std::shared_ptr<ISubscriptionSettings> value)
{
    Subscription::Initialize(std::move(value));
    // The introduction starts from Initialize, not from enabling, so reactivating the object alone
    // does not set the first step again.
    SetStep(Step1);
}

// Each button is named for the screen it leaves, so the first one leads to Step2 and the third to
// Step4. The current step is not stored or checked; the animator alone decides what a trigger
// does.
void Subscription4Screen::Screen1Button_OnClick() { SetStep(Step2); }
void Subscription4Screen::Screen2Button_OnClick() { SetStep(Step3); }
void Subscription4Screen::Screen3Button_OnClick() { SetStep(Step4); }

// These registrations state the base class of Subscription4Screen and the event interface again,
// so a change of inheritance in the class has to be repeated here.
BRIM_COMPONENT(SubscriptionPrizeItem, "Modules.Quillon.Subscriptions")
BRIM_COMPONENT(SubscriptionPurchased, "Modules.Quillon.Subscriptions")
BRIM_COMPONENT(Subscription, "Modules.Quillon.Subscriptions")
BRIM_COMPONENT(Subscription4Screen, "Modules.Quillon.Subscriptions", .Base<Subscription>())
BRIM_TYPE(SubscriptionSettings, "Modules.Quillon.Subscriptions")
BRIM_TYPE(SubscriptionPurchasedSettings, "Modules.Quillon.Subscriptions")
BRIM_TYPE(OnSubscriptionPopupVisibilityChange, "Modules.Quillon.Subscriptions", .Implements<Corvel::Ioc::IEvent>())

} // namespace Modules::Quillon::Subscriptions
